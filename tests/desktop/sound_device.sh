#!/usr/bin/env bash
# The desktop game's sound output: with no sound device one line of ours says that sound is
# silent and nothing of the audio libraries shows, and the game runs; with a device (OpenAL
# Soft's wave-file writer) the libraries' own messages still reach standard error.
# $1: the folder of the executables.
set -euo pipefail

source "$(dirname "$0")/game_under_xvfb.bash"

# Runs the game with the given environment for a few seconds, then holds Escape; its
# standard error ends up in $work/err.txt. $as, when set, is the name it is started as.
play() {
  env "$@" bash -c 'exec -a "$0" "$1"' "${as-$bin/grimwatch}" "$bin/grimwatch" >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  local window
  window="$(xdotool search --sync --name 'Halloween Grimwatch: Murkletterix Puzzle' | head -1)"
  [ -n "$window" ] || { echo "no game window"; exit 1; }
  sleep 3
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/err.txt"; exit 1; }
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
  end_with_escape
}

# No device: OpenAL Soft may use only ALSA, and ALSA knows no devices at all. The line names
# the game whatever it was started as: its path, nothing, or a name of 100 kB.
: >"$work/no-devices.conf"
expected="grimwatch: no sound device; sound is silent"
long_name=$(head -c 100000 /dev/zero | tr '\0' x)
for as in "$bin/grimwatch" "" "$long_name"; do
  play ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH="$work/no-devices.conf"
  if [ "$(cat "$work/err.txt")" != "$expected" ]; then
    echo "with no sound device, started as \"${as:0:40}\" (${#as} bytes), standard error should be only \"$expected\"; it was:"
    head -c 300 "$work/err.txt"
    exit 1
  fi
done
unset as

# A device that exists: the library's messages stay, and ours does not appear.
printf '[wave]\nfile = %s\n' "$work/heard.wav" >"$work/wave.conf"
play ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/wave.conf" ALSOFT_LOGLEVEL=3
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
echo "sound device test passed"
