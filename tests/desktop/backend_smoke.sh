#!/usr/bin/env bash
# The desktop backend in a real X server (Xvfb): the window opens full screen, shows the live
# screen before the first present and only presented frames after it, keys typed with
# xdotool reach key_inkey, held Escape is seen, a runtime error's box is answered, and
# closing the window, Alt+F4 and Ctrl+Break end the program.
# Without a display the program explains itself and exits with status 1.
# Usage: backend_smoke.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: backend_smoke.sh BIN_DIR}
probe=$bin/desktop_backend_probe
screen=1024x768
source "$(dirname "$0")/probe_under_xvfb.bash"

# The colour of screen pixel (x, y) as rrggbb, from an xwd dump of the root window.
pixel() {
  xwd -root -silent > "$work/shot.xwd"
  python3 - "$work/shot.xwd" "$1" "$2" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, byte_order, bpp, bytes_per_line = h[0], h[7], h[11], h[12]
masks, ncolors = h[14:17], h[19]
x, y = int(sys.argv[2]), int(sys.argv[3])
at = header_size + ncolors * 12 + y * bytes_per_line + x * bpp // 8
raw = data[at:at + bpp // 8]
value = int.from_bytes(raw, "little" if byte_order == 0 else "big")
def channel(mask):
    shift = (mask & -mask).bit_length() - 1
    return (value & mask) >> shift
print("%02x%02x%02x" % tuple(channel(m) for m in masks))
EOF
}

# Waits until every listed point shows the colour.
wait_colour() {
  local colour=$1; shift
  for _ in $(seq 100); do
    local ok=1
    for point in "$@"; do
      [ "$(pixel ${point/,/ })" = "$colour" ] || { ok=0; break; }
    done
    [ $ok = 1 ] && return 0
    sleep 0.1
  done
  return 1
}

# Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
wm_close() { python3 "$(dirname "$0")/x_tools.py" wm-close "$1"; }

read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }' ||
                              echo "1024 768")
corners="0,0 $((screen_w - 1)),0 0,$((screen_h - 1)) $((screen_w - 1)),$((screen_h - 1)) $((screen_w / 2)),$((screen_h / 2))"

# ---- full screen, live screen, presented frames, keys, held Escape, WM close
start_probe
for _ in $(seq 50); do
  geometry=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  [ "$geometry" = "0 0 $screen_w $screen_h" ] && break
  sleep 0.1
done
[ "$geometry" = "0 0 $screen_w $screen_h" ] || fail "window is $geometry, not full screen"

# Before its first present the window shows what the screen holds (green).
wait_colour 00ff00 $corners || fail "the live screen is not shown before the first present"

xdotool type g
wait_line go || fail "the first key did not arrive"
# Presented frames are blue; the red drawn between presents must never show.
wait_colour 2040c0 $corners || fail "presented frames are not shown (centre is $(pixel $((screen_w / 2)) $((screen_h / 2))))"
for _ in 1 2 3 4 5; do
  [ "$(pixel $((screen_w / 3)) $((screen_h / 3)))" = 2040c0 ] || fail "an unpresented screen showed"
  sleep 0.05
done

xdotool type 'aZ1,'
xdotool key Return BackSpace Up Down Left Right F1 F10 F11 F12 Home End Prior Next Insert Delete
for line in "key 97" "key 90" "key 49" "key 44" "key 13" "key 8" "key 0 72" "key 0 80" "key 0 75" \
            "key 0 77" "key 0 59" "key 0 68" "key 0 133" "key 0 134" "key 0 71" "key 0 79" \
            "key 0 73" "key 0 81" "key 0 82" "key 0 83"; do
  wait_line "$line" || fail "\"$line\" did not reach key_inkey"
done
expected=$(printf '%s\n' "key 97" "key 90" "key 49" "key 44" "key 13" "key 8" "key 0 72" "key 0 80" \
  "key 0 75" "key 0 77" "key 0 59" "key 0 68" "key 0 133" "key 0 134" "key 0 71" "key 0 79" \
  "key 0 73" "key 0 81" "key 0 82" "key 0 83")
[ "$(grep '^key' "$work/out")" = "$expected" ] || fail "keys arrived out of order or twice"

xdotool keydown Escape
wait_line "escape down" || fail "held Escape was not seen"
xdotool keyup Escape
wait_line "escape up" || fail "released Escape was not seen"
grep -qx "key 27" "$work/out" || fail "typed Escape did not reach key_inkey"

# A runtime error shows its box (or, where SDL finds no font for one, its report on standard
# error); "yes" lets the program go on, "no" ends it, a failed end (status 1).
xdotool type '!'
box=
for _ in $(seq 100); do
  box=$(find_window "Unhandled Error #258 - desktop_backend_probe")
  [ -n "$box" ] && break
  grep -qx "went on after the error" "$work/out" && break
  sleep 0.05
done
if [ -n "$box" ]; then
  xdotool windowfocus "$box"
  xdotool key Return
  wait_line "went on after the error" || fail "answering yes did not let the program go on"
  xdotool windowfocus "$wid"
  xdotool type '!'
  for _ in $(seq 100); do
    box=$(find_window "Unhandled Error #258 - desktop_backend_probe")
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "no second error box"
  xdotool windowfocus "$box"
  xdotool key Escape
  expect_end "answering no" 1
else
  wait_line "went on after the error" || fail "the error neither showed a box nor went on"
  grep -q "^Unhandled Error #258 - desktop_backend_probe$" "$work/err" || fail "no error report"
  grep -q "^Line: [0-9]* (in main module)$" "$work/err" || fail "the report has no line"
  grep -q "^Invalid handle$" "$work/err" || fail "the report has no message"
  wm_close "$wid"
  expect_end "closing the window"
fi

# ---- the window manager's close ends it
start_probe
xdotool type g
wait_line go || fail "the first key did not arrive"
wm_close "$wid"
expect_end "closing the window"

# ---- Alt+F4 ends it, also before the first present
start_probe
xdotool key alt+F4
expect_end "Alt+F4"

# ---- Ctrl+Break ends it; Pause alone does not
start_probe
xdotool type g
wait_line go || fail "the first key did not arrive"
xdotool key Pause
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "Pause alone ended the program"
xdotool key ctrl+Pause
expect_end "Ctrl+Break"

# ---- the window destroyed under it
start_probe
xdotool type g
wait_line go || fail "the first key did not arrive"
xdotool windowclose "$wid"
expect_end "destroying the window"

# ---- no display at all
status=0
env --default-signal -u DISPLAY "$probe" > "$work/out" 2> "$work/err" || status=$?
[ $status = 1 ] || fail "without a display the exit status is $status, not 1"
grep -qi "display" "$work/err" || fail "without a display there is no clear message"

status=0
DISPLAY=:4242 env --default-signal "$probe" > "$work/out" 2> "$work/err" || status=$?
[ $status = 1 ] || fail "with an unreachable display the exit status is $status, not 1"
grep -qi "display" "$work/err" || fail "with an unreachable display there is no clear message"

echo "desktop backend smoke test passed"
