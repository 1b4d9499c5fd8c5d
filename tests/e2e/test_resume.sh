#!/bin/bash
# A battle cut off at any moment goes on with --resume exactly where it was.
#
# One scripted battle (two battles in fact: a defeat, then a restart) is
# fought once uninterrupted for the reference record and screens, then
# fought again with SIGKILL at many points, each followed by --resume: the
# screen and its caret must come back as they were, and the record must end
# byte for byte as the reference, every character once. Then the printer is
# cut off in the middle of a record line (a FIFO that takes no more, a file
# at its size limit, a command that stops reading) and the rest of the
# record goes to the same or a new destination; journals that cannot be
# resumed are refused without touching the terminal or the journal folder;
# and the journal's folder, modes and ends.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"
. "$(dirname "$0")/paper_lib.sh"
. "$(dirname "$0")/battle_lib.sh"

E2E_ALT_SCREEN=off # the last screen stays readable after the program ends
TIME=23:59:59.50
VERSION=$("$TARNWICK" --version | awk 'NR == 1 { print $2 }')
HOLDER_SOCKET="$E2E_SOCKET-holder"
holder() { tmux -L "$HOLDER_SOCKET" "$@"; }
CMD_PID=$E2E_ROOT/command.pid # a record command the test stops and lets go again
resume_cleanup() {
  holder kill-server >/dev/null 2>&1
  if [ -s "$CMD_PID" ] && [ ! -e "$CMD_PID.done" ]; then kill -KILL "$(cat "$CMD_PID")" 2>/dev/null; fi
  e2e_cleanup
}
trap resume_cleanup EXIT

# ------------------------------------------------------------------ helpers

# The program is held back until the test captures all it writes, so the
# caret shapes it sets from its very first screen are seen. E2E_FSIZE, when
# set, is the file size limit (ulimit -f) it runs under. A limit of 0 would
# keep the file of standard error empty too: with E2E_STDERR_PIPE set, it
# goes through a pipe to a cat started before the limit (which may write it
# a moment after the program has ended: wait for it with stderr_arrived).
GATE=$E2E_ROOT/gate.sh
cat >"$GATE" <<GATE
#!/bin/bash
[ -n "\${E2E_STDERR_PIPE:-}" ] && exec 2> >(exec cat >&2)
[ -n "\${E2E_FSIZE:-}" ] && ulimit -f "\$E2E_FSIZE"
for ((i = 0; i < 200; i++)); do
  [ -e go ] && exec $(printf '%q' "$TARNWICK") "\$@"
  sleep 0.05
done
echo "the gate never opened" >&2
exit 99
GATE
chmod +x "$GATE"

stderr_arrived() { poll_until 5 0.02 '[ -s "$RUN_DIR/stderr" ]'; }

start_gated() {
  TARNWICK=$GATE start_program "$@"
  capture_output
  : >"$RUN_DIR/go"
}

# The caret shape last set (the N of ESC [ N SP q: 4 underline, 2 block), ""
# when none was.
caret_shape() { grep -ao $'\e\\[[0-9] q' "$RUN_DIR/output.raw" 2>/dev/null | tail -1 | tr -dc 0-9; }
has_shapes() { tput -T "$(e2e_term)" Ss >/dev/null 2>&1; }

# Conditions for poll_until: the screen as a step waits for it.
row_is() { [ "$(screen_row "$1")" == "$2" ]; }
last_is() { [ "$(last_line)" == "$1" ]; }
entry_is() { caret_row_reads "$1"; }
faulted() { screen_text | grep -q " at address "; }

# A line entry's row: the prompt padded to 26 columns, "->? " and the text.
entry_row() { printf '%-26s->? %s' "$1" "${2:-}" | sed 's/ *$//'; }

# Files, sizes, modes and times under the given folders, to show that
# nothing was changed.
listing() { find "$@" -printf '%p %s %m %T@\n' 2>/dev/null | sort; }
last_record() { tail -n 1 "$1" | cut -d' ' -f1; }
last_delivered() { grep -h '^delivered ' "$1" | tail -n 1 | cut -d' ' -f2; }

# CRC-32 of a string as 8 lowercase hex digits, from gzip's trailer.
crc32_of() {
  printf '%s' "$1" | gzip -c | tail -c 8 | head -c 4 | od -An -tx1 |
    awk '{ for (i = NF; i >= 1; i--) printf "%s", $i; print "" }'
}

# ------------------------------------------------------------ the battle
# Each step waits for a screen, then acts: both are shell code. The steps
# are named so that a run can stop at one, be killed there and go on from it.
STEP_NAMES=()
STEP_WAITS=()
STEP_DOS=()
step() {
  STEP_NAMES+=("$1")
  STEP_WAITS+=("$2")
  STEP_DOS+=("$3")
}

title_steps() {
  step "$1 title" "row_is 10 $(q "$(at_column 20 Tarnwick)")" "send_keys Space"
  step "$1 record question" "row_is 1 $(q "$Q_RECORD")" "send_keys $2"
}

# At the entry PROMPT reading SHOWN: type TEXT (may be empty), then KEYS.
entry_step() {
  local name=$1 prompt=$2 shown=$3 text=$4
  shift 4
  local act=""
  [ -n "$text" ] && act="send_text $(q "$text")"
  [ $# -gt 0 ] && act+="${act:+; }send_keys $*"
  step "$name" "entry_is $(q "$(entry_row "$prompt" "$shown")")" "$act"
}

unit_steps() {
  step "$1 type" "last_is $(q "$Q_TYPE")" "send_keys $2"
  step "$1 order" "last_is $(q "$Q_ORDER")" "send_keys $3"
  step "$1 shield" "last_is $(q "$Q_SHIELD")" "send_keys $4"
  step "$1 armour" "last_is $(q "$Q_ARMOUR")" "send_keys $5"
}

# X, then pairs of a question and its key.
close_steps() {
  local x=$1
  shift
  step "$x kind" "last_is $(q "$Q_EXCHANGE")" "send_keys c"
  while [ $# -ge 2 ]; do
    step "$x '$1'" "last_is $(q "$1")" "send_keys $2"
    shift 2
  done
  step "$x results" "last_is $(q "$RESULTS")" "send_keys Enter"
}

distant_steps() {
  step "$1 kind" "last_is $(q "$Q_EXCHANGE")" "send_keys d"
  step "$1 attacker" "row_is 2 $(q "$Q_ATTACKER")" "send_keys $2"
  step "$1 range" "row_is 4 $(q "$Q_RANGE")" "send_keys $3"
  step "$1 weapon" "row_is 5 $(q "$Q_WEAPON")" "send_keys $4"
  step "$1 results" "row_is 9 $(q "$RESULTS")" "send_keys Enter"
}

summary_step() { step "$1 summary" "row_is 15 $(q "$END_QUESTION")" "send_keys $2"; }

# The battles of test_record.sh, seeded from $TIME: the first ends in a
# defeat at its fourth exchange, the second is ended with E. The names are
# typed with the entry's own keys, so that some kill points fall in the
# middle of an entry, one of them in insert mode.
SPEAR="Long spear ->"
CHARGE="Charge ->"
GENERAL="With general ->"
REAR="Attacking rear ->"
NAME1="Name side 1"
NAME2="Name side 2"
SIZE="Enter size of force"

title_steps b1 y
entry_step "b1 side 1 name" "$NAME1" "" "Scouts" Enter
entry_step "b1 side 1 size" "$SIZE" "" "12"
entry_step "b1 side 1 size half typed" "$SIZE" "12" ".5" Enter
unit_steps "b1 side 1" i o n u
entry_step "b1 side 2 name" "$NAME2" "" "Host the West" Left Left Left Left Left Left Left Left IC
entry_step "b1 side 2 name before insertion" "$NAME2" "Host the West" "of "
entry_step "b1 side 2 name in insert mode" "$NAME2" "Host of the West" "" End Enter
entry_step "b1 side 2 size" "$SIZE" "" "400" Enter
unit_steps "b1 side 2" c c y m
close_steps "b1 x1" "$SPEAR" 2 "$CHARGE" N "$GENERAL" 1 "$REAR" N
summary_step "b1 x1" x
distant_steps "b1 x2" 1 b n
summary_step "b1 x2" x
close_steps "b1 x3" "$SPEAR" n "$CHARGE" B "$GENERAL" N "$REAR" 1
summary_step "b1 x3" x
distant_steps "b1 x4" 2 U Y
step "b1 x4 defeat" "row_is 16 $(q "$CONTINUE") && row_is 13 'Side 1 is defeated.'" "send_keys x"
title_steps b2 Y
entry_step "b2 side 1 name" "$NAME1" "" "Companions of"
entry_step "b2 side 1 name half typed" "$NAME1" "Companions of" " the Silver Oak" Enter
entry_step "b2 side 1 size" "$SIZE" "" "300" Enter
unit_steps "b2 side 1" c c y p
entry_step "b2 side 2 name" "$NAME2" "" "Marsh Folk" Enter
entry_step "b2 side 2 size" "$SIZE" "" "80.5" Enter
unit_steps "b2 side 2" i o y u
distant_steps "b2 x1" 1 u N
summary_step "b2 x1" x
close_steps "b2 x2" "$SPEAR" 1 "$CHARGE" 2 "$GENERAL" n "$REAR" 1
summary_step "b2 x2" E

step_index() {
  local i
  for i in "${!STEP_NAMES[@]}"; do
    if [ "${STEP_NAMES[$i]}" == "$1" ]; then
      echo "$i"
      return 0
    fi
  done
  echo "no step named '$1'" >&2
  return 1
}

# Until step I's screen holds, or also (with a second argument) a fault's.
await_step() {
  local i=$1 extra=${2:-}
  poll_until 10 0.02 "${extra:+$extra || }${STEP_WAITS[$i]}" && return 0
  fail "$CTX: the screen of step '${STEP_NAMES[$i]}'"
  screen_text | sed 's/^/    /' >&2
  return 1
}

# Waits for step NAME's screen: every key before it has been taken.
arrive() {
  local i
  i=$(step_index "$1") || return 1
  await_step "$i"
}

# Plays the steps from FROM up to UNTIL (not included; "" for all the rest).
# Stops at the first screen that does not come.
play() {
  local from until=${#STEP_NAMES[@]} i
  from=$(step_index "$1") || return 1
  if [ -n "${2:-}" ]; then until=$(step_index "$2") || return 1; fi
  for ((i = from; i < until; i++)); do
    await_step "$i" || return 1
    eval "${STEP_DOS[$i]}"
  done
}

# Plays the steps from FROM until a fault ends the program.
play_until_fault() {
  local from i
  from=$(step_index "$1") || return 1
  for ((i = from; i < ${#STEP_NAMES[@]}; i++)); do
    await_step "$i" faulted || return 1
    if faulted; then
      FAULT_STEP=${STEP_NAMES[$i]}
      return 0
    fi
    eval "${STEP_DOS[$i]}"
  done
  fail "$CTX: no fault came"
  return 1
}

# SIGKILL now, then --resume with ARGS: the screen, the caret's place, its
# visibility and its shape must be as they were before the kill.
kill_and_resume() {
  local what=$1
  shift
  local screen caret visible shape
  screen=$(screen_now)
  caret=$(cursor_position)
  visible=$(cursor_visible)
  shape=$(caret_shape)
  kill -KILL "$(program_pid)"
  expect_eq "$what: killed" "$(wait_exit)" 137
  start_gated 80 25 --resume "$@"
  check "$what: the screen as it was" wait_screen "$screen"
  poll_until 2 0.02 '[ "$(cursor_position)" == "$caret" ] && [ "$(cursor_visible)" == "$visible" ] &&
    { [ "$visible" != 1 ] || [ "$(caret_shape)" == "$shape" ]; }'
  expect_eq "$what: the caret's place ($caret)" "$(cursor_position)" "$caret"
  expect_eq "$what: the caret's visibility" "$(cursor_visible)" "$visible"
  [ "$visible" == 1 ] && expect_eq "$what: the caret's shape (${shape:-none})" "$(caret_shape)" "$shape"
  return 0
}

# Bytes from the start of the reference record to the end of its line N,
# plus EXTRA more: a place in the middle of line N + 1 when EXTRA > 0.
offset_after_line() { echo $(($(head -n "$1" "$REFERENCE" | wc -c) + $2)); }

# ------------------------------------------------------- the reference run
CTX="reference"
start_gated 80 25 --printer record.txt --time "$TIME"
play "b1 title" "b2 x2 summary"
arrive "b2 x2 summary"
REF_LAST_SCREEN=$(screen_now)
play "b2 x2 summary"
expect_eq "reference: ended by E" "$(wait_exit)" 0
REF_EXIT_SCREEN=$(screen_now)
REFERENCE=$E2E_ROOT/reference.txt
cp "$RUN_DIR/record.txt" "$REFERENCE"
expect_eq "reference: a record of 10 lines" "$(wc -l <"$REFERENCE")" 10
expect_eq "reference: nothing on stderr" "$(stderr_text)" ""
REF_JOURNAL=$(journals_in "$XDG_STATE_HOME/tarnwick")
expect_eq "reference: its journal ends finished" "$(last_record "$REF_JOURNAL")" finished

# --------------------------------------- killed at many points and resumed
# One journal resumed again and again, each time from another directory.
CTX="killed and resumed"
KILL_POINTS=("b1 title" "b1 record question" "b1 side 1 size half typed" "b1 side 2 name in insert mode"
  "b1 side 2 shield" "b1 x1 '$CHARGE'" "b1 x2 summary" "b1 x3 results" "b1 x4 defeat" "b2 title"
  "b2 record question" "b2 side 1 name half typed" "b2 x1 range" "b2 x2 summary")
start_gated 80 25 --printer record.txt --time "$TIME"
CHAIN_RECORD=$RUN_DIR/record.txt
CHAIN_JOURNAL=""
from="b1 title"
chain_ok=1
for point in "${KILL_POINTS[@]}"; do
  if ! play "$from" "$point" || ! arrive "$point"; then
    chain_ok=0
    break
  fi
  case $point in
    # Right after the summary's line was printed.
    "b1 x2 summary") check "the line of exchange 2 printed before the kill" \
      poll_until 5 0.02 'cmp -s "$CHAIN_RECORD" <(head -n 3 "$REFERENCE")' ;;
    "b1 x4 defeat") check "the defeat printed before the kill" \
      poll_until 5 0.02 'cmp -s "$CHAIN_RECORD" <(head -n 6 "$REFERENCE")' ;;
  esac
  [ -z "$CHAIN_JOURNAL" ] && CHAIN_JOURNAL=$(journals_in "$XDG_STATE_HOME/tarnwick" | grep -vxF "$REF_JOURNAL")
  kill_and_resume "killed at '$point'"
  if [ "$point" == "b1 side 2 name in insert mode" ] && has_shapes; then
    expect_eq "insert mode after the resume: a block caret" "$(caret_shape)" 2
  fi
  from=$point
done
if [ "$chain_ok" == 1 ]; then
  arrive "b2 x2 summary"
  expect_eq "resumed: the last summary as in the reference" "$(screen_now)" "$REF_LAST_SCREEN"
  play "b2 x2 summary"
  expect_eq "resumed: ended by E" "$(wait_exit)" 0
  expect_eq "resumed: the screen at the end as in the reference" "$(screen_now)" "$REF_EXIT_SCREEN"
fi
check "resumed 14 times: the record byte for byte as the reference" cmp "$CHAIN_RECORD" "$REFERENCE"
expect_eq "resumed: nothing on stderr" "$(stderr_text)" ""
expect_eq "resumed: one journal for the whole battle" \
  "$(journals_in "$XDG_STATE_HOME/tarnwick" | wc -l)" 2
expect_eq "resumed: the journal ends finished" "$(last_record "$CHAIN_JOURNAL")" finished

# Killed between writing bytes to the record file and journaling them: the
# journal's last delivered record (a file's count comes at each line end) is
# taken away, as if it had never been written. The file tells that the bytes
# got in, so they are not printed again.
CTX="killed between a byte and its record"
J=$E2E_ROOT/journals-window
start_gated 80 25 --printer record.txt --time "$TIME" --journal-dir "$J"
WINDOW_RECORD=$RUN_DIR/record.txt
play "b1 title" "b1 x2 summary"
arrive "b1 x2 summary"
check "$CTX: exchange 2's line printed" poll_until 5 0.02 'cmp -s "$WINDOW_RECORD" <(head -n 3 "$REFERENCE")'
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
W=$(journals_in "$J")
check "$CTX: a journal to change" test -f "$W"
edited=$(tac "$W" | awk '!done && /^delivered / { done = 1; next } 1' | tac) && printf '%s\n' "$edited" >"$W"
expect_eq "$CTX: the journal a line behind the file" "$(last_delivered "$W")" "$(offset_after_line 2 0)"
start_gated 80 25 --resume --journal-dir "$J"
play "b1 x2 summary"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the record byte for byte as the reference" cmp "$WINDOW_RECORD" "$REFERENCE"

# ------------------------------------------- cut off inside a record line
# A FIFO whose buffer is filled up to CAP bytes short of full: the program
# writes CAP bytes, in the middle of the line of exchange 2, and then waits
# for the printer to take more. Killed while it waits, and resumed with a
# new destination: whether the byte it was writing went nothing proves, so
# the new one withdraws that line's part and prints the line whole. Left to
# time out instead, the fault proves it did not, and the new one gets
# exactly the rest.
PIPE_BUFFER=65536
FIFO=$E2E_ROOT/printer.fifo
mkfifo "$FIFO"
CAP=$(offset_after_line 2 30)

# Starts a battle printing to the FIFO and plays it up to exchange 2's
# results, until the program has written CAP bytes and waits.
fight_into_full_fifo() {
  local journals=$1
  start_gated 80 25 --printer "$FIFO" --time "$TIME" --journal-dir "$journals"
  # Opened here, after the tmux server started, so that only the test holds it.
  exec 3<>"$FIFO"
  timeout 5 head -c $((PIPE_BUFFER - CAP)) /dev/zero >&3
  expect_eq "$CTX: the FIFO filled" "$?" 0
  play "b1 title" "b1 x2 summary"
  check "$CTX: $CAP bytes delivered, then the printer waits" \
    poll_until 4 0.02 '[ "$(last_delivered "$(journals_in "$journals")")" == "$CAP" ]'
}

# What the program put in the FIFO, to FILE; closes the FIFO.
empty_fifo() {
  timeout 5 head -c "$PIPE_BUFFER" <&3 | tail -c +$((PIPE_BUFFER - CAP + 1)) >"$1"
  exec 3<&-
  expect_eq "$CTX: the FIFO holds $CAP bytes of the record" "$(wc -c <"$1")" "$CAP"
}

CTX="FIFO killed mid-line"
J=$E2E_ROOT/journals-fifo
fight_into_full_fifo "$J"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
empty_fifo "$E2E_ROOT/fifo-paper.txt"
start_gated 80 25 --resume --journal-dir "$J" --printer rest.txt
REST=$RUN_DIR/rest.txt
# Killed once more: a resume with no destination named goes on with the new one.
play "b1 x2 summary" "b1 x4 kind"
arrive "b1 x4 kind"
kill_and_resume "$CTX, then killed after exchange 3" --journal-dir "$J"
play "b1 x4 kind"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the new file ends the line and withdraws it" \
  test "$(head -n 2 "$REST" | tr -d '\r')" == "$(printf '\nWithdrawn: [ 2]')"
check "$CTX: the FIFO's bytes and the new file's read as the record" \
  cmp <(cat "$E2E_ROOT/fifo-paper.txt" "$REST" >"$E2E_ROOT/fifo-all.txt" && paper_as_read "$E2E_ROOT/fifo-all.txt") \
  <(tr -d '\r' <"$REFERENCE")

# The same, left to time out: "Device Timeout", then a record command as
# the new destination.
CTX="FIFO timed out mid-line"
J=$E2E_ROOT/journals-timeout
fight_into_full_fifo "$J"
expect_fault_end "$CTX" "Device Timeout" 10
empty_fifo "$E2E_ROOT/timeout-paper.txt"
FIXED=$E2E_ROOT/fixed-after-timeout.txt
start_gated 80 25 --resume --journal-dir "$J" --printer-command "cat >> $(q "$FIXED")"
play "b1 x2 summary"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the FIFO's bytes and the command's make the record" \
  cmp <(cat "$E2E_ROOT/timeout-paper.txt" "$FIXED") "$REFERENCE"

# A record file that reaches the size limit in the middle of exchange 3's
# line ("Out of Paper"), resumed with the limit lifted, to the same file.
# The file holds an earlier record first: our bytes are appended to it.
# The limit is far above the record so that the journal stays below it.
CTX="file at its size limit"
J=$E2E_ROOT/journals-limit
LIMIT_KIB=64
CAP=$(offset_after_line 3 25)
PAPER=$E2E_ROOT/limited-record.txt
head -c $((LIMIT_KIB * 1024 - CAP)) /dev/zero | tr '\0' '#' >"$PAPER"
cp "$PAPER" "$E2E_ROOT/earlier-record.txt"
export E2E_FSIZE=$LIMIT_KIB
start_gated 80 25 --printer "$PAPER" --time "$TIME" --journal-dir "$J"
unset E2E_FSIZE
play "b1 title" "b1 x3 summary"
expect_fault_end "$CTX" "Out of Paper"
expect_eq "$CTX: the file at the limit" "$(wc -c <"$PAPER")" $((LIMIT_KIB * 1024))
# A file's count comes at each line end: the file itself tells the rest.
expect_eq "$CTX: the journal's count" "$(last_delivered "$(journals_in "$J")")" "$(offset_after_line 3 0)"
start_gated 80 25 --resume --journal-dir "$J"
play "b1 x3 summary"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the earlier record, then ours, every byte once" \
  cmp "$PAPER" <(cat "$E2E_ROOT/earlier-record.txt" "$REFERENCE")

# A record command that has taken CAP bytes and stops reading: the rest of
# what the program sent waits in the pipe when the program is killed. The
# command then takes it all; a resume to a new file must add only what the
# command was never sent.
CTX="command stopped reading"
J=$E2E_ROOT/journals-command
CAP=$(offset_after_line 1 40)
TAKEN=$E2E_ROOT/command-paper.txt
start_gated 80 25 --time "$TIME" --journal-dir "$J" --printer-command \
  "head -c $CAP >$(q "$TAKEN"); echo \$\$ >$(q "$CMD_PID"); kill -STOP \$\$; cat >>$(q "$TAKEN"); : >$(q "$CMD_PID.done")"
play "b1 title" "b1 x3 kind"
arrive "b1 x3 kind"
check "$CTX: the command stopped" wait_file "$CMD_PID" 5
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
kill -CONT "$(cat "$CMD_PID")"
check "$CTX: the command took the rest of its pipe" wait_file "$CMD_PID.done" 5
check "$CTX: more than the $CAP bytes were in the pipe" test "$(wc -c <"$TAKEN")" -gt "$CAP"
start_gated 80 25 --resume --journal-dir "$J" --printer rest.txt
REST=$RUN_DIR/rest.txt
play "b1 x3 kind"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the command's bytes and the new file's make the record" cmp <(cat "$TAKEN" "$REST") "$REFERENCE"

# A record command that fails, mended and resumed with a new destination:
# what the failed command never took must reach the new one, once. Each
# case: the message, the failed command, what it printed (a file, or "-"
# for nothing), and the new destination's option.
# "Device Unavailable": the command cannot be run, so it took nothing (its
# first word is the shell's exec, which the check at start lets through).
# "Device Fault": the command reads 100 bytes, 31 into the first exchange's
# line, one at a time, and stops; its shell lingers a moment, so the rest of
# the line waits in the pipe, unread, when the next line finds the pipe
# broken. (What a command has read counts as taken: one that reads more than
# it prints, as head -c does, has only itself to blame.)
PART=$E2E_ROOT/part-before-fault.txt
NEW=$E2E_ROOT/after-fault.txt
for case in "Device Unavailable|exec no-such-tarnwick-printer-$$|-|--printer-command|cat >> $(q "$NEW")" \
  "Device Fault|dd bs=1 count=100 status=none of=$(q "$PART"); sleep 0.3|$PART|--printer|$NEW"; do
  IFS='|' read -r message command printed option target <<<"$case"
  CTX="$message from the command"
  J=$E2E_ROOT/journals-${message// /-}
  rm -f "$NEW"
  start_gated 80 25 --time "$TIME" --journal-dir "$J" --printer-command "$command"
  play_until_fault "b1 title"
  expect_fault_end "$CTX" "$message"
  start_gated 80 25 --resume --journal-dir "$J" "$option" "$target"
  # The battle comes back where the fault came, and goes on from there.
  play "$FAULT_STEP"
  expect_eq "$CTX: ended by E" "$(wait_exit)" 0
  [ "$printed" == - ] && printed=/dev/null
  check "$CTX: what it printed and the new destination's make the record, every byte once" \
    cmp <(cat "$printed" "$NEW") "$REFERENCE"
done

# ------------------------------------------------- journals that are refused
# A killed run's journal, to copy into folders of their own and spoil.
CTX="spoiled journals: source"
J=$E2E_ROOT/journals-source
start_gated 80 25 --printer record.txt --time "$TIME" --journal-dir "$J"
play "b1 title" "b1 side 1 size half typed"
arrive "b1 side 1 size half typed"
SOURCE_SCREEN=$(screen_now)
SOURCE_CARET=$(cursor_position)
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
SOURCE=$(journals_in "$J")
SOURCE_NAME=$(basename "$SOURCE")

spoiled() { mkdir -p "$E2E_ROOT/$1" && cp -p "$SOURCE" "$E2E_ROOT/$1/" && echo "$E2E_ROOT/$1/$SOURCE_NAME"; }

# --resume ARGS must end with status 1 and one line on stderr that names
# WHERE and holds WHAT, write nothing to the terminal and change nothing
# under FOLDER.
refused() {
  local case=$1 where=$2 what=$3 folder=$4
  shift 4
  local before
  before=$(listing "$folder")
  start_gated 80 25 --resume "$@"
  expect_eq "$case: exit status" "$(wait_exit)" 1
  local err
  err=$(stderr_text)
  expect_eq "$case: one line on stderr" "$(printf '%s\n' "$err" | wc -l)" 1
  check "$case: the line names $where and says '$what' ($err)" \
    bash -c '[[ "$0" == "tarnwick: "* && "$0" == *"$1"* && "$0" == *"$2"* ]]' "$err" "$where" "$what"
  check "$case: terminal modes unchanged" terminal_restored
  expect_eq "$case: nothing written to the terminal" "$(wc -c <"$RUN_DIR/output.raw")" 0
  expect_eq "$case: the screen as the shell left it" "$(screen_now)" ""
  expect_eq "$case: nothing changed in the journal folder" "$(listing "$folder")" "$before"
}

mkdir -p "$E2E_ROOT/empty"
refused "empty folder" "$E2E_ROOT/empty" "no unfinished battle" "$E2E_ROOT/empty" --journal-dir "$E2E_ROOT/empty"
refused "missing folder" "$E2E_ROOT/none" "no unfinished battle" "$E2E_ROOT/none" --journal-dir "$E2E_ROOT/none"
check "missing folder: not created" test ! -e "$E2E_ROOT/none"
# The reference run ended with E: its journal is finished, and the chain's too.
refused "only finished journals" "$XDG_STATE_HOME/tarnwick" "no unfinished battle" "$XDG_STATE_HOME"
refused "a finished journal named" "$REF_JOURNAL" "finished" "$XDG_STATE_HOME" "$REF_JOURNAL"
refused "a missing journal named" "$E2E_ROOT/empty/x.journal" "no such journal" "$E2E_ROOT/empty" \
  "$E2E_ROOT/empty/x.journal"

# A journal others could have written (it names the command to run) is not taken.
OPEN=$(spoiled writable-by-others)
chmod 0622 "$OPEN"
refused "writable by others (named)" "$OPEN" "writable by you alone" "$E2E_ROOT/writable-by-others" "$OPEN"
refused "writable by others (folder)" "$OPEN" "writable by you alone" "$E2E_ROOT/writable-by-others" \
  --journal-dir "$E2E_ROOT/writable-by-others"

OTHER=$(spoiled other-version)
header="tarnwick-journal 0.9.0"
{
  echo "$header $(crc32_of "$header")"
  tail -n +2 "$SOURCE"
} >"$OTHER"
refused "another version (folder)" "$OTHER" "0.9.0" "$E2E_ROOT/other-version" --journal-dir "$E2E_ROOT/other-version"
refused "another version (named)" "$OTHER" "$VERSION" "$E2E_ROOT/other-version" "$OTHER"

DAMAGED=$(spoiled damaged)
# Line 6 is a key record: one of its hex digits changed.
awk 'NR == 6 { d = substr($0, 6, 1); $0 = substr($0, 1, 5) (d == "9" ? "8" : "9") substr($0, 7) } 1' \
  "$SOURCE" >"$DAMAGED"
check "damaged: line 6 changed" bash -c '! cmp -s "$0" "$1"' "$DAMAGED" "$SOURCE"
refused "damaged (folder)" "$DAMAGED" "line 6" "$E2E_ROOT/damaged" --journal-dir "$E2E_ROOT/damaged"
refused "damaged (named)" "$DAMAGED" "damaged" "$E2E_ROOT/damaged" "$DAMAGED"

# A sound head and then 100 GiB of nothing (a sparse file): refused at its
# first bad line, without reading the rest or holding it in memory.
mkdir -p "$E2E_ROOT/huge"
HUGE=$E2E_ROOT/huge/20240101-000000-1-1.journal
head -n 3 "$SOURCE" >"$HUGE"
truncate -s 100G "$HUGE"
refused "100 GiB of nothing (folder)" "$HUGE" "damaged at line 4 (longer than any record)" "$E2E_ROOT/huge" \
  --journal-dir "$E2E_ROOT/huge"
refused "100 GiB of nothing (named)" "$HUGE" "damaged at line 4 (longer than any record)" "$E2E_ROOT/huge" "$HUGE"

# A journal already at the file-size limit cannot take the resume's first
# line: refused, and kept whole to be resumed once the limit is lifted.
# It is made longer than the limit of 1 KiB (standard error's file stays
# below it) with records that are never replayed.
AT_LIMIT=$(spoiled at-limit)
record="time 10:00:00.00"
while [ "$(wc -c <"$AT_LIMIT")" -le 1024 ]; do echo "$record $(crc32_of "$record")" >>"$AT_LIMIT"; done
cp -p "$AT_LIMIT" "$E2E_ROOT/at-limit.before"
export E2E_FSIZE=1
refused "at the file-size limit" "$AT_LIMIT" "cannot resume: the journal cannot be written: File too large" \
  "$E2E_ROOT/at-limit" "$AT_LIMIT"
unset E2E_FSIZE
check "at the file-size limit: the journal kept whole" cmp "$AT_LIMIT" "$E2E_ROOT/at-limit.before"

# A torn tail is the program killed while writing a key: the keys before it
# resume, and the journal goes on with its next record on a line of its own.
CTX="torn tail"
TORN=$(spoiled torn)
printf 'key 3' >>"$TORN"
start_gated 80 25 --resume "$TORN"
check "$CTX: the screen as it was" wait_screen "$SOURCE_SCREEN"
check "$CTX: the caret as it was" poll_until 2 0.02 '[ "$(cursor_position)" == "$SOURCE_CARET" ]'
play "b1 side 1 size half typed" "b1 side 1 order"
arrive "b1 side 1 order"
kill_and_resume "$CTX: killed again" "$TORN"

# Held by a running program: another tmux server runs it.
CTX="in use"
J=$E2E_ROOT/journals-held
mkdir -p "$E2E_ROOT/holder"
holder -f /dev/null new-session -d -s h -x 80 -y 25 \
  "cd $(q "$E2E_ROOT/holder") && exec $(q "$TARNWICK") --journal-dir $(q "$J")"
check "$CTX: the other program is at its title" \
  poll_until 10 0.05 'holder capture-pane -p -t h 2>/dev/null | grep -q Tarnwick'
HELD=$(journals_in "$J")
refused "in use (folder)" "$HELD" "in use" "$J" --journal-dir "$J"
refused "in use (named)" "$HELD" "in use" "$J" "$HELD"

# Two runs at once keep two journals, each its own.
CTX="two at once"
start_gated 80 25 --journal-dir "$J"
check "$CTX: the second program is at its title" wait_row 10 "$(at_column 20 Tarnwick)"
expect_eq "$CTX: two journals" "$(journals_in "$J" | wc -l)" 2
SECOND=$(journals_in "$J" | grep -vxF "$HELD")
kill -TERM "$(program_pid)"
expect_eq "$CTX: SIGTERM" "$(wait_exit)" 143
# The one in use is passed over: the other, cut off by SIGTERM, resumes.
start_gated 80 25 --resume --journal-dir "$J"
check "$CTX: the unheld one resumes at its title" wait_row 10 "$(at_column 20 Tarnwick)"
send_keys Space
check "$CTX: and goes on" wait_row 1 "$Q_RECORD"
expect_eq "$CTX: the resumed journal is the second" "$(last_record "$SECOND")" key

# The newest battle held by a program that has not noticed its terminal is
# gone: --resume says so, and takes no older battle in its place (its
# record would go to that battle's printer).
CTX="newest in use"
J=$E2E_ROOT/journals-newest-held
start_gated 80 25 --journal-dir "$J"
check "$CTX: an older battle at its title" wait_row 10 "$(at_column 20 Tarnwick)"
kill -TERM "$(program_pid)"
expect_eq "$CTX: the older battle cut off" "$(wait_exit)" 143
OLDER=$(journals_in "$J")
# --time: a plain start would first offer the older battle.
holder new-session -d -s h2 -x 80 -y 25 "cd $(q "$E2E_ROOT/holder") && exec $(q "$TARNWICK") --time $TIME --journal-dir $(q "$J")"
check "$CTX: the newest battle at its title" \
  poll_until 10 0.05 'holder capture-pane -p -t h2 2>/dev/null | grep -q Tarnwick'
NEWEST=$(journals_in "$J" | grep -vxF "$OLDER")
refused "$CTX" "$NEWEST" "is in use by a running tarnwick" "$J" --journal-dir "$J"
holder kill-server >/dev/null 2>&1

# ---------------------------------------------------- the folder and its modes
CTX="modes"
export XDG_STATE_HOME=$E2E_ROOT/fresh/state
umask 000
start_gated 80 25
umask 022
check "$CTX: title" wait_row 10 "$(at_column 20 Tarnwick)"
expect_eq "$CTX: the folder is the user's alone, whatever the umask" \
  "$(stat -c %a "$XDG_STATE_HOME/tarnwick" 2>&1)" 700
J_FILE=$(journals_in "$XDG_STATE_HOME/tarnwick")
expect_eq "$CTX: one journal" "$(printf '%s\n' "$J_FILE" | grep -c .)" 1
expect_eq "$CTX: the journal is the user's alone" "$(stat -c %a "$J_FILE" 2>&1)" 600

# Which ends leave a battle to resume, and which end it for good.
# Case: how it ends, its exit status, whether --resume then finds it.
for case in "TERM 143 yes" "HUP 129 yes" "Break 130 no"; do
  set -- $case
  CTX="ended by $1"
  J=$E2E_ROOT/ends-$1
  start_gated 80 25 --journal-dir "$J"
  check "$CTX: title" wait_row 10 "$(at_column 20 Tarnwick)"
  send_keys Space n
  check "$CTX: name entry" wait_entry "$(entry_row "$NAME1")"
  send_text "Half"
  check "$CTX: typed" wait_entry "$(entry_row "$NAME1" Half)"
  if [ "$1" == Break ]; then send_keys C-c; else kill -s "$1" "$(program_pid)"; fi
  expect_eq "$CTX: exit status" "$(wait_exit)" "$2"
  if [ "$3" == yes ]; then
    expect_eq "$CTX: the journal is left open" "$(last_record "$(journals_in "$J")")" key
    start_gated 80 25 --resume --journal-dir "$J"
    check "$CTX: resumed in the name entry" wait_entry "$(entry_row "$NAME1" Half)"
  else
    expect_eq "$CTX: the journal ends finished" "$(last_record "$(journals_in "$J")")" finished
    refused "$CTX: nothing to resume" "$J" "no unfinished battle" "$J" --journal-dir "$J"
  fi
done

# With no XDG_STATE_HOME, the journal goes under HOME.
CTX="HOME"
saved_home=$HOME
export HOME=$E2E_ROOT/home
unset XDG_STATE_HOME
start_gated 80 25
check "$CTX: title" wait_row 10 "$(at_column 20 Tarnwick)"
expect_eq "$CTX: a journal in ~/.local/state/tarnwick" \
  "$(journals_in "$HOME/.local/state/tarnwick" | wc -l)" 1
export HOME=$saved_home
export XDG_STATE_HOME=$E2E_ROOT/other-state

CTX="--journal-dir"
start_gated 80 25 --journal-dir "$E2E_ROOT/chosen"
check "$CTX: title" wait_row 10 "$(at_column 20 Tarnwick)"
expect_eq "$CTX: a journal in the folder given" "$(journals_in "$E2E_ROOT/chosen" | wc -l)" 1
check "$CTX: none in the usual folder" test ! -e "$XDG_STATE_HOME"

CTX="--no-journal"
start_gated 80 25 --no-journal
check "$CTX: title" wait_row 10 "$(at_column 20 Tarnwick)"
send_keys Space
check "$CTX: record question" wait_row 1 "$Q_RECORD"
check "$CTX: the usual folder is not made" test ! -e "$XDG_STATE_HOME"
# A folder for a journal that is not to be kept makes no sense.
start_gated 80 25 --no-journal --journal-dir "$E2E_ROOT/unwanted"
expect_eq "$CTX with --journal-dir: a usage error" "$(wait_exit)" 2
expect_eq "$CTX with --journal-dir: says why" "$(stderr_text | head -n 1)" \
  "tarnwick: options '--no-journal' and '--journal-dir' cannot be used together"
check "$CTX with --journal-dir: no folder is made" test ! -e "$E2E_ROOT/unwanted"

# A journal that cannot be made does not stop the battle; the end says so.
CTX="no journal can be made"
: >"$E2E_ROOT/a-file"
start_gated 80 25 --journal-dir "$E2E_ROOT/a-file/journals" --printer record.txt --time "$TIME"
play "b1 title" "b1 x1 summary"
arrive "b1 x1 summary"
send_keys e
expect_eq "$CTX: the battle ends as usual" "$(wait_exit)" 0
check "$CTX: the end says no journal was kept ($(stderr_text))" \
  bash -c '[[ "$0" == "tarnwick: "*"a-file"*"(no journal was kept)" ]]' "$(stderr_text)"

# Under a file-size limit of nothing the journal's first line cannot be
# written: the journal is removed, the battle goes on, and the end says so.
CTX="no room for a journal"
J=$E2E_ROOT/journals-no-room
export E2E_FSIZE=0 E2E_STDERR_PIPE=1
start_gated 80 25 --journal-dir "$J" --printer /dev/null --time "$TIME"
unset E2E_FSIZE E2E_STDERR_PIPE
play "b1 title" "b1 x1 summary"
arrive "b1 x1 summary"
send_keys e
expect_eq "$CTX: the battle ends as usual" "$(wait_exit)" 0
stderr_arrived
check "$CTX: the end says the journal was removed ($(stderr_text))" \
  bash -c '[[ "$0" == "tarnwick: $1/"*": cannot write the journal: File too large;"*"removed"* ]]' "$(stderr_text)" "$J"
expect_eq "$CTX: no journal left" "$(journals_in "$J" | wc -l)" 0

# Pruning at the end of a battle reads only the ends of each journal: a
# finished one of 100 GiB (a sparse file) beyond the 20 newest just goes.
CTX="pruning past a huge journal"
J=$E2E_ROOT/journals-prune
mkdir -p "$J"
HUGE=$J/20200101-000000-1-1.journal
head -n 3 "$REF_JOURNAL" >"$HUGE"
truncate -s 100G "$HUGE"
printf '\n%s\n' "$(tail -n 1 "$REF_JOURNAL")" >>"$HUGE"
touch -d 2020-01-01 "$HUGE"
for ((i = 1; i <= 20; i++)); do
  cp "$REF_JOURNAL" "$J/20210101-000000-1-$i.journal"
  touch -d "2021-01-01 00:00:$i" "$J/20210101-000000-1-$i.journal"
done
start_gated 80 25 --journal-dir "$J" --printer /dev/null --time "$TIME"
play "b1 title" "b1 x1 summary"
arrive "b1 x1 summary"
send_keys e
expect_eq "$CTX: the battle ends as usual" "$(wait_exit)" 0
expect_eq "$CTX: nothing on stderr" "$(stderr_text)" ""
check "$CTX: the huge finished journal is gone" test ! -e "$HUGE"
expect_eq "$CTX: the 20 newest finished journals kept" "$(journals_in "$J" | wc -l)" 20

finish
