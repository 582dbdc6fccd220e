#!/usr/bin/env bash
# A document end to end on a virtual X display (run under xvfb-run), driven by xdotool: with a
# fresh per-user folder the start-up action's new-document dialog shows and is cancelled; New
# from the bar's main menu, a name typed into the save dialog, the document's name at the bottom right of the
# desk, quit with Ctrl+Q; started again, the document reopens.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# Where the desk shows the document's name in grey (80, 80, 80), bottom right, and how many of
# those pixels have it.
name_points=$(smoke_grid 824 1006 752 760 2)
name_pixels() { smoke_count 505050 $name_points; }

smoke_start
# The start-up action of fresh preferences: the new document's save dialog.
smoke_wait_for 60 "the start-up dialog" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/document-1-startup-dialog.png" >/dev/null || fail "no screenshot"
xdotool key Escape
smoke_wait_for 60 "the start-up dialog to close" smoke_is 0 smoke_dialog_pixels
"$xshot" "$shots/document-1-cancelled.png" >/dev/null || fail "no screenshot"
[[ $(name_pixels) -eq 0 ]] || fail "a document name with none open"

# The bar's first item opens the main menu; its second row is New.
smoke_menu_pick 40 10 40 39 "$shots/document-2-menu.png"
smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/document-2-save-dialog.png" >/dev/null || fail "no screenshot"
smoke_type_name "$work/docs/first" "$shots/document-3-name-typed.png"
smoke_wait_for 60 "the document file written" smoke_saved "$work/docs/first.CMF"
[[ $(head -c 4 "$work/docs/first.CMF") == HEAD ]] || fail "the document does not start with HEAD"
smoke_wait_for 60 "the document's name shown" smoke_above 4 name_pixels
"$xshot" "$shots/document-4-named.png" >/dev/null || fail "no screenshot"

xdotool key ctrl+q
smoke_ended "Ctrl+Q"
grep -qa "$work/docs/first.CMF" "$prefs" 2>/dev/null ||
  fail "the preferences do not name the document"

smoke_start
smoke_wait_for 60 "the document reopened (its name shown)" smoke_above 4 name_pixels
"$xshot" "$shots/document-5-reopened.png" >/dev/null || fail "no screenshot"
smoke_quit
echo "document smoke test passed: 1 passed, 0 failed"
