#!/usr/bin/env bash
# Takes every picture of the README (docs/*.png) in one run:
#
#   bash scripts/screenshot.sh
#
# Each picture of a window is taken from the program as it ships, under a
# virtual display of 1500 x 1500 pixels with a window manager (xvfb-run,
# openbox), against the local report server with the sample school, and
# driven by xdotool's clicks and keys as a teacher would drive it. Each such
# scene runs in a display, a server and a data folder of its own. The
# pictures of the code's parts (the platform layer's demo, the icons' contact
# sheet, the message and banner windows, a rendered report page) are written
# by the tools and tests that draw them, built for the purpose.
#
# The scenes, and what each clicks. Helen Wright (hwright, tutor of 7A) signs
# in from the command line as a teacher who has signed in before: she has
# accepted the terms, answered the news form and chosen View > Zoom > x 0.50.
# Her statement panel starts at Favourites, as every teacher's does, and the
# scene clicks Curriculum under the pupil list before anything else.
#   login         a first sign-in: types the account code "brookfield",
#                 presses Search, clicks hwright in the list and types her
#                 password: docs/login-window.png; then Login, Yes to the
#                 terms, and the main window with her first pupil open at
#                 English and the Favourites (empty) in the panel:
#                 docs/main-window.png
#   editor        clicks Amelia Hartley in the pupil list and points at the
#                 statement list: docs/statement-panel.png; then a click on
#                 the editor's scroll bar scrolls down a page:
#                 docs/report-editor.png
#   selection     her report as it opens, at English: a drag over "reads
#                 widely and writes with flair" in her English text and a
#                 right click on it: docs/report-editor-menu.png
#   spellchecker  her report, then Spellchecker: docs/spellchecker-window.png
#   preview       her report, then Print > Preview and Right, her second
#                 page: docs/preview-window.png
#   conflict      her report, Full page twice (English at the top), a
#                 sentence typed at the end of her English text while the
#                 deputy head saves another version of it in a session of
#                 his own (a request to the local server as the program
#                 would send it), then Save: docs/edit-conflict-window.png
#   aicopy        (the server with its stand-in for the AI service) a drag
#                 over her first English sentence, AI, then "Perform
#                 action": docs/ai-copy-window.png
#   group         Tandemloom, three more pupils with Ctrl, then the group's
#                 text typed: docs/group-writing.png
#   manager       Manager, the pointer over Ollie Nwosu's English cell:
#                 docs/student-manager.png
#   assessment    Assessment, the pointer over the same cell:
#                 docs/assessment-grid.png
#   tutorial      Help > Show tutorial: docs/tutorial-clue.png
#   legacy        (a made report file of the older program in the folder she
#                 chose for past reports) Backups > Legacy past reports and a
#                 drag over the first lines of Amelia's old report:
#                 docs/legacy-past-reports.png
# The administrator (brookfield) signs in the same way:
#   layouts       Admin > Layouts, "Year 7 full report", Edit:
#                 docs/layout-editor.png
#   advanced      Admin > Layouts, "Year 7 interim (advanced)", Edit:
#                 docs/advanced-layout-editor.png
#   surface       ... then a double click on its front page:
#                 docs/custom-surface-editor.png
#   grid          ... then a double click on its Science grid:
#                 docs/grid-editor.png
#   setupwizard   Admin > Setup wizard: docs/setup-wizard.png
#   schooldetails Admin > School details: docs/school-details.png
#   fonts         Admin > Fonts and colours: docs/fonts-and-colours.png
#   images        Admin > Images, then "School logo": docs/images-window.png
#   imageedit     ... then Edit: docs/image-edit-window.png
#   teachers      Admin > Teachers, Helen Wright, Edit (the editor moved
#                 aside): docs/teachers-window.png
#   studentwizard (names copied to the clipboard) Admin > Pupil wizard, form
#                 7A, Clipboard, Yes, the fourth row, a UPN typed:
#                 docs/student-wizard.png
#   email         Rahim Chowdhury, Ctrl and Grace O'Donnell in the pupil
#                 list, then Admin > E-Mail Documents: docs/email-window.png
#   gdprexport    Backups > GDPR Data Export, Yes: docs/gdpr-export-window.png
#   quickstart    (the server's empty school, --new-school) the wizard that
#                 opens by itself: docs/quickstart-wizard.png
#   developer     docs/platform-demo.png, docs/icons.png,
#                 docs/message-window.png, docs/banner-window.png and
#                 docs/rendered-report.png
#
# SCENE=<name> (or several, separated by spaces) takes only those;
# OUT_DIR=<folder> writes the pictures there instead of docs/. SETTLE waits
# longer for slow drawing; PROBE=<folder> also saves the screen at the steps
# on the way, with the windows' positions. Needs the release build
# (scripts/build.sh; or BUILD_DIR=build/test) and the packages xvfb, openbox,
# xdotool, scrot and python3-tk (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build/release}
OUT_DIR=${OUT_DIR:-$ROOT/docs}
ALL_SCENES="login editor selection spellchecker preview conflict aicopy group manager assessment tutorial legacy
  layouts advanced surface grid setupwizard schooldetails fonts images imageedit teachers studentwizard email
  gdprexport quickstart developer"

# The run: each scene in a virtual display of its own, one after another.
if [[ -z "${SCREENSHOT_SCENE_RUN:-}" ]]; then
  mkdir -p "$OUT_DIR"
  failed=()
  for scene in ${SCENE:-$ALL_SCENES}; do
    [[ " $(echo $ALL_SCENES) " == *" $scene "* ]] || { echo "no scene '$scene'" >&2; failed+=("$scene"); continue; }
    echo "== $scene"
    if [[ "$scene" == developer ]]; then
      SCREENSHOT_SCENE_RUN=1 SCENE=developer OUT_DIR="$OUT_DIR" bash "$0" || failed+=("$scene")
    else
      SCREENSHOT_SCENE_RUN=1 SCENE=$scene OUT_DIR="$OUT_DIR" \
        xvfb-run -a -s "-screen 0 1500x1500x24" bash "$0" || failed+=("$scene")
    fi
  done
  if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Scenes that failed: ${failed[*]}" >&2
    exit 1
  fi
  echo "Every scene taken"
  exit 0
fi

SCENE=${SCENE:-editor}
if [[ "$SCENE" == developer ]]; then
  # The tools and tests that draw these pictures, built in the same tree.
  # Two of them write into the docs/ folder of the tree's sources.
  SOURCES=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
  cmake --build "$BUILD_DIR" --target platform_demo mkicons kit_tests layouts_tests
  cmake --build "$BUILD_DIR" --target icons_contact_sheet
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/platform_demo/platform_demo" --screenshot "$OUT_DIR/platform-demo.png"
  (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 tests/kit/kit_tests \
    --gtest_filter=KitTest.RendersTheMessageWindowAndABannerWindow >/dev/null)
  cp "$BUILD_DIR/screens/message-window.png" "$BUILD_DIR/screens/banner-window.png" "$OUT_DIR/"
  # The golden test writes the report page while it writes its own golden
  # picture again: that one is put back as it was.
  GOLDEN=$SOURCES/tests/data/golden/report-page.png
  KEPT=$(mktemp)
  cp "$GOLDEN" "$KEPT"
  (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 VELTRANO_UPDATE_GOLDEN=1 \
    tests/layouts/layouts_tests --gtest_filter=GoldenPictures.AReportPage >/dev/null) || { cp "$KEPT" "$GOLDEN"; exit 1; }
  cp "$KEPT" "$GOLDEN"
  rm -f "$KEPT"
  for picture in icons.png rendered-report.png; do
    [[ "$SOURCES/docs/$picture" -ef "$OUT_DIR/$picture" ]] || cp "$SOURCES/docs/$picture" "$OUT_DIR/$picture"
  done
  echo "Saved the pictures of the code's parts"
  exit 0
fi

case "$SCENE" in
  login) OUT=$OUT_DIR/login-window.png ;;
  editor) OUT=$OUT_DIR/report-editor.png ;;
  selection) OUT=$OUT_DIR/report-editor-menu.png ;;
  layouts) OUT=$OUT_DIR/layout-editor.png ;;
  advanced) OUT=$OUT_DIR/advanced-layout-editor.png ;;
  surface) OUT=$OUT_DIR/custom-surface-editor.png ;;
  grid) OUT=$OUT_DIR/grid-editor.png ;;
  spellchecker) OUT=$OUT_DIR/spellchecker-window.png ;;
  setupwizard) OUT=$OUT_DIR/setup-wizard.png ;;
  schooldetails) OUT=$OUT_DIR/school-details.png ;;
  conflict) OUT=$OUT_DIR/edit-conflict-window.png ;;
  aicopy) OUT=$OUT_DIR/ai-copy-window.png ;;
  group) OUT=$OUT_DIR/group-writing.png ;;
  preview) OUT=$OUT_DIR/preview-window.png ;;
  email) OUT=$OUT_DIR/email-window.png ;;
  fonts) OUT=$OUT_DIR/fonts-and-colours.png ;;
  images) OUT=$OUT_DIR/images-window.png ;;
  imageedit) OUT=$OUT_DIR/image-edit-window.png ;;
  quickstart) OUT=$OUT_DIR/quickstart-wizard.png ;;
  teachers) OUT=$OUT_DIR/teachers-window.png ;;
  tutorial) OUT=$OUT_DIR/tutorial-clue.png ;;
  legacy) OUT=$OUT_DIR/legacy-past-reports.png ;;
  studentwizard) OUT=$OUT_DIR/student-wizard.png ;;
  manager) OUT=$OUT_DIR/student-manager.png ;;
  assessment) OUT=$OUT_DIR/assessment-grid.png ;;
  gdprexport) OUT=$OUT_DIR/gdpr-export-window.png ;;
  *) echo "no scene '$SCENE'" >&2; exit 1 ;;
esac
PANEL_OUT=$OUT_DIR/statement-panel.png
MAIN_OUT=$OUT_DIR/main-window.png

WORK=$(mktemp -d)
PIDS=()
finish() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap finish EXIT
# With PROBE set, the screen at a step on the way and the windows' positions.
probe() { [[ -z "${PROBE:-}" ]] || { scrot -o "$PROBE/$1.png"; echo "$1: window at $X,$Y ${WIDTH}x$HEIGHT, dialog at ${DX:-}, ${DY:-}" >&2; }; }
# The tutor of 7A, or the school's administrator.
LAYOUT_SCENE=""
case "$SCENE" in layouts | advanced | surface | grid) LAYOUT_SCENE=1 ;; esac
ADMIN_SCENE=""
case "$SCENE" in
  layouts | advanced | surface | grid | images | imageedit | quickstart | teachers | studentwizard | gdprexport | \
    setupwizard | schooldetails | email | fonts) ADMIN_SCENE=1 ;;
esac
if [[ -n "$ADMIN_SCENE" ]]; then
  LOGIN=brookfield
  PASSWORD='Brookfield#Office1'
else
  LOGIN=hwright
  PASSWORD='Blåbær-7A'
fi
mkdir -p "$WORK/certs" "$WORK/data/veltrano"

# AI Copy needs the server's stand-in for the AI chat service, which answers
# every request with the same rewritten text.
SERVER_ARGS=()
[[ "$SCENE" == quickstart ]] && SERVER_ARGS=(--new-school)
if [[ "$SCENE" == aicopy ]]; then
  SERVER_ARGS=(--chat-key sk-brookfield-demo --chat-reply
    "Amelia is an avid reader who writes with real flair and imagination.")
fi
"$BUILD_DIR/tests/support/report-server" --data "$ROOT/tests/data/school" --cert-dir "$WORK/certs" \
  "${SERVER_ARGS[@]}" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 100); do grep -qs '^Certificate authority:' "$WORK/server.log" && break; sleep 0.1; done
BASE=$(sed -n 's/^Base address: //p' "$WORK/server.log")
CA=$(sed -n 's/^Certificate authority: //p' "$WORK/server.log")
AI=$(sed -n 's/^AI service: //p' "$WORK/server.log")
printf '\xEF\xBB\xBF\r\nServerAddress = %s\r\nCaFile = %s\r\n' "$BASE" "$CA" >"$WORK/data/veltrano/proxy.txt"
[[ -n "$AI" ]] && printf 'AiAddress = %s\r\n' "$AI" >>"$WORK/data/veltrano/proxy.txt"
# A teacher who signed in before: she accepted the terms, answered the news
# form and chose View > Zoom > x 0.50. At a first sign-in (the login scene)
# the program starts without any of it.
if [[ "$SCENE" != login ]]; then
  mkdir -p "$WORK/data/veltrano/brookfield/$LOGIN"
  printf '\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\nRenderScale = 7\r\n' \
    >"$WORK/data/veltrano/brookfield/$LOGIN/personal.txt"
fi
if [[ "$SCENE" == legacy ]]; then
  # A report file of the older program in the folder the teacher chose.
  mkdir -p "$WORK/past"
  printf 'PastReports = %s\r\n' "$WORK/past" >>"$WORK/data/veltrano/brookfield/$LOGIN/personal.txt"
  python3 - "$WORK/past/2019.rp" <<'PY'
import struct, sys
def text(t): return t.encode() + b"\0"
def record(first, last, form, subjects):
    r = text("1") + text("") + text(first) + text("") * 3 + text(last) + bytes(4) + text("") + bytes(4) + text("")
    r += bytes(5) + text(form) + text("") * 4 + bytes(7) + text("") * 5 + bytes(1) + struct.pack("<h", len(subjects))
    for name, body in subjects: r += text("") + text(name) + bytes(1) + text(body)
    return r
A, N, G, H, I, END = "\x1bA", "\x1bN", "\x1bG", "\x1bH", "\x1bI", "\x07"
pupils = [
    ("Amelia", "Hartley", "7A", [
        ("English", A + "Amelia" + END + " reads widely and with real pleasure. " + G + "She" + END +
         " writes stories full of lively detail, and " + I + "her" + END + " spelling has improved all year.\r" +
         "Next year " + G + "she" + END + " should plan longer pieces before writing them."),
        ("Mathematics", A + "Amelia" + END + " works carefully and checks " + I + "her" + END +
         " answers. \x14Fractions remain a target.\x1a " + G + "She" + END + " is quick with mental arithmetic."),
        ("Science", A + "Amelia" + END + " " + N + "Hartley" + END + " asks thoughtful questions in practical work."),
        ("Art", "A bright and careful sketchbook; " + I + "her" + END + " colour work stands out."),
    ]),
    ("Oliver", "Bennett", "7A", [("English", "Reads aloud with confidence.")] * 4),
]
data = b"".join(struct.pack("<i", len(r)) + r for r in (record(*p) for p in pupils))
header = b"legacy"
open(sys.argv[1], "wb").write(b"er0" + struct.pack("<ii", len(pupils), len(header)) + header + data)
PY
fi

openbox >"$WORK/wm.log" 2>&1 &
PIDS+=($!)
sleep 1
if [[ "$SCENE" == login ]]; then
  "$BUILD_DIR/src/veltrano" -path "$WORK/data" >"$WORK/program.log" 2>&1 &
else
  "$BUILD_DIR/src/veltrano" -path "$WORK/data" -licence brookfield -username "$LOGIN" -password "$PASSWORD" \
    >"$WORK/program.log" 2>&1 &
fi
PIDS+=($!)

if [[ "$SCENE" == login ]]; then
  # The log-in window (662 wide) in the middle of the screen, titled with the
  # program's name and version.
  LOGIN_WINDOW=""
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '^Veltrano' 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed 's/^/L/')"
      [[ "${LWIDTH:-}" == 662 ]] && LOGIN_WINDOW=$id
    done
    [[ -n "$LOGIN_WINDOW" ]] && break
    sleep 0.2
  done
  [[ -n "$LOGIN_WINDOW" ]] || { echo "the log-in window did not open" >&2; exit 1; }
  sleep "${SETTLE:-3}"
  eval "$(xdotool getwindowgeometry --shell "$LOGIN_WINDOW" | sed 's/^/L/')"
  # The top xdotool reports for the framed window lies a title bar's height
  # (21) below the window's own top, where its gadgets are placed from.
  LY=$((LY - ${FRAME_TOP:-21}))
  [[ -z "${PROBE:-}" ]] || { scrot -o "$PROBE/1-login.png"; echo "log-in window at $LX,$LY" >&2; }
  # The account code typed into its field, then Search beside it.
  xdotool mousemove $((LX + 300)) $((LY + 64)) click 1
  xdotool type --delay 60 brookfield
  sleep 1
  xdotool mousemove $((LX + 613)) $((LY + 64)) click 1
  sleep "${SETTLE:-3}"
  [[ -z "${PROBE:-}" ]] || scrot -o "$PROBE/2-listed.png"
  # hwright, the fourth row of the list; then her password.
  xdotool mousemove $((LX + 200)) $((LY + ${HWRIGHT_Y:-148})) click 1
  sleep 1
  xdotool mousemove $((LX + 300)) $((LY + 499)) click 1
  xdotool type --delay 60 "$PASSWORD"
  sleep 1
  # Only the log-in window, with its frame.
  scrot -u -b -o "$OUT"
  echo "Saved $OUT"
  # Login; the terms come up in a message: Yes.
  xdotool mousemove $((LX + 613)) $((LY + 499)) click 1
  TERMS=""
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '^veltrano$' 2>/dev/null || true); do TERMS=$id; done
    [[ -n "$TERMS" ]] && break
    sleep 0.2
  done
  [[ -n "$TERMS" ]] || { echo "the terms did not come up" >&2; exit 1; }
  sleep "${SETTLE:-3}"
  eval "$(xdotool getwindowgeometry --shell "$TERMS" | sed 's/^/T/')"
  [[ -z "${PROBE:-}" ]] || { scrot -o "$PROBE/3-terms.png"; echo "terms at $TX,$TY ${TWIDTH}x$THEIGHT" >&2; }
  xdotool key ${TERMS_KEY:-Return}
fi

if [[ "$SCENE" == quickstart ]]; then
  # The wizard opens over the main window as the program starts, which
  # leaves the main window untitled while the wizard is open.
  # The wizard is 474 wide (the wait window of the log-in has the same title).
  WIZARD=""
  for _ in $(seq 1 300); do
    for id in $(xdotool search --onlyvisible --name '^veltrano$' 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed 's/^/W/')"
      [[ "${WWIDTH:-}" == 474 ]] && WIZARD=$id
    done
    [[ -n "$WIZARD" ]] && break
    sleep 0.2
  done
  [[ -n "$WIZARD" ]] || { echo "the wizard did not open" >&2; exit 1; }
  sleep "${SETTLE:-4}"
  [[ -n "${PROBE:-}" ]] && scrot -o "$PROBE/1-wizard.png"
  # Only the wizard, with its frame.
  xdotool windowactivate --sync "$WIZARD" 2>/dev/null || true
  sleep 1
  scrot -u -b -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

WINDOW=""
for _ in $(seq 1 150); do
  WINDOW=$(xdotool search --name 'Logged in as' 2>/dev/null | head -1 || true)
  [[ -n "$WINDOW" ]] && break
  sleep 0.2
done
[[ -n "$WINDOW" ]] || { echo "the main window did not open" >&2; exit 1; }
sleep 3
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"

if [[ "$SCENE" == login ]]; then
  # Her first pupil's report open at the current subject, the statement
  # panel at Favourites: the whole screen.
  sleep "${SETTLE:-3}"
  scrot -o "$MAIN_OUT"
  echo "Saved $MAIN_OUT"
  exit 0
fi

# Curriculum, the second of the three buttons under the pupil list, shows
# the school's statements in the panel.
xdotool mousemove $((X + ${CURRICULUM_X:-162})) $((Y + HEIGHT - ${CURRICULUM_UP:-189})) click 1
sleep 1
probe 0-curriculum

# The program's other windows are titled with its name alone (as is the main
# window while one of them is open): waits with a deadline for one other than
# the main window to show, of the given width when one is given, and sets DX,
# DY, DWIDTH, DHEIGHT.
wait_dialog() {
  local dialog="" id
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '^veltrano$' 2>/dev/null || true); do
      [[ "$id" == "$WINDOW" ]] && continue
      if [[ -n "${1:-}" ]]; then
        eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/D/')"
        [[ "$DWIDTH" == "$1" ]] || continue
      fi
      dialog=$id
    done
    [[ -n "$dialog" ]] && break
    sleep 0.2
  done
  [[ -n "$dialog" ]] || { echo "the window did not open" >&2; exit 1; }
  sleep "${SETTLE:-3}"
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
}
save_screen() {
  scrot -o "$OUT"
  echo "Saved $OUT"
  exit 0
}
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"

if [[ "$SCENE" == manager || "$SCENE" == assessment ]]; then
  # Manager is the main toolbar's first button, Assessment its second; the
  # grid's window (850 wide) opens over the main window.
  # Oliver Nwosu is the seventh row, English the third column.
  if [[ "$SCENE" == manager ]]; then
    xdotool mousemove $((X + ${BUTTON_X:-24})) $((Y + 10)) click 1
    CELL_X=${CELL_X:-225}
  else
    xdotool mousemove $((X + ${BUTTON_X:-76})) $((Y + 10)) click 1
    CELL_X=${CELL_X:-275}
  fi
  wait_dialog 850
  probe 1-grid
  # The pointer over a cell: the canvas stands 48 pixels under the window's
  # top, its rows 27 high from 170, its columns from 150 (30 or 50 wide);
  # the top xdotool reports for the framed window lies about a row lower,
  # so row 5 here is the seventh row.
  xdotool mousemove $((DX + CELL_X)) $((DY + 48 + 170 + ${CELL_ROW:-5} * 27 + 13))
  sleep 1
  xdotool mousemove $((DX + CELL_X + 2)) $((DY + 48 + 170 + ${CELL_ROW:-5} * 27 + 14))
  sleep 2
  scrot -u -b -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

if [[ "$SCENE" == setupwizard ]]; then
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

if [[ "$SCENE" == schooldetails ]]; then
  # The Admin button of the main toolbar, then School details in its menu.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 500)) $((Y + ${ITEM_Y:-181})) click 1
  wait_dialog
  # The window has the focus: only it, with its frame.
  scrot -u -b -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

if [[ -n "$LAYOUT_SCENE" ]]; then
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
    xdotool mousemove 389 715 click 1
  else
    xdotool mousemove 389 ${ROW_Y:-732} click 1
  fi
  sleep 1
  xdotool mousemove 562 617 click 1
  sleep "${SETTLE:-4}"
  [[ -n "${PROBE:-}" ]] && scrot -o "$PROBE/2-editor.png"
  if [[ "$SCENE" == surface || "$SCENE" == grid ]]; then
    # A double click on the section in the editor's list.
    if [[ "$SCENE" == surface ]]; then
      xdotool mousemove ${SECTION_X:-420} ${SURFACE_Y:-641} click --repeat 2 --delay 120 1
    else
      xdotool mousemove ${SECTION_X:-420} ${GRID_Y:-888} click --repeat 2 --delay 120 1
    fi
    sleep "${SETTLE:-4}"
  fi
  scrot -o "$OUT"
  echo "Saved $OUT"
  exit 0
fi

if [[ "$SCENE" == fonts ]]; then
  # The Admin button of the main toolbar, then Fonts and colours in its
  # menu; the window opens in the middle of the main window.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 500)) $((Y + ${FONTS_ITEM_Y:-238})) click 1
  wait_dialog 850
  save_screen
fi

if [[ "$SCENE" == tutorial ]]; then
  # The Help button of the main toolbar, then Show tutorial, the last item
  # but one of its menu: the first clue and the player; Next moves the clue
  # to the Add button of the pupil list.
  xdotool mousemove $((X + ${HELP_X:-515})) $((Y + 10)) click 1
  sleep 2
  probe 1-help-menu
  xdotool key Up Up Return
  sleep "${SETTLE:-3}"
  probe 2-clue
  save_screen
fi

if [[ "$SCENE" == legacy ]]; then
  # The Backups button of the main toolbar, then the last item of its menu,
  # Legacy past reports; then a drag over the first sentence of the grid.
  xdotool mousemove $((X + ${BACKUPS_X:-405})) $((Y + 10)) click 1
  sleep 2
  probe 1-backup-menu
  xdotool key Up Return
  wait_dialog 944
  probe 2-legacy
  xdotool mousemove $((DX + 12)) $((DY + ${GRID_Y:-100})) mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove $((DX + 12 + step * 80)) $((DY + ${GRID_Y:-100} + step * 4)); sleep 0.2; done
  xdotool mouseup 1
  sleep 1
  save_screen
fi

if [[ "$SCENE" == images || "$SCENE" == imageedit ]]; then
  # The Admin button of the main toolbar, then Images in its menu; the
  # Images window opens in the middle of the main window.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 500)) $((Y + ${IMAGES_ITEM_Y:-279})) click 1
  wait_dialog 800
  probe 2-images
  # "School logo", the third row of the list (sorted by name).
  xdotool mousemove $((DX + 100)) $((DY + ${ROW_Y:-92})) click 1
  sleep 1
  if [[ "$SCENE" == imageedit ]]; then
    # Edit, the fourth button of the window's foot.
    xdotool mousemove $((DX + 328)) $((DY + ${EDIT_Y:-364})) click 1
    wait_dialog 756
  fi
  save_screen
fi

if [[ "$SCENE" == teachers ]]; then
  # The Admin button of the main toolbar, then Teachers in its menu; the
  # Teachers window opens in the middle of the main window.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 500)) $((Y + ${TEACHERS_ITEM_Y:-409})) click 1
  wait_dialog 850
  probe 2-teachers
  # Helen Wright, the fourth row of the list; then Edit, the fifth button of
  # the window's foot.
  xdotool mousemove $((DX + 150)) $((DY + ${ROW_Y:-75})) click 1
  sleep 1
  xdotool mousemove $((DX + 425)) $((DY + ${EDIT_Y:-364})) click 1
  sleep "${SETTLE:-3}"
  # The editor opens right over the list: moved down and to the right, both
  # windows show.
  xdotool getactivewindow windowmove $((DX + 250)) $((DY + 230))
  sleep 2
  save_screen
fi

if [[ "$SCENE" == studentwizard ]]; then
  # A list of names copied from elsewhere: a helper keeps it on the clipboard.
  python3 - >"$WORK/clipboard.log" 2>&1 <<'NAMES' &
import tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append("Okafor, Chidi\nMaya Lindqvist\nBrennan, Aoife\nTomasz Nowak\nLucy Fairweather\n"
                      "Patel, Arjun\nEmily Rhys-Jones\nSøren Madsen\nHarper, Isla\nMohammed Al-Sayed\n")
root.update()
root.after(120000, root.destroy)
root.mainloop()
NAMES
  PIDS+=($!)
  sleep 2
  # The Admin button of the main toolbar, then the wizard in its menu.
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 500)) $((Y + ${WIZARD_ITEM_Y:-129})) click 1
  wait_dialog 1038
  probe 2-wizard
  # The form 7A in the form combo, the last field under the list.
  xdotool mousemove $((DX + 989)) $((DY + ${FIELDS_Y:-508})) click 1
  sleep 1
  xdotool key Down Return
  sleep 1
  # Clipboard, the second button under the list; Yes to the question.
  xdotool mousemove $((DX + 143)) $((DY + ${BUTTONS_Y:-537})) click 1
  sleep 2
  probe 3-question
  xdotool key Return
  sleep "${SETTLE:-3}"
  probe 4-rows
  # The fourth row into the fields, and its UPN typed in.
  xdotool mousemove $((DX + 200)) $((DY + ${ROW_Y:-110})) click 1
  sleep 2
  xdotool mousemove $((DX + 49)) $((DY + ${FIELDS_Y:-508})) click 1
  xdotool type --delay 50 "K823100002004"
  sleep 2
  save_screen
fi

if [[ "$SCENE" == gdprexport ]]; then
  # The Backups button of the main toolbar, then GDPR Data Export, the first
  # item of its menu; Yes to the question whether to download all data.
  xdotool mousemove $((X + ${BACKUPS_X:-410})) $((Y + 10)) click 1
  sleep 2
  probe 1-backup-menu
  xdotool mousemove $((X + ${BACKUPS_X:-410} + 40)) $((Y + ${EXPORT_ITEM_Y:-57})) click 1
  sleep 3
  probe 2-question
  xdotool key Return
  # The export window runs the download; its log fills until Save is enabled.
  wait_dialog 662
  sleep "${EXPORT_SETTLE:-20}"
  save_screen
fi

if [[ "$SCENE" == email ]]; then
  # The administrator lists every form: Rahim Chowdhury (the sixth pupil)
  # and, with Ctrl, Grace O'Donnell (the twenty-first), whose parents have
  # e-mail addresses; then Admin > E-Mail Documents.
  xdotool mousemove $((X + 80)) $((Y + 321)) click 1
  sleep "${SETTLE:-3}"
  xdotool mousemove $((X + 80)) $((Y + 726)) keydown ctrl click 1 keyup ctrl
  sleep 1
  xdotool mousemove $((X + 471)) $((Y + 10)) click 1
  sleep 2
  probe 1-admin-menu
  xdotool mousemove $((X + 560)) $((Y + ${EMAIL_ITEM_Y:-505})) click 1
  wait_dialog
  save_screen
fi

# Amelia Hartley is the third pupil of 7A; the rows are 27 pixels high below
# the list's header, at the window's left.
xdotool mousemove $((X + 80)) $((Y + 240)) click 1
# A slower build (SETTLE seconds) draws her report before the scrolling.
sleep "${SETTLE:-3}"
if [[ "$SCENE" == preview ]]; then
  # Print in the main toolbar, then Preview in its menu; Right turns to her
  # second page.
  xdotool mousemove $((X + 273)) $((Y + 10)) click 1
  sleep 2
  probe 1-print-menu
  xdotool mousemove $((X + 320)) $((Y + ${PREVIEW_ITEM_Y:-57})) click 1
  wait_dialog
  xdotool key Right
  sleep "${SETTLE:-3}"
  save_screen
fi
if [[ "$SCENE" == conflict || "$SCENE" == group || "$SCENE" == aicopy ]]; then
  # Her English report is on her second page: "Full page" in the editor's
  # toolbar, pressed twice, lays the editor out again and scrolls it to the
  # current subject, English.
  for _ in 1 2; do
    xdotool mousemove $((X + 308)) $((Y + 66)) click 1
    sleep "${SETTLE:-3}"
  done
  probe 1-english
  ENGLISH_Y=$((Y + ${ENGLISH_Y:-174}))
  if [[ "$SCENE" == aicopy ]]; then
    # A drag over her first sentence, then the AI button of the editor's
    # toolbar and "Perform action" in the AI Copy window.
    xdotool mousemove $((X + 432)) "$ENGLISH_Y" click 1
    sleep 1
    xdotool mousedown 1
    for step in 1 2 3 4; do xdotool mousemove $((X + 424 + step * 89)) "$ENGLISH_Y"; sleep 0.2; done
    xdotool mouseup 1
    sleep 1
    xdotool mousemove $((X + ${AI_X:-790})) $((Y + 66)) click 1
    wait_dialog
    probe 2-ai-copy
    xdotool mousemove $((DX + 939)) $((DY + 285)) click 1
    sleep "${SETTLE:-3}"
    save_screen
  fi
  # A click at the end of her first English sentence.
  xdotool mousemove $((X + 1236)) "$ENGLISH_Y" click 1
  sleep 1
  if [[ "$SCENE" == group ]]; then
    # Tandemloom in the main toolbar, then three more pupils for the group.
    xdotool mousemove $((X + 170)) $((Y + 10)) click 1
    sleep "${SETTLE:-3}"
    probe 2-group
    for row in 0 3 6; do
      xdotool mousemove $((X + 80)) $((Y + 186 + row * 27)) keydown ctrl click 1 keyup ctrl
      sleep 1
    done
    # The group's text, written as for Amelia.
    xdotool mousemove $((X + 893)) $((Y + 219)) click 1
    sleep 1
    xdotool type --delay 40 "Amelia read her own poem aloud at the spring poetry festival."
    sleep "${SETTLE:-3}"
    save_screen
  fi
  # She adds a sentence while the deputy head, in his own session, saves
  # another version of the text; her Save then finds his.
  xdotool key End
  xdotool type --delay 40 " She enjoys poetry."
  python3 - "$BASE" "$CA" <<'PY'
import base64, hashlib, json, ssl, sys, urllib.request, zlib
base, ca = sys.argv[1], sys.argv[2]
# The request check and password digest of the protocol's default settings.
prefix, salt, suffix = "vQ7rpcK", "vlt-pw-salt-2f9c41e", "!z"
sha1 = lambda text: hashlib.sha1(text.encode("utf-8")).hexdigest()
encode = lambda text: base64.urlsafe_b64encode(text.encode("cp1252")).decode().rstrip("=")
def checksum(text):
    crc = zlib.crc32(text.encode("cp1252"))
    return crc - (1 << 32) if crc >= 1 << 31 else crc
with open("tests/data/school/paragraphs.json", encoding="utf-8") as f:
    stored = next(p for p in json.load(f) if p["id"] == 1)
text = "[forename] reads widely and with real enjoyment. [He/She] is ready to try longer stories of [his/her] own."
body = {"username": "dokafor", "password": sha1(salt + "O'Kafor maths 7" + suffix),
        "check": sha1(prefix + "dokafor" + suffix),
        "newcheck": checksum(text), "body": encode(text), "report": stored["report_id"],
        "state": stored["state_id"], "assessment": stored["assessment_id"],
        "assesstext": encode(stored["assesstext"]), "words": len(text.split()), "scaler": 0,
        "grade": encode(stored["grade"]), "document": stored["document_id"], "subject": stored["subject_id"],
        "student": stored["student_id"], "paragraph": stored["id"], "oldcheck": checksum(stored["body"])}
request = urllib.request.Request(base + "/live/saveparagraph", json.dumps(body).encode(),
                                 {"Content-Type": "application/json"})
reply = json.load(urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca)))
if reply.get("status") != "ok" or reply.get("lencheck", -1) < 0:
    sys.exit("the deputy head's text was not saved: " + json.dumps(reply))
PY
  xdotool mousemove $((X + 231)) $((Y + 10)) click 1
  wait_dialog 944
  save_screen
fi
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
if [[ "$SCENE" == selection ]]; then
  # Her report opens at English, the current subject: a drag over "reads
  # widely and writes with flair" in her English text, then a right click
  # inside the selection.
  LINE=$((Y + ${SELECT_Y:-173}))
  xdotool mousemove $((X + 494)) "$LINE" mousedown 1
  # The selection follows the pointer a move behind: one more pixel ends it
  # where the drag ended.
  for step in 1 2 3 4; do xdotool mousemove $((X + 494 + step * 71)) "$LINE"; sleep 0.3; done
  xdotool mousemove $((X + 494 + 4 * 71 + 1)) "$LINE"
  sleep 0.5
  xdotool mouseup 1
  sleep 1
  xdotool mousemove $((X + 640)) "$LINE" click 3
  sleep 2
else
  # The end of her front page and the first page of subjects: a click on the
  # editor's scroll bar below its slider scrolls down a page.
  xdotool mousemove $((X + WIDTH - 8)) $((Y + HEIGHT - 300)) click 1
  sleep 3
fi
scrot -o "$OUT"
echo "Saved $OUT"
