# Shared by the desktop probe tests, sourced once `probe` (the probe's path) and `screen`
# (Xvfb's WIDTHxHEIGHT) are set: the script runs again inside Xvfb, gets a scratch folder
# $work, and the probe started as $pid, writing $work/out and $work/err, is ended with it.
[ -x "$probe" ] || { echo "no $probe"; exit 1; }

if [ -z "${GRIMWATCH_UNDER_XVFB:-}" ]; then
  exec env GRIMWATCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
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
