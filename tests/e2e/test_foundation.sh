#!/bin/bash
# The program on a real terminal, from the title to "E": an 80-column window
# with a printed record, then a 60-column one (the 40-column screen) without.
. "$(dirname "$0")/lib.sh"

TYPE_QUESTION="Enter type [C)avalry, I)nfantry, W)agons]"
ORDER_QUESTION="Is the unit C)lose or O)pen order?"
SHIELD_QUESTION="Is the unit shielded? (Y/N)"
ARMOUR_QUESTION="Is the unit U)namored, in M)ail armor or P)late armor."
NAME1="Name side 1               ->?"
NAME2="Name side 2               ->?"
SIZE="Enter size of force       ->?"
EXCHANGE_QUESTION="Is the attack D)istant or C)lose?"
RESULTS="Strike any key for results..."
END_QUESTION="Strike [E] to end, any other to continue."

title_is_shown() {
  check "title at row 10, column 20" wait_row 10 "$(at_column 20 "Tarnwick")"
  expect_eq "subtitle at row 12, column 16" "$(screen_row 12)" "$(at_column 16 "  For Varnholt Campaigns")"
  check "credit lines at column 13 of rows 21 and 23" \
    bash -c '[[ "$0" =~ ^\ {12}[^\ ] && "$1" =~ ^\ {12}[^\ ] ]]' "$(screen_row 21)" "$(screen_row 23)"
  expect_eq "no caret on the title" "$(cursor_visible)" 0
}

# ---------------------------------------------------------------- 80 columns
# 12:34:56 seeds 110085: the first draw is 6154420 / 2^24.
start_program 80 24 --printer record.txt --time 12:34:56
title_is_shown

# "n" ends the title wait; it must not answer the next question, or the "Y"
# below would land in the name entry.
send_keys n
check "record question on a cleared screen" wait_row 1 "Do you want a printed record?"
send_keys x Y
check "set-up of side 1 follows two empty lines" wait_row 4 "$NAME1"
expect_eq "rows 2 and 3 empty" "$(screen_row 2)$(screen_row 3)" ""
expect_eq "caret shown for the name" "$(cursor_visible)" 1
expect_eq "answer starts in column 31" "$(cursor_position)" "30,3"

send_text "Northmen"
send_keys Enter
check "size prompt" wait_row 5 "$SIZE"
send_text "100"
send_keys Enter
check "type question" wait_row 6 "$TYPE_QUESTION"
expect_eq "no caret at a single-key question" "$(cursor_visible)" 0
# "y" is no type; the question waits for C, I or W.
send_keys y c
check "type echo" wait_row 7 "Cavalry"
send_keys c y m
check "armour echo" wait_row 13 "Mail"
expect_eq "order question and echo" "$(screen_row 8)|$(screen_row 9)" "$ORDER_QUESTION|Close"
expect_eq "shield question and echo" "$(screen_row 10)|$(screen_row 11)" "$SHIELD_QUESTION|Shielded"
expect_eq "armour question" "$(screen_row 12)" "$ARMOUR_QUESTION"

check "set-up of side 2" wait_row 16 "$NAME2"
# Typed ahead in one go: nothing is lost.
send_text "Southmen"
send_keys Enter
send_text "200"
send_keys Enter i o n p
# 28 lines written so far, so the screen has scrolled by five rows.
check "exchange question after the set-up" wait_row 23 "$EXCHANGE_QUESTION"
expect_eq "first visible row is the type question of side 1" "$(screen_row 1)" "$TYPE_QUESTION"
expect_eq "side 2 name" "$(screen_row 11)" "$NAME2 Southmen"
expect_eq "side 2 size" "$(screen_row 12)" "$SIZE 200"
expect_eq "side 2 echoes" "$(screen_row 14)|$(screen_row 16)|$(screen_row 18)|$(screen_row 20)" \
  "Infantry|Open|Unshielded|Plate"
expect_eq "rows 21, 22 and 24 empty" "$(screen_row 21)$(screen_row 22)$(screen_row 24)" ""

send_keys x d
check "distant attack on a cleared screen" wait_row 2 "Attacker is [1 or 2]"
send_keys 1 u y
check "results prompt" wait_row 9 "$RESULTS"
expect_eq "attacker line" "$(screen_row 3)" "Number 1 attacks."
# A key without a character is a key like any other here.
send_keys Up
check "summary" wait_row 1 "Summary of Melee 1"
expect_eq "strength row" "$(screen_row 7)" "$(printf '%-39s%s' 'Strength: 100' 'Strength: 200')"
# Side 1 shoots at 10 + 10 - 5 - 10 + 5 = 10, varied to 20 - 20r = 12.66...
expect_eq "casualties row" "$(screen_row 9)" "$(printf '%-39s%s' 'Casualties: 0' 'Casualties: 12')"
expect_eq "remaining row" "$(screen_row 10)" "$(printf '%-39s%s' 'Remaining: 100' 'Remaining: 187')"
check "end question on row 15" wait_row 15 "$END_QUESTION"

send_keys e
expect_eq "exit status after E" "$(wait_exit)" 0
check "terminal modes restored" terminal_restored
expect_eq "caret shown again" "$(cursor_visible)" 1
expect_eq "normal screen again" "$(tm display -p -t e2e '#{alternate_on}')" 0
expect_eq "nothing on stderr" "$(stderr_text)" ""
expected_record=$(printf '%-44s%s\r\n%s\r\n' "          Side 1:Northmen" "Side 2:Southmen" \
  "[ 1] Open  |S  100 |P 12.7 |C    0 |R  100   |S  200 |P  0.0 |C   12 |R  187")
expect_eq "printed record" "$(cat "$RUN_DIR/record.txt" 2>&1)" "$expected_record"

# ------------------------------------------------ 60 columns: 40-column screen
start_program 60 24 --printer record.txt
title_is_shown
send_keys y
check "record question" wait_row 1 "Do you want a printed record?"
send_keys N
check "set-up of side 1" wait_row 4 "$NAME1"
send_text "A"
send_keys Enter
send_text "5"
send_keys Enter
# The 41-character type question breaks between words, within 40 columns.
check "type question broken between words" wait_row 6 "${TYPE_QUESTION:0:32}"
expect_eq "its last word on the next row" "$(screen_row 7)" "W)agons]"
send_keys w c n u
send_keys Enter
check "side 2 set-up" wait_for "Name side 2"
send_text "B"
send_keys Enter
send_text "7"
send_keys Enter c o y p
check "exchange question" wait_for "$EXCHANGE_QUESTION"
send_keys D 2 B n
check "results prompt" wait_for "$RESULTS"
send_keys Enter
check "end question (broken between words)" wait_for "${END_QUESTION:0:31}"
expect_eq "its last word on a row of its own" "$(screen_text | grep -c '^continue\.$')" 1
expect_eq "nothing beyond column 40" "$(screen_text | awk 'length > 40')" ""
send_keys E
expect_eq "exit status after E" "$(wait_exit)" 0
check "terminal modes restored" terminal_restored
check "no record file without a record" test ! -e "$RUN_DIR/record.txt"

finish
