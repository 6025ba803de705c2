#!/usr/bin/env bash
# The backend probe's X connection failing: before its first frame (until its first key it
# shows only its live screen, so it has presented nothing) the start has failed, with status 1
# and a line of ours on standard error; after it, the window or the server going is an end
# like a close, status 0. Its client killed by the server, or the server killed; each run on
# an Xvfb of its own.
# Usage: x_lost_before_frame.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: x_lost_before_frame.sh BIN_DIR}
probe=$bin/desktop_backend_probe
own_x=1
source "$(dirname "$0")/probe_under_xvfb.bash"
source "$(dirname "$0")/own_xvfb.bash"

for when in before after; do
  for how in kill-client kill-server; do
    start_x
    start_probe
    if [ "$when" = after ]; then
      xdotool type g
      wait_line go || fail "the first key did not arrive"
      # "go" comes before the first present: the first frame counts once the window shows it
      # (its blue), which a loaded machine or a sanitizer's build may take a while to do.
      shown=0
      for _ in $(seq 200); do
        if xwd -root -silent 2>/dev/null | python3 "$(dirname "$0")/x_tools.py" shows 32 64 192 0 768; then
          shown=1
          break
        fi
        sleep 0.05
      done
      [ $shown = 1 ] || fail "the first presented frame never showed"
    fi
    case $how in
      kill-client) xdotool windowkill "$wid" ;;
      kill-server) kill "$xvfb_pid" ;;
    esac
    if [ "$when" = before ]; then
      expect_end "$how before the first frame" 1
      grep -v "^grimwatch: no sound device; sound is silent$" "$work/err" | grep -q "^grimwatch: " ||
        fail "$how before the first frame: no line of ours on standard error"
    else
      expect_end "$how after the first frame"
    fi
    stop_x
  done
done
echo "X lost before the first frame test passed"
