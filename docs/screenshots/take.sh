#!/bin/sh
# Makes the README's screenshots on a virtual desktop (Xvfb and openbox):
# a few notes, the note list and the palette. Needs scrot and xsetroot besides the test
# packages. Usage: docs/screenshots/take.sh [path/to/jotta]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
work=$(mktemp -d)
palette=
trap 'kill $palette $jotta $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

disp=:77
Xvfb $disp -screen 0 1360x680x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
export DISPLAY=$disp
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$work/config"   # the palette's own colours, not the user's
openbox >/dev/null 2>&1 & wm=$!
sleep 1
xsetroot -solid '#3b6e8f'

cd "$work"
"$build/jotta" -a 0 2>/dev/null & jotta=$!
sleep 2
list=$(xdotool search --sync --onlyvisible --name '^Jotta  - Notelist$' | head -1)
xdotool windowsize --sync "$list" 280 230 windowmove --sync "$list" 660 330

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
"$build/palette/jotta-palette" 2>/dev/null & palette=$!
pal=$(xdotool search --sync --onlyvisible --name '^Jotta Palette$' | head -1)
xdotool windowmove --sync "$pal" 975 40
sleep 1
shot_window() {   # shot_window WINDOW FILE: the window with openbox's title bar
  g=$(xwininfo -id "$1")
  x=$(echo "$g" | sed -n 's/.*Absolute upper-left X: *//p'); y=$(echo "$g" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(echo "$g" | sed -n 's/.*Width: *//p'); h=$(echo "$g" | sed -n 's/.*Height: *//p')
  scrot -o -a "$((x-1)),$((y-21)),$((w+2)),$((h+22))" "$2"
}
shot_window "$pal" "$here/palette.png"

drag() {   # drag CELL_X CELL_Y NOTE_TITLE: a colour of the palette onto a note
  target=$(xdotool search --onlyvisible --name "^$3\$" | head -1)
  xdotool mousemove --window "$pal" "$1" "$2" sleep 0.2 mousedown 1 \
          mousemove_relative 6 6 sleep 0.2 mousemove_relative 14 14 sleep 0.2
  xdotool mousemove --window "$target" 120 90 sleep 0.3 mousemove_relative 2 2 sleep 0.3 mouseup 1
  sleep 0.5
}
drag 252 28 "Call Anna at 3 pm"    # pale green
drag 156 28 "Dentist"              # pink
drag 220 28 "Ideas"                # pale blue
xdotool windowactivate --sync "$list"
sleep 1
scrot -o "$here/desktop.png"
xdotool windowactivate --sync "$list"
# The note list with two notes selected.
xdotool mousemove --window "$list" 60 36 click 1 mousemove --window "$list" 60 62 click 1 mousemove 0 0
sleep 0.5
g=$(xwininfo -id "$list")
x=$(echo "$g" | sed -n 's/.*Absolute upper-left X: *//p'); y=$(echo "$g" | sed -n 's/.*Absolute upper-left Y: *//p')
w=$(echo "$g" | sed -n 's/.*Width: *//p'); h=$(echo "$g" | sed -n 's/.*Height: *//p')
scrot -o -a "$x,$y,$w,$h" "$here/notelist.png"   # its frame is its own
