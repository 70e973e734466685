// Size handling, the word count field and the Update button's blink.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/personal_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Builds a main window and status bar for each test, then calls the size handler, the word count
// display and the Update button's blink directly, with no event loop or waiting. Results are read
// back from the gadgets, the status bar field and the shared toolbar button list. Look and other
// globals outlive a test, so TearDown undoes what SetUp installed.
class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    Look = {};
    // Each icon number gets one image, created at the first request and kept in icons_, so asking
    // again returns the same image and TearDown frees each one once.
    Look.iconImage = [this](int n) {
      auto it = icons_.find(n);
      if (it != icons_.end()) return it->second;
      return icons_[n] = plat::CreateImage(plat::kAnyNumber, 32, 32, 32, plat::RGBA(n % 255, 0, 0, 255));
    };
    setup_.programTitle = "Veltrano";
    setup_.programVersion = "2024.1";
    setup_.latestVersion = "2024.2";
    // A failure here ends SetUp before the status bar is created; gtest then skips the test body
    // but still runs TearDown.
    ASSERT_TRUE(BuildMainWindow(setup_));
    CreateMainStatusBar();
  }
  void TearDown() override {
    ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    for (const auto& [n, image] : icons_) plat::FreeImage(image);
    Look = {};
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
  }
  MainWindowSetup setup_;
  std::map<int, int> icons_;
};

TEST_F(TimerTest, WordCountTexts) {
  const struct {
    bool option;
    int sum, current;
    std::string text;
  } cases[] = {
      {false, 1, 1, "1 word"},           {false, 0, 0, "0 words"},       {false, 12345, 3, "12,345 words"},
      {true, 1, 1, "1/1 word"},          {true, 1, 0, "0/1 word"},       {true, 2500, 1200, "1,200/2,500 words"},
  };
  // The singular follows the sum, not the current count: sum 1 with current 0 gives "0/1 word".
  // With the option off the current count plays no part.
  for (const auto& c : cases) EXPECT_EQ(WordCountText(c.option, c.sum, c.current), c.text);

  ShowWordCount(true, 2500, 1200);
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusWordCount), "1,200/2,500 words");
  plat::SetStatusBarText(kMainStatusBar, kStatusWordCount, "changed elsewhere");
  ShowWordCount(true, 2500, 1200);  // nothing changed: not written again
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusWordCount), "changed elsewhere");
  ShowWordCount(false, 2500, 1200);
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusWordCount), "2,500 words");
}

TEST_F(TimerTest, SizeHandlerFillsTheWindowAboveTheStatusBar) {
  core::Settings.ToolbarHeightSetting = 66;
  plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 900, 600);
  HandleMainWindowSize();
  EXPECT_EQ(plat::GadgetWidth(kToolbarSplitter), 900);
  EXPECT_EQ(plat::GadgetHeight(kToolbarSplitter), 600 - plat::StatusBarHeight(kMainStatusBar));
  EXPECT_EQ(plat::GetGadgetState(kToolbarSplitter), 66);
  // Same size again: the splitter position is left alone.
  plat::SetGadgetState(kToolbarSplitter, 90);
  // 90 differs from the 66 in the settings, so a handler that applied the setting again would be
  // noticed.
  HandleMainWindowSize();
  EXPECT_EQ(plat::GetGadgetState(kToolbarSplitter), 90);
}

TEST_F(TimerTest, UpdateButtonBlinksWhileANewerVersionWaits) {
  // The toolbar must be painted first, because image() looks the button up in the list and gives
  // -1 when there is no "Update" entry.
  PaintMainToolbar(0, true);
  const VersionTexts versions{setup_.programVersion, setup_.latestVersion};
  auto image = [] {
    for (const auto& b : MainToolbarButtons.buttons)
      if (b.name == "Update") return b.image;
    return -1;
  };
  ASSERT_EQ(image(), kImageDownload);
  // The phase is a global that carries over between calls, so the test sets its starting point.
  UpdateBlinkPhase = 0;
  BlinkUpdateButton(versions);
  EXPECT_EQ(image(), kIconDownloadInformation);
  BlinkUpdateButton(versions);
  EXPECT_EQ(image(), kImageDownload);
  // A third alternating call would show the information icon again, so the unchanged image shows
  // that equal versions stop the blink.
  BlinkUpdateButton({"2024.2", "2024.2"});  // nothing waits: no change
  EXPECT_EQ(image(), kImageDownload);
}

}  // namespace
