#!/usr/bin/env bash
# VRML 2.0 export end to end on a virtual X display (run under xvfb-run), on a scratch copy of
# the program folder whose PlugIn folder holds the program's VRML 2.0 exporter and the
# recording exporter built with the tests. A new document's light and sphere are selected in
# the Composer and exported with "VRML 2.0"; tovrmlx3d reads the file without a complaint, and
# its output holds one light, one Shape, the sphere's points and its triangles' indices, as
# the recording exporter lists them for the same selection.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs
command -v tovrmlx3d >/dev/null || fail "tovrmlx3d is not installed (package view3dscene)"

smoke_program_copy quennet tests/recorder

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
  smoke_type_name "$docs/$name" "${5:-}"
  smoke_wait_for 60 "$file (made: $(ls "$docs"))" smoke_saved "$docs/$file"
  smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_dialog_pixels
}

smoke_start
view=$(view_pixels)
smoke_new_document scene ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool key ctrl+a
smoke_wait_for 60 "the light and the sphere selected" smoke_changed "$view" view_pixels

# The selection as the recording exporter sees it: the sphere's vertex and face counts.
export_as 4 selection selection.TXR
read -r vertices faces < <(grep '^counts [1-9]' "$docs/selection.TXR" | cut -d' ' -f2,3)
echo "the sphere: $vertices vertices, $faces faces"
((${vertices:-0} > 0 && ${faces:-0} > 0)) || fail "no mesh in the recording"
[[ $(grep -c '^object ' "$docs/selection.TXR") == 2 ]] || fail "not two objects selected"

export_as 3 scene scene.WRL "$shots/vrml-export-1-types.png" "$shots/vrml-export-2-name.png"
"$xshot" "$shots/vrml-export-3-exported.png" >/dev/null || fail "no screenshot"
head -c 4000 "$docs/scene.WRL" | head -n 30

# tovrmlx3d reads it silently; its output names what the scene holds.
tovrmlx3d "$docs/scene.WRL" >"$work/converted.wrl" 2>"$work/converted.err"
status=$?
[[ $status == 0 ]] || fail "tovrmlx3d ended with $status: $(head -c 500 "$work/converted.err")"
[[ ! -s $work/converted.err ]] || fail "tovrmlx3d complained: $(head -c 500 "$work/converted.err")"
read -r shapes lights points indices < <(python3 - "$work/converted.wrl" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
def lists(field):
    return [m.group(1) for m in re.finditer(field + r'\s*\[([^\]]*)\]', text)]
nums = lambda s: re.findall(r'-?\d+(?:\.\d+)?(?:e-?\d+)?', s)
points = sum(len(nums(s)) for s in lists(r'\bCoordinate\s*\{\s*point')) // 3
indices = sum(len(nums(s)) for s in lists(r'\bcoordIndex'))
lights = len(re.findall(r'\b(?:Directional|Point|Spot)Light\s*\{', text))
print(len(re.findall(r'\bShape\s*\{', text)), lights, points, indices)
PY
)
echo "converted: $shapes shapes, $lights lights, $points points, $indices indices"
[[ $shapes == 1 ]] || fail "$shapes Shape nodes, not 1"
[[ $lights == 1 ]] || fail "$lights light nodes, not 1"
[[ $points == "$vertices" ]] || fail "$points points, not $vertices"
[[ $indices == $((4 * faces)) ]] || fail "$indices face indices, not $((4 * faces))"

smoke_quit
echo "vrml-export smoke: ok"
