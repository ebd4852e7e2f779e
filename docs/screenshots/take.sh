#!/bin/sh
# Makes the README's screenshots on a virtual desktop (Xvfb and openbox):
# a few notes and the note list. Needs scrot and xsetroot besides the test
# packages. Usage: docs/screenshots/take.sh [path/to/jotta]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build/jotta}")
work=$(mktemp -d)
trap 'kill $jotta $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

disp=:77
Xvfb $disp -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
export DISPLAY=$disp
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 & wm=$!
sleep 1
xsetroot -solid '#3b6e8f'

cd "$work"
"$exe" -a 0 2>/dev/null & jotta=$!
sleep 2
list=$(xdotool search --sync --onlyvisible --name '^Jotta  - Notelist$' | head -1)
xdotool windowsize --sync "$list" 280 230 windowmove --sync "$list" 700 330

note() {   # note X Y WIDTH HEIGHT TEXT...: a new note from the list, typed
  x=$1 y=$2 w=$3 h=$4; shift 4
  xdotool windowactivate --sync "$list" key F2
  # The new note is the active window titled "Note n".
  n=
  while [ -z "$n" ]; do
    sleep 0.2
    a=$(xdotool getactivewindow)
    case "$(xdotool getwindowname "$a")" in "Note "[0-9]*) n=$a ;; esac
  done
  xdotool windowsize --sync "$n" "$w" "$h" windowmove --sync "$n" "$x" "$y"
  for line in "$@"; do xdotool type --delay 15 -- "$line"; xdotool key Return; done
}
note 40 40 260 170 "Shopping" "milk, bread, coffee" "tulip bulbs"
note 330 60 300 150 "Call Anna at 3 pm" "about the trip in May"
note 60 260 280 200 "Ideas" "- back up the photos" "- a shelf for the hall" "- learn the ukulele"
note 380 260 250 130 "Dentist" "Tuesday 9:30"
xdotool windowactivate --sync "$list"
sleep 1
scrot -o "$here/desktop.png"
xdotool windowactivate --sync "$list"
# The note list with two notes selected.
xdotool mousemove --window "$list" 60 36 click 1 mousemove --window "$list" 60 62 click 1 mousemove 0 0
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$list")"
scrot -o -a "$X,$Y,$WIDTH,$HEIGHT" "$here/notelist.png"
