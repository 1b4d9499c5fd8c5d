#!/bin/bash
# Esc and the key after it, as they were pressed. First the program is made
# to fall behind (letters with a refused key after each, in a line entry:
# every refused key sounds, and every sound waits for the one before), then
# Esc, a pause of 0.1 s and the next key are sent while it is still behind;
# then the same keys with the Esc in one write with them, as GNU screen or a
# terminal's Alt key delivers them. Every row of Esc-then-a-key is tried at a
# line entry and at a single-key question; the screen, the caret and the
# printed record must show every key. Last, Ctrl-End under TERM=screen.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"

NAME1="Name side 1               ->?"
NAME2="Name side 2               ->?"
SIZE="Enter size of force       ->?"
ENTRY_X=30  # the caret's column (from 0) at the start of an entry

LEFT=$(key_hex kcub1)
F10=$(key_hex kf10)
[ -n "$LEFT" ] && [ -n "$F10" ] || fail "the terminal description lacks the cursor or function keys"

BEHIND=16  # refused keys, each held by the sound before it: about 1.7 s

# Letters with a refused key (Ctrl-A) after each, in one write.
fall_behind() {
  local pairs=() i
  for ((i = 0; i < BEHIND; i++)); do pairs+=(7a 01); done
  BELLS_BEFORE=$(bell_count)
  send_hex "${pairs[@]}"
}

# The program had not yet sounded all the refused keys: it was still behind
# when the keys after them were sent.
expect_behind() {
  local rung=$(($(bell_count) - BELLS_BEFORE))
  if [ "$rung" -lt "$BEHIND" ]; then
    echo "ok: $1: sent while the program was behind ($rung of $BEHIND sounds)"
  else
    fail "$1: the program had caught up before the keys were sent; the machine is too slow for this test"
  fi
}

pause() { sleep 0.1; }

# The echoes of side S's four answers, each the row below its question.
answers_of() {
  screen_text | awk -v side="Name side $1 " '
    index($0, side) == 1 { mine = 1; next }
    /^Name side / { mine = 0 }
    mine && asked { out = out (out == "" ? "" : "|") $0; asked = 0; next }
    mine && /^(Enter type|Is the unit)/ { asked = 1 }
    END { print out }'
}

# The entry on row ROW reads PROMPT TEXT, with the caret just after TEXT.
expect_entry() {
  local what=$1 row=$2 prompt=$3 text=$4
  check "$what: the entry reads '$text'" wait_row "$row" "$prompt${text:+ $text}"
  expect_eq "$what: the caret stands after it" "$(cursor_position)" "$((ENTRY_X + ${#text})),$((row - 1))"
}

# ------------------------------------------ behind, at the name entry of side 1
start_program 80 24 --time 12:34:56 --printer record.txt
capture_output
check "title" wait_for "Tarnwick"
send_keys z
check "record question" wait_for "Do you want a printed record?"
send_keys y
check "name entry" wait_row 4 "$NAME1"

fall_behind; send_hex 1b; pause; send_hex 32
expect_behind "Esc, pause, a digit"
expect_entry "Esc, pause, a digit" 4 "$NAME1" "2"

fall_behind; send_hex 1b; pause; send_hex $LEFT 63
expect_behind "Esc, pause, Left"
expect_entry "Esc, pause, Left, then a letter" 4 "$NAME1" "c"

fall_behind; send_hex 1b; pause; send_hex $F10; pause; send_hex 64
expect_behind "Esc, pause, F10"
expect_entry "Esc, pause, F10 (refused), then a letter" 4 "$NAME1" "d"

fall_behind; send_hex 1b; pause; send_hex 1b; pause; send_hex 65
expect_behind "Esc, Esc, a letter"
expect_entry "Esc, pause, Esc, pause, a letter" 4 "$NAME1" "e"

fall_behind; send_hex 1b; pause; send_text "Orcs"
expect_behind "Esc, pause, a name beginning with O"
expect_entry "Esc, pause, a name beginning with O" 4 "$NAME1" "Orcs"
send_keys Enter
check "the name is taken" wait_row 5 "$SIZE"

# ------------------ behind, at the size entry and the four questions of side 1
# The example of a new user: "Pikes", Esc, and 0.1 s later the size.
send_text "Pikes"
fall_behind; send_hex 1b; pause; send_text "250"; send_hex 0d
send_hex 1b; pause; send_hex 69            # type: Esc, pause, I
send_hex 1b; pause; send_hex 1b; pause; send_hex 63  # order: Esc, Esc, C
send_hex 1b; pause; send_hex 0d; pause; send_hex 79  # shield: Esc, Enter, Y
send_hex 1b; pause; send_hex $F10; pause; send_hex 6d  # armour: Esc, F10, M
expect_behind "the size and the four questions of side 1"
check "side 1 set up" wait_row 16 "$NAME2"
expect_eq "the size entry lost neither the Esc nor the first digit" "$(screen_row 5)" "$SIZE 250"
expect_eq "each question took the key after its Esc" \
  "$(answers_of 1)" "Infantry|Close|Shielded|Mail"

# ----------------------------- Esc in one write with the key, side 2's entries
send_text "zz"; send_hex 1b 37
expect_entry "Esc and a digit together" 16 "$NAME2" "7"
send_hex 1b $LEFT 63
expect_entry "Esc and Left together, then a letter" 16 "$NAME2" "c"
send_hex 1b $F10 64
expect_entry "Esc and F10 together, then a letter" 16 "$NAME2" "d"
send_hex 1b 1b 65
expect_entry "Esc, Esc and a letter together" 16 "$NAME2" "e"
send_hex 1b $(hex_of "Old Guard")
expect_entry "Esc and a name beginning with O together" 16 "$NAME2" "Old Guard"
send_keys Enter
check "side 2's size" wait_row 17 "$SIZE"
send_text "Pikes"; send_hex 1b 38 30 0d
check "Esc and the size together" wait_row 18 "Enter type [C)avalry, I)nfantry, W)agons]"
expect_eq "the size as typed after the Esc" "$(screen_row 17)" "$SIZE 80"
send_hex 1b 77         # type: Esc W
send_hex 1b 4f         # order: Esc O, the start of a keypad sequence
send_hex 1b 1b 6e      # shield: Esc Esc N
send_hex 1b 0d 1b $LEFT 75  # armour: Esc Enter, Esc Left, U
check "side 2 set up" wait_last "Is the attack D)istant or C)lose?"
expect_eq "each question took the key in one write with its Esc" \
  "$(answers_of 2)" "Wagon or Chariot|Open|Unshielded|Unarmored"

# -------------------------------------------- one exchange, then the record
send_keys d
check "attacker question" wait_row 2 "Attacker is [1 or 2]"
send_hex 1b 31         # attacker: Esc 1
check "range question" wait_row 4 "Is attack U)p to effective range, or B)etween effective and maximum?"
send_hex 1b; pause; send_hex 75  # range: Esc, pause, U
check "weapon question" wait_row 5 "Are attackers using favored weapon? (Y/N)"
send_hex 1b 1b 79      # weapon: Esc Esc Y
check "results prompt" wait_row 9 "Strike any key for results..."
send_hex 1b
check "Esc is a key for the results" wait_row 1 "Summary of Melee 1"
check "end question" wait_row 15 "Strike [E] to end, any other to continue."
# Esc E: the Esc is "any other" key, so the battle goes on, and the E is
# then ignored by the exchange question.
send_hex 1b 65
check "Esc before E continues the battle" wait_last "Is the attack D)istant or C)lose?"
send_keys d 2 b n
check "second results prompt" wait_row 9 "Strike any key for results..."
send_keys x
check "second end question" wait_row 15 "Strike [E] to end, any other to continue."
send_keys e
expect_eq "normal end" "$(wait_exit)" 0
heading=$(head -1 "$RUN_DIR/record.txt" | tr -d '\r')
expect_eq "the record names both sides as typed after their Esc" "$heading" \
  "          Side 1:Orcs                       Side 2:Old Guard"
expect_eq "the record has the heading and both exchanges" "$(wc -l <"$RUN_DIR/record.txt")" 3

# ----------------------------------------- Esc then Enter at the line entries
start_program 80 24 --time 12:34:56
capture_output
check "title" wait_for "Tarnwick"
send_keys z n
check "name entry" wait_row 4 "$NAME1"
send_text "Pikes"
fall_behind; send_hex 1b; pause; send_hex 0d
expect_behind "Esc, pause, Enter"
check "Esc, pause, Enter: an empty name is taken" wait_row 5 "$SIZE"
expect_eq "Esc, pause, Enter: the entry was emptied" "$(screen_row 4)" "$NAME1"
send_text "Pikes"; send_hex 1b 0d
check "Esc and Enter together: an empty size is taken as 0" wait_row 6 "Enter type [C)avalry, I)nfantry, W)agons]"
expect_eq "Esc and Enter together: the entry was emptied" "$(screen_row 5)" "$SIZE"
kill -s TERM "$(program_pid)"
expect_eq "ended by SIGTERM" "$(wait_exit)" 143

# ------------------------------------------------------ Ctrl-End, TERM=screen
E2E_TERM=screen start_program 80 24 --time 12:34:56
capture_output
check "title (TERM=screen)" wait_for "Tarnwick"
send_keys z n
check "name entry (TERM=screen)" wait_row 4 "$NAME1"
send_text "Orcs of the hills"
send_keys Left Left Left Left Left Left Left Left Left Left
send_keys C-End
expect_entry "Ctrl-End erases to the end (TERM=screen)" 4 "$NAME1" "Orcs of"
send_keys C-Home
send_text "x"
expect_entry "Ctrl-Home is refused: nothing moves (TERM=screen)" 4 "$NAME1" "Orcs ofx"
send_keys C-Left
send_text "y"
expect_entry "Ctrl-Left is refused too (TERM=screen)" 4 "$NAME1" "Orcs ofxy"
kill -s TERM "$(program_pid)"
expect_eq "ended by SIGTERM (TERM=screen)" "$(wait_exit)" 143
check "terminal modes restored (TERM=screen)" terminal_restored

finish
