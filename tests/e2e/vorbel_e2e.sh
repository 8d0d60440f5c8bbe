#!/usr/bin/env bash
# End to end: the real vorbel binary in an X server of its own (Xvfb), driven by real pointer and
# key events (xdotool), checked by the pixels of screenshots (ImageMagick) and against the render
# tool's pictures.
#
#   tests/e2e/vorbel_e2e.sh build/gui/vorbel build/tools/vorbel-render/vorbel-render
#
# The window's client area is 475 wide. From the top: the menu bar, the drawing area of 475 x 455,
# the splitter (8 rows), the bottom strip of 114 rows with the switches and the curve list, the row
# of the associated curves with k and d, the t-cursor's row and its readouts, the constants' row
# (for a typed curve with constants) and the status line. Keys go to the X window that has the focus, and
# so to the focused control; with no window manager here the script gives the focus back to the
# main window where a desktop would.
set -euo pipefail

vorbel=$(realpath "$1")
render=$(realpath "$2")
work=$(mktemp -d)
# The program reads and saves its typed curves and its settings (the recent scene files) under the
# configuration folder and the home folder: fresh ones, so that the user's own stay untouched.
export XDG_CONFIG_HOME="$work/config"
export HOME="$work/home"
mkdir -p "$HOME"
xvfb_pid=""
wm_pid=""
vorbel_pid=""
cleanup() {
  [ -n "$vorbel_pid" ] && kill "$vorbel_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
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

for tool in Xvfb openbox xprop xwininfo xdotool import convert compare cmp; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup"
done

# An X server on the first free display, which it reports on descriptor 3: tall enough for the
# whole window, which at 768 rows would be fitted to the screen with a shorter drawing area.
Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
screen_w=1024
# A window manager, as on a desktop: it frames, places and focuses the windows, and a window that
# comes back after a close is placed anew unless the program asks for its old place.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
timeout 20 sh -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done' ||
  fail "the window manager did not start: $(cat "$work/openbox.log")"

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
  # Up to half a minute: a CI machine running the other tests beside this one can be slow to
  # repaint. A good run returns at the first screenshot that shows the change.
  for _ in $(seq 120); do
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
# How many pixels of a colour lie in a rectangle of the drawing area: count COLOUR LEFT TOP WIDTH
# HEIGHT.
count() {
  convert "$work/last.png" -crop "$4x$5+$((X + $2))+$((Y + top + $3))" +repage -alpha off \
    -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The bounding box of a colour in the drawing area: "width height left top".
extent() {
  convert "$work/last.png" -crop "${area_w}x${area_h}+$X+$((Y + top))" +repage -alpha off \
    -fill black +opaque "$1" -fill white -opaque "$1" -trim -format '%w %h %X %Y' info: 2>/dev/null
}
# The drawing area of the last screenshot as a picture of its own: area FILE.
area() {
  convert "$work/last.png" -crop "${area_w}x${area_h}+$X+$((Y + top))" +repage -alpha off "$1"
}
# How many pixels two pictures differ in (0: the same picture).
differing() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}
same_area() { area "$work/now.png" && [ "$(differing "$work/now.png" "$1")" = "0" ]; }
other_area() { area "$work/now.png" && [ "$(differing "$work/now.png" "$1")" != "0" ]; }
# Clicks at a point of the window: click_at X Y [BUTTON].
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"
}
# The focus back to the main window, as a window manager gives it when a dialog closes.
focus_main() {
  xdotool windowfocus --sync "$window"
}

# The client area of a window on the screen, without the frame: geometry WINDOW [PREFIX] sets
# PREFIX{X,Y,WIDTH,HEIGHT}.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  eval "${2:-}X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")"
  eval "${2:-}Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")"
  eval "${2:-}WIDTH=$(awk '/Width:/ {print $2}' <<<"$info")"
  eval "${2:-}HEIGHT=$(awk '/Height:/ {print $2}' <<<"$info")"
}

# The main window's title: the form's, followed by the name of the scene file open, if any.
form_title="Vor Bel     -   Jem Parrockx"
title="^$form_title\$"
# Starts vorbel with the given options and finds its window (titled as $title says), geometry and
# drawing area.
start() {
  QT_QPA_PLATFORM=xcb "$vorbel" "$@" >"$work/vorbel.log" 2>&1 &
  vorbel_pid=$!
  window=$(timeout 20 xdotool search --sync --name "$title" | head -1) ||
    fail "no main window: $(cat "$work/vorbel.log")"
  geometry "$window" # X, Y, WIDTH, HEIGHT
  [ "$WIDTH" -eq 475 ] || fail "window is $WIDTH wide, not 475"
}
# Finds the drawing area of the circle's opening picture: the first grey row under the menu bar,
# 455 grey rows, then the splitter.
find_area() {
  top=0
  settle "no grey drawing area" eval '[ "$(pixel 3 40)" = "808080" ]'
  while [ "$(pixel 3 "$top")" != "808080" ]; do
    top=$((top + 1))
    [ "$top" -lt 60 ] || fail "no drawing area under the menu bar"
  done
  [ "$(pixel 3 $((top + area_h - 1)))" = "808080" ] && [ "$(pixel 3 $((top + area_h)))" != "808080" ] ||
    fail "the drawing area is not $area_h rows high"
  strip=$((top + area_h + 8))
  [ "$HEIGHT" -gt $((strip + 114)) ] || fail "window is $HEIGHT high: no room for the strip"
}
stop() {
  kill "$vorbel_pid"
  wait "$vorbel_pid" 2>/dev/null || true
  vorbel_pid=""
}

white="rgb(255,255,255)"
yellow="rgb(255,255,0)"

# The checks, each on the last screenshot.
grey_background() { [ "$(pixel 3 $((top + 3)))" = "808080" ]; }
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

# Places in the window: the curve list's edit field, the zoom and 1:1 speed buttons, "?", the menus
# (File, Edit, View, ... from the left).
list_field() { click_at 300 $((strip + 10)); }
zoom_button() { click_at 180 $((strip + 16)); }
help_button() { click_at 8 $((strip + 104)); }
menu_at() { click_at "$1" $((top / 2)); }
menu_view=93
menu_file=19

start
find_area

# 1. Start-up: grey drawing area with the white circle, nothing yellow.
settle "no grey background and white curve at start-up" eval 'grey_background && curve_drawn'
no_yellow || fail "yellow before Pedal is checked"
area "$work/opening.png"

# 2. Enter on the current curve's name resets its view. The list shows "Circle" once it is chosen
#    by typing; zoom in, then Enter alone in the list, then the name typed again with keypad Enter.
list_field
xdotool type --delay 50 "Circle"
xdotool key Return
zoom_button
for enter in Return KP_Enter; do
  click_at 300 150
  settle "no zoom in before $enter on the curve's name" other_area "$work/opening.png"
  list_field
  if [ "$enter" = KP_Enter ]; then
    xdotool key ctrl+a
    xdotool type --delay 50 "Circle"
  fi
  xdotool key "$enter"
  settle "$enter on the current curve's name did not reset its view" same_area "$work/opening.png"
  zoom_button # zoom mode went off with the reset: on again
done
zoom_button

# 3. Check "Pedal" (left 74, top 2 in the switch panel). The marker of Q stands at the world
#    origin, the middle of the circle's window.
click_at 82 $((strip + 10))
settle "no pedal and marker of Q after checking Pedal" eval 'pedal_drawn && marker_at 237 227'

# 4. Choose "Line" in the curve list: open it, type to find the item, take it.
click_at 466 $((strip + 11))
sleep 0.5
xdotool type --delay 50 "Line"
xdotool key Return
settle "after choosing Line the white curve is not one row across" line_drawn
read -r before_line <<<"$(extent "$white")"

# 5. Drag Q from the middle to the upper left: the marker follows the pointer, the line stays.
xdotool mousemove --window "$window" 237 $((top + 227)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --window "$window" $((237 - step * 27)) $((top + 227 - step * 25))
  sleep 0.05
done
xdotool mouseup 1
settle "the marker of Q did not follow the drag" eval 'marker_at 102 102 && no_marker_at 237 227'
[ "$(extent "$white")" = "$before_line" ] || fail "the line moved with Q"
area "$work/dragged.png"

# 6. The View menu, opened with the pointer: Zoom In (the second item) zooms about the centre;
#    Ctrl+0 (Reset View) brings the picture back.
menu_at $menu_view
settle "the View menu did not open" eval '[ "$(pixel $((menu_view + 10)) $((top + 10)))" != "808080" ]'
xdotool key Down Down Return
settle "Zoom In from the View menu changed nothing" other_area "$work/dragged.png"
focus_main
xdotool key ctrl+0
settle "Ctrl+0 did not reset the view" same_area "$work/dragged.png"

# 7. The wheel zooms about the pointer: a notch away changes the picture, a notch back restores
#    it pixel for pixel.
xdotool mousemove --window "$window" 400 $((top + 120))
xdotool click 4
settle "a wheel notch did not zoom" other_area "$work/dragged.png"
xdotool click 5
settle "a wheel notch back did not restore the picture" same_area "$work/dragged.png"

# 8. "?": the help window opens at its form's width, or the screen's where that is narrower.
help_button
help=$(timeout 20 xdotool search --sync --onlyvisible --name "^oxwxe$" | head -1) ||
  fail "no help window"
geometry "$help" HELP_
[ "$HELP_WIDTH" -eq "$((screen_w < 1284 ? screen_w : 1284))" ] ||
  fail "the help window is $HELP_WIDTH wide"
# Moved and sized as a window manager does it for the user, then closed with Escape: Enter on the
# focused "?" brings it back where it was, as large as it was.
xdotool windowsize --sync "$help" 600 400
xdotool windowmove --sync "$help" 300 200
geometry "$help" MOVED_
for enter in Return KP_Enter; do
  xdotool windowfocus --sync "$help"
  xdotool key Escape
  timeout 10 sh -c "while xdotool search --onlyvisible --name '^oxwxe$' >/dev/null; do sleep 0.1; done" ||
    fail "Escape did not close the help window"
  focus_main # "?" kept the focus
  xdotool key "$enter"
  help=$(timeout 10 xdotool search --sync --onlyvisible --name "^oxwxe$" | head -1) ||
    fail "$enter on the focused \"?\" did not open the help window"
  settle_geometry() {
    geometry "$help" HELP_
    [ "$HELP_X,$HELP_Y,$HELP_WIDTH,$HELP_HEIGHT" = "$MOVED_X,$MOVED_Y,$MOVED_WIDTH,$MOVED_HEIGHT" ]
  }
  settle "the help window came back at $HELP_X,$HELP_Y ${HELP_WIDTH}x$HELP_HEIGHT, not where it was left" settle_geometry
done
stop

# 9. The view from the command line is the render tool's picture of the same options, on screen
#    and exported through the File menu and Qt's file dialog, byte for byte.
options=(--curve Cardiod --layers all --q 1,0)
"$render" "${options[@]}" --size "${area_w}x$area_h" --png "$work/tool.png" ||
  fail "vorbel-render ${options[*]} failed"
start "${options[@]}"
settle "the drawing area of vorbel ${options[*]} is not vorbel-render's picture" same_area "$work/tool.png"
menu_at $menu_file
# Between the first item's text and its shortcut: the menu's own background.
settle "the File menu did not open" eval '[ "$(pixel 160 $((top + 10)))" != "808080" ]'
# The item's mnemonic: Export Picture is E.
xdotool key e
# On a loaded machine the menu may not have the keyboard yet when the keys come: then the
# command's shortcut opens the same dialog.
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^Export Picture$" | head -1) || {
  xdotool key Escape Escape ctrl+e
  dialog=$(timeout 40 xdotool search --sync --onlyvisible --name "^Export Picture$" | head -1) ||
    fail "no file dialog"
}
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$work/exported.png"
xdotool key Return
timeout 10 sh -c "until [ -s '$work/exported.png' ]; do sleep 0.1; done" || fail "no exported picture"
cmp -s "$work/exported.png" "$work/tool.png" ||
  fail "the exported PNG is not vorbel-render's PNG of the same view"
stop

# 10. A scene file on the command line: the window opens on the scene, which is the render tool's
#     picture of it, and names the file in its title. A change marks the title and Ctrl+S writes
#     the file; Ctrl+Z steps back, picture by picture, and Ctrl+Shift+Z forth again.
scene="$work/start.vorbel"
printf 'vorbel-scene 1; curve = Cardiod; layers = curve,pedal; q = 1, 0.5\n' >"$scene"
cp "$scene" "$work/original.vorbel"
"$render" --scene "$scene" --size "${area_w}x$area_h" --png "$work/scene.png" ||
  fail "vorbel-render --scene $scene failed"
title="^$form_title .* start\.vorbel\$"
start "$scene"
settle "the drawing area of vorbel $scene is not vorbel-render's picture" same_area "$work/scene.png"
# The title as the window system shows it: the file's name, then "*" while changes are unsaved.
shown_title() { xdotool getwindowname "$window"; }
marked() { [[ "$(shown_title)" == *"start.vorbel*" ]]; }
unmarked() { [[ "$(shown_title)" == *"start.vorbel" ]]; }
unmarked || fail "the title of the opened scene is \"$(shown_title)\""
# Pedal off by its box (left 74, top 2 in the switch panel), then + zooms in; the box keeps the
# focus, which leaves + and the Ctrl keys to the window.
click_at 82 $((strip + 10))
settle "switching Pedal off changed nothing" other_area "$work/scene.png"
area "$work/no-pedal.png"
settle "a change did not mark the title" marked
xdotool key plus
settle "+ did not zoom in" other_area "$work/no-pedal.png"
area "$work/zoomed.png"
xdotool key ctrl+s
timeout 10 sh -c "while cmp -s '$scene' '$work/original.vorbel'; do sleep 0.1; done" ||
  fail "Ctrl+S did not write $scene"
grep -q 'zoom = 1.25' "$scene" || fail "the saved scene is not zoomed in: $(cat "$scene")"
grep -q 'layers = curve;' "$scene" || fail "the saved scene still has Pedal: $(cat "$scene")"
settle "saving did not take the mark from the title" unmarked
"$render" --scene "$scene" --size "${area_w}x$area_h" --png "$work/saved.png" ||
  fail "vorbel-render --scene could not read the saved scene: $(cat "$scene")"
shot
same_area "$work/saved.png" || fail "the saved scene is not the picture on the screen"
xdotool key ctrl+z
settle "Ctrl+Z did not undo the zoom" same_area "$work/no-pedal.png"
settle "undoing past the save did not mark the title" marked
xdotool key ctrl+z
settle "a second Ctrl+Z did not bring Pedal back" same_area "$work/scene.png"
xdotool key ctrl+shift+z ctrl+shift+z
settle "Ctrl+Shift+Z twice did not redo both steps" same_area "$work/zoomed.png"
settle "redoing up to the save did not take the mark away" unmarked
stop
title="^$form_title\$"

# 11. A scene that cannot be opened is refused with one line and exit status 2, before any main
#     window opens; started from a file manager there is no terminal, so the reason shows in a
#     message window too, which Return closes.
printf 'vorbel-scene 1; curve = Nonesuch\n' >"$work/bad.vorbel"
for bad in "$work/bad.vorbel" "$work/missing.vorbel"; do
  status=0
  QT_QPA_PLATFORM=xcb timeout 60 "$vorbel" "$bad" >"$work/out.txt" 2>"$work/err.txt" &
  refused_pid=$!
  message=$(timeout 20 xdotool search --sync --onlyvisible --name "^Vorbel\$" | head -1) ||
    fail "vorbel $bad showed no message window: $(cat "$work/err.txt")"
  xdotool windowactivate --sync "$message" >/dev/null 2>&1 || true
  xdotool key Return
  wait "$refused_pid" || status=$?
  [ "$status" -eq 2 ] || fail "vorbel $bad exited with $status, not 2: $(cat "$work/err.txt")"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] && [ -n "$(head -c 1 "$work/err.txt")" ] ||
    fail "vorbel $bad did not say why in one line: $(cat "$work/err.txt")"
  grep -q '^vorbel: ' "$work/err.txt" || fail "vorbel $bad: $(cat "$work/err.txt")"
  [ ! -s "$work/out.txt" ] || fail "vorbel $bad wrote to standard output"
done
! xdotool search --name "^$form_title" >/dev/null 2>&1 || fail "a window opened for a bad scene"

# 12. Motion: Tab walks to the drawing area, which shows its focus frame; the arrows move Q (a
#     step there and back gives the picture back); Ctrl+T shows the construction at t, ] and [
#     step t; Space plays, so the picture changes by itself, and Space again pauses, so it holds;
#     a drag of a constant's slider changes the curve. The rows under the associated curves,
#     from the bottom: the status line, the constants' sliders, the readouts, the t-cursor's row.
printf 'a = 1; x(t) = a*cos(t); y(t) = sin(2*t); name = Oval\n' >"$work/oval.txt"
start --curves "$work/oval.txt" --curve Oval --layers curve,pedal --q 0.3,0.2 --zoom 0.5
find_area
settle "no Oval at start-up" eval 'grey_background && curve_drawn'
area "$work/oval.png"
focus_main
framed() { [ "$(pixel 0 $((top + 200)))" != "808080" ]; }
for _ in $(seq 60); do
  shot
  framed && break
  xdotool key Tab
  sleep 0.1
done
framed || fail "Tab never reached the drawing area (no focus frame)"
area "$work/focused.png"
xdotool key shift+Right shift+Right Up
settle "the arrow keys did not move Q" other_area "$work/focused.png"
xdotool key shift+Left shift+Left Down
# Back where it was up to the last bit of its figures: a few pixels of the pedal may differ.
near_area() { area "$work/now.png" && [ "$(differing "$work/now.png" "$1")" -lt 30 ]; }
settle "the arrow keys back did not bring Q back" near_area "$work/focused.png"
xdotool key ctrl+t
settle "Ctrl+T did not show the construction at t" other_area "$work/focused.png"
area "$work/t0.png"
xdotool key bracketright
settle "] did not step t" other_area "$work/t0.png"
xdotool key bracketleft
settle "[ did not step t back" near_area "$work/t0.png"
xdotool key space
settle "Play did not change the picture" other_area "$work/t0.png"
area "$work/playing.png"
settle "the picture stood still while playing" other_area "$work/playing.png"
xdotool key space
sleep 0.5
shot
area "$work/paused.png"
sleep 1
shot
same_area "$work/paused.png" || fail "the picture moved after Pause"
# The slider of a: its handle stands at 3/4 of the groove (a = 1 in -2 .. 2); dragged right.
constants_y=$((HEIGHT - 34))
xdotool mousemove --window "$window" 211 "$constants_y" mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove --window "$window" $((211 + step * 12)) "$constants_y"
  sleep 0.05
done
xdotool mouseup 1
settle "dragging the slider of a did not change the curve" other_area "$work/paused.png"
# 13. A heavy picture is drawn off the window's thread. Big, 500 harmonics in 10 samples, is drawn
#     at once; in its Edit Curve dialog (Alt+C, E) samples typed up to 100000 make minutes of
#     drawing with every layer on. Meanwhile the status bar says that the drawing goes on, a key
#     typed into the dialog shows there, and Escape (Cancel) brings back the picture before the
#     dialog and ends the drawing.
stop
awk -v n=500 'BEGIN {
  x = "cos(t)"; y = "sin(t)"
  for (k = 1; k <= n; k++) {
    x = x sprintf("+cos(%d*t)/%d", k, k * k + 1000)
    y = y sprintf("+sin(%d*t)/%d", k, k * k + 1000)
  }
  printf "x(t) = %s; y(t) = %s; name = Big; samples = 10\n", x, y
}' >"$work/big.txt"
"$render" --curves "$work/big.txt" --curve Big --layers all --size "${area_w}x$area_h" \
  --png "$work/big.png" || fail "vorbel-render could not draw Big"
start --curves "$work/big.txt" --curve Big --layers all
# Where the window manager placed the window, and the first grey row under its menu bar, found
# again for this window: Big's picture is grey at its top left corner.
find_top() {
  geometry "$window"
  top=0
  while [ "$(pixel 3 "$top")" != "808080" ]; do
    top=$((top + 1))
    [ "$top" -lt 60 ] || return 1
  done
}
settle "no drawing area for Big" find_top
# Two processes may sum Big's long derivative in another order (the symbolic algebra orders its
# terms by their addresses), so the osculating circle, which reads the curvature, may move by a
# pixel between them: the render tool's picture is matched to a few pixels, and the window's own
# picture, once shown, is the one Cancel must bring back byte for byte.
big_shown() {
  find_top && area "$work/now.png" && [ "$(differing "$work/now.png" "$work/big.png")" -lt 200 ]
}
settle "the drawing area of Big is not vorbel-render's picture" big_shown
area "$work/big-shown.png"
# The status bar: the bottom rows of the window.
status_bar() {
  convert "$work/last.png" -crop "${WIDTH}x14+$X+$((Y + HEIGHT - 17))" +repage -alpha off "$1"
}
status_bar "$work/status-idle.png"
drawing_shown() { status_bar "$work/status.png" && [ "$(differing "$work/status.png" "$work/status-idle.png")" != "0" ]; }
idle_shown() { status_bar "$work/status.png" && [ "$(differing "$work/status.png" "$work/status-idle.png")" = "0" ]; }
focus_main
xdotool key alt+c
sleep 0.5
xdotool key e
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Edit Curve$" | head -1) ||
  fail "Alt+C, E did not open the Edit Curve dialog"
xdotool windowfocus --sync "$dialog"
xdotool key End
xdotool type --delay 100 "0000"
settle "the status bar did not show the drawing under way" drawing_shown
import -window "$dialog" "$work/dialog-before.png"
xdotool type "x"
dialog_changed() {
  import -window "$dialog" "$work/dialog-now.png"
  [ "$(differing "$work/dialog-now.png" "$work/dialog-before.png")" != "0" ]
}
settle "a key typed during the drawing did not show in the dialog" dialog_changed
drawing_shown || fail "the drawing ended before the key was typed: it was not under way"
xdotool key Escape
settle "Cancel did not bring back the picture before the dialog" same_area "$work/big-shown.png"
settle "the status bar still shows a drawing after Cancel" idle_shown
stop

# The dialog reads its text off the window's thread too. Huge, 4000 products of harmonics
# (190 KB) in 10 samples, takes about a second to read: its Edit Curve dialog opens with it being
# read, a key typed meanwhile (samples = 100) shows, and Return waits for the final text, whose
# picture the window then shows, as the render tool draws that text.
huge() {
  awk -v n=4000 -v samples="$1" 'BEGIN {
    x = "cos(t)"; y = "sin(t)"
    for (k = 1; k <= n; k++) {
      x = x sprintf("+sin(%d*t)*cos(t)/%d", k, k + 1000)
      y = y sprintf("+sin(%d*t)*sin(t)/%d", k, k + 1000)
    }
    printf "x(t) = %s; y(t) = %s; name = Huge; samples = %d\n", x, y, samples
  }'
}
huge 10 >"$work/huge.txt"
huge 100 >"$work/huge-100.txt"
"$render" --curves "$work/huge-100.txt" --curve Huge --size "${area_w}x$area_h" \
  --png "$work/huge-100.png" || fail "vorbel-render could not draw Huge"
start --curves "$work/huge.txt" --curve Huge
settle "no drawing area for Huge" find_top
focus_main
xdotool key alt+c
sleep 0.5
xdotool key e
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Edit Curve$" | head -1) ||
  fail "Alt+C, E did not open the Edit Curve dialog on Huge"
xdotool windowfocus --sync "$dialog"
import -window "$dialog" "$work/huge-opened.png"
xdotool key End
xdotool type "0"
import -window "$dialog" "$work/huge-typed.png"
xdotool key Return
huge_100_shown() {
  find_top && area "$work/now.png" && [ "$(differing "$work/now.png" "$work/huge-100.png")" -lt 200 ]
}
dialog_closed() { ! xdotool search --onlyvisible --name "^Edit Curve$" >/dev/null; }
settle "Return after a key typed while the definition was read left the dialog open" dialog_closed
settle "Return after a key typed while the definition was read did not show its curve" huge_100_shown
stop

# 14. Typed constructions as a user makes them, on a typed ellipse: Layers > New Construction by
#     its shortcut (Ctrl+Shift+N), a line typed into it while the picture previews it beside the
#     dialog, OK; Edit and then Delete Construction from the Layers menu by its keys (Alt+L, E or
#     D, Enter); Ctrl+Z. After each, the drawing area is the render tool's picture of the same
#     construction (or of none), the Layers menu shows the construction's swatch (or no longer),
#     and constructions.txt beside the curve file has its line (or is empty). Then the same
#     construction from the command line.
mkdir -p "$work/mine"
printf 'a = 3; b = 2; x = a*cos(t); y = b*sin(t); window = -4 .. 4, -4 .. 4; name = Ellipse\n' \
  >"$work/mine/curves.txt"
kept="$work/mine/constructions.txt"
evolute='name = My evolute; x = px - nx/kappa; y = py - ny/kappa; colour = #00ff80'
halfway='name = Half way; x = px - nx/(2*kappa); y = py - ny/(2*kappa); colour = #ff8000'
green="rgb(0,255,128)"
orange="rgb(255,128,0)"
ellipse=(--curves "$work/mine/curves.txt" --curve Ellipse)
"$render" "${ellipse[@]}" --size "${area_w}x$area_h" --png "$work/ellipse.png" ||
  fail "vorbel-render could not draw the ellipse"
"$render" "${ellipse[@]}" --construct "$evolute" --size "${area_w}x$area_h" \
  --png "$work/evolute.png" || fail "vorbel-render could not draw $evolute"
"$render" "${ellipse[@]}" --construct "$halfway" --size "${area_w}x$area_h" \
  --png "$work/halfway.png" || fail "vorbel-render could not draw $halfway"
# The pictures tell the three apart, and draw the constructions in their colours.
[ "$(differing "$work/evolute.png" "$work/ellipse.png")" != "0" ] &&
  [ "$(differing "$work/halfway.png" "$work/evolute.png")" != "0" ] ||
  fail "vorbel-render draws the constructions as the ellipse alone"
# The Layers menu, open: the popup the program maps over the screen (the largest of its
# override-redirect windows, which a tooltip may join) as WIDTHxHEIGHT+X+Y, and how many pixels of
# a colour it shows; while it is drawn, Pedal's yellow swatch shows in it.
popup_geometry() {
  xwininfo -root -children |
    awk '/\("vorbel" "Vorbel"\)/ { split($(NF - 1), g, "[x+]"); print g[1] * g[2], $(NF - 1) }' |
    sort -n | tail -1 | cut -d' ' -f2
}
popups() { xwininfo -root -children | grep -c '("vorbel" "Vorbel")' || true; }
in_menu() {
  convert "$work/last.png" -crop "$menu" +repage -alpha off -fill black +opaque "$1" \
    -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
menu_drawn() { menu=$(popup_geometry) && [ -n "$menu" ] && [ "$(in_menu "$yellow")" -gt 20 ]; }
open_layers_menu() {
  focus_main
  xdotool key alt+l
  settle "Alt+L did not open the Layers menu" menu_drawn
}
# The Layers menu has the swatch of COLOUR, or not: layers_menu_has COLOUR yes|no.
layers_menu_has() {
  # Away from the menu, so that no hover opens a submenu or a tip.
  xdotool mousemove 1 1
  open_layers_menu
  if [ "$2" = yes ]; then
    [ "$(in_menu "$1")" -gt 20 ] || fail "the Layers menu has no swatch of $1"
  else
    [ "$(in_menu "$1")" -eq 0 ] || fail "the Layers menu still has a swatch of $1"
  fi
  xdotool key Escape
  settle "Escape did not close the Layers menu" eval '[ "$(popups)" -eq 0 ]'
}
# The Layers menu's submenu whose mnemonic is KEY (e: Edit, d: Delete Construction), and its
# first entry: pick_construction KEY.
pick_construction() {
  xdotool mousemove 1 1
  open_layers_menu
  xdotool key "$1"
  settle "the submenu did not open" eval '[ "$(popups)" -ge 2 ]'
  xdotool key Return
}
# Waits, as settle does, until constructions.txt holds exactly the LINES given (none: it is
# empty or absent): settle_kept DESCRIPTION LINE...
settle_kept() {
  local what=$1
  shift
  for _ in $(seq 120); do
    [ "$(cat "$kept" 2>/dev/null)" = "$(printf '%s\n' "$@")" ] && return 0
    sleep 0.25
  done
  fail "$what; it holds: $(cat "$kept" 2>/dev/null)"
}
# A construction dialog named TITLE: waits for it, types LINE over its text, and sees the preview
# (PICTURE) in the drawing area beside it before pressing Enter: construction_dialog TITLE LINE
# PICTURE.
construction_dialog() {
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) ||
    fail "no $1 dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  settle "the drawing area beside the $1 dialog does not preview $2" same_area "$3"
  xdotool key Return
  timeout 20 sh -c "while xdotool search --onlyvisible --name '^$1\$' >/dev/null; do sleep 0.1; done" ||
    fail "Enter did not close the $1 dialog"
}

start "${ellipse[@]}"
settle "no drawing area for the ellipse" find_top
settle "the drawing area of the ellipse is not vorbel-render's picture" same_area "$work/ellipse.png"
[ ! -e "$kept" ] || fail "constructions.txt exists before any construction: $(cat "$kept")"
layers_menu_has "$green" no
focus_main
xdotool key ctrl+shift+n
construction_dialog "New Construction" "$evolute" "$work/evolute.png"
settle "OK did not keep the evolute in the picture" same_area "$work/evolute.png"
settle_kept "constructions.txt does not hold the evolute" "$evolute"
layers_menu_has "$green" yes

pick_construction e
construction_dialog "Edit Construction" "$halfway" "$work/halfway.png"
settle "the edited construction is not in the picture" same_area "$work/halfway.png"
settle_kept "constructions.txt does not hold the edited line in place of the evolute" "$halfway"
layers_menu_has "$green" no
layers_menu_has "$orange" yes

pick_construction d
settle "Delete Construction did not take it out of the picture" same_area "$work/ellipse.png"
settle_kept "constructions.txt still holds the deleted construction"
layers_menu_has "$orange" no

focus_main
xdotool key ctrl+z
settle "Ctrl+Z did not bring the deleted construction back" same_area "$work/halfway.png"
settle_kept "Ctrl+Z did not put its line back into constructions.txt" "$halfway"
layers_menu_has "$orange" yes
stop
# --construct on the command line opens the window with it on, in place of the file's: the
# render tool's picture of the same options, and the file as it was.
start "${ellipse[@]}" --construct "$evolute"
settle "no drawing area for the ellipse with --construct" find_top
settle "the drawing area of vorbel --construct is not vorbel-render's picture" \
  same_area "$work/evolute.png"
layers_menu_has "$green" yes
layers_menu_has "$orange" no
settle_kept "vorbel --construct changed constructions.txt" "$halfway"
stop

# 15. A high-density screen: at a scale factor of 2 on a 1280 x 900 screen the window opens inside
#     the screen, and the drawing area has its device pixels, the lines two of them wide: the very
#     picture vorbel-render draws of the same view at --scale 2.
kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wm_pid=""
xvfb_pid=""
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "the second Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
timeout 20 sh -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done' ||
  fail "the window manager did not start on the second screen"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$vorbel" --curve Cardiod >"$work/vorbel.log" 2>&1 &
vorbel_pid=$!
window=$(timeout 20 xdotool search --sync --name "$title" | head -1) ||
  fail "no main window at scale factor 2: $(cat "$work/vorbel.log")"
sleep 1
geometry "$window"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 900 ] ||
  fail "at scale factor 2 the window ($WIDTH x $HEIGHT at $X,$Y) does not fit the 1280 x 900 screen"
# The drawing area (device pixels): the run of grey down a column near the window's left edge,
# and the run of grey along its first row.
grey_run() { awk -v want="#808080" '$3 == want { if (!start) start = NR; n++; next } start { exit } END { print start - 1, n }'; }
grey_area() {
  read -r dev_y dev_h <<<"$(convert "$work/last.png" -crop "1x$HEIGHT+$((X + 6))+$Y" +repage -depth 8 txt:- | tail -n +2 | grey_run)"
  [ "${dev_h:-0}" -gt 100 ] || return 1
  read -r dev_x dev_w <<<"$(convert "$work/last.png" -crop "${WIDTH}x1+$X+$((Y + dev_y))" +repage -depth 8 txt:- | tail -n +2 | grey_run)"
  [ "${dev_w:-0}" -gt 100 ]
}
settle "no drawing area at scale factor 2" grey_area
[ $((dev_w % 2)) -eq 0 ] && [ $((dev_h % 2)) -eq 0 ] || fail "the drawing area is $dev_w x $dev_h device pixels"
convert "$work/last.png" -crop "${dev_w}x$dev_h+$((X + dev_x))+$((Y + dev_y))" +repage -alpha off "$work/dense.png"
"$render" --curve Cardiod --size "$((dev_w / 2))x$((dev_h / 2))" --scale 2 --png "$work/dense-tool.png"
dense_off=$(differing "$work/dense.png" "$work/dense-tool.png")
[ "$dense_off" = "0" ] ||
  fail "at scale factor 2 the drawing area ($dev_w x $dev_h) is not vorbel-render's --scale 2 picture: $dense_off pixels differ"
stop

echo "e2e: all checks passed"
