// The windows whose labels once were cut off, opened as the administrator
// opens them at the program's own fonts and sizes: every label, caption,
// option, list heading and font sample shows its whole text in its box, the
// main window's pupil list shows each heading and cell whole when scrolled
// to it, and the report boxes' strips show their whole word count and
// assessment label.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "layouts/ids.h"
#include "roster/ids.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/student_list.h"
#include "writing/writer_box.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/event.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using admin::ids::kFontPreviewFirst;
using admin::ids::kFontsAndColoursWindow;
using admin::ids::kImageEditWindow;
using admin::ids::kImagesEditButton;
using admin::ids::kImagesList;
using admin::ids::kImagesWindow;
using admin::ids::kQuickstartWindow;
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
  // The names, headings and cells of the pupil list that no position of its
  // scroll bars shows whole: the user scrolls it down a page at a time and,
  // at each, sideways across its width.
  static std::vector<std::string> PupilListCutTexts() {
    using mainwindow::ids::kStudentListCanvas;
    std::set<std::string> seen;
    std::set<std::string> whole;
    const auto look = [&] {
      RunWaitingEvents();
      for (const mainwindow::ShownListText& shown : mainwindow::StudentListTextsShown) {
        seen.insert(shown.text);
        if (shown.whole) whole.insert(shown.text);
      }
    };
    const auto positions = [](int bar, int step) {
      std::vector<int> at{0};
      if (!plat::IsGadget(bar) || plat::IsGadgetHidden(bar)) return at;
      const int last = plat::GetGadgetAttribute(bar, plat::GadgetAttribute::kMaximum) -
                       plat::GetGadgetAttribute(bar, plat::GadgetAttribute::kPageLength) + 1;
      for (int p = step; p < last; p += step) at.push_back(p);
      if (last > 0) at.push_back(last);
      return at;
    };
    EXPECT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, plat::test::MouseAction::kEnter, 1, 1));
    EXPECT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, plat::test::MouseAction::kMove, 1, 1));
    look();
    EXPECT_FALSE(seen.empty());
    for (int down : positions(mainwindow::ids::kStudentListScrollBar, 5)) {
      if (plat::IsGadget(mainwindow::ids::kStudentListScrollBar))
        plat::test::ChangeGadgetState(mainwindow::ids::kStudentListScrollBar, down);
      look();
      for (int across : positions(mainwindow::ids::kStudentListSideScrollBar, 20)) {
        plat::test::ChangeGadgetState(mainwindow::ids::kStudentListSideScrollBar, across);
        look();
      }
    }
    std::vector<std::string> cut;
    for (const std::string& text : seen)
      if (!whole.contains(text)) cut.push_back(text);
    return cut;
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
  // The list's headings, each whole in its column or scrolled to.
  EXPECT_EQ(CutTexts(kTeachersWindow), std::vector<std::string>{});
  EditRow(kTeachersList, "hwright", kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_EQ(CutTexts(kTeacherEditWindow), std::vector<std::string>{});
  Close(kTeacherEditWindow);
  Close(kTeachersWindow);

  Menu(mainwindow::ids::kMenuQuickstartWizard);
  ASSERT_TRUE(Shown(kQuickstartWindow));
  EXPECT_EQ(CutTexts(kQuickstartWindow), std::vector<std::string>{});
}

// The administration windows that show a list, as the Admin menu opens them.
TEST_F(LabelsFit, TheListWindowsOfTheAdminMenuShowTheirWholeTexts) {
  for (int item : {mainwindow::ids::kMenuImages, mainwindow::ids::kMenuForms, mainwindow::ids::kMenuLayouts,
                   mainwindow::ids::kMenuStudents, mainwindow::ids::kMenuSubjects, mainwindow::ids::kMenuReports,
                   mainwindow::ids::kMenuDocuments, mainwindow::ids::kMenuFormatAndPage}) {
    SCOPED_TRACE(item);
    Menu(item);
    int opened = 0;
    for (int window : plat::WindowNumbers()) {
      if (window == mainwindow::ids::kMainWindow || !Shown(window)) continue;
      ++opened;
      EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << "window " << window;
      Close(window);
    }
    EXPECT_EQ(opened, 1);
  }
}

// Every window the administrator opens from the main window's menus and
// from the lists' Add and Edit buttons, at its opening size: each label,
// button, check box, combo choice, list heading and list cell shows its
// whole text. A window that runs its own loop until it is closed is looked
// at from inside that loop, then closed with its close box; each wait for
// a window is bounded and fails naming what it waited for.
TEST_F(LabelsFit, EveryWindowShowsItsWholeTexts) {
  using namespace mainwindow::ids;
  struct Step {
    const char* what;
    std::function<void()> open;
    bool keepOpen = false;  // left open for the steps after it (a list's Add)
  };
  const auto menu = [](int item) {
    return [item] {
      plat::PostMenuEvent(kMainWindow, item);
      mainwindow_test::DispatchWaitingEvents();
    };
  };
  const auto click = [](int gadget) { return [gadget] { Click(gadget); }; };
  const Step steps[] = {
      {"School details", menu(kMenuSchoolDetails)},
      {"GDPR information", menu(kMenuGdprInformation)},
      {"Fonts and colours", menu(kMenuFontsAndColours)},
      {"Format and page settings", menu(kMenuFormatAndPage)},
      {"Grades", menu(kMenuGrades)},
      {"Statement banks", menu(kMenuStatementBanks)},
      {"Documents", menu(kMenuDocuments)},
      {"E-Mail Documents", menu(kMenuEmailDocuments)},
      {"Quickstart wizard", menu(kMenuQuickstartWizard)},
      {"Pupil wizard", menu(kMenuStudentWizard)},
      {"Setup wizard", menu(kMenuSetupWizard)},
      {"Layout wizard", menu(kMenuLayoutWizard)},
      {"Images", menu(kMenuImages), true},
      {"Images: Edit", [] {
         ASSERT_TRUE(plat::test::ClickGadgetItem(kImagesList, 0));
         RunWaitingEvents();
         Click(kImagesEditButton);
       }},
      {"Teachers", menu(kMenuTeachers), true},
      {"Teachers: Add", click(admin::ids::kTeachersAddButton)},
      {"Forms", menu(kMenuForms), true},
      {"Forms: Add", click(admin::ids::kFormsAddButton)},
      {"Reports", menu(kMenuReports), true},
      {"Reports: Add", click(admin::ids::kReportsAddButton)},
      {"Subjects", menu(kMenuSubjects), true},
      {"Subjects: Add", click(admin::ids::kSubjectsAddButton)},
      {"Pupils", menu(kMenuStudents), true},
      {"Pupils: Add", click(roster::ids::kStudentsAddButton)},
      {"Layouts", menu(kMenuLayouts), true},
      {"Layouts: Add", click(layouts::kLayoutsAdd)},
      {"Pupil manager", menu(kMenuStudentManager)},
      {"Pupil assessment", menu(kMenuStudentAssessment)},
      {"Attendance", menu(kMenuAttendance)},
      {"Add pupil", menu(kMenuAddStudent)},
      {"Edit pupil", menu(kMenuEditStudent)},
      {"Save list", menu(kMenuSaveList)},
      {"Local restore information", menu(kMenuLocalRestore)},
      {"Legacy past reports", menu(kMenuLegacyPastReports)},
      {"Preview", menu(kMenuPreview)},
  };
  const auto shownWindows = [] {
    std::set<int> open;
    for (int w : plat::WindowNumbers())
      if (w != kMainWindow && w != core::ids::kRequesterWindow && Shown(w)) open.insert(w);
    return open;
  };
  std::vector<std::string> cut;
  std::set<int> kept;  // windows left open for the steps after them
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::set<int> before = shownWindows();
    // Looks at the windows the step opened, from whichever loop runs then
    // (the window's own loop too), and closes them unless kept. The state
    // outlives the step: a look still queued after the bound does nothing.
    struct Look {
      bool looked = false;
      bool stopped = false;
      std::vector<std::string> cut;
      std::vector<int> opened;
    };
    const auto state = std::make_shared<Look>();
    const std::function<void()> look = [state, before, what = std::string(step.what), keep = step.keepOpen,
                                         shownWindows] {
      if (state->stopped || state->looked) return;
      for (int w : shownWindows())
        if (!before.contains(w)) state->opened.push_back(w);
      if (state->opened.empty()) return;
      state->looked = true;
      for (int window : state->opened) {
        const std::string where = what + " (window " + std::to_string(window) + "): ";
        for (const std::string& text : CutTexts(window)) state->cut.push_back(where + text);
        for (int gadget : plat::test::WindowGadgets(window)) {
          if (!plat::test::IsGadgetShown(gadget)) continue;
          if (!plat::GadgetCellsFit(gadget))
            state->cut.push_back(where + std::to_string(gadget) + " cells, first row \"" +
                                 plat::GetGadgetItemText(gadget, 0, 0) + "\"");
          if (!plat::GadgetItemsFit(gadget)) {
            std::string items;
            for (const std::string& item : plat::test::GadgetItems(gadget)) items += " \"" + item + "\"";
            state->cut.push_back(where + std::to_string(gadget) + " items" + items.substr(0, 300));
          }
        }
      }
      if (keep) return;
      for (auto w = state->opened.rbegin(); w != state->opened.rend(); ++w)
        if (Shown(*w)) plat::test::CloseWindowBox(*w);
    };
    // Looks every 20 ms until it has looked.
    const auto again = std::make_shared<std::function<void()>>();
    *again = [state, look, again] {
      look();
      if (!state->looked && !state->stopped) plat::test::RunLater(20, *again);
    };
    plat::test::RunLater(20, *again);
    step.open();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!state->looked && std::chrono::steady_clock::now() < bound) RunWaitingEvents();
    state->stopped = true;
    *again = {};
    EXPECT_TRUE(state->looked) << "no window opened within 20 s for " << step.what;
    if (!state->looked) continue;
    cut.insert(cut.end(), state->cut.begin(), state->cut.end());
    if (step.keepOpen) kept.insert(state->opened.begin(), state->opened.end());
    // What the close left for the loop.
    for (int pass = 0; pass < 20 && shownWindows().size() > before.size() + (step.keepOpen ? 1 : 0); ++pass)
      RunWaitingEvents();
    if (!step.keepOpen) {
      for (int w : shownWindows())
        if (!before.contains(w)) Close(w);
      // A list window kept for its Add is closed after it.
      for (int w : before)
        if (kept.contains(w) && Shown(w)) Close(w);
    }
  }
  std::string all;
  for (const std::string& text : cut) all += "\n  " + text;
  EXPECT_EQ(all, "");
}

// The pupil list at the main window's first size, all 30 pupils of the
// sample school listed for the administrator.
TEST_F(LabelsFit, ThePupilListShowsEachHeadingAndCellWhole) {
  std::string cut;
  for (const std::string& text : PupilListCutTexts()) cut += " \"" + text + "\"";
  EXPECT_EQ(cut, "");
}

// The form tutor's first report with the subject word count shown: the
// sample school writes its assessment labels ("BELOW", "AT", "ABOVE" or its
// own text) beside each report text, and its short texts make one-line
// boxes, whose strips are shorter than the count or the label written one
// character a line. Each count and label shows whole and is drawn at least
// as high as the count's digits (the label font's size), also "BELOW",
// which the teacher gives a one-line text with a click on its margin.
class TutorsLabelsFit : public LabelsFit {
 protected:
  TutorsLabelsFit() { SignInAsTheTutor(); }
};

TEST_F(TutorsLabelsFit, TheReportBoxesStripsShowTheWholeCountAndLabel) {
  // The first pupil of the sample school has texts in three subjects.
  mainwindow_test::ChooseStudent(1);
  if (core::Settings.ShowSubjectWordCount == 0) {
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kViewMenu, mainwindow::ids::kMenuShowSubjectWordCount,
                                           mainwindow::ids::kMainWindow));
    RunWaitingEvents();
  }
  ASSERT_NE(core::Settings.ShowSubjectWordCount, 0);
  DrawReport();
  const auto oneLine = [](const writing::WriterBox& box) {
    return box.line_height > 0 && box.height < 2 * box.line_height;
  };
  // A one-line text judged "AT": clicks on its right margin turn it to "BELOW".
  writing::WriterBox* below = nullptr;
  for (writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText && box.canvas != 0 && box.auto_break == 0 && oneLine(box) &&
        box.assesstext.empty() && box.assessment == 2 && box.locked == 0)
      below = &box;
  ASSERT_NE(below, nullptr);
  const std::int64_t belowId = below->id.value();
  for (int click = 0; click < 4 && below->assessment != 1; ++click) {
    const int x = plat::GadgetWidth(below->canvas) - 4;
    const int y = plat::GadgetHeight(below->canvas) / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(below->canvas, action, x, y));
    RunWaitingEvents();
  }
  ASSERT_EQ(below->assessment, 1);
  DrawReport();
  const std::vector<layouts::StripText> shown = layouts::StripTextsShown();
  int counts = 0;
  int labels = 0;
  int oneLineBoxes = 0;
  double digitsSize = 0;
  std::vector<layouts::StripText> labelTexts;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type != writing::BoxReportText || box.canvas == 0 || box.auto_break != 0) continue;
    if (oneLine(box)) ++oneLineBoxes;
    const std::string words = std::to_string(box.words);
    const std::string label = !box.assesstext.empty() ? box.assesstext
                              : box.assessment == 1  ? "BELOW"
                              : box.assessment == 2  ? "AT"
                              : box.assessment == 3  ? "ABOVE"
                                                     : "";
    for (const layouts::StripText& text : shown) {
      if (text.box != box.id.value()) continue;
      if (box.words > 0 && text.text == words) {
        ++counts;
        digitsSize = std::max(digitsSize, text.size);
      }
      if (!label.empty() && text.text == label) {
        ++labels;
        labelTexts.push_back(text);
      }
      EXPECT_TRUE(text.whole) << "\"" << text.text << "\" in a box " << box.height << " high";
    }
  }
  EXPECT_GT(oneLineBoxes, 0);
  EXPECT_GT(counts, 0);
  EXPECT_GT(labels, 0);
  ASSERT_GT(digitsSize, 0);
  bool belowShown = false;
  for (const layouts::StripText& text : labelTexts) {
    EXPECT_GE(text.size, digitsSize - 0.01) << "\"" << text.text << "\" drawn " << text.size << " high";
    belowShown |= text.box == belowId && text.text == "BELOW";
  }
  EXPECT_TRUE(belowShown);
}

}  // namespace
