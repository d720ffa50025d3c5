#!/usr/bin/env bash
# The generated shell completions: the bash files, sourced (after
# bash-completion's helpers when installed) and driven as bash drives them,
# complete options, -a's algorithms, lists by name and -r's folders; the zsh
# and fish files pass their shell's syntax check where the shell is installed.
# Usage: shell_completion.sh COMPLETIONS_FOLDER
set -uo pipefail
completions=$(cd "$1" && pwd) || exit 1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/cd1" "$work/music"
touch "$work/a.sfv" "$work/B.SFV" "$work/SHA256SUMS" "$work/release.md5" "$work/notes.txt" \
  "$work/sha256sums.txt" "$work/CHECKSUM" "$work/checksum" "$work/Fedora-CHECKSUM" "$work/x.DIGESTS" \
  "$work/x.digests"

# Completes the words of the line $1 (its last word the one being completed) and
# prints the candidates, sorted, on one line.
complete_line() {
  (
    cd "$work" || exit 1
    if [[ -r /usr/share/bash-completion/bash_completion ]]; then
      # shellcheck disable=SC1091
      source /usr/share/bash-completion/bash_completion
    fi
    # shellcheck disable=SC1090
    source "$completions/bash/sfvverify"
    # shellcheck disable=SC1090
    source "$completions/bash/sfvmake"
    # As bash splits the line: '=' is a word of its own.
    read -r -a COMP_WORDS <<<"${1//=/ = }"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$1
    COMP_POINT=${#1}
    local spec function
    spec=$(complete -p "${COMP_WORDS[0]}") || exit 1
    function=$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"$spec")
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
  )
}

check() {
  local line=$1 expected=$2 got
  got=$(complete_line "$line")
  [[ $got == "$expected" ]] || fail "'$line' completes to '$got', not '$expected'"
}

check 'sfvverify --rec' '--recursive'
check 'sfvverify -q --ex' '--exclude'
check 'sfvverify --fol' '--follow'
check 'sfvmake --al' '--algorithm'
check 'sfvmake -a sha5' 'sha512 sha512-224 sha512-256'
check 'sfvmake --algorithm cr' 'crc32'
check 'sfvmake --algorithm=xxh' 'xxh128 xxh3 xxh32 xxh64'
check 'sfvmake --algorithm=' "$(printf '%s\n' crc32 md5 sha1 sha224 sha256 sha384 sha512 blake2b \
  xxh32 xxh64 xxh3 xxh128 blake3 sha3-{224,256,384,512} sha512-{224,256} blake2b-{8..504..8} |
  LC_ALL=C sort | paste -sd' ')"
check 'sfvmake -r -a blake2b-50' 'blake2b-504'
check 'sfvverify --jobs ' ''
# Lists by their names (the registry's in any letter case, the release names
# as written), and folders to go into.
check 'sfvverify ' \
  'B.SFV CHECKSUM Fedora-CHECKSUM SHA256SUMS a.sfv music release.md5 sha256sums.txt tree x.DIGESTS'
check 'sfvverify -q --keyring=no' 'notes.txt'
# With -r (also in a group, not as -j's value) only folders.
check 'sfvverify -r ' 'music tree'
check 'sfvverify -qr t' 'tree'
check 'sfvverify --recursive tree/' 'tree/cd1'
check 'sfvverify -jr r' 'release.md5'
# After "--" every word is a name.
check 'sfvverify -- --r' ''
check 'sfvmake x.sfv no' 'notes.txt'

if command -v zsh >/dev/null; then
  for file in "$completions"/zsh/_*; do
    zsh -n "$file" || fail "zsh -n $file"
  done
else
  echo "zsh not installed: its files not checked"
fi
if command -v fish >/dev/null; then
  for file in "$completions"/fish/*.fish; do
    fish --no-execute "$file" || fail "fish --no-execute $file"
  done
else
  echo "fish not installed: its files not checked"
fi
((failures == 0)) || exit 1
echo "shell completions: OK"
