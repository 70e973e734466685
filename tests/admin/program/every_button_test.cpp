// Every button of the administrator's windows and of the layout designer,
// in the program as it is joined together: each window is opened as the
// administrator opens it (the Admin menu, the lists' Add and Edit buttons),
// and every button it shows, enabled, has its own handler in the main loop
// (a button without one does nothing when clicked) or is a toggle that the
// click turns. The designer's Grid button
// is clicked and opens the grid editor for a new section. And each of these
// buttons is clicked once, in its window opened afresh, and shows that it
// did something: a window opened or closed, a list or a field changed, a
// message, a requester or a request to the report server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "app/startup_fixture.h"
#include "core/ids.h"
#include "kit/loop_handlers.h"
#include "kit/window_banner.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "roster/ids.h"

namespace {

class EveryButton : public admin_test::AdminSignedInTest {
 protected:
  static int ItemWithText(int gadget, std::string_view text) {
    for (int i = 0; i < plat::CountGadgetItems(gadget); ++i)
      if (plat::GetGadgetItemText(gadget, i, 0) == text) return i;
    return -1;
  }
  // The shown windows other than the main window.
  static std::set<int> OpenWindows() {
    std::set<int> open;
    for (int w : plat::WindowNumbers())
      if (w != mainwindow::ids::kMainWindow && Shown(w)) open.insert(w);
    return open;
  }
  // Every gadget of the window, those inside its containers too.
  static std::vector<int> GadgetsOf(int window) {
    std::vector<int> gadgets;
    for (int gadget = 0; gadget < 4096; ++gadget)
      if (plat::IsGadget(gadget) && plat::GadgetWindow(gadget) == window) gadgets.push_back(gadget);
    return gadgets;
  }
  static bool IsButton(int gadget) {
    const plat::GadgetKind kind = plat::GadgetType(gadget);
    return kind == plat::GadgetKind::kButton || kind == plat::GadgetKind::kButtonImage;
  }
  // What a click could change that the administrator sees.
  struct Seen {
    std::set<int> windows;
    std::vector<std::string> gadgets;  // text, state and items of each gadget of the shown windows
    std::size_t messages = 0;
    std::size_t requesters = 0;
    std::size_t requests = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen Look() const {
    Seen seen;
    seen.windows = OpenWindows();
    for (int window : seen.windows)
      for (int gadget : GadgetsOf(window)) {
        std::string shown = std::to_string(gadget) + ":" + plat::GetGadgetText(gadget) + "|" +
                            std::to_string(plat::GetGadgetState(gadget)) + "|" +
                            (plat::test::IsGadgetShown(gadget) ? "shown" : "hidden");
        for (const std::string& item : plat::test::GadgetItems(gadget)) shown += "|" + item;
        seen.gadgets.push_back(shown);
      }
    seen.messages = messages_.texts.size();
    seen.requesters = plat::test::RequesterLog().size();
    seen.requests = server_.Requests().size();
    return seen;
  }
  // Each question is answered Cancel, or No when it has no Cancel, so that
  // no click changes the school; a message with Ok alone is answered by
  // messages_.
  void AnswerQuestions() {
    plat::test::RunLater(20, [this] {
      if (mainwindow_test::MessageShown() && !plat::test::IsGadgetShown(core::ids::kMessageOkButton)) {
        if (!plat::test::ClickGadget(core::ids::kMessageCancelButton))
          plat::test::ClickGadget(core::ids::kMessageNoButton);
      }
      AnswerQuestions();
    });
  }
  // Closes the windows over the main window, the last opened first, with
  // their close boxes.
  static void CloseAll() {
    for (int tries = 0; tries < 20 && !OpenWindows().empty(); ++tries) {
      for (int window : OpenWindows())
        if (!plat::IsWindowDisabled(window)) {
          plat::test::CloseWindowBox(window);
          break;
        }
      RunWaitingEvents();
    }
    ASSERT_EQ(OpenWindows(), std::set<int>{}) << "the windows did not close";
  }

  // The buttons of the open windows that a click would do nothing for.
  static std::vector<std::string> ButtonsWithoutHandler() {
    // What a gadget without its own handler gets (the default, or nothing).
    const mainwindow::LoopHandler* none = mainwindow::GadgetHandlerOf(-1);
    std::vector<std::string> idle;
    for (int window : OpenWindows()) {
      for (int gadget : plat::test::WindowGadgets(window)) {
        const plat::GadgetKind kind = plat::GadgetType(gadget);
        if (kind != plat::GadgetKind::kButton && kind != plat::GadgetKind::kButtonImage) continue;
        if (!plat::test::IsGadgetShown(gadget) || plat::IsGadgetDisabled(gadget)) continue;
        const mainwindow::LoopHandler* own = mainwindow::GadgetHandlerOf(gadget);
        if (own != nullptr && own != none) continue;
        // A toggle button read only by its window's Ok: the click turns it
        // (and a second one back).
        const int state = plat::GetGadgetState(gadget);
        EXPECT_TRUE(plat::test::ClickGadget(gadget));
        RunWaitingEvents();
        const bool toggled = plat::GetGadgetState(gadget) != state;
        if (toggled) {
          EXPECT_TRUE(plat::test::ClickGadget(gadget));
          RunWaitingEvents();
        } else {
          idle.push_back("window " + std::to_string(window) + " button " + std::to_string(gadget) + " \"" +
                         plat::GetGadgetText(gadget) + "\"");
        }
      }
    }
    return idle;
  }
};

TEST_F(EveryButton, EveryButtonOfTheAdministratorsWindowsHasSomethingToDo) {
  struct Step {
    const char* what;
    std::function<void()> open;
  };
  using namespace mainwindow::ids;
  const Step steps[] = {
      {"Teachers", [] { Menu(kMenuTeachers); }},
      {"teacher editor", [] { Click(admin::ids::kTeachersAddButton); }},
      {"Forms", [] { Menu(kMenuForms); }},
      {"form editor", [] { Click(admin::ids::kFormsAddButton); }},
      {"Reports", [] { Menu(kMenuReports); }},
      {"report editor", [] { Click(admin::ids::kReportsAddButton); }},
      {"Subjects", [] { Menu(kMenuSubjects); }},
      {"subject editor", [] { Click(admin::ids::kSubjectsAddButton); }},
      {"Students", [] { Menu(kMenuStudents); }},
      {"student editor", [] { Click(roster::ids::kStudentsAddButton); }},
      {"School details", [] { Menu(kMenuSchoolDetails); }},
      {"Images", [] { Menu(kMenuImages); }},
      {"Layouts", [] { Menu(kMenuLayouts); }},
      {"layout designer", [] { Click(layouts::kLayoutsAdd); }},
  };
  std::set<int> seen;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.open();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> open = OpenWindows();
    ASSERT_FALSE(open.empty());
    seen.insert(open.begin(), open.end());
    EXPECT_EQ(ButtonsWithoutHandler(), std::vector<std::string>{});
  }
  EXPECT_TRUE(seen.contains(layouts::kLayoutEditWindow));
}

// Each button is clicked in its window opened afresh as the administrator
// opens it; a click that changes nothing the administrator sees is a dead
// button. Help buttons hand the help site to the desktop's browser, which
// the test leaves alone: they are the handler test's. (The GDPR export
// window runs a loop of its own while open, and is not among these.)
TEST_F(EveryButton, EveryButtonClickedShowsWhatItDid) {
  struct Step {
    const char* what;
    std::vector<std::function<void()>> open;
  };
  using namespace mainwindow::ids;
  const auto menu = [](int item) { return [item] { Menu(item); }; };
  const auto click = [](int gadget) { return [gadget] { Click(gadget); }; };
  const Step steps[] = {
      {"Teachers", {menu(kMenuTeachers)}},
      {"teacher editor", {menu(kMenuTeachers), click(admin::ids::kTeachersAddButton)}},
      {"Forms", {menu(kMenuForms)}},
      {"form editor", {menu(kMenuForms), click(admin::ids::kFormsAddButton)}},
      {"Reports", {menu(kMenuReports)}},
      {"report editor", {menu(kMenuReports), click(admin::ids::kReportsAddButton)}},
      {"Subjects", {menu(kMenuSubjects)}},
      {"subject editor", {menu(kMenuSubjects), click(admin::ids::kSubjectsAddButton)}},
      {"Students", {menu(kMenuStudents)}},
      {"student editor", {menu(kMenuStudents), click(roster::ids::kStudentsAddButton)}},
      {"School details", {menu(kMenuSchoolDetails)}},
      {"Layouts", {menu(kMenuLayouts)}},
      // A layout of round borders, its second section chosen: the buttons
      // that act on a section have one to act on.
      {"layout designer",
       {menu(kMenuLayouts),
        [] {
          const int row = ItemWithText(layouts::kLayoutsList, "Year 7 full report");
          ASSERT_GE(row, 0);
          ASSERT_TRUE(plat::test::ClickGadgetItem(layouts::kLayoutsList, row));
          RunWaitingEvents();
        },
        click(layouts::kLayoutsEdit),
        [] {
          ASSERT_TRUE(plat::test::ClickGadgetItem(layouts::kLayoutEditSections, 1));
          RunWaitingEvents();
        }}},
  };
  const std::set<int> kHelpButtons = {
      admin::ids::kTeachersHelpButton, admin::ids::kTeacherHelpButton,  admin::ids::kFormsHelpButton,
      admin::ids::kFormHelpButton,     admin::ids::kReportsHelpButton,  admin::ids::kReportHelpButton,
      admin::ids::kSubjectsHelpButton, admin::ids::kSubjectEditHelpButton, roster::ids::kStudentsHelpButton,
      roster::ids::kStudentHelpButton, admin::ids::kSchoolHelpButton,   layouts::kLayoutsHelp,
      layouts::kLayoutEditHelp};
  AnswerQuestions();
  std::vector<std::string> dead;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto open = [&] {
      CloseAll();
      for (const auto& action : step.open) action();
    };
    open();
    ASSERT_FALSE(HasFatalFailure());
    // The window the last action opened.
    const std::set<int> windows = OpenWindows();
    ASSERT_FALSE(windows.empty());
    int window = -1;
    for (int w : windows)
      if (!plat::IsWindowDisabled(w)) window = w;
    ASSERT_NE(window, -1);
    std::vector<int> buttons;
    for (int gadget : GadgetsOf(window))
      if (IsButton(gadget) && plat::test::IsGadgetShown(gadget) && !plat::IsGadgetDisabled(gadget) &&
          !kHelpButtons.contains(gadget))
        buttons.push_back(gadget);
    EXPECT_FALSE(buttons.empty());
    for (int button : buttons) {
      open();
      ASSERT_FALSE(HasFatalFailure());
      if (!plat::test::IsGadgetShown(button) || plat::IsGadgetDisabled(button)) continue;
      const Seen before = Look();
      ASSERT_TRUE(plat::test::ClickGadget(button)) << button;
      RunWaitingEvents();
      if (Look() != before) continue;
      // A border already chosen is chosen again; Copy shows through Paste.
      if (plat::GetGadgetState(button) == 1) continue;
      if (button == layouts::kLayoutEditCopy) {
        Click(layouts::kLayoutEditPaste);
        if (Look() != before) continue;
      }
      dead.push_back(std::string(step.what) + ": button " + std::to_string(button) + " \"" +
                       plat::GetGadgetText(button) + "\"");
    }
  }
  CloseAll();
  EXPECT_EQ(dead, std::vector<std::string>{});
}

// The advanced designer, opened with Edit on an advanced layout.
TEST_F(EveryButton, EveryButtonOfTheAdvancedDesignerHasSomethingToDo) {
  Menu(mainwindow::ids::kMenuLayouts);
  const int row = ItemWithText(layouts::kLayoutsList, "Landscape tracker");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(plat::test::ClickGadgetItem(layouts::kLayoutsList, row));
  RunWaitingEvents();
  Click(layouts::kLayoutsEdit);
  ASSERT_TRUE(Shown(layouts::kAdvancedEditWindow));
  EXPECT_EQ(ButtonsWithoutHandler(), std::vector<std::string>{});
}

// Grid opens the grid editor for a new section; its Ok puts the grid where
// the selection was, as Pre and Post do for their texts.
TEST_F(EveryButton, TheDesignersGridButtonAddsAGrid) {
  Menu(mainwindow::ids::kMenuLayouts);
  Click(layouts::kLayoutsAdd);
  ASSERT_TRUE(Shown(layouts::kLayoutEditWindow));
  const int before = plat::CountGadgetItems(layouts::kLayoutEditSections);
  Click(layouts::kLayoutEditGrid);
  ASSERT_TRUE(Shown(layouts::kGridWindow));
  EXPECT_EQ(core::WindowBannerTable[layouts::kGridWindow].caption, "Add Grid Layout");
  Click(layouts::kGridOk);
  EXPECT_FALSE(Shown(layouts::kGridWindow));
  ASSERT_EQ(plat::CountGadgetItems(layouts::kLayoutEditSections), before + 1);
  const std::string& sections = layouts::EditedSectionList;
  EXPECT_TRUE(sections.starts_with("G,") || sections.find(":G,") != std::string::npos) << sections;
  Click(layouts::kLayoutEditCancel);
  core::WindowBannerTable[layouts::kGridWindow] = {};
}

}  // namespace
