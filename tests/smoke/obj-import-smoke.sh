#!/usr/bin/env bash
# OBJ import end to end on a virtual X display (run under xvfb-run), on a scratch copy of the
# program folder whose PlugIn folder holds the program's OBJ importer and the recording
# exporter built with the tests. A new document's scene (its sphere and light) is listed
# through the recording exporter; the import command reads an OBJ file of two groups, a
# tetrahedron and an octahedron; the scene then lists one more mesh per group, with the
# group's vertex and face counts. The document is named with an accented letter and the OBJ
# file lies in accented folders; both are typed, and reach the disk as UTF-8.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy wumbric tests/recorder

# Two groups on either side of the new document's sphere (radius 50): a tetrahedron (4
# vertices, 4 faces) and an octahedron (6, 8), with a tab-indented line and a last line without
# a line break.
printf '%s\n' '# two groups' \
  'v -150 -20 -20' 'v -110 -20 20' 'v -150 20 20' 'v -110 20 -20' \
  'v 130 0 0' 'v 70 0 0' 'v 100 30 0' 'v 100 -30 0' 'v 100 0 30' 'v 100 0 -30' \
  'g tetrahedron' 'f 1 2 3' 'f 1 4 2' 'f 1 3 4' '	f 2 4 3' \
  'g octahedron' 'f 5 7 9' 'f 9 7 6' 'f 6 7 10' 'f 10 7 5' \
  'f 5 9 8' 'f 9 6 8' 'f 6 10 8' >"$docs/groups.obj"
printf 'f 10 5 8' >>"$docs/groups.obj"
accented=$docs/Données/été
mkdir -p "$accented"
mv "$docs/groups.obj" "$accented/tri ü.obj"

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }

# The export dialog, OK, then the save dialog's exporter at `row`, saved as docs/<name>.
export_as() {
  local row=$1 name=$2 file=$3
  xdotool key ctrl+e
  smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
  xdotool key Return
  smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
  smoke_menu_pick 420 442 420 $((442 + 14 * row))
  smoke_type_name "$docs/$name"
  smoke_wait_for 60 "$file (made: $(ls "$docs"))" smoke_saved "$docs/$file"
  smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
}

# "vertices faces" of every object with vertices in a recording.
mesh_counts() { grep '^counts [1-9]' "$1" | cut -d' ' -f2,3 | sort; }

smoke_start
view=$(view_pixels)
smoke_new_document modèle ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels

# The Composer's scene before the import, through the recording exporter.
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
view=$(view_pixels)
xdotool key ctrl+a
smoke_wait_for 60 "everything selected" smoke_changed "$view" view_pixels
export_as 3 before before.TXR
objects=$(grep -c '^object ' "$docs/before.TXR")
echo "before: $objects objects, meshes (vertices faces): $(mesh_counts "$docs/before.TXR" | tr '\n' ',')"
((objects > 0)) || fail "no objects listed before the import"
"$xshot" "$shots/obj-import-1-before.png" >/dev/null || fail "no screenshot"

view=$(view_pixels)
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
field=$(smoke_pixels $smoke_name_field)
smoke_type "$accented/tri ü.obj"
smoke_wait_for 60 "the typed path shown" smoke_changed "$field" smoke_pixels $smoke_name_field
"$xshot" "$shots/obj-import-2-typed-path.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the imported meshes" smoke_changed "$view" view_pixels
"$xshot" "$shots/obj-import-2-imported.png" >/dev/null || fail "no screenshot"

# The scene after: two more objects, the groups' meshes with their counts.
view=$(view_pixels)
xdotool key ctrl+a
smoke_wait_for 60 "everything selected again" smoke_changed "$view" view_pixels
export_as 3 after after.TXR
after=$(grep -c '^object ' "$docs/after.TXR")
echo "after: $after objects"
((after == objects + 2)) || fail "not one more object per group: $objects, then $after"
expected=$( (mesh_counts "$docs/before.TXR"; echo "4 4"; echo "6 8") | sort)
[[ $(mesh_counts "$docs/after.TXR") == "$expected" ]] ||
  fail "the meshes' counts: $(mesh_counts "$docs/after.TXR" | tr '\n' ' ')"
grep -q '^object [0-9]* tetrahedron$' "$docs/after.TXR" &&
  grep -q '^object [0-9]* octahedron$' "$docs/after.TXR" ||
  fail "the groups' names: $(grep '^object ' "$docs/after.TXR" | tr '\n' ' ')"

stamp=$(smoke_stamp "$docs/modèle.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "the document saved again" smoke_resaved "$docs/modèle.CMF" "$stamp"
smoke_quit
echo "obj import smoke: ok"
