// Every button of the administrator's windows and of the layout designer,
// in the program as it is joined together: each window is opened as the
// administrator opens it (the Admin menu, the lists' Add and Edit buttons),
// and every button it shows, enabled, has its own handler in the main loop
// (a button without one does nothing when clicked) or is a toggle that the
// click turns. The designer's Grid button
// is clicked and opens the grid editor for a new section.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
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
