#!/bin/bash
# A printed record whose destination fails: the first line sent fails, the
# program shows "<message> at address XXXX:XXXX" on a new line, writes the
# same line on stderr, ends with status 1 and gives the terminal back.
. "$(dirname "$0")/lib.sh"

# Drives a battle with a record up to the first record line that fails:
# the heading, or (when a command took the heading before it ended) the
# line of the first exchange.
fail_on_record() {
  local what=$1 message=$2 limit=$3
  shift 3
  E2E_ALT_SCREEN=off start_program 80 24 "$@"
  check "$what: title" wait_for "Tarnwick"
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
}

fail_on_record "missing directory" "Device Unavailable" 10 --printer "$E2E_ROOT/no/such/dir/record.txt"
fail_on_record "no room" "Out of Paper" 10 --printer /dev/full

mkfifo "$E2E_ROOT/unread-fifo"
fail_on_record "nobody reads" "Device Timeout" 30 --printer "$E2E_ROOT/unread-fifo"

fail_on_record "command gone" "Device Fault" 10 --printer-command 'exit 0'

finish
