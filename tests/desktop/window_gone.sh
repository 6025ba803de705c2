#!/usr/bin/env bash
# However the game's window goes, the game ends at once with status 0, never with a crash or
# a sanitizer report: closed by the window manager, destroyed under it, its client killed by
# the server, or the X server itself gone; during start-up, during play and during the
# five-second pause after a win. Each run has an X server (Xvfb) of its own, so the server
# can be killed. A start whose connection to the server fails before its first frame is a
# failed one: killing the client or the server during start-up may end it with status 1 and a
# line of ours, when it had shown nothing yet.
# Usage: window_gone.sh BIN_DIR [ROUNDS]   (ROUNDS, default 1: how often every case runs)
set -euo pipefail

bin=${1:?usage: window_gone.sh BIN_DIR [ROUNDS]}
rounds=${2:-1}
game=$bin/grimwatch
tools=$(dirname "$0")/x_tools.py
[ -x "$game" ] || { echo "no $game"; exit 1; }
title="Halloween Grimwatch: Murkletterix Puzzle"

work=$(mktemp -d)
game_pid=
stop_all() {
  if [ -n "$game_pid" ]; then kill -9 "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  game_pid=
  stop_x
}
trap 'stop_all; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- game output"; cat "$work/out" 2>/dev/null || true
  echo "--- game errors"; cat "$work/err" 2>/dev/null || true
  stop_all
  exit 1
}
source "$(dirname "$0")/own_xvfb.bash"

# Starts the game and waits for its window, titled by the program thread.
start_game() {
  env --default-signal "$game" >"$work/out" 2>"$work/err" &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --name "$title" 2>/dev/null | head -1) || fail "no game window"
  [ -n "$wid" ] || fail "no game window"
}

# Waits until screen rows y0 to y1 - 1 show the colour.
wait_shows() {  # what r g b y0 y1
  local what=$1; shift
  for _ in $(seq 200); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $what"
    xwd -root -silent 2>/dev/null | python3 "$tools" shows "$@" && return 0
    sleep 0.1
  done
  fail "$what never showed"
}

# Game rows scaled to the 768 rows of the screen: the help title (row 4) once frames are
# presented, the win message (row 19) during the pause.
playing() { wait_shows "the first frame" 255 136 0 77 102; }
paused() {
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool key --window "$wid" 1  # help 1: the whole answer, so the puzzle is won at once
  wait_shows "the win message" 255 136 0 461 486
  sleep 0.5
}

go_away() {
  case $1 in
    wm-close) python3 "$tools" wm-close "$wid" ;;
    destroy) xdotool windowclose "$wid" ;;
    kill-client) xdotool windowkill "$wid" ;;
    kill-server) kill "$xvfb_pid" ;;
  esac
}

# The game must be gone within two seconds, well inside the pause, with status 0 and nothing
# from the sanitizers; with "start-up" as $2, status 1 and a line of ours (other than the
# sound's) also do.
expect_clean_end() {
  local what=$1 status=0
  for _ in $(seq 40); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$what: still running 2 s later"
  wait "$game_pid" || status=$?
  game_pid=
  if [ "$status" = 1 ] && [ "${2:-}" = start-up ]; then
    grep -v "^grimwatch: no sound device; sound is silent$" "$work/err" | grep -q "^grimwatch: " ||
      fail "$what: status 1 without a line of ours"
  elif [ "$status" != 0 ]; then
    fail "$what: exit status $status"
  fi
  if grep -qE "AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error:|Segmentation|terminate called" "$work/out" "$work/err"; then
    fail "$what: a sanitizer or crash report"
  fi
}

cases=0
for round in $(seq "$rounds"); do
  for how in wm-close destroy kill-client kill-server; do
    for when in start-up play pause; do
      start_x
      start_game
      case $when in
        play) playing ;;
        pause) playing; paused ;;
      esac
      go_away "$how"
      failed_start=
      [ "$when" = start-up ] && [[ $how == kill-* ]] && failed_start=start-up
      expect_clean_end "$how during $when (round $round)" $failed_start
      stop_all
      cases=$((cases + 1))
    done
  done
done
echo "window gone: $cases runs ended at once, as they should"
