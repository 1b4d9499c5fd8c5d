# Shared helpers for the end-to-end tests: each test script sources this with
# the program's path as its first argument, runs the real program in a tmux
# server of its own, reads the screen and sends keys.
#
#   start_program COLS ROWS [ARGS...]  start it in a fresh COLSxROWS window
#   wait_for TEXT [SECONDS]            until TEXT is on the screen
#   wait_row N TEXT [SECONDS]          until row N reads exactly TEXT
#   poll_until SECONDS STEP CODE       until the shell code CODE holds
#   screen_text / screen_row N         the screen, trailing blanks removed
#   last_line / wait_last TEXT [SECS]  the last row that is not blank
#   expect_fault_end WHAT MESSAGE [SECS]  ended by a fatal fault, as it must
#   send_keys KEY...                   tmux key names (Enter, C-c, Up...)
#   send_text TEXT                     characters as typed
#   wait_exit [SECONDS]                prints the exit status once it has ended
#   cursor_visible                     prints 1 or 0
#   cursor_position                    prints X,Y of the caret, from 0
#   program_pid, resize COLS ROWS, stderr_text, terminal_restored
#   check DESCRIPTION COMMAND...       counts a failure when COMMAND fails
#   expect_eq DESCRIPTION ACTUAL EXPECTED
#   finish                             exit status of the whole test
#
# Before start_program: E2E_STDIN=FILE feeds the program's stdin from FILE;
# E2E_TERM=NAME sets the terminal type inside tmux;
# E2E_ALT_SCREEN=off keeps its screen visible after it has ended;
# E2E_STDERR=screen leaves its stderr on the terminal instead of a file.

set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 path/to/tarnwick" >&2
  exit 2
fi
TARNWICK=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1; then
  # Not a skip: a missing tool must not pass unnoticed.
  echo "FAIL: tmux is not installed" >&2
  exit 1
fi
if [ ! -x "$TARNWICK" ]; then
  echo "FAIL: $TARNWICK is not an executable" >&2
  exit 1
fi

E2E_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-e2e.XXXXXX")
# The program's journals go to a folder of the test's own, never the user's.
export XDG_STATE_HOME="$E2E_ROOT/state"
E2E_SOCKET="tarnwick-e2e-$$-$RANDOM"
E2E_RUNS=0
E2E_FAILURES=0
RUN_DIR=""

tm() { tmux -L "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$E2E_ROOT"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    fail "$what"
  fi
}

expect_eq() {
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    fail "$1: got '$2', expected '$3'"
  fi
}

finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# The terminal description inside tmux: E2E_TERM when set, else one with
# the ctrl-cursor keys when this machine has it.
e2e_term() {
  if [ -n "${E2E_TERM:-}" ]; then echo "$E2E_TERM"; return; fi
  if infocmp tmux-256color >/dev/null 2>&1; then echo tmux-256color; else echo screen; fi
}

# Starts the program in a new tmux server (the previous one is ended). The
# wrapper records `stty -g` before and after, the program's pid, its stderr
# and its exit status, each in a file of RUN_DIR.
start_program() {
  local cols=$1 rows=$2
  shift 2
  tm kill-server >/dev/null 2>&1
  E2E_RUNS=$((E2E_RUNS + 1))
  RUN_DIR="$E2E_ROOT/run$E2E_RUNS"
  mkdir -p "$RUN_DIR"
  {
    echo "set -g default-terminal $(e2e_term)"
    echo "set -g status off"
    echo "set -g remain-on-exit on"
    echo "set -g alternate-screen ${E2E_ALT_SCREEN:-on}"
    echo "set -g history-limit 100"
  } >"$RUN_DIR/tmux.conf"
  local args="" a
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  local input=""
  if [ -n "${E2E_STDIN:-}" ]; then input="<$(printf '%q' "$E2E_STDIN")"; fi
  local errors="2>stderr"
  if [ "${E2E_STDERR:-}" == screen ]; then errors=""; fi
  cat >"$RUN_DIR/wrap.sh" <<WRAP
cd $(printf '%q' "$RUN_DIR") || exit 1
stty -g >before 2>&1
bash -c 'echo \$\$ >pid; exec "\$@"' tarnwick $(printf '%q' "$TARNWICK")$args $input $errors
rc=\$?
stty -g >after 2>&1
echo \$rc >status.tmp && mv status.tmp status
# Keep the pane alive: a dead pane no longer reports its caret.
exec sleep 3600
WRAP
  tm -f "$RUN_DIR/tmux.conf" new-session -d -s e2e -x "$cols" -y "$rows" "bash $(printf '%q' "$RUN_DIR/wrap.sh")"
  wait_file "$RUN_DIR/pid" 10 || fail "the program did not start"
}

# Until CODE holds: shell code that sees the caller's variables (not its
# arguments), tried every STEP seconds for up to SECONDS seconds. Fails when
# it never held.
poll_until() {
  local _seconds=$1 _step=$2 _condition=$3 _try _tries
  _tries=$(awk -v s="$_seconds" -v d="$_step" 'BEGIN { printf "%d", s / d + 0.5 }')
  for ((_try = 0; _try < _tries; _try++)); do
    eval "$_condition" && return 0
    sleep "$_step"
  done
  return 1
}

# Waits, in short steps up to a bound, for a file to exist.
wait_file() {
  local file=$1 limit=${2:-10}
  poll_until "$limit" 0.05 '[ -e "$file" ]'
}

screen_text() { tm capture-pane -p -t e2e 2>/dev/null | sed 's/[[:space:]]*$//'; }
screen_row() { screen_text | sed -n "${1}p"; }

wait_for() {
  local text=$1 limit=${2:-10}
  poll_until "$limit" 0.05 'screen_text | grep -qF -- "$text"' && return 0
  echo "--- screen while waiting for '$text':" >&2
  screen_text >&2
  return 1
}

wait_row() {
  local row=$1 text=$2 limit=${3:-10}
  poll_until "$limit" 0.05 '[ "$(screen_row "$row")" == "$text" ]' && return 0
  echo "--- screen while waiting for row $row to read '$text':" >&2
  screen_text >&2
  return 1
}

send_keys() { tm send-keys -t e2e "$@"; }
send_text() { tm send-keys -t e2e -l -- "$1"; }

wait_exit() {
  local limit=${1:-10}
  if wait_file "$RUN_DIR/status" "$limit"; then
    cat "$RUN_DIR/status"
  else
    echo "--- screen of a program that did not end:" >&2
    screen_text >&2
    echo "running"
  fi
}

program_pid() { cat "$RUN_DIR/pid"; }
cursor_visible() { tm display -p -t e2e '#{cursor_flag}'; }
cursor_position() { tm display -p -t e2e '#{cursor_x},#{cursor_y}'; }
resize() { tm resize-window -t e2e -x "$1" -y "$2"; }
stderr_text() { cat "$RUN_DIR/stderr" 2>/dev/null; }

# The terminal modes after the program are those before it.
terminal_restored() {
  [ -s "$RUN_DIR/before" ] && [ -s "$RUN_DIR/after" ] && cmp -s "$RUN_DIR/before" "$RUN_DIR/after"
}

# A word quoted for a shell command line; the journals in a folder, sorted.
q() { printf '%q' "$1"; }
journals_in() { find "$1" -maxdepth 1 -name '*.journal' 2>/dev/null | sort; }

# `n` blanks then the text: a row whose text starts in column n+1.
at_column() { printf '%*s%s' $(($1 - 1)) '' "$2"; }

# The last row of the screen that is not blank.
last_line() { screen_text | awk 'NF { l = $0 } END { print l }'; }

wait_last() {
  local text=$1 limit=${2:-10}
  poll_until "$limit" 0.02 '[ "$(last_line)" == "$text" ]' && return 0
  echo "--- screen while waiting for the last row to read '$text':" >&2
  screen_text >&2
  return 1
}

# The lines after a printer fault's: the destination, then a resume and a
# resume with a new printer, or that there is no journal to resume.
printer_fault_hint_is_sound() {
  local nl=$'\n'
  [[ "$1" == "tarnwick: the record was going to "* ]] || return 1
  [[ "$1" == *"; the battle was not journaled and cannot be resumed" ]] && return 0
  [[ "$1" == *"${nl}tarnwick: mend it and go on with: tarnwick --resume"* &&
    "$1" == *"${nl}tarnwick: or send the rest elsewhere: tarnwick --resume"*" --printer PATH" ]]
}

# The program has ended on a fatal fault: status 1, "MESSAGE at address
# XXXX:XXXX" on stderr and on a screen row of its own below an empty row,
# and the terminal given back. After a printer fault, stderr goes on to say
# where the record was going and how to go on; after any other, nothing.
expect_fault_end() {
  local what=$1 message=$2 limit=${3:-10}
  expect_eq "$what: exit status" "$(wait_exit "$limit")" 1
  local line rest
  line=$(stderr_text | head -n 1)
  rest=$(stderr_text | tail -n +2)
  check "$what: stderr reads '$message at address XXXX:XXXX'" \
    bash -c '[[ "$0" =~ ^"$1"\ at\ address\ [0-9A-F]{4}:[0-9A-F]{4}$ ]]' "$line" "$message"
  case $message in
    "Out of Paper" | "Device Fault" | "Device Timeout" | "Device Unavailable")
      check "$what: stderr then names the destination and the ways on ($rest)" printer_fault_hint_is_sound "$rest" ;;
    *) expect_eq "$what: nothing more on stderr" "$rest" "" ;;
  esac
  local row
  row=$(screen_text | grep -nxF -- "$line" | head -1 | cut -d: -f1)
  if [ -n "$row" ] && [ "$row" -gt 1 ]; then
    expect_eq "$what: empty row above the message" "$(screen_row $((row - 1)))" ""
  else
    fail "$what: the screen does not show '$line' on a row of its own"
    screen_text >&2
  fi
  check "$what: terminal modes restored" terminal_restored
  expect_eq "$what: caret shown again" "$(cursor_visible)" 1
}
