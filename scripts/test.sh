#!/usr/bin/env bash
# Sets up, builds and runs every test. --sanitize builds and runs them under
# address and undefined-behaviour sanitizers in a folder of its own.
# GRIMWATCH_WERROR=ON in the environment fails the build on any compiler warning.
set -euo pipefail
cd "$(dirname "$0")/.."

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
