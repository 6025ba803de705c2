#!/usr/bin/env bash
# The desktop game's sound output: whenever no device plays (none there, too few descriptors,
# too little memory) one line of ours says that sound is silent, nothing of the audio
# libraries shows, and the game runs; with a device (OpenAL Soft's wave-file writer) the
# libraries' own messages still reach standard error, and a standard error nobody reads does
# not hold the game up.
# $1: the folder of the executables.
set -euo pipefail

source "$(dirname "$0")/game_under_xvfb.bash"

# Starts the game with the given environment, as $game_pid; its standard error goes to $err
# (by default $work/err.txt). $as, when set, is the name it is started as; $files, when set,
# its limit of descriptors, counted from the standard three alone; $kb, when set, its limit
# of address space.
start_game() {
  env --default-signal "$@" bash -c '
    if [ -n "$2" ]; then
      for fd in 3 4 5 6 7 8 9; do eval "exec $fd>&-"; done
      ulimit -n "$2"
    fi
    [ -z "$3" ] || ulimit -v "$3"
    exec -a "$0" "$1"' "${as-$bin/grimwatch}" "$bin/grimwatch" "${files-}" "${kb-}" \
    >"$work/out.txt" 2>"${err-$work/err.txt}" &
  game_pid=$!
}

# The game's window, once it has one; empty if the game ends first or none comes in 20 s.
game_window() {
  local window=
  for _ in $(seq 200); do
    window=$(xdotool search --name 'Halloween Grimwatch: Murkletterix Puzzle' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$window"
}

# Holds Escape in the game's window until the game ends with status 0.
end_in() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
  end_with_escape
}

# Runs the game with the given environment for a few seconds, then ends it with Escape.
play() {
  start_game "$@"
  local window
  window=$(game_window)
  [ -n "$window" ] || { echo "no game window"; cat "$work/err.txt"; exit 1; }
  sleep 3
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/err.txt"; exit 1; }
  end_in "$window"
}

expected="grimwatch: no sound device; sound is silent"
# Standard error holds only our line; else says so, with what it held, and the test goes on
# to fail at its end.
failures=0
only_our_line() {
  if [ "$(cat "$work/err.txt")" != "$expected" ]; then
    echo "$1, standard error should be only \"$expected\"; it was:"
    head -c 600 "$work/err.txt"
    echo
    failures=$((failures + 1))
  fi
}

# A device that exists, and talks: at its most detailed the library writes some 70 lines
# while it opens it.
printf '[wave]\nfile = %s\n' "$work/heard.wav" >"$work/wave.conf"
wave_device=(ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/wave.conf" ALSOFT_LOGLEVEL=3)

# No device: OpenAL Soft may use only ALSA, and ALSA knows no devices at all. The line names
# the game whatever it was started as: its path, nothing, or a name of 100 kB.
: >"$work/no-devices.conf"
long_name=$(head -c 100000 /dev/zero | tr '\0' x)
for as in "$bin/grimwatch" "" "$long_name"; do
  play ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH="$work/no-devices.conf"
  only_our_line "with no sound device, started as \"${as:0:40}\" (${#as} bytes)"
done
unset as

# A device that exists: the library's messages stay, and ours does not appear.
play "${wave_device[@]}"
if ! grep -qi "Wave File Writer" "$work/err.txt"; then
  echo "the audio library's own messages about its device are missing:"
  cat "$work/err.txt"
  exit 1
fi
if grep -q "sound is silent" "$work/err.txt"; then
  echo "a device was there, yet sound was reported silent"
  exit 1
fi
[ -s "$work/heard.wav" ] || { echo "nothing was played to the device"; exit 1; }

# Under the sanitizers neither limit is tried: they need more address space than any limit
# here, and a pipe for each check of an object's type.
if ldd "$bin/grimwatch" | grep -q libasan; then
  echo "the cases of too few descriptors and too little memory skipped under the sanitizers"
else
  # Too few descriptors for the device: at 5 and 6 none is left once the window is open, not
  # even for the game's files; at 7 and 8 one or two, which holding standard error takes.
  for files in 5 6 7 8; do
    play "${wave_device[@]}"
    only_our_line "with the device there but descriptors limited to $files"
  done
  unset files

  # Too little memory for the device: at the lowest limit, in steps of 10 MB, at which the
  # window opens and the game plays, far less is left than a sound context needs.
  played=
  for kb in $(seq 200000 10000 500000); do
    start_game "${wave_device[@]}"
    window=$(game_window)
    [ -n "$window" ] && sleep 3
    if [ -n "$window" ] && kill -0 "$game_pid" 2>/dev/null && ! xwininfo -root -tree | grep -q '"Critical Error'; then
      end_in "$window"
      only_our_line "with the device there but address space limited to $kb kB"
      played=$kb
      break
    fi
    kill -9 "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
  done
  [ -n "$played" ] || { echo "the game played under no address-space limit up to 500 MB"; exit 1; }
  unset kb
fi

# A device that exists, with standard error a full pipe nobody reads: what the library said
# is dropped, not waited on.
mkfifo "$work/full"
exec {full}<>"$work/full"
python3 -c '
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for piece in (b"x" * 4096, b"x"):
    try:
        while True: os.write(fd, piece)
    except BlockingIOError:
        pass' "$work/full"
rm -f "$work/heard.wav"
err="/dev/fd/$full" play "${wave_device[@]}"
[ -s "$work/heard.wav" ] || { echo "with standard error full, nothing was played to the device"; exit 1; }
[ "$failures" = 0 ] || { echo "sound device test failed"; exit 1; }
echo "sound device test passed"
