#!/bin/bash
# Every way out: refusals to start, signals from outside, Ctrl-C, and a
# resize in the middle of a question. The terminal must always come back.
. "$(dirname "$0")/lib.sh"

RECORD_QUESTION="Do you want a printed record?"
NAME1="Name side 1               ->?"
ARMOUR_QUESTION="Is the unit U)namored, in M)ail armor or P)late armor."

# A run of its own journal folder: a battle that a case cuts off would be
# offered to the next one at its start.
start_apart() { XDG_STATE_HOME=$E2E_ROOT/state-$((E2E_RUNS + 1)) start_program "$@"; }
fully_restored() {
  check "$1: terminal modes restored" terminal_restored
  expect_eq "$1: caret shown again" "$(cursor_visible)" 1
  expect_eq "$1: normal screen again" "$(tm display -p -t e2e '#{alternate_on}')" 0
}
one_line_on_stderr() { [ "$(stderr_text | wc -l)" -eq 1 ] && stderr_text | grep -q '^tarnwick: '; }

# ------------------------------------------------------------ refused starts
"$TARNWICK" </dev/null >/dev/null 2>"$E2E_ROOT/notty.err"
expect_eq "not a terminal at all: status" "$?" 2
check "not a terminal at all: one line" bash -c '[ "$(wc -l <"$0")" -eq 1 ] && grep -q "^tarnwick: " "$0"' \
  "$E2E_ROOT/notty.err"

E2E_STDIN=/dev/null start_program 80 24
expect_eq "stdin not a terminal: status" "$(wait_exit)" 2
check "stdin not a terminal: one line on stderr" one_line_on_stderr
check "stdin not a terminal: modes untouched" terminal_restored

for size in "39 24" "80 23"; do
  start_program $size
  expect_eq "window ${size/ /x} refused: status" "$(wait_exit)" 2
  check "window ${size/ /x} refused: one line on stderr" one_line_on_stderr
  check "window ${size/ /x} refused: modes untouched" terminal_restored
done

# A record destination that cannot work is told before the title, and no
# journal is begun for it.
for how in file command; do
  if [ $how == file ]; then
    destination=(--printer "$E2E_ROOT/no-such-folder/record.txt")
  else
    destination=(--printer-command "tarnwick-no-such-program -P office")
  fi
  start_apart 80 24 "${destination[@]}"
  expect_eq "bad $how destination: status" "$(wait_exit)" 2
  check "bad $how destination: one line on stderr" one_line_on_stderr
  check "bad $how destination: the line names it" bash -c 'grep -qF -- "$1" "$0"' "$RUN_DIR/stderr" \
    "${destination[1]%% *}"
  expect_eq "bad $how destination: no title" "$(screen_text | grep -c Tarnwick)" 0
  check "bad $how destination: modes untouched" terminal_restored
  check "bad $how destination: no journal" bash -c '[ -z "$(ls -A "$0" 2>/dev/null)" ]' \
    "$E2E_ROOT/state-$E2E_RUNS/tarnwick"
done

start_apart 40 24
check "a 40x24 window is enough" wait_row 10 "$(at_column 20 "Tarnwick")"

# ------------------------------------------------------ signals from outside
# SIGQUIT ends with a core dump where one is allowed; not in this test.
ulimit -c 0
for case in "TERM 143" "HUP 129" "INT 130" "QUIT 131"; do
  set -- $case
  start_apart 80 24
  check "SIG$1: title" wait_for "Tarnwick"
  send_keys z
  check "SIG$1: record question" wait_row 1 "$RECORD_QUESTION"
  kill -s "$1" "$(program_pid)"
  expect_eq "SIG$1: exit status" "$(wait_exit)" "$2"
  check "SIG$1: terminal modes restored" terminal_restored
  expect_eq "SIG$1: caret shown again" "$(cursor_visible)" 1
  expect_eq "SIG$1: normal screen again" "$(tm display -p -t e2e '#{alternate_on}')" 0
done

# ------------------------------------------------------------------ Ctrl-C
E2E_ALT_SCREEN=off start_apart 80 24
check "Ctrl-C: title" wait_for "Tarnwick"
send_keys z
check "Ctrl-C: record question" wait_row 1 "$RECORD_QUESTION"
# At a single-key question Ctrl-C is a key that answers nothing.
send_keys C-c n
check "Ctrl-C at a question is ignored" wait_row 4 "$NAME1"
send_text "Half a na"
send_keys C-c
expect_eq "Ctrl-C in a line entry: status" "$(wait_exit)" 130
check "Ctrl-C in a line entry: *Break* on the screen" wait_row 5 "*Break*"
expect_eq "Ctrl-C in a line entry: the entry as typed" "$(screen_row 4)" "$NAME1 Half a na"
expect_eq "Ctrl-C in a line entry: *Break* on stderr" "$(stderr_text)" "*Break*"
check "Ctrl-C: terminal modes restored" terminal_restored
expect_eq "Ctrl-C: caret shown again" "$(cursor_visible)" 1

# A terminal that keeps the battle's screen (GNU screen without altscreen),
# with stderr on it: "*Break*" is shown once, not on the battle's screen
# and again from stderr.
E2E_ALT_SCREEN=off E2E_STDERR=screen start_apart 80 24
check "Ctrl-C, stderr on the screen: name prompt" wait_for "Tarnwick"
send_keys z n
check "Ctrl-C, stderr on the screen: entry" wait_row 4 "$NAME1"
send_text "Half a na"
send_keys C-c
expect_eq "Ctrl-C, stderr on the screen: status" "$(wait_exit)" 130
expect_eq "Ctrl-C, stderr on the screen: *Break* once" "$(screen_text | grep -c '^\*Break\*$')" 1
check "Ctrl-C, stderr on the screen: the battle's screen kept" bash -c 'grep -qxF "$0"' "$NAME1 Half a na" \
  < <(screen_text)

# ------------------------------------------------------------------- resize
start_apart 80 24
check "resize: title" wait_for "Tarnwick"
send_keys z
check "resize: record question" wait_row 1 "$RECORD_QUESTION"
resize 100 30
check "larger window: the question stays" wait_row 1 "$RECORD_QUESTION"
resize 50 20
check "too small: a notice" wait_for "Terminal too small"
resize 80 24
check "large enough again: the screen comes back" wait_row 1 "$RECORD_QUESTION"
expect_eq "nothing else on the screen" "$(screen_text | grep -c .)" 1
send_keys n
check "the question still takes its answer" wait_row 4 "$NAME1"
expect_eq "resize: caret at the entry" "$(cursor_position)" "30,3"
kill -s TERM "$(program_pid)"
expect_eq "resize: exit status" "$(wait_exit)" 143
check "resize: terminal modes restored" terminal_restored

# ------------------------------------------- signals while the printer waits
# A named pipe nobody reads: the record's first line waits for a reader, up
# to the printer's time-out. A signal must end that wait at once, with the
# signal's status (not "Device Timeout" five seconds later), and leave the
# battle resumable.
mkfifo "$E2E_ROOT/unread-fifo"
for case in "TERM 143" "HUP 129"; do
  set -- $case
  JOURNALS=$E2E_ROOT/printer-wait-$1
  start_program 80 24 --journal-dir "$JOURNALS" --time 12:34:56 --printer "$E2E_ROOT/unread-fifo"
  check "SIG$1 in a printer wait: title" wait_for "Tarnwick"
  send_keys z y
  check "SIG$1 in a printer wait: name prompt" wait_row 4 "$NAME1"
  send_text "North"
  send_keys Enter
  send_text "100"
  send_keys Enter c c y m
  check "SIG$1 in a printer wait: side 2" wait_for "Name side 2"
  send_text "South"
  send_keys Enter
  send_text "200"
  send_keys Enter i o n p
  # The heading goes out once side 2 is set up, before its armour is shown:
  # the program waits on the pipe with the armour question the last line.
  check "SIG$1 in a printer wait: side 2's last question" wait_last "$ARMOUR_QUESTION"
  kill -s "$1" "$(program_pid)"
  expect_eq "SIG$1 in a printer wait: exit status, at once" "$(wait_exit 2)" "$2"
  expect_eq "SIG$1 in a printer wait: nothing on stderr" "$(stderr_text)" ""
  fully_restored "SIG$1 in a printer wait"
  check "SIG$1 in a printer wait: the battle can be resumed" \
    bash -c '"$0" --list --journal-dir "$1" | grep -q "North"' "$TARNWICK" "$JOURNALS"
done

finish
