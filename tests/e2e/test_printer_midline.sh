#!/bin/bash
# The printer fails part way through the record, in the middle of a line:
# a FIFO whose reader takes some bytes and goes away, a record command that
# exits after part of a line, and a record file that reaches the size limit
# of the process. The program must end with "Device Fault at address
# XXXX:XXXX" ("Out of Paper ..." for the size limit) on a row of its own and
# on stderr, with status 1 and the terminal given back; the bytes that reached the paper are the start of
# the record the same battle writes to a plain file.
# (test_printer_faults.sh covers destinations that fail at the first byte.)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"

EXCHANGE_QUESTION="Is the attack D)istant or C)lose?"
END_QUESTION="Strike [E] to end, any other to continue."
EXCHANGES=14  # the record of 14 exchanges is longer than 1024 bytes

# Sets up a battle with a record and fights distant exchanges in which
# nobody falls, until the fault ends the program or the exchanges are done.
# FOUGHT: the number of exchanges that reached their end question.
fight() {
  local limit=$1
  check "title" wait_for "Tarnwick"
  send_keys z y
  check "set-up" wait_for "Name side 1"
  send_text "Northmen"
  send_keys Enter
  send_text "100"
  send_keys Enter c c y m
  check "side 2" wait_for "Name side 2"
  send_text "Southmen"
  send_keys Enter
  send_text "10000"
  send_keys Enter i o y p
  local n=0 i
  while ((n < limit)); do
    # Range beyond effective, open order, plate and shields: side 1 never
    # hits, so the battle cannot end in a defeat.
    for ((i = 0; i < 200; i++)); do
      screen_text | grep -q " at address " && break 2
      [ "$(last_line)" == "$EXCHANGE_QUESTION" ] && break
      sleep 0.05
    done
    send_keys d 1 b y
    wait_for "Strike any key for results..." 10 >/dev/null || break
    send_keys x
    for ((i = 0; i < 200; i++)); do
      screen_text | grep -q " at address " && break 2
      [ "$(screen_row 15)" == "$END_QUESTION" ] && break
      sleep 0.05
    done
    n=$((n + 1))
    ((n < limit)) && send_keys Space
  done
  FOUGHT=$n
}

# The ending every case must show, with the first `bytes` bytes of the
# reference record on paper.
ended_with_fault() {
  local what=$1 message=$2 paper=$3 bytes=$4
  expect_fault_end "$what" "$message" 20
  expect_eq "$what: $bytes bytes reached the paper" "$(wc -c <"$paper" 2>/dev/null)" "$bytes"
  check "$what: they are the start of the record" cmp -s "$paper" <(head -c "$bytes" "$REFERENCE")
}

# ------------------------------------------------------ the reference record
start_program 80 24 --printer record.txt --time 12:34:56
fight $EXCHANGES
expect_eq "reference: exchanges fought" "$FOUGHT" "$EXCHANGES"
send_keys e
expect_eq "reference: normal end" "$(wait_exit)" 0
REFERENCE=$E2E_ROOT/reference.txt
cp "$RUN_DIR/record.txt" "$REFERENCE"
check "reference: longer than 1024 bytes" test "$(wc -c <"$REFERENCE")" -gt 1024

# ----------------------- a FIFO whose reader takes 100 bytes and goes away
# 100 bytes: the heading (61) and 39 bytes of the first exchange's line.
FIFO=$E2E_ROOT/printer.fifo
mkfifo "$FIFO"
dd if="$FIFO" of="$E2E_ROOT/fifo-paper.txt" bs=1 count=100 2>/dev/null &
reader=$!
E2E_ALT_SCREEN=off start_program 80 24 --printer "$FIFO" --time 12:34:56
fight 3
check "FIFO: the fault came within three exchanges" test "$FOUGHT" -lt 3
wait "$reader"
ended_with_fault "FIFO reader gone" "Device Fault" "$E2E_ROOT/fifo-paper.txt" 100

# ------------------------- a command that exits in the middle of the second line
E2E_ALT_SCREEN=off start_program 80 24 --printer-command "head -c 150 >$(printf '%q' "$E2E_ROOT/command-paper.txt")" \
  --time 12:34:56
fight 4
check "command: the fault came within four exchanges" test "$FOUGHT" -lt 4
ended_with_fault "command gone" "Device Fault" "$E2E_ROOT/command-paper.txt" 150

# --------------- the record file reaches the process's file size limit
# 1024 bytes: 27 bytes into the line of the 13th exchange, so the program
# itself is cut off in the middle of writing a line.
REAL_TARNWICK=$TARNWICK
cat >"$E2E_ROOT/limited.sh" <<LIMITED
#!/bin/bash
[ "\${IGNORE_XFSZ:-0}" = 1 ] && trap '' XFSZ
ulimit -f 1
exec $(printf '%q' "$REAL_TARNWICK") "\$@"
LIMITED
chmod +x "$E2E_ROOT/limited.sh"
TARNWICK=$E2E_ROOT/limited.sh

# With the signal of the limit ignored by whoever started the program. The
# journal, which the same limit would stop (and remove) first, is off here:
# this is about the record.
export IGNORE_XFSZ=1
E2E_ALT_SCREEN=off start_program 80 24 --printer record.txt --time 12:34:56 --no-journal
fight $EXCHANGES
expect_eq "size limit: the fault came at the 13th exchange" "$FOUGHT" 12
ended_with_fault "size limit, signal ignored" "Out of Paper" "$RUN_DIR/record.txt" 1024

# As a shell leaves it: the limit's signal would end the program at once,
# with the terminal left raw, unless the program takes care of it.
export IGNORE_XFSZ=0
E2E_ALT_SCREEN=off start_program 80 24 --printer record.txt --time 12:34:56 --no-journal
fight $EXCHANGES
ended_with_fault "size limit" "Out of Paper" "$RUN_DIR/record.txt" 1024
TARNWICK=$REAL_TARNWICK

finish
