#!/bin/bash
# What a start chooses from the journal folder is held from that moment:
# another run that ends with E meanwhile, tidying the folder, does not
# remove a battle left for more than 30 days while it is on the offer
# screen, and Y resumes the journal that was offered, never another file
# put at its path since.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"
. "$(dirname "$0")/battle_lib.sh"

TIME=21:07:33.25
J=$E2E_ROOT/journals
QUESTION="Resume it? (Y/N)"
newest_journal() { ls -t "$1"/*.journal 2>/dev/null | head -n 1; }

# A battle of two sides set up, killed at its first exchange question.
cut_battle() {
  start_program 80 25 --time "$TIME" --journal-dir "$J"
  begin_battle n
  set_up_side 1 "$1" 100 i c y m
  set_up_side 2 Blue 200 c o y p
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  CUT_SCREEN=$(screen_now)
  kill -KILL "$(program_pid)"
  expect_eq "$CTX: killed" "$(wait_exit)" 137
}

# A whole battle with --time in a second window of the same tmux server, all
# its keys typed ahead, ended with E; prints its exit status.
BESIDE=$E2E_ROOT/beside
battle_beside() {
  mkdir -p "$BESIDE"
  rm -f "$BESIDE/status"
  tm new-session -d -s beside -x 80 -y 25 \
    "cd $(printf '%q' "$BESIDE") && $(printf '%q' "$TARNWICK") --time $TIME --journal-dir $(printf '%q' "$J") 2>stderr; echo \$? >status; exec sleep 600"
  tm send-keys -t beside -l -- $' nA\r10\ricymB\r20\rcoypd1uy e'
  if poll_until 20 0.05 '[ -s "$BESIDE/status" ]'; then cat "$BESIDE/status"; else echo running; fi
  tm kill-session -t beside 2>/dev/null
}

# -------------------------------- tidying beside an offer keeps what it holds
CTX="old battle"
cut_battle "Old Guard"
OLD=$(newest_journal "$J")
touch -d "31 days ago" "$OLD"

CTX="offer of the old battle"
start_program 80 25 --journal-dir "$J"
check "$CTX: the question" wait_for "$QUESTION"
expect_eq "$CTX: the old battle is offered" "$(screen_row 5)" "Side 1     Old Guard"
expect_eq "$CTX: a battle beside it ends with E" "$(battle_beside)" 0
expect_eq "$CTX: ... and says nothing" "$(cat "$BESIDE/stderr")" ""
check "$CTX: the offered journal is still there" test -e "$OLD"
send_keys y
check "$CTX: Y resumes it" wait_screen "$CUT_SCREEN"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed again" "$(wait_exit)" 137

# Not on any screen now: the next end with E removes it, as it must.
touch -d "31 days ago" "$OLD"
expect_eq "a later end with E" "$(battle_beside)" 0
check "... removes the battle left for a month" test ! -e "$OLD"

# ----------------------------------- Y resumes the journal that was offered
CTX="other battle"
cut_battle "Other Host"
OTHER=$(newest_journal "$J")
touch -d "1 hour ago" "$OTHER"
CTX="offered battle"
cut_battle "Offered Host"
OFFERED=$(newest_journal "$J")

CTX="offer replaced"
start_program 80 25 --journal-dir "$J"
check "$CTX: the question" wait_for "$QUESTION"
expect_eq "$CTX: the newest battle is offered" "$(screen_row 5)" "Side 1     Offered Host"
# Another file put at the offered journal's path while the question waits.
cp -p "$OTHER" "$OFFERED.new" && mv "$OFFERED.new" "$OFFERED"
PUT=$(cat "$OFFERED")
send_keys y
expect_eq "$CTX: Y refuses" "$(wait_exit)" 1
expect_eq "$CTX: saying why" "$(stderr_text)" \
  "tarnwick: $OFFERED: not resumed: the journal offered is no longer there"
expect_eq "$CTX: the file put there is not resumed" "$(cat "$OFFERED")" "$PUT"
check "$CTX: terminal modes restored" terminal_restored

finish
