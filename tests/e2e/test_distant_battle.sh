#!/bin/bash
# A battle of distant exchanges only, from the title to the defeat of side 2
# and on into the next battle, with the seed fixed by --time. Every summary
# is checked row by row against figures worked out from the rules.
#
# Draws: seed' = (seed x 214013 + 1744579) mod 2^24, r = seed' / 2^24.
# Distant percent: p = 10 + range (U +10, B -5) + order of the target
# (C +10, O -5) + its armour (U +5, M -5, P -10) + its shield (S -5, N 0)
# + favoured weapon (Y +5, N 0); then (p - r x 20) + 10.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

# 07:19:59.75 rounds to 07:20:00: n = 20 x 11 + 0 = 220, seed = 220 x 256 + 5
# = 56325 (59 seconds, unrounded, would give n = 268).
start_program 80 25 --time 07:19:59.75

CTX="battle 1"
begin_battle n
set_up_side 1 "Northmen" 180 i o y m
set_up_side 2 "Southmen" 100 c c n u

# Exchange 1: side 1 shoots at side 2 (C C N U), up to effective range,
# favoured weapon: p = 10 + 10 + 10 + 5 + 0 + 5 = 40.
# seed 56325 -> 9985716, r = .5951951, r x 20 = 11.9039: 40 - 11.9039 + 10
# = 38.0961. Side 2 loses 180 x 38.0961 / 100 = 68.573: shown 68, 100 -
# 68.573 = 31.427 leaves 31.
CTX="battle 1, exchange 1"
distant_exchange 1 u y
summary_continue 1  180 100  38.0961 0  0 68  180 31
send_keys x

# Exchange 2: side 2 shoots at side 1 (I O S M) between effective and
# maximum range, no favoured weapon: p = 10 - 5 - 5 - 5 - 5 + 0 = -10.
# seed 9786023, r = .5832924, r x 20 = 11.66585: -10 - 11.66585 + 10 =
# -11.66585. Side 1's loss 31 x -11.66585 / 100 = -3.616 is bounded to 0.
# The keys 3, Up, x and Up are no answers and change nothing.
CTX="battle 1, exchange 2"
check "$CTX: exchange question at row 3 of a cleared screen" wait_row 3 "$Q_EXCHANGE"
expect_eq "$CTX: rows 1 and 2 empty" "$(rows_joined 1 2)" "|"
distant_exchange "3 Up 2" "x B" "Up N"
summary_continue 2  180 31  0 -11.66585  0 0  180 31
send_keys Up

# Exchange 3: side 2 again, up to effective range, favoured weapon:
# p = 10 + 10 - 5 - 5 - 5 + 5 = 10. seed 4457166, r = .2656678, r x 20 =
# 5.313356: 10 - 5.313356 + 10 = 14.68664. Side 1 loses 31 x 14.68664 / 100
# = 4.553: shown 4, but 180 - 4.553 = 175.447 leaves 175.
CTX="battle 1, exchange 3"
distant_exchange 2 U Y
summary_continue 3  180 31  0 14.68664  4 0  175 31
send_keys Space

# Exchange 4: side 1 as in exchange 1, p = 40. seed 7818841, r = .4660392,
# r x 20 = 9.320785: 40 - 9.320785 + 10 = 40.67921. Side 2's loss 175 x
# 40.67921 / 100 = 71.19 is bounded by its 31 engaged: 0 left, defeated.
CTX="battle 1, exchange 4"
distant_exchange 1 u Y
summary_defeat 2  4  175 31  40.67921 0  0 31  175 0
send_keys x

# The next battle seeds again from 07:20:00, keeping the low 8 bits of the
# last seed (7818841 mod 256 = 89): seed = 220 x 256 + 89 = 56409. Its one
# exchange: side 1 shoots at side 2 (I C N U), up to effective range,
# favoured weapon: p = 10 + 10 + 10 + 5 + 0 + 5 = 40. seed 56409 ->
# 11185592, r = .6667132, r x 20 = 13.33426: 40 - 13.33426 + 10 = 36.66573.
# Side 2 loses 60 x 36.66573 / 100 = 21.99944: shown 21, 90 - 21.99944 =
# 68.0006 leaves 68. (The load-time low bits, 5, would give 38.0961, 22 and
# 67; going on without a new seed, 38.80135, 23 and 66.)
CTX="battle 2"
begin_battle N
set_up_side 1 "East" 60 w c y p
set_up_side 2 "West" 90 i c n u
CTX="battle 2, exchange 1"
distant_exchange 1 U y
summary_continue 1  60 90  36.66573 0  0 21  60 68
send_keys E
expect_eq "ended by E" "$(wait_exit)" 0

finish
