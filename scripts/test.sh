#!/usr/bin/env bash
# Sets up, builds and runs every test. --sanitize builds and runs them under
# address and undefined-behaviour sanitizers in a folder of its own.
# GRIMWATCH_WERROR=ON in the environment fails the build on any compiler warning.
set -euo pipefail
cd "$(dirname "$0")/.."

# --thread: the runtime's, the headless backend's, the backdrops' and the desktop backend's
# tests and the desktop game's under Xvfb, built with the thread sanitizer in a folder of its
# own. Any report fails: the reports go to files, which also catches a program whose exit
# status a script ignores.
if [ "${1:-}" = "--thread" ]; then
  build=build-tsan
  scripts/setup.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMWATCH_TSAN=ON -DGRIMWATCH_BENCH=OFF \
    -DGRIMWATCH_WERROR="${GRIMWATCH_WERROR:-OFF}"
  cmake --build "$build" -j "$(nproc)" --target runtime_tests headless_backend_tests backdrops_tests \
    desktop_tests grimwatch desktop_pace_probe desktop_backend_probe
  reports=$PWD/$build/tsan-reports
  rm -rf "$reports" && mkdir -p "$reports"
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp log_path=$reports/report ${TSAN_OPTIONS:-}"
  # The division trap unwinds from its synchronous SIGFPE by design (numbers.cpp), which the
  # check for calls unsafe inside an asynchronous signal takes for a fault.
  TSAN_OPTIONS="$TSAN_OPTIONS report_signal_unsafe=0" "$build/tests/runtime_tests"
  "$build/tests/headless_backend_tests"
  "$build/tests/backdrops_tests"
  "$build/tests/desktop_tests"
  for script in game_smoke present_pace window_gone error_end x_lost_before_frame standard_streams; do
    GRIMWATCH_SLOW_BUILD=1 bash "tests/desktop/$script.sh" "$build/bin"
  done
  if [ -n "$(ls -A "$reports")" ]; then
    cat "$reports"/*
    echo "thread sanitizer reports: $(ls "$reports" | wc -l)"
    exit 1
  fi
  exit 0
fi

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DGRIMWATCH_SANITIZE=ON -DGRIMWATCH_BENCH=OFF)
fi

flags+=(-DGRIMWATCH_WERROR="${GRIMWATCH_WERROR:-OFF}")

scripts/setup.sh
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
