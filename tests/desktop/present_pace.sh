#!/usr/bin/env bash
# Frames reach the window in step with the program under Xvfb: the pace probe presents 180
# numbered frames at 30 a second with a second's pause after frame 150, and its window thread
# says which frame it drew, and when. The window draws them in order, each once, drops few,
# draws nothing during the pause, and holds them near 33 ms; what a sampler reading the
# window over X saw is some of those frames in the same order, and it sees no redraws during
# the pause either. Both the direct drawing that a software renderer gets and the OpenGL
# drawing. The limits are generous: other work on the machine shifts timing; game_pace.sh in
# measure/ gives the real figures.
# Usage: present_pace.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: present_pace.sh BIN_DIR}
probe=$bin/desktop_pace_probe
here=$(cd "$(dirname "$0")" && pwd)
screen=1280x720
source "$here/probe_under_xvfb.bash"

# GRIMWATCH_SLOW_BUILD=1 (a sanitizer's build, which may draw slower than 30 frames a second):
# the frames take longer and many are dropped, but order, repeats and the pause still count.
slow=${GRIMWATCH_SLOW_BUILD:-0}
seconds=10
[ "$slow" = 1 ] && seconds=25

for way in direct --gl; do
  args=()
  [ "$way" = --gl ] && args=(--gl)
  run_probe "${args[@]}"
  wid=$(timeout 10 xdotool search --sync --name "grimwatch pace probe" | head -1) || fail "no probe window ($way)"
  wait_line ready || fail "the probe did not start ($way)"
  # The first shown frame starts the measurement; it ends well after the last one.
  rm -f "$work/watching" "$work/pace.json"
  python3 "$here/frame_pace.py" "$wid" --counter --json --start-after 1 --seconds "$seconds" \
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
  for _ in $(seq 600); do
    grep -qx done "$work/out" && break
    sleep 0.05
  done
  grep -qx done "$work/out" || fail "the probe did not finish its frames ($way)"
  python3 - "$work/out" "$work/pace.json" "$way" "$slow" <<'PY' || fail "frames out of step ($way)"
import json, statistics, sys
out, way, slow = sys.argv[1], sys.argv[3], sys.argv[4] == "1"
sampled = json.load(open(sys.argv[2]))
problems = []

# What the window thread drew: (frame, microseconds), and whether a live screen came later.
drawn, live_after_frames = [], 0
for line in open(out):
    fields = line.split()
    if fields[:1] != ["drawn"]:
        continue
    if fields[1] == "live":
        live_after_frames += bool(drawn)
    else:
        drawn.append((int(fields[1]), int(fields[2])))
numbers = [n for n, _ in drawn]
# Until the first present the window shows the live screen, which may already hold frame 1.
first = 0
while first < len(numbers) - 1 and numbers[first] == 1 and numbers[first + 1] == 1:
    first += 1
frames, times = numbers[first:], [t for _, t in drawn[first:]]

if live_after_frames:
    problems.append("%d live screens drawn after the first frame" % live_after_frames)
if frames != sorted(set(frames)) or not set(frames) <= set(range(1, 181)):
    twice = sorted({n for n in frames if frames.count(n) > 1})
    problems.append("the window drew frames out of order or twice (twice: %s)" % twice[:10])
# The slot holds the newest frame, so a window thread kept off the processor for a while
# skips some: under a parallel build, one in ten. One in five is a window that loses frames,
# or draws at a pace of its own. A slow build's window may take longer to draw a frame than
# a frame lasts, and skip every other one: it still draws one in six.
dropped = sorted(set(range(1, 181)) - set(frames))
if len(dropped) > (150 if slow else 36):
    problems.append("the window dropped %d frames: %s" % (len(dropped), dropped[:20]))
holds = [(b - a) / 1000 for a, b in zip(times, times[1:])]
if 150 in frames and frames.index(150) + 1 < len(frames):
    at = frames.index(150)
    pause = holds[at]
    steady = holds[:at] + holds[at + 1:]
    # The pause is one hold of about a second: nothing drawn in it, and 150 drawn when it came.
    if not 500 <= pause <= 3000:
        problems.append("frame 150 held %.0f ms over the pause" % pause)
else:
    problems.append("no frame 150 drawn before the pause, or none after it")
    pause, steady = 0.0, holds
if not steady:
    problems.append("no frames drawn")
elif not slow and not 25 <= statistics.median(steady) <= 45:
    problems.append("median hold %.1f ms" % statistics.median(steady))

# What the sampler saw: each frame was drawn, in the order drawn. It may read a frame late
# and miss the one before (no fault of the window), and a read during a draw may give the
# last frame again. Before frame 1 the live screen is green.
read = sampled["numbers"]
if None in read:
    problems.append("the sampler could not read the window's centre")
    read = [n if n is not None else -1 for n in read]
seen = [n for i, n in enumerate(read) if i == 0 or n != read[i - 1]]
while seen and seen[0] == 0xFF00:
    seen.pop(0)
left = iter(numbers)
if not all(any(n == d for d in left) for n in seen):
    problems.append("the sampler saw frames the window did not draw, or out of order: %s" % seen)
# A window redrawing on a timer would show in the pause as draws that change nothing. The
# sampler may read late: the draws it took in just before the pause come soon after it.
shown_ms, unchanged_ms = sampled["shown_ms"], sampled["unchanged_ms"]
span = [(shown_ms[i], shown_ms[i + 1]) for i in range(len(shown_ms) - 1)
        if read[i] <= 150 < read[i + 1]]
if not span:
    problems.append("the sampler did not see the pause")
else:
    redraws = [t for t in unchanged_ms if span[0][0] + 300 < t < span[0][1] - 100]
    if len(redraws) > 2:
        problems.append("%d redraws in the pause" % len(redraws))

print("%s: drawn %d, dropped %d, median hold %.1f ms, %.0f%% within 28 to 39 ms, longest %.1f ms,"
      " pause %.0f ms; sampler saw %d, %d draws that changed nothing" % (
          way, len(frames), len(dropped), statistics.median(steady) if steady else 0,
          100 * sum(28 <= h <= 39 for h in steady) / max(len(steady), 1),
          max(steady, default=0), pause, len(seen), len(unchanged_ms)))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
echo "present pace test passed"
