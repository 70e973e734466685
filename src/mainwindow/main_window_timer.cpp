#include <algorithm>
#include <array>

#include "core/number_text.h"
#include "core/personal_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"

namespace mainwindow {

using namespace ids;

namespace {

int LastWidth = -1;
int LastHeight = -1;
std::array<std::int32_t, 3> LastWordCount = {-1, -1, -1};

}  // namespace

void HandleMainWindowSize() {
  const int w = plat::WindowWidth(kMainWindow);
  const int h = plat::WindowHeight(kMainWindow);
  const int s = std::max(plat::StatusBarHeight(kMainStatusBar), 0);
  if (w != LastWidth || h != LastHeight) {
    plat::ResizeGadget(kToolbarSplitter, 0, 0, w, h - s);
    plat::SetGadgetState(kToolbarSplitter, core::Settings.ToolbarHeightSetting);
    LastWidth = w;
    LastHeight = h;
  }
}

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
  if (now == LastWordCount || !plat::IsWindow(kMainWindow)) return;
  LastWordCount = now;
  plat::SetStatusBarText(kMainStatusBar, kStatusWordCount, WordCountText(showSubjectCount, sum, current),
                         plat::StatusFieldFlag::kCentre);
}

void BlinkUpdateButton(const VersionTexts& versions) {
  if (!NewerVersionWaiting(versions)) return;
  UpdateBlinkPhase = UpdateBlinkPhase == 0 ? 1 : 0;
  SetMainToolbarButton("Update", UpdateBlinkPhase == 0 ? kImageDownload : kIconDownloadInformation, -1);
}

}  // namespace mainwindow
