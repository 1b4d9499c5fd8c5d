#!/bin/bash
# A plain start that finds an unfinished battle offers it first, on a screen
# of its own: Y resumes it exactly as --resume does, N begins a new battle
# and sets the old one aside (still resumable with --resume FILE). Only the
# user's own journals that no running program holds and that are not set
# aside are offered, the most recent first; keys typed before the question
# was shown do not answer it and keys typed after it are kept; --time asks
# nothing; the screen fits 40 columns. When the newest battle runs in
# another program, a plain start says so instead (N a new battle anyway, Q
# leave); a battle killed at its title is neither offered nor listed, and
# its journal goes. Then --list: none, several, one in use, one set aside, a
# damaged one; and the journals left for a month that an end with E removes.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"
. "$(dirname "$0")/battle_lib.sh"

E2E_ALT_SCREEN=off
TIME=21:07:33.25
J=$E2E_ROOT/journals
QUESTION="Resume it? (Y/N)"
HOLDER_PID=""
offer_cleanup() {
  [ -n "$HOLDER_PID" ] && kill "$HOLDER_PID" 2>/dev/null
  e2e_cleanup
}
trap offer_cleanup EXIT

# The program waits for the file "go" in its run folder before it starts,
# so that keys can be typed ahead of it.
GATE=$E2E_ROOT/gate.sh
printf '#!/bin/bash\nuntil [ -e go ]; do sleep 0.02; done\nexec %q "$@"\n' "$TARNWICK" >"$GATE"
chmod +x "$GATE"
start_gated() { TARNWICK=$GATE start_program "$@"; }
open_gate() { : >"$RUN_DIR/go"; }

newest_journal() { ls -t "$1"/*.journal 2>/dev/null | head -n 1; }
listing() { find "$@" -printf '%p %s %m %T@\n' 2>/dev/null | sort; }
# The form for scripts; the one for a person is checked at the end.
list_of() { "$TARNWICK" --list --tab --journal-dir "$1"; }
# The fields of FILE's line in --list, one a line.
listed() { list_of "$2" | awk -F '\t' -v f="$1" '$1 == f { for (i = 2; i <= NF; i++) print $i }'; }
last_record() { tail -n 1 "$1" | cut -d' ' -f1; }

# The battle: two sides, a distant exchange, and a second one cut off at its
# range question; then the rest of it, ended with E.
fight_to_the_cut() {
  begin_battle y
  set_up_side 1 "Red Army" 100 i c y m
  set_up_side 2 Blue 200 c o y p
  distant_exchange 1 u y
  check "$CTX: first summary" wait_row 15 "$END_QUESTION"
  send_keys x
  check "$CTX: exchange question" wait_last "$Q_EXCHANGE"
  send_keys d
  check "$CTX: attacker question" wait_row 2 "$Q_ATTACKER"
  send_keys 2
  check "$CTX: range question" wait_row 4 "$Q_RANGE"
}
fight_on_from_the_cut() {
  send_keys b
  check "$CTX: weapon question" wait_row 5 "$Q_WEAPON"
  send_keys n
  check "$CTX: results prompt" wait_row 9 "$RESULTS"
  send_keys Enter
  check "$CTX: second summary" wait_row 15 "$END_QUESTION"
  send_keys e
  expect_eq "$CTX: ended by E" "$(wait_exit)" 0
}

# Until the question is shown; then its rows 1 to 15 must be ROWS.
offer_is() {
  local what=$1
  shift
  check "$what: the question" wait_for "$QUESTION"
  local want=("$@") i
  for i in "${!want[@]}"; do
    [ "${want[$i]}" == "*" ] && continue
    expect_eq "$what: row $((i + 1))" "$(screen_row $((i + 1)))" "${want[$i]}"
  done
}

# ---------------------------------------------------------- the reference
CTX="reference"
start_program 80 25 --printer record.txt --time "$TIME" --journal-dir "$E2E_ROOT/reference-journals"
fight_to_the_cut
fight_on_from_the_cut
REFERENCE=$E2E_ROOT/reference.txt
cp "$RUN_DIR/record.txt" "$REFERENCE"
expect_eq "reference: heading and two exchanges" "$(wc -l <"$REFERENCE")" 3

# ------------------------------------------- two battles cut off, A then B
CTX="battle A"
start_program 80 25 --printer record.txt --time "$TIME" --journal-dir "$J"
RECORD_A=$RUN_DIR/record.txt
fight_to_the_cut
SCREEN_A=$(screen_now)
CARET_A=$(cursor_position)
A=$(newest_journal "$J")
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed mid-exchange" "$(wait_exit)" 137

CTX="battle B"
start_program 80 25 --time "$TIME" --journal-dir "$J"
begin_battle n
check "$CTX: name entry" wait_entry "Name side 1               ->?"
send_text "Half"
check "$CTX: half a name" wait_entry "Name side 1               ->? Half"
SCREEN_B=$(screen_now)
B=$(newest_journal "$J")
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed in an entry" "$(wait_exit)" 137

# ---------------------------------- N, with a "y" typed ahead of the question
CTX="offer of B"
BEFORE=$(listing "$J")
start_gated 80 25 --journal-dir "$J"
send_text "y"
open_gate
offer_is "$CTX" "A battle was cut off before it ended." "" "*" "*" \
  "Side 1     (not named yet)" "Side 2     (not named yet)" "Exchanges  0" \
  "Record     none" "" \
  "1 more to offer: tarnwick --list" "" "Y  resume it where it stopped" \
  "N  set it aside, begin a new battle" "" "$QUESTION"
expect_eq "$CTX: began as its journal's name says" "$(screen_row 3)" \
  "Began      $(basename "$B" | sed -E 's/^(....)(..)(..)-(..)(..)(..).*/\1-\2-\3 \4:\5:\6/')"
expect_eq "$CTX: the question changed no journal" "$(listing "$J")" "$BEFORE"
# N, then at once the title's key and the record question's answer: none is lost.
send_keys n Space n
check "$CTX: N begins a new battle, the keys after it kept" wait_entry "Name side 1               ->?"
expect_eq "$CTX: the typed-ahead y answered nothing" "$(screen_row 1)" "$Q_RECORD"
C=$(newest_journal "$J")
check "$CTX: the new battle has a journal of its own" test "$C" != "$B" -a "$C" != "$A"
expect_eq "$CTX: B's journal untouched" "$(listing "$B")" "$(grep -F "$B " <<<"$BEFORE")"
check "$CTX: B set aside" grep -qx "set aside" <(listed "$B" "$J")
check "$CTX: the new battle is in use" grep -qx "in use" <(listed "$C" "$J")
check "$CTX: the question is in neither journal: C holds only the new battle's keys" \
  test "$(grep -c '^key ' "$C")" -eq 2
kill -KILL "$(program_pid)"
expect_eq "$CTX: new battle killed" "$(wait_exit)" 137

# ------------------------------------- C held by a running program: A offered
CTX="offer of A"
# The holder is the process that locks, so that ending it lets go.
(exec 9<"$C" && flock -x 9 && exec sleep 600) </dev/null >/dev/null 2>&1 &
HOLDER_PID=$!
poll_until 5 0.05 'listed "$C" "$J" | grep -qx "in use"'
LIST=$(list_of "$J")
expect_eq "--list: three unfinished, most recent first" "$(cut -f1 <<<"$LIST")" "$(printf '%s\n' "$C" "$B" "$A")"
expect_eq "--list: C in use" "$(listed "$C" "$J" | tail -n 1)" "in use"
expect_eq "--list: B set aside" "$(listed "$B" "$J" | tail -n 1)" "set aside"
expect_eq "--list: A's line" "$(listed "$A" "$J" | tail -n 3 | paste -sd'|')" \
  "Red Army v. Blue|1 exchange|record to $RECORD_A"
expect_eq "--list: B's sides" "$(listed "$B" "$J" | sed -n 3p)" "(not named yet) v. (not named yet)"

# The newest battle runs in another program: a plain start says so, and
# offers no older one in its place.
CTX="C runs elsewhere"
BEFORE=$(listing "$J")
start_program 40 25 --journal-dir "$J"
check "$CTX: the question" wait_for "New battle? (N/Q)"
expect_eq "$CTX: the screen" "$(screen_text | sed '4s/^Last key .*/Last key/')" "$(printf '%s\n' \
  "A battle goes on in another terminal." "" "Began      $(basename "$C" | sed -E 's/^(....)(..)(..)-(..)(..)(..).*/\1-\2-\3 \4:\5:\6/')" \
  "Last key" "Side 1     (not named yet)" "Side 2     (not named yet)" "Exchanges  0" "" \
  "To go back to it, reattach the screen" "or tmux session it runs in:" "screen -r, or tmux attach." "" \
  "N  begin a new battle anyway" "Q  leave" "" "New battle? (N/Q)")"
send_keys y
send_keys q
expect_eq "$CTX: Q leaves" "$(wait_exit)" 0
expect_eq "$CTX: nothing on stderr" "$(stderr_text)" ""
check "$CTX: terminal modes restored" terminal_restored
expect_eq "$CTX: nothing changed in the folder" "$(listing "$J")" "$BEFORE"
start_program 80 25 --journal-dir "$J"
check "$CTX: asked again" wait_for "New battle? (N/Q)"
send_keys n
check "$CTX: N begins a new battle anyway" wait_row 10 "$(at_column 20 Tarnwick)"
D=$(newest_journal "$J")
check "$CTX: with a journal of its own" test "$D" != "$C"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed at its title" "$(wait_exit)" 137
expect_eq "--list: a battle killed at its title is not listed" "$(list_of "$J" | cut -f1)" \
  "$(printf '%s\n' "$C" "$B" "$A")"
check "--list: and its journal went, as no program held it" test ! -e "$D"

# C older now: the newest battle no program holds is offered.
CTX="offer of A"
touch -d "1 hour ago" "$C"
start_program 80 25 --journal-dir "$J"
offer_is "$CTX" "A battle was cut off before it ended." "" "*" "*" "Side 1     Red Army" "Side 2     Blue" \
  "Exchanges  1" "Record to  $RECORD_A" "" "Y  resume it where it stopped" \
  "N  set it aside, begin a new battle" "" "$QUESTION"
# Planted now, so that it is not counted above: a journal left for 40 days,
# which the end of this run removes, and one left for 20, which it keeps.
OLD=$J/20200101-000000-1-1.journal
RECENT=$J/20200102-000000-1-1.journal
cp -p "$B" "$OLD" && touch -d "40 days ago" "$OLD"
cp -p "$B" "$RECENT" && touch -d "20 days ago" "$RECENT"
send_keys y
check "$CTX: Y brings back the screen as it was" wait_screen "$SCREEN_A"
expect_eq "$CTX: the caret where it was" "$(cursor_position)" "$CARET_A"
fight_on_from_the_cut
check "$CTX: the record byte for byte as the reference" cmp "$RECORD_A" "$REFERENCE"
expect_eq "$CTX: nothing on stderr" "$(stderr_text)" ""
expect_eq "$CTX: A's journal ends finished" "$(last_record "$A")" finished
check "$CTX: the end removed the journal left for 40 days" test ! -e "$OLD"
check "$CTX: and kept the one left for 20" test -e "$RECENT"
check "$CTX: the set-aside journal stays" test -e "$B"
kill "$HOLDER_PID"
HOLDER_PID=""
rm -f "$RECENT"
expect_eq "--list: A is gone, B still set aside" "$(list_of "$J" | cut -f1,7 | paste -sd'|')" \
  "$B	set aside|$C"

# ------------------------------------- set aside, still resumable by its file
CTX="--resume B"
start_program 80 25 --resume "$B"
check "$CTX: the half-typed name" wait_screen "$SCREEN_B"
kill -KILL "$(program_pid)"
expect_eq "$CTX: killed" "$(wait_exit)" 137
check "$CTX: no longer set aside once resumed" bash -c '! grep -qx "set aside" <<<"$0"' "$(listed "$B" "$J")"

# ------------------------------------------------------- --time asks nothing
CTX="--time"
start_program 80 25 --time "$TIME" --journal-dir "$J"
check "$CTX: the title at once" wait_row 10 "$(at_column 20 Tarnwick)"
AT_TITLE=$(newest_journal "$J")
kill -TERM "$(program_pid)"
expect_eq "$CTX: ended" "$(wait_exit)" 143

# ------------------------------------------- 40 columns, and Ctrl-C at the question
CTX="40 columns"
# A as it stood before its end, with its record's long path.
ALMOST=$J/20300101-000000-1-1.journal
head -n -1 "$A" >"$ALMOST" && chmod 600 "$ALMOST"
# Everything but that journal, and the folder its going changes.
others_in() { listing "$J" | grep -vF -e "$AT_TITLE " -e "$J "; }
BEFORE=$(others_in)
start_program 40 25 --journal-dir "$J"
check "$CTX: the question" wait_for "$QUESTION"
expect_eq "$CTX: the record's row cut to fit" "$(screen_text | grep '^Record to' | cut -c1-14)" "Record to  ..."
check "$CTX: no row reaches the last column" bash -c '! grep -q "^.\{40\}" <<<"$0"' "$(screen_text)"
expect_eq "$CTX: the last row is the question" "$(last_line)" "$QUESTION"
send_keys C-c
expect_eq "$CTX: Ctrl-C ends it" "$(wait_exit)" 130
expect_eq "$CTX: *Break* on stderr" "$(stderr_text)" "*Break*"
check "$CTX: terminal modes restored" terminal_restored
check "$CTX: the journal of the run killed at its title went" test ! -e "$AT_TITLE"
expect_eq "$CTX: nothing else changed in the folder" "$(others_in)" "$BEFORE"

# ----------------------------------------------------------------- --list
CTX="--list"
EMPTY=$E2E_ROOT/empty
mkdir -p "$EMPTY"
expect_eq "$CTX: none in an empty folder" "$(list_of "$EMPTY"; echo "status $?")" "status 0"
expect_eq "$CTX: none in a missing folder" "$(list_of "$E2E_ROOT/missing"; echo "status $?")" "status 0"
check "$CTX: a missing folder is not made" test ! -e "$E2E_ROOT/missing"
ONE=$E2E_ROOT/one
mkdir -p "$ONE"
cp -p "$B" "$ONE/"
expect_eq "$CTX: one" "$(list_of "$ONE" | cut -f1,4-)" \
  "$ONE/$(basename "$B")	(not named yet) v. (not named yet)	0 exchanges	no record"
DAMAGED_DIR=$E2E_ROOT/damaged
mkdir -p "$DAMAGED_DIR"
cp -p "$B" "$C" "$DAMAGED_DIR/"
DAMAGED=$DAMAGED_DIR/$(basename "$C")
sed -i '3s/^printer/pointer/' "$DAMAGED"
touch -d "1 minute ago" "$DAMAGED_DIR/$(basename "$B")"
LIST=$(list_of "$DAMAGED_DIR")
expect_eq "$CTX: a damaged journal does not stop the listing" "$?" 0
expect_eq "$CTX: both listed" "$(cut -f1 <<<"$LIST")" "$(printf '%s\n' "$DAMAGED" "$DAMAGED_DIR/$(basename "$B")")"
check "$CTX: the damaged one listed as damaged ($(listed "$DAMAGED" "$DAMAGED_DIR" | tail -n 1))" \
  bash -c '[[ "$0" == "damaged at line 3 ("* ]]' "$(listed "$DAMAGED" "$DAMAGED_DIR" | tail -n 1)"
expect_eq "$CTX: through a pipe, as from a terminal" "$(list_of "$DAMAGED_DIR" | cat)" "$LIST"
# For a person: a block a battle, an empty line between them, every line
# within 40 columns here.
HUMAN=$("$TARNWICK" --list --journal-dir "$DAMAGED_DIR")
expect_eq "$CTX: for a person, a block a battle" "$(grep -v '^  ' <<<"$HUMAN")" \
  "$(printf '%s\n' "$DAMAGED" "" "$DAMAGED_DIR/$(basename "$B")")"
expect_eq "$CTX: for a person, the damaged one's problem" "$(grep -A1 '^  Problem    damaged at line 3' <<<"$HUMAN" | paste -sd' ' | tr -s ' ' | sed 's/^ //')" \
  "$(listed "$DAMAGED" "$DAMAGED_DIR" | tail -n 1 | sed 's/^damaged/Problem damaged/')"
expect_eq "$CTX: for a person, what the offer would do with each" "$(grep '^  Offered' <<<"$HUMAN")" \
  "$(printf '%s\n' "  Offered    no" "  Offered    yes")"
expect_eq "$CTX: for a person, nothing beyond 40 columns but the paths" \
  "$(grep '^  ' <<<"$HUMAN" | awk 'length > 40')" ""
chmod 000 "$EMPTY"
if [ "$(id -u)" != 0 ]; then
  expect_eq "$CTX: an unreadable folder fails" "$(list_of "$EMPTY" 2>/dev/null; echo "status $?")" "status 1"
fi
chmod 700 "$EMPTY"

finish
