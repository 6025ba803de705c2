# Shared by the desktop probe tests, sourced once `probe` (the probe's path) and `screen`
# (Xvfb's WIDTHxHEIGHT) are set: the script runs again inside Xvfb, gets a scratch folder
# $work, and the probe started as $pid, writing $work/out and $work/err, is ended with it.
# A script that starts X servers of its own (own_xvfb.bash) sets own_x=1 instead of screen.
# Also the backend probe's start, its end, and top-level windows found by title.
# Every program runs with default signal dispositions, whatever this script inherited (nohup's
# ignored SIGHUP, say) and although bash starts background jobs with SIGINT and SIGQUIT
# ignored: the tests send signals and expect the default ends.
[ -x "$probe" ] || { echo "no $probe"; exit 1; }

if [ -z "${GRIMWATCH_UNDER_XVFB:-}" ]; then
  [ -n "${own_x:-}" ] && exec env --default-signal GRIMWATCH_UNDER_XVFB=1 bash "$0" "$@"
  exec env --default-signal GRIMWATCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  if declare -F stop_x >/dev/null; then stop_x; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Says why, with what the probe wrote (and the pace sampler's measure, if any), and fails.
fail() {
  echo "FAIL: $*"
  echo "--- probe output"; cat "$work/out" 2>/dev/null || true
  if [ -f "$work/pace.json" ]; then echo "--- measured"; cat "$work/pace.json"; fi
  echo "--- probe errors"; cat "$work/err" 2>/dev/null || true
  exit 1
}

# Waits up to 10 s for the probe to write this line.
wait_line() {
  for _ in $(seq 200); do
    grep -qx "$1" "$work/out" && return 0
    sleep 0.05
  done
  return 1
}

# The id of the top-level window with this exact title; xwininfo, as the box's title is a
# UTF-8 WM_NAME that xdotool's search skips.
find_window() {
  xwininfo -root -tree | awk -v title="\"$1\":" 'index($0, title) { print $1; exit }'
}

# Starts the probe with these arguments as $pid, writing $work/out and $work/err.
run_probe() {
  : > "$work/out"
  env --default-signal "$probe" "$@" > "$work/out" 2> "$work/err" &
  pid=$!
}

# Starts the backend probe and waits for its window and its "ready".
start_probe() {
  run_probe
  wid=$(timeout 10 xdotool search --sync --name "grimwatch desktop probe" | head -1) ||
    fail "no probe window"
  wait_line ready || fail "the probe did not start"
  xdotool windowfocus "$wid"
}

# Waits for the probe to end by itself and checks its exit status (0, or $2).
expect_end() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "$1 did not end the program"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ $status = "${2:-0}" ] || fail "$1 ended the program with status $status, not ${2:-0}"
}
