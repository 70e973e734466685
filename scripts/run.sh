#!/usr/bin/env bash
# Installs the dependencies, builds the program, starts the local report
# server with the sample school and starts the program signed in to nothing
# yet, pointed at that server.
#
#   bash scripts/run.sh [corvinel] [program parameters...]
#
# The school's data, the server's certificate authority and the program's
# own data folder are kept between runs in $VELTRANO_DEMO_DIR (default
# ~/.local/share/veltrano-demo). The sample school's account code is
# "brookfield"; its teachers and passwords are listed in
# tests/data/school/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/install-deps.sh
bash scripts/build.sh

BUILD_DIR=${BUILD_DIR:-build/release}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found. Run it under a virtual display, for example:" >&2
  echo "    xvfb-run -a bash scripts/run.sh (package xvfb)" >&2
  exit 1
fi

PROGRAM=veltrano
if [[ "${1:-}" == "veltrano" || "${1:-}" == "corvinel" ]]; then
  PROGRAM=$1
  shift
fi

DEMO=${VELTRANO_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/veltrano-demo}
mkdir -p "$DEMO/certs" "$DEMO/data/$PROGRAM"
chmod 700 "$DEMO"

# The school: the sample school the first time, then the file it saved.
if [[ -s "$DEMO/school.json" ]]; then
  SCHOOL=(--data "$DEMO/school.json")
else
  SCHOOL=(--data "$ROOT/tests/data/school" --save "$DEMO/school.json")
fi

SERVER_LOG="$DEMO/report-server.log"
"$BUILD_DIR/tests/support/report-server" "${SCHOOL[@]}" --cert-dir "$DEMO/certs" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT

BASE=""
for _ in $(seq 1 100); do
  BASE=$(sed -n 's/^Base address: //p' "$SERVER_LOG")
  [[ -n "$BASE" ]] && break
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    cat "$SERVER_LOG" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z "$BASE" ]]; then
  echo "The local report server did not start; see $SERVER_LOG" >&2
  exit 1
fi
CA=$(sed -n 's/^Certificate authority: //p' "$SERVER_LOG")

# The connection settings name this run's server and its certificate
# authority; the program's other connection settings are kept.
SETTINGS="$DEMO/data/$PROGRAM/proxy.txt"
if [[ -f "$SETTINGS" ]]; then
  sed -i -e '/^ServerAddress *=/d' -e '/^CaFile *=/d' "$SETTINGS"
else
  printf '\xEF\xBB\xBF\r\n' >"$SETTINGS"
fi
printf 'ServerAddress = %s\r\nCaFile = %s\r\n' "$BASE" "$CA" >>"$SETTINGS"
chmod 600 "$SETTINGS"

echo "Local report server: $BASE (account code brookfield, teachers in tests/data/school/README.md)"

"$BUILD_DIR/src/$PROGRAM" -path "$DEMO/data" "$@"
