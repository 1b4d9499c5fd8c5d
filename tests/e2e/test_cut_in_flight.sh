#!/bin/bash
# A byte in flight: the program killed between writing a character of the
# record to a command and journaling it, with answers taken back typed
# ahead, so that the record resumed goes otherwise there. The command
# prints only at the end of its input, as a spooler does. The second
# exchange's line (its range answer taken back) and the defeat line after
# it are cut at chosen characters; the paper, read with its withdrawals,
# must say the record of the answers that stand, every figure as shown.
# Then a resume to a new file after which an answer is taken back whose
# line the old file holds: the old file keeps it and the new one names it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"
. "$(dirname "$0")/paper_lib.sh"

if ! command -v strace >/dev/null 2>&1; then
  echo "FAIL: strace is not installed" >&2
  exit 1
fi

E2E_ALT_SCREEN=off
TIME=10:20:30.40
CTRL_Z=$'\x1a'
# The results of the second exchange, on past the defeat, four answers
# taken back to the favoured weapon question, answered otherwise, results, E.
BURST="x  ${CTRL_Z}${CTRL_Z}${CTRL_Z}${CTRL_Z}nxe"
export SPOOL_HELD SPOOL_PAPER
SPOOLER='cat > "$SPOOL_HELD" && cat "$SPOOL_HELD" >> "$SPOOL_PAPER"'

# Title, a record, the two sides, up to the exchange question.
set_up() {
  begin_battle y
  set_up_side 1 "Hill" 90 i o n u
  set_up_side 2 "Vale" 40 c c y m
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
}

up_to_second_results() {
  set_up
  send_text d1uy
  check "$CTX: results prompt" wait_last "$RESULTS"
  send_text xx
  check "$CTX: exchange question again" wait_last "$Q_EXCHANGE"
  send_text d1uy
  check "$CTX: second results prompt" wait_last "$RESULTS"
}

# The record of the answers that stand, from a file cut back.
CTX="reference"
start_program 80 25 --printer ref.txt --time "$TIME" --no-journal
up_to_second_results
send_text "$BURST"
expect_eq "$CTX: ended by E" "$(wait_exit 20)" 0
REFERENCE=$E2E_ROOT/reference.txt
tr -d '\r' <"$RUN_DIR/ref.txt" >"$REFERENCE"
check "$CTX: the answer given again leaves side 2 standing" test "$(grep -c '' "$REFERENCE")" == 3

# A journal cut off at the second results prompt, the spooler's paper with it.
CTX="cut off at the second results prompt"
BASE=$E2E_ROOT/base
SPOOL_HELD=$E2E_ROOT/held SPOOL_PAPER=$BASE/paper.txt
mkdir -p "$BASE"
start_program 80 25 --printer-command "$SPOOLER" --time "$TIME" --journal-dir "$BASE/journals"
up_to_second_results
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
check "$CTX: the spooler printed the heading and the first line" \
  poll_until 5 0.02 '[ "$(grep -c "" "$SPOOL_PAPER" 2>/dev/null)" == 2 ]'

# A copy of that folder, in a folder of its own, with the spooler's paper.
copy_of_base() {
  rm -rf "$1"
  cp -a "$BASE" "$1"
}

# The resume played through with the burst, its journal's writes traced.
CTX="uncut"
copy_of_base "$E2E_ROOT/uncut"
SPOOL_PAPER=$E2E_ROOT/uncut/paper.txt
JOURNAL=$(journals_in "$E2E_ROOT/uncut/journals")
TRACE=$E2E_ROOT/uncut/writes.txt
# A leak check cannot run under a tracer: this run ends by itself.
cat >"$E2E_ROOT/tracer.sh" <<TRACER
#!/bin/bash
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec strace -f -qq -o $(q "$TRACE") -s 400 -P $(q "$JOURNAL") -e trace=write -- $(q "$TARNWICK") "\$@"
TRACER
chmod +x "$E2E_ROOT/tracer.sh"
TARNWICK=$E2E_ROOT/tracer.sh start_program 80 25 --resume --journal-dir "$E2E_ROOT/uncut/journals"
check "$CTX: resumed at the results prompt" wait_last "$RESULTS"
send_text "$BURST"
expect_eq "$CTX: ended by E" "$(wait_exit 20)" 0
check "$CTX: the spooler printed" poll_until 5 0.02 'grep -q "^Withdrawn: " "$SPOOL_PAPER"'
UNCUT=$(tr -d '\r' <"$SPOOL_PAPER")
check "$CTX: the paper withdraws the second line and the defeat" \
  grep -q '^Withdrawn: \[ 2\], Side 2 is defeated\.$' <(tr -d '\r' <"$SPOOL_PAPER")
check "$CTX: the paper reads as the record that stands" cmp <(paper_as_read "$SPOOL_PAPER") "$REFERENCE"
# The stream offset where the old second line first differs from the one
# that stands, and where the defeat line begins.
REF_TEXT=$(cat "$REFERENCE")
common=0
while [ "${UNCUT:common:1}" == "${REF_TEXT:common:1}" ]; do common=$((common + 1)); done
OLD=$(tr -d '\r' <"$BASE/paper.txt" | wc -c)
lines_before() { printf '%s' "${UNCUT:0:$1}" | tr -cd '\n' | wc -c; }
# A stream offset counts the CR of each line the text above dropped.
DIFFERS=$((common + $(lines_before "$common")))
defeat=${UNCUT%%Side 2 is defeated.*}
DEFEAT=$((${#defeat} + $(lines_before "${#defeat}")))
# The Nth write to the journal, counted from the resume's first, that notes
# the record delivered up to OFFSET.
write_noting() {
  grep -n "^[0-9]* *write([0-9]*, \"delivered $1 " "$TRACE" | head -n 1 | cut -d: -f1
}

# CUT: the offset of the character in flight (written to the command, its
# note not yet made), then what the paper must show from the line it is in.
run_cut() {
  local offset=$1 shows=$2 n
  CTX="in flight at stream offset $offset"
  n=$(write_noting $((offset + 1)))
  check "$CTX: the write that notes it was traced" test -n "$n"
  copy_of_base "$E2E_ROOT/cut-$offset"
  SPOOL_PAPER=$E2E_ROOT/cut-$offset/paper.txt
  local journal
  journal=$(journals_in "$E2E_ROOT/cut-$offset/journals")
  cat >"$E2E_ROOT/cutter.sh" <<CUTTER
#!/bin/bash
exec strace -f -qq -o /dev/null -P $(q "$journal") -e trace=write -e inject=write:signal=KILL:when=$n \
  -- $(q "$TARNWICK") "\$@"
CUTTER
  chmod +x "$E2E_ROOT/cutter.sh"
  TARNWICK=$E2E_ROOT/cutter.sh start_program 80 25 --resume --journal-dir "$E2E_ROOT/cut-$offset/journals"
  check "$CTX: resumed at the results prompt" wait_last "$RESULTS"
  send_text "$BURST"
  expect_eq "$CTX: killed at the write" "$(wait_exit 20)" 137
  check "$CTX: the spooler printed the character in flight" \
    poll_until 5 0.02 '[ "$(tr -d "\r" <"$SPOOL_PAPER" | wc -c)" -gt $((offset - $(lines_before "$offset"))) ]'
  start_program 80 25 --resume --journal-dir "$E2E_ROOT/cut-$offset/journals"
  expect_eq "$CTX: the resume ends with the E typed ahead" "$(wait_exit 20)" 0
  check "$CTX: the second spooler printed" poll_until 5 0.02 'grep -q "^Withdrawn: " "$SPOOL_PAPER"'
  check "$CTX: the paper shows $(printf '%q' "$shows")" grep -qF -- "$shows" <(tr -d '\r' <"$SPOOL_PAPER")
  check "$CTX: the paper reads as the record that stands" cmp <(paper_as_read "$SPOOL_PAPER") "$REFERENCE"
}

# The figure taken back: its first differing character in flight, the
# line ended and withdrawn before the one that stands.
run_cut "$DIFFERS" "$(printf '%s\nWithdrawn: [ 2]' "$(printf '%s' "${UNCUT:0:common+1}" | tail -n 1)")"
# The defeat line's first character in flight, then its first three out
# and the fourth in flight: each part on a line of its own, named.
run_cut "$DEFEAT" $'S\nWithdrawn: [ 2], S'
run_cut $((DEFEAT + 3)) $'Side\nWithdrawn: [ 2], Side'

# ---------------------- a new destination, then an answer taken back on it
# The old file, still as the battle left it, gives up the record: the new
# one holds all of it, and the answer taken back later is cut back there.
CTX="resumed to a new file, then taken back"
J=$E2E_ROOT/journals-new
start_program 80 25 --printer rec.txt --time "$TIME" --journal-dir "$J"
OLD_FILE=$RUN_DIR/rec.txt
set_up
send_text d1uyx
check "$CTX: end question" wait_last "$END_QUESTION"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
HEADING=$(sed -n 1p "$OLD_FILE" | tr -d '\r')
start_program 80 25 --resume --journal-dir "$J" --printer "$E2E_ROOT/new.txt"
check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
send_keys C-z C-z C-z C-z
check "$CTX: back at the attacker question" wait_last "$Q_ATTACKER"
send_text 2uyx
check "$CTX: end question" wait_last "$END_QUESTION"
send_text e
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the old file holds nothing of the battle" test ! -s "$OLD_FILE"
expect_eq "$CTX: the new file holds the heading" "$(sed -n 1p "$E2E_ROOT/new.txt" | tr -d '\r')" "$HEADING"
check "$CTX: then the line that stands, and nothing else" \
  test "$(grep -c '' "$E2E_ROOT/new.txt")" == 2 -a -z "$(grep Withdrawn "$E2E_ROOT/new.txt")"

finish
