#!/bin/bash
# Ctrl-Z takes back the last answer and Ctrl-Y gives it back, on the real
# terminal: a wrong set-up letter, a half-typed name, a wrong modifier
# answer, an exchange taken back at the end question with the record in a
# file (cut back) and fed to a command (a line withdraws it), back across a
# defeat and its restart, nothing to take back at the first title, and a
# kill -9 after an answer was taken back, resumed with the same redo, the
# record file staying cut back across it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

E2E_ALT_SCREEN=off
TIME=12:34:56
DIR=$E2E_ROOT/files
mkdir -p "$DIR"

entry_row() { printf '%-26s->?%s' "$1" "${2:+ $2}"; }

# Title, the record question answered, side 1 North (100) cavalry and side
# 2 South (120) infantry, up to the first exchange question; mistakes along
# the way are taken back when UNDO is set.
set_up_north_and_south() {
  check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
  if [ -n "${UNDO:-}" ]; then
    # Nothing to take back yet, and Ctrl-Z is no "any key": the "y" after
    # it is the title's key, not the answer to the record question.
    send_keys C-z y
    check "$CTX: record question after the refused Ctrl-Z" wait_last "$Q_RECORD"
  else
    send_keys Space
    check "$CTX: record question" wait_last "$Q_RECORD"
  fi
  send_keys y
  check "$CTX: name prompt" wait_entry "$(entry_row "Name side 1")"
  if [ -n "${UNDO:-}" ]; then
    send_text "Nor"
    check "$CTX: half-typed name" wait_entry "$(entry_row "Name side 1" Nor)"
    send_keys C-z
    check "$CTX: the entry as first asked" wait_entry "$(entry_row "Name side 1")"
    expect_eq "$CTX: caret behind the mark" "$(cursor_position)" "30,3"
  fi
  send_text North
  send_keys Enter
  check "$CTX: size prompt" wait_entry "$(entry_row "Enter size of force")"
  send_text 100
  send_keys Enter
  check "$CTX: type question" wait_last "$Q_TYPE"
  if [ -n "${UNDO:-}" ]; then
    send_keys i
    check "$CTX: the wrong type" wait_last "$Q_ORDER"
    send_keys C-z
    check "$CTX: the type asked again" wait_last "$Q_TYPE"
    expect_eq "$CTX: no trace of the wrong type" "$(screen_text | grep -c Infantry)" 0
  fi
  send_keys c
  check "$CTX: cavalry" wait_last "$Q_ORDER"
  expect_eq "$CTX: cavalry echoed" "$(screen_text | grep -c '^Cavalry$')" 1
  send_keys c y m
  name_and_size 2 South 120
  send_keys i c y m
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
}

# A close exchange with "n" at each question; with UNDO, "1" first at the
# first question, taken back.
close_exchange_all_n() {
  send_keys c
  check "$CTX: first modifier question" poll_until 10 0.05 '[[ "$(last_line)" == *"->" ]]'
  local first
  first=$(last_line)
  if [ -n "${UNDO:-}" ]; then
    send_keys 1
    check "$CTX: the next question after the wrong answer" \
      poll_until 10 0.05 '[[ "$(last_line)" == *"->" && "$(last_line)" != "$first" ]]'
    send_keys C-z
    check "$CTX: the first question asked again" wait_last "$first"
  fi
  send_keys n n n n
  check "$CTX: results prompt" wait_last "$RESULTS"
  send_keys Space
  check "$CTX: end question" wait_last "$END_QUESTION"
}

# Side S named NAME, with SIZE troops typed, each entry waited for.
name_and_size() {
  check "$CTX: name prompt of side $1" wait_entry "$(entry_row "Name side $1")"
  send_text "$2"
  send_keys Enter
  check "$CTX: size prompt of side $1" wait_entry "$(entry_row "Enter size of force")"
  send_text "$3"
  send_keys Enter
}

# From the results prompt (the keys KEYS... sent first) to the end question.
results_then_end_question() {
  [ $# -gt 0 ] && send_keys "$@"
  check "$CTX: results prompt" wait_last "$RESULTS"
  send_keys Space
  check "$CTX: end question" wait_last "$END_QUESTION"
}

# The second exchange, close, and E.
close_exchange_then_end() {
  send_keys x
  check "$CTX: second exchange question" wait_last "$Q_EXCHANGE"
  close_exchange_all_n
  send_keys e
  expect_eq "$CTX: ended" "$(wait_exit)" 0
}

# --------------------------------------------- the reference, without mistakes
CTX=reference
start_program 80 25 --time "$TIME" --printer "$DIR/reference.txt" --no-journal
set_up_north_and_south
results_then_end_question d 2 u n
close_exchange_then_end
REFERENCE_LINES=$(wc -l <"$DIR/reference.txt")
expect_eq "$CTX: heading and two exchange lines" "$REFERENCE_LINES" 3

# ------------------------------- the same battle with every mistake taken back
CTX=file
UNDO=1
start_program 80 25 --time "$TIME" --printer "$DIR/record.txt"
set_up_north_and_south
results_then_end_question d 2 u y
check "$CTX: the exchange line printed" poll_until 10 0.05 '[ "$(wc -l <"$DIR/record.txt")" -eq 2 ]'
send_keys C-z
check "$CTX: back before the summary" wait_last "$RESULTS"
check "$CTX: the file cut back to the heading" poll_until 10 0.05 '[ "$(wc -l <"$DIR/record.txt")" -eq 1 ]'
send_keys C-z
check "$CTX: the weapon question again" wait_last "$Q_WEAPON"
send_keys C-y
check "$CTX: given back" wait_last "$RESULTS"
send_keys C-z n
check "$CTX: results after the other answer" wait_last "$RESULTS"
results_then_end_question C-y
close_exchange_then_end
check "$CTX: the record is that of the answers that stand" cmp "$DIR/record.txt" "$DIR/reference.txt"

# ------------------------------------------ paper: a line withdraws the exchange
CTX=command
UNDO=
# The command prints only at the end of its input, as a spooler does.
start_program 80 25 --time "$TIME" --printer-command "cat >$(printf '%q' "$DIR/spool.tmp"); mv $(printf '%q' "$DIR/spool.tmp") $(printf '%q' "$DIR/paper.txt")" --no-journal
set_up_north_and_south
results_then_end_question d 2 u y
results_then_end_question C-z C-z n
close_exchange_then_end
check "$CTX: the command printed" wait_file "$DIR/paper.txt"
expect_eq "$CTX: five lines on paper" "$(wc -l <"$DIR/paper.txt")" 5
expect_eq "$CTX: the heading" "$(sed -n 1p "$DIR/paper.txt")" "$(sed -n 1p "$DIR/reference.txt")"
expect_eq "$CTX: the first answer's line" "$(sed -n 2p "$DIR/paper.txt" | cut -c1-10)" "[ 1] Open "
check "$CTX: ... which was another" test "$(sed -n 2p "$DIR/paper.txt")" != "$(sed -n 2p "$DIR/reference.txt")"
expect_eq "$CTX: the withdrawal line" "$(sed -n 3p "$DIR/paper.txt")" $'Withdrawn: [ 1]\r'
expect_eq "$CTX: then the lines that stand" "$(sed -n 4,5p "$DIR/paper.txt")" "$(sed -n 2,3p "$DIR/reference.txt")"

# ------------------------------------------------ back across a defeat and restart
CTX=defeat
start_program 80 25 --time "$TIME" --printer "$DIR/defeat.txt"
check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
send_keys Space y
name_and_size 1 Few 0
send_keys c c y m
name_and_size 2 Many 50
send_keys i c y m d 2 u y
check "$CTX: results prompt" wait_last "$RESULTS"
send_keys Space
check "$CTX: the defeat" wait_row 16 "$CONTINUE"
send_keys Space
check "$CTX: a new battle's title" wait_row 10 "$(at_column 20 "Tarnwick")"
send_keys C-z
check "$CTX: back to the defeat" wait_row 16 "$CONTINUE"
expect_eq "$CTX: defeat line" "$(screen_row 13)" "Side 1 is defeated."
send_keys C-z
check "$CTX: back before the summary" wait_last "$RESULTS"
check "$CTX: the exchange and defeat lines cut off" poll_until 10 0.05 '[ "$(wc -l <"$DIR/defeat.txt")" -eq 1 ]'
send_keys C-y C-y
check "$CTX: forward to the new title" wait_row 10 "$(at_column 20 "Tarnwick")"
send_keys Space
check "$CTX: the new battle's record question" wait_last "$Q_RECORD"
expect_eq "$CTX: the lines once each" "$(sed -n '2p;3p' "$DIR/defeat.txt" | cut -c1-4 | tr -d '\r' | paste -sd/)" "[ 1]/Side"
expect_eq "$CTX: three lines" "$(wc -l <"$DIR/defeat.txt")" 3
kill -TERM "$(program_pid)"
wait_exit >/dev/null

# ------------------------------- Ctrl-Z among keys typed ahead, in one burst
CTX=typeahead
start_program 80 25 --time "$TIME" --no-journal
check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
send_keys Space n
name_and_size 1 North 100
check "$CTX: type question" wait_last "$Q_TYPE"
# All in one write: the program takes each key in turn, Ctrl-Z included.
send_text $'i\x1acoy\x1anm'
check "$CTX: side 2 asked after the last answer" wait_entry "$(entry_row "Name side 2")"
expect_eq "$CTX: the answers that stand" "$(screen_text | sed -n '7p;9p;11p;13p' | paste -sd/)" "Cavalry/Open/Unshielded/Mail"
kill -TERM "$(program_pid)"
wait_exit >/dev/null

# ------------------------------------------ kill -9 after Ctrl-Z, then --resume
CTX=resume
J=$E2E_ROOT/journals
start_program 80 25 --time "$TIME" --printer "$DIR/resumed.txt" --journal-dir "$J"
check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
send_keys Space n
name_and_size 1 North 100
check "$CTX: type question" wait_last "$Q_TYPE"
send_keys i
check "$CTX: order question" wait_last "$Q_ORDER"
send_keys C-z
check "$CTX: taken back" wait_last "$Q_TYPE"
kill -KILL "$(program_pid)"
wait_exit >/dev/null
start_program 80 25 --resume --journal-dir "$J"
check "$CTX: resumed at the point undone to" wait_last "$Q_TYPE"
expect_eq "$CTX: the wrong type not shown" "$(screen_text | grep -c Infantry)" 0
send_keys C-y
check "$CTX: given back after the resume" wait_last "$Q_ORDER"
expect_eq "$CTX: infantry again" "$(screen_text | grep -c '^Infantry$')" 1
send_keys C-z c
check "$CTX: answered otherwise" wait_last "$Q_ORDER"
expect_eq "$CTX: cavalry" "$(screen_text | grep -c '^Cavalry$')" 1
send_keys C-y
check "$CTX: nothing left to give back: the reject sound, nothing else" wait_last "$Q_ORDER"
kill -TERM "$(program_pid)"
wait_exit >/dev/null

# ----------------- a record file cut back, kill -9, --resume, and given back
CTX=resumed-record
J2=$E2E_ROOT/journals-record
start_program 80 25 --time "$TIME" --printer "$DIR/cut.txt" --journal-dir "$J2"
set_up_north_and_south
results_then_end_question d 2 u y
check "$CTX: the exchange line printed" poll_until 10 0.05 '[ "$(wc -l <"$DIR/cut.txt")" -eq 2 ]'
cp "$DIR/cut.txt" "$DIR/before-undo.txt"
send_keys C-z
check "$CTX: back before the summary" wait_last "$RESULTS"
check "$CTX: the file cut back" poll_until 10 0.05 '[ "$(wc -l <"$DIR/cut.txt")" -eq 1 ]'
kill -KILL "$(program_pid)"
wait_exit >/dev/null
start_program 80 25 --resume --journal-dir "$J2"
check "$CTX: resumed before the summary" wait_last "$RESULTS"
expect_eq "$CTX: the file still cut back" "$(wc -l <"$DIR/cut.txt")" 1
send_keys C-y
check "$CTX: the summary given back" wait_last "$END_QUESTION"
check "$CTX: the line printed again, once" poll_until 10 0.05 'cmp -s "$DIR/cut.txt" "$DIR/before-undo.txt"'
kill -TERM "$(program_pid)"
wait_exit >/dev/null

finish
