#!/bin/bash
# The campaign on the real terminal: a battle, then a second that recalls
# both sides with Up and Enter, edits a size and changes a saved answer;
# --forces and --battles; each export read back by Python's csv and json
# modules, its figures those the summaries showed; the recall at 40
# columns; and --no-campaign, which writes nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

CAMPAIGN="$XDG_DATA_HOME/tarnwick/default.campaign"
FIGURES="$E2E_ROOT/figures"  # one line an exchange: S1 S2 P1 P2 C1 C2 R1 R2, as shown
: >"$FIGURES"

# The summary's eight figures, as the screen shows them.
note_summary() {
  local r
  for r in 7 8 9 10; do screen_row $r | awk '{ printf "%s %s ", $2, $4 }'; done | sed 's/ $//' >>"$FIGURES"
  echo >>"$FIGURES"
}

fight_distant() {
  distant_exchange 1 u n
  check "$CTX: end question" wait_row 15 "$END_QUESTION"
  note_summary
}

CTX="battle 1"
start_program 80 25 --time 10:00:00
begin_battle n
set_up_side 1 Northmen 100 c c y m
set_up_side 2 Southmen 120 i c y m
fight_distant
send_keys x
fight_distant
send_keys E
check "$CTX: the program ends" wait_exit 10
expect_eq "$CTX: the campaign's first line" "$(head -n 1 "$CAMPAIGN")" "tarnwick-campaign 1"
NORTH_LEFT=$(tail -n 1 "$FIGURES" | awk '{ print $7 }')
SOUTH_LEFT=$(tail -n 1 "$FIGURES" | awk '{ print $8 }')

CTX="battle 2"
start_program 80 25 --time 11:00:00
begin_battle n
check "$CTX: name prompt" wait_entry "Name side 1               ->?"
send_keys Up
check "$CTX: Up recalls the latest fought" wait_row 4 "Name side 1               ->? Northmen"
NOTE=$(screen_row 5)
case $NOTE in
  "$NORTH_LEFT of 100 left; cavalry, close, shielded, mail; fought "*" against Southmen") echo "ok: $CTX: note" ;;
  *) fail "$CTX: note under the entry: '$NOTE'" ;;
esac
send_keys Up
check "$CTX: Up again, the one before" wait_row 4 "Name side 1               ->? Southmen"
check "$CTX: its note" wait_for "$SOUTH_LEFT of 120 left; infantry, close, shielded, mail; fought "
send_keys Down
check "$CTX: Down, back" wait_row 4 "Name side 1               ->? Northmen"
send_keys Enter
check "$CTX: the size holds the troops left" wait_entry "Enter size of force       ->? $NORTH_LEFT"
expect_eq "$CTX: the note is gone" "$(screen_row 6)" ""
for ((i = 0; i < ${#NORTH_LEFT}; i++)); do send_keys BSpace; done
send_text 150
send_keys Enter
check "$CTX: the saved type is shown" wait_row 7 "Cavalry (Enter keeps it)"
expect_eq "$CTX: above it the question" "$(screen_row 6)" "$Q_TYPE"
send_keys Enter
check "$CTX: Enter keeps it" wait_row 7 "Cavalry"
check "$CTX: the saved order" wait_row 9 "Close (Enter keeps it)"
send_keys Enter
check "$CTX: the saved shield" wait_row 11 "Shielded (Enter keeps it)"
send_keys n
check "$CTX: a key the question takes answers it" wait_row 11 "Unshielded"
check "$CTX: the saved armour" wait_row 13 "Mail (Enter keeps it)"
send_keys Enter
check "$CTX: side 2's name prompt" wait_entry "Name side 2               ->?"
send_keys Up Up
check "$CTX: side 2 recalls Southmen" wait_entry "Name side 2               ->? Southmen"
send_keys Enter
check "$CTX: side 2's size" wait_entry "Enter size of force       ->? $SOUTH_LEFT"
send_keys Enter Enter Enter Enter Enter
check "$CTX: the exchange question" wait_last "$Q_EXCHANGE"
fight_distant
send_keys E
check "$CTX: the program ends" wait_exit 10
expect_eq "$CTX: nothing on stderr" "$(stderr_text)" ""

CTX="listings"
FORCES=$("$TARNWICK" --forces)
expect_eq "$CTX: --forces names both" "$(echo "$FORCES" | awk 'NR > 1 { print $1, $2, $5 }' | sort | tr '\n' '|')" \
  "Northmen CCNM 2|Southmen ICSM 2|"
expect_eq "$CTX: --forces, Northmen's first size" "$(echo "$FORCES" | awk '$1 == "Northmen" { print $4 }')" "100"
BATTLES=$("$TARNWICK" --battles)
expect_eq "$CTX: --battles, a line each" "$(echo "$BATTLES" | wc -l)" "3"
expect_eq "$CTX: --battles, the second's strengths" \
  "$(echo "$BATTLES" | awk 'NR == 3 { print $3, $4, $5, $6, $7, $8, $9, $10 }')" \
  "Northmen 150 $(sed -n 3p "$FIGURES" | awk '{ print $7 }') Southmen $SOUTH_LEFT $(sed -n 3p "$FIGURES" | awk '{ print $8 }') 1 -"
for listing in --forces --battles "--export md"; do
  # shellcheck disable=SC2086
  expect_eq "$CTX: $listing fits 80 columns" "$("$TARNWICK" $listing | awk 'length > 80' | wc -l)" "0"
done

CTX="exports"
"$TARNWICK" --export csv >"$E2E_ROOT/export.csv"
"$TARNWICK" --export json >"$E2E_ROOT/export.json"
check "$CTX: csv reads back with the summaries' figures" python3 - "$E2E_ROOT/export.csv" "$FIGURES" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
shown = [line.split() for line in open(sys.argv[2]) if line.strip()]
assert len(rows) == len(shown) == 3, (len(rows), len(shown))
for row, fig in zip(rows, shown):
    got = [row[k] for k in ("strength1", "strength2", "percent1", "percent2",
                            "casualties1", "casualties2", "remaining1", "remaining2")]
    assert got == fig, (got, fig)
    assert row["kind"] == "distant"
assert [r["side1"] for r in rows] == ["Northmen"] * 3 and rows[2]["code1"] == "CCNM"
assert [r["exchange"] for r in rows] == ["1", "2", "1"]
PY
check "$CTX: json lines read back with the summaries' figures" python3 - "$E2E_ROOT/export.json" "$FIGURES" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
shown = [[float(v) for v in line.split()] for line in open(sys.argv[2]) if line.strip()]
assert len(rows) == len(shown) == 3
for row, fig in zip(rows, shown):
    got = [row[k] for k in ("strength1", "strength2", "percent1", "percent2",
                            "casualties1", "casualties2", "remaining1", "remaining2")]
    assert got == fig, (got, fig)
assert rows[0]["seed"] == "10:00:00.00" and rows[2]["seed"] == "11:00:00.00"
assert rows[2]["start1"] == 150 and rows[2]["side2"] == "Southmen"
PY

CTX="40 columns"
start_program 40 25 --no-journal
begin_battle n
check "$CTX: name prompt" wait_for "Name side 1"
send_keys Up
check "$CTX: recalled" wait_for "Northmen"
NOTE_ROW=$(screen_text | grep -n "left; " | cut -d: -f1)
expect_eq "$CTX: the note fits its row" "$([ "${#NOTE_ROW}" -gt 0 ] && [ "$(screen_row "$NOTE_ROW" | wc -c)" -le 40 ] && echo yes)" "yes"
expect_eq "$CTX: nothing wraps under it" "$(screen_row $((NOTE_ROW + 1)))" ""
send_keys C-c
check "$CTX: the program ends" wait_exit 10

CTX="--no-campaign"
BEFORE=$(cat "$CAMPAIGN")
start_program 80 25 --no-campaign --time 12:00:00
begin_battle n
set_up_side 1 Hillmen 10 c c y m
set_up_side 2 Fenmen 10 i c y m
fight_distant
send_keys E
check "$CTX: the program ends" wait_exit 10
expect_eq "$CTX: the campaign is untouched" "$(cat "$CAMPAIGN")" "$BEFORE"

finish
