#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree: the three
# programs (they run from there and name the project's version), the desktop
# entry (valid), the AppStream metainfo (valid), the MIME package, the icons in
# each size and scalable, the file-manager actions (Dolphin service menus,
# executable; Nemo actions), the man pages (gzipped; they render without
# warnings), the console tools' shell completions, each package's copyright
# file and changelog. A release build has
# Debian's compiler flags and keeps no build folder in its programs. Where
# lintian is installed, the two Debian packages that cpack makes (zelvo-tools,
# zelvo) must draw no error and no warning from it, and hold what they should.
#
# Usage: install_tree.sh <build folder> <project version MAJOR.MINOR>
set -euo pipefail
build=$(realpath "$1")
version=$2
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
  share/metainfo/zelvo-sfvdesk.metainfo.xml
  share/man/man1/sfvmake.1.gz share/man/man1/sfvverify.1.gz share/man/man1/sfvdesk.1.gz
  share/doc/zelvo/copyright share/doc/zelvo/changelog.Debian.gz
  share/doc/zelvo-tools/copyright share/doc/zelvo-tools/changelog.Debian.gz
  share/icons/hicolor/scalable/apps/zelvo-sfvdesk.svg
  share/icons/hicolor/scalable/mimetypes/text-x-sfv.svg
  share/kio/servicemenus/zelvo-sfvdesk.desktop share/kio/servicemenus/zelvo-sfvdesk-check.desktop
  share/nemo/actions/zelvo-check-release.nemo_action share/nemo/actions/zelvo-create-sfv.nemo_action
  share/nemo/actions/zelvo-check-files.nemo_action
  share/bash-completion/completions/sfvmake share/bash-completion/completions/sfvverify
  share/zsh/vendor-completions/_sfvmake share/zsh/vendor-completions/_sfvverify
  share/fish/vendor_completions.d/sfvmake.fish share/fish/vendor_completions.d/sfvverify.fish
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
"$prefix/bin/sfvverify" --version | grep -qF "Zelvo $version command line utilities - " ||
  fail "installed sfvverify does not run or names another version"
"$prefix/bin/sfvmake" --version | grep -qF "Zelvo $version command line utilities - " ||
  fail "installed sfvmake does not run or names another version"
[[ $("$prefix/bin/sfvdesk" --version) == "Zelvo v$version" ]] || fail "sfvdesk --version"

for size in 16 32 48 64 128 256; do
  for icon in "$prefix/share/icons/hicolor/${size}x${size}/apps/zelvo-sfvdesk.png" \
    "$prefix/share/icons/hicolor/${size}x${size}/mimetypes/text-x-sfv.png"; do
    if command -v file >/dev/null; then
      file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon: $(file -b "$icon")"
    fi
  done
done

for icon in apps/zelvo-sfvdesk mimetypes/text-x-sfv; do
  svg="$prefix/share/icons/hicolor/scalable/$icon.svg"
  if command -v xmllint >/dev/null; then xmllint --noout "$svg" || fail "$icon.svg is not XML"; fi
  grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || fail "$icon.svg is no SVG"
done

# AppStream: valid, pedantically; the one warning left is the short id, which
# is the desktop entry's (zelvo-sfvdesk, not reverse-DNS) and stays so.
metainfo="$prefix/share/metainfo/zelvo-sfvdesk.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1 || true)
  if grep -E '^[EW]:' <<<"$report" | grep -v ': cid-desktopapp-is-not-rdns ' | grep -q .; then
    fail "appstreamcli validate: $report"
  fi
fi
check_metainfo() {
  grep -qF -- "$1" "$metainfo" || fail "metainfo lacks: $1"
}
check_metainfo '<id>zelvo-sfvdesk</id>'
check_metainfo '<launchable type="desktop-id">zelvo-sfvdesk.desktop</launchable>'
for binary in sfvdesk sfvmake sfvverify; do check_metainfo "<binary>$binary</binary>"; done
check_metainfo '<mediatype>text/x-sfv</mediatype>'
check_metainfo "<release version=\"$version\""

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

for doc in "$prefix/share/doc/zelvo" "$prefix/share/doc/zelvo-tools"; do
  grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no Expat (MIT) licence"
  grep -q 'Permission is hereby granted' "$doc/copyright" || fail "copyright lacks the licence text"
  gzip -t "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz is not gzip"
  [[ $(zcat "$doc/changelog.Debian.gz") == "zelvo ($version-"* ]] ||
    fail "changelog does not start with $version"
done
for page in sfvmake sfvverify sfvdesk; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "man page $page is not gzip"
  zcat "$prefix/share/man/man1/$page.1.gz" | head -1 | grep -qF "\"Zelvo $version\"" ||
    fail "man page $page names another version"
  if command -v groff >/dev/null; then
    # Each output device finds a character the other may lack (a stray control byte).
    for device in utf8 ascii; do
      out=$(zcat "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -T$device -ww -z 2>&1)
      [[ -z "$out" ]] || fail "man page $page ($device): $out"
    done
  fi
done

# A hardened release build: Debian's compiler and linker flags, and no build or
# source folder in the programs (debug information included).
cache="$build/CMakeCache.txt"
release=false
if grep -qx 'ZELVO_HARDEN:BOOL=ON' "$cache" && ! grep -q '^ZELVO_\(SANITIZE\|TSAN\):BOOL=ON' "$cache" &&
  grep -q '^CMAKE_BUILD_TYPE:STRING=\(Release\|RelWithDebInfo\|MinSizeRel\)$' "$cache"; then
  release=true
fi
if $release; then
  source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  for tool in sfvmake sfvverify; do
    flags="$build/tools/CMakeFiles/$tool.dir/flags.make"
    link="$build/tools/CMakeFiles/$tool.dir/link.txt"
    for flag in -Wformat -Werror=format-security -fstack-protector-strong -D_FORTIFY_SOURCE=2 \
      "-ffile-prefix-map=$source_dir=." "-ffile-prefix-map=$build=."; do
      grep -q -- " $flag\( \|$\)" "$flags" || fail "$tool is compiled without $flag"
    done
    grep -q -- '-z,relro' "$link" || fail "$tool is linked without relro"
  done
  for program in "$build/tools/sfvmake" "$build/tools/sfvverify" "$build/desk/sfvdesk"; do
    if grep -qaF -e "$source_dir" -e "$build" "$program"; then
      fail "$(basename "$program") holds the build or source folder's name"
    fi
  done
fi

if command -v lintian >/dev/null && command -v cpack >/dev/null; then
  # The packages as a user installs them: made by cpack from this build.
  package_dir="$prefix/package"
  mkdir -p "$package_dir"
  cpack -G DEB -B "$package_dir" --config "$build/CPackConfig.cmake" >"$package_dir/cpack.log" 2>&1 ||
    { cat "$package_dir/cpack.log"; fail "cpack -G DEB"; }
  tools_deb=$(find "$package_dir" -maxdepth 1 -name "zelvo-tools_${version}-*.deb")
  desk_deb=$(find "$package_dir" -maxdepth 1 -name "zelvo_${version}-*.deb")
  [[ -n "$tools_deb" && -n "$desk_deb" ]] || fail "cpack made no zelvo-tools and zelvo packages"
  for deb in "$tools_deb" "$desk_deb"; do
    report=$(lintian -I -E --pedantic --tag-display-limit 0 "$deb" 2>&1 || true)
    echo "$report"
    if grep -q '^[EW]:' <<<"$report"; then fail "lintian reports errors or warnings"; fi
    if $release && grep -q 'hardening-no-' <<<"$report"; then fail "the programs are not hardened"; fi
    [[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 1 ]] || fail "$deb has no extended description"
    # Stripped as dh_strip does: no .comment section left.
    unpacked="$package_dir/$(basename "$deb").d"
    dpkg-deb -x "$deb" "$unpacked"
    for program in "$unpacked"/usr/bin/*; do
      if readelf -S "$program" | grep -q ' \.comment '; then fail "$program keeps its .comment"; fi
    done
  done

  # zelvo-tools: the console tools, their man pages, its documentation; it
  # links no Qt and needs no fonts, and takes the tools over from an older zelvo.
  contents=$(dpkg-deb -c "$tools_deb" | awk '{print $6}' | grep -v '/$')
  [[ $(sort <<<"$contents") == "$(printf '%s\n' ./usr/bin/sfvmake ./usr/bin/sfvverify \
    ./usr/share/bash-completion/completions/sfvmake ./usr/share/bash-completion/completions/sfvverify \
    ./usr/share/doc/zelvo-tools/changelog.Debian.gz ./usr/share/doc/zelvo-tools/copyright \
    ./usr/share/fish/vendor_completions.d/sfvmake.fish \
    ./usr/share/fish/vendor_completions.d/sfvverify.fish \
    ./usr/share/man/man1/sfvmake.1.gz ./usr/share/man/man1/sfvverify.1.gz \
    ./usr/share/zsh/vendor-completions/_sfvmake ./usr/share/zsh/vendor-completions/_sfvverify |
    sort)" ]] ||
    fail "zelvo-tools holds: $contents"
  depends=$(dpkg-deb -f "$tools_deb" Depends)
  # The digest libraries and GPGME (which brings gpg) come in through the
  # computed library dependencies.
  for needed in libc6 libssl3 libxxhash0 libb2-1 libgpgme11; do
    grep -qF "$needed" <<<"$depends" || fail "zelvo-tools Depends lacks $needed: $depends"
  done
  if grep -qi 'qt\|font' <<<"$depends"; then fail "zelvo-tools depends on Qt or fonts: $depends"; fi
  [[ $(dpkg-deb -f "$tools_deb" Breaks) == "zelvo (<< 1.2-2)" ]] || fail "zelvo-tools Breaks"
  [[ $(dpkg-deb -f "$tools_deb" Replaces) == "zelvo (<< 1.2-2)" ]] || fail "zelvo-tools Replaces"

  # zelvo: sfvdesk and its desktop integration, on top of zelvo-tools.
  contents=$(dpkg-deb -c "$desk_deb")
  if grep -q 'usr/bin/sfv\(make\|verify\)' <<<"$contents"; then fail "zelvo holds a console tool"; fi
  for file in usr/bin/sfvdesk usr/share/man/man1/sfvdesk.1.gz usr/share/doc/zelvo/copyright \
    usr/share/metainfo/zelvo-sfvdesk.metainfo.xml usr/share/applications/zelvo-sfvdesk.desktop; do
    grep -q " \./$file\$" <<<"$contents" || fail "zelvo lacks $file"
  done
  # Dolphin's service menus are data files under /usr.
  menus=$(grep 'kio/servicemenus/.*\.desktop$' <<<"$contents")
  [[ $(wc -l <<<"$menus") -eq 2 ]] || fail "zelvo's service menus: $menus"
  if grep -qv '^-rw-r--r-- ' <<<"$menus"; then fail "service menus are not 0644: $menus"; fi
  depends=$(dpkg-deb -f "$desk_deb" Depends)
  deb_version=$(dpkg-deb -f "$desk_deb" Version)
  [[ $(dpkg-deb -f "$tools_deb" Version) == "$deb_version" ]] || fail "the packages' versions differ"
  for needed in "zelvo-tools (= $deb_version)" fonts-liberation shared-mime-info libqt6widgets6 libc6; do
    grep -qiF "$needed" <<<"$depends" || fail "zelvo Depends lacks $needed: $depends"
  done
fi
echo "PASS"
