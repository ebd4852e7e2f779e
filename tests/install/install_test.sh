#!/bin/sh
# cmake --install into a temporary DESTDIR puts every file of a desktop
# program in place, and the desktop's own validators accept the entries.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WITH_PALETTE(0|1)
set -u
build=$1 src=$2 palette=$3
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
usr/share/man/man1/jotta.1
etc/xdg/autostart/io.github.jotta.Jotta.desktop
usr/share/icons/hicolor/scalable/apps/jotta.svg"
for s in $sizes; do expect="$expect
usr/share/icons/hicolor/${s}x${s}/apps/jotta.png"; done
if [ "$palette" = 1 ]; then
  expect="$expect
usr/bin/jotta-palette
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

# The man page names the three switches.
for sw in 'B \\-c$' 'BI \\-n ' 'BI \\-a ' 'B \\-c\\-$'; do
  grep -q "^\.$sw" "$tmp/usr/share/man/man1/jotta.1" || bad "the man page lacks the switch .$sw"
done

# Every entry we ship, also the palette's when it is not built here.
for d in "$tmp"/usr/share/applications/*.desktop "$tmp"/etc/xdg/autostart/*.desktop "$src"/data/*.desktop; do
  # It reports warnings with exit code 0; they count too.
  if ! out=$(desktop-file-validate "$d" 2>&1) || [ -n "$out" ]; then bad "desktop-file-validate: $out"; fi
done
appstreamcli validate --no-net "$tmp"/usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml ||
  bad "appstreamcli validate failed"

[ $fail = 0 ] && echo "install: $(echo "$expect" | wc -l) files in place, entries valid"
exit $fail
