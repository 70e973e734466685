#!/usr/bin/env bash
# Takes the README's picture of the report editor from the program as it
# ships: starts the local report server with the sample school, starts the
# program under a virtual display with a window manager, signed in from the
# command line as the tutor of 7A, clicks the pupil Amelia Hartley in the
# pupil list and saves the screen with the pointer over the statement list
# (the Curriculum statements of her first subject, read for her) as
# docs/statement-panel.png; then scrolls the editor to the end of her front
# page and saves the screen as docs/report-editor.png. With SCENE=selection
# it instead selects words of her English report and right-clicks the
# selection, and saves the screen with the context menu open as
# docs/report-editor-menu.png. With SCENE=layouts it signs in as the school's
# administrator instead, opens Admin > Layouts, chooses "Year 7 full report"
# and Edit, and saves the screen with the layout editor open as
# docs/layout-editor.png. SCENE=advanced chooses "Year 7 interim (advanced)"
# instead and saves the advanced layout editor as
# docs/advanced-layout-editor.png; SCENE=surface then double-clicks its front
# page and saves the custom surface editor as docs/custom-surface-editor.png,
# and SCENE=grid double-clicks its Science grid and saves the grid editor as
# docs/grid-editor.png. With SCENE=spellchecker it opens her report and
# then the Spellchecker from the main toolbar, and saves the screen as
# docs/spellchecker-window.png. With SCENE=setupwizard it signs in as the
# school's administrator, opens Admin > Setup wizard and saves the wizard's
# first page as docs/setup-wizard.png.
#
#   xvfb-run -a -s "-screen 0 1500x1500x24" bash scripts/screenshot.sh
#   SCENE=selection xvfb-run -a -s "-screen 0 1500x1500x24" bash scripts/screenshot.sh
#
# The picture of the menu was taken with the sanitizer build, whose slower
# drawing lets the scroll-bar click scroll two pages:
#   SCENE=selection SETTLE=10 UP_CLICK=1 BUILD_DIR=build/test ASAN_OPTIONS=detect_leaks=0 \
#     xvfb-run -a -s "-screen 0 1500x1500x24" bash scripts/screenshot.sh
#
# Needs the release build (scripts/build.sh) and the packages openbox,
# xdotool and scrot (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build/release}
SCENE=${SCENE:-}
if [[ "$SCENE" == selection ]]; then
  OUT=${1:-$ROOT/docs/report-editor-menu.png}
elif [[ "$SCENE" == layouts ]]; then
  OUT=${1:-$ROOT/docs/layout-editor.png}
elif [[ "$SCENE" == advanced ]]; then
  OUT=${1:-$ROOT/docs/advanced-layout-editor.png}
elif [[ "$SCENE" == surface ]]; then
  OUT=${1:-$ROOT/docs/custom-surface-editor.png}
elif [[ "$SCENE" == grid ]]; then
  OUT=${1:-$ROOT/docs/grid-editor.png}
elif [[ "$SCENE" == spellchecker ]]; then
  OUT=${1:-$ROOT/docs/spellchecker-window.png}
elif [[ "$SCENE" == setupwizard ]]; then
  OUT=${1:-$ROOT/docs/setup-wizard.png}
else
  OUT=${1:-$ROOT/docs/report-editor.png}
fi
PANEL_OUT=${2:-$ROOT/docs/statement-panel.png}

WORK=$(mktemp -d)
PIDS=()
finish() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap finish EXIT
# The tutor of 7A, or for the layouts the school's administrator.
LAYOUT_SCENE=""
case "$SCENE" in layouts | advanced | surface | grid) LAYOUT_SCENE=1 ;; esac
if [[ -n "$LAYOUT_SCENE" || "$SCENE" == setupwizard ]]; then
  LOGIN=brookfield
  PASSWORD='Brookfield#Office1'
else
  LOGIN=hwright
  PASSWORD='Blåbær-7A'
fi
mkdir -p "$WORK/certs" "$WORK/data/veltrano/brookfield/$LOGIN"

"$BUILD_DIR/tests/support/report-server" --data "$ROOT/tests/data/school" --cert-dir "$WORK/certs" \
  >"$WORK/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do grep -q '^Certificate authority:' "$WORK/server.log" && break; sleep 0.1; done
BASE=$(sed -n 's/^Base address: //p' "$WORK/server.log")
CA=$(sed -n 's/^Certificate authority: //p' "$WORK/server.log")
printf '\xEF\xBB\xBF\r\nServerAddress = %s\r\nCaFile = %s\r\n' "$BASE" "$CA" >"$WORK/data/veltrano/proxy.txt"
# The teacher has accepted the terms and answered the update news before,
# shows the report at half size and chose the Curriculum statements.
printf '\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\nRenderScale = 7\r\nStatementSelect = 1\r\n' \
  >"$WORK/data/veltrano/brookfield/$LOGIN/personal.txt"

openbox >"$WORK/wm.log" 2>&1 &
PIDS+=($!)
sleep 1
"$BUILD_DIR/src/veltrano" -path "$WORK/data" -licence brookfield -username "$LOGIN" -password "$PASSWORD" \
  >"$WORK/program.log" 2>&1 &
PIDS+=($!)

WINDOW=""
for _ in $(seq 1 150); do
  WINDOW=$(xdotool search --name 'Logged in as' 2>/dev/null | head -1 || true)
  [[ -n "$WINDOW" ]] && break
  sleep 0.2
done
[[ -n "$WINDOW" ]] || { echo "the main window did not open" >&2; exit 1; }
sleep 3

if [[ "$SCENE" == setupwizard ]]; then
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  # The Admin button of the main toolbar, then Setup wizard in its menu; the
  # wizard's first page opens in the middle of the main window.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  [[ -n "${PROBE:-}" ]] && scrot -o "$PROBE/1-menu.png"
  xdotool mousemove $((X + 500)) $((Y + ${ITEM_Y:-147})) click 1
  sleep "${SETTLE:-4}"
  # The page has the focus: only it, with its frame.
  scrot -u -b -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

if [[ -n "$LAYOUT_SCENE" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  # The Admin button of the main toolbar, then Layouts in its menu; the
  # Layouts window and the editor open in the middle of the screen.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  xdotool mousemove $((X + 500)) $((Y + 371)) click 1
  sleep "${SETTLE:-4}"
  [[ -n "${PROBE:-}" ]] && scrot -o "$PROBE/1-layouts.png"
  # "Year 7 full report" is the fourth row of the list, "Year 7 interim
  # (advanced)" the fifth; then Edit.
  if [[ "$SCENE" == layouts ]]; then
    xdotool mousemove 389 698 click 1
  else
    xdotool mousemove 389 ${ROW_Y:-715} click 1
  fi
  sleep 1
  xdotool mousemove 562 600 click 1
  sleep "${SETTLE:-4}"
  [[ -n "${PROBE:-}" ]] && scrot -o "$PROBE/2-editor.png"
  if [[ "$SCENE" == surface || "$SCENE" == grid ]]; then
    # A double click on the section in the editor's list.
    if [[ "$SCENE" == surface ]]; then
      xdotool mousemove ${SECTION_X:-420} ${SURFACE_Y:-614} click --repeat 2 --delay 120 1
    else
      xdotool mousemove ${SECTION_X:-420} ${GRID_Y:-861} click --repeat 2 --delay 120 1
    fi
    sleep "${SETTLE:-4}"
  fi
  scrot -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

# Amelia Hartley is the third pupil of 7A; the rows are 27 pixels high below
# the list's header, at the window's left.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove $((X + 80)) $((Y + 240)) click 1
# A slower build (SETTLE seconds) draws her report before the scrolling.
sleep "${SETTLE:-3}"
if [[ "$SCENE" == spellchecker ]]; then
  # The Spellchecker button of the main toolbar checks her current subject.
  xdotool mousemove $((X + 335)) $((Y + 10)) click 1
  sleep "${SETTLE:-3}"
  scrot -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi
if [[ "$SCENE" != selection ]]; then
  # The statement list is the lower right part of the window: the pointer
  # over its first statements shows the hover bar.
  xdotool mousemove $((X + WIDTH - 320)) $((Y + HEIGHT - 100))
  sleep 0.5
  xdotool mousemove $((X + WIDTH - 300)) $((Y + HEIGHT - 90))
  sleep 2
  scrot -o "$PANEL_OUT"
  echo "Saved $PANEL_OUT"
fi
# The end of her front page and the first page of subjects: a click on the
# editor's scroll bar below its slider scrolls down a page.
xdotool mousemove $((X + WIDTH - 8)) $((Y + HEIGHT - 300)) click 1
sleep 3
if [[ "$SCENE" == selection ]]; then
  # A slow build scrolls two pages: one back up when UP_CLICK is set.
  if [[ -n "${UP_CLICK:-}" ]]; then
    xdotool mousemove $((X + WIDTH - 8)) $((Y + 400)) click 1
    sleep 3
  fi
  # A drag over "reads widely and writes with flair" in her English text,
  # then a right click inside the selection.
  LINE=$((Y + ${SELECT_Y:-175}))
  xdotool mousemove $((X + 494)) "$LINE" mousedown 1
  for step in 1 2 3 4; do xdotool mousemove $((X + 494 + step * 71)) "$LINE"; sleep 0.2; done
  xdotool mouseup 1
  sleep 1
  xdotool mousemove $((X + 640)) "$LINE" click 3
  sleep 2
fi
scrot -o "$OUT"
echo "Saved $OUT"
