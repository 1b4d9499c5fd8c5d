#!/bin/bash
# A resize while the program waits redraws the whole screen and changes
# nothing in the battle. At every kind of wait (title, single-key questions,
# name and number entries, the melee questions, the results prompt, the
# summary) the window is shrunk below the smallest usable size, which shows
# a short notice, then enlarged, which brings back the screen exactly, caret
# included. The battle then ends with the same record and the same summary
# as the same keys give without any resize.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"

EXCHANGE_QUESTION="Is the attack D)istant or C)lose?"
RESULTS="Strike any key for results..."
END_QUESTION="Strike [E] to end, any other to continue."
TOO_SMALL="Terminal too small:"

RESIZING=0
POINTS=0

# The screen is 80 or 40 columns wide; texts of 41 and more wrap on the
# narrow one, so waits look for their first 40 characters.
#
# Shrinks the window below what the screen needs, checks the notice, then
# enlarges it and checks that the screen and caret are back as they were.
# Only when RESIZING is 1; a run without resizes passes through.
round_trip() {
  [ "$RESIZING" -eq 1 ] || return 0
  local where=$1 small=$2 notice screen caret position
  # The notice is cut at the window's width.
  notice=$(printf '%s\n%s' "$TOO_SMALL" "enlarge to at least ${SCREEN}x24" | cut -c1-"${small%x*}" | sed 's/ *$//')
  screen=$(screen_now)
  caret=$(cursor_visible)
  position=$(cursor_position)
  POINTS=$((POINTS + 1))
  resize ${small/x/ }
  if wait_screen "$notice"; then
    echo "ok: $where: a short notice in a ${small} window"
  else
    fail "$where: the notice in a ${small} window"
  fi
  expect_eq "$where: no caret with the notice" "$(cursor_visible)" 0
  # Larger than needed: the screen stands at the top left, nothing else.
  resize 100 30
  if wait_screen "$screen"; then echo "ok: $where: redrawn whole in 100x30"; else fail "$where: redrawn whole in 100x30"; fi
  expect_eq "$where: caret shown as before" "$(cursor_visible)" "$caret"
  [ "$caret" == 1 ] && expect_eq "$where: caret where it was" "$(cursor_position)" "$position"
  resize "$WIDTH" 24
  if wait_screen "$screen"; then echo "ok: $where: the same in ${WIDTH}x24"; else fail "$where: the same in ${WIDTH}x24"; fi
  [ "$caret" == 1 ] && expect_eq "$where: caret back at the entry" "$(cursor_position)" "$position"
}

# One battle of three exchanges with a record; the same keys either way.
battle() {
  start_program "$WIDTH" 24 --printer record.txt --time 12:34:56
  check "title" wait_for "Tarnwick"
  round_trip "title" 39x24
  send_keys z
  check "record question" wait_row 1 "Do you want a printed record?"
  round_trip "record question" 80x23
  send_keys y
  check "name entry" wait_for "Name side 1"
  send_text "Nor"
  check "name half typed" wait_for "->? Nor"
  round_trip "name entry" 30x10
  send_text "thmen"
  send_keys Enter
  check "size entry" wait_last "Enter size of force       ->?"
  send_text "1"
  send_keys IC
  send_text "2"
  check "size half typed, insert mode" wait_last "Enter size of force       ->? 12"
  round_trip "number entry" 39x30
  send_text "0"
  send_keys Enter
  check "type question" wait_for "Enter type [C)avalry, I)nfantry,"
  round_trip "type question" 39x23
  send_keys i c y m
  check "side 2" wait_for "Name side 2"
  send_text "South"
  send_keys Enter
  send_text "80"
  send_keys Enter c c n u
  check "exchange question" wait_last "$EXCHANGE_QUESTION"
  round_trip "exchange question" 20x5

  send_keys c
  check "melee question" wait_last "Long spear ->"
  round_trip "melee working screen" 39x24
  send_keys 1 2
  check "general question" wait_last "With general ->"
  send_keys b n
  check "results prompt" wait_last "$RESULTS"
  round_trip "results prompt" 80x20
  send_keys x
  check "summary" wait_for "${END_QUESTION:0:31}"
  round_trip "summary" 39x24
  send_keys Space

  check "second exchange question" wait_last "$EXCHANGE_QUESTION"
  send_keys d
  check "attacker question" wait_last "Attacker is [1 or 2]"
  if [ "$RESIZING" -eq 1 ]; then
    # Keys typed while the notice is shown would act unseen: each is refused
    # with the reject sound, and the question is still there once enlarged.
    resize 39 24
    check "attacker question: the notice" wait_for "$TOO_SMALL"
    capture_output
    send_keys 2 b
    check "keys typed while too small: a reject sound each" wait_bells 2
    resize "$WIDTH" 24
    check "keys typed while too small were refused" wait_last "Attacker is [1 or 2]"
    send_keys 2 b
    check "weapon question" wait_for "Are attackers using favored weapon?"
  else
    send_keys 2 b
    check "weapon question" wait_for "Are attackers using favored weapon?"
  fi
  send_keys n
  check "results prompt" wait_last "$RESULTS"
  send_keys x
  check "second summary" wait_for "${END_QUESTION:0:31}"
  send_keys c

  check "third exchange question" wait_last "$EXCHANGE_QUESTION"
  send_keys C
  check "third melee" wait_last "Long spear ->"
  send_keys n 1 2 1
  check "results prompt" wait_last "$RESULTS"
  send_keys Up
  check "third summary" wait_row 1 "Summary of Melee 3"
  check "third end question" wait_for "${END_QUESTION:0:31}"
  round_trip "last summary" "$((SCREEN - 1))x24"
  final_screen=$(screen_now)
  send_keys e
  expect_eq "normal end" "$(wait_exit)" 0
  record=$(cat "$RUN_DIR/record.txt" 2>&1)
}

# An 80-column screen in an 80-column window, then the 40-column screen of
# a 60-column window, which a 40-column window still holds.
for layout in "80 80" "60 40"; do
  set -- $layout
  WIDTH=$1 SCREEN=$2
  RESIZING=0
  battle
  plain_screen=$final_screen plain_record=$record
  RESIZING=1
  POINTS=0
  battle
  expect_eq "${WIDTH} columns: resizes at $POINTS waits" "$POINTS" 10
  expect_eq "${WIDTH} columns: the last summary as without resizes" "$final_screen" "$plain_screen"
  expect_eq "${WIDTH} columns: the record as without resizes" "$record" "$plain_record"
  check "${WIDTH} columns: the record has three exchange lines" \
    test "$(printf '%s' "$record" | grep -c '^\[ [123]\] ')" -eq 3
done

finish
