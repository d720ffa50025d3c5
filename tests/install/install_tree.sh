#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree: the three
# programs (they run from there), the desktop entry (valid), the MIME package,
# the icons in each size, the file-manager actions (Dolphin service menus,
# executable; Nemo actions), the man pages (gzipped; they render without
# warnings), the copyright file and the changelog. Where lintian is installed,
# the Debian package that cpack makes must draw no error from it.
#
# Usage: install_tree.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

expected=(
  bin/sfvmake bin/sfvverify bin/sfvdesk
  share/applications/zelvo-sfvdesk.desktop
  share/mime/packages/zelvo-sfv.xml
  share/man/man1/sfvmake.1.gz share/man/man1/sfvverify.1.gz share/man/man1/sfvdesk.1.gz
  share/doc/zelvo/copyright share/doc/zelvo/changelog.gz
  share/kio/servicemenus/zelvo-sfvdesk.desktop share/kio/servicemenus/zelvo-sfvdesk-check.desktop
  share/nemo/actions/zelvo-check-release.nemo_action share/nemo/actions/zelvo-create-sfv.nemo_action
  share/nemo/actions/zelvo-check-files.nemo_action
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/zelvo-sfvdesk.png")
  expected+=("share/icons/hicolor/${size}x${size}/mimetypes/text-x-sfv.png")
done
for file in "${expected[@]}"; do
  [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
# Nothing else is installed.
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z "$extra" ]] || fail "unexpected files: $extra"

for tool in sfvmake sfvverify sfvdesk; do
  [[ -x "$prefix/bin/$tool" ]] || fail "bin/$tool is not executable"
done
"$prefix/bin/sfvverify" --version | grep -q '^Zelvo 1.2' || fail "installed sfvverify does not run"
"$prefix/bin/sfvmake" --version | grep -q '^Zelvo 1.2' || fail "installed sfvmake does not run"

for size in 16 32 48 64 128 256; do
  for icon in "$prefix/share/icons/hicolor/${size}x${size}/apps/zelvo-sfvdesk.png" \
    "$prefix/share/icons/hicolor/${size}x${size}/mimetypes/text-x-sfv.png"; do
    if command -v file >/dev/null; then
      file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon: $(file -b "$icon")"
    fi
  done
done

entry="$prefix/share/applications/zelvo-sfvdesk.desktop"
grep -qx 'Exec=sfvdesk %f' "$entry" || fail "desktop entry Exec: $(grep Exec "$entry")"
grep -qx 'MimeType=text/x-sfv;' "$entry" || fail "desktop entry MimeType"
grep -qx 'Icon=zelvo-sfvdesk' "$entry" || fail "desktop entry Icon"
grep -qx 'TryExec=sfvdesk' "$entry" || fail "desktop entry TryExec"
grep -qx 'StartupWMClass=sfvdesk' "$entry" || fail "desktop entry StartupWMClass"
grep -qx 'Keywords=sfv;crc;checksum;verify;release;' "$entry" || fail "desktop entry Keywords"
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [[ -z "$out" ]] || fail "desktop-file-validate: $out"
fi
grep -q '<glob pattern="\*\.sfv"/>' "$prefix/share/mime/packages/zelvo-sfv.xml" || fail "MIME glob"
grep -q '<icon name="text-x-sfv"/>' "$prefix/share/mime/packages/zelvo-sfv.xml" || fail "MIME icon"
if command -v update-mime-database >/dev/null; then
  # The package builds a MIME database that knows the type.
  cp -r "$prefix/share/mime" "$prefix/mime-check"
  update-mime-database "$prefix/mime-check" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q 'text/x-sfv:\*\.sfv' "$prefix/mime-check/globs" || fail "the MIME database lacks *.sfv"
  rm -rf "$prefix/mime-check"
fi

# Service menus: not application entries (desktop-file-validate rejects their
# keys), so their keys are checked here; Dolphin wants them executable.
# Each line: file, then the lines it must hold.
check_keys() {
  local file=$1
  shift
  for line in "$@"; do
    grep -qxF -- "$line" "$file" || fail "$(basename "$file") lacks: $line"
  done
}
menus="$prefix/share/kio/servicemenus"
for menu in "$menus"/zelvo-sfvdesk*.desktop; do
  [[ -x "$menu" ]] || fail "$(basename "$menu") is not executable"
  check_keys "$menu" '[Desktop Entry]' 'Type=Service'
done
check_keys "$menus/zelvo-sfvdesk.desktop" 'MimeType=all/allfiles;inode/directory;' \
  'Actions=createSfv;' '[Desktop Action createSfv]' 'Name=Create SFV file' \
  'Exec=sfvdesk --create %F'
check_keys "$menus/zelvo-sfvdesk-check.desktop" 'MimeType=text/x-sfv;' 'Actions=checkRelease;' \
  '[Desktop Action checkRelease]' 'Name=Check release' 'Exec=sfvdesk --check %f'
actions="$prefix/share/nemo/actions"
for action in "$actions"/zelvo-*.nemo_action; do
  check_keys "$action" '[Nemo Action]' 'Icon-Name=zelvo-sfvdesk' 'Quote=double'
done
check_keys "$actions/zelvo-check-release.nemo_action" 'Name=Check release' \
  'Exec=sfvdesk --check %F' 'Selection=s' 'Extensions=sfv;'
check_keys "$actions/zelvo-create-sfv.nemo_action" 'Name=Create SFV file' \
  'Exec=sfvdesk --create %F' 'Selection=notnone' 'Extensions=any;'
check_keys "$actions/zelvo-check-files.nemo_action" 'Name=Check against SFV file' \
  'Exec=sfvdesk --check-files %F' 'Selection=notnone' 'Extensions=nodirs;'
# Every action's command is one of the program's entries, as --help names them.
help=$("$prefix/bin/sfvdesk" --help)
for entry in --check --create --check-files; do
  grep -q -- "sfvdesk $entry " <<<"$help" || fail "sfvdesk --help does not name $entry"
done

doc="$prefix/share/doc/zelvo"
grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no Expat (MIT) licence"
grep -q 'Permission is hereby granted' "$doc/copyright" || fail "copyright lacks the licence text"
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
[[ $(zcat "$doc/changelog.gz") == "zelvo (1.2) "* ]] || fail "changelog does not start with 1.2"
for page in sfvmake sfvverify sfvdesk; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "man page $page is not gzip"
  if command -v groff >/dev/null; then
    out=$(zcat "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [[ -z "$out" ]] || fail "man page $page: $out"
  fi
done

if command -v lintian >/dev/null && command -v cpack >/dev/null; then
  # The package as a user installs it: made by cpack from this build.
  package_dir="$prefix/package"
  mkdir -p "$package_dir"
  cpack -G DEB -B "$package_dir" --config "$build/CPackConfig.cmake" >"$package_dir/cpack.log" 2>&1 ||
    { cat "$package_dir/cpack.log"; fail "cpack -G DEB"; }
  deb=$(find "$package_dir" -maxdepth 1 -name 'zelvo_*.deb' | head -1)
  [[ -n "$deb" ]] || fail "cpack made no zelvo_*.deb"
  report=$(lintian --info --tag-display-limit 0 "$deb" 2>&1 || true)
  echo "$report"
  if grep -q '^E:' <<<"$report"; then fail "lintian reports errors"; fi
  # A hardened release build leaves lintian nothing to say on hardening.
  cache="$build/CMakeCache.txt"
  if grep -qx 'ZELVO_HARDEN:BOOL=ON' "$cache" && ! grep -q '^ZELVO_\(SANITIZE\|TSAN\):BOOL=ON' "$cache" &&
    grep -q '^CMAKE_BUILD_TYPE:STRING=\(Release\|RelWithDebInfo\|MinSizeRel\)$' "$cache"; then
    if grep -q 'hardening-no-' <<<"$report"; then fail "the programs are not hardened"; fi
  fi
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in fonts-liberation shared-mime-info libQt6Widgets libc6; do
    grep -qi "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done
  [[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 1 ]] || fail "the package has no extended description"
fi
echo "PASS"
