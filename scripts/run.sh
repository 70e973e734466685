#!/usr/bin/env bash
# Installs the dependencies, builds the program, starts the local report
# server with the sample school and starts the program signed in to nothing
# yet, pointed at that server. Only the program, its modules and the server
# are built; scripts/test.sh builds and runs the tests.
#
# A second run while the first is open starts only the program, against the
# first run's server (two teachers side by side, as at a school): one server
# keeps the school's file, which it locks for as long as it runs. The first
# run's server ends when the last program using it has ended.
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
TARGETS="veltrano veltrano-http veltrano-print report-server" bash scripts/build.sh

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

SAVED="$DEMO/school.json"
SERVER_LOCK="$SAVED.lock"
SERVER_LOG="$DEMO/report-server.log"

# Each program run of the demo holds this lock (shared) for as long as it
# runs; the run that started the server ends it once it is alone.
exec 8>>"$DEMO/programs.lock"
flock -s 8

if [[ -e "$SERVER_LOCK" ]] && ! flock -n "$SERVER_LOCK" true; then
  # The server of an earlier run is running: its lock file names it (once
  # it listens).
  for _ in $(seq 1 100); do
    BASE=$(sed -n 's/^Base address: //p' "$SERVER_LOCK")
    CA=$(sed -n 's/^Certificate authority: //p' "$SERVER_LOCK")
    [[ -n "$BASE" && -n "$CA" ]] && break
    sleep 0.1
  done
  if [[ -z "$BASE" || -z "$CA" || ! -f "$CA" ]]; then
    echo "A local report server is already running on $SAVED, and its address cannot be read from" >&2
    echo "$SERVER_LOCK. Close the program of the other run (which ends its server) and start again." >&2
    exit 1
  fi
  echo "A local report server is already running for another run: this run uses it."
else
  # The school: the sample school the first time, then the file it saved.
  if [[ -s "$SAVED" ]]; then
    SCHOOL=(--data "$SAVED")
  else
    SCHOOL=(--data "$ROOT/tests/data/school" --save "$SAVED")
  fi

  "$BUILD_DIR/tests/support/report-server" "${SCHOOL[@]}" --cert-dir "$DEMO/certs" >"$SERVER_LOG" 2>&1 8>&- &
  SERVER_PID=$!
  end_server() {
    if ! flock -n -x 8; then
      echo "The local report server keeps running for the other program(s) of the demo; it ends with the last."
      flock -x 8
    fi
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  }
  trap end_server EXIT

  BASE=""
  for _ in $(seq 1 100); do
    BASE=$(sed -n 's/^Base address: //p' "$SERVER_LOG")
    [[ -n "$BASE" ]] && break
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
      # Another run's server may have locked the file in the meantime.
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
fi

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
