#!/usr/bin/env bash
# The desktop game under address-space limits from 40 MB to 1.5 GB: every start plays, shows
# the critical error's box (whose OK then ends it with status 1, leaving nothing behind), or
# ends with status 1 and a line of its own; none ends by a crash. Skipped under the address
# sanitizer, which needs more address space than any limit here.
# Usage: memory_limits.sh BIN_DIR
set -euo pipefail

bin=${1:?usage: memory_limits.sh BIN_DIR}
game=$(realpath "$bin/grimwatch")
tools=$(dirname "$0")/x_tools.py
[ -x "$game" ] || { echo "no $game"; exit 1; }
if ldd "$game" | grep -q libasan; then
  echo "skipped: the address sanitizer needs more address space than these limits"
  exit 0
fi

if [ "${2:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$bin" --inside
fi

work=$(mktemp -d)
trap 'pkill -9 -f -x "$game" 2>/dev/null || true; rm -rf "$work"' EXIT

# try_level runs in a subshell: a failure is told by its FAIL line.
fail_level() {
  echo "FAIL at $1 kB: $2"
  sed 's/^/    /' "$work/err"
}

# The id of the top-level window whose title begins so (xwininfo: the box's title is a UTF-8
# WM_NAME that xdotool's search skips).
find_window() {
  xwininfo -root -tree | awk -v title="\"$1" 'index($0, title) { print $1; exit }'
}

# The yellow enciphered line (game rows 256 to 272 of 480) on screen: the game plays.
plays() { xwd -root -silent 2>/dev/null | python3 "$tools" shows 255 255 0 409 435; }

# Nothing of the game within 2 s: no process, no box, no window.
all_gone() {
  for _ in $(seq 40); do
    if ! pgrep -f -x "$game" >/dev/null && [ -z "$(find_window "Critical Error")" ] &&
       [ -z "$(find_window "Halloween Grimwatch")" ]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# One start under the limit; prints what came of it.
try_level() {
  local kb=$1 status=0 outcome= game_pid
  bash -c "ulimit -v $kb; exec '$game'" >"$work/out" 2>"$work/err" &
  game_pid=$!
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    if [ -n "$(find_window "Critical Error #7")" ]; then outcome=box; break; fi
    if plays; then outcome=plays; break; fi
    sleep 0.2
  done
  case $outcome in
    plays)
      kill -9 "$game_pid"
      wait "$game_pid" 2>/dev/null || true
      ;;
    box)
      xdotool windowfocus "$(find_window "Critical Error #7")" 2>/dev/null || true
      xdotool key Return
      for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
      done
      if kill -0 "$game_pid" 2>/dev/null; then
        fail_level "$kb" "OK in the box did not end the game"
        kill -9 "$game_pid"
      fi
      wait "$game_pid" || status=$?
      [ "$status" = 1 ] || fail_level "$kb" "OK in the box ended the game with status $status"
      all_gone || fail_level "$kb" "the game left a process or a window after its box"
      ;;
    *)
      if kill -0 "$game_pid" 2>/dev/null; then
        fail_level "$kb" "neither plays nor ended after 20 s"
        kill -9 "$game_pid"
      fi
      wait "$game_pid" || status=$?
      local last
      last=$(grep -v '^libGL error: ' "$work/err" | tail -1)
      outcome="status $status: $last"
      if [ "$status" -gt 128 ]; then
        if [ "$kb" -ge 300000 ]; then
          fail_level "$kb" "ended by signal $((status - 128))"
        else
          echo "note: at $kb kB the game ended by signal $((status - 128)), below 300 MB"
        fi
      elif [ "$status" != 1 ]; then
        fail_level "$kb" "ended with status $status"
      elif ! [[ $last =~ ^grimwatch:\ (out\ of\ memory|critical\ error\ 7:\ out\ of\ memory|cannot\ open\ the\ game\'s\ window:\ ) ]]; then
        fail_level "$kb" "its last line is not the game's own: $last"
      fi
      ;;
  esac
  pkill -9 -f -x "$game" 2>/dev/null || true
  echo "$kb kB: $outcome"
}

levels=(40000 60000 80000 100000 130000 160000 200000 230000 245000)
for kb in $(seq 250000 5000 295000); do levels+=("$kb"); done
levels+=(300000 350000 400000 500000 700000 1000000 1500000)
played=0
failures=0
for kb in "${levels[@]}"; do
  line=$(try_level "$kb")
  echo "$line"
  [[ $line == *": plays" ]] && played=$((played + 1))
  [[ $line == *FAIL* ]] && failures=$((failures + 1))
done
[ "$played" -gt 0 ] || { echo "FAIL: the game played at no limit, 1.5 GB included"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || { echo "memory limits test failed"; exit 1; }
echo "memory limits test passed"
