#!/usr/bin/env bash
# Builds the benchmarks in a release tree and runs them all (or those named),
# one after another whatever each one's end, then prints a summary line:
#   bench.sh: ran N, passed P, failed F (names)
# and ends with 1 when any failed. The benchmarks are bench/CMakeLists.txt's:
# one program bench_<name> for each bench/<name>.cpp; the helper programs
# some of them start are not benchmarks and are not run here.
#   bash scripts/bench.sh                      every benchmark
#   bash scripts/bench.sh pupil_choice codec   those named
#   bash scripts/bench.sh --list               the names it would run, nothing built
set -euo pipefail
cd "$(dirname "$0")/.."

benchmarks=()
for source in bench/*.cpp; do
  name=$(basename "$source" .cpp)
  benchmarks+=("$name")
done

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${benchmarks[@]}"
  exit 0
fi

chosen=()
if [ $# -eq 0 ]; then
  chosen=("${benchmarks[@]}")
else
  for wanted in "$@"; do
    wanted=${wanted#bench_}
    if [[ ! " ${benchmarks[*]} " == *" $wanted "* ]]; then
      echo "bench.sh: no benchmark named '$wanted' (bash scripts/bench.sh --list names them)" >&2
      exit 2
    fi
    chosen+=("$wanted")
  done
fi

bash scripts/install-deps.sh --bench
BUILD_DIR=${BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=OFF -DVELTRANO_BENCH=ON
targets=()
for name in "${chosen[@]}"; do targets+=("bench_$name"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
# The tests' screen (1600 x 1000): the program's windows open at their own
# sizes, as on a desktop, not shrunk to the offscreen display's 800 x 600.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen:configfile=$(pwd)/tests/data/test-screen.json}

ran=0
passed=0
failed=()
for name in "${chosen[@]}"; do
  echo "== bench_$name"
  ran=$((ran + 1))
  status=0
  "$BUILD_DIR/bench/bench_$name" || status=$?
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    echo "== bench_$name FAILED (exit $status)"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -eq 0 ]; then
  echo "bench.sh: ran $ran, passed $passed, failed 0"
else
  echo "bench.sh: ran $ran, passed $passed, failed ${#failed[@]} (${failed[*]})"
  exit 1
fi
