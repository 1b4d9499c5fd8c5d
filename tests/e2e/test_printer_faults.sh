#!/bin/bash
# A printed record whose destination fails: the first line sent fails, the
# program shows "<message> at address XXXX:XXXX" on a new line, writes the
# same line on stderr, then where the record was going and the two ways on,
# ends with status 1 and gives the terminal back.
. "$(dirname "$0")/lib.sh"

# The lines after the fault's on stderr, for a record going to DEST and a
# journal in the folder JOURNALS.
expected_hint() {
  printf '%s\n' "tarnwick: the record was going to $1" \
    "tarnwick: mend it and go on with: tarnwick --resume --journal-dir $2" \
    "tarnwick: or send the rest elsewhere: tarnwick --resume --journal-dir $2 --printer PATH"
}

# Drives a battle with a record up to the first record line that fails:
# the heading, or (when a command took the heading before it ended) the
# line of the first exchange.
fail_on_record() {
  local what=$1 message=$2 limit=$3 destination=$4
  shift 4
  # A folder of its own: the battle a fault leaves unfinished is not offered
  # to the next case.
  JOURNALS=$E2E_ROOT/journals-$((E2E_RUNS + 1))
  E2E_ALT_SCREEN=off start_program 80 24 --journal-dir "$JOURNALS" "$@"
  check "$what: title" wait_for "Tarnwick"
  # A folder that was there at the start and goes before the record begins.
  if [ -n "${GONE_AT_TITLE:-}" ]; then rm -rf "$GONE_AT_TITLE"; fi
  send_keys z y
  check "$what: set-up" wait_for "Name side 1"
  send_text "Northmen"
  send_keys Enter
  send_text "100"
  send_keys Enter c c y m
  check "$what: side 2" wait_for "Name side 2"
  send_text "Southmen"
  send_keys Enter
  send_text "200"
  send_keys Enter i o n p
  local i
  for ((i = 0; i < limit * 20; i++)); do
    screen_text | grep -q " at address " && break
    if screen_text | grep -qF "Is the attack D)istant or C)lose?"; then
      send_keys d 1 u y
      wait_for "Strike any key for results..." && send_keys x
      break
    fi
    sleep 0.05
  done
  expect_fault_end "$what" "$message" "$limit"
  expect_eq "$what: where the record was going and the ways on" "$(stderr_text | tail -n +2)" \
    "$(expected_hint "$destination" "$JOURNALS")"
}

mkdir -p "$E2E_ROOT/going/dir"
GONE_AT_TITLE=$E2E_ROOT/going fail_on_record "folder gone after the start" "Device Unavailable" 10 \
  "$E2E_ROOT/going/dir/record.txt" --printer "$E2E_ROOT/going/dir/record.txt"
fail_on_record "no room" "Out of Paper" 10 /dev/full --printer /dev/full

mkfifo "$E2E_ROOT/unread-fifo"
fail_on_record "nobody reads" "Device Timeout" 30 "$E2E_ROOT/unread-fifo" --printer "$E2E_ROOT/unread-fifo"

fail_on_record "command gone" "Device Fault" 10 "the command 'exit 0'" --printer-command 'exit 0'

# Without a journal there is nothing to resume, and stderr says so.
E2E_ALT_SCREEN=off start_program 80 24 --no-journal --printer /dev/full
check "no journal: title" wait_for "Tarnwick"
send_keys z y
check "no journal: set-up" wait_for "Name side 1"
send_text "N"
send_keys Enter
send_text "1"
send_keys Enter c c y m
check "no journal: side 2" wait_for "Name side 2"
send_text "S"
send_keys Enter
send_text "2"
send_keys Enter i o n p
expect_fault_end "no journal" "Out of Paper"
expect_eq "no journal: the record's destination, and no way on" "$(stderr_text | tail -n +2)" \
  "tarnwick: the record was going to /dev/full; the battle was not journaled and cannot be resumed"

finish
