#!/usr/bin/env bash
# Start-up smoke test of the real program on a virtual X display (run under xvfb-run):
# the program starts and shows its desk, a second start hands over its path and ends with 0,
# and a quit request ends the program with 0 and no leak report.
set -u
program=$1; xshot=$2; shots=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$shots"
fail() { echo "FAIL: $*"; cat "$work/first.err" 2>/dev/null | tail -30; exit 1; }

"$program" 2>"$work/first.err" &
pid=$!
for _ in $(seq 1 100); do
  [[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisPro.sock ]] && break
  sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisPro.sock ]] || fail "the program did not start"
sleep 2  # let the desk paint
"$xshot" "$shots/desk.png" || fail "no screenshot"
kill -0 $pid || fail "the program ended by itself"

"$program" "/tmp/some document.cmf"; rc=$?
[[ $rc -eq 0 ]] || fail "a second start with a path ended with $rc"
"$program"; rc=$?
[[ $rc -eq 0 ]] || fail "a second start without a path ended with $rc"
kill -0 $pid || fail "the first instance ended after the hand-over"

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "the program did not quit"; }
wait $pid; rc=$?
[[ $rc -eq 0 ]] || fail "the program ended with $rc"
grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)" "$work/first.err" && fail "sanitizer report at shutdown"
echo "desk smoke test passed: 1 passed, 0 failed"
