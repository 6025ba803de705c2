#!/usr/bin/env bash
# A critical error's box on the desktop: OK ends the program with status 1, and however the
# program is ended while the box is up (a signal, SIGKILL included, or its window closed),
# within 2 s no process of it is left and neither the box nor its window is on screen.
# Usage: error_end.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: error_end.sh BIN_DIR}
probe=$bin/desktop_backend_probe
screen=1024x768
source "$(dirname "$0")/probe_under_xvfb.bash"

box_title="Critical Error #11 - desktop_backend_probe"

# The probe, past its first key.
start_probe_going() {
  start_probe
  xdotool type g
  wait_line go || fail "the first key did not arrive"
}

# Raises the critical error; sets $box to its box, or fails.
raise_critical() {
  xdotool type '#'
  box=
  for _ in $(seq 100); do
    box=$(find_window "$box_title")
    [ -n "$box" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the probe ended without a box"
    sleep 0.05
  done
  fail "no box titled $box_title"
}

# Every process started from the probe's executable (the box's child among them).
probe_processes() { pgrep -f -x "$probe" || true; }

# Within 2 s: no process of the probe, no box and no probe window.
expect_all_gone() {
  local what=$1
  for _ in $(seq 40); do
    if [ -z "$(probe_processes)" ] && [ -z "$(find_window "$box_title")" ] &&
       [ -z "$(find_window "grimwatch desktop probe")" ]; then
      wait "$pid" 2>/dev/null || true
      pid=
      return 0
    fi
    sleep 0.05
  done
  echo "--- left: $(probe_processes | tr '\n' ' ')"
  xwininfo -root -tree | grep -E "Error|probe" || true
  pkill -9 -f -x "$probe" || true
  fail "$what left something behind"
}

# ---- OK in the box: a failed end
start_probe_going
raise_critical
xdotool windowfocus "$box"
xdotool key Return
expect_end "OK in the critical error's box" 1
expect_all_gone "OK in the critical error's box"

# ---- the program ended by a signal while its box is up
for signal in TERM INT HUP KILL; do
  start_probe_going
  raise_critical
  [ "$(probe_processes | wc -l)" -ge 2 ] || echo "note: the box has no process of its own here"
  kill "-$signal" "$pid"
  expect_all_gone "SIG$signal while the box is up"
done

# ---- its window closed while the box is up: the end is still a failed one
start_probe_going
raise_critical
python3 "$(dirname "$0")/x_tools.py" wm-close "$wid"
expect_end "closing the window while the box is up" 1
expect_all_gone "closing the window while the box is up"

echo "critical error end test passed"
