#!/bin/sh
# Runs a command against a fresh Xvfb server with the openbox window manager,
# as a desktop would have, and stops both afterwards.
set -u
for n in $(seq 91 140); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=$n; break; }
done
Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$disp" QT_QPA_PLATFORM=xcb

stop() {
  kill ${wm:-} $xvfb 2>/dev/null
  wait ${wm:-} $xvfb 2>/dev/null
}

# Polls (every 0.1 s, at most 30 s) until the check succeeds; a process that
# had to keep running and ended is a failure at once.
wait_for() {
  what=$1 pid=$2; shift 2
  i=0
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ $i -ge 300 ]; then
      echo "with_x11.sh: $what did not come up" >&2
      stop
      exit 1
    fi
    sleep 0.1; i=$((i+1))
  done
}

wait_for Xvfb $xvfb xprop -root -len 0 _NET_SUPPORTING_WM_CHECK
openbox >/dev/null 2>&1 &
wm=$!
# A window manager that manages the screen names its check window on the
# root window (the EWMH rule); before that, windows are not yet managed.
wait_for openbox $wm sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
"$@"
rc=$?
stop
exit $rc
