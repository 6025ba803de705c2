#!/usr/bin/env bash
# Sets up, builds and starts the game. Only the game is built (with its pictures, sounds and
# font); scripts/test.sh builds the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target grimwatch
exec build/bin/grimwatch
