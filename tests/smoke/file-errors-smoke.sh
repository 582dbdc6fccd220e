#!/usr/bin/env bash
# Saving and opening end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# a new document, the Tools tab, Save As from the bar's main menu with a name typed at once: the
# file has the whole name. Then, with the document closed, a damaged document handed over by a
# second start: the message line names it, the program goes on, nothing on disk changes.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
docs=$work/docs
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up

# Black text on the message line: the bottom strip's middle, sampled every other pixel.
message_points=$(smoke_grid 212 812 754 762 2)
palette_points="28 200 28 228 28 256"

smoke_start
desk_before=$(smoke_pixels $palette_points)
smoke_new_document first

# The Tools tab: the tool palette shows at the left.
palette_before=$(smoke_pixels $palette_points)
xdotool mousemove 210 9 click 1
smoke_wait_for 60 "the Tools palette" smoke_changed "$palette_before" smoke_pixels $palette_points
"$xshot" "$shots/file-errors-1-tools.png" >/dev/null || fail "no screenshot"

# Save As, the third row with a document; the name typed at once, letter by letter. The pointer
# rests on the menu's row, over the tool palette's tips.
smoke_menu_pick 40 10 40 53 "$shots/file-errors-2-menu.png"
smoke_type_name sculpted "$shots/file-errors-3-typed.png"
smoke_wait_for 60 "sculpted.CMF (made: $(ls "$docs"))" smoke_saved "$docs/sculpted.CMF"
[[ -e $docs/culpted.CMF ]] && fail "the first letter was lost: culpted.CMF"
smoke_wait_for 60 "the Save As dialog to close" smoke_at_most 20 smoke_dialog_pixels

# Close (the fourth row): nothing to save, the desk without a document.
smoke_menu_pick 40 10 40 67
smoke_wait_for 60 "the document closed" smoke_is "$desk_before" smoke_pixels $palette_points

# A damaged document handed over by a second start, opened as the document from the question.
head -c 100 /dev/urandom >"$docs/bad.CMF"
before=$(cd "$docs" && ls -l --time-style=+%s.%N && md5sum -- *)
"$program" "$docs/bad.CMF" 2>>"$work/second.err" || fail "the second start failed"
smoke_wait_for 60 "the open question" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/file-errors-4-question.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the open question to close" smoke_at_most 20 smoke_dialog_pixels
smoke_wait_for 60 "a message on the damaged document" \
  smoke_above 30 smoke_count 000000 $message_points
"$xshot" "$shots/file-errors-5-damaged.png" >/dev/null || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the program ended on the damaged document"
after=$(cd "$docs" && ls -l --time-style=+%s.%N && md5sum -- *)
[[ $after == "$before" ]] || fail "files changed on disk: $(diff <(echo "$before") <(echo "$after"))"

smoke_quit
echo "file errors smoke test passed: 1 passed, 0 failed"
