#!/usr/bin/env bash
# Saving and opening end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# a new document, the Tools tab, Save As from the bar's main menu with a name typed at once: the
# file has the whole name. Then, with the document closed, a damaged document handed over by a
# second start: the message line names it, the program goes on, nothing on disk changes.
# Every step waits for what it needs with a deadline.
set -u
program=$1; xshot=$2; shots=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pid=
fail() {
  echo "FAIL: $*"; tail -30 "$work/first.err" 2>/dev/null
  [[ -n $pid ]] && kill -9 $pid 2>/dev/null
  exit 1
}
source "$(dirname "$0")/smoke-lib.sh"
smoke_env
export HOME=$work/home
docs=$work/docs
mkdir -p "$shots" "$HOME" "$docs"
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$(dirname "$prefs")"
printf 'ONST\0\0\0\x04\0\0\0\0END \0\0\0\0' >"$prefs" # nothing at start-up

# Runs the command every 50 ms until it succeeds; fails with the message after $1 seconds.
wait_until() {
  local seconds=$1 what=$2; shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || fail "$what (waited ${seconds}s)"
    sleep 0.05
  done
}
shot() { "$xshot" "$work/probe.png" "$@"; }
# Sampled points across the middle of the screen in a dialog's grey 160, which the desk's
# backdrop never has.
dialog_pixels() {
  local points=""
  for x in $(seq 312 8 712); do for y in 250 300 350 400 450; do points+=" $x $y"; done; done
  shot $points | grep -c '^a0a0a0$'
}
dialog_shown() { (($(dialog_pixels) > 20)); }
dialog_gone() { (($(dialog_pixels) == 0)); }
# Black text on the message line: the bottom strip's middle, sampled every other pixel.
message_pixels() {
  local points=""
  for x in $(seq 212 2 812); do for y in 754 756 758 760 762; do points+=" $x $y"; done; done
  shot $points | grep -c '^000000$'
}
message_shown() { (($(message_pixels) > 30)); }
# True while the sampled pixels differ from $seen (set by the caller).
changed() { [[ $(shot "$@") != "$seen" ]]; }
same() { [[ $(shot "$@") == "$seen" ]]; }
desk_shown() { [[ $(shot 512 740) != 000000 ]]; }
# The bar's first item opens the main menu; row r (0 the first) of the menu is clicked.
menu_row() {
  local y=$((24 + 14 * $1)) desk
  desk=$(shot 60 24 60 52 60 80)
  seen=$desk
  xdotool mousemove 40 10 click 1
  wait_until 30 "no main menu" changed 60 24 60 52 60 80
  # The row lights up under the pointer before it is pressed; the press lasts a moment.
  seen=$(shot 120 $y)
  xdotool mousemove 40 $y
  wait_until 30 "menu row $1 did not light up" changed 120 $y
  xdotool mousedown 1 sleep 0.15 mouseup 1
  seen=$desk
  wait_until 30 "the main menu stayed" same 60 24 60 52 60 80
}
file_there() { [[ -s $1 ]]; }
running() { kill -0 $pid 2>/dev/null; }

smoke_start
wait_until 30 "the desk did not show" desk_shown

# New: the second row of the main menu without a document, named in its save dialog.
menu_row 1
wait_until 30 "no save dialog for New" dialog_shown
xdotool type --delay 20 "$docs/first"
xdotool key Return
wait_until 30 "no document made" file_there "$docs/first.CMF"
wait_until 30 "the save dialog stayed" dialog_gone

# The Tools tab: the tool palette shows at the left.
seen=$(shot 28 200 28 228 28 256)
palette_before=$seen
xdotool mousemove 210 9 click 1
wait_until 30 "the Tools tab did not open" changed 28 200 28 228 28 256
"$xshot" "$shots/file-errors-1-tools.png" >/dev/null || fail "no screenshot"

# Save As, the third row with a document; the name typed at once, letter by letter.
menu_row 2
wait_until 30 "no Save As dialog" dialog_shown
"$xshot" "$shots/file-errors-2-save-as.png" >/dev/null || fail "no screenshot"
xdotool type --delay 20 "sculpted"
"$xshot" "$shots/file-errors-3-typed.png" >/dev/null || fail "no screenshot"
xdotool key Return
wait_until 30 "no sculpted.CMF (made: $(ls "$docs"))" file_there "$docs/sculpted.CMF"
[[ -e $docs/culpted.CMF ]] && fail "the first letter was lost: culpted.CMF"
wait_until 30 "the Save As dialog stayed" dialog_gone

# Close (the fourth row): nothing to save, the desk without a document.
menu_row 3
seen=$palette_before
wait_until 30 "the document did not close" same 28 200 28 228 28 256

# A damaged document handed over by a second start, opened as the document from the question.
head -c 100 /dev/urandom >"$docs/bad.CMF"
before=$(cd "$docs" && ls -l --time-style=+%s.%N && md5sum *)
"$program" "$docs/bad.CMF" 2>>"$work/second.err" || fail "the second start failed"
wait_until 30 "no open question" dialog_shown
"$xshot" "$shots/file-errors-4-question.png" >/dev/null || fail "no screenshot"
xdotool key Return
wait_until 30 "the open question stayed" dialog_gone
wait_until 30 "no message on the damaged document" message_shown
"$xshot" "$shots/file-errors-5-damaged.png" >/dev/null || fail "no screenshot"
running || fail "the program ended on the damaged document"
after=$(cd "$docs" && ls -l --time-style=+%s.%N && md5sum *)
[[ $after == "$before" ]] || fail "files changed on disk: $(diff <(echo "$before") <(echo "$after"))"

smoke_quit
echo "file errors smoke test passed: 1 passed, 0 failed"
