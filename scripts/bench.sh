#!/usr/bin/env bash
# Builds the benchmarks in a release tree and runs them all (or those named).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench
BUILD_DIR=${BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=OFF -DVELTRANO_BENCH=ON
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
# The tests' screen (1600 x 1000): the program's windows open at their own
# sizes, as on a desktop, not shrunk to the offscreen display's 800 x 600.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen:configfile=$(pwd)/tests/data/test-screen.json}
for b in "$BUILD_DIR"/bench/bench_*; do
  name=$(basename "$b")
  if [ $# -gt 0 ] && [[ ! " $* " == *" ${name#bench_} "* ]]; then continue; fi
  echo "== $name"
  "$b"
done
