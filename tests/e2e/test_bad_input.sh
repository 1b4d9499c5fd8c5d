#!/bin/bash
# Whatever bytes the terminal delivers, the program neither crashes nor
# hangs: each is an accepted answer, an ignored key or a refused entry, the
# screen shows only what it should, and the next proper key is answered.
# Three places: a single-key question, the name entry and the number entry.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"
export LC_ALL=C.UTF-8  # tmux passes the pasted characters on as UTF-8

RECORD_QUESTION="Do you want a printed record?"
NAME1="Name side 1               ->?"
SIZE="Enter size of force       ->?"
TYPE_QUESTION="Enter type [C)avalry, I)nfantry, W)agons]"

UP=$(key_hex kcuu1)
F1=$(key_hex kf1)
CTRL_LEFT=$(key_hex kLFT5)
[ -n "$UP" ] && [ -n "$F1" ] || fail "the terminal description lacks the cursor or function keys"

# Text without the letters Y and N (the record question's answers), with
# characters of two, three and four bytes: 6000 characters, pasted at once.
paste_text() {
  local chunk="Lorem ipsum dolor sit amet, quis ut labore; Äpfel über Straße für 5 € 😀 ~#@! "
  chunk=${chunk//[nNyY]/}
  local text=""
  while [ ${#text} -lt 6000 ]; do text+=$chunk; done
  printf '%s' "${text:0:6000}"
}

# Each group is sent on its own, so its bytes arrive together, as a terminal
# delivers one key press or one paste. Ctrl-Z and Ctrl-Y are not among them:
# they take an answer back and give it back (test_undo.sh).
STRAY_GROUPS=(
  "1b"                       # Esc alone (the next Esc begins a sequence)
  "1b 5b 39 39 7e"           # an unknown CSI sequence
  "1b 5b 31 3b 35 51"        # another, with parameters
  "1b 5b 31 3b c3 a9"        # a sequence cut by a two-byte character
  "1b 4f 5a"                 # an unknown SS3 sequence
  "$UP" "$F1"                # keys without a character
  "00" "7f" "08" "09" "0d" "0a" "03" "1c" "01 02 1e 1f"
  "c3 a9" "e2 82 ac" "f0 9f 98 80"   # é € and an emoji
  "ff" "fe fe" "80 bf" "c3" "f0 9f"  # bytes that are no UTF-8 character
)

# ------------------------------------------------- a single-key question
start_program 80 24 --time 12:34:56
capture_output
check "title" wait_for "Tarnwick"
send_keys z
check "record question" wait_row 1 "$RECORD_QUESTION"
check "the question's beep" wait_bells 1
bells=$(bell_count)
for group in "${STRAY_GROUPS[@]}"; do send_hex $group; done
send_text "$(paste_text)"
# Keys are taken in order: once this answer has been taken, all of the above
# has been read.
send_keys n
check "after every stray key and the paste the question takes its answer" wait_row 4 "$NAME1"
expect_screen "nothing but the question and the name prompt on the screen" \
  "$RECORD_QUESTION" "" "" "$NAME1"
expect_eq "ignored keys make no sound" "$(bell_count)" "$bells"
check "the program still runs" kill -0 "$(program_pid)"

# -------------------------------------------------------- the name entry
# Each refused key gives the reject sound and leaves nothing on the screen;
# a key is sent only once the previous one has been refused.
send_text "Zo"
check "typed letters echoed" wait_row 4 "$NAME1 Zo"
refused=0
for group in "c3 ab" "e2 82 ac" "f0 9f 98 80" "ff" "80" "00" "01" "1c" "1b 5b 39 39 7e" \
  "1b 5b 31 3b" "1b 5b 32" "$UP" "$F1"; do
  before=$(bell_count)
  send_hex $group
  if ! wait_bells $((before + 1)) 5; then
    fail "no reject sound for the bytes $group"
  else
    refused=$((refused + 1))
  fi
done
expect_eq "every multibyte character, control and stray sequence refused" "$refused" 13
# A cut sequence does not swallow the key behind it: the Enter ends the entry.
send_text "e"
check "the entry goes on after the refused keys" wait_row 4 "$NAME1 Zoe"
send_hex 7f
check "DEL takes the character left of the caret" wait_row 4 "$NAME1 Zo"
send_hex 65 1b 5b 31 3b 0d
check "Enter behind a cut sequence ends the entry" wait_row 5 "$SIZE"
expect_screen "the name as typed, no trace of the refused keys" \
  "$RECORD_QUESTION" "" "" "$NAME1 Zoe" "$SIZE"

# ------------------------------------------------------ the number entry
send_text "1"
check "digit echoed" wait_row 5 "$SIZE 1"
before=$(bell_count)
# A full-width digit, a NUL, Ctrl-Left and a control are refused in one run.
send_hex ef bc 92 00 $CTRL_LEFT 02
check "refused keys in the number entry sound" wait_bells $((before + 1))
send_text "00"
check "the entry goes on" wait_row 5 "$SIZE 100"
# 3000 digits pasted at once: the entry takes 255, refuses the rest, and the
# number is too large.
send_hex 7f 7f 7f
check "entry emptied" wait_row 5 "$SIZE"
digits=$(printf '%03000d' 0 | tr 0 9)
send_text "$digits"
send_keys Enter
check "the pasted number is refused" wait_row 10 "?Redo from start"
expect_screen "the paste fills 255 characters, then Overflow and the prompt again" \
  "$RECORD_QUESTION" "" "" "$NAME1 Zoe" "$SIZE ${digits:0:50}" "${digits:0:80}" "${digits:0:80}" \
  "${digits:0:45}" "Overflow" "?Redo from start" "$SIZE"
# Letters pasted into the number: refused as an entry, asked again.
send_text "twelve thousand"
send_keys Enter
check "a text for a number is refused" wait_row 12 "?Redo from start"
check "size asked again" wait_row 13 "$SIZE"
send_text "100"
send_keys Enter
check "a proper size is taken" wait_row 14 "$TYPE_QUESTION"

# ---------------------------------------------- and the battle goes on
for group in "${STRAY_GROUPS[@]}"; do send_hex $group; done
send_keys i c y m
check "the type question ignored the stray keys" wait_for "Mail"
expect_eq "unit echoes in order" "$(screen_row 15)|$(screen_row 17)|$(screen_row 19)|$(screen_row 21)" \
  "Infantry|Close|Shielded|Mail"
# A pasted name with commas is refused as an entry and asked again.
check "side 2" wait_for "Name side 2"
send_text "$(printf 'Smith, J; %.0s' {1..300})"
send_keys Enter
check "a name with commas is refused" wait_last "?"
send_text "Southmen"
send_keys Enter
send_text "80"
send_keys Enter c c y u
check "exchange question" wait_last "Is the attack D)istant or C)lose?"
send_keys d 1 u y
check "results prompt" wait_last "Strike any key for results..."
send_hex f0 9f 98 80
check "any key, even an emoji, gives the results" wait_row 1 "Summary of Melee 1"
expect_eq "side 1's strength is the size typed" "$(screen_row 7 | cut -c1-39 | sed 's/ *$//')" "Strength: 100"
check "end question" wait_row 15 "Strike [E] to end, any other to continue."
send_keys e
expect_eq "normal end" "$(wait_exit)" 0
expect_eq "nothing on stderr" "$(stderr_text)" ""
check "terminal modes restored" terminal_restored

finish
