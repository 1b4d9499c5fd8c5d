#!/bin/bash
# The record holds every character once whatever the cut, where cuts hurt
# most: keys typed ahead that end the battle while the program is behind
# them, a spooling command that prints only at the end of its input when the
# terminal hangs up or the program dies as the session's leader, and cuts at
# chosen write(2) calls, twice in the same place.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

if ! command -v strace >/dev/null 2>&1; then
  echo "FAIL: strace is not installed" >&2
  exit 1
fi

E2E_ALT_SCREEN=off
TIME=10:20:30.40
# Two distant exchanges and the end, typed in one burst (the issue's keys:
# "x" answers the results prompt and the question to go on).
BURST=d2uyxxd1uyxe
last_record() { tail -n 1 "$1" | cut -d' ' -f1; }
last_delivered() { grep -h '^delivered ' "$1" | tail -n 1 | cut -d' ' -f2; }
# Whether process PID has ended (perhaps not yet reaped by its parent).
gone() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" == Z ]; }
# Whether the journal's last key is KEY (one character).
last_key_is() { [ "$(grep -h '^key ' "$1" | tail -n 1 | cut -d' ' -f2)" == "$(printf '%s' "$2" | od -An -tx1 | tr -d ' ')" ]; }

# Title, a record, and the two sides, up to the exchange question.
set_up() {
  begin_battle y
  set_up_side 1 "Hill" 90 i o n u
  set_up_side 2 "Vale" 40 c c y m
}

# The record of the burst played through without a cut.
CTX="reference"
start_program 80 25 --printer ref.txt --time "$TIME" --no-journal
set_up
check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
send_text "$BURST"
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
REFERENCE=$E2E_ROOT/reference.txt
cp "$RUN_DIR/ref.txt" "$REFERENCE"
expect_eq "$CTX: a heading and two exchange lines" "$(grep -c '^\[ [12]\]' "$REFERENCE")" 2
# The burst's first exchange alone, then E.
start_program 80 25 --printer ref1.txt --time "$TIME" --no-journal
set_up
check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
send_text d2uyxe
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
REFERENCE1=$E2E_ROOT/reference-one.txt
cp "$RUN_DIR/ref1.txt" "$REFERENCE1"
HEADING_AND_ONE=$(wc -c <"$REFERENCE1")

# ------------------------------------------- keys typed ahead end the battle
# Killed while behind the burst (its sounds wait for each other) with the
# burst, E and all, already journaled: the resume's replay ends the battle,
# and must print what the keys printed before it finishes the journal.
CTX="killed behind keys that end the battle"
J=$E2E_ROOT/journals-behind
behind=0
for attempt in 1 2 3; do
  rm -rf "$J"
  start_program 80 25 --printer record.txt --time "$TIME" --journal-dir "$J"
  set_up
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_text "$BURST"
  poll_until 5 0.005 'last_key_is "$(journals_in "$J")" e'
  kill -KILL "$(program_pid)"
  if [ "$(wait_exit)" == 137 ] && ! cmp -s "$RUN_DIR/record.txt" "$REFERENCE"; then
    behind=1
    break
  fi
done
check "$CTX: killed with the burst journaled and its record not all printed" test "$behind" == 1
BEHIND_RECORD=$RUN_DIR/record.txt
start_program 80 25 --resume --journal-dir "$J"
expect_eq "$CTX: the resume ends as the run would have" "$(wait_exit)" 0
check "$CTX: the record byte for byte as the reference" cmp "$BEHIND_RECORD" "$REFERENCE"
expect_eq "$CTX: the journal finished" "$(last_record "$(journals_in "$J")")" finished

# A FIFO nobody reads: the heading waits, and the keys typed meanwhile are
# journaled. "Device Timeout"; the resume to a new file replays them to E.
CTX="keys typed while the heading waits"
J=$E2E_ROOT/journals-fifo
FIFO=$E2E_ROOT/unread.fifo
mkfifo "$FIFO"
start_program 80 25 --printer "$FIFO" --time "$TIME" --journal-dir "$J"
set_up
send_text d2uyxe
expect_fault_end "$CTX" "Device Timeout" 15
check "$CTX: the keys were journaled" last_key_is "$(journals_in "$J")" e
start_program 80 25 --resume --journal-dir "$J" --printer new.txt
expect_eq "$CTX: the resume ends with E" "$(wait_exit)" 0
check "$CTX: the new file holds the whole record" cmp "$RUN_DIR/new.txt" "$REFERENCE1"
expect_eq "$CTX: the journal finished" "$(last_record "$(journals_in "$J")")" finished

# ------------------------------------ a spooler that prints at end of input
# The command keeps what it reads and prints it only at the end of its
# input, as a spooler does: it must outlive the program's end, get that end
# of input, and print. The resume's own command prints the rest.
HELD=$E2E_ROOT/spooled.txt
PAPER=$E2E_ROOT/spooler-paper.txt
SPOOLER="cat > $(q "$HELD") && cat $(q "$HELD") >> $(q "$PAPER")"

# The program as the leader of the terminal's session, as a login shell's
# exec or a terminal window's command makes it.
start_as_leader() {
  tm kill-server >/dev/null 2>&1
  E2E_RUNS=$((E2E_RUNS + 1))
  RUN_DIR="$E2E_ROOT/run$E2E_RUNS"
  mkdir -p "$RUN_DIR"
  local args="" a
  for a in "$@"; do args+=" $(q "$a")"; done
  printf 'set -g default-terminal %s\nset -g status off\nset -g remain-on-exit on\n' "$(e2e_term)" \
    >"$RUN_DIR/tmux.conf"
  tm -f "$RUN_DIR/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
    "cd $(q "$RUN_DIR") && echo \$\$ >pid && exec $(q "$TARNWICK")$args 2>stderr"
  wait_file "$RUN_DIR/pid" 10 || fail "the program did not start"
}

# CUT: "hangup" (the terminal goes: tmux's server is killed) or "leader
# killed" (SIGKILL to the program leading the session).
for cut in hangup "leader killed"; do
  CTX="spooler, $cut"
  J=$E2E_ROOT/journals-spooler-${cut// /-}
  rm -f "$HELD" "$PAPER"
  if [ "$cut" == hangup ]; then
    start_program 80 25 --printer-command "$SPOOLER" --time "$TIME" --journal-dir "$J"
  else
    start_as_leader --printer-command "$SPOOLER" --time "$TIME" --journal-dir "$J"
  fi
  pid=$(program_pid)
  set_up
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_text d2uyx
  check "$CTX: end question" wait_last "$END_QUESTION"
  check "$CTX: the command took the heading and the first exchange's line" \
    poll_until 5 0.02 '[ "$(last_delivered "$(journals_in "$J")")" == "$HEADING_AND_ONE" ]'
  taken=$HEADING_AND_ONE
  if [ "$cut" == hangup ]; then tm kill-server; else kill -KILL "$pid"; fi
  check "$CTX: the program has gone" poll_until 10 0.02 'gone "$pid"'
  check "$CTX: the command printed what it took" \
    poll_until 5 0.02 'cmp -s "$PAPER" <(head -c "$taken" "$REFERENCE")'
  start_program 80 25 --resume --journal-dir "$J"
  check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
  send_text xd1uyxe
  expect_eq "$CTX: ended by E" "$(wait_exit)" 0
  check "$CTX: the two commands printed the record, every byte once" cmp "$PAPER" "$REFERENCE"
done

# ------------------------------------------ cuts at chosen write(2) calls
# strace kills the program at the Nth write to a path: the journal, or the
# record file. Each case is a battle killed after its first exchange, then
# resumed under the cuts in turn (the first one plays the second exchange up
# to its line), then resumed to the end. The first case is two cuts in the
# window between record bytes and the journal's word on them: the journal's
# writes of the first resume are `resumed`, six keys, the opening of the
# record, then what its printing brings; of the second, `resumed`, then what
# the release of the replayed record brings. A resume that has the whole
# record printed and waits at its end question is cut there instead.
CUTTER=$E2E_ROOT/cutter.sh
cat >"$CUTTER" <<CUTTER
#!/bin/bash
exec strace -f -qq -o /dev/null -P "\$CUT_PATH" -e trace=write -e inject=write:signal=KILL:when="\$CUT_AT" \
  -- $(q "$TARNWICK") "\$@"
CUTTER
chmod +x "$CUTTER"

for case in "journal 9|journal 3" "journal 8|journal 2" "record 5|record 3" "record 5|journal 2" "record 40|record 1|journal 2"; do
  CTX="cut at writes: $case"
  J=$E2E_ROOT/journals-cut-${E2E_RUNS}
  start_program 80 25 --printer record.txt --time "$TIME" --journal-dir "$J"
  RECORD=$RUN_DIR/record.txt
  set_up
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_text d2uyx
  check "$CTX: end question" wait_last "$END_QUESTION"
  kill -KILL "$(program_pid)"
  expect_eq "$CTX: killed" "$(wait_exit)" 137
  JOURNAL=$(journals_in "$J")
  first=1
  IFS='|' read -ra cuts <<<"$case"
  for cut in "${cuts[@]}"; do
    set -- $cut
    if [ "$1" == journal ]; then export CUT_PATH=$JOURNAL; else export CUT_PATH=$RECORD; fi
    export CUT_AT=$2
    TARNWICK=$CUTTER start_program 80 25 --resume --journal-dir "$J"
    if [ "$first" == 1 ]; then
      check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
      send_text xd1uyx
      first=0
    elif poll_until 10 0.02 '[ -e "$RUN_DIR/status" ] ||
      { [ "$(last_line)" == "$END_QUESTION" ] && cmp -s "$RECORD" "$REFERENCE"; }' &&
      [ ! -e "$RUN_DIR/status" ]; then
      # Its record whole, the resume may have no writes left to make: cut it
      # at its end question.
      kill -KILL $(cat /proc/"$(program_pid)"/task/*/children)
    fi
    expect_eq "$CTX: killed at $cut" "$(wait_exit)" 137
  done
  unset CUT_PATH CUT_AT
  start_program 80 25 --resume --journal-dir "$J"
  check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
  send_text e
  expect_eq "$CTX: ended by E" "$(wait_exit)" 0
  check "$CTX: the record byte for byte as the reference" cmp "$RECORD" "$REFERENCE"
done

finish
