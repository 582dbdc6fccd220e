#!/usr/bin/env bash
# The resource editor end to end on a virtual X display (run under xvfb-run): started beside a
# running program on a copy of the compiled resources, a new template gets a button with id 7
# and text "OK", a new string list gets a string, a language "Deutsch" is added, and save and
# quit writes them; every file of the copy still decompiles and the program still starts on it.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
rescomp=$(dirname "$xshot")/../buildtools/rescomp/rescomp
[[ -x $rescomp ]] || fail "no resource compiler at $rescomp"

# The copy is the per-user resource folder, so the program started on it afterwards reads it.
res=$XDG_CONFIG_HOME/quelvaris/Resources
mkdir -p "$(dirname "$res")"
cp -r "$(dirname "$program")/Resources" "$res"
rm -f "$res/PREF/R0128.RES"
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0'
winds=$(ls "$res/WIND" | wc -l)
strns=$(ls "$res/STRN" | wc -l)

editor_socket() { [[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisProResourceEditor.sock ]]; }
# smoke_menu_pick for a menu that opens on a right-button press held down.
right_menu_pick() {
  local ox=$1 oy=$2 x=$3 y=$4 row="" i under lit
  for i in $(seq -20 4 20); do row+=" $((x + i)) $y"; done
  under=$(smoke_pixels $row)
  xdotool mousemove "$ox" "$oy" mousedown 3
  smoke_wait_for 60 "the menu opened at ($ox, $oy)" smoke_changed "$under" smoke_pixels $row
  [[ -n ${5:-} ]] && "$xshot" "$5" >/dev/null
  xdotool mousemove "$x" "$y"
  smoke_wait_for 60 "the menu's row at ($x, $y) lit" smoke_changed "$smoke_output" smoke_pixels $row
  lit=$smoke_output
  xdotool mouseup 3
  smoke_wait_for 60 "the menu closed" smoke_changed "$lit" smoke_pixels $row
}
# type_into <x> <y> <text>: the field at (x, y) clicked, its text replaced.
type_into() {
  local before
  before=$(smoke_pixels $(smoke_grid $(($1 - 150)) $(($1 + 30)) $(($2 - 4)) $(($2 + 4)) 2))
  xdotool mousemove "$1" "$2" click 1 key Home shift+End BackSpace
  smoke_type "$3"
  smoke_wait_for 60 "\"$3\" typed at ($1, $2)" smoke_changed "$before" \
    smoke_pixels $(smoke_grid $(($1 - 150)) $(($1 + 30)) $(($2 - 4)) $(($2 + 4)) 2)
}
# area <x0> <x1> <y0> <y1>: pixels of a window's place, to wait for it to show.
area() { smoke_pixels $(smoke_grid "$1" "$2" "$3" "$4" 8); }

# A program running: the editor starts beside it under a name of its own, hands it nothing and
# takes nothing over.
smoke_start
first=$pid
"$program" --resource-editor "$res" 2>"$work/editor.err" &
pid=$!
smoke_wait_for 60 "the editor's socket" editor_socket
smoke_socket_there || fail "the running program lost its socket"
kill -0 "$first" || fail "the running program ended"
editor=$pid
pid=$first
smoke_quit
pid=$editor

# The main window, then the template list.
smoke_wait_for 60 "the editor's window" smoke_changed "" area 60 440 50 200
"$xshot" "$shots/resedit-main.png" >/dev/null
before=$(area 500 800 70 320)
xdotool mousemove 100 62 click 1
smoke_wait_for 60 "the template list" smoke_changed "$before" area 500 800 70 320
"$xshot" "$shots/resedit-templates.png" >/dev/null

# N makes a template, last in id order; Down to it and Enter opens the layout editor.
before=$(area 280 460 90 270)
xdotool key n
xdotool key --delay 10 --repeat $((winds + 1)) Down
xdotool key Return
smoke_wait_for 60 "the layout editor" smoke_changed "$before" area 280 460 90 270

# A button from the pop-up menu, then its properties: id 7, text "OK".
before=$(area 300 380 140 180)
right_menu_pick 330 150 360 180 "$shots/resedit-layout-menu.png"
smoke_wait_for 60 "the new button" smoke_changed "$before" area 300 380 140 180
"$xshot" "$shots/resedit-layout.png" >/dev/null
before=$(area 320 700 180 420)
xdotool mousemove 336 156 click --repeat 2 --delay 60 1
smoke_wait_for 60 "the control properties" smoke_changed "$before" area 320 700 180 420
"$xshot" "$shots/resedit-control-open.png" >/dev/null
type_into 445 188 7
type_into 560 214 OK
"$xshot" "$shots/resedit-control.png" >/dev/null
xdotool mousemove 671 408 click 1
smoke_wait_for 60 "the control properties to close" smoke_is "$before" area 320 700 180 420

# A new string list with one string.
before=$(area 500 800 70 320)
xdotool mousemove 100 90 click 1
smoke_wait_for 60 "the string-list list" smoke_changed "$before" area 500 800 70 320
before=$(area 320 620 90 340)
xdotool key n
xdotool key --delay 10 --repeat $((strns + 1)) Down
xdotool key Return
smoke_wait_for 60 "the string-list editor" smoke_changed "$before" area 320 620 90 340
before=$(area 320 620 72 82)
xdotool key n
smoke_wait_for 60 "the new string's row" smoke_changed "$before" area 320 620 72 82
"$xshot" "$shots/resedit-strings.png" >/dev/null

# A language "Deutsch" from the language menu, the main window brought to the front first.
before=$(area 270 440 74 130)
xdotool mousemove 150 180 click 1
smoke_wait_for 60 "the main window in front" smoke_changed "$before" area 270 440 74 130
smoke_menu_pick 354 84 340 126 "$shots/resedit-language-menu.png"
smoke_wait_for 60 "the new-language dialog" smoke_changed "" area 380 640 340 420
type_into 560 358 Deutsch
"$xshot" "$shots/resedit-language.png" >/dev/null
before=$(area 380 640 340 420)
xdotool mousemove 600 408 click 1
smoke_wait_for 60 "the new-language dialog to close" smoke_changed "$before" area 380 640 340 420
"$xshot" "$shots/resedit-deutsch.png" >/dev/null

# Save and quit.
xdotool mousemove 354 118 click 1
smoke_wait_for 60 "the editor to end" smoke_gone
wait "$pid"
rc=$?
pid=
[[ $rc -eq 0 ]] || fail "the editor ended with $rc"
grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)" "$work/editor.err" && fail "sanitizer report"

# What it wrote.
new_wind=$(ls "$res/WIND" | sort | tail -1)
[[ $(ls "$res/WIND" | wc -l) -eq $((winds + 1)) ]] || fail "no new template file"
text=$("$rescomp" decompile WIND "$res/WIND/$new_wind") || fail "the new template does not decompile"
grep -q 'control "BUTT" id 7 .* title "OK" "OK"' <<<"$text" ||
  fail "the new template has no button 7 \"OK\" in both languages: $text"
[[ $(ls "$res/STRN" | wc -l) -eq $((strns + 1)) ]] || fail "no new string-list file"
new_strn=$(ls "$res/STRN" | sort | tail -1)
"$rescomp" decompile STRN "$res/STRN/$new_strn" >/dev/null || fail "the new string list does not decompile"
[[ $("$rescomp" decompile LANG "$res/Resources") == $'English\nDeutsch' ]] ||
  fail "the language list is $("$rescomp" decompile LANG "$res/Resources")"
for f in "$res"/WIND/*.RES; do "$rescomp" decompile WIND "$f" >/dev/null || fail "$f does not decompile"; done
for f in "$res"/STRN/*.RES; do "$rescomp" decompile STRN "$f" >/dev/null || fail "$f does not decompile"; done

# The program still starts on the edited folder.
smoke_start
smoke_quit
echo "resource editor smoke test passed: 1 passed, 0 failed"
