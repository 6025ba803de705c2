#!/usr/bin/env bash
# The game takes nothing from its command line: started with X toolkit options that would
# send it to another display, shrink it and keep it iconic, it opens its full-screen window on
# DISPLAY as with none, and holding Escape ends it with status 0.
# $1: the folder of the executables.
set -euo pipefail

source "$(dirname "$0")/game_under_xvfb.bash"

env --default-signal "$bin/grimwatch" -display :64 -geometry 10x10 -iconic >"$work/out.txt" 2>&1 &
game_pid=$!

window=$(timeout 20 xdotool search --sync --name 'Halloween Grimwatch: Murkletterix Puzzle' | head -1) ||
  { echo "no game window; the game said:"; cat "$work/out.txt"; exit 1; }
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
want="IsViewable 0 0 $screen_w $screen_h"
for _ in $(seq 100); do
  seen=$(xwininfo -id "$window" | awk '/Map State:/ {m=$NF} /Absolute upper-left X/ {x=$NF}
           /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print m, x, y, w, h}')
  [ "$seen" = "$want" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$seen" = "$want" ] || { echo "the window is \"$seen\", not \"$want\""; exit 1; }

end_with_escape
echo "arguments test passed"
