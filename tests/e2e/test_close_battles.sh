#!/bin/bash
# One battle per matchup (Wag/Cav vs. Wag/Cav, Wag/Cav vs. Inf with side 1
# mounted, Inf vs. Wag/Cav with side 2 mounted, Inf vs. Inf), each of three
# close exchanges in a row, a distant one, and a close one that is the first
# sub-melee again. Every summary is checked against figures worked out from
# the rules, and the working screen of several close exchanges row by row.
#
# Draws: seed' = (seed x 214013 + 1744579) mod 2^24, r = seed' / 2^24; a
# close exchange takes four, r1 r2 for side 2's percent, r3 r4 for side 1's.
# Frontage: column = base x strength / 10; the narrower side (side 1 when
# equal) fights whole at 100, the wider with column(narrow) x strength /
# column(wide) at fighting x 100 / fighting(narrow). Armour of a side moves
# the other side's percent (U +10, M -10, P -20), then (q - r1 x 20) +
# r2 x 10, then both / 10. Losses: the other side's fighting x percent / 100,
# 0 < c < 1 raised to 1, below 0 to 0, at most the side's own fighting;
# strength minus the unrounded loss, both then rounded down.
# "+a/+b" below is the change to side 1 / side 2; "sm" is the sub-melee.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

# ------------------------------------------------ Wag/Cav vs. Wag/Cav
# 12:34:56: n = 34 x 11 + 56 = 430, seed 430 x 256 + 5 = 110085.
# Side 1 cavalry C S M, 120; side 2 wagons O N P, 60.
start_program 80 25 --time 12:34:56
CTX="cavalry v wagons"
begin_battle n
set_up_side 1 "Lancers" 120 c c y m
set_up_side 2 "Chariots" 60 w o n p

MM_SPEAR="Long Spear ->"
MM_CHARGE="Charge bonus ->"
MM_GENERAL="General with unit ->"
MM_REAR="Attacking rear ->"

# sm 1. Columns 20 x 120 / 10 = 240 and 40 x 60 / 10 = 240, equal: side 2
# fights 240 x 60 / 240 = 60 at 60 x 100 / 120 = 50; side 1 120 at 100.
# Spear 1 +20/0; charge B +20/+20; close v open +20/0; losses 0 = 0;
# general 2 0/+10; side 1 shielded 0/-10; rear N (b is ignored there):
# 160/70. Mail: side 2 60, r .366832 .9246315: 60 - 7.33664 + 9.246315 =
# 61.90968; plate: side 1 140, r .2729005 .3505912: 140 - 5.458009 +
# 3.505912 = 138.0479. Percents 13.80479 / 6.190968. Side 1 loses 60 x
# 6.190968 / 100 = 3.71 (3, 116); side 2 120 x 13.80479 / 100 = 16.57 (16,
# 43).
CTX="cavalry v wagons, exchange 1"
close_begin 1 "$MM_SPEAR" "Wag/Cav vs. Wag/Cav"
working_screen_is "Close combat simulation, sub-melee 1 ." "" "" \
  "Unit 1 ." "Base size 20 , column size 240 ." "Unit 2 ." "Base size 40 , column size 240 ." "" \
  "Unit 1 ." "Total 120 ." "Fighting 120 ." "Base percent 100" "" \
  "Unit 2 ." "Total 60 ." "Fighting 60 ." "Base percent 50"
close_answers "$MM_SPEAR" "x 1" "$MM_CHARGE" b "$MM_GENERAL" 2 "$MM_REAR" "b N"
summary_continue 1  120 60  13.80479 6.190968  3 16  116 43
send_keys x

# sm 2. Columns 232 and 172: side 1 wider, 172 x 116 / 232 = 86 at 86 x 100
# / 43 = 200; side 2 43 at 100. Spear B +10/+10; charge 1 nothing (later);
# close v open +10/0; side 2 lost more (16 > 3) +20/0; general N; shield
# 0/-10; rear 1 +10/0: 250/100. Mail: 90, r .1875262 .1541993: 90 - 3.750525
# + 1.541993 = 87.79147; plate: 230, r .759246 .6164082: 230 - 15.18492 +
# 6.164082 = 220.9792. Percents 22.09792 / 8.779146. Side 1 loses 43 x
# 8.779146 / 100 = 3.78 (3, 112); side 2 86 x 22.09792 / 100 = 19.004 (19,
# 23).
CTX="cavalry v wagons, exchange 2"
close_begin 2 "$MM_SPEAR" "Wag/Cav vs. Wag/Cav"
close_answers "$MM_SPEAR" B "$MM_CHARGE" "3 1" "$MM_GENERAL" n "$MM_REAR" 1
summary_continue 2  116 43  22.09792 8.779146  3 19  112 23
send_keys Up

# sm 3. Columns 224 and 92: side 1 fights 92 x 112 / 224 = 46 at 200; side 2
# 23 at 100. Spear 2 0/+10; charge N; close v open +10/0; third sub-melee
# +20/+20; general B +10/+10; shield 0/-10; rear 2 0/+10: 240/140. Mail:
# 130, r .4655149 .3439149: 130 - 9.310298 + 3.439149 = 124.1289; plate:
# 220, r .3690542 .5001183: 220 - 7.381084 + 5.001183 = 217.6201. Percents
# 21.76201 / 12.41289. Side 1 loses 23 x 12.41289 / 100 = 2.85 (2, 109);
# side 2 46 x 21.76201 / 100 = 10.01 (10, 12).
CTX="cavalry v wagons, exchange 3"
close_begin 3 "$MM_SPEAR" "Wag/Cav vs. Wag/Cav"
close_answers "$MM_SPEAR" 2 "$MM_CHARGE" N "$MM_GENERAL" B "$MM_REAR" 2
summary_continue 3  112 23  21.76201 12.41289  2 10  109 12
send_keys Space

# Distant: side 2 at side 1 (C C S M), effective range, favoured weapon:
# p = 10 + 10 + 10 - 5 - 5 + 5 = 25; r .9249802, r x 20 = 18.4996: 25 -
# 18.4996 + 10 = 16.5004. Side 1 loses 12 x 16.5004 / 100 = 1.98 (1, 107).
CTX="cavalry v wagons, exchange 4"
distant_exchange 2 u y
summary_continue 4  109 12  0 16.5004  1 0  107 12
send_keys x

# sm 1 again. Columns 214 and 48: side 1 fights 48 x 107 / 214 = 24 at 200;
# side 2 12 at 100. Spear N; charge 2 0/+20; close v open +20/0; side 1 lost
# more (1 > 0) 0/+20; general 1 +10/0; shield 0/-10; rear N: 230/130. Mail:
# 120, r .883732 .2449642: 120 - 17.67464 + 2.449642 = 104.775; plate: 210,
# r .6363042 .4746745: 210 - 12.72608 + 4.746745 = 202.0207. Percents
# 20.20207 / 10.4775. Side 1 loses 12 x 10.4775 / 100 = 1.26 (1, 105); side
# 2 24 x 20.20207 / 100 = 4.85 (4, 7).
CTX="cavalry v wagons, exchange 5"
close_begin 1 "$MM_SPEAR" "Wag/Cav vs. Wag/Cav"
close_answers "$MM_SPEAR" n "$MM_CHARGE" 2 "$MM_GENERAL" 1 "$MM_REAR" N
summary_continue 5  107 12  20.20207 10.4775  1 4  105 7
send_keys e
expect_eq "cavalry v wagons: ended by e" "$(wait_exit)" 0

# ------------------------------------------------ Wag/Cav vs. Inf
# 21:05:30: n = 5 x 11 + 30 = 85, seed 85 x 256 + 5 = 21765. Side 1 (mounted,
# key 1) cavalry O S U, 150; side 2 (infantry, key 2) O S M, 200.
MI_SPEAR="Long spear ->"
MI_CHARGE="Charge ->"
MI_GENERAL="With general ->"
MI_REAR="Attacking rear ->"

start_program 80 25 --time 21:05:30
CTX="cavalry v infantry"
begin_battle N
set_up_side 1 "Riders" 150 C o Y u
set_up_side 2 "Spearmen" 200 I O y M

# sm 1. Columns 450 and 600: side 2 fights 450 x 200 / 600 = 150 at 100;
# side 1 150 at 100. Spear 2 (infantry) -20/+20; charge 1 (mounted)
# +30/-10; both open +30/0, mounted open 0/+10; losses 0 = 0; general N
# (Up ignored); infantry shielded -10/0, mounted shielded 0/-10; rear 2
# 0/+10: 130/120. Unarmoured: side 2 130, r .7419999 .721003: 130 - 14.84 +
# 7.21003 = 122.37; mail: side 1 120, r .1181611 .1116844: 120 - 2.363222 +
# 1.116844 = 118.7536. Percents 11.87536 / 12.237. Side 1 loses 150 x 12.237
# / 100 = 18.36 (18, 131); side 2 150 x 11.87536 / 100 = 17.81 (17, 182).
CTX="cavalry v infantry, exchange 1"
close_begin 1 "$MI_SPEAR" "Wag/Cav vs. Inf"
working_screen_is "Close combat simulation, sub-melee 1 ." "" "" \
  "Unit 1 ." "Base size 30 , column size 450 ." "Unit 2 ." "Base size 30 , column size 600 ." "" \
  "Unit 1 ." "Total 150 ." "Fighting 150 ." "Base percent 100" "" \
  "Unit 2 ." "Total 200 ." "Fighting 150 ." "Base percent 100"
close_answers "$MI_SPEAR" 2 "$MI_CHARGE" 1 "$MI_GENERAL" "Up N" "$MI_REAR" 2
summary_continue 1  150 200  11.87536 12.237  18 17  131 182
send_keys x

# sm 2. Columns 393 and 546: side 2 fights 393 x 182 / 546 = 131 at 100.
# Spear 1, later: +10/+10; charge 2 (infantry) nothing; both open, later,
# -30/0, mounted open 0/+10; mounted lost more (18 > 17) 0/+20; general B
# +10/+10; shields -10/-10; rear 1, later, +20/0: 100/140. Unarmoured: 150,
# r .01362181 .3477876: 150 - .2724361 + 3.477876 = 153.2054; mail: 90,
# r .1628562 .4524525: 90 - 3.257124 + 4.524525 = 91.2674. Percents
# 9.12674 / 15.32054. Side 1 loses 131 x 15.32054 / 100 = 20.07 (20, 110);
# side 2 131 x 9.12674 / 100 = 11.96 (11, 170).
CTX="cavalry v infantry, exchange 2"
close_begin 2 "$MI_SPEAR" "Wag/Cav vs. Inf"
close_answers "$MI_SPEAR" 1 "$MI_CHARGE" 2 "$MI_GENERAL" b "$MI_REAR" 1
summary_continue 2  131 182  9.12674 15.32054  20 11  110 170
send_keys x

# sm 3. Columns 330 and 510: side 2 fights 330 x 170 / 510 = 110 at 100.
# Spear B, later: +20/+20; charge B nothing; both open -30/0, mounted open
# 0/+10; third sub-melee +30/+20; general 1 +10/0; shields -10/-10; rear B
# (taken in this matchup) +20/+10: 140/150. Unarmoured: 160, r .816757
# .7120637: 160 - 16.33514 + 7.120637 = 150.7855; mail: 130, r .9989828
# .4072075: 130 - 19.97966 + 4.072075 = 114.0924. Percents 11.40924 /
# 15.07855. Side 1 loses 110 x 15.07855 / 100 = 16.59 (16, 93); side 2 110 x
# 11.40924 / 100 = 12.55 (12, 157).
CTX="cavalry v infantry, exchange 3"
close_begin 3 "$MI_SPEAR" "Wag/Cav vs. Inf"
close_answers "$MI_SPEAR" B "$MI_CHARGE" B "$MI_GENERAL" 1 "$MI_REAR" B
summary_continue 3  110 170  11.40924 15.07855  16 12  93 157
send_keys x

# Distant: side 1 at side 2 (I O S M), effective range, favoured weapon:
# p = 10 + 10 - 5 - 5 - 5 + 5 = 10; r .8130875, r x 20 = 16.26175: 10 -
# 16.26175 + 10 = 3.738251. Side 2 loses 93 x 3.738251 / 100 = 3.48 (3,
# 153).
CTX="cavalry v infantry, exchange 4"
distant_exchange 1 U Y
summary_continue 4  93 157  3.738251 0  0 3  93 153
send_keys x

# sm 1 again. Columns 279 and 459: side 2 fights 279 x 153 / 459 = 93 at
# 100. Spear 1 (mounted) +30/-10; charge B, the mounted row alone, +30/-10;
# both open +30/0, mounted open 0/+10; infantry lost more (3 > 0) +30/0;
# general 2 0/+10; shields -10/-10; rear N: 210/90. Unarmoured: 100,
# r .3912851 .2066799: 100 - 7.825703 + 2.066799 = 94.2411; mail: 200,
# r .2980321 .8488657: 200 - 5.960642 + 8.488657 = 202.528. Percents
# 20.2528 / 9.42411. Side 1 loses 93 x 9.42411 / 100 = 8.76 (8, 84); side 2
# 93 x 20.2528 / 100 = 18.84 (18, 134).
CTX="cavalry v infantry, exchange 5"
close_begin 1 "$MI_SPEAR" "Wag/Cav vs. Inf"
close_answers "$MI_SPEAR" 1 "$MI_CHARGE" B "$MI_GENERAL" 2 "$MI_REAR" n
summary_continue 5  93 153  20.2528 9.42411  8 18  84 134
send_keys E
expect_eq "cavalry v infantry: ended by E" "$(wait_exit)" 0

# ------------------------------------------------ Inf vs. Wag/Cav
# 03:47:12.60 rounds to 03:47:13: n = 47 x 11 + 13 = 530, seed 530 x 256 + 5
# = 135685. Side 1 (infantry, key 1) O N P, 240; side 2 (mounted, key 2)
# wagons C S M, 90.
start_program 80 25 --time 03:47:12.60
CTX="infantry v wagons"
begin_battle n
set_up_side 1 "Pikemen" 240 i o n p
set_up_side 2 "Wagons" 90 w c y m

# sm 1. Columns 720 and 360: side 1 wider, 360 x 240 / 720 = 120 at 120 x
# 100 / 90 = 133.3333; side 2 90 at 100. Spear 1 (infantry) +20/-20; charge
# 2 (mounted) -10/+30; mounted close v infantry open 0/+20; losses 0 = 0;
# general 1 +10/0; mounted shielded -10/0; rear 2 (mounted) 0/+30:
# 143.3333/160. Plate: side 2 140, r .9247544 .5633644: 140 - 18.49509 +
# 5.633645 = 127.1386; mail: side 1 133.3333, r .4192017 .7241874:
# 133.3333 - 8.384035 + 7.241874 = 132.1912. Percents 13.21912 / 12.71386.
# Side 1 loses 90 x 12.71386 / 100 = 11.44 (11, 228); side 2 120 x 13.21912
# / 100 = 15.86 (15, 74).
CTX="infantry v wagons, exchange 1"
close_begin 1 "$MI_SPEAR" "Inf vs. Wag/Cav"
working_screen_is "Close combat simulation, sub-melee 1 ." "" "" \
  "Unit 1 ." "Base size 30 , column size 720 ." "Unit 2 ." "Base size 40 , column size 360 ." "" \
  "Unit 1 ." "Total 240 ." "Fighting 120 ." "Base percent 133.3333" "" \
  "Unit 2 ." "Total 90 ." "Fighting 90 ." "Base percent 100"
close_answers "$MI_SPEAR" 1 "$MI_CHARGE" 2 "$MI_GENERAL" 1 "$MI_REAR" 2
summary_continue 1  240 90  13.21912 12.71386  11 15  228 74
send_keys x

# sm 2. Columns 684 and 296: side 1 fights 296 x 228 / 684 = 98.66666 at
# 98.66666 x 100 / 74 = 133.3333. Spear 2 (mounted), later: +10/+10;
# charge 1 (infantry) nothing; close v open 0/+10; mounted lost more
# (15 > 11) +20/0; general N; mounted shielded -10/0; rear 1 (infantry)
# +10/0: 163.3333/120. Plate: 100, r .6292377 .141565: 100 - 12.58475 +
# 1.41565 = 88.83089; mail: 153.3333, r .8596488 .1276997: 153.3333 -
# 17.19298 + 1.276997 = 137.4173. Percents 13.74173 / 8.883089. Side 1
# loses 74 x 8.883089 / 100 = 6.57 (6, 221); side 2 98.66666 x 13.74173 /
# 100 = 13.56 (13, 60).
CTX="infantry v wagons, exchange 2"
close_begin 2 "$MI_SPEAR" "Inf vs. Wag/Cav"
close_answers "$MI_SPEAR" 2 "$MI_CHARGE" 1 "$MI_GENERAL" N "$MI_REAR" 1
summary_continue 2  228 74  13.74173 8.883089  6 13  221 60
send_keys x

# sm 3. Columns 663 and 240: side 1 fights 240 x 221 / 663 = 80 at 80 x 100
# / 60 = 133.3333. Spear N; charge N; close v open 0/+10; third sub-melee
# mounted +30, infantry +20: +20/+30; general 2 0/+10; mounted shielded
# -10/0; rear B +10/+20: 153.3333/170. Plate: 150, r .4941404 .5705385: 150
# - 9.882808 + 5.705385 = 145.8226; mail: 143.3333, r .7516836 .1647301:
# 143.3333 - 15.03367 + 1.647301 = 129.947. Percents 12.9947 / 14.58226.
# Side 1 loses 60 x 14.58226 / 100 = 8.75 (8, 212); side 2 80 x 12.9947 /
# 100 = 10.4 (10, 49).
CTX="infantry v wagons, exchange 3"
close_begin 3 "$MI_SPEAR" "Inf vs. Wag/Cav"
close_answers "$MI_SPEAR" N "$MI_CHARGE" n "$MI_GENERAL" 2 "$MI_REAR" b
summary_continue 3  221 60  12.9947 14.58226  8 10  212 49
send_keys x

# Distant: side 2 at side 1 (I O N P), effective range, favoured weapon:
# p = 10 + 10 - 5 - 10 + 0 + 5 = 10; r .4936447, r x 20 = 9.872894: 10 -
# 9.872894 + 10 = 10.12711. Side 1 loses 49 x 10.12711 / 100 = 4.96 (4,
# 207).
CTX="infantry v wagons, exchange 4"
distant_exchange 2 u y
summary_continue 4  212 49  0 10.12711  4 0  207 49
send_keys x

# sm 1 again. Columns 621 and 196: side 1 fights 196 x 207 / 621 = 65.33334
# at 65.33334 x 100 / 49 = 133.3333. Spear B: mounted row -10/+30, infantry
# row +20/-20; charge 1 nothing; close v open 0/+20; infantry lost more
# (4 > 0) 0/+30; general B +10/+10; mounted shielded -10/0; rear 1 +10/0:
# 153.3333/170. Plate: 150, r .4902384 .4879452: 150 - 9.804768 + 4.879452
# = 145.0747; mail: 143.3333, r .7198613 .7865031: 143.3333 - 14.39723 +
# 7.865031 = 136.8011. Percents 13.68011 / 14.50747. Side 1 loses 49 x
# 14.50747 / 100 = 7.11 (7, 199); side 2 65.33334 x 13.68011 / 100 = 8.94
# (8, 40).
CTX="infantry v wagons, exchange 5"
close_begin 1 "$MI_SPEAR" "Inf vs. Wag/Cav"
working_screen_is "Close combat simulation, sub-melee 1 ." "" "" \
  "Unit 1 ." "Base size 30 , column size 621 ." "Unit 2 ." "Base size 40 , column size 196 ." "" \
  "Unit 1 ." "Total 207 ." "Fighting 65.33334 ." "Base percent 133.3333" "" \
  "Unit 2 ." "Total 49 ." "Fighting 49 ." "Base percent 100"
close_answers "$MI_SPEAR" b "$MI_CHARGE" 1 "$MI_GENERAL" B "$MI_REAR" 1
summary_continue 5  207 49  13.68011 14.50747  7 8  199 40
send_keys E
expect_eq "infantry v wagons: ended by E" "$(wait_exit)" 0

# ------------------------------------------------ Inf vs. Inf
# 09:08:07.25 stays 09:08:07: n = 8 x 11 + 7 = 95, seed 95 x 256 + 5 = 24325.
# Side 1 C S M, 250; side 2 O N U, 180.
II_SPEAR="Pike or long Spear ->"
II_CHARGE="Charge ->"
II_GENERAL="General with unit ->"
II_REAR="Attacking rear ->"

start_program 80 25 --time 09:08:07.25
CTX="infantry v infantry"
begin_battle n
set_up_side 1 "Legion" 250 i c y m
set_up_side 2 "Tribes" 180 i o n u

# sm 1. Columns 15 x 250 / 10 = 375 and 30 x 180 / 10 = 540: side 2 fights
# 375 x 180 / 540 = 125 at 125 x 100 / 250 = 50. Spear 1 +30, then its
# opponent -20: +30/-20; charge answered x, no side named; close v open
# +20/0; losses 0 = 0; general 2 0/+10; side 1 shielded 0/-10; rear 1
# +20/0: 170/30. Mail: side 2 20, r .3977921 .7848763: 20 - 7.955842 +
# 7.848763 = 19.89292; unarmoured: side 1 180, r .8327912 .249044: 180 -
# 16.65582 + 2.49044 = 165.8346. Percents 16.58346 / 1.989292. Side 1 loses
# 125 x 1.989292 / 100 = 2.49 (2, 247); side 2 250 x 16.58346 / 100 = 41.46
# (41, 138).
CTX="infantry v infantry, exchange 1"
close_begin 1 "$II_SPEAR" "Inf vs. Inf"
working_screen_is "Close combat simulation, sub-melee 1 ." "" "" \
  "Unit 1 ." "Base size 15 , column size 375 ." "Unit 2 ." "Base size 30 , column size 540 ." "" \
  "Unit 1 ." "Total 250 ." "Fighting 250 ." "Base percent 100" "" \
  "Unit 2 ." "Total 180 ." "Fighting 125 ." "Base percent 50"
# The charge question takes its one key, whatever it is, and goes on.
close_answers "$II_SPEAR" 1 "$II_CHARGE" x "$II_GENERAL" 2 "$II_REAR" 1
summary_continue 1  250 180  16.58346 1.989292  2 41  247 138
send_keys x

# sm 2, no charge question. Columns 370.5 and 414: side 2 fights 370.5 x
# 138 / 414 = 123.5 at 50. Spear 2, later: -10/+15; close v open +15/0;
# side 2 lost more (41 > 2) +20/0; general B +10/+10; shield 0/-10; rear N
# (b ignored): 135/65. Mail: 55, r .7577929 .6465241: 55 - 15.15586 +
# 6.465241 = 46.30938; unarmoured: 145, r .6728965 .7035816: 145 - 13.45793
# + 7.035816 = 138.5779. Percents 13.85779 / 4.630938. Side 1 loses 123.5 x
# 4.630938 / 100 = 5.72 (5, 241); side 2 247 x 13.85779 / 100 = 34.23 (34,
# 103).
CTX="infantry v infantry, exchange 2"
close_begin 2 "$II_SPEAR" "Inf vs. Inf"
working_screen_is "Close combat simulation, sub-melee 2 ." "" "" \
  "Unit 1 ." "Base size 15 , column size 370.5 ." "Unit 2 ." "Base size 30 , column size 414 ." "" \
  "Unit 1 ." "Total 247 ." "Fighting 247 ." "Base percent 100" "" \
  "Unit 2 ." "Total 138 ." "Fighting 123.5 ." "Base percent 50"
close_answers "$II_SPEAR" 2 - - "$II_GENERAL" B "$II_REAR" "b N"
summary_continue 2  247 138  13.85779 4.630938  5 34  241 103
send_keys x

# sm 3. Columns 361.5 and 309: side 1 wider, 309 x 241 / 361.5 = 206 at 206
# x 100 / 103 = 200. Spear B, later: +15/+15 then -10/-10; close v open
# +15/0; third sub-melee +20/+20; general N; shield 0/-10; rear 2 0/+10:
# 240/125. Mail: 115, r .7196195 .03472608: 115 - 14.39239 + .3472608 =
# 100.9549; unarmoured: 250, r .9372457 .8736687: 250 - 18.74492 + 8.736688
# = 239.9918. Percents 23.99918 / 10.09549. Side 1 loses 103 x 10.09549 /
# 100 = 10.4 (10, 230); side 2 206 x 23.99918 / 100 = 49.44 (49, 53).
CTX="infantry v infantry, exchange 3"
close_begin 3 "$II_SPEAR" "Inf vs. Inf"
close_answers "$II_SPEAR" b - - "$II_GENERAL" n "$II_REAR" 2
summary_continue 3  241 103  23.99918 10.09549  10 49  230 53
send_keys x

# Distant: side 2 at side 1 (I C S M), effective range, favoured weapon:
# p = 10 + 10 + 10 - 5 - 5 + 5 = 25; r .5699539, r x 20 = 11.39908: 25 -
# 11.39908 + 10 = 23.60092. Side 1 loses 53 x 23.60092 / 100 = 12.51 (12,
# 217).
CTX="infantry v infantry, exchange 4"
distant_exchange 2 U y
summary_continue 4  230 53  0 23.60092  12 0  217 53
send_keys x

# sm 1 again, the charge asked again. Columns 325.5 and 159: side 1 fights
# 159 x 217 / 325.5 = 106 at 200. Spear N; charge n; close v open +20/0;
# side 1 lost more (12 > 0) 0/+20; general 1 +10/0; shield 0/-10; rear 2
# 0/+20: 230/130. Mail: 120, r .6519358 .830978: 120 - 13.03872 + 8.30978 =
# 115.2711; unarmoured: 240, r .2063878 .7800486: 240 - 4.127756 + 7.800486
# = 243.6727. Percents 24.36727 / 11.52711. Side 1 loses 53 x 11.52711 /
# 100 = 6.11 (6, 210); side 2 106 x 24.36727 / 100 = 25.83 (25, 27).
CTX="infantry v infantry, exchange 5"
close_begin 1 "$II_SPEAR" "Inf vs. Inf"
close_answers "$II_SPEAR" N "$II_CHARGE" n "$II_GENERAL" 1 "$II_REAR" 2
summary_continue 5  217 53  24.36727 11.52711  6 25  210 27
send_keys e
expect_eq "infantry v infantry: ended by e" "$(wait_exit)" 0

finish
