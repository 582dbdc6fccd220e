#!/usr/bin/env bash
# File names as the system writes them (UTF-8), end to end on a virtual X display (run under
# xvfb-run), driven by xdotool. A new document typed as `modèle`; Save As typed into
# `Données/été/copie été`; an OBJ file `Données/été/tri ü.obj` imported by its typed path; the
# document opened by its typed path, then by picking `Données/`, `été/` and the file in the open
# dialog's listing; the program started with the document named on its command line; `名前.obj`
# imported from the listing; a document whose name's bytes are not UTF-8 opened from the listing
# and saved. The disk's names are read with ls and find, byte for byte, and the document's name at
# the desk's bottom right is the same picture whichever way the document was opened.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
docs=$work/docs
deep=$docs/Données/été
more=$work/more
latin=$work/latin
mkdir -p "$deep" "$more" "$latin"
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up

# A tetrahedron left of the new document's sphere, and one right of it.
tetrahedron() {
  printf 'v %s 0 0\n' "$1" "$(($1 + 40))"
  printf 'v %s 40 0\nv %s 0 40\n' "$1" "$1"
  printf '%s\n' 'g tetra' 'f 1 2 3' 'f 1 4 2' 'f 1 3 4' 'f 2 4 3'
}
tetrahedron -150 >"$deep/tri ü.obj"
tetrahedron 110 >"$more/名前.obj"
# Bytes that are not UTF-8: "été" in Latin-1.
odd=$latin/$'\xe9t\xe9.CMF'

view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The document's name at the desk's bottom right, every pixel; and how many are its grey.
name_points=$(smoke_grid 600 1010 748 764 1)
name_strip() { smoke_pixels $name_points; }
name_pixels() { smoke_count 505050 $(smoke_grid 600 1010 748 764 2); }
# The open dialog's listing.
list_points=$(smoke_grid 316 706 204 380 4)

# names <folder>: its entries, each with bytes beyond ASCII as octal escapes (ls -b), a line each.
names() { (cd "$1" && LC_ALL=C ls -b); }

# show_folder <folder> [screenshot]: in an open dialog, the folder typed and Return: the name
# field is empty again once the dialog shows the folder.
show_folder() {
  local empty
  smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
  empty=$(smoke_pixels $smoke_name_field)
  smoke_type "$1"
  smoke_wait_for 60 "the typed folder shown" smoke_changed "$empty" smoke_pixels $smoke_name_field
  xdotool key Return
  smoke_wait_for 60 "the folder $1 listed" smoke_is "$empty" smoke_pixels $smoke_name_field
  smoke_wait_for 60 "the listing settled" smoke_steady smoke_pixels $list_points
  [[ -n ${2:-} ]] && "$xshot" "$2" >/dev/null
  return 0
}

# pick_first_row [screenshot]: Down picks the listing's first row (its name fills the name field),
# Return takes it.
pick_first_row() {
  local field
  field=$(smoke_pixels $smoke_name_field)
  xdotool key Down
  smoke_wait_for 60 "the first row picked" smoke_changed "$field" smoke_pixels $smoke_name_field
  [[ -n ${1:-} ]] && "$xshot" "$1" >/dev/null
  xdotool key Return
}

# import_typed <path>: Ctrl+I, the path typed, Return; the dialog closes and the view changes.
import_typed() {
  local view
  view=$(view_pixels)
  xdotool key ctrl+i
  smoke_wait_for 60 "the import dialog" smoke_above 20 smoke_dialog_pixels
  smoke_type "$1"
  xdotool key Return
  smoke_wait_for 60 "the import dialog to close" smoke_at_most 2 smoke_dialog_pixels
  smoke_wait_for 60 "the imported mesh" smoke_changed "$view" view_pixels
}

# save <path>: Ctrl+S writes the document again.
save() {
  local stamp
  stamp=$(smoke_stamp "$1")
  xdotool key ctrl+s
  smoke_wait_for 60 "$1 saved again" smoke_resaved "$1" "$stamp"
}

# close_document: Close from the bar's main menu (its fourth row); the name goes.
close_document() {
  smoke_menu_pick 40 10 40 67
  smoke_wait_for 60 "the document closed" smoke_is 0 name_pixels
}

# 1. A new document typed as modèle: UTF-8 on disk, never the program's own byte for è.
smoke_start
smoke_new_document modèle ctrl+n
smoke_wait_for 60 "the new document's name shown" smoke_above 4 name_pixels
"$xshot" "$shots/file-names-1-modele.png" >/dev/null || fail "no screenshot"
[[ $(names "$docs") == $'Donn\\303\\251es\nmod\\303\\250le.CMF' ]] ||
  fail "the documents' folder holds: $(names "$docs" | tr '\n' ' ')"
[[ -n $(find "$docs" -maxdepth 1 -name $'mod\xc3\xa8le.CMF') ]] || fail "find sees no modèle.CMF"
[[ -z $(find "$docs" -maxdepth 1 -name $'mod\xe8le*') ]] || fail "a name in the program's bytes"
cp "$docs/modèle.CMF" "$odd" || fail "no copy under a Latin-1 name"
model=$(name_strip)

# 2. Save As into Données/été/, typed.
smoke_menu_pick 40 10 40 53
smoke_type_name "$deep/copie été" "$shots/file-names-2-save-as-typed.png"
copy=$deep/copie\ été.CMF
smoke_wait_for 60 "copie été.CMF (made: $(names "$deep" | tr '\n' ' '))" smoke_saved "$copy"
smoke_wait_for 60 "the Save As dialog to close" smoke_at_most 20 smoke_dialog_pixels
[[ $(names "$deep") == $'copie\\ \\303\\251t\\303\\251.CMF\ntri\\ \\303\\274.obj' ]] ||
  fail "été/ holds: $(names "$deep" | tr '\n' ' ')"
[[ -n $(find "$docs" -path $'*/Donn\xc3\xa9es/\xc3\xa9t\xc3\xa9/copie \xc3\xa9t\xc3\xa9.CMF') ]] ||
  fail "find sees no Données/été/copie été.CMF"
smoke_wait_for 60 "the new name shown" smoke_changed "$model" name_strip
shown=$smoke_output
"$xshot" "$shots/file-names-2-saved-as.png" >/dev/null || fail "no screenshot"

# 3. The OBJ file imported by its typed path; the document saved with it.
import_typed "$deep/tri ü.obj"
"$xshot" "$shots/file-names-3-imported.png" >/dev/null || fail "no screenshot"
save "$copy"
close_document

# 4. Opened by its typed path: the same name shown, the imported mesh in the view.
xdotool key ctrl+o
smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_dialog_pixels
smoke_type "$copy"
xdotool key Return
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "copie été.CMF shown as when it was saved" smoke_is "$shown" name_strip
close_document

# 5. Opened by picking in the listing: Données/, été/, copie été.CMF.
xdotool key ctrl+o
show_folder "$docs" "$shots/file-names-4-listing-docs.png"
list=$(smoke_pixels $list_points)
pick_first_row "$shots/file-names-5-picked-donnees.png"
smoke_wait_for 60 "Données/ listed" smoke_changed "$list" smoke_pixels $list_points
list=$smoke_output
"$xshot" "$shots/file-names-6-listing-donnees.png" >/dev/null || fail "no screenshot"
pick_first_row
smoke_wait_for 60 "été/ listed" smoke_changed "$list" smoke_pixels $list_points
pick_first_row "$shots/file-names-7-picked-copie.png"
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "copie été.CMF from the listing shown" smoke_is "$shown" name_strip
xdotool key ctrl+q
smoke_ended "Ctrl+Q"

# 6. The document named on the command line at a first start: the same name shown. The X
# window keeps the program's name; the document's shows on the desk.
export XDG_CONFIG_HOME=$work/config-first HOME=$work/home-first
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$HOME"
smoke_start "$copy"
smoke_wait_for 60 "copie été.CMF from the command line shown" smoke_is "$shown" name_strip
echo "the X window's name: $(xdotool getwindowname "$(smoke_window_shown | head -1)")"
"$xshot" "$shots/file-names-8-command-line.png" >/dev/null || fail "no screenshot"

# 7. 名前.obj, which the program's text shows with a stand-in, imported from the listing.
view=$(view_pixels)
xdotool key ctrl+i
show_folder "$more" "$shots/file-names-9-listing-stand-in.png"
pick_first_row "$shots/file-names-10-picked-stand-in.png"
smoke_wait_for 60 "the import dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the mesh of 名前.obj" smoke_changed "$view" view_pixels
"$xshot" "$shots/file-names-11-stand-in-imported.png" >/dev/null || fail "no screenshot"
save "$copy"
[[ $(names "$deep") == $'copie\\ \\303\\251t\\303\\251.CMF\ntri\\ \\303\\274.obj' ]] ||
  fail "été/ holds after the save: $(names "$deep" | tr '\n' ' ')"
[[ $(names "$more") == '\345\220\215\345\211\215.obj' ]] ||
  fail "the folder of 名前.obj holds: $(names "$more" | tr '\n' ' ')"
close_document

# 8. A document whose name is not UTF-8, opened from the listing, changed and saved: the same
# bytes on disk, no other file beside it.
xdotool key ctrl+o
show_folder "$latin" "$shots/file-names-12-listing-latin.png"
pick_first_row
smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_dialog_pixels
smoke_wait_for 60 "the Latin-1 name shown" smoke_above 4 name_pixels
import_typed "$deep/tri ü.obj"
"$xshot" "$shots/file-names-13-latin-imported.png" >/dev/null || fail "no screenshot"
save "$odd"
[[ $(names "$latin") == '\351t\351.CMF' ]] || fail "the Latin-1 folder holds: $(names "$latin")"
[[ -n $(find "$latin" -name $'\xe9t\xe9.CMF' -newer "$copy") ]] ||
  fail "find sees no Latin-1 name saved after the copy"
[[ $(head -c 4 "$odd") == HEAD ]] || fail "the saved document does not start with HEAD"
smoke_quit
echo "file names smoke: ok"
