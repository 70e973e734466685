/*
 * Handles the main window's size events and timers. HandleMainWindowTimer sends each tick to its
 * work: drawing report boxes and following scroll requests, repainting the toolbar, or the
 * once-a-second checks that end in the word count. Values last applied are kept in file-level
 * variables, so gadgets are touched only when something has changed. Work belonging to other
 * modules goes through the optional hooks in Services().
 */
#include <algorithm>
#include <array>

#include "admin/images_window.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "server/server_globals.h"
#include "writing/writer_box.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"

namespace mainwindow {

using namespace ids;

namespace {

// -1 stands for "nothing applied yet". The first word count always differs from it, because its
// first element is 0 or 1.
int LastScrollRequest = -1;
int LastZoomState = -1;
int LastWidth = -1;
int LastHeight = -1;
std::array<std::int32_t, 3> LastWordCount = {-1, -1, -1};

}  // namespace

void HandleMainWindowSize() {
  const int w = plat::WindowWidth(kMainWindow);
  const int h = plat::WindowHeight(kMainWindow);
  // A negative height counts as no status bar, so the splitter then gets the full client height.
  const int s = std::max(plat::StatusBarHeight(kMainStatusBar), 0);
  if (w != LastWidth || h != LastHeight) {
    plat::ResizeGadget(kToolbarSplitter, 0, 0, w, h - s);
    plat::SetGadgetState(kToolbarSplitter, core::Settings.ToolbarHeightSetting);
    LastWidth = w;
    LastHeight = h;
  }
  // Done even when the size is unchanged, so that calling this function always puts the tutorial
  // windows back in place.
  PositionTutorialWindows();
}

void PositionTutorialWindows() {
  if (!plat::IsWindow(kMainWindow)) return;
  if (plat::IsWindow(kClueWindow))
    plat::ResizeWindow(kClueWindow, plat::WindowClientScreenX(kMainWindow) + ClueWindowOffsetX,
                       plat::WindowClientScreenY(kMainWindow) + ClueWindowOffsetY, plat::kLeaveUnchanged,
                       plat::kLeaveUnchanged);
  if (plat::IsWindow(kTutorialPlayerWindow)) {
    // Aligns the player's right edge with the main window: at x 100, with a width of 1020 and a
    // player 320 wide, it goes to 800. The vertical position adds the height of the frame, outer
    // minus inner, less 6.
    const int x = plat::WindowX(kMainWindow) + plat::WindowWidth(kMainWindow) -
                  plat::WindowOuterWidth(kTutorialPlayerWindow);
    const int y = plat::WindowY(kMainWindow) +
                  (plat::WindowOuterHeight(kMainWindow) - plat::WindowHeight(kMainWindow)) - 6;
    plat::ResizeWindow(kTutorialPlayerWindow, x, y, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  }
}

namespace {

WordCounts CountReportWords() {
  WordCounts counts;
  if (!Services().writerBoxes) return counts;
  for (const writing::WriterBox* box : Services().writerBoxes()) {
    // Skipped boxes and boxes of other types count towards neither number. If several boxes are
    // active, the last one supplies current.
    if (box == nullptr || box->type != writing::BoxReportText || box->skip != 0) continue;
    counts.sum += box->words;
    if (box->active != 0) counts.current = box->words;
  }
  return counts;
}

// The boxes of the report on screen still to draw (a box its drawing thread
// holds is not counted: no step takes it).
int UndrawnBoxCount() {
  if (!Services().writerBoxes) return 0;
  int undrawn = 0;
  for (const writing::WriterBox* box : Services().writerBoxes())
    if (box != nullptr && box->canvas != 0 && box->drawn == 0 && box->busy.load() == 0) ++undrawn;
  return undrawn;
}

// The drawing timer's work: a drawing step, and further steps while boxes
// are left and the tick has used less than half the timer's interval, so
// that a report just opened is drawn in a few ticks and the window still
// takes its events between them. A step that draws nothing ends the tick.
void DrawWriterBoxSteps() {
  if (!Services().drawWriterBoxesStep) return;
  const std::int64_t start = MillisecondClock();
  // An interval of 20 ms gives a budget of 10. An interval of 0 or 1 gives 0, which ends the tick
  // after its first step.
  const std::int64_t budget = std::max(core::Settings.RenderUpdateInterval, 1) / 2;
  int undrawn = UndrawnBoxCount();
  for (;;) {
    Services().drawWriterBoxesStep();
    const int left = UndrawnBoxCount();
    // A count that did not fall means the step made no progress; without this test the loop would
    // spin until the budget ran out.
    if (left == 0 || left >= undrawn || MillisecondClock() - start >= budget) return;
    undrawn = left;
  }
}

void SecondTick() {
  // The counter is tested before it is reset, so it covers the frames since the previous tick.
  // Resetting it first would keep the slate from ever opening here.
  if (SlateFrameCounter > kSlateFrameLimit && SlateInUse != 0) OpenSlateWindow(0, kMainWindow);
  SlateFrameCounter = 0;
  // The version texts are read on every tick, so a latest version that arrives after start-up
  // still starts the blink.
  BlinkUpdateButton({core::ProgramVersion, server::LatestVersionText});
  const WordCounts counts = CountReportWords();
  ShowWordCount(core::Settings.ShowSubjectWordCount != 0, counts.sum, counts.current);
}

}  // namespace

void HandleMainWindowTimer(int timer) {
  switch (timer) {
    case kRenderTimer:
      DrawWriterBoxSteps();
      // The Images list's pictures, fetched after it showed.
      admin::TakeListedPictures();
      if (Services().editorScrollRequest) {
        const int request = Services().editorScrollRequest();
        // Only a changed request is applied, so a repeated one does not undo scrolling done since.
        // Without the editor area the request is not remembered and is tried again on the next
        // tick.
        if (request != LastScrollRequest && plat::IsGadget(kEditorArea)) {
          plat::SetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY, request);
          LastScrollRequest = request;
        }
      }
      break;
    case kToolbarTimer:
      PaintMainToolbar(-1, false);
      if (plat::IsGadget(kCustomSurfaceZoom)) {
        const int zoom = plat::GetGadgetState(kCustomSurfaceZoom);
        if (zoom != LastZoomState) {
          LastZoomState = zoom;
          if (Services().fitCustomSurfaceCanvas) Services().fitCustomSurfaceCanvas();
        }
      }
      break;
    case kSecondTimer:
      SecondTick();
      break;
    case kTutorialTimer:
      if (ShowTutorialOption != 0 && Services().showToolbarClue) Services().showToolbarClue();
      break;
    default:
      break;
  }
}

// Sum 1250 and current 300 give "300/1,250 words" with the subject option and "1,250 words"
// without it. A sum of 0 takes the plural.
std::string WordCountText(bool showSubjectCount, std::int32_t sum, std::int32_t current) {
  if (showSubjectCount) {
    if (sum == 1) return core::FormatThousands(current) + "/1 word";
    return core::FormatThousands(current) + "/" + core::FormatThousands(sum) + " words";
  }
  if (sum == 1) return "1 word";
  return core::FormatThousands(sum) + " words";
}

void ShowWordCount(bool showSubjectCount, std::int32_t sum, std::int32_t current) {
  const std::array<std::int32_t, 3> now = {showSubjectCount ? 1 : 0, sum, current};
  // The values are stored only when they are about to be shown, so a count that arrives without a
  // window is written once the window exists.
  if (now == LastWordCount || !plat::IsWindow(kMainWindow)) return;
  LastWordCount = now;
  plat::SetStatusBarText(kMainStatusBar, kStatusWordCount, WordCountText(showSubjectCount, sum, current),
                         plat::StatusFieldFlag::kCentre);
}

void BlinkUpdateButton(const VersionTexts& versions) {
  if (!NewerVersionWaiting(versions)) return;
  // The phase flips before the icon is chosen, so the first blink shows the information icon and
  // the second the plain download icon.
  UpdateBlinkPhase = UpdateBlinkPhase == 0 ? 1 : 0;
  SetMainToolbarButton("Update", UpdateBlinkPhase == 0 ? kImageDownload : kIconDownloadInformation, -1);
}

}  // namespace mainwindow
