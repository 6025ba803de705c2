# Shared by the desktop game's tests, sourced with the script's own arguments ($1: the folder
# of the executables): the script runs again inside Xvfb, gets a scratch folder $work, and the
# game started as $game_pid is ended with the script. The inner part runs with default signal
# dispositions, whatever the script inherited (nohup's ignored SIGHUP, say); bash still starts
# background jobs with SIGINT and SIGQUIT ignored, so the scripts start the game through
# `env --default-signal`.
bin="${1:?usage: $(basename "$0") BIN_DIR}"
if [ "${2:-}" != "--inside" ]; then
  exec env --default-signal xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash "$0" "$bin" --inside
fi

work="$(mktemp -d)"
game_pid=""
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Holds Escape until the game ends; the game must end, with status 0.
end_with_escape() {
  xdotool keydown Escape
  sleep 1.5
  xdotool keyup Escape
  for _ in $(seq 1 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$game_pid" 2>/dev/null; then echo "still running after Escape"; exit 1; fi
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  if [ "$status" -ne 0 ]; then echo "exit status $status"; cat "$work/out.txt" "$work/err.txt" 2>/dev/null; exit 1; fi
}
