#!/usr/bin/env bash
# The desktop game whatever its standard streams are: with standard error closed, or a pipe
# that is full and never read, it plays and closing its window ends it with status 0 within
# 2 s; with no display and standard error a pipe that nobody can read any more, it ends with
# status 1, not by SIGPIPE. Each with standard input and output open, and closed.
# $1: the folder of the executables.
set -euo pipefail

source "$(dirname "$0")/game_under_xvfb.bash"
tools=$(dirname "$0")/x_tools.py
title="Halloween Grimwatch: Murkletterix Puzzle"

# fd 4: a pipe filled to the last byte, whose reader (fd 5, this script) never reads.
mkfifo "$work/full"
exec 5<>"$work/full" 4>"$work/full"
python3 - <<'PY'
import os
os.set_blocking(4, False)
for chunk in (b"x" * 4096, b"x"):
    try:
        while True:
            os.write(4, chunk)
    except BlockingIOError:
        pass
os.set_blocking(4, True)
PY
# fd 6: a pipe whose only reader has gone.
mkfifo "$work/unread"
exec 7<>"$work/unread" 6>"$work/unread"
exec 7<&-

# Starts the game as $game_pid: $1 "open" (standard input from /dev/null, output to a file)
# or "closed" for standard input and output; $2 "closed", "full" or "unread" for standard
# error; then env's arguments.
start() {
  local streams=$1 err=$2
  shift 2
  (
    if [ "$streams" = closed ]; then exec 0<&- 1>&-; else exec 0</dev/null 1>"$work/out.txt"; fi
    case $err in
      closed) exec 2>&- ;;
      full) exec 2>&4 ;;
      unread) exec 2>&6 ;;
    esac
    exec 4>&- 5<&- 6>&- env --default-signal "$@" "$bin/grimwatch"
  ) &
  game_pid=$!
}

# Waits up to $2 times 50 ms for the game to end; its exit status must be $1.
expect_status() {
  local want=$1 ticks=$2 status=0
  while [ "$ticks" -gt 0 ] && kill -0 "$game_pid" 2>/dev/null; do
    sleep 0.05
    ticks=$((ticks - 1))
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "FAIL ($what): still running $(( $2 / 20 )) s later"
    exit 1
  fi
  wait "$game_pid" || status=$?
  game_pid=
  if [ "$status" = 141 ]; then
    echo "FAIL ($what): ended by SIGPIPE"
    exit 1
  fi
  [ "$status" = "$want" ] || { echo "FAIL ($what): exit status $status, not $want"; exit 1; }
}

# The yellow enciphered line (game rows 256 to 272 of 480, on 720 screen rows) shows within
# 30 s.
wait_plays() {
  local until=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$until" ]; do
    kill -0 "$game_pid" 2>/dev/null || { echo "FAIL ($what): the game ended before it played"; exit 1; }
    xwd -root -silent 2>/dev/null | python3 "$tools" shows 255 255 0 385 407 && return 0
    sleep 0.2
  done
  echo "FAIL ($what): the board never showed"
  exit 1
}

for streams in open closed; do
  for err in closed full; do
    what="standard input and output $streams, standard error $err"
    start "$streams" "$err"
    wid=$(timeout 20 xdotool search --sync --name "$title" | head -1) ||
      { echo "FAIL ($what): no game window"; exit 1; }
    wait_plays
    python3 "$tools" wm-close "$wid"
    expect_status 0 40
    echo "$what: played, closed with status 0"
  done
  what="standard input and output $streams, no display, standard error unread"
  start "$streams" unread -u DISPLAY
  expect_status 1 200
  echo "$what: status 1"
done
echo "standard streams test passed"
