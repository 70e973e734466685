// The title banner across the top of a window is never covered: each window
// of the program with a banner and gadgets of its own, opened as the program
// opens it, shows every gadget under the banner, and no gadget over another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "admin/setup_wizard.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "editor/ai_windows.h"
#include "editor/spellchecker.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/grid_layout_editor.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_lists.h"
#include "layouts/section_dialogs.h"
#include "mainwindow/ids.h"
#include "mainwindow/statement_panel.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/paragraph_saving.h"
#include "server/referrals.h"

namespace {

constexpr int kMain = mainwindow::ids::kMainWindow;

// Both helpers look at the live window, so they have to run while it is open. They return
// descriptions instead of a count, so that a comparison with an empty list prints the gadgets at
// fault.
class WindowBanners : public admin_test::AdminSignedInTest {
 protected:
  // Entries of the windows an earlier test freed name gadgets that are gone.
  void BeforeStart() override { core::WindowBannerTable.fill({}); }

  // Every gadget shown in the window that reaches into its banner's rows,
  // as "gadget at (x, y) w x h".
  static std::vector<std::string> GadgetsOnBanner(int window) {
    std::vector<std::string> found;
    const core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
    // A height of 0 in the entry stands for the default height.
    const int bh = banner.bannerHeight != 0 ? banner.bannerHeight : core::kDefaultBannerHeight;
    for (int gadget : plat::test::WindowGadgets(window)) {
      // The banner's own canvas fills these rows and would be reported for every window; a hidden
      // gadget covers nothing.
      if (gadget == banner.bannerCanvas || !plat::test::IsGadgetShown(gadget)) continue;
      const int y = plat::GadgetY(gadget);
      const int h = plat::GadgetHeight(gadget);
      // The banner takes rows 0 to bh - 1. With a bh of 50, a gadget at y 50 passes and one at y
      // 49 is reported; one at y -10 with height 10 ends above row 0 and passes too.
      if (h <= 0 || plat::GadgetWidth(gadget) <= 0 || y >= bh || y + h <= 0) continue;
      found.push_back(std::to_string(gadget) + " at (" + std::to_string(plat::GadgetX(gadget)) + ", " +
                      std::to_string(y) + ") " + std::to_string(plat::GadgetWidth(gadget)) + " x " +
                      std::to_string(h));
    }
    return found;
  }

  // Every pair of gadgets shown in the window that cover each other, as
  // "gadget and gadget".
  static std::vector<std::string> GadgetsOverlapping(int window) {
    struct Box {
      int gadget, x, y, w, h;
    };
    std::vector<Box> shown;
    const int bannerCanvas = core::WindowBannerTable[static_cast<std::size_t>(window)].bannerCanvas;
    for (int gadget : plat::test::WindowGadgets(window)) {
      if (gadget == bannerCanvas || !plat::test::IsGadgetShown(gadget)) continue;
      const Box b{gadget, plat::GadgetX(gadget), plat::GadgetY(gadget), plat::GadgetWidth(gadget),
                  plat::GadgetHeight(gadget)};
      // A box without width or height has to be left out here: lying inside another box it would
      // still meet the comparison below, though it covers nothing.
      if (b.w > 0 && b.h > 0) shown.push_back(b);
    }
    std::vector<std::string> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Starting after i gives each pair once and never sets a gadget against itself.
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const Box& a = shown[i];
        const Box& b = shown[j];
        // The comparisons are strict, so gadgets that only touch do not count: one at x 0 with
        // width 90 and one at x 90 fail b.x < a.x + a.w, as 90 is not below 90. Both the columns
        // and the rows must overlap.
        if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
          found.push_back(std::to_string(a.gadget) + " and " + std::to_string(b.gadget));
      }
    }
    return found;
  }
};

TEST_F(WindowBanners, NoGadgetCoversTheBannerOfItsWindow) {
  // The lambdas in the table hold these two by reference, so they must outlive the loop that calls
  // them.
  const std::string user = core::LoginUsername;
  const std::string password = core::LoginPassword;
  // The starting entry makes the conflict case fail if its delayed look never runs; an empty list
  // would pass unseen.
  std::vector<std::string> conflictSeen = {"not looked at"};
  struct Case {
    const char* name;
    int window;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"edit conflict", server::kEditConflictWindow,
       [&] {
         // The window runs its own loop until the teacher answers: it is
         // looked at while it waits.
         plat::test::RunLater(50, [&] {
           // The look comes before the click, because the click is the answer that ends the
           // window's loop.
           conflictSeen = GadgetsOnBanner(server::kEditConflictWindow);
           plat::test::ClickGadget(server::kConflictDecideLaterButton);
         });
         // This call returns only after the answer, so the look and the click have to be scheduled
         // ahead of it.
         server::AskParagraphConflict(1, 1, 2, "Yours.", "Theirs.", kMain);
       }},
      {"AI settings", mainwindow::kAiSettingsWindow,
       [&] { mainwindow::OpenAiSettingsWindow(user, password, kMain); }},
      {"AI copy", mainwindow::kAiCopyWindow, [&] { mainwindow::OpenAiCopyWindow(user, password, kMain); }},
      {"AI actions", mainwindow::kAiActionsWindow, [] { mainwindow::OpenAiActionsWindow(kMain); }},
      {"statement banks", mainwindow::ids::kStatementBanksWindow, [] { mainwindow::OpenStatementBanksWindow(kMain); }},
      {"spellchecker", mainwindow::ids::kSpellcheckerWindow, [] { mainwindow::OpenSpellcheckerWindow(kMain); }},
      {"referral", server::kReferralWindow, [&] { server::OpenReferralWindow(user, password, kMain); }},
      {"setup wizard", admin::ids::kSetupSchoolWindow, [] { admin::OpenSetupWizardSchool(0, kMain); }},
      {"layouts", layouts::kLayoutsWindow, [] { layouts::OpenLayoutsWindow(kMain); }},
      {"advanced layout editor", layouts::kAdvancedEditWindow,
       [&] { layouts::OpenAdvancedLayoutEditWindow(user, password, -1, 0, kMain, "", "", 0, 0); }},
      {"layout editor", layouts::kLayoutEditWindow,
       [&] { layouts::OpenLayoutEditWindow(user, password, -1, 0, kMain, 0); }},
      {"section", layouts::kSectionEditWindow,
       [] { layouts::OpenLayoutSectionEditWindow(2, -1, layouts::kLayoutEditWindow); }},
      {"subject texts", layouts::kSubjectTextsWindow,
       [] { layouts::OpenSubjectTextsEditWindow(8, -1, layouts::kLayoutEditWindow); }},
      {"subject section", layouts::kSubjectSectionWindow,
       [] { layouts::OpenSubjectSectionEditWindow(9, -1, layouts::kLayoutEditWindow); }},
      {"custom surface", layouts::kSurfaceWindow,
       [] { layouts::OpenCustomSurfaceEditWindow(-1, layouts::kLayoutEditWindow); }},
      {"grid", layouts::kGridWindow, [] { layouts::OpenGridLayoutEditWindow(-1, layouts::kLayoutEditWindow); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    // Events queued while the window opened are run first, so that the gadgets are measured where
    // those events leave them.
    RunWaitingEvents();
    // An ASSERT ends the whole test, not just this case: the cases after it are not opened.
    ASSERT_TRUE(plat::IsWindow(c.window));
    const core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(c.window)];
    // BeforeStart emptied the table, so an icon and a canvas found here were entered during this
    // test.
    EXPECT_NE(banner.icon, 0);
    ASSERT_NE(banner.bannerCanvas, 0);
    // GadgetsOnBanner counts the banner's rows from 0, which holds only if the canvas sits at the
    // top.
    EXPECT_EQ(plat::GadgetY(banner.bannerCanvas), 0);
    // The conflict window has already been answered by now, so its result is the list stored while
    // it waited. The other windows are still open and are measured here.
    if (c.window == server::kEditConflictWindow) {
      EXPECT_EQ(conflictSeen, std::vector<std::string>{});
    } else {
      EXPECT_FALSE(plat::IsWindowHidden(c.window));
      EXPECT_EQ(GadgetsOnBanner(c.window), std::vector<std::string>{});
      EXPECT_EQ(GadgetsOverlapping(c.window), std::vector<std::string>{});
    }
    // A failed EXPECT does not skip this, so the next case starts with this window closed either
    // way.
    core::CloseDialogWindow(c.window);
  }
}

}  // namespace
