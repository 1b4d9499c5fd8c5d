#!/bin/bash
# Players watch the battle on terminals of their own: two watchers, one 80
# and one 40 columns wide, follow a battle in its journal as it is fought,
# through the referee's kill -9 and --resume, to its end; the finished
# battle is then stepped through again; the watchers' q leaves; and nothing
# in the journal folder is changed by them.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/battle_lib.sh"

JOURNALS=$XDG_STATE_HOME/tarnwick

# A watcher in a tmux session of its own (NAME), COLS wide, with ARGS.
start_watcher() {
  local name=$1 cols=$2
  shift 2
  local dir="$E2E_ROOT/$name" args="" a
  mkdir -p "$dir"
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  cat >"$dir/wrap.sh" <<WRAP
cd $(printf '%q' "$dir") || exit 1
stty -g >before 2>&1
$(printf '%q' "$TARNWICK") --watch$args 2>stderr
echo \$? >status.tmp && mv status.tmp status
stty -g >after 2>&1
exec sleep 3600
WRAP
  tm new-session -d -s "$name" -x "$cols" -y "${WATCH_ROWS:-25}" "bash $(printf '%q' "$dir/wrap.sh")"
}
watcher_text() { tm capture-pane -p -t "$1" 2>/dev/null | sed 's/[[:space:]]*$//'; }
watcher_row() { watcher_text "$1" | sed -n "${2}p"; }
wait_watcher_row() {
  local name=$1 row=$2 text=$3
  poll_until 10 0.02 '[ "$(watcher_row "$name" "$row")" == "$text" ]' && return 0
  echo "--- $name while waiting for row $row to read '$text':" >&2
  watcher_text "$name" >&2
  return 1
}
# The watcher at 80 columns shows rows 1 to 24 as the referee's screen has them.
same_as_referee() {
  poll_until 10 0.02 '[ "$(watcher_text w80 | sed -n 1,24p)" == "$(screen_text | sed -n 1,24p)" ]' && return 0
  echo "--- referee:" >&2; screen_text >&2
  echo "--- watcher:" >&2; watcher_text w80 >&2
  return 1
}
folder_state() { (cd "$JOURNALS" && stat -c '%n %s %Y %Z' -- * | sort); }

# --------------------------------------------------------------- live watch
CTX="live"
start_program 80 25 --printer "$E2E_ROOT/record.txt"
check "$CTX: referee's title" wait_row 10 "$(at_column 20 "Tarnwick")"
start_watcher w80 80
start_watcher w40 40
check "$CTX: watcher's status line" wait_watcher_row w80 25 "Watch: $(id -un)'s battle"
check "$CTX: 80-column watcher shows the title" same_as_referee
check "$CTX: 40-column watcher shows the title at its width" \
  poll_until 10 0.02 'watcher_text w40 | grep -q "Strike any key to begin"'
before=$(folder_state)

begin_battle n
set_up_side 1 "Rome" 1000 c c y m
check "$CTX: the set-up as the referee sees it" same_as_referee
set_up_side 2 "Carthage" 800 i o n u
distant_exchange "1" "u" "y"
check "$CTX: the results as the referee sees them" same_as_referee
check "$CTX: the sides named on the status line" \
  wait_watcher_row w80 25 "Watch: $(id -un)'s battle: Rome v Carthage"
check "$CTX: 40-column status line" \
  poll_until 10 0.02 '[[ "$(watcher_row w40 25)" == "Watch: $(id -un)"* ]]'

# Undo shows as the referee's screen shows it, and the outlook never.
check "$CTX: end question" wait_last "$END_QUESTION"
send_keys C-z
check "$CTX: results prompt again after Ctrl-Z" wait_last "$RESULTS"
check "$CTX: undo as on the referee's screen" same_as_referee
send_keys C-y
check "$CTX: end question after Ctrl-Y" wait_last "$END_QUESTION"
send_keys C-o
check "$CTX: the referee's outlook" poll_until 10 0.02 '[ "$(screen_text | sed -n 1,24p)" != "$(watcher_text w80 | sed -n 1,24p)" ]'
check "$CTX: the watcher shows the question beneath the outlook" \
  poll_until 10 0.02 'watcher_text w80 | grep -qxF "$END_QUESTION"'
send_keys Escape
check "$CTX: the outlook closed" same_as_referee

# kill -9: the watchers wait; --resume takes the battle up again.
kill -KILL "$(program_pid)"
check "$CTX: cut off at 80 columns" \
  wait_watcher_row w80 25 "Watch: $(id -un)'s battle: Rome v Carthage | waiting for the battle to go on"
check "$CTX: cut off at 40 columns" \
  poll_until 10 0.02 'watcher_row w40 25 | grep -q "waiting for the battle to go on"'
tm new-session -d -s referee2 -x 80 -y 25 "$(printf '%q' "$TARNWICK") --resume"
check "$CTX: resumed" poll_until 10 0.02 'tm capture-pane -p -t referee2 | grep -qxF "$END_QUESTION"'
check "$CTX: the watcher goes on" wait_watcher_row w80 25 "Watch: $(id -un)'s battle: Rome v Carthage"
tm send-keys -t referee2 e
check "$CTX: the end stays on the watcher" \
  wait_watcher_row w80 25 "Watch: $(id -un)'s battle: Rome v Carthage | the battle is over; q leaves"
check "$CTX: the end at 40 columns" poll_until 10 0.02 'watcher_row w40 25 | grep -q "the battle is over"'
ended=$(folder_state)
tm send-keys -t w80 q
tm send-keys -t w40 q
check "$CTX: q leaves the 80-column watch" wait_file "$E2E_ROOT/w80/status" 10
expect_eq "$CTX: its exit status" "$(cat "$E2E_ROOT/w80/status")" 0
check "$CTX: q leaves the 40-column watch" wait_file "$E2E_ROOT/w40/status" 10
check "$CTX: the watcher's terminal modes restored" cmp -s "$E2E_ROOT/w80/before" "$E2E_ROOT/w80/after"
expect_eq "$CTX: the journal folder as the battle left it" "$(folder_state)" "$ended"
expect_eq "$CTX: no file added or removed while fought" "$(cut -d' ' -f1 <<<"$ended")" "$(cut -d' ' -f1 <<<"$before")"

# ------------------------------------------------------- shown again
CTX="finished"
journal=$(ls "$JOURNALS"/*.journal | head -1)
listed=$("$TARNWICK" --list --finished)
check "$CTX: --list --finished names it ($listed)" \
  bash -c '[[ "$0" == "$1"*"Rome v. Carthage"*"1 exchange"* ]]' "$listed" "$journal"
after_battle=$(folder_state)
start_watcher again 80 "$journal"
check "$CTX: first screen" poll_until 10 0.02 'watcher_text again | grep -q "Strike any key to begin"'
check "$CTX: its status" poll_until 10 0.02 '[[ "$(watcher_row again 25)" == *"shown again, 1 of "* ]]'
steps=$(watcher_row again 25 | sed 's/.* of //')
tm send-keys -t again End
check "$CTX: End shows the last" poll_until 10 0.02 '[[ "$(watcher_row again 25)" == *", $steps of $steps" ]]'
check "$CTX: the last screen is the end question" poll_until 10 0.02 'watcher_text again | grep -qxF "$END_QUESTION" || ! watcher_text again >&2'
tm send-keys -t again p
check "$CTX: p the one before" poll_until 10 0.02 '[[ "$(watcher_row again 25)" == *", $((steps - 1)) of $steps" ]]'
tm send-keys -t again Home
tm send-keys -t again Space
tm send-keys -t again n
check "$CTX: Home, Space and n" poll_until 10 0.02 '[[ "$(watcher_row again 25)" == *", 3 of $steps" ]]'
tm send-keys -t again q
check "$CTX: q leaves" wait_file "$E2E_ROOT/again/status" 10
# 24 rows cannot show row 25: the watch's line takes the lowest blank row.
WATCH_ROWS=24 start_watcher short 80 "$journal"
check "$CTX: the line on a terminal of 24 rows" \
  poll_until 10 0.02 'watcher_text short | grep -q "^Watch: .*shown again, 1 of $steps$"'
check "$CTX: and the title with it" poll_until 10 0.02 'watcher_text short | grep -q "Strike any key to begin"'
tm send-keys -t short q
check "$CTX: q leaves it" wait_file "$E2E_ROOT/short/status" 10

expect_eq "journal folder unchanged by the watch of the finished battle" "$(folder_state)" "$after_battle"

# ------------------------------------------- none, then one, then two fought
CTX="choice"
start_watcher waiting 80
check "$CTX: none fought yet" poll_until 10 0.05 'watcher_text waiting | grep -q "No battle is being fought in"'
check "$CTX: it says it waits" poll_until 10 0.05 '[[ "$(watcher_row waiting 25)" == *"waiting for a battle; q leaves" ]]'
tm new-session -d -s first -x 80 -y 25 "$(printf '%q' "$TARNWICK")"
check "$CTX: the one that starts is followed" \
  poll_until 10 0.05 'watcher_text waiting | grep -q "Strike any key to begin"'
tm send-keys -t first Space
tm send-keys -t first n
tm send-keys -t first -l Picts
tm new-session -d -s second -x 80 -y 25 "$(printf '%q' "$TARNWICK")"
# The start says a battle goes on in another terminal: a new one anyway.
check "$CTX: the second start's question" \
  poll_until 10 0.05 'tm capture-pane -p -t second | grep -qF "New battle? (N/Q)"'
tm send-keys -t second n
check "$CTX: the second battle's title" \
  poll_until 10 0.05 'tm capture-pane -p -t second | grep -q "Strike any key to begin"'
tm send-keys -t second Space
tm send-keys -t second n
tm send-keys -t second -l Scots
tm send-keys -t second Enter
check "$CTX: the second battle's set-up" \
  poll_until 10 0.05 'tm capture-pane -p -t second | grep -q "Enter size of force"'
start_watcher pick 80
check "$CTX: both offered" poll_until 10 0.05 'watcher_text pick | grep -q "^2) "'
check "$CTX: by a single key" poll_until 10 0.05 'watcher_text pick | grep -qF "Strike 1-2 to watch one."'
unnamed=$(watcher_text pick | grep "^[12]) " | grep -v "Scots" | cut -c1)
tm send-keys -t pick "$unnamed"
check "$CTX: the battle picked is followed" poll_until 10 0.05 'watcher_text pick | grep -q "Name side 1               ->? Picts"'
tm send-keys -t pick q
tm send-keys -t waiting q
check "$CTX: q leaves the choice" wait_file "$E2E_ROOT/pick/status" 10
finish
