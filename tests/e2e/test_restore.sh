#!/bin/bash
# The terminal comes back as it was (modes, caret, normal screen) however the
# program ends, from wherever it was: a fault of the arithmetic, Ctrl-C and
# signals in the middle of a line entry with insert mode on, a signal while
# the window is too small, and a normal end after resizes in the middle of
# the questions (test_exits.sh covers signals at a single-key question).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"

RECORD_QUESTION="Do you want a printed record?"
NAME1="Name side 1               ->?"
SIZE="Enter size of force       ->?"
EXCHANGE_QUESTION="Is the attack D)istant or C)lose?"
END_QUESTION="Strike [E] to end, any other to continue."

fully_restored() {
  local what=$1
  check "$what: terminal modes restored" terminal_restored
  expect_eq "$what: caret shown again" "$(cursor_visible)" 1
  expect_eq "$what: normal screen again" "$(alternate_on)" 0
}

# Up to the name prompt of side 1.
to_name_entry() {
  start_program 80 24 --time 12:34:56 "$@"
  check "title" wait_for "Tarnwick"
  send_keys z n
  check "name prompt" wait_row 4 "$NAME1"
}

# Both sides set up with the given sizes; up to the exchange question.
# "typed" as a third argument: side 1's name is typed already.
set_up() {
  [ "${3:-}" == typed ] || send_text "North"
  send_keys Enter
  send_text "$1"
  send_keys Enter i c y m
  check "side 2" wait_for "Name side 2"
  send_text "South"
  send_keys Enter
  send_text "$2"
  send_keys Enter c c n u
  check "exchange question" wait_last "$EXCHANGE_QUESTION"
}

# ------------------------------------------------- a fault of the arithmetic
# 1E+38 troops shooting: the casualties pass the range of a real.
to_name_entry
set_up 1E38 10
send_keys d 1 u y
check "results prompt" wait_last "Strike any key for results..."
send_keys x
expect_eq "overflow: exit status" "$(wait_exit)" 1
check "overflow: 'Overflow at address XXXX:XXXX' on stderr" \
  bash -c '[[ "$0" =~ ^Overflow\ at\ address\ [0-9A-F]{4}:[0-9A-F]{4}$ ]]' "$(stderr_text)"
fully_restored "overflow"

# --------------------------------- Ctrl-C in an entry with insert mode on
to_name_entry
send_text "Nrth"
send_keys Left Left Left IC
send_text "o"
check "insert mode" wait_row 4 "$NAME1 North"
send_keys C-c
expect_eq "Ctrl-C in insert mode: exit status" "$(wait_exit)" 130
fully_restored "Ctrl-C in insert mode"

# ------------------------------- signals from outside in the middle of entries
for case in "TERM 143" "HUP 129" "INT 130"; do
  set -- $case
  to_name_entry
  send_text "North"
  send_keys Enter
  check "SIG$1: size prompt" wait_row 5 "$SIZE"
  send_text "12"
  send_keys Left IC
  send_text "5"
  check "SIG$1: half a size typed in insert mode" wait_row 5 "$SIZE 152"
  kill -s "$1" "$(program_pid)"
  expect_eq "SIG$1 in an entry: exit status" "$(wait_exit)" "$2"
  expect_eq "SIG$1 in an entry: nothing on stderr" "$(stderr_text)" ""
  fully_restored "SIG$1 in an entry"
done

# ----------------------------------------- a signal while the window is too small
to_name_entry
resize 30 20
check "too small: the notice" wait_for "Terminal too small:"
kill -s TERM "$(program_pid)"
expect_eq "SIGTERM while too small: exit status" "$(wait_exit)" 143
fully_restored "SIGTERM while too small"

# ---------------- resizes in the middle of questions, then the normal end
to_name_entry
send_text "Nor"
resize 100 30
check "entry kept through a resize" wait_row 4 "$NAME1 Nor"
resize 39 24
check "entry: too narrow" wait_for "Terminal too small:"
resize 80 24
check "entry: back" wait_row 4 "$NAME1 Nor"
send_text "th"
set_up 100 80 typed
resize 80 23
check "single-key question: too short" wait_for "Terminal too small:"
resize 120 40
check "single-key question: back" wait_last "$EXCHANGE_QUESTION"
send_keys d 1 u y
check "results prompt" wait_last "Strike any key for results..."
send_keys x
check "end question" wait_row 15 "$END_QUESTION"
# The end asked for while the window is too small is refused, unseen as
# the question is; once enlarged, it ends.
resize 60 10
check "end question: too small" wait_for "Terminal too small:"
capture_output
send_keys e
check "end question: E refused while too small" wait_bells 1
resize 80 24
check "end question: back" wait_row 15 "$END_QUESTION"
send_keys e
expect_eq "normal end after resizes: exit status" "$(wait_exit)" 0
expect_eq "normal end after resizes: nothing on stderr" "$(stderr_text)" ""
fully_restored "normal end after resizes"


# ------------- signals while a record command that never ends is running
# The command takes the record and then lingers; asked to go, the program
# must not wait for it. The limit of wait_exit is far below the command's.
for signal in TERM HUP; do
  start_program 80 24 --time 12:34:56 --printer-command "cat >/dev/null; exec sleep 600"
  check "record command: title" wait_for "Tarnwick"
  send_keys z y
  check "record command: name prompt" wait_row 4 "$NAME1"
  set_up 100 80
  kill -s "$signal" "$(program_pid)"
  expect_eq "SIG$signal with a lingering record command: exit status" "$(wait_exit 10)" \
    $((128 + $(kill -l "$signal")))
  fully_restored "SIG$signal with a lingering record command"
done

# ------------------------- after "E", a record command that is slow to finish
# Once the terminal is back the program says what it waits for. Ctrl-C
# stops the wait and leaves the battle resumable; a command that finishes
# ends the run as usual.
WAITING="tarnwick: waiting for the record command to finish"$'\n'"tarnwick: Ctrl-C stops waiting; the battle can then be resumed"
for how in stopped finished; do
  JOURNALS=$E2E_ROOT/slow-command-$how
  if [ $how == stopped ]; then linger=600; else linger=1; fi
  start_program 80 24 --journal-dir "$JOURNALS" --time 12:34:56 \
    --printer-command "cat >/dev/null; exec sleep $linger"
  check "slow command ($how): title" wait_for "Tarnwick"
  send_keys z y
  check "slow command ($how): name prompt" wait_row 4 "$NAME1"
  set_up 100 80
  send_keys d 1 u y
  check "slow command ($how): results prompt" wait_last "Strike any key for results..."
  send_keys x
  check "slow command ($how): end question" wait_row 15 "$END_QUESTION"
  send_keys e
  check "slow command ($how): says what it waits for" poll_until 5 0.05 '[ "$(stderr_text)" == "$WAITING" ]'
  expect_eq "slow command ($how): caret shown while it waits" "$(cursor_visible)" 1
  expect_eq "slow command ($how): normal screen while it waits" "$(alternate_on)" 0
  if [ $how == stopped ]; then
    send_keys C-c
    expect_eq "slow command stopped: exit status" "$(wait_exit)" 130
    expect_eq "slow command stopped: stderr" "$(stderr_text)" \
      "$WAITING"$'\n'"tarnwick: stopped waiting for the record command; the battle can be resumed"
    check "slow command stopped: the battle can be resumed" \
      bash -c '"$0" --list --journal-dir "$1" | grep -q "North"' "$TARNWICK" "$JOURNALS"
  else
    expect_eq "slow command finished: exit status" "$(wait_exit)" 0
    expect_eq "slow command finished: stderr" "$(stderr_text)" "$WAITING"
    check "slow command finished: nothing left to resume" \
      bash -c '! "$0" --list --journal-dir "$1" | grep -q "North"' "$TARNWICK" "$JOURNALS"
  fi
  fully_restored "slow command ($how)"
done

# ------------------------- Ctrl-C at that wait, with stderr on the terminal
# The terminal echoes "^C" where the caret stood: what the program says next
# starts a line of its own.
E2E_STDERR=screen start_program 80 24 --no-journal --time 12:34:56 \
  --printer-command "cat >/dev/null; exec sleep 600"
check "echoed Ctrl-C: title" wait_for "Tarnwick"
send_keys z y
check "echoed Ctrl-C: name prompt" wait_row 4 "$NAME1"
set_up 100 80
send_keys d 1 u y
check "echoed Ctrl-C: results prompt" wait_last "Strike any key for results..."
send_keys x
check "echoed Ctrl-C: end question" wait_row 15 "$END_QUESTION"
send_keys e
check "echoed Ctrl-C: says what it waits for" wait_for "tarnwick: Ctrl-C stops waiting"
send_keys C-c
expect_eq "echoed Ctrl-C: exit status" "$(wait_exit)" 130
expect_eq "echoed Ctrl-C: the lines after the notice" \
  "$(screen_text | sed -n '/^tarnwick: Ctrl-C stops waiting$/,$p' | sed '/^$/d')" \
  "tarnwick: Ctrl-C stops waiting"$'\n'"^C"$'\n'"tarnwick: stopped waiting for the record command"

finish
