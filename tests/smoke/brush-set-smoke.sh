#!/usr/bin/env bash
# The brush set end to end on a virtual X display (run under xvfb-run): a damaged brush set
# (three brushes and a fourth cut short; only records of another tag) is named on the desk's
# message line at start-up, stays there through a document opened from the command line, and
# survives a start and Ctrl+Q byte for byte; a sound set of three brushes says nothing and is
# written back as it was.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

fixtures=$(cd "$(dirname "$0")/../fixtures/brushsets" && pwd)
set_file=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0129.RES
head -c 432 "$fixtures/brushset-3-good-brushes-last-record-cut.RES" >"$work/sound.RES"
# The message line's text is black, centred in the desk's bottom strip; the backdrop is a solid
# blue.
message_points=$(smoke_grid 112 912 751 765 1)
message_pixels() { smoke_count 000000 $message_points; }

# WALL 0x3060A004 (solid colour 48, 96, 160), GRAD 0, TIME 0, ONST 0 (no new-document dialog at
# start-up).
smoke_prefs 'WALL\0\0\0\x04\x30\x60\xa0\x04GRAD\0\0\0\x04\0\0\0\0TIME\0\0\0\x04\0\0\0\0'\
'ONST\0\0\0\x04\0\0\0\0'

# A document for the start that opens one: the notice outlives its reading.
"$(dirname "$xshot")/volumedoc" "$work/docs/start.CMF" || fail "the helper wrote no document"

# <name> <set file> <named on the message line: yes or no> <document on the command line>, one
# run each (the document last: it is the last session's document after its quit).
names=(cut unknown sound cut-with-document)
sources=("$fixtures/brushset-3-good-brushes-last-record-cut.RES"
         "$fixtures/brushset-only-unknown-records.RES" "$work/sound.RES"
         "$fixtures/brushset-3-good-brushes-last-record-cut.RES")
nameds=(yes yes no yes)
documents=("" "" "" "$work/docs/start.CMF")
for i in 0 1 2 3; do
  name=${names[i]} source=${sources[i]} named=${nameds[i]} document=${documents[i]}
  mkdir -p "$(dirname "$set_file")"
  cp "$source" "$set_file" && chmod 644 "$set_file"
  if [[ -n $document ]]; then smoke_start "$document"; else smoke_start; fi
  if [[ $named == yes ]]; then
    smoke_wait_for 60 "the message naming the $name brush set" smoke_above 100 message_pixels
    # It stays once the start-up is done (the document read and its hand-over taken).
    smoke_settle_us=2000000 smoke_wait_for 60 "the desk settled" smoke_steady message_pixels
    ((smoke_output > 100)) || fail "the message naming the $name brush set was wiped"
  else
    smoke_settle_us=2000000 smoke_wait_for 60 "the desk settled" smoke_steady message_pixels
    [[ $smoke_output -eq 0 ]] || fail "a message at start-up with the sound brush set"
  fi
  "$xshot" "$shots/brush-set-$name.png" >/dev/null || fail "no screenshot"
  grep -q "R0129" "$work/first.err" && fail "the brush set named on stderr, not the message line"
  xdotool key ctrl+q
  smoke_ended "Ctrl+Q with the $name brush set"
  cmp -s "$source" "$set_file" || fail "the $name brush set was changed by a start and a quit"
  ls "$(dirname "$set_file")" | grep -q tmp && fail "a temporary file was left beside the set"
done
echo "brush set smoke test passed: 4 passed, 0 failed"
