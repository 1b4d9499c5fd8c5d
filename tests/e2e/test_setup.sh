#!/bin/bash
# Both sides set up through the real terminal: an edited name, a refused
# size, the caret shown only while a line is typed; then Ctrl-C at a name.
source "$(dirname "$0")/lib.sh"

NAME1="Name side 1               ->? "
NAME2="Name side 2               ->? "
SIZE="Enter size of force       ->? "
TYPE="Enter type [C)avalry, I)nfantry, W)agons]"

# --- both sides, with a printed record so the stored names can be read back
start_program 80 25
check "title shown" wait_for "Tarnwick"
send_keys x
check "record question" wait_for "Do you want a printed record?"
expect_eq "caret hidden at a single-key question" "$(cursor_visible)" 0
send_keys y
check "name prompt of side 1" wait_row 4 "${NAME1% }"
expect_eq "caret shown while a name is typed" "$(cursor_visible)" 1

# "Rxmans": Left x4 to the m, Backspace takes the x, Ins then o inserts;
# End, "!!", Left, Del, Backspace take the marks off again.
send_text "Rxmans"
send_keys Left Left Left Left BSpace IC
send_text "o"
check "insert mode echoed" wait_row 4 "${NAME1}Romans"
expect_eq "caret shown in insert mode" "$(cursor_visible)" 1
send_keys End
send_text "!!"
check "marks typed at the end" wait_row 4 "${NAME1}Romans!!"
send_keys Left DC BSpace
check "edited name" wait_row 4 "${NAME1}Romans"
send_keys Enter

check "size prompt" wait_row 5 "${SIZE% }"
send_text "1,000"
send_keys Enter
check "refused size" wait_row 6 "?Redo from start"
check "size asked again" wait_row 7 "${SIZE% }"
expect_eq "caret shown for the size asked again" "$(cursor_visible)" 1
send_text "1 000"
send_keys Enter
check "type question" wait_row 8 "$TYPE"
expect_eq "caret hidden at the type question" "$(cursor_visible)" 0
send_keys x Y Up
send_keys i
check "type echo" wait_row 9 "Infantry"
send_keys c y m
check "armour echo of side 1" wait_row 15 "Mail"

check "name prompt of side 2" wait_row 18 "${NAME2% }"
expect_eq "caret shown for the second name" "$(cursor_visible)" 1
send_text '"Smith, J"'
send_keys Enter
check "size prompt of side 2" wait_row 19 "${SIZE% }"
send_text "250"
send_keys Enter
check "type question of side 2" wait_row 20 "$TYPE"
send_keys W o n p
check "armour echo of side 2" wait_for "Plate"
check "exchange question after the set-up" wait_for "Is the attack D)istant or C)lose?"
expect_eq "caret hidden after the set-up" "$(cursor_visible)" 0
check "record heading names both sides" \
  bash -c "grep -qF Romans '$RUN_DIR/tarnwick-record.txt' && grep -qF 'Smith, J' '$RUN_DIR/tarnwick-record.txt'"

# A distant exchange, then E, to end the program normally.
send_keys d
check "attacker question" wait_for "Attacker is [1 or 2]"
send_keys 1 u y
check "results prompt" wait_for "Strike any key for results..."
send_keys x
check "end question" wait_for "Strike [E] to end, any other to continue."
send_keys e
expect_eq "normal end" "$(wait_exit)" 0
check "terminal restored after the normal end" terminal_restored

# --- Ctrl-C at a name ends the program with *Break*
E2E_ALT_SCREEN=off start_program 80 25
check "title shown" wait_for "Tarnwick"
send_keys x
check "record question" wait_for "Do you want a printed record?"
send_keys n
check "name prompt" wait_row 4 "${NAME1% }"
send_text "Rom"
send_keys C-c
expect_eq "break exit status" "$(wait_exit)" 130
check "terminal restored after the break" terminal_restored
check "*Break* on stderr" bash -c "grep -qxF '*Break*' '$RUN_DIR/stderr'"
check "*Break* below the entry" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -t e2e | grep -qxF '*Break*'"

finish
