#!/usr/bin/env bash
# Installs the dependencies, builds the project with AddressSanitizer and
# UndefinedBehaviorSanitizer (a warning in the program's own code is an
# error), checks that the program also compiles with clang, and runs every
# test. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}

# Line tables only (-g1): enough for the sanitizers' stack traces, and the
# build tree stays near 2 GB instead of 4.6 GB.
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
  -DVELTRANO_SANITIZE=ON -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=OFF -DVELTRANO_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
# The fuzz build's compiler: the program and the fuzz targets compile with clang too.
JOBS=$JOBS bash scripts/clang-check.sh "$BUILD_DIR"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" "$@"
