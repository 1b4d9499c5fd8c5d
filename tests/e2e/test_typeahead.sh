#!/bin/bash
# Type-ahead under load: two battles of 150 exchanges in all, more than
# 10,000 keys, sent in a handful of large writes as soon as the program has
# the terminal (and one Esc with a pause after it). Every key must be taken
# in order, decoded as it arrived: the final screen and the printed record
# must show the names as edited and the figures these battles are built to
# give. That the same keys sent a step at a time end the same way is
# checked on the in-memory terminal (tests/program/type_ahead_test.cpp,
# the same keys), where it takes milliseconds instead of a minute.
#
# Built to give known figures: side 1 is one infantryman in close order,
# shielded, in plate; side 2 is N wagons in close order, shielded and
# unarmoured. Side 1's distant attacks (effective range, favoured weapon)
# and the close exchanges that follow a distant one (first sub-melees)
# cost side 2 exactly one man each and side 1 none, whatever the random
# draws, so side 2 is defeated at exchange N.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/reliability_lib.sh"
export LC_ALL=C.UTF-8

EXCHANGE_QUESTION="Is the attack D)istant or C)lose?"
RESULTS="Strike any key for results..."
END_QUESTION="Strike [E] to end, any other to continue."
ORDER_QUESTION="Is the unit C)lose or O)pen order?"
SHIELD_QUESTION="Is the unit shielded? (Y/N)"
ARMOUR_QUESTION="Is the unit U)namored, in M)ail armor or P)late armor."
BATTLE1_SIZE=40   # ends in a defeat at exchange 40
BATTLE2_SIZE=120  # still going after exchange 110
BATTLE2_EXCHANGES=110

UP=$(key_hex kcuu1)
F1=$(key_hex kf1)
PAGE_DOWN=$(key_hex knp)
LEFT=$(key_hex kcub1)
INSERT=$(key_hex kich1)
END_KEY=$(key_hex kend)
DELETE=$(key_hex kdch1)
for k in "$UP" "$F1" "$PAGE_DOWN" "$LEFT" "$INSERT" "$END_KEY" "$DELETE"; do
  [ -n "$k" ] || { fail "the terminal description lacks a key this test sends"; finish; }
done

# ------------------------------------------------------------ the key script
# Each step: its keys as hex, and the lowest screen row once they are taken.
STEP_HEX=()
STEP_WAIT=()
KEY_COUNT=0
step_hex=""

key() { step_hex+=" $1"; KEY_COUNT=$((KEY_COUNT + 1)); }
# The keys after this one are sent 0.1 s later, in a write of their own.
pause_mark() { step_hex+=" PAUSE"; }
text() {
  local s=$1 i
  for ((i = 0; i < ${#s}; i++)); do key "$(hex_of "${s:i:1}")"; done
}
repeat_key() {
  local i
  for ((i = 0; i < $2; i++)); do key "$1"; done
}
end_step() {
  STEP_HEX+=("$step_hex")
  STEP_WAIT+=("$1")
  step_hex=""
}

# Keys that no single-key question of these battles accepts: letters and
# digits of no answer, keys without a character, controls (Ctrl-C among
# them), characters of two and three bytes.
IGNORED=(78 71 37 7a 30 6b 21 "$UP" "$F1" "$PAGE_DOWN" "c3 a9" "e2 82 ac" 01 03 09 7f 00 2d 20 3f)
pad_at=0
pad() {
  local i
  for ((i = 0; i < $1; i++)); do
    key "${IGNORED[pad_at % ${#IGNORED[@]}]}"
    pad_at=$((pad_at + 1))
  done
}

set_up() {
  local size=$1
  key 7a
  end_step "Do you want a printed record?"
  pad 12
  text y
  end_step "Name side 1               ->?"
  # A long false start rubbed out, then "Northmen" edited to "North-men!".
  text "$(printf 'Typed in haste and rubbed out again %.0s' 1 2 3 4 5)"
  repeat_key 7f 180
  # A wrong name erased with Esc, the right one typed a moment later.
  text "Norsemen"
  key 1b
  pause_mark
  text "Northmen"
  repeat_key "$LEFT" 3
  key "$INSERT"
  text "-"
  key "$END_KEY"
  text "!"
  key 0d
  end_step "Enter size of force       ->?"
  text "77"
  repeat_key 7f 2
  text "1"
  key 0d
  end_step "Enter type [C)avalry, I)nfantry, W)agons]"
  pad 10; text i; end_step "$ORDER_QUESTION"
  pad 10; text c; end_step "$SHIELD_QUESTION"
  pad 10; text y; end_step "$ARMOUR_QUESTION"
  pad 10; text p; end_step "Name side 2               ->?"
  # "Soutxhmen" with the x taken out again.
  text "Soutxhmen"
  repeat_key "$LEFT" 5
  key "$DELETE"
  key 0d
  end_step "Enter size of force       ->?"
  text "$size"
  key 0d
  end_step "Enter type [C)avalry, I)nfantry, W)agons]"
  pad 10; text W; end_step "$ORDER_QUESTION"
  pad 10; text C; end_step "$SHIELD_QUESTION"
  pad 10; text Y; end_step "$ARMOUR_QUESTION"
  pad 10; text U; end_step "$EXCHANGE_QUESTION"
}

# Exchange n: every third one close, the others distant, side 1 attacking.
# last is "defeat", "end" (the script stops at the end question) or "".
exchange() {
  local n=$1 last=$2
  if ((n % 3 == 0)); then
    pad 12; text c; end_step "Long spear ->"
    pad 12; text 1; end_step "Charge ->"
    pad 12; text 1; end_step "With general ->"
    pad 12; if ((n % 2)); then text 1; else text n; fi; end_step "Attacking rear ->"
    pad 12; if ((n % 2)); then text N; else text 1; fi; end_step "$RESULTS"
  else
    pad 14; if ((n % 2)); then text d; else text D; fi; end_step "Attacker is [1 or 2]"
    pad 14; text 1; end_step "Is attack U)p to effective range, or B)etween effective and maximum?"
    pad 14; if ((n % 2)); then text u; else text U; fi; end_step "Are attackers using favored weapon? (Y/N)"
    pad 14; if ((n % 2)); then text y; else text Y; fi; end_step "$RESULTS"
  fi
  # Any key gives the results; a key without a character too.
  if ((n % 4 == 0)); then key "$UP"; else text x; fi
  case $last in
    defeat)
      end_step "Strike any key to continue..."
      text q
      end_step "$(at_column 13 "Strike any key to begin")"
      ;;
    end) end_step "$END_QUESTION" ;;
    *)
      end_step "$END_QUESTION"
      if ((n % 5 == 0)); then key "$F1"; else text " "; fi
      end_step "$EXCHANGE_QUESTION"
      ;;
  esac
}

set_up "$BATTLE1_SIZE"
for ((n = 1; n <= BATTLE1_SIZE; n++)); do
  exchange $n "$( ((n == BATTLE1_SIZE)) && echo defeat)"
done
set_up "1 20"  # the blank is ignored: 120
for ((n = 1; n <= BATTLE2_EXCHANGES; n++)); do
  exchange $n "$( ((n == BATTLE2_EXCHANGES)) && echo end)"
done
echo "the script has ${#STEP_HEX[@]} steps and $KEY_COUNT keys"
check "at least 10,000 keys" test "$KEY_COUNT" -ge 10000

FINAL_ROW1="Summary of Melee 110"
ARGS=(--printer record.txt --time 12:34:56)

# Sends hex words, pausing 0.1 s where a step asks for it.
send_paused() {
  local words=() w
  for w in "$@"; do
    if [ "$w" == PAUSE ]; then
      [ ${#words[@]} -gt 0 ] && send_hex "${words[@]}"
      words=()
      sleep 0.1
    else
      words+=("$w")
    fi
  done
  [ ${#words[@]} -gt 0 ] && send_hex "${words[@]}"
  return 0
}

# ------------------------------------------------ all keys sent at once
start_program 80 24 "${ARGS[@]}"
# Once the program has the terminal in raw mode (earlier, the terminal's
# line editing would act on the keys): a few large writes, each cut at a
# step's end so that no key is split between two of them.
check "at once: title" wait_for "Tarnwick"
chunk=""
for h in "${STEP_HEX[@]}"; do
  chunk+=$h
  if [ ${#chunk} -gt 9000 ]; then
    send_paused $chunk
    chunk=""
  fi
done
[ -n "$chunk" ] && send_paused $chunk
check "at once: the last summary" wait_row 1 "$FINAL_ROW1" 200
check "at once: the end question" wait_row 15 "$END_QUESTION" 20
bulk_screen=$(screen_text)
bulk_caret=$(cursor_visible)
send_keys e
expect_eq "at once: normal end" "$(wait_exit)" 0
bulk_record=$(cat "$RUN_DIR/record.txt" 2>&1)

# ------------------------------------------------------------- checked
expect_eq "at once: the caret is hidden at the end question" "$bulk_caret" 0
expect_eq "final summary: strengths" "$(echo "$bulk_screen" | sed -n 7p)" \
  "$(printf '%-39s%s' 'Strength: 1' "Strength: $((BATTLE2_SIZE - BATTLE2_EXCHANGES + 1))")"
expect_eq "final summary: remaining" "$(echo "$bulk_screen" | sed -n 10p)" \
  "$(printf '%-39s%s' 'Remaining: 1' "Remaining: $((BATTLE2_SIZE - BATTLE2_EXCHANGES))")"

# The record line by line, against the figures the battles are built to give.
record_lines() { printf '%s' "$1" | tr -d '\r' ; }
check_record() {
  local record=$1 expected=() n s
  local percent='[ 0-9.-]{5}'
  heading=$(printf '%-44s%s' "          Side 1:North-men!" "Side 2:Southmen")
  battle_lines() {
    local size=$1 count=$2 n s tag
    expected+=("=$heading")
    for ((n = 1; n <= count; n++)); do
      s=$((size - n + 1))
      local number
      if ((n < 100)); then number=$(printf '[%2d] ' "$n"); else
        expected+=("=[%$n]")
        number="     "
      fi
      if ((n % 3 == 0)); then
        expected+=("~^$(printf '%s' "$number" | sed 's/[][]/\\&/g')Close [|]S    1 [|]P$percent [|]C    0 [|]R    1   [|]S$(printf '%5d' $s) [|]P$percent [|]C    0 [|]R$(printf '%5d' $((s - 1)))\$")
      else
        expected+=("~^$(printf '%s' "$number" | sed 's/[][]/\\&/g')Open  [|]S    1 [|]P$percent [|]C    0 [|]R    1   [|]S$(printf '%5d' $s) [|]P  0[.]0 [|]C    1 [|]R$(printf '%5d' $((s - 1)))\$")
      fi
    done
  }
  battle_lines $BATTLE1_SIZE $BATTLE1_SIZE
  expected+=("=Side 2 is defeated.")
  battle_lines $BATTLE2_SIZE $BATTLE2_EXCHANGES
  local actual=()
  mapfile -t actual < <(record_lines "$record")
  local bad=0 i
  if [ ${#actual[@]} -ne ${#expected[@]} ]; then
    echo "    the record has ${#actual[@]} lines, ${#expected[@]} expected" >&2
    bad=1
  fi
  for ((i = 0; i < ${#expected[@]} && i < ${#actual[@]}; i++)); do
    local want=${expected[i]} got=${actual[i]}
    if [ "${want:0:1}" == "=" ]; then
      [ "$got" == "${want:1}" ] && continue
    else
      [[ "$got" =~ ${want:1} ]] && continue
    fi
    echo "    record line $((i + 1)): '$got' does not match '${want:1}'" >&2
    bad=1
    break
  done
  # Every line ends with CR LF.
  [ "$(printf '%s' "$record" | grep -c $'\r$')" -eq "${#expected[@]}" ] || { echo "    not every line ends in CR LF" >&2; bad=1; }
  return $bad
}
check "the record (at once) has every exchange in order with its figures" check_record "$bulk_record"

finish
