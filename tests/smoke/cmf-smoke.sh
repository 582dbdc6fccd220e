#!/usr/bin/env bash
# CMF 1.0 export and import end to end on a virtual X display (run under xvfb-run), on a scratch
# copy of the program folder whose PlugIn folder holds the node importer built with the tests.
# A node file gives a crate with a lid as its child; in the Composer the crate alone is
# selected, Ctrl+E shows the export dialog with the lid off, a click turns it on, OK, and the
# save dialog's second type, "Quelvaris 1.0 CMF", writes family.CMF. Ctrl+I on that file adds a
# mesh with one child mesh (the saved document holds two more meshes); Ctrl+Z takes both away.
# A second start handed the file while the document is open asks what to do; "import" (the
# question's default) adds its objects again.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy tests/node_importer

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The meshes of the saved document: every record and child record of type MESH.
saved_meshes() { grep -a -o 'MESH' "$docs/scene.CMF" | wc -l; }
# save_and_count <what>: Ctrl+S writes the changed document; $meshes is its mesh count.
save_and_count() {
  local stamp
  stamp=$(smoke_stamp "$docs/scene.CMF")
  xdotool key ctrl+s
  smoke_wait_for 60 "the document saved ($1)" smoke_resaved "$docs/scene.CMF" "$stamp"
  meshes=$(saved_meshes)
}

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels

# A crate with a lid as its child, through the node importer.
box() {
  local x=$1 y=$2 s=$3
  for k in 0 1 2 3 4 5 6 7; do
    echo "v $((x + (k & 1) * s)) $((y + (k >> 1 & 1) * s)) $(((k >> 2 & 1) * s)) 0 0 ff20c040"
  done
  echo "w 4 0 1 3 2 4 4 6 7 5 4 0 4 5 1 4 2 3 7 6 4 0 2 6 4 4 1 5 7 3"
}
{ echo "node -1 Crate"; box 90 -20 40; echo "node 0 Lid"; box -150 -20 40; } >"$docs/boxes.qvn"
view=$(view_pixels)
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
smoke_type "$docs/boxes.qvn"
xdotool key Return
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the crate and its lid" smoke_changed "$view" view_pixels
"$xshot" "$shots/cmf-1-family.png" >/dev/null || fail "no screenshot"
unselected=$(view_pixels)
save_and_count "the crate imported"
before_import=$meshes

# The crate alone selected by a click on it.
view=$(view_pixels)
xdotool mousemove 632 372 click 1 mousemove 1000 700
smoke_wait_for 60 "the crate selected" smoke_changed "$view" view_pixels
"$xshot" "$shots/cmf-2-selected.png" >/dev/null || fail "no screenshot"

# Export: the dialog lists the crate on and its lid off; a click on the lid turns it on.
xdotool key ctrl+e
smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/cmf-3-dialog.png" >/dev/null || fail "no screenshot"
lid_row=$(smoke_grid 396 430 345 352 2)
lid=$(smoke_pixels $lid_row)
[[ $(smoke_count 000000 $lid_row) -gt 0 ]] || fail "the lid's name is not drawn dark on light"
xdotool mousemove 411 348 click 1
smoke_wait_for 60 "the lid's name inverted" smoke_changed "$lid" smoke_pixels $lid_row
"$xshot" "$shots/cmf-4-lid-on.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
smoke_menu_pick 420 442 420 $((442 + 14 * 2)) "$shots/cmf-5-types.png"
smoke_type_name "$docs/family" "$shots/cmf-6-name.png"
smoke_wait_for 60 "family.CMF (made: $(ls "$docs"))" smoke_saved "$docs/family.CMF"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
# A CMF 1.0 file: its first chunk is a 1300-byte header, its object table holds two records,
# the crate with one child.
head8=$(head -c 8 "$docs/family.CMF" | od -An -tx1 | tr -d ' \n')
[[ $head8 == 4845414400000514 ]] || fail "not a CMF 1.0 header: $head8"

# Import: one mesh with one child mesh, the new edited object; one undo takes both away.
view=$(view_pixels)
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
smoke_type "$docs/family.CMF"
xdotool key Return
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the imported family" smoke_changed "$view" view_pixels
imported=$smoke_output
"$xshot" "$shots/cmf-7-imported.png" >/dev/null || fail "no screenshot"
save_and_count "the family imported"
after_import=$meshes
((after_import == before_import + 2)) ||
  fail "the saved meshes went from $before_import to $after_import, not up by two"
xdotool key ctrl+z
smoke_wait_for 60 "one undo to take the family away" smoke_changed "$imported" view_pixels
"$xshot" "$shots/cmf-8-undone.png" >/dev/null || fail "no screenshot"
# The undo also ended the selection: the view is the one before the crate was selected.
smoke_wait_for 60 "the scene before the import" smoke_is "$unselected" view_pixels

# A second start hands the file over while the document is open: the question, and import.
view=$(view_pixels)
"$program" "$docs/family.CMF" 2>>"$work/second.err" || fail "the second start failed"
smoke_wait_for 60 "the open question" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/cmf-9-question.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the open question to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the file's objects imported" smoke_changed "$view" view_pixels
"$xshot" "$shots/cmf-10-handed-over.png" >/dev/null || fail "no screenshot"
save_and_count "the handed-over file imported"
handed=$meshes
((handed == before_import + 2)) || fail "the handed-over import gave $handed meshes"
smoke_quit
echo "cmf smoke: ok"
