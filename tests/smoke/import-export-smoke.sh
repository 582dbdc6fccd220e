#!/usr/bin/env bash
# 3D export and import end to end on a virtual X display (run under xvfb-run), on a scratch copy
# of the program folder whose PlugIn folder holds the recording exporter and the node importer
# built with the tests. A new document's light and sphere are selected in the Composer (Ctrl+A);
# Ctrl+E opens the export dialog (both marked), OK, and the save dialog's third type, "Recording
# Exporter", writes out.TXR, which holds what the exporter logged of them. Ctrl+I on a
# node file adds its two meshes to the view; Ctrl+Z takes both away again. Saved, Ctrl+I opens
# the import dialog once more, and SIGTERM ends the program with the dialog open.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy tests/recorder tests/node_importer

# The camera view's area every 8 pixels (the Composer's view below its menu strip).
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool key ctrl+a
smoke_wait_for 60 "the sphere selected" smoke_changed "$view" view_pixels
"$xshot" "$shots/import-export-1-selected.png" >/dev/null || fail "no screenshot"

# Export: the dialog, OK (its default button), the save dialog's third type.
xdotool key ctrl+e
smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/import-export-2-dialog.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
smoke_menu_pick 420 442 420 $((442 + 14 * 3)) "$shots/import-export-3-types.png"
smoke_type_name "$docs/out"
smoke_wait_for 60 "out.TXR (made: $(ls "$docs"))" smoke_saved "$docs/out.TXR"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
log=$(<"$docs/out.TXR")
head -n 20 <<<"$log" | cut -c1-100
# Select all took the light and the sphere: both logged, in the list's order, each with its
# counts; the sphere's positions are one per vertex.
[[ $(grep -c '^object ' <<<"$log") == 2 ]] || fail "not two objects in out.TXR"
[[ $(grep '^object ' <<<"$log" | cut -d' ' -f2 | tr '\n' ' ') == "0 1 " ]] || fail "list indices"
mesh=$(grep -n '^counts [1-9]' <<<"$log" | head -1 | cut -d: -f1)
[[ -n $mesh ]] || fail "no object with vertices in out.TXR"
read -r _ vertices faces children descendants <<<"$(sed -n "${mesh}p" <<<"$log")"
((faces > 0 && children == 0 && descendants == 0)) || fail "the sphere's counts are wrong"
read -r tag count _ <<<"$(sed -n "$((mesh + 2))p" <<<"$log")"
[[ $tag == positions && $count == "$vertices" ]] || fail "no positions of every vertex"
[[ $(tail -n 1 <<<"$log") == "scratch ok" ]] || fail "the exporter did not finish"

# Import: two boxes beside the sphere, the second a child of the first.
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
smoke_wait_for 60 "the imported boxes" smoke_changed "$view" view_pixels
imported=$smoke_output
"$xshot" "$shots/import-export-4-imported.png" >/dev/null || fail "no screenshot"
xdotool key ctrl+z
smoke_wait_for 60 "one undo to take the boxes away" smoke_changed "$imported" view_pixels
"$xshot" "$shots/import-export-5-undone.png" >/dev/null || fail "no screenshot"
# The undo also ended the selection: selected again, the view is the one before the import.
xdotool key ctrl+a
smoke_wait_for 60 "the scene before the import" smoke_is "$view" view_pixels

# Saved, so the quit asks nothing.
stamp=$(smoke_stamp "$docs/scene.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "the document saved again" smoke_resaved "$docs/scene.CMF" "$stamp"
# A quit request with a dialog open ends the program as one without.
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog again" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/import-export-6-dialog-at-quit.png" >/dev/null || fail "no screenshot"
kill -TERM "$pid"
smoke_ended "a quit request with the import dialog open"
echo "import-export smoke: ok"
