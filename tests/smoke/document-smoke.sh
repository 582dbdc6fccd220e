#!/usr/bin/env bash
# A document end to end on a virtual X display (run under xvfb-run), driven by xdotool: with a
# fresh per-user folder the start-up action's new-document dialog shows and is cancelled; New
# from the bar's main menu, a name typed into the save dialog, the document's name at the bottom right of the
# desk, quit with Ctrl+Q; started again, the document reopens.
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
mkdir -p "$shots" "$HOME" "$work/docs"

# Pixels of the document name's grey (80, 80, 80) where the desk shows it, bottom right.
name_pixels() {
  local points=""
  for x in $(seq 824 2 1006); do for y in 752 754 756 758 760; do points+=" $x $y"; done; done
  "$xshot" "$1" $points | grep -c '^505050$'
}
# Sampled points across the middle of the screen in a dialog's grey 160, which the desk's
# backdrop never has.
dialog_pixels() {
  local points=""
  for x in $(seq 312 8 712); do for y in 250 300 350 400 450; do points+=" $x $y"; done; done
  "$xshot" "$1" $points | grep -c '^a0a0a0$'
}
# Waits until the program has ended by itself; its status must be 0.
wait_end() {
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "the program did not quit on $1"; }
  wait $pid; local rc=$?
  [[ $rc -eq 0 ]] || fail "the program ended with $rc after $1"
}

smoke_start
sleep 2
# The start-up action of fresh preferences: the new document's save dialog.
(($(dialog_pixels "$shots/document-1-startup-dialog.png") > 20)) || fail "no start-up dialog"
xdotool key Escape
sleep 1
[[ $(dialog_pixels "$shots/document-1-cancelled.png") -eq 0 ]] || fail "the dialog stayed"
[[ $(name_pixels "$shots/document-1-cancelled.png") -eq 0 ]] || fail "a document name with none open"

# The bar's first item opens the main menu; its second row is New.
xdotool mousemove 40 10 click 1
sleep 0.5
"$xshot" "$shots/document-2-menu.png" >/dev/null || fail "no screenshot"
xdotool mousemove 40 39
sleep 0.3
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1
"$xshot" "$shots/document-2-save-dialog.png" >/dev/null || fail "no screenshot"
xdotool type --delay 20 "$work/docs/first"
sleep 0.5
"$xshot" "$shots/document-3-name-typed.png" >/dev/null || fail "no screenshot"
xdotool key Return
for _ in $(seq 1 50); do [[ -s $work/docs/first.CMF ]] && break; sleep 0.1; done
[[ -s $work/docs/first.CMF ]] || fail "no document file written"
[[ $(head -c 4 "$work/docs/first.CMF") == HEAD ]] || fail "the document does not start with HEAD"
sleep 1
shown=$(name_pixels "$shots/document-4-named.png")
((shown >= 5)) || fail "the document's name is not shown ($shown pixels)"

xdotool key ctrl+q
wait_end "Ctrl+Q"
grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)" "$work/first.err" && fail "sanitizer report"
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
grep -qa "$work/docs/first.CMF" "$prefs" || fail "the preferences do not name the document"

smoke_start
sleep 2
shown=$(name_pixels "$shots/document-5-reopened.png")
((shown >= 5)) || fail "the document did not reopen ($shown name pixels)"
smoke_quit
echo "document smoke test passed: 1 passed, 0 failed"
