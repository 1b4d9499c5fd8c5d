# Helpers for the battle tests, on top of lib.sh (source that first): the
# set-up of a side, the two kinds of exchange and the summary screen, each
# step waiting for its screen before the next key is sent.
#
#   begin_battle KEY                 title, then KEY at the record question
#   set_up_side S NAME SIZE T O S A  one side, the four keys as tmux names
#   wait_last TEXT                   until the last written row reads TEXT
#   distant_exchange ATT RANGE WEAPON
#                                    from the exchange question to the
#                                    results prompt; each argument is a list
#                                    of keys, the last one the answer
#   close_begin SMC PROMPT MATCHUP   "c", then the working screen up to the
#                                    first question of the block
#   working_screen_is ROW...         rows 1 to 17 of the working screen
#   close_answers PROMPT KEYS ...    each question in turn, then the rows
#                                    above "Strike any key for results..."
#   summary_continue N S1 S2 P1 P2 C1 C2 R1 R2
#   summary_defeat SIDE N S1 S2 P1 P2 C1 C2 R1 R2
#                                    the summary screen, values as the
#                                    number format writes them without the
#                                    sign position ("-" kept)
#
# CTX names the battle and exchange in the check messages.

CTX=""
CLOSE_MATCHUP=""

Q_RECORD="Do you want a printed record?"
Q_TYPE="Enter type [C)avalry, I)nfantry, W)agons]"
Q_ORDER="Is the unit C)lose or O)pen order?"
Q_SHIELD="Is the unit shielded? (Y/N)"
Q_ARMOUR="Is the unit U)namored, in M)ail armor or P)late armor."
Q_EXCHANGE="Is the attack D)istant or C)lose?"
Q_ATTACKER="Attacker is [1 or 2]"
Q_RANGE="Is attack U)p to effective range, or B)etween effective and maximum?"
Q_WEAPON="Are attackers using favored weapon? (Y/N)"
RESULTS="Strike any key for results..."
END_QUESTION="Strike [E] to end, any other to continue."
CONTINUE="Strike any key to continue..."

# Rows FROM to TO of the screen, joined by "|".
rows_joined() {
  screen_text | awk -v from="$1" -v to="$2" \
    'NR >= from && NR <= to { printf "%s%s", (NR > from ? "|" : ""), $0 }
     END { for (r = (NR < from ? from : NR + 1); r <= to; r++) printf "%s", (r > from ? "|" : "") }'
}

# Row number (from 1) of the last row that is not blank.
last_row_number() { screen_text | awk 'NF { n = NR } END { print n + 0 }'; }

# Whether the row of the caret reads TEXT.
caret_row_reads() {
  local y
  y=$(tm display -p -t e2e '#{cursor_y}')
  [ "$(screen_row $((y + 1)))" == "$1" ]
}

# Until the row of the caret reads TEXT: a line entry waiting for its answer.
wait_entry() {
  local text=$1 limit=${2:-10}
  poll_until "$limit" 0.05 'caret_row_reads "$text"' && return 0
  echo "--- screen while waiting for the entry '$text':" >&2
  screen_text >&2
  return 1
}

begin_battle() {
  check "$CTX: title" wait_row 10 "$(at_column 20 "Tarnwick")"
  send_keys Space
  check "$CTX: record question" wait_row 1 "$Q_RECORD"
  send_keys "$1"
}

set_up_side() {
  local s=$1
  check "$CTX: name prompt of side $s" wait_entry "Name side $s               ->?"
  send_text "$2"
  send_keys Enter
  check "$CTX: size prompt of side $s" wait_entry "Enter size of force       ->?"
  send_text "$3"
  send_keys Enter
  check "$CTX: type question of side $s" wait_last "$Q_TYPE"
  send_keys "$4"
  check "$CTX: order question of side $s" wait_last "$Q_ORDER"
  send_keys "$5"
  check "$CTX: shield question of side $s" wait_last "$Q_SHIELD"
  send_keys "$6"
  check "$CTX: armour question of side $s" wait_last "$Q_ARMOUR"
  send_keys "$7"
}

# Sends a list of tmux key names given as one word-split argument.
send_list() {
  local k
  for k in $1; do send_keys "$k"; done
}

distant_exchange() {
  local attacker=${1##* }
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_keys d
  check "$CTX: attacker question" wait_row 2 "$Q_ATTACKER"
  send_list "$1"
  check "$CTX: range question" wait_row 4 "$Q_RANGE"
  expect_eq "$CTX: attacker line" "$(screen_row 3)" "Number $attacker attacks."
  send_list "$2"
  check "$CTX: weapon question" wait_row 5 "$Q_WEAPON"
  send_list "$3"
  check "$CTX: results prompt" wait_row 9 "$RESULTS"
  expect_eq "$CTX: rows 1 and 6 to 8 empty" "$(screen_row 1)$(screen_row 6)$(screen_row 7)$(screen_row 8)" ""
  send_keys Enter
}

close_begin() {
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_keys c
  check "$CTX: first question" wait_last "$2"
  expect_eq "$CTX: sub-melee number" "$(screen_row 1)" "Close combat simulation, sub-melee $1 ."
  expect_eq "$CTX: matchup rows 18 to 21" "$(rows_joined 18 21)" "|Enter unit [1,2,B,N] with...|$3|$2"
  CLOSE_MATCHUP=$3
}

# The seventeen rows of the frontage figures, above the matchup rows.
working_screen_is() {
  local want="" line
  for line in "$@"; do want+="$line|"; done
  expect_eq "$CTX: working screen rows 1 to 17" "$(rows_joined 1 17)" "${want%|}"
}

# Pairs of a prompt and the keys sent at it. A prompt given as "-" is one
# that must not be asked; its keys are then ignored.
close_answers() {
  local prompts=()
  while [ $# -ge 2 ]; do
    if [ "$1" != "-" ]; then
      check "$CTX: question '$1'" wait_last "$1"
      send_list "$2"
      prompts+=("$1")
    fi
    shift 2
  done
  check "$CTX: results prompt" wait_last "$RESULTS"
  local last n got want p
  last=$(last_row_number)
  n=${#prompts[@]}
  got=$(rows_joined $((last - n - 3)) $((last - 1)))
  want="$CLOSE_MATCHUP|"
  for p in "${prompts[@]}"; do want+="$p|"; done
  want+="|"
  expect_eq "$CTX: each question once, then two empty rows" "$got" "$want"
  send_keys Enter
}

num_item() { if [ "${1:0:1}" == "-" ]; then printf '%s' "$1"; else printf ' %s' "$1"; fi; }
two_columns() { printf '%-39s%s' "$1$(num_item "$2")" "$1$(num_item "$3")"; }

summary_table() {
  local n=$1
  shift
  expect_eq "$CTX: summary heading and frame" "$(rows_joined 1 6)" \
    "$(printf 'Summary of Melee %s|||%-39s%s|%-39s%s|' "$n" "Side one" "Side two" "--------" "--------")"
  expect_eq "$CTX: strength row" "$(screen_row 7)" "$(two_columns "Strength:" "$1" "$2")"
  expect_eq "$CTX: percent row" "$(screen_row 8)" "$(two_columns "Percent:" "$3" "$4")"
  expect_eq "$CTX: casualties row" "$(screen_row 9)" "$(two_columns "Casualties:" "$5" "$6")"
  expect_eq "$CTX: remaining row" "$(screen_row 10)" "$(two_columns "Remaining:" "$7" "$8")"
}

summary_continue() {
  check "$CTX: end question on row 15" wait_row 15 "$END_QUESTION"
  summary_table "$@"
  expect_eq "$CTX: rows 11 to 14 empty" "$(rows_joined 11 14)" "|||"
}

summary_defeat() {
  local side=$1
  shift
  check "$CTX: continue prompt on row 16" wait_row 16 "$CONTINUE"
  summary_table "$@"
  expect_eq "$CTX: defeat on row 13, no end question" "$(rows_joined 11 15)" "||Side $side is defeated.||"
}
