# Shared steps of the smoke tests of the real program, sourced by tests/smoke/*-smoke.sh. A
# script starts like this (run under xvfb-run with the program, xshot and the screenshots'
# folder as its arguments):
#
#   program=$1; xshot=$2; shots=$3
#   source "$(dirname "$0")/smoke-lib.sh"
#   smoke_setup                   # $work, fail, a fresh per-user folder and $HOME
#   smoke_start [path...]         # the program runs as $pid, its window shown
#   ...steps...
#   smoke_quit                    # ends with 0 and no sanitizer report
#
# No step waits a fixed time. After each xdotool action the script waits for what the action
# makes visible or writes, with smoke_wait_for and one of the conditions below; a wait returns
# as soon as its condition holds. Deadlines are generous (60 s) because the program runs under
# the sanitizers on machines that may be busy. For example:
#
#   before=$(smoke_pixels $points)
#   xdotool mousemove 210 9 click 1
#   smoke_wait_for 60 "the Tools palette" smoke_changed "$before" smoke_pixels $points
#   shown=$smoke_output           # what the condition printed when it held
#
#   stamp=$(smoke_stamp "$doc")
#   xdotool key ctrl+s
#   smoke_wait_for 60 "the document saved again" smoke_resaved "$doc" "$stamp"
#
# Conditions: smoke_is, smoke_above, smoke_at_most, smoke_steady, smoke_changed, smoke_unlike,
# smoke_saved, smoke_resaved, smoke_socket_there, smoke_window_shown, smoke_gone; any command or
# function that succeeds when its condition holds serves as well. Probes: smoke_pixels,
# smoke_count, smoke_grid (points), smoke_stamp, smoke_names, smoke_message_extent. Steps:
# smoke_start, smoke_quit, smoke_ended, smoke_dismiss_startup, smoke_menu_pick, smoke_type,
# smoke_type_name, smoke_new_document, smoke_open_image.

# ---- Waiting ----

# smoke_wait_for <seconds> <what> <command> [args...]
#   Runs the command every 0.1 s until it succeeds; what it printed the last time is then in
#   $smoke_output (its error output is shown only when the wait fails). The command runs in
#   this shell, so the variables it sets stay set. Past the deadline, or when the program ends
#   meanwhile, the test fails naming <what> and showing the start of the command's last output.
smoke_wait_for() {
  local seconds=$1 what=$2
  shift 2
  local out=$work/smoke-wait.out end=$((${EPOCHREALTIME/./} + seconds * 1000000))
  smoke_last=$'\x01' smoke_since=0
  while :; do
    if "$@" >"$out" 2>"$out.err"; then
      smoke_output=$(<"$out")
      return 0
    fi
    smoke_output=$(<"$out")
    if [[ -n ${pid:-} ]] && ! kill -0 "$pid" 2>/dev/null; then
      # It may have ended just after the condition was tried (a wait for its end).
      if "$@" >"$out" 2>"$out.err"; then
        smoke_output=$(<"$out")
        return 0
      fi
      fail "the program ended while waiting for $what"
    fi
    ((${EPOCHREALTIME/./} < end)) || break
    sleep 0.1
  done
  tail -5 "$out.err"
  fail "waited $seconds s for $what (last seen: $(head -c 300 <<<"$smoke_output" | tr '\n' ' '))"
}

# ---- Conditions for smoke_wait_for ----

# How long a probe's output must stay the same to count as settled (a picture drawn in steps,
# a file being written), in microseconds. A wait may set its own:
#   smoke_settle_us=1500000 smoke_wait_for 60 "the movie to stop" smoke_steady colour
smoke_settle_us=1000000

# smoke_is <expected> <command...>: the command prints exactly <expected>.
smoke_is() {
  local expected=$1 got
  shift
  got=$("$@") || return 1
  printf '%s\n' "$got"
  [[ $got == "$expected" ]]
}

# smoke_above <number> <command...>: the command prints a number greater than <number>.
smoke_above() {
  local least=$1 got
  shift
  got=$("$@") || return 1
  printf '%s\n' "$got"
  ((got > least))
}

# smoke_at_most <number> <command...>: the command prints a number no greater than <number>.
smoke_at_most() {
  local most=$1 got
  shift
  got=$("$@") || return 1
  printf '%s\n' "$got"
  ((got <= most))
}

# smoke_steady <command...>: the command has printed the same for smoke_settle_us.
smoke_steady() {
  local got now=${EPOCHREALTIME/./}
  got=$("$@") || return 1
  printf '%s\n' "$got"
  if [[ $got != "$smoke_last" ]]; then
    smoke_last=$got smoke_since=$now
    return 1
  fi
  ((now - smoke_since >= smoke_settle_us))
}

# smoke_changed <before> <command...>: the command prints other than <before>, and has printed
# the same for smoke_settle_us (what changes in steps is taken once it is done).
smoke_changed() {
  local before=$1
  shift
  smoke_steady "$@" || return 1
  [[ $smoke_last != "$before" ]]
}

# smoke_saved <file>: the file is there, not empty, and settled (size, time and inode).
smoke_saved() {
  [[ -s $1 ]] && smoke_steady smoke_stamp "$1"
}

# smoke_resaved <file> <stamp>: the file was written again since smoke_stamp printed <stamp>.
smoke_resaved() {
  [[ $(smoke_stamp "$1") != "$2" ]] && smoke_saved "$1"
}

smoke_socket_there() { [[ -S $XDG_RUNTIME_DIR/quelvaris/QuelvarisPro.sock ]]; }

# The program's window is mapped.
smoke_window_shown() { xdotool search --onlyvisible --name '^Quelvaris Pro$'; }

# The program ($pid) has ended.
smoke_gone() { ! kill -0 "$pid" 2>/dev/null; }

# ---- Probes ----

# smoke_pixels <x y>...: those pixels of the screen as it is now, RRGGBB a line.
smoke_pixels() { "$xshot" - "$@"; }

# smoke_count <colour> <x y>...: how many of those pixels have the colour (RRGGBB).
smoke_count() {
  local colour=$1 got
  shift
  got=$("$xshot" - "$@") || return 1
  grep -c "^$colour\$" <<<"$got"
  return 0
}

# smoke_grid <x0> <x1> <y0> <y1> <step>: the points of a rectangle every <step> pixels, for the
# probes.
smoke_grid() {
  local x y p=""
  for x in $(seq "$1" "$5" "$2"); do for y in $(seq "$3" "$5" "$4"); do p+=" $x $y"; done; done
  echo "$p"
}

# smoke_names <file> <path>: the file (the preferences, a document) holds the path as the
# program's text holds it, in Windows-1252 bytes.
smoke_names() {
  local text
  text=$(printf '%s' "$2" | iconv -f UTF-8 -t WINDOWS-1252) || return 1
  LC_ALL=C grep -qaF -- "$text" "$1"
}

# smoke_stamp <file>: the file's size, time and inode (empty when there is none).
smoke_stamp() { stat -c '%s %y %i' "$1" 2>/dev/null; }

# ---- Steps ----

# A scratch folder ($work, removed at exit), a fresh per-user folder ($prefs names its
# preferences file), $HOME, $work/docs for documents and the screenshots' folder.
smoke_setup() {
  work=$(mktemp -d)
  # The single-instance socket's folder. A socket's address holds 107 bytes: below a deep
  # $TMPDIR the program would fall back to the one folder every run shares, so the folder is
  # then a short one of this run's own.
  smoke_run=$work/run
  local longest=/quelvaris/QuelvarisProResourceEditor.sock
  if (($(LC_ALL=C; echo ${#smoke_run}) + ${#longest} > 107)); then
    smoke_run=$(mktemp -d /tmp/qvrun.XXXXXX)
  fi
  trap 'rm -rf "$work" "$smoke_run"' EXIT
  pid=
  export XDG_RUNTIME_DIR=$smoke_run XDG_CONFIG_HOME=$work/config HOME=$work/home
  # A sanitizer's report names where it happened.
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$work/docs" "$shots" && chmod 700 "$XDG_RUNTIME_DIR"
  command -v xdotool >/dev/null || fail "xdotool is not installed"
  command -v xmodmap >/dev/null || fail "xmodmap is not installed"
}

# fail <message>: ends the test (and the program) with the message and the program's stderr.
fail() {
  echo "FAIL: $*"
  # The screen as it was, for a look at what the test saw.
  [[ -n ${pid:-} && -n ${shots:-} ]] &&
    "$xshot" "$shots/$(basename "$0" .sh)-failed.png" >/dev/null 2>&1
  tail -30 "$work/first.err" 2>/dev/null
  [[ -n ${pid:-} ]] && kill -9 "$pid" 2>/dev/null
  exit 1
}

# smoke_prefs <records>: the preferences file the program starts with, from printf's format
# (for example 'ONST\0\0\0\x04\0\0\0\0' for nothing at start-up); END is added.
smoke_prefs() {
  mkdir -p "$(dirname "$prefs")"
  printf "$1"'END \0\0\0\0' >"$prefs"
}

# smoke_program_copy <plug-in>...: a scratch copy of the program folder (the program and its
# resources) whose PlugIn folder holds only the plug-ins named: the program's by name
# (wumbric), those built with the tests as tests/<name> (tests/recorder); $program then names
# the copy.
smoke_program_copy() {
  local folder app=$work/Quelvaris p
  local sources=()
  folder=$(dirname "$program")
  mkdir -p "$app/PlugIn"
  cp "$program" "$app/varnholt" && cp -r "$folder/Resources" "$app/" ||
    fail "no copy of the program folder"
  for p in "$@"; do
    case $p in
    tests/*) sources+=("$folder/../tests/plugins/${p#tests/}.so") ;;
    *) sources+=("$folder/PlugIn/$p.so") ;;
    esac
  done
  cp "${sources[@]}" "$app/PlugIn/" || fail "the plug-ins are not built (${sources[*]})"
  program=$app/varnholt
}

# Starts the program (its stderr in $work/first.err), sets pid and waits until its
# single-instance socket is there, its window is shown and the desk painted (the screen's
# bottom row no longer black, and settled).
smoke_start() {
  "$program" "$@" 2>"$work/first.err" &
  pid=$!
  smoke_wait_for 60 "the program's socket" smoke_socket_there
  smoke_wait_for 60 "the program's window" smoke_window_shown
  smoke_wait_for 60 "the desk painted" smoke_changed 000000 smoke_pixels 512 767
}

# smoke_ended <what>: waits until the program has ended after <what>; it must end with 0 and
# no sanitizer report.
smoke_ended() {
  smoke_wait_for 60 "the program to end after $1" smoke_gone
  wait "$pid"
  local rc=$?
  pid=
  [[ $rc -eq 0 ]] || fail "the program ended with $rc after $1"
  if grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)" "$work/first.err"; then
    fail "sanitizer report after $1"
  fi
}

# A quit request.
smoke_quit() {
  kill -TERM "$pid"
  smoke_ended "a quit request"
}

# Pixels in the middle of the screen in a dialog's grey 160, which the desk's backdrop never
# has, counted; a dialog shows many.
smoke_dialog_pixels() { smoke_count a0a0a0 $(smoke_grid 312 712 250 450 8); }

# smoke_dismiss_startup: the start-up action's new-document dialog of fresh preferences shows
# and Escape closes it.
smoke_dismiss_startup() {
  smoke_wait_for 60 "the start-up dialog" smoke_above 20 smoke_dialog_pixels
  xdotool key Escape
  smoke_wait_for 60 "the start-up dialog to close" smoke_is 0 smoke_dialog_pixels
}

# The file dialogs' grey left of where an image window of a small picture stands (its own grey
# is the dialogs').
smoke_side_dialog_pixels() { smoke_count a0a0a0 $(smoke_grid 312 400 250 450 8); }

# Characters beyond ASCII that have a key of their own on this display (see smoke_type).
declare -A smoke_keys=()

# smoke_type <text>: xdotool types the text, a character every 20 ms. For a character without a
# key, xdotool binds a spare key, presses it and unbinds it at once; the program reads the
# keyboard map anew only when it handles the press, and by then the key may stand for nothing:
# the character is lost. So each such character of the text (an accented letter of a path)
# first gets a spare key of its own for the rest of the run, and the map stays as it is while
# the text is typed.
smoke_type() {
  local LC_ALL=C.UTF-8 text=$1 ch code i spare
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    printf -v code '%d' "'$ch"
    ((code > 127)) && [[ -z ${smoke_keys[$ch]:-} ]] || continue
    # The last key that stands for nothing, from the display's map as it is now.
    spare=$(xmodmap -pke | awk '$1 == "keycode" && NF == 3 && $2 > 8 { k = $2 } END { print k }')
    [[ -n $spare ]] || fail "no spare key for $ch"
    printf -v code 'U%04X' "$code"
    xmodmap -e "keycode $spare = $code" || fail "xmodmap did not bind $ch to key $spare"
    smoke_keys[$ch]=$spare
  done
  xdotool type --delay 20 "$text"
}

# smoke_open_image <path> [key]: the Open Image or Movie row of the main menu with no document
# open (or the key, such as ctrl+d), the path typed into its open dialog, Return; it returns
# once the dialog has closed.
smoke_open_image() {
  if [[ -n ${2:-} ]]; then xdotool key "$2"; else smoke_menu_pick 40 10 40 81; fi
  smoke_wait_for 60 "the open dialog" smoke_above 20 smoke_side_dialog_pixels
  smoke_type "$1"
  xdotool key Return
  smoke_wait_for 60 "the open dialog to close" smoke_at_most 2 smoke_side_dialog_pixels
}

# The message line along the bottom of the desk, every other pixel of its text's rows.
smoke_message_points=$(smoke_grid 0 1022 754 762 2)

# smoke_message_extent: the first and last column of the message line's black text, or
# nothing (and failure) when the line is empty.
smoke_message_extent() {
  "$xshot" - $smoke_message_points | awk '$1 == "000000" {
      x = int((NR - 1) / 5) * 2; if (first == "") first = x; last = x }
    END { if (first == "") exit 1; print first, last }'
}

# smoke_drag <x0> <y0> <x1> <y1>: a press, a move there a few pixels at a time, a release.
smoke_drag() {
  local i steps=10
  xdotool mousemove "$1" "$2" mousedown 1
  for i in $(seq 1 $steps); do
    xdotool mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
  done
  xdotool mouseup 1 mousemove 1000 700
}

# smoke_stroke <x0> <y> <x1> <dx>: a brush stroke along the row y, pressed at x0 and moved
# dx pixels at a time as far as x1 before the release. The moves come at a hand's pace, 30 ms
# apart, in one xdotool run: a brush takes at most one event per 20 ms of its own clock, so
# moves sent as fast as processes start leave it one or two dabs, wherever they happen to fall.
smoke_stroke() {
  local x args=()
  for x in $(seq $(($1 + $4)) "$4" "$3"); do args+=(sleep 0.03 mousemove "$x" "$2"); done
  xdotool mousemove "$1" "$2" mousedown 1 "${args[@]}" sleep 0.03 mouseup 1
}

# smoke_menu_pick <open-x> <open-y> <row-x> <row-y> [screenshot]: a click at (open-x, open-y)
# opens a pop-up menu (the screenshot, when named, is taken of it open) and its row at
# (row-x, row-y) is chosen; it returns once the menu has closed. A pop-up reads the button's
# state when it polls, so a press and a release that reach it between two polls go unseen: the
# button goes up only after the menu showed that it saw the pointer move while the button was
# down (the row lit, unlit off the menu at the opening point, lit again).
smoke_menu_pick() {
  local ox=$1 oy=$2 x=$3 y=$4 row="" i under plain lit
  for i in $(seq -20 4 20); do row+=" $((x + i)) $y"; done
  under=$(smoke_pixels $row)
  xdotool mousemove "$ox" "$oy" click 1
  smoke_wait_for 60 "the menu opened at ($ox, $oy)" smoke_changed "$under" smoke_pixels $row
  plain=$smoke_output
  [[ -n ${5:-} ]] && "$xshot" "$5" >/dev/null
  xdotool mousemove "$x" "$y"
  smoke_wait_for 60 "the menu's row at ($x, $y) lit" smoke_changed "$plain" smoke_pixels $row
  lit=$smoke_output
  xdotool mousedown 1 mousemove "$ox" "$oy"
  smoke_wait_for 60 "the menu's row at ($x, $y) unlit, the button down" \
    smoke_is "$plain" smoke_pixels $row
  xdotool mousemove "$x" "$y"
  smoke_wait_for 60 "the menu's row at ($x, $y) lit, the button down" \
    smoke_is "$lit" smoke_pixels $row
  xdotool mouseup 1
  smoke_wait_for 60 "the menu closed" smoke_unlike "$lit" "$plain" smoke_pixels $row
}

# smoke_unlike <a> <b> <command...>: the command prints neither <a> nor <b> (a menu closed:
# its row neither lit nor plain).
smoke_unlike() {
  local a=$1 b=$2 got
  shift 2
  got=$("$@") || return 1
  printf '%s\n' "$got"
  [[ $got != "$a" && $got != "$b" ]]
}

# The name field of the save dialog (centred on the 1024 x 768 screen).
smoke_name_field=$(smoke_grid 362 618 406 420 2)

# smoke_type_name <path> [screenshot]: a save dialog shows; the path typed into it shows in its
# name field (the screenshot, when named, is taken then), and Return. The caller waits for the
# file.
smoke_type_name() {
  local before
  smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_dialog_pixels
  before=$(smoke_pixels $smoke_name_field)
  smoke_type "$1"
  smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
  [[ -n ${2:-} ]] && "$xshot" "$2" >/dev/null
  xdotool key Return
}

# smoke_new_document <name> [key]: New from the bar's main menu (or the key, such as ctrl+n),
# named in the save dialog ($work/docs/<name>): a document with a sphere, its file written and
# the dialog closed.
smoke_new_document() {
  local doc=$work/docs/$1
  if [[ -n ${2:-} ]]; then xdotool key "$2"; else smoke_menu_pick 40 10 40 39; fi
  smoke_type_name "$doc"
  smoke_wait_for 60 "the new document $doc.CMF" smoke_saved "$doc.CMF"
  smoke_wait_for 60 "the save dialog to close" smoke_at_most 20 smoke_dialog_pixels
}

# smoke_crate_file <path>: a node file of the node importer built with the tests: a crate (a
# box of 40 units at (90, -20)) with a lid (the same at (-150, -20)) as its child.
smoke_crate_file() {
  local node x
  for node in "-1 Crate 90" "0 Lid -150"; do
    read -r parent name x <<<"$node"
    echo "node $parent $name"
    for k in 0 1 2 3 4 5 6 7; do
      echo "v $((x + (k & 1) * 40)) $((-20 + (k >> 1 & 1) * 40)) $(((k >> 2 & 1) * 40)) 0 0 ff20c040"
    done
    echo "w 4 0 1 3 2 4 4 6 7 5 4 0 4 5 1 4 2 3 7 6 4 0 2 6 4 4 1 5 7 3"
  done >"$1"
}
