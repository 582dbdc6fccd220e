#!/usr/bin/env bash
# LWO2 export and import end to end on a virtual X display (run under xvfb-run), on a scratch
# copy of the program folder whose PlugIn folder holds the program's LightWave plug-ins and the
# node importer built with the tests. The new document's scene is emptied; a node file gives a
# crate with a lid as its child; both are selected and exported as "Lightwave 2.0 LWO". The
# scene is emptied again, the import command reads the file back, and the saved document holds
# the two meshes again, the lid's record nested in the crate's.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy dravik fesket ganthe tests/node_importer

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }

# import_file <path> <what>: the import command's open dialog, the path, and the view changed.
import_file() {
  local view
  view=$(view_pixels)
  xdotool key ctrl+i
  smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
  smoke_type "$1"
  xdotool key Return
  smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
  smoke_wait_for 60 "$2" smoke_changed "$view" view_pixels
}

# The selection deleted (Backspace): the view shows what is left.
delete_selection() {
  local view
  view=$(view_pixels)
  xdotool key BackSpace
  smoke_wait_for 60 "$1" smoke_changed "$view" view_pixels
}

# Everything selected and deleted: the view shows an empty scene.
empty_scene() {
  local view
  view=$(view_pixels)
  xdotool key ctrl+a
  smoke_wait_for 60 "everything selected" smoke_changed "$view" view_pixels
  delete_selection "the scene emptied"
}

# The document saved, and its MESH records as "name parent-name" lines: a record is a MESH
# nested in another when it sits in a child chunk (tag 0x4000) of the other's body.
save_and_list() {
  local stamp
  stamp=$(smoke_stamp "$docs/scene.CMF")
  xdotool key ctrl+s
  smoke_wait_for 60 "the document saved ($1)" smoke_resaved "$docs/scene.CMF" "$stamp"
  python3 - "$docs/scene.CMF" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
records = []  # (start, end, name)
at = b.find(b'MESH')
while at >= 0:
    size = struct.unpack('>i', b[at + 4:at + 8])[0] if at + 8 <= len(b) else -1
    start, end = at + 8, at + 8 + size
    if 0 <= size and end <= len(b):
        name = b.find(b'\x00\x00\x20\x00\x00\x00\x01\x00', start, end)
        if name >= 0:
            n = b[name + 8]
            records.append((start, end, b[name + 9:name + 9 + n].decode('latin-1')))
    at = b.find(b'MESH', at + 1)
for s, e, name in records:
    # The innermost other record around this one, reached through a child chunk.
    outer = [r for r in records if r[0] < s and e <= r[1]]
    parent = max(outer, key=lambda r: r[0])[2] if outer and b[s - 16:s - 12] == b'\x00\x00\x40\x00' else '-'
    print(name, parent)
PY
}

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$(view_pixels)
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
empty_scene

# A crate with a lid as its child, through the node importer.
smoke_crate_file "$docs/boxes.qvn"
import_file "$docs/boxes.qvn" "the crate and its lid"
"$xshot" "$shots/lwo-1-family.png" >/dev/null || fail "no screenshot"
family=$(save_and_list "the crate imported")
echo "before the export: $(tr '\n' ';' <<<"$family")"
[[ $family == $'Crate -\nLid Crate' ]] || fail "the node file did not give a crate with its lid"

# Both selected and exported as "Lightwave 2.0 LWO" (the third row of the type menu).
view=$(view_pixels)
xdotool key ctrl+a
smoke_wait_for 60 "the crate and the lid selected" smoke_changed "$view" view_pixels
xdotool key ctrl+e
smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
smoke_menu_pick 420 442 420 $((442 + 14 * 3)) "$shots/lwo-2-types.png"
smoke_type_name "$docs/family"
smoke_wait_for 60 "family.LWO (made: $(ls "$docs"))" smoke_saved "$docs/family.LWO"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
# Two layers, the second with its parent's number 0.
layers=$(python3 - "$docs/family.LWO" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'FORM' and b[8:12] == b'LWO2', 'not an LWO2 file'
at, out = 12, []
while at + 8 <= len(b):
    tag, size = b[at:at + 4], struct.unpack('>I', b[at + 4:at + 8])[0]
    if tag == b'LAYR':
        body = b[at + 8:at + 8 + size]
        name = body[16:body.index(b'\0', 16)].decode('latin-1')
        parent = struct.unpack('>H', body[-2:])[0] if size > 16 + ((len(name) + 2) & ~1) else '-'
        out.append('%s %s' % (name, parent))
    at += 8 + size
print(' '.join(out))
PY
)
echo "family.LWO layers: $layers"
[[ $layers == "Crate - Lid 0" ]] || fail "family.LWO does not hold the crate and its lid"

# The crate and the lid are still selected after the export.
delete_selection "the crate and the lid deleted"
"$xshot" "$shots/lwo-3-before-import.png" >/dev/null || fail "no screenshot"
[[ -z $(save_and_list "the scene emptied") ]] || fail "meshes left after emptying the scene"

import_file "$docs/family.LWO" "the imported crate and lid"
"$xshot" "$shots/lwo-4-imported.png" >/dev/null || fail "no screenshot"
imported=$(save_and_list "the LWO file imported")
echo "after the import: $(tr '\n' ';' <<<"$imported")"
[[ $imported == $'Crate -\nLid Crate' ]] || fail "the import did not give the crate with its lid"
smoke_quit
echo "lwo smoke: ok"
