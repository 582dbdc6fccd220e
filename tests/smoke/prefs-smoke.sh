#!/usr/bin/env bash
# Preferences end to end on a virtual X display (run under xvfb-run): a stored solid backdrop
# without the gradient is what the desk shows, the clock switched off is not drawn, and quitting
# writes the preferences back in full (an unknown record dropped, the backdrop kept).
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# WALL 0x3060A004 (solid colour 48, 96, 160), GRAD 0, TIME 0, an unknown 4-byte record, ONST 0
# (no new-document dialog at start-up), END.
smoke_prefs 'WALL\0\0\0\x04\x30\x60\xa0\x04GRAD\0\0\0\x04\0\0\0\0TIME\0\0\0\x04\0\0\0\0'\
'XTRA\0\0\0\x04\0\0\0\x07ONST\0\0\0\x04\0\0\0\0'

smoke_start
points="400 300 900 700"
for x in $(seq 940 2 990); do for y in 5 9 13; do points+=" $x $y"; done; done  # the clock's place
# The desk and its bar painted: the sampled pixels no longer black, and settled.
black=$(printf '000000\n%.0s' $(seq $(($(wc -w <<<"$points") / 2))))
smoke_wait_for 60 "the desk painted" smoke_changed "$black" smoke_pixels $points
pixels=$("$xshot" "$shots/prefs-backdrop.png" $points) || fail "no screenshot"
others=$(echo "$pixels" | grep -vc '^3060a0$')
[[ $others -eq 0 ]] || fail "$others sampled pixels are not the stored backdrop (clock drawn?)"

smoke_quit
size=$(stat -c %s "$prefs")
[[ $size -eq 232 ]] || fail "the preferences written at quit are $size bytes, not 232"
wall=$(od -An -tx1 -j 36 -N 12 "$prefs" | tr -d ' \n')
[[ $wall == 57414c4c000000043060a004 ]] || fail "the stored backdrop record is $wall"
ls "$(dirname "$prefs")" | grep -q tmp && fail "a temporary file was left beside the preferences"
echo "preferences smoke test passed: 1 passed, 0 failed"
