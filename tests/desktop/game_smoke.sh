#!/usr/bin/env bash
# The real game in a real window under Xvfb: the title row and the board show, a typed
# letter moves the highlight, and holding Escape ends the game with status 0. On Xvfb's
# software renderer the game starts none of its idle worker threads, unless the player's
# environment asks for them.
# $1: the folder of the executables.
set -euo pipefail

source "$(dirname "$0")/game_under_xvfb.bash"

env --default-signal -u LP_NUM_THREADS "$bin/grimwatch" >"$work/out.txt" 2>&1 &
game_pid=$!

# Counts the screen pixels of one colour inside a box given in game pixels (960 x 480),
# scaled to the screen, from an xwd dump.
count_colour() {  # file r g b x0 y0 x1 y1
  python3 - "$@" <<'EOF'
import struct, sys
path, r, g, b, x0, y0, x1, y1 = sys.argv[1], *map(int, sys.argv[2:])
data = open(path, 'rb').read()
hdr = struct.unpack('>25I', data[:100])
header_size, width, height = hdr[0], hdr[4], hdr[5]
byte_order, bpp, bpl, ncolors = hdr[7], hdr[11], hdr[12], hdr[19]
masks = hdr[14:17]
pixels = data[header_size + ncolors * 12:]
def shift(m):
    s = 0
    while m and not (m >> s) & 1: s += 1
    return s
shifts = [shift(m) for m in masks]
sx, sy = width / 960.0, height / 480.0
n = 0
order = '<' if byte_order == 0 else '>'
for y in range(int(y0 * sy), int(y1 * sy)):
    row = pixels[y * bpl:(y + 1) * bpl]
    for x in range(int(x0 * sx), int(x1 * sx)):
        (v,) = struct.unpack(order + 'I', row[x * 4:x * 4 + 4])
        c = [(v & m) >> s for m, s in zip(masks, shifts)]
        if c == [r, g, b]: n += 1
print(n)
EOF
}

shot() {  # takes a screenshot into $work/$1.xwd
  xwd -root -silent >"$work/$1.xwd"
}

# Waits for a condition on fresh screenshots, up to about 40 s.
wait_for() {  # name r g b x0 y0 x1 y1
  local name="$1"; shift
  for _ in $(seq 1 80); do
    kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/out.txt"; exit 1; }
    shot "$name"
    if [ "$(count_colour "$work/$name.xwd" "$@")" -gt 0 ]; then return 0; fi
    sleep 0.5
  done
  echo "not seen on screen: $name"
  return 1
}

window="$(xdotool search --sync --name 'Halloween Grimwatch: Murkletterix Puzzle' | head -1)"
[ -n "$window" ] || { echo "no window titled Halloween Grimwatch: Murkletterix Puzzle"; exit 1; }

# The orange help title on row 4 (columns 32 to 88), the yellow enciphered line on row 17.
wait_for title 255 136 0 248 48 704 64
wait_for board 255 255 0 0 256 960 272
# Code letter A highlighted in the code table: row 21, column 9.
wait_for highlight_a 0 0 255 64 320 72 336

# Typing q highlights code letter Q instead: row 21, column 73.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers q
wait_for highlight_q 0 0 255 576 320 584 336

# The software renderer's workers, by their thread names.
renderer_threads() { cat /proc/"$game_pid"/task/*/comm 2>/dev/null | grep -c '^llvmpipe' || true; }
echo "threads while playing: $(grep '^Threads:' /proc/"$game_pid"/status | awk '{print $2}')"
[ "$(renderer_threads)" = 0 ] || { echo "the software renderer started $(renderer_threads) worker threads"; exit 1; }

# Holding Escape ends the game.
end_with_escape

# A player's own setting is kept.
LP_NUM_THREADS=2 env --default-signal "$bin/grimwatch" >"$work/out.txt" 2>&1 &
game_pid=$!
wait_for board_again 255 255 0 0 256 960 272
[ "$(renderer_threads)" = 2 ] || { echo "with LP_NUM_THREADS=2 the renderer has $(renderer_threads) workers"; exit 1; }
kill "$game_pid"
wait "$game_pid" || true
game_pid=""
echo "smoke test passed"
