#!/usr/bin/env bash
# A document end to end on a virtual X display (run under xvfb-run), driven by xdotool: with a
# fresh per-user folder the start-up action's new-document dialog shows and is cancelled; New
# from the bar's main menu, a name typed into the save dialog, the document's name at the bottom right of the
# desk, quit with Ctrl+Q; started again, the document reopens; started for the first time with
# the document named on the command line, it opens with no dialog; running, started from one
# folder, it opens the document a second start from another folder names relative to that one.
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
smoke_names "$prefs" "$work/docs/first.CMF" 2>/dev/null ||
  fail "the preferences do not name the document"

smoke_start
smoke_wait_for 60 "the document reopened (its name shown)" smoke_above 4 name_pixels
"$xshot" "$shots/document-5-reopened.png" >/dev/null || fail "no screenshot"
smoke_quit

# A first start (a fresh per-user folder and home) with the document named on the command line,
# relative to the folder the program starts in: it opens as the document, with neither the
# start-up's new-document dialog nor the question whether to open or import it.
export XDG_CONFIG_HOME=$work/config-first HOME=$work/home-first
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$HOME"
cd "$work/docs" || fail "no documents folder"
smoke_start first.CMF
smoke_wait_for 60 "the named document opened (its name shown)" smoke_above 4 name_pixels
# Whatever the start-up shows has come once the screen has settled.
smoke_settle_us=3000000 smoke_wait_for 60 "the screen to settle" smoke_steady smoke_pixels \
  $(smoke_grid 4 1020 4 764 12)
"$xshot" "$shots/document-6-named-at-first-start.png" >/dev/null || fail "no screenshot"
[[ $(smoke_dialog_pixels) -eq 0 ]] || fail "a dialog shows at a first start with a document named"
[[ $(name_pixels) -gt 4 ]] || fail "the named document is no longer shown"
xdotool key ctrl+q
smoke_ended "Ctrl+Q"
grep -qa "first.CMF" "$prefs" 2>/dev/null || fail "the preferences do not name the opened document"

# A first instance started from a folder without the document; a second start from the
# documents' folder names it relative to there. The running instance asks whether to open or
# import it, as for any document handed over, and opens that folder's document.
export XDG_CONFIG_HOME=$work/config-handed HOME=$work/home-handed
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$HOME" "$work/elsewhere"
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up
# Black text on the message line (more than 30 of these pixels: a message).
message_pixels() { smoke_count 000000 $(smoke_grid 212 812 754 762 2); }
question_or_message() { (($(smoke_dialog_pixels) > 20 || $(message_pixels) > 30)); }
name_or_message() { (($(name_pixels) > 4 || $(message_pixels) > 30)); }
cd "$work/elsewhere" || fail "no folder to start in"
smoke_start
[[ $(name_pixels) -eq 0 ]] || fail "a document name with none open"
(cd "$work/docs" && "$program" first.CMF 2>>"$work/second.err") || fail "the second start failed"
smoke_wait_for 60 "the open question" question_or_message
"$xshot" "$shots/document-7-handed-over-question.png" >/dev/null || fail "no screenshot"
[[ $(message_pixels) -le 30 ]] || fail "the handed-over document was refused at once"
xdotool key Return
smoke_wait_for 60 "the handed-over document opened (its name shown) or refused" name_or_message
smoke_wait_for 60 "the open question to close" smoke_at_most 20 smoke_dialog_pixels
"$xshot" "$shots/document-8-handed-over-opened.png" >/dev/null || fail "no screenshot"
[[ $(message_pixels) -le 30 ]] || fail "the handed-over document was refused"
[[ $(name_pixels) -gt 4 ]] || fail "the handed-over document's name is not shown"
xdotool key ctrl+q
smoke_ended "Ctrl+Q"
smoke_names "$prefs" "$work/docs/first.CMF" 2>/dev/null ||
  fail "the preferences do not name the handed-over document $work/docs/first.CMF"
echo "document smoke test passed: 1 passed, 0 failed"
