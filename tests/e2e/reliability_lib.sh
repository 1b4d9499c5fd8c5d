# More helpers for the end-to-end tests, sourced after lib.sh: raw bytes,
# the terminal's own key sequences, the sounds the program makes and whole
# screens compared at once.
#
#   send_hex HEX...              bytes as they stand (tmux send-keys -H)
#   hex_of TEXT                  the bytes of TEXT as hex pairs
#   key_hex CAPABILITY           the bytes this terminal sends for a key (kcuu1...)
#   capture_output               from now on, keep every byte the program writes
#   bell_count                   bells rung since capture_output
#   wait_bells N [SECONDS]       until at least N bells have rung
#   last_line                    the lowest non-empty row of the screen
#   wait_last TEXT [SECONDS]     until the lowest non-empty row reads TEXT
#   screen_now                   the screen without its empty rows at the bottom
#   expect_screen DESC ROW...    the whole screen is these rows, nothing more
#   alternate_on                 1 while the program's alternate screen is shown
#   wait_screen TEXT [SECONDS]   until the screen (empty rows at the bottom cut) is TEXT

send_hex() { tm send-keys -t e2e -H "$@"; }

hex_of() { printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

key_hex() {
  local bytes
  bytes=$(tput -T "$(e2e_term)" "$1" 2>/dev/null) || return 1
  [ -n "$bytes" ] || return 1
  hex_of "$bytes"
}

capture_output() {
  : >"$RUN_DIR/output.raw"
  tm pipe-pane -t e2e -o "cat >>$(printf '%q' "$RUN_DIR/output.raw")"
}

bell_count() { tr -cd '\a' <"$RUN_DIR/output.raw" 2>/dev/null | wc -c; }

wait_bells() {
  local want=$1 limit=${2:-10}
  poll_until "$limit" 0.02 '[ "$(bell_count)" -ge "$want" ]' && return 0
  echo "--- $(bell_count) bell(s) rung, waited for $want" >&2
  return 1
}

screen_now() { screen_text | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

expect_screen() {
  local what=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  actual=$(screen_now)
  if [ "$actual" == "$expected" ]; then
    echo "ok: $what"
  else
    fail "$what"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /' >&2
  fi
}

alternate_on() { tm display -p -t e2e '#{alternate_on}'; }

# Until the screen (without its empty rows at the bottom) reads TEXT.
wait_screen() {
  local text=$1 limit=${2:-10}
  poll_until "$limit" 0.02 '[ "$(screen_now)" == "$text" ]' && return 0
  echo "--- screen while waiting for another:" >&2
  diff <(echo "$text") <(screen_now) | sed 's/^/    /' >&2
  return 1
}
