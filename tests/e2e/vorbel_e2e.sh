#!/usr/bin/env bash
# End to end: the real vorbel binary in an X server of its own (Xvfb), driven by real pointer and
# key events (xdotool), checked by the pixels of screenshots (ImageMagick).
#
#   tests/e2e/vorbel_e2e.sh build/gui/vorbel
#
# The window's client area is 475 x 577: the drawing area fills the top 455 rows, the splitter
# follows, and the bottom strip of 114 rows holds the switches and the curve list.
set -euo pipefail

vorbel=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=""
vorbel_pid=""
cleanup() {
  [ -n "$vorbel_pid" ] && kill "$vorbel_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: FAIL: $*" >&2
  [ -f "$work/last.png" ] && cp "$work/last.png" "${E2E_FAILED_SHOT:-/tmp/vorbel-e2e-failed.png}" && echo "e2e: last screenshot kept in ${E2E_FAILED_SHOT:-/tmp/vorbel-e2e-failed.png}" >&2
  exit 1
}

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup"
done

# An X server on the first free display, which it reports on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

QT_QPA_PLATFORM=xcb "$vorbel" >"$work/vorbel.log" 2>&1 &
vorbel_pid=$!
window=$(timeout 20 xdotool search --sync --name "^Vor Bel     -   Jem Parrockx$" | head -1) ||
  fail "no main window: $(cat "$work/vorbel.log")"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" -eq 475 ] && [ "$HEIGHT" -eq 577 ] || fail "window is ${WIDTH}x${HEIGHT}, not 475x577"
area_w=475
area_h=455

shot() {
  import -window root "$work/last.png"
}
# Takes screenshots until a check passes, for up to 10 s (the program and the server answer at
# their own pace on a busy machine): settle DESCRIPTION CHECK...
settle() {
  local what=$1
  shift
  for _ in $(seq 40); do
    shot
    "$@" && return 0
    sleep 0.25
  done
  fail "$what"
}
# The colour of one pixel of the window, as rrggbb.
pixel() {
  convert "$work/last.png" -format "%[hex:p{$((X + $1)),$((Y + $2))}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}
# How many pixels of a colour lie in a rectangle of the window: count COLOUR LEFT TOP WIDTH HEIGHT.
count() {
  convert "$work/last.png" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -alpha off \
    -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The bounding box of a colour in the drawing area: "width height left top".
extent() {
  convert "$work/last.png" -crop "${area_w}x${area_h}+$X+$Y" +repage -alpha off \
    -fill black +opaque "$1" -fill white -opaque "$1" -trim -format '%w %h %X %Y' info: 2>/dev/null
}

white="rgb(255,255,255)"
yellow="rgb(255,255,0)"

# The checks, each on the last screenshot.
grey_background() { [ "$(pixel 3 3)" = "808080" ]; }
curve_drawn() { [ "$(count "$white" 0 0 $area_w $area_h)" -gt 300 ]; }
no_yellow() { [ "$(count "$yellow" 0 0 $area_w $area_h)" -eq 0 ]; }
pedal_drawn() { [ "$(count "$yellow" 0 0 $area_w $area_h)" -gt 300 ]; }
# The marker of Q: yellow within the 21 x 21 box about a pixel of the drawing area.
marker_at() { [ "$(count "$yellow" $(($1 - 10)) $(($2 - 10)) 21 21)" -gt 10 ]; }
no_marker_at() { [ "$(count "$yellow" $(($1 - 10)) $(($2 - 10)) 21 21)" -eq 0 ]; }
# The white curve is one row across the area: the line.
line_drawn() {
  read -r line_w line_h _ line_top <<<"$(extent "$white")"
  [ "${line_w:-0}" -gt 400 ] && [ "${line_h:-99}" -le 2 ]
}

# 1. Start-up: grey drawing area with the white circle, nothing yellow.
settle "no grey background and white curve at start-up" eval 'grey_background && curve_drawn'
no_yellow || fail "yellow before Pedal is checked"

# 2. Check "Pedal" (left 74, top 2 in the switch panel, which starts at row 463). The marker of Q
#    stands at the world origin, the middle of the circle's window.
xdotool mousemove --window "$window" 82 473 click 1
settle "no pedal and marker of Q after checking Pedal" eval 'pedal_drawn && marker_at 237 227'

# 3. Choose "Line" in the curve list: open it, type to find the item, take it.
xdotool mousemove --window "$window" 466 474 click 1
sleep 0.5
xdotool type --delay 50 "Line"
xdotool key Return
settle "after choosing Line the white curve is not one row across" line_drawn
read -r before_line <<<"$(extent "$white")"

# 4. Drag Q from the middle to the upper left: the marker follows the pointer, the line stays.
xdotool mousemove --window "$window" 237 227 mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --window "$window" $((237 - step * 27)) $((227 - step * 25))
  sleep 0.05
done
xdotool mouseup 1
settle "the marker of Q did not follow the drag" eval 'marker_at 102 102 && no_marker_at 237 227'
[ "$(extent "$white")" = "$before_line" ] || fail "the line moved with Q"

kill "$vorbel_pid"
wait "$vorbel_pid" 2>/dev/null || true
vorbel_pid=""
echo "e2e: 1 passed, 0 failed"
