#!/usr/bin/env bash
# FACT export and import end to end on a virtual X display (run under xvfb-run), on a scratch
# copy of the program folder whose PlugIn folder holds the program's own FACT plug-ins and the
# recording exporter built with the tests. A new document's sphere, the edited object, is
# exported with "Norvane FACT"; the scene is emptied, the import command reads the file back,
# and the scene gains a mesh with the sphere's vertex and face counts (the recording exporter
# lists the scene's objects before and after).
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy tolvane mirkel tests/recorder

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }

# The export dialog, OK, then the save dialog's exporter at `row`, saved as docs/<name>.
export_as() {
  local row=$1 name=$2 file=$3
  xdotool key ctrl+e
  smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
  xdotool key Return
  smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
  smoke_menu_pick 420 442 420 $((442 + 14 * row)) "${4:-}"
  smoke_type_name "$docs/$name"
  smoke_wait_for 60 "$file (made: $(ls "$docs"))" smoke_saved "$docs/$file"
  smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
}

# "vertices faces" of every object with vertices in a recording.
mesh_counts() { grep '^counts [1-9]' "$1" | cut -d' ' -f2,3 | sort; }

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels

# The edited sphere as a FACT file: one group, whose counts the file's GINF holds.
export_as 4 sphere sphere.FAC "$shots/fact-1-types.png"
read -r groups vertices faces < <(python3 - "$docs/sphere.FAC" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
at = b.find(b'GINF')
print(b.count(b'GRUP'), *struct.unpack('>ii', b[at + 8:at + 16]))
PY
)
echo "sphere.FAC: $groups group, $vertices vertices, $faces faces"
[[ $groups == 1 ]] && ((vertices > 0 && faces > 0)) || fail "sphere.FAC is not the sphere"

# The Composer's scene before the import, through the recording exporter.
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
view=$(view_pixels)
xdotool key ctrl+a
smoke_wait_for 60 "everything selected" smoke_changed "$view" view_pixels
export_as 3 before before.TXR
[[ $(mesh_counts "$docs/before.TXR") == "$vertices $faces" ]] || fail "the sphere's counts"

# The scene emptied (Backspace deletes the selection, the light with the sphere), so the
# imported mesh shows where the sphere stood, unlit: black.
view=$(view_pixels)
xdotool key BackSpace
smoke_wait_for 60 "the scene emptied" smoke_changed "$view" view_pixels
"$xshot" "$shots/fact-2-before-import.png" >/dev/null || fail "no screenshot"

view=$(view_pixels)
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
smoke_type "$docs/sphere.FAC"
xdotool key Return
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the imported mesh" smoke_changed "$view" view_pixels
"$xshot" "$shots/fact-3-imported.png" >/dev/null || fail "no screenshot"

# The scene after: one mesh, with the sphere's counts.
xdotool key ctrl+a
export_as 3 after after.TXR
[[ $(grep -c '^object ' "$docs/after.TXR") == 1 ]] || fail "not one object after the import"
[[ $(mesh_counts "$docs/after.TXR") == "$vertices $faces" ]] ||
  fail "the imported mesh's counts: $(mesh_counts "$docs/after.TXR" | tr '\n' ' ')"

stamp=$(smoke_stamp "$docs/scene.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "the document saved again" smoke_resaved "$docs/scene.CMF" "$stamp"
smoke_quit
echo "fact smoke: ok"
