#!/bin/sh
# The Debian package builds, names its dependencies, and the program taken
# out of it starts on the X server and ends normally at the session's end.
# Usage: package_test.sh BUILD_DIR WITH_PALETTE(0|1) VERSION; needs DISPLAY.
set -u
build=$1 palette=$2 version=$3
[ -n "${DISPLAY:-}" ] || { echo "needs a real X server (tests/with_x11.sh)"; exit 77; }
tmp=$(mktemp -d) || exit 1
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/out/jotta_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; echo "FAIL: no .deb"; exit 1; }
[ "$(basename "$deb")" = "jotta_${version}_$(dpkg --print-architecture).deb" ] || bad "the package is $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || bad "the package's version is $(dpkg-deb -f "$deb" Version), not $version"

info=$(dpkg-deb -I "$deb")
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libxcb1; do
  echo "$depends" | grep -q "\b$lib\b" || bad "the package does not depend on $lib"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/jotta ./usr/share/applications/io.github.jotta.Jotta.desktop \
         ./etc/xdg/autostart/io.github.jotta.Jotta.desktop ./usr/share/man/man1/jotta.1.gz \
         ./usr/share/doc/jotta/copyright \
         ./usr/share/metainfo/io.github.jotta.Jotta.metainfo.xml \
         $( [ "$palette" = 1 ] && echo ./usr/bin/jotta-palette ./usr/share/man/man1/jotta-palette.1.gz ); do
  echo "$files" | grep -qx "$f" || bad "the package lacks $f"
done
dpkg-deb -I "$deb" conffiles | grep -qx /etc/xdg/autostart/io.github.jotta.Jotta.desktop ||
  bad "the autostart entry is no conffile"

# The program as the package installs it.
dpkg-deb -x "$deb" "$tmp/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
mkdir "$tmp/cwd"
(cd "$tmp/cwd" && exec env -u QT_QPA_PLATFORM "$tmp/root/usr/bin/jotta" -a 0) &
pid=$!
i=0
while [ $i -lt 200 ] && ! xdotool search --onlyvisible --name '^Jotta  - Notelist$' >/dev/null 2>&1; do
  sleep 0.1; i=$((i+1))
done
xdotool search --onlyvisible --name '^Jotta  - Notelist$' >/dev/null 2>&1 || bad "the packaged program showed no note list"
kill -TERM $pid 2>/dev/null
wait $pid; rc=$?; pid=
[ $rc = 0 ] || bad "the packaged program ended with $rc"
[ -f "$tmp/cwd/jotta.ini" ] || bad "the packaged program wrote no settings"

[ $fail = 0 ] && echo "package: $(basename "$deb") builds, depends, installs and starts"
exit $fail
