#!/usr/bin/env bash
# Measures the real game under Xvfb: draws into the window a second, the hold times of shown
# frames and the game's share of one core in each scene, and the hold times through scene 2's
# fade (which changes the whole screen every frame). A measurement, not a test: it takes a few
# minutes and prints its figures.
# Usage: game_pace.sh BIN_DIR [WIDTHxHEIGHT] [FADES]
set -euo pipefail

bin=$(cd "${1:?usage: game_pace.sh BIN_DIR [WIDTHxHEIGHT] [FADES]}" && pwd)
size=${2:-1920x1080}
fades=${3:-1}
here=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${GRIMWATCH_UNDER_XVFB:-}" ]; then
  exec env GRIMWATCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 ${size}x24" bash "$0" "$@"
fi

pid=
cleanup() { if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" || true; fi; }
trap cleanup EXIT

"$bin/grimwatch" > /dev/null 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name 'Halloween Grimwatch: Murkletterix Puzzle' | head -1)
xdotool windowfocus "$wid" 2>/dev/null || true
sleep 4  # start-up and the first frames

pace() { python3 "$here/frame_pace.py" "$wid" --pid "$pid" --json "$@"; }
server_cpu() {  # Xvfb's share of one core over $1 seconds
  local xpid t0 t1
  xpid=$(pgrep -f "^Xvfb $DISPLAY " | head -1)
  t0=$(awk '{print $14 + $15}' "/proc/$xpid/stat")
  sleep "$1"
  t1=$(awk '{print $14 + $15}' "/proc/$xpid/stat")
  echo "$(( (t1 - t0) * 100 / $1 / $(getconf CLK_TCK) ))"
}

echo "size $size, load $(cut -d' ' -f1-3 /proc/loadavg)"
for scene in 0 1 2; do
  server_cpu 10 > /tmp/game_pace_server.$$ &
  echo "scene $scene: $(pace --seconds 10) xvfb_cpu_percent: $(wait $! && cat /tmp/game_pace_server.$$)"
  if [ $scene -lt 2 ]; then
    xdotool key 1   # help 1 solves the puzzle; the next scene follows the five-second pause
    sleep 7
  fi
done
rm -f /tmp/game_pace_server.$$

# The fade starts 56 to 81 s into scene 2, darkens for about 4 s, holds, then lightens.
for n in $(seq "$fades"); do
  echo "fade $n darkening: $(pace --start-after 20 --seconds 3.3)"
  echo "fade $n lightening: $(pace --start-after 20 --seconds 3.3)"
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
