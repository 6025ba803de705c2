#!/usr/bin/env bash
# Sets up, builds and runs every test. --sanitize builds and runs them under
# address and undefined-behaviour sanitizers in a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DGRIMWATCH_SANITIZE=ON -DGRIMWATCH_BENCH=OFF)
fi

scripts/setup.sh
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
