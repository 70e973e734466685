#!/usr/bin/env bash
# Builds the optimised program into build/release (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON "$@"
# $TARGETS, when set, names the only targets to build (scripts/run.sh).
read -r -a targets <<<"${TARGETS:-}"
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" ${targets[@]:+--target "${targets[@]}"}
