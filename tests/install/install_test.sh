#!/bin/sh
# cmake --install into a temporary DESTDIR puts every file of a desktop
# program in place, and the desktop's own validators accept the entries.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WITH_PALETTE(0|1) VERSION
set -u
build=$1 src=$2 palette=$3 version=$4
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

DESTDIR="$tmp" cmake --install "$build" --prefix /usr >"$tmp.log" 2>&1 || { cat "$tmp.log"; rm -f "$tmp.log"; bad "cmake --install failed"; exit 1; }
rm -f "$tmp.log"

sizes="16 22 24 32 48 64 128 256"
expect="usr/bin/jotta
usr/share/applications/io.github.jotta.Jotta.desktop
usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml
usr/share/man/man1/jotta.1.gz
usr/share/doc/jotta/copyright
etc/xdg/autostart/io.github.jotta.Jotta.desktop
usr/share/icons/hicolor/scalable/apps/jotta.svg"
for s in $sizes; do expect="$expect
usr/share/icons/hicolor/${s}x${s}/apps/jotta.png"; done
if [ "$palette" = 1 ]; then
  expect="$expect
usr/bin/jotta-palette
usr/share/man/man1/jotta-palette.1.gz
usr/share/applications/io.github.jotta.JottaPalette.desktop
usr/share/icons/hicolor/scalable/apps/jotta-palette.svg"
  for s in $sizes; do expect="$expect
usr/share/icons/hicolor/${s}x${s}/apps/jotta-palette.png"; done
fi
for f in $expect; do
  [ -f "$tmp/$f" ] || bad "not installed: $f"
done
for f in usr/bin/jotta $( [ "$palette" = 1 ] && echo usr/bin/jotta-palette ); do
  [ -x "$tmp/$f" ] || bad "not executable: $f"
done

# Each PNG is as large as the folder it is in says (width and height from IHDR).
for png in "$tmp"/usr/share/icons/hicolor/*x*/apps/*.png; do
  dir=$(basename "$(dirname "$(dirname "$png")")")
  w=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "${w}x${h}" = "$dir" ] || bad "$png is ${w}x${h}"
done
grep -q '<svg' "$tmp/usr/share/icons/hicolor/scalable/apps/jotta.svg" || bad "the scalable icon is no SVG"

# The man pages are compressed as Debian's policy asks (gzip -9n: no file
# name and no time stamp in the header), and hold the page as written.
for gz in "$tmp"/usr/share/man/man1/*.gz; do
  page=$(basename "$gz" .gz)
  zcat "$gz" | cmp -s - "$src/data/$page" || bad "$gz does not hold data/$page"
  header=$(od -An -tu1 -N8 "$gz" | tr -s ' ')
  [ "$header" = " 31 139 8 0 0 0 0 0" ] || bad "$gz has a name or time stamp in its header:$header"
  warnings=$(zcat "$gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || bad "groff warns about $page: $warnings"
done
# The man page names the three switches, --help and --version.
for sw in 'B \\-c$' 'BI \\-n ' 'BI \\-a ' 'B \\-c\\-$' 'B \\-\\-help$' 'B \\-\\-version$'; do
  zcat "$tmp/usr/share/man/man1/jotta.1.gz" | grep -q "^\.$sw" || bad "the man page lacks the switch .$sw"
done

# The licence, in Debian's machine-readable form.
copyright=$tmp/usr/share/doc/jotta/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  bad "the copyright file is not machine-readable"
grep -qx 'License: GPL-3+' "$copyright" || bad "the copyright file names no GPL-3+"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$tmp"/usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml || bad "the AppStream file names no licence"

# One version everywhere: the newest release of the AppStream file and the
# About box of the program are the build's version (the package's too, see
# package_test.sh).
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$tmp"/usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml | head -1)
[ "$release" = "$version" ] || bad "the AppStream file's newest release is '$release', the build's version $version"
grep -aq "Jotta $version" "$tmp/usr/bin/jotta" || bad "the About box does not say Jotta $version"

# A build for the package (make package) defines nothing but what it installs.
pkgbuild="$tmp/package-build"
if cmake -S "$src" -B "$pkgbuild" -DJOTTA_TESTS=OFF >"$tmp/configure.log" 2>&1; then
  targets=$(cmake --build "$pkgbuild" --target help | sed -n 's/^\.\.\. //p' | awk '{print $1}')
  for t in jotta jotta-palette; do
    echo "$targets" | grep -qx "$t" || bad "the package build has no target $t"
  done
  extra=$(echo "$targets" | grep -E '_tests$|^replay_|^bench_|^fuzz_|^silent_drag_source$|^test_common$')
  [ -z "$extra" ] || bad "the package build would build:" $extra
else
  cat "$tmp/configure.log"; bad "the package build does not configure"
fi
rm -rf "$pkgbuild"

# Every entry we ship, also the palette's when it is not built here.
for d in "$tmp"/usr/share/applications/*.desktop "$tmp"/etc/xdg/autostart/*.desktop "$src"/data/*.desktop; do
  # It reports warnings with exit code 0; they count too.
  if ! out=$(desktop-file-validate "$d" 2>&1) || [ -n "$out" ]; then bad "desktop-file-validate: $out"; fi
done
appstreamcli validate --no-net "$tmp"/usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml ||
  bad "appstreamcli validate failed"

[ $fail = 0 ] && echo "install: $(echo "$expect" | wc -l) files in place, entries valid, version $version"
exit $fail
