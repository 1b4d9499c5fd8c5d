#!/bin/bash
# Answers taken back, a cut, and a record file that is not the battle's
# alone. A burst typed ahead (the results key, Ctrl-Z four times back to
# "Attacker is", other answers and the results key) is journaled while the
# program is still behind it, and the program is killed then: the resume
# must print the withdrawal and the line that stands, to a command and to a
# file (cut back), and to a new destination named at the resume. A record
# file is cut back only over its own bytes as written: a second battle
# appending to the same default file, or a note appended between two runs,
# stays, and the withdrawal is made on a line of its own instead.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"
. "$(dirname "$0")/paper_lib.sh"

E2E_ALT_SCREEN=off
TIME=10:20:30.40
CTRL_Z=$'\x1a'
BURST="x${CTRL_Z}${CTRL_Z}${CTRL_Z}${CTRL_Z}1uyx"
last_key_is() { [ "$(grep -h '^key ' "$1" | tail -n 1 | cut -d' ' -f2)" == "$(printf '%s' "$2" | od -An -tx1 | tr -d ' ')" ]; }

# Title, a record, the two sides, and the first exchange up to its results.
set_up_to_results() {
  begin_battle y
  set_up_side 1 "Hill" 90 i o n u
  set_up_side 2 "Vale" 40 c c y m
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_text d2uy
  check "$CTX: results prompt" wait_last "$RESULTS"
}

# The references: the burst played through, to a command and to a file.
CTX="reference"
PAPER_REF=$E2E_ROOT/paper-reference.txt
start_program 80 25 --printer-command "cat >> $(q "$PAPER_REF")" --time "$TIME" --no-journal
set_up_to_results
send_text "$BURST"
check "$CTX: end question" wait_last "$END_QUESTION"
send_text e
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: the paper withdraws the first answer's line" grep -q '^Withdrawn: \[ 1\]' "$PAPER_REF"
start_program 80 25 --printer ref.txt --time "$TIME" --no-journal
set_up_to_results
send_text "$BURST"
check "$CTX: end question" wait_last "$END_QUESTION"
send_text e
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
FILE_REF=$E2E_ROOT/file-reference.txt
cp "$RUN_DIR/ref.txt" "$FILE_REF"
check "$CTX: the file holds the heading and the line that stands" test "$(grep -c '' "$FILE_REF")" -eq 2
check "$CTX: no withdrawal line in a file" test "$(grep -c Withdrawn "$FILE_REF")" -eq 0
check "$CTX: the paper, its withdrawal applied, reads as the file" \
  cmp <(paper_as_read "$PAPER_REF") <(tr -d '\r' <"$FILE_REF")

# ------------------------------- the burst journaled, the program behind it
OLD_LINE=$(sed -n 2p "$PAPER_REF" | tr -d '\r')
STANDING=$(tail -n 1 "$FILE_REF" | tr -d '\r')
# DEST: "command" or "file"; AFTER: how the battle is resumed.
for dest in command file; do
  for after in same new; do
    CTX="burst then kill -9, $dest, resumed to the $after destination"
    J=$E2E_ROOT/journals-$dest-$after
    PAPER=$E2E_ROOT/paper-$dest-$after.txt
    behind=0
    for attempt in 1 2 3 4 5; do
      rm -rf "$J" "$PAPER"
      if [ "$dest" == command ]; then
        start_program 80 25 --printer-command "cat >> $(q "$PAPER")" --time "$TIME" --journal-dir "$J"
      else
        start_program 80 25 --printer "$PAPER" --time "$TIME" --journal-dir "$J"
      fi
      set_up_to_results
      send_text "$BURST"
      # Killed once the line taken back is out, with the burst journaled and
      # the line that stands not printed yet (the command writes what it
      # reads at once).
      # A file's line is cut back as soon as Ctrl-Z is taken: after a few
      # tries, the burst journaled will do.
      poll_until 5 0.002 'grep -qF "$OLD_LINE" "$PAPER" 2>/dev/null ||
        { [ "$attempt" -gt 2 ] && last_key_is "$(journals_in "$J")" x; }'
      kill -KILL "$(program_pid)"
      [ "$(wait_exit)" == 137 ] || continue
      if last_key_is "$(journals_in "$J")" x && ! grep -qF "$STANDING" "$PAPER"; then
        behind=1
        break
      fi
    done
    check "$CTX: killed with the burst journaled and the line that stands not printed" test "$behind" == 1
    NEW=$E2E_ROOT/new-$dest-$after.txt
    rm -f "$NEW"
    if [ "$after" == same ]; then
      start_program 80 25 --resume --journal-dir "$J"
    elif [ "$dest" == command ]; then
      start_program 80 25 --resume --journal-dir "$J" --printer-command "cat >> $(q "$NEW")"
    else
      start_program 80 25 --resume --journal-dir "$J" --printer "$NEW"
    fi
    check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
    send_text e
    expect_eq "$CTX: ended by E" "$(wait_exit)" 0
    ALL=$E2E_ROOT/all-$dest-$after.txt
    cat "$PAPER" >"$ALL"
    [ -e "$NEW" ] && cat "$NEW" >>"$ALL"
    if [ "$dest" == file ] && [ "$after" == same ]; then
      check "$CTX: the file holds the record of the answers that stand" cmp "$PAPER" "$FILE_REF"
    elif [ "$dest" == file ]; then
      # The old file, as the battle left it, gives up the record; the new one takes all of it.
      check "$CTX: the old file holds nothing of the battle" test ! -s "$PAPER"
      check "$CTX: the new file holds the record that stands" cmp "$NEW" "$FILE_REF"
    else
      check "$CTX: the paper, its withdrawals applied, holds the record that stands" \
        cmp <(paper_as_read "$ALL") <(tr -d '\r' <"$FILE_REF")
    fi
    [ "$after" == new ] && check "$CTX: the new destination got the rest" test -s "$NEW"
  done
done

# ------------------------------------- a file that is not the battle's alone
# A second battle, in a terminal of its own, appends to the same default
# record file while the first waits at its end question; Ctrl-Z and another
# answer in the first then withdraw its line on a line of its own.
CTX="two battles, one record file"
tm2() { tmux -L "${E2E_SOCKET}-second" "$@"; }
start_program 80 25 --time "$TIME" --journal-dir "$E2E_ROOT/journals-first"
SHARED=$RUN_DIR/tarnwick-record.txt
set_up_to_results
send_text x
check "$CTX: the first at its end question" wait_last "$END_QUESTION"
FIRST=$(cat "$SHARED"; echo .)
tm2 kill-server >/dev/null 2>&1
tm2 -f /dev/null new-session -d -s second -x 80 -y 25 \
  "cd $(q "$RUN_DIR") && $(q "$TARNWICK") --no-journal --time 01:02:03 2>/dev/null; echo \$? > second.status"
check "$CTX: the second battle's title" poll_until 10 0.02 'tm2 capture-pane -p -t second | grep -q Tarnwick'
tm2 send-keys -t second -l -- " yOther"$'\r'"50"$'\r'"ionuSide"$'\r'"60"$'\r'"ccymd1uyxe"
check "$CTX: the second battle ended" wait_file "$RUN_DIR/second.status" 20
tm2 kill-server >/dev/null 2>&1
BOTH=$(cat "$SHARED"; echo .)
check "$CTX: the second battle appended its own record" test "${#BOTH}" -gt "${#FIRST}"
send_keys C-z C-z C-z C-z
check "$CTX: back at the attacker question" wait_last "$Q_ATTACKER"
send_text 1uyx
check "$CTX: the first at its end question again" wait_last "$END_QUESTION"
send_text e
expect_eq "$CTX: the first ended by E" "$(wait_exit)" 0
check "$CTX: nothing the second battle wrote is gone" test "$(head -c $((${#BOTH} - 1)) "$SHARED"; echo .)" == "$BOTH"
expect_eq "$CTX: the withdrawal on a line of its own" "$(tail -n 2 "$SHARED" | head -n 1 | tr -d '\r')" "Withdrawn: [ 1]"
expect_eq "$CTX: then the line that stands" "$(tail -n 1 "$SHARED")" "$(tail -n 1 "$FILE_REF")"

# A note appended to the record file between two runs.
CTX="a note between two runs"
J=$E2E_ROOT/journals-note
start_program 80 25 --printer rec.txt --time "$TIME" --journal-dir "$J"
REC=$RUN_DIR/rec.txt
set_up_to_results
send_text x
check "$CTX: end question" wait_last "$END_QUESTION"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
printf 'NOTE\r\n' >>"$REC"
NOTED=$(cat "$REC"; echo .)
start_program 80 25 --resume --journal-dir "$J"
check "$CTX: resumed at the end question" wait_last "$END_QUESTION"
send_text x
check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
send_text d1uyx
check "$CTX: second exchange's end question" wait_last "$END_QUESTION"
check "$CTX: the second line after the note" grep -q '^\[ 2\]' "$REC"
send_keys C-z
check "$CTX: back at the results prompt" wait_last "$RESULTS"
expect_eq "$CTX: the second line cut back, the note kept" "$(cat "$REC"; echo .)" "$NOTED"
# Back into the first exchange, whose line stands before the note: not cut.
# Its attacker question is the second one met on the way back.
attackers=0
for ((i = 0; i < 12 && attackers < 2; i++)); do
  before=$(screen_text)
  send_keys C-z
  poll_until 5 0.01 '[ "$(screen_text)" != "$before" ]'
  [ "$(last_line)" == "$Q_ATTACKER" ] && attackers=$((attackers + 1))
done
check "$CTX: back at the first exchange's attacker question" test "$attackers" -eq 2
send_text 1uyx
check "$CTX: end question" wait_last "$END_QUESTION"
send_text e
expect_eq "$CTX: ended by E" "$(wait_exit)" 0
check "$CTX: nothing before the note or of it is gone" \
  test "$(head -c $((${#NOTED} - 1)) "$REC"; echo .)" == "$NOTED"
expect_eq "$CTX: the withdrawal after the note" "$(tail -n 2 "$REC" | head -n 1 | tr -d '\r')" "Withdrawn: [ 1]"
expect_eq "$CTX: then the line that stands" "$(tail -n 1 "$REC")" "$(tail -n 1 "$FILE_REF")"

finish
