#!/usr/bin/env bash
# The desktop game under address-space limits from 40 MB to 1.5 GB: every start plays, shows
# the critical error's box (whose OK then ends it with status 1, leaving nothing behind), or
# ends with status 1 and a line of its own; none ends by a signal. Levels near where the
# start-up changes its course are tried a few times, and at 300, 400 and 500 MB every start
# plays. Then, at the levels where the box shows (searched for, as it moves with the game's
# needs), the box is ended through the game's window: status 1, and within 2 s nothing of the
# game is left. Four starts at a time, each on an X server of its own. Skipped under the
# address sanitizer, which needs more address space than any limit here.
# Usage: memory_limits.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: memory_limits.sh BIN_DIR}
game=$(realpath "$bin/grimwatch")
tools=$(dirname "$0")/x_tools.py
[ -x "$game" ] || { echo "no $game"; exit 1; }
if ldd "$game" | grep -q libasan; then
  echo "skipped: the address sanitizer needs more address space than these limits"
  exit 0
fi

# Default signal dispositions for everything inside, whatever this script inherited.
if [ "${2:-}" != "--inside" ]; then
  exec env --default-signal bash "$0" "$bin" --inside
fi

top=$(mktemp -d)
work=$top
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/own_xvfb.bash"
trap 'pkill -9 -f "^$top/" 2>/dev/null || true; rm -rf "$top"' EXIT

# A failure is told by its FAIL line, and marks try_level's own line.
fail_level() {
  failed=1
  echo "FAIL at $1 kB: $2"
  sed 's/^/    /' "$work/err"
}

# The id of the top-level window whose title begins so (xwininfo: the box's title is a UTF-8
# WM_NAME that xdotool's search skips).
find_window() {
  xwininfo -root -tree | awk -v title="\"$1" 'index($0, title) { print $1; exit }'
}

# The game's window beside the box: titled by the program, or still by the window's opening.
game_window() {
  xwininfo -root -tree |
    awk '$2 == "\"grimwatch\":" || index($0, "\"Halloween Grimwatch: Murkletterix Puzzle\":") { print $1; exit }'
}

# The yellow enciphered line (game rows 256 to 272 of 480) on screen: the game plays.
plays() { xwd -root -silent 2>/dev/null | python3 "$tools" shows 255 255 0 409 435; }

# Nothing of the game within $1 times 50 ms (default 2 s): no process, no box, no window.
all_gone() {
  for _ in $(seq "${1:-40}"); do
    if ! pgrep -f -x "$as" >/dev/null && [ -z "$(find_window "Critical Error")" ] &&
       [ -z "$(game_window)" ]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# One start under the limit; prints what came of it. A box is answered with OK, or with
# "close" as $2 ended by closing the game's window.
try_level() {
  local kb=$1 answer=${2:-ok} status=0 outcome= game_pid failed=0
  # bash started in the background ignores SIGINT and SIGQUIT; env puts them back.
  env --default-signal bash -c "ulimit -v $kb; exec -a '$as' '$game'" >"$work/out" 2>"$work/err" &
  game_pid=$!
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    if [ -n "$(find_window "Critical Error #7")" ]; then outcome=box; break; fi
    if plays; then outcome=plays; break; fi
    sleep 0.2
  done
  case $outcome in
    plays)
      kill -9 "$game_pid" 2>/dev/null || true
      wait "$game_pid" 2>/dev/null || true
      ;;
    box)
      local how="OK in the box" window
      if [ "$answer" = close ]; then
        how="closing the game's window while the box is up"
        outcome="box, window closed"
        window=$(game_window)
        [ -n "$window" ] || fail_level "$kb" "no game window beside the box"
        python3 "$tools" wm-close "${window:-0}" || true
      else
        xdotool windowfocus "$(find_window "Critical Error #7")" 2>/dev/null || true
        xdotool key Return || true
      fi
      # Both within 2 s: the end, and nothing left.
      local ticks=40
      while [ "$ticks" -gt 0 ] && kill -0 "$game_pid" 2>/dev/null; do
        sleep 0.05
        ticks=$((ticks - 1))
      done
      if kill -0 "$game_pid" 2>/dev/null; then
        fail_level "$kb" "$how did not end the game within 2 s"
        kill -9 "$game_pid" 2>/dev/null || true
      fi
      wait "$game_pid" || status=$?
      [ "$status" = 1 ] || fail_level "$kb" "$how ended the game with status $status"
      all_gone $((ticks > 0 ? ticks : 1)) || fail_level "$kb" "the game left a process or a window 2 s after $how"
      ;;
    *)
      if kill -0 "$game_pid" 2>/dev/null; then
        fail_level "$kb" "neither plays nor ended after 20 s"
        kill -9 "$game_pid" 2>/dev/null || true
      fi
      wait "$game_pid" || status=$?
      local last
      last=$(grep -v '^libGL error: ' "$work/err" | tail -1) || true
      outcome="status $status: $last"
      if [ "$status" -gt 128 ]; then
        fail_level "$kb" "ended by signal $((status - 128))"
      elif [ "$status" != 1 ]; then
        fail_level "$kb" "ended with status $status"
      elif ! [[ $last =~ ^grimwatch:\ (out\ of\ memory|critical\ error\ 7:\ out\ of\ memory|cannot\ open\ the\ game\'s\ window:\ ) ]]; then
        fail_level "$kb" "its last line is not the game's own: $last"
      fi
      ;;
  esac
  pkill -9 -f -x "$as" 2>/dev/null || true
  echo "$kb kB: $outcome$([ "$failed" = 0 ] || echo " (FAIL)")"
}

# Levels in kB, each with how many starts; near where start-up changes course (the window's
# and the box's room, about 240 to 290 MB; the sound's, about 390 to 410 MB) a few.
levels=()
add_levels() {  # starts kB...
  local starts=$1 kb
  shift
  for kb in "$@"; do for _ in $(seq "$starts"); do levels+=("$kb"); done; done
}
add_levels 1 40000 60000 80000 100000 130000 160000 200000 230000
add_levels 3 $(seq 240000 5000 290000) 390000 395000 405000 410000
add_levels 5 300000 400000 500000
add_levels 1 350000 700000 1000000 1500000
must_play=" 300000 400000 500000 "

# A worker: its own folder and X server; try_level's lines on its standard output, then
# "worker done". Its games are started under a name of their own ($as), which the box's
# process (a fork) shares: so a worker finds and ends its own processes only.
worker() {  # number, then "kB[:close]" items
  work=$top/$1
  as=$work/grimwatch
  shift
  mkdir -p "$work"
  trap stop_x EXIT
  start_x
  local item line
  for item in "$@"; do
    line=$(try_level "${item%:*}" "$([[ $item == *:close ]] && echo close)")
    # The server refusing a connection is no outcome of the limit's: that start is made again.
    if [[ $line == *"failed to open display"* ]]; then
      echo "note: the X server refused the game at ${item%:*} kB; started again"
      line=$(try_level "${item%:*}" "$([[ $item == *:close ]] && echo close)")
    fi
    echo "$line"
  done
  echo "worker done"
}

played=0 failures=0 closed=0 close_failed=0
box_levels=()
tally() {  # a line try_level printed
  local kb=${1%% kB:*}
  echo "$1"
  case $1 in
    *": plays") played=$((played + 1)) ;;
    *"box, window closed") closed=$((closed + 1)); box_levels+=("$kb") ;;
    *"box, window closed (FAIL)") close_failed=1 ;;
    *": box") box_levels+=("$kb") ;;
  esac
  if [[ $1 == FAIL* ]]; then
    failures=$((failures + 1))
  elif [[ $1 == *" kB: "* && $must_play == *" $kb "* && $1 != *": plays" ]]; then
    echo "FAIL at $kb kB: the game did not play"
    failures=$((failures + 1))
  fi
}

# Four workers; the levels dealt out in turn.
run_workers() {  # items
  local items=("$@") n i
  for n in 0 1 2 3; do
    local mine=()
    for ((i = n; i < ${#items[@]}; i += 4)); do mine+=("${items[i]}"); done
    # Its own errors apart: bash tells of every game it killed.
    # (Started alone: bash runs no exit trap in a list started in the background.)
    if [ "${#mine[@]}" -gt 0 ]; then worker "$n" "${mine[@]}" > "$top/$n.lines" 2> "$top/$n.errors" & fi
  done
  wait
  for n in 0 1 2 3; do
    [ -f "$top/$n.lines" ] || continue
    while IFS= read -r line; do [ "$line" = "worker done" ] || tally "$line"; done < "$top/$n.lines"
    if [ "$(tail -1 "$top/$n.lines")" != "worker done" ]; then
      echo "FAIL: worker $n stopped early"
      grep -v "Killed" "$top/$n.errors" || true
      failures=$((failures + 1))
    fi
    rm -f "$top/$n.lines"
  done
}
run_workers "${levels[@]}"
[ "$played" -gt 0 ] || { echo "FAIL: the game played at no limit, 1.5 GB included"; failures=$((failures + 1)); }

# The box closed through the game's window, three times. It shows in some starts over a few MB
# only: where it showed in the sweep, four starts at a time, and while no level is known, a
# 1 MB grid from the middle of the range outwards. A close that fails ends the search.
grid=()
for step in $(seq 0 20); do grid+=($((270000 + step * 1000)) $((269000 - step * 1000))); done
tries=0
while [ "$closed" -lt 3 ] && [ "$close_failed" = 0 ] && [ "$tries" -lt 40 ]; do
  items=()
  for _ in 1 2 3 4; do
    if [ "${#box_levels[@]}" -gt 0 ]; then
      items+=("${box_levels[$((tries % ${#box_levels[@]}))]}:close")
    else
      items+=("${grid[0]}:close")
      grid=("${grid[@]:1}")
    fi
    tries=$((tries + 1))
  done
  run_workers "${items[@]}"
done
if [ "$closed" -lt 3 ]; then
  echo "FAIL: the box was closed through the game's window $closed times in $tries starts"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] || { echo "memory limits test failed"; exit 1; }
echo "memory limits test passed"
