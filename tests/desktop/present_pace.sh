#!/usr/bin/env bash
# Frames reach the window in step with the program under Xvfb: the pace probe presents 180
# numbered frames at 30 a second with a second's pause; the frames after the first are seen
# in order, at most eight skipped and two shown twice, the window draws only new frames (none
# during the pause), and the hold times come out near 33 ms. Both the direct drawing that a
# software renderer gets and the OpenGL drawing. The limits are generous: other work on the
# machine shifts timing; game_pace.sh in measure/ gives the real figures.
# Usage: present_pace.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: present_pace.sh BIN_DIR}
probe=$bin/desktop_pace_probe
here=$(cd "$(dirname "$0")" && pwd)
screen=1280x720
source "$here/probe_under_xvfb.bash"

for way in direct --gl; do
  : > "$work/out"
  args=()
  [ "$way" = --gl ] && args=(--gl)
  "$probe" "${args[@]}" > "$work/out" 2> "$work/err" &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --name "grimwatch pace probe" | head -1) || fail "no probe window ($way)"
  wait_line ready || fail "the probe did not start ($way)"
  # The first shown frame starts the measurement; it ends well after the last one.
  rm -f "$work/watching"
  python3 "$here/frame_pace.py" "$wid" --counter --json --start-after 1 --seconds 9 \
    --ready "$work/watching" > "$work/pace.json" &
  sampler=$!
  # A loaded machine may take seconds to start the sampler; the frames wait for it.
  for _ in $(seq 200); do
    [ -e "$work/watching" ] && break
    kill -0 "$sampler" 2>/dev/null || break
    sleep 0.05
  done
  [ -e "$work/watching" ] || fail "the sampler did not start ($way)"
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool type g
  wait "$sampler" || fail "the sampler failed ($way)"
  grep -qx done "$work/out" || fail "the probe did not finish its frames ($way)"
  # GRIMWATCH_SLOW_BUILD=1 (a sanitizer's build, which draws slower than 30 frames a second):
  # frames may be skipped and held long, but order, repeats, draws and the pause still count.
  python3 - "$work/pace.json" "$way" "${GRIMWATCH_SLOW_BUILD:-0}" <<'PY' || fail "frames out of step ($way)"
import json, statistics, sys
r = json.load(open(sys.argv[1]))
way = sys.argv[2]
slow = sys.argv[3] == "1"
numbers, holds = r["numbers"], r["holds_ms"]
problems = []
# On a slow start the change that starts the sampler is not frame 1 itself, which is then
# seen as well.
if numbers[:1] == [1]:
    numbers = numbers[1:]
# A window thread kept off the processor for a while (llvmpipe now and then stalls for a
# tenth of a second) shows the newest frame when it runs again, so a few frames may be
# skipped; one in twenty means frames are lost.
missing = sorted(set(range(2, 181)) - set(numbers))
repeats = len(numbers) - len(set(numbers))
if numbers != sorted(numbers) or not set(numbers) <= set(range(2, 181)) or (len(missing) > 8 and not slow):
    problems.append("shown frames are not 2 to 180 in order (missing %s)" % missing[:10])
# Now and then a frame is drawn twice, a few milliseconds apart.
if repeats > 2:
    problems.append("%d frames shown twice" % repeats)
# A window that redraws on a timer would draw about as often again.
if r["draws"] - r["shown"] > 2:
    problems.append("%d draws for %d new frames" % (r["draws"], r["shown"]))
steady = [h for h in holds if h < 500]  # all but the hold over the pause
if len(steady) != len(holds) - 1:
    problems.append("the pause is not one long hold")
elif not 25 <= statistics.median(steady) <= 42 and not slow:
    problems.append("median hold %.1f ms" % statistics.median(steady))
print("%s: median hold %.1f ms, %.0f%% within 28 to 39 ms, longest %.1f ms" % (
    way, statistics.median(steady), 100 * sum(28 <= h <= 39 for h in steady) / len(steady),
    max(steady)))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
echo "present pace test passed"
