#!/bin/bash
# The printed record of two battles, the first to a defeat, the second ended
# by E, compared byte for byte with a record written out by hand from the
# rules (tests/e2e/expected/record_two_battles.txt): once with --printer
# FILE, once through --printer-command. Then no record file at all when the
# record question is answered "n", through a defeat and a second battle.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

EXPECTED="$(cd "$(dirname "$0")" && pwd)/expected/record_two_battles.txt"

MI_SPEAR="Long spear ->"
MI_CHARGE="Charge ->"
MI_GENERAL="With general ->"
MI_REAR="Attacking rear ->"

# Both battles run with --time 23:59:59.50, which rounds to 00:00:00 of the
# next day: n = 0, so the seed keeps only its low 8 bits. The first battle
# starts from the load-time seed 5; the second from the low 8 bits of the
# first battle's last seed.
#
# Battle 1: side 1 "Scouts", 12.5 infantry O N U; side 2 "Host of the West",
# 400 cavalry C S M. Inf vs. Wag/Cav, side 2 mounted. Heading: "Side 1:" in
# column 11, "Side 2:" in column 45.
play_battles() {
  local run=$1
  CTX="$run, battle 1"
  begin_battle y
  set_up_side 1 "Scouts" 12.5 i o n u
  set_up_side 2 "Host of the West" 400 c c y m

  # sm 1. Columns 30 x 12.5 / 10 = 37.5 and 20 x 400 / 10 = 800: side 2
  # fights 37.5 x 400 / 800 = 18.75 at 18.75 x 100 / 12.5 = 150; side 1
  # 12.5 at 100. Spear 2 (mounted) -10/+30; charge N; mounted close v
  # infantry open 0/+20; losses 0 = 0; general 1 +10/0; mounted shielded
  # -10/0; rear N: 90/200. Unarmoured: side 2 210, seed 5 -> r .1677659
  # .17808: 210 - 3.355317 + 1.7808 = 208.4255; mail: side 1 80, r .543805
  # .4441276: 80 - 10.8761 + 4.441276 = 73.56518. Percents 7.356518 /
  # 20.84255. Side 1 loses 18.75 x 20.84255 / 100 = 3.91 (3; 12.5 - 3.91 =
  # 8.59, 8); side 2 12.5 x 7.356518 / 100 = .92, raised to 1 (399).
  # Record: 12.5 in "#####" rounds half away to 13; 7.356518 to 7.4.
  CTX="$run, battle 1, exchange 1"
  close_begin 1 "$MI_SPEAR" "Inf vs. Wag/Cav"
  close_answers "$MI_SPEAR" 2 "$MI_CHARGE" N "$MI_GENERAL" 1 "$MI_REAR" N
  summary_continue 1  12.5 400  7.356518 20.84255  3 1  8 399
  send_keys x

  # Distant: side 1 at side 2 (C C S M), between ranges, no favoured weapon:
  # p = 10 - 5 + 10 - 5 - 5 + 0 = 5; r .1881671, r x 20 = 3.763342: 5 -
  # 3.763342 + 10 = 11.23666. Side 2 loses 8 x 11.23666 / 100 = .9, raised
  # to 1 (398). Record: P 11.2, the defender's 0 as 0.0.
  CTX="$run, battle 1, exchange 2"
  distant_exchange 1 b n
  summary_continue 2  8 399  11.23666 0  0 1  8 398
  send_keys x

  # sm 1 again. Columns 24 and 796: side 2 fights 24 x 398 / 796 = 12 at 150.
  # Spear N; charge B, the mounted row alone, -10/+30; close v open 0/+20;
  # mounted lost more (1 > 0) +20/0; general N; mounted shielded -10/0;
  # rear 1 (infantry) +10/0: 110/200. Unarmoured: 210, r .3085267 .8275138:
  # 210 - 6.170534 + 8.275138 = 212.1046; mail: 100, r .8178547 .6424253:
  # 100 - 16.35709 + 6.424253 = 90.06716. Percents 9.006716 / 21.21046. Side
  # 1 loses 12 x 21.21046 / 100 = 2.55 (2, 5); side 2 8 x 9.006716 / 100 =
  # .72, raised to 1 (397). Record: P 9.0 and 21.2.
  CTX="$run, battle 1, exchange 3"
  close_begin 1 "$MI_SPEAR" "Inf vs. Wag/Cav"
  close_answers "$MI_SPEAR" n "$MI_CHARGE" B "$MI_GENERAL" N "$MI_REAR" 1
  summary_continue 3  8 398  9.006716 21.21046  2 1  5 397
  send_keys x

  # Distant: side 2 at side 1 (I O N U), effective range, favoured weapon:
  # p = 10 + 10 - 5 + 5 + 0 + 5 = 25; r .4694337 (seed 7875791), r x 20 =
  # 9.388674: 25 - 9.388674 + 10 = 25.61132. Side 1 loses 397 x 25.61132 /
  # 100 = 101.7, bounded by its 5 engaged: 0 left, "Side 1 is defeated."
  CTX="$run, battle 1, exchange 4"
  distant_exchange 2 U Y
  summary_defeat 1  4  5 397  0 25.61132  5 0  0 397
  send_keys x

  # Battle 2: seed 0 x 256 + (7875791 mod 256 = 207) = 207. Side 1's name
  # has 28 characters and ends in column 45, so the tab to column 45 starts
  # a new printer line for "Side 2:". Side 1 "Companions of the Silver Oak",
  # 300 cavalry C S P; side 2 "Marsh Folk", 80.5 infantry O S U.
  CTX="$run, battle 2"
  begin_battle Y
  set_up_side 1 "Companions of the Silver Oak" 300 c c y p
  set_up_side 2 "Marsh Folk" 80.5 i o y u

  # Distant: side 1 at side 2 (I O S U), effective range, no favoured
  # weapon: p = 10 + 10 - 5 + 5 - 5 + 0 = 15; seed 207 -> r .744512, r x 20
  # = 14.89024: 15 - 14.89024 + 10 = 10.10976. Side 2 loses 300 x 10.10976 /
  # 100 = 30.33 (30; 80.5 - 30.33 = 50.17, 50). Record: S 80.5 is 81.
  CTX="$run, battle 2, exchange 1"
  distant_exchange 1 u N
  summary_continue 1  300 80.5  10.10976 0  0 30  300 50
  send_keys x

  # sm 1. Columns 600 and 150: side 1 fights 150 x 300 / 600 = 75 at 75 x
  # 100 / 50 = 150; side 2 50 at 100. Wag/Cav vs. Inf, side 1 mounted.
  # Spear 1 (mounted) +30/-10; charge 2 (infantry) nothing; close v open
  # +20/0; infantry lost more (30 > 0) +30/0; general N; infantry shielded
  # -10/0, mounted shielded 0/-10; rear 1 +30/0: 250/80. Plate: side 2 60,
  # r .342495 .4916: 60 - 6.8499 + 4.916 = 58.0661; unarmoured: side 1 260,
  # r .9026224 .03204310: 260 - 18.05245 + .320431 = 242.268. Percents
  # 24.2268 / 5.80661. Side 1 loses 50 x 5.80661 / 100 = 2.9 (2, 297); side
  # 2 75 x 24.2268 / 100 = 18.17 (18, 31). Record: P 24.2 and 5.8.
  CTX="$run, battle 2, exchange 2"
  close_begin 1 "$MI_SPEAR" "Wag/Cav vs. Inf"
  close_answers "$MI_SPEAR" 1 "$MI_CHARGE" 2 "$MI_GENERAL" n "$MI_REAR" 1
  summary_continue 2  300 50  24.2268 5.80661  2 18  297 31
  send_keys E
  expect_eq "$run: ended by E" "$(wait_exit)" 0
}

# Until FILE has the bytes of EXPECTED (a command may still be writing).
wait_same() {
  local file=$1 expected=$2
  poll_until 5 0.05 'cmp -s "$file" "$expected"' && return 0
  echo "--- $1 differs from $2:" >&2
  cmp "$1" "$2" >&2
  diff <(cat -A "$1" 2>&1) <(cat -A "$2") >&2
  return 1
}

start_program 80 25 --time 23:59:59.50 --printer record.txt
play_battles "--printer"
check "--printer: the record, byte for byte" wait_same "$RUN_DIR/record.txt" "$EXPECTED"

PIPED="$E2E_ROOT/piped-record.txt"
start_program 80 25 --time 23:59:59.50 --printer-command "cat > $(printf '%q' "$PIPED")"
play_battles "--printer-command"
check "--printer-command: the same bytes" wait_same "$PIPED" "$EXPECTED"

# "n": a battle to a defeat (side 2 of size 0, beaten by the first distant
# exchange), then a second battle with a close exchange, ended by E.
start_program 80 25 --time 10:00:00 --printer none.txt
CTX="no record, battle 1"
begin_battle n
set_up_side 1 "Alpha" 10 c c y m
set_up_side 2 "Beta" 0 i o n u
distant_exchange 1 u y
check "$CTX: side 2 at 0 is defeated" wait_row 13 "Side 2 is defeated."
check "$CTX: continue prompt" wait_row 16 "$CONTINUE"
send_keys x
CTX="no record, battle 2"
begin_battle N
set_up_side 1 "Gamma" 50 w c n m
set_up_side 2 "Delta" 40 c o y p
close_begin 1 "Long Spear ->" "Wag/Cav vs. Wag/Cav"
close_answers "Long Spear ->" n "Charge bonus ->" n "General with unit ->" n "Attacking rear ->" n
check "$CTX: summary" wait_row 15 "$END_QUESTION"
send_keys e
expect_eq "no record: ended by e" "$(wait_exit)" 0
check "no record: no file created" test ! -e "$RUN_DIR/none.txt"

finish
