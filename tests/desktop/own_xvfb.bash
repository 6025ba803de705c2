# Shared by the tests that kill the X server: an Xvfb of their own for each run, sourced once
# $work (a scratch folder) and fail() exist. start_x starts one as $xvfb_pid and points
# DISPLAY at it; stop_x ends it if it is still there. The server is never reset: by default
# it resets as its last client goes, and a program connecting meanwhile is refused ("failed to
# open display"), which the next start of a test would take for the program's own failure.
xvfb_pid=

start_x() {
  rm -f "$work/display"
  env --default-signal Xvfb -screen 0 1024x768x24 -nolisten tcp -noreset -displayfd 3 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
}

stop_x() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=
}
