// The administration windows whose labels once were cut off, opened as the
// administrator opens them at the program's own fonts: every label, caption
// and font sample shows its whole text in its box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"

namespace {

using admin::ids::kFontPreviewFirst;
using admin::ids::kFontsAndColoursWindow;
using admin::ids::kImageEditWindow;
using admin::ids::kImagesEditButton;
using admin::ids::kImagesList;
using admin::ids::kImagesWindow;
using admin::ids::kSchoolDetailsWindow;
using admin::ids::kTeacherEditWindow;
using admin::ids::kTeachersEditButton;
using admin::ids::kTeachersList;
using admin::ids::kTeachersWindow;

class LabelsFit : public admin_test::AdminSignedInTest {
 protected:
  void BeforeStart() override {
    // The interface fonts as the start-up loads them, and the gadgets' font
    // as the log-in window sets it for every window after it.
    ASSERT_FALSE(mainwindow::LoadInterfaceFonts());
    plat::SetDefaultGadgetFont(core::ids::kFontButtonCaption);
  }
  void TearDown() override {
    plat::SetDefaultGadgetFont(-1);
    AdminSignedInTest::TearDown();
  }

  // The texts of the window's gadgets that do not show whole.
  static std::vector<std::string> CutTexts(int window) {
    std::vector<std::string> texts;
    for (int gadget : plat::GadgetsWithCutText(window))
      texts.push_back(std::to_string(gadget) + " \"" + plat::GetGadgetText(gadget) + "\"");
    return texts;
  }

  static int Row(int list, const std::string& text) {
    for (int i = 0; i < plat::CountGadgetItems(list); ++i)
      if (plat::GetGadgetItemText(list, i, 0) == text) return i;
    return -1;
  }
  static void Close(int window) {
    ASSERT_TRUE(plat::test::CloseWindowBox(window));
    RunWaitingEvents();
  }
  void EditRow(int list, const std::string& text, int editButton) {
    const int row = Row(list, text);
    ASSERT_GE(row, 0) << text;
    ASSERT_TRUE(plat::test::ClickGadgetItem(list, row));
    RunWaitingEvents();
    Click(editButton);
  }
};

TEST_F(LabelsFit, EveryLabelOfTheAdministrationWindowsShowsItsWholeText) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  ASSERT_TRUE(Shown(kSchoolDetailsWindow));
  EXPECT_EQ(CutTexts(kSchoolDetailsWindow), std::vector<std::string>{});
  Close(kSchoolDetailsWindow);

  Menu(mainwindow::ids::kMenuFontsAndColours);
  ASSERT_TRUE(Shown(kFontsAndColoursWindow));
  EXPECT_EQ(CutTexts(kFontsAndColoursWindow), std::vector<std::string>{});
  // The samples of the report fonts, each in its own font.
  for (int entry = 0; entry < 23; ++entry) EXPECT_TRUE(plat::GadgetTextFits(kFontPreviewFirst + entry)) << entry;
  Close(kFontsAndColoursWindow);

  Menu(mainwindow::ids::kMenuImages);
  ASSERT_TRUE(Shown(kImagesWindow));
  EditRow(kImagesList, "School logo", kImagesEditButton);
  ASSERT_TRUE(Shown(kImageEditWindow));
  EXPECT_EQ(CutTexts(kImageEditWindow), std::vector<std::string>{});
  Close(kImageEditWindow);
  Close(kImagesWindow);

  Menu(mainwindow::ids::kMenuTeachers);
  ASSERT_TRUE(Shown(kTeachersWindow));
  EditRow(kTeachersList, "hwright", kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_EQ(CutTexts(kTeacherEditWindow), std::vector<std::string>{});
}

}  // namespace
