# Shared steps of the smoke tests of the real program (sourced): a fresh per-user folder, the
# program started until its single-instance socket is there, and a quit request that must end
# it with 0 and no sanitizer report. Needs $work and a fail function.
smoke_env() {
  export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts the program (its stderr in $work/first.err) and sets pid.
smoke_start() {
  "$program" "$@" 2>"$work/first.err" &
  pid=$!
  for _ in $(seq 1 100); do
    [[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisPro.sock ]] && break
    sleep 0.1
  done
  [[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisPro.sock ]] || fail "the program did not start"
}

smoke_quit() {
  kill -TERM $pid
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "the program did not quit"; }
  wait $pid; local rc=$?
  [[ $rc -eq 0 ]] || fail "the program ended with $rc"
  grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)" "$work/first.err" &&
    fail "sanitizer report at shutdown"
  return 0
}

# New from the bar's main menu, named in the save dialog ($work/docs/<name>): a document with
# a sphere. Fails unless the document file appears.
smoke_new_document() {
  local doc=$work/docs/$1
  xdotool mousemove 40 10 click 1
  sleep 0.5
  xdotool mousemove 40 39
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 1
  xdotool type --delay 20 "$doc"
  xdotool key Return
  for _ in $(seq 1 50); do [[ -s $doc.CMF ]] && break; sleep 0.1; done
  [[ -s $doc.CMF ]] || fail "no document"
  sleep 1
}
