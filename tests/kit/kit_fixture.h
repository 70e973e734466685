#pragma once
// Window kit tests: the interface fonts of the start-up, plain stand-in
// pictures under the icon numbers the kit uses, and the kit's globals and
// handlers back at their start-up values for every test.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/modal_loop.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/ui_fixture.h"

namespace kit_test {

inline void LoadInterfaceFonts() {
  struct Font {
    int slot;
    double points;
  };
  for (const Font& f : {Font{core::ids::kFontBannerCaption, 16}, Font{core::ids::kFontMessageText, 12},
                        Font{core::ids::kFontMessageSmall, 10}, Font{core::ids::kFontButtonSubline, 9},
                        Font{core::ids::kFontButtonCaption, 11}, Font{core::ids::kFontButtonLarge, 13}})
    plat::LoadFont(f.slot, "Arial", f.points, plat::kFontBold | plat::kFontHighQuality);
  plat::SetDefaultGadgetFont(core::ids::kFontButtonCaption);
}

// Colours of the stand-in pictures (red differs from green and from blue).
inline constexpr plat::Colour kCommentColour = plat::RGB(200, 170, 40);
inline constexpr plat::Colour kErrorOverlay = plat::RGB(190, 20, 20);
inline constexpr plat::Colour kWarningOverlay = plat::RGB(230, 140, 0);
inline constexpr plat::Colour kInformationOverlay = plat::RGB(20, 90, 200);
inline constexpr plat::Colour kQuestionOverlay = plat::RGB(40, 160, 60);
inline constexpr plat::Colour kIconColour = plat::RGB(60, 120, 180);
inline constexpr int kIconSide = 32;

// An opaque square picture of one colour.
inline void MakeSolidIcon(int n, plat::Colour colour) {
  plat::CreateImage(n, kIconSide, kIconSide, 32, plat::WithAlpha(colour, 255));
}

// Overlay k: its mask covers the bottom right quarter, its picture fills it.
inline void MakeOverlay(int k, plat::Colour colour) {
  const int half = kIconSide / 2;
  plat::CreateImage(2 * k - 1, kIconSide, kIconSide, 32, plat::kTransparent);
  plat::CreateImage(2 * k, kIconSide, kIconSide, 32, plat::kTransparent);
  for (int y = half; y < kIconSide; ++y)
    for (int x = half; x < kIconSide; ++x) {
      plat::SetImagePixel(2 * k - 1, x, y, plat::kBlack);
      plat::SetImagePixel(2 * k, x, y, plat::WithAlpha(colour, 255));
    }
}

inline void MakeStandInIcons() {
  plat::CreateImage(core::ids::kImageShaded, kIconSide, kIconSide, 32, plat::RGBA(255, 255, 255, 40));
  MakeOverlay(6, kErrorOverlay);
  MakeOverlay(7, kWarningOverlay);
  MakeOverlay(8, kInformationOverlay);
  MakeOverlay(9, kQuestionOverlay);
  MakeSolidIcon(core::ids::kImageComment, kCommentColour);
  for (int n : {core::ids::kImageOk, core::ids::kImageCancel, core::ids::kImageHelp, core::ids::kImageInternet,
                core::ids::kImageColour, core::ids::kImageRefresh})
    MakeSolidIcon(n, kIconColour);
}

// How long a step of a test may wait for the window or state it acts on: a
// loaded machine running sanitised builds side by side can be slow to show
// a window, so the bound is wall-clock time, far above any normal wait.
inline constexpr std::chrono::seconds kActionDeadline{60};

// Runs action once window is shown, from whichever loop then waits; looks
// every 5 ms until kActionDeadline has passed.
inline void WhenShown(int window, std::function<void()> action,
                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                        kActionDeadline) {
  plat::test::RunLater(5, [window, action = std::move(action), deadline]() mutable {
    if (plat::IsWindow(window) && !plat::IsWindowHidden(window)) action();
    else if (std::chrono::steady_clock::now() < deadline) WhenShown(window, std::move(action), deadline);
  });
}

// Runs `action` once `ready` holds, looking every 5 ms; after kActionDeadline
// it runs anyway (and the test's checks then tell what never came):
// a busy machine can deliver a window's timer later than any fixed delay.
inline void WhenTrue(std::function<bool()> ready, std::function<void()> action,
                     std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                       kActionDeadline) {
  plat::test::RunLater(5, [ready = std::move(ready), action = std::move(action), deadline]() mutable {
    if (ready() || std::chrono::steady_clock::now() >= deadline) action();
    else WhenTrue(std::move(ready), std::move(action), deadline);
  });
}

// The user does `act` twice in quick succession (a double click, Return
// pressed twice): both reach the queue before the window's loop takes one.
inline std::function<void()> Twice(std::function<void()> act) {
  return [act = std::move(act)] {
    act();
    act();
  };
}

// The colour of a pixel without its alpha byte.
inline plat::Colour Rgb(plat::Colour c) { return c & 0xFFFFFFu; }

}  // namespace kit_test

class KitTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ResetKit();
    kit_test::MakeStandInIcons();
  }
  void TearDown() override {
    ResetKit();
    UiTest::TearDown();
  }

  static void ResetKit() {
    core::WindowBannerTable = {};
    core::SmallIconTable = {};
    core::SetMainWindowTimerHandler({});
    core::SetMainWindowSizeHandler({});
    core::SetTutorialPlayerServices({});
    core::SetUrlReachabilityProbe({});
    core::SetShellOpener({});
    core::ProgramTitle = "Veltrano";
    core::MainWindowTitle = "Veltrano - Oakfield School";
    core::MainBrandActive = 1;
    core::SecondBrandActive = 0;
    core::UnsupportedSystem = 0;
    core::LastServerError.clear();
    core::OfflineMode = 0;
    core::SchoolDetails.pupil = 1;
    core::SchoolDetails.class_ = 1;
    core::RequestAbortFlag = 0;
    core::PrintCancelled = 0;
    core::GdprExportClickFlags = 0;
    core::ProgressStepCount = 0;
    core::ProgressStepTotal = 0;
  }
};
