#!/bin/bash
# The outlook on the real terminal: Ctrl-O refused at the title and in a
# line entry; opened at the exchange question, inside an exchange, at the
# results prompt, at the end question and at the defeat's prompt, every
# setting varied, closed with Esc, Enter and Ctrl-O, and the battle's screen
# and caret given back each time; the battle then ends exactly as one
# fought without the view; the view at 40 columns; and a kill -9 with the
# view open, then --resume, back in the view and then in the battle.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

E2E_ALT_SCREEN=off
TIME=12:34:56
DIR=$E2E_ROOT/files
mkdir -p "$DIR"

TITLE80="OUTLOOK -- the battle is not changed by anything here"
TITLE40="OUTLOOK (changes nothing)"
KEYS80="D/C next T later A/M answers +-<> ahead S stop R runs H chart L luck ? Esc back"
KEYS40="D C T A M +-<> S R H L ?=keys Esc"

entry_row() { printf '%-26s->?%s' "$1" "${2:+ $2}"; }

# Opens the view at the question on the screen, waits for its figures,
# runs KEYS... in it (each "key|text to wait for"), closes it with CLOSER
# and checks that the battle's screen and caret are back as they were.
view_session() {
  local what=$1 closer=$2
  shift 2
  local before caret step key text
  before=$(screen_text)
  caret=$(cursor_position)
  send_keys C-o
  check "$CTX: view opened $what" wait_row 1 "$TITLE80"
  check "$CTX: its keys $what" wait_row 24 "$KEYS80"
  check "$CTX: the figures in full $what" wait_for "all done" 20
  for step in "$@"; do
    key=${step%%|*}
    text=${step#*|}
    send_keys "$key"
    check "$CTX: $key $what" wait_for "$text" 20
  done
  send_keys "$closer"
  check "$CTX: the battle's screen back $what" poll_until 10 0.05 '[ "$(screen_text)" == "$before" ]'
  expect_eq "$CTX: the caret back $what" "$(cursor_position)" "$caret"
}

# Side 1 North 100 infantry, side 2 South 12 infantry: South falls in a few
# exchanges. The record goes to RECORD.
set_up() {
  # At 40 columns the type question takes two rows.
  local type_last=$Q_TYPE
  [ -n "${NARROW:-}" ] && type_last="W)agons]"
  check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
  send_keys Space
  check "$CTX: record question" wait_last "$Q_RECORD"
  send_keys y
  check "$CTX: name prompt" wait_entry "$(entry_row "Name side 1")"
  send_text North
  send_keys Enter
  check "$CTX: size prompt" wait_entry "$(entry_row "Enter size of force")"
  send_text 100
  send_keys Enter
  check "$CTX: type question" wait_last "$type_last"
  send_keys i c y m
  check "$CTX: name prompt of side 2" wait_entry "$(entry_row "Name side 2")"
  send_text South
  send_keys Enter
  check "$CTX: size prompt of side 2" wait_entry "$(entry_row "Enter size of force")"
  send_text 12
  send_keys Enter
  check "$CTX: type question of side 2" wait_last "$type_last"
  send_keys i o n u
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
}

# One close exchange answered "1 N N N", up to the end question or the defeat.
close_exchange() {
  send_keys c
  check "$CTX: pike question" wait_last "Pike or long Spear ->"
  # Esc while an answer is asked again keeps the answers, and the view.
  [ -n "${VIEW:-}" ] && view_session "at the pike question" Enter "m|Pike or long Spear ->" "1|Charge ->" \
    "Escape|Spear N Charge N General N Rear N" "+|HEADING: 21 ahead" "-|HEADING: 20 ahead"
  send_keys 1
  if [ "$1" == first ]; then
    check "$CTX: charge question" wait_last "Charge ->"
    [ -n "${VIEW:-}" ] && view_session "at the infantry charge" C-o "+|HEADING: 21 ahead" "-|HEADING: 20 ahead"
    send_keys n
  fi
  check "$CTX: general question" wait_last "General with unit ->"
  send_keys n
  check "$CTX: rear question" wait_last "Attacking rear ->"
  send_keys n
  check "$CTX: results prompt" wait_last "$RESULTS"
  [ -n "${VIEW:-}" ] && view_session "at the results" Escape "h|Side 2's losses" "h|Side 1's losses" "l|LUCK SO FAR"
  send_keys Space
}

# The battle to its defeat, each exchange close; with VIEW set the view is
# opened at every kind of question on the way.
fight() {
  local n=0 last
  set_up
  if [ -n "${VIEW:-}" ]; then
    view_session "at the first exchange question" Escape \
      "d|NEXT EXCHANGE, distant" "c|NEXT EXCHANGE, close" "t|then distant" "t|then close" \
      "+|HEADING: 21 ahead" "-|HEADING: 20 ahead" ">|HEADING: 30 ahead" "<|HEADING: 20 ahead" \
      "?|OUTLOOK KEYS" "?|NEXT EXCHANGE" "s|below 75%" "s|below 50%" "s|below 25%" "s|a side at 0" \
      "r|1,000,000" "r|10,000" "r|100,000" "h|Side 2's losses" "h|Side 1's losses" \
      "l|LUCK SO FAR" "l|NEXT EXCHANGE" "q|NEXT EXCHANGE" \
      "a|Attacker is [1 or 2]" "2|Is attack U)p" "b|Are attackers using favored weapon" "y|Side 1's losses" \
      "d|Attacker 2, B, favored weapon Y" "c|Spear N Charge N General N Rear N" \
      "m|Pike or long Spear ->" "1|Charge ->" "b|General with unit ->" "n|Attacking rear ->" "n|Spear 1 Charge B General N Rear N"
  fi
  close_exchange first
  while :; do
    n=$((n + 1))
    poll_until 10 0.05 '[ "$(last_line)" == "$END_QUESTION" ] || [ "$(last_line)" == "$CONTINUE" ]'
    last=$(last_line)
    if [ "$last" == "$CONTINUE" ]; then
      [ -n "${VIEW:-}" ] && view_session "at the defeat" Escape "l|LUCK SO FAR"
      break
    fi
    [ "$n" -gt 30 ] && { fail "$CTX: no defeat in 30 exchanges"; return; }
    [ -n "${VIEW:-}" ] && [ "$n" -le 2 ] && view_session "at the end question $n" C-o "t|then distant"
    send_keys x
    check "$CTX: exchange question $n" wait_last "$Q_EXCHANGE"
    [ -n "${VIEW:-}" ] && [ "$n" -le 2 ] && view_session "at the exchange question $n" Enter "l|LUCK SO FAR"
    close_exchange later
  done
  send_keys Space
  check "$CTX: title again" wait_row 10 "$(at_column 20 "Tarnwick")"
}

# ------------------------------------------------ refused before the battle
CTX=refused
start_program 80 25 --time "$TIME" --no-journal --printer "$DIR/refused.txt"
check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
# No "any key": the "y" after it is the title's key, not the record answer.
send_keys C-o y
check "$CTX: record question after the refused Ctrl-O" wait_last "$Q_RECORD"
send_keys C-o n
check "$CTX: the record question answered, not Ctrl-O" wait_entry "$(entry_row "Name side 1")"
send_text Nor
send_keys C-o
send_text th
check "$CTX: nothing of Ctrl-O in the entry" wait_entry "$(entry_row "Name side 1" North)"
send_keys Enter
check "$CTX: size prompt" wait_entry "$(entry_row "Enter size of force")"
send_keys C-o
send_text 5
check "$CTX: nothing of Ctrl-O in the number entry" wait_entry "$(entry_row "Enter size of force" 5)"
send_keys Enter
check "$CTX: set-up question" wait_last "$Q_TYPE"
send_keys C-o i
check "$CTX: the set-up answered, not Ctrl-O" wait_last "$Q_ORDER"
expect_eq "$CTX: never the outlook" "$(screen_text | grep -c OUTLOOK)" 0
kill -TERM "$(program_pid)"
wait_exit >/dev/null

# ------------------------ the same battle with the view and without it
CTX=plain
start_program 80 25 --time "$TIME" --no-journal --printer "$DIR/plain.txt"
VIEW="" fight
plain_screen=$(screen_text)
kill -TERM "$(program_pid)"
wait_exit >/dev/null

CTX=viewed
start_program 80 25 --time "$TIME" --no-journal --printer "$DIR/viewed.txt"
VIEW=1 fight
expect_eq "$CTX: the title after the defeat as without the view" "$(screen_text)" "$plain_screen"
kill -TERM "$(program_pid)"
wait_exit >/dev/null
expect_eq "$CTX: the same record as without the view" "$(cat "$DIR/viewed.txt")" "$(cat "$DIR/plain.txt")"
check "$CTX: a record was printed" test -s "$DIR/plain.txt"

# ---------------------------------------------------------- 40 columns
CTX=narrow
start_program 40 25 --time "$TIME" --no-journal --printer "$DIR/narrow.txt"
NARROW=1 set_up
send_keys C-o
check "$CTX: view opened" wait_row 1 "$TITLE40"
check "$CTX: its keys" wait_row 24 "$KEYS40"
check "$CTX: the blocks stacked" wait_for "HEADING: 20 ahead, then close"
expect_eq "$CTX: nothing past the 40th column" "$(screen_text | awk 'length > 40' | wc -l)" 0
send_keys d a 1
check "$CTX: a long question wrapped" wait_for "B)etween effective and maximum?"
send_keys Escape ?
check "$CTX: the keys' meanings" wait_for "OUTLOOK KEYS"
expect_eq "$CTX: nothing past the 40th column in the keys' meanings" "$(screen_text | awk 'length > 40' | wc -l)" 0
send_keys l
check "$CTX: luck pane" wait_for "LUCK SO FAR"
expect_eq "$CTX: nothing past the 40th column in the luck pane" "$(screen_text | awk 'length > 40' | wc -l)" 0
send_keys Escape
check "$CTX: back to the battle" wait_last "$Q_EXCHANGE"
kill -TERM "$(program_pid)"
wait_exit >/dev/null

# ------------------------------------- kill -9 with the view open, --resume
CTX=resume
J=$E2E_ROOT/journals
start_program 80 25 --time "$TIME" --printer "$DIR/resumed.txt" --journal-dir "$J"
set_up
battle_screen=$(screen_text)
battle_caret=$(cursor_position)
send_keys C-o
check "$CTX: view opened" wait_row 1 "$TITLE80"
send_keys d +
check "$CTX: settings varied" wait_for "HEADING: 21 ahead"
kill -KILL "$(program_pid)"
wait_exit >/dev/null
start_program 80 25 --resume --journal-dir "$J"
check "$CTX: resumed in the view, as it was" wait_row 1 "$TITLE80"
check "$CTX: its settings as they were" wait_for "HEADING: 21 ahead"
check "$CTX: the next exchange as it was" wait_for "NEXT EXCHANGE, distant"
send_keys Escape
check "$CTX: the battle's screen back" poll_until 10 0.05 '[ "$(screen_text)" == "$battle_screen" ]'
expect_eq "$CTX: the caret back" "$(cursor_position)" "$battle_caret"
# The view's keys were no answers: Ctrl-Z in the view closes it and takes
# back the set-up's last answer, as at the question beneath; Ctrl-Y in the
# view gives it back.
send_keys C-o
check "$CTX: view opened again" wait_row 1 "$TITLE80"
send_keys d C-z
check "$CTX: the armour asked again" wait_last "$Q_ARMOUR"
expect_eq "$CTX: the view closed" "$(screen_text | grep -c OUTLOOK)" 0
send_keys C-y
check "$CTX: given back" wait_last "$Q_EXCHANGE"
send_keys C-o
check "$CTX: view opened at the answer given back" wait_row 1 "$TITLE80"
send_keys C-y
check "$CTX: nothing to give back: the view closes" poll_until 10 0.05 '[ "$(screen_text)" == "$battle_screen" ]'
send_keys C-z
check "$CTX: taken back again" wait_last "$Q_ARMOUR"
send_keys u
check "$CTX: and the battle goes on" wait_last "$Q_EXCHANGE"
kill -TERM "$(program_pid)"
wait_exit >/dev/null

finish
