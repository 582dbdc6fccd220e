#!/usr/bin/env bash
# EPS outline import end to end on a virtual X display (run under xvfb-run), on a scratch copy
# of the program folder whose PlugIn folder holds the program's EPS importer and the recording
# exporter built with the tests. A new document's scene is emptied; the import command reads
# an Illustrator drawing of the letter D (60 x 80 points, with a hole); the polygon import
# dialog comes up once and is confirmed with no bevel and a depth of 8; the scene gains one extruded mesh whose extent is the
# drawing's and whose faces leave the hole open (the recording exporter lists the mesh).
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs

smoke_program_copy skorvi tests/recorder
cp "$(dirname "$0")/../fixtures/eps/letter-d.eps" "$docs/letter.eps" || fail "no EPS fixture"

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
view=$(view_pixels)
xdotool key ctrl+a
smoke_wait_for 60 "everything selected" smoke_changed "$view" view_pixels
view=$(view_pixels)
xdotool key BackSpace
smoke_wait_for 60 "the scene emptied" smoke_changed "$view" view_pixels
view=$(view_pixels)

# The import: the open dialog, the file, then the polygon import dialog, confirmed.
xdotool key ctrl+i
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
smoke_type "$docs/letter.eps"
dialog_points=$(smoke_grid 312 712 250 450 4)
dialog=$(smoke_pixels $dialog_points)
xdotool key Return
# The polygon import dialog takes the open dialog's place.
smoke_wait_for 60 "the polygon import dialog" smoke_changed "$dialog" smoke_pixels $dialog_points
smoke_wait_for 60 "the polygon import dialog drawn" smoke_steady smoke_pixels $dialog_points
smoke_above 20 smoke_dialog_pixels >/dev/null || fail "no dialog after the open dialog"
# No bevel, so the solid's outline is the drawing's (the bevel size field opens selected),
# and a depth of 8, so the view shows the hole.
dialog=$(smoke_pixels $dialog_points)
smoke_type "0"
smoke_wait_for 60 "the bevel size typed" smoke_changed "$dialog" smoke_pixels $dialog_points
dialog=$(smoke_pixels $dialog_points)
xdotool key Tab
smoke_wait_for 60 "the depth field" smoke_changed "$dialog" smoke_pixels $dialog_points
dialog=$(smoke_pixels $dialog_points)
smoke_type "8"
smoke_wait_for 60 "the depth typed" smoke_changed "$dialog" smoke_pixels $dialog_points
"$xshot" "$shots/eps-import-1-dialog.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the polygon import dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the imported letter" smoke_changed "$view" view_pixels
# Drawn and settled, with no second dialog.
smoke_wait_for 60 "the view to settle" smoke_steady view_pixels
smoke_at_most 2 smoke_dialog_pixels >/dev/null || fail "a second dialog came up"
"$xshot" "$shots/eps-import-2-imported.png" >/dev/null || fail "no screenshot"

# The scene after: one mesh, listed by the recording exporter (the save dialog's third type).
xdotool key ctrl+a
xdotool key ctrl+e
smoke_wait_for 60 "the export dialog" smoke_above 20 smoke_dialog_pixels
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
smoke_menu_pick 420 442 420 $((442 + 14 * 3)) "$shots/eps-import-3-types.png"
smoke_type_name "$docs/after"
smoke_wait_for 60 "after.TXR (made: $(ls "$docs"))" smoke_saved "$docs/after.TXR"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
[[ $(grep -c '^object ' "$docs/after.TXR") == 1 ]] || fail "not one object after the import"
python3 - "$docs/after.TXR" <<'PY' || fail "the imported mesh is not the letter"
import sys
rows = {}
for line in open(sys.argv[1]):
    tag, *rest = line.split()
    rows.setdefault(tag, rest)
vertices, faces = int(rows['counts'][0]), int(rows['counts'][1])
x0, y0, z0, x1, y1, z1 = map(float, rows['extent'])
print(f"{vertices} vertices, {faces} faces, extent {x1 - x0:g} x {y1 - y0:g} x {z1 - z0:g}")
assert faces > 0 and abs((z1 - z0) - 8) < 0.01, "not a solid of the depth typed"
assert abs((x1 - x0) - 60) <= 0.6 and abs((y1 - y0) - 80) <= 0.8, "not the drawing's size"
p = list(map(float, rows['positions'][1:]))
t = list(map(int, rows['triangles'][1:]))
pts = [p[i:i + 3] for i in range(0, len(p), 3)]
# Four words a triangle: a word of its own, then its three corners.
tris = [t[i + 1:i + 4] for i in range(0, len(t), 4)]
def covering(x, y):
    # Triangles whose projection on the drawing's plane holds (x, y): the front and back faces.
    n = 0
    for a, b, c in tris:
        (ax, ay, _), (bx, by, _), (cx, cy, _) = pts[a], pts[b], pts[c]
        d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        if abs(d) < 1e-6:
            continue
        u = ((bx - x) * (cy - y) - (by - y) * (cx - x)) / d
        v = ((cx - x) * (ay - y) - (cy - y) * (ax - x)) / d
        if u >= 0 and v >= 0 and u + v <= 1:
            n += 1
    return n
# Drawing point (x, y) lies at (x0 + x, y0 + y) (the importer centres the points on their
# mean). Near half height the stroke runs from x 0 to 15 and from 46.5 to 60, the hole between.
mid = y0 + 41.3  # off the contours' own points at half height
ring = covering(x0 + 7, mid), covering(x0 + 53, mid)
hole = covering(x0 + 25, mid), covering(x0 + 40, mid)
print(f"faces over the stroke {ring}, over the hole {hole}")
assert min(ring) >= 2, "the letter's stroke is not closed"
assert max(hole) == 0, "the hole is covered"
PY

stamp=$(smoke_stamp "$docs/scene.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "the document saved again" smoke_resaved "$docs/scene.CMF" "$stamp"
smoke_quit
echo "eps-import smoke: ok"
