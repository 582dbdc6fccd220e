#!/usr/bin/env bash
# Start-up smoke test of the real program on a virtual X display (run under xvfb-run):
# the program starts and shows its desk, a second start hands over its path and ends with 0,
# and a quit request ends the program with 0 and no leak report.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# Start-up action 0: no new-document dialog over the desk.
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0'

smoke_start
"$xshot" "$shots/desk.png" || fail "no screenshot"
# What the desk shows by default: grey 20 brightened from 32 at the top of the screen to 128 at
# its bottom. A screen the desk never painted stays black.
pixels=$(smoke_pixels 512 767 512 400) || fail "no pixels"
bottom=$(sed -n 1p <<<"$pixels"); middle=$(sed -n 2p <<<"$pixels")
[[ $bottom == 949494 ]] || fail "the backdrop's bottom row is $bottom, not 949494"
grey=$((16#${middle:0:2}))
[[ ${middle:0:2} == "${middle:2:2}" && ${middle:2:2} == "${middle:4:2}" ]] ||
  fail "the backdrop's middle is $middle, not grey"
((grey > 0x34 && grey < 0x94)) || fail "the backdrop's middle is $middle, outside its gradient"

# A name no file type takes: the first instance only beeps (a document would ask what to do).
"$program" "/tmp/some document.txt"; rc=$?
[[ $rc -eq 0 ]] || fail "a second start with a path ended with $rc"
"$program"; rc=$?
[[ $rc -eq 0 ]] || fail "a second start without a path ended with $rc"
kill -0 "$pid" || fail "the first instance ended after the hand-over"

smoke_quit
echo "desk smoke test passed: 1 passed, 0 failed"
