// The settings windows' menu commands, the default grade options, Return in
// the edit windows and the "Show tutorial" switch, in the program as it is
// joined together after the sample school's administrator signed in to the
// local report server.
//
// The School Details, Fonts and Colours, Format and page settings, GDPR
// information and Grades windows are plugged in by their own code; here a
// recording opener stands in for each, and small stand-ins for the Grades
// window's list, the student edit window and the tutorial's windows carry
// the gadgets the commands act on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/settings_drafts.h"
#include "kit/modal_loop.h"
#include "layouts/ids.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/field_advance.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/settings_windows.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using namespace mainwindow::ids;

constexpr int kSettingsMenus[] = {kMenuSchoolDetails, kMenuGdprInformation, kMenuFontsAndColours, kMenuFormatAndPage,
                                  kMenuGrades};

class SettingsAndFields : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    ResetState();
  }
  void TearDown() override {
    for (int menu : kSettingsMenus) mainwindow::SetWindowOpener(menu, {});
    core::SetTutorialPlayerServices({});
    ResetState();
    AdminSignedInTest::TearDown();
  }
  static void ResetState() {
    core::SchoolDetailsDraft = {};
    core::FontsAndColoursDraft = {};
    core::PageSettingsDraft = {};
    core::SchoolDetailsDraftLoaded = core::PageSettingsDraftLoaded = core::FontsWindowOpen = 0;
    mainwindow::ShowTutorialOption = 0;
    core::TutorialPlaying = 0;
    core::ToolbarTourStep = 0;
  }

  static void Menu(int menu, int window = kMainWindow) {
    plat::PostMenuEvent(window, menu);
    RunWaitingEvents();
  }
  static int ItemWithText(int gadget, std::string_view text) {
    for (int i = 0; i < plat::CountGadgetItems(gadget); ++i)
      if (plat::GetGadgetItemText(gadget, i, 0) == text) return i;
    return -1;
  }

  // Plugs in a recording opener for every settings window.
  std::vector<int> opened_;
  void PlugOpeners() {
    for (int menu : kSettingsMenus) mainwindow::SetWindowOpener(menu, [this, menu] { opened_.push_back(menu); });
  }
};

// Without its window (the commands whose window the program does not plug
// in yet), or for a teacher who is not the administrator, a command opens
// nothing and leaves the copies alone.
TEST_F(SettingsAndFields, NothingOpensWithoutTheWindowOrForATeacher) {
  ASSERT_FALSE(core::SchoolDetails.name.empty());
  for (int menu : kSettingsMenus) mainwindow::SetWindowOpener(menu, {});
  for (bool plugged : {false, true}) {
    if (plugged) {
      PlugOpeners();
      core::UserIsAdministrator = 0;
    }
    for (int menu : kSettingsMenus)
      if (plugged || !mainwindow::WindowOpenerSet(menu)) Menu(menu);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(core::SchoolDetailsDraftLoaded, 0);
    EXPECT_EQ(core::PageSettingsDraftLoaded, 0);
    EXPECT_EQ(core::FontsWindowOpen, 0);
    EXPECT_TRUE(core::SchoolDetailsDraft.name.empty());
  }
  core::UserIsAdministrator = 1;
}

TEST_F(SettingsAndFields, EachMenuFillsItsWindowsCopyAndOpensIt) {
  PlugOpeners();
  core::SchoolDetailsRecord& details = core::SchoolDetails;
  details.alert = "Reports are due on Friday";
  details.lportraits = "/srv/portraits";
  details.oheader = "[school] odd";
  details.boxm = 35;
  details.border1 = 1;
  details.fonts[core::school_font::custom9f].spec = "Georgia,12,i,#102030";
  for (int menu : kSettingsMenus) Menu(menu);
  EXPECT_EQ(opened_, std::vector<int>(std::begin(kSettingsMenus), std::end(kSettingsMenus)));

  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 1);
  EXPECT_EQ(core::SchoolDetailsDraft.name, details.name);
  EXPECT_EQ(core::SchoolDetailsDraft.headteacher, details.headteacher);
  EXPECT_EQ(core::SchoolDetailsDraft.report, details.report);
  EXPECT_EQ(core::SchoolDetailsDraft.alert, "Reports are due on Friday");
  EXPECT_EQ(core::SchoolDetailsDraft.lportraits, "/srv/portraits");
  EXPECT_EQ(core::FontsWindowOpen, 1);
  EXPECT_EQ(core::FontsAndColoursDraft.fonts[core::school_font::custom9f].spec, "Georgia,12,i,#102030");
  EXPECT_EQ(core::FontsAndColoursDraft.border1, 1);
  EXPECT_EQ(core::FontsAndColoursDraft.bullet, details.bullet);
  EXPECT_EQ(core::PageSettingsDraftLoaded, 1);
  EXPECT_EQ(core::PageSettingsDraft.oheader, "[school] odd");
  EXPECT_EQ(core::PageSettingsDraft.boxm, 35);
  EXPECT_EQ(core::PageSettingsDraft.ffooter, details.ffooter);
}

// A copy with a loaded flag keeps the edits while the window is only closed
// (the close box leaves the flag); once the window's own buttons clear the
// flag, the next opening takes the school's values again. The copies
// without a flag are taken afresh at every opening.
TEST_F(SettingsAndFields, LoadedCopiesKeepTheirEditsUntilTheWindowClearsTheFlag) {
  PlugOpeners();
  const std::string school = core::SchoolDetails.name;
  const std::int32_t top = core::SchoolDetails.top;
  Menu(kMenuSchoolDetails);
  Menu(kMenuFormatAndPage);
  Menu(kMenuFontsAndColours);
  core::SchoolDetailsDraft.name = "Edited name";
  core::PageSettingsDraft.top = top + 50;
  core::FontsAndColoursDraft.boxw = 29;

  for (int menu : {kMenuSchoolDetails, kMenuFormatAndPage, kMenuFontsAndColours}) Menu(menu);
  EXPECT_EQ(core::SchoolDetailsDraft.name, "Edited name");
  EXPECT_EQ(core::PageSettingsDraft.top, top + 50);
  EXPECT_EQ(core::FontsAndColoursDraft.boxw, core::SchoolDetails.boxw);

  core::SchoolDetailsDraftLoaded = 0;
  core::PageSettingsDraftLoaded = 0;
  Menu(kMenuSchoolDetails);
  Menu(kMenuFormatAndPage);
  EXPECT_EQ(core::SchoolDetailsDraft.name, school);
  EXPECT_EQ(core::PageSettingsDraft.top, top);
}

// A stand-in for the Grades window's list: twelve rows, unticked.
TEST_F(SettingsAndFields, DefaultGradeOptionsOverwriteTheFirstTenRowsOnlyWhenConfirmed) {
  ASSERT_GE(plat::OpenWindow(kGradesWindow, 0, 0, 600, 400, "Grades", 0, kMainWindow), 0);
  ASSERT_GE(plat::ListIconGadget(kGradeScaleList, 0, 0, 600, 400, "Title", 200, plat::GadgetFlag::kCheckBoxes), 0);
  plat::AddGadgetColumn(kGradeScaleList, 1, "Grades", 300);
  for (int row = 0; row < 12; ++row) plat::AddGadgetItem(kGradeScaleList, -1, "Own " + std::to_string(row) + "\nA,B");
  auto rows = [] {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int row = 0; row < plat::CountGadgetItems(kGradeScaleList); ++row)
      texts.emplace_back(plat::GetGadgetItemText(kGradeScaleList, row, 0),
                         plat::GetGadgetItemText(kGradeScaleList, row, 1));
    return texts;
  };
  const auto before = rows();

  messages_.Answer(core::ids::kMessageNoButton);
  messages_.Answer(core::ids::kMessageYesButton);
  Menu(kMenuDefaultGradeOptions, kGradesWindow);
  ASSERT_TRUE(messages_.Saw("write a default set of grade options over the existing ones?"));
  EXPECT_EQ(rows(), before);

  Menu(kMenuDefaultGradeOptions, kGradesWindow);
  ASSERT_EQ(messages_.texts.size(), 2u);
  const std::pair<std::string, std::string> expected[] = {
      {"Attainment", "Above expectation,In line with expectation,Below expectation"},
      {"Effort", "Excellent,Good,Fair,Poor"},
      {"Attitude", "Excellent,Good,Fair,Poor"},
      {"Result", "$%"},
      {"Anything", "$"},
      {"SATS", "$/20"},
      {"Pounds", "\xC2\xA3$.00"},
      {"Mark", "A+,A,B+,B,C,D,E,F"},
      {"Set", "1,2,3,4,5"},
      {"Homework", "Not Satisfactory,Satisfactory,Good,Very Good,Excellent"},
  };
  const auto after = rows();
  ASSERT_EQ(after.size(), 12u);
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(after[row], expected[row]) << row;
    EXPECT_NE(plat::GetGadgetItemState(kGradeScaleList, row) & plat::ItemState::kChecked, 0) << row;
    EXPECT_EQ(plat::GetGadgetItemColour(kGradeScaleList, row, plat::ColourKind::kFront),
              static_cast<int>(plat::RGB(32, 48, 112)))
        << row;
  }
  for (int row = 10; row < 12; ++row) {
    EXPECT_EQ(after[row], before[row]) << row;
    EXPECT_EQ(plat::GetGadgetItemState(kGradeScaleList, row) & plat::ItemState::kChecked, 0) << row;
  }
}

// Return in the advanced layout editor on the sample school's "Landscape
// tracker", and in the normal editor, whose Return shortcut has no command.
TEST_F(SettingsAndFields, ReturnMovesAlongTheLayoutEditorsChain) {
  using layouts::kAdvancedEditAdd, layouts::kAdvancedEditCancel, layouts::kAdvancedEditName,
      layouts::kAdvancedEditNote, layouts::kAdvancedEditSections, layouts::kAdvancedEditTypes,
      layouts::kAdvancedEditWindow, layouts::kLayoutEditCancel, layouts::kLayoutEditName, layouts::kLayoutEditWindow,
      layouts::kLayoutsEdit;
  Menu(kMenuLayouts);
  ASSERT_TRUE(plat::IsWindow(kLayoutsWindow));
  ASSERT_TRUE(plat::test::ClickGadgetItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker")));
  RunWaitingEvents();
  Click(kLayoutsEdit);
  ASSERT_TRUE(plat::IsWindow(kAdvancedEditWindow) && !plat::IsWindowHidden(kAdvancedEditWindow));

  struct Case {
    int window;
    int focused;
    int next;
  };
  const Case cases[] = {
      {kAdvancedEditWindow, kAdvancedEditName, kAdvancedEditTypes},
      {kAdvancedEditWindow, kAdvancedEditTypes, kAdvancedEditAdd},
      {kAdvancedEditWindow, kAdvancedEditAdd, kAdvancedEditTypes},  // back to the palette
      {kAdvancedEditWindow, kAdvancedEditSections, kAdvancedEditSections},
      {kAdvancedEditWindow, kAdvancedEditNote, kAdvancedEditNote},
  };
  for (const Case& c : cases) {
    plat::SetActiveGadget(c.focused);
    ASSERT_EQ(plat::ActiveGadget(c.window), c.focused);
    Return(c.window);
    EXPECT_EQ(plat::ActiveGadget(c.window), c.next) << "from " << c.focused;
  }
  const int sections = plat::CountGadgetItems(kAdvancedEditSections);
  Click(kAdvancedEditCancel);
  EXPECT_TRUE(plat::IsWindowHidden(kAdvancedEditWindow));
  EXPECT_GT(sections, 0);  // Return added nothing

  ASSERT_TRUE(plat::test::ClickGadgetItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report")));
  RunWaitingEvents();
  Click(kLayoutsEdit);
  ASSERT_TRUE(plat::IsWindow(kLayoutEditWindow) && !plat::IsWindowHidden(kLayoutEditWindow));
  plat::SetActiveGadget(kLayoutEditName);
  Return(kLayoutEditWindow);
  EXPECT_EQ(plat::ActiveGadget(kLayoutEditWindow), kLayoutEditName);
  EXPECT_FALSE(plat::IsWindowHidden(kLayoutEditWindow));
  Click(kLayoutEditCancel);
}

// A stand-in for the student edit window with the fields of its chain, one
// field outside it (the UPN) and its Return shortcut.
TEST_F(SettingsAndFields, ReturnInTheStudentEditorStopsOnOk) {
  constexpr int kForename = 781, kKnownAs = 782, kUpn = 784, kEmail = 789, kOk = 794;
  ASSERT_GE(plat::OpenWindow(kStudentEditWindow, 0, 0, 400, 300, "Student", 0, kMainWindow), 0);
  int y = 0;
  for (int field : {kForename, kKnownAs, kUpn, kEmail})
    ASSERT_GE(plat::StringGadget(field, 0, y += 30, 200, 25, ""), 0);
  ASSERT_GE(plat::ButtonGadget(kOk, 0, y + 30, 90, 25, "Ok"), 0);
  plat::AddKeyboardShortcut(kStudentEditWindow, plat::Key::kReturn, 0, kMenuStudentEditReturn);

  const std::pair<int, int> cases[] = {{kForename, kKnownAs}, {kEmail, kOk}, {kOk, kOk}, {kUpn, kUpn}};
  for (const auto& [focused, next] : cases) {
    plat::SetActiveGadget(focused);
    Return(kStudentEditWindow);
    EXPECT_EQ(plat::ActiveGadget(kStudentEditWindow), next) << "from " << focused;
  }
}

// Stand-ins for the clue window and the tutorial player with its Pause/Play
// button; the tour's clues are recorded.
TEST_F(SettingsAndFields, ShowTutorialStartsTheTourAndStopsItWhilePlaying) {
  std::vector<std::pair<int, int>> clues;
  core::TutorialPlayerServices tour;
  tour.showToolbarClue = [&clues](int step, int delta) {
    clues.emplace_back(step, delta);
    core::ToolbarTourStep += delta;
  };
  core::SetTutorialPlayerServices(tour);
  ASSERT_GE(plat::OpenWindow(kClueWindow, 0, 0, 300, 100, "Information", 0, kMainWindow), 0);
  ASSERT_GE(plat::OpenWindow(kTutorialPlayerWindow, 0, 0, 300, 40, "Tutorial", 0, kMainWindow), 0);
  ASSERT_GE(plat::ButtonGadget(core::ids::kTutorialPlayPauseButton, 0, 0, 90, 25, "Play", plat::GadgetFlag::kToggle),
            0);

  Menu(kMenuShowTutorial);
  EXPECT_EQ(mainwindow::ShowTutorialOption, 1);
  EXPECT_EQ(clues, (std::vector<std::pair<int, int>>{{-1, 1}}));

  // The tour plays: Pause/Play down and timer 4 running.
  core::TutorialPlaying = 1;
  plat::SetGadgetState(core::ids::kTutorialPlayPauseButton, 1);
  ASSERT_TRUE(plat::AddWindowTimer(kMainWindow, kTutorialTimer, 2000));
  Menu(kMenuShowTutorial);
  EXPECT_EQ(mainwindow::ShowTutorialOption, 0);
  EXPECT_EQ(core::TutorialPlaying, 0);
  EXPECT_EQ(plat::GetGadgetState(core::ids::kTutorialPlayPauseButton), 0);
  EXPECT_FALSE(plat::test::WindowTimerRunning(kMainWindow, kTutorialTimer));
  EXPECT_TRUE(plat::IsWindowHidden(kClueWindow));
  EXPECT_TRUE(plat::IsWindowHidden(kTutorialPlayerWindow));
  EXPECT_EQ(clues.size(), 1u);

  // On again: the tour starts from its first steps.
  Menu(kMenuShowTutorial);
  EXPECT_EQ(mainwindow::ShowTutorialOption, 1);
  EXPECT_EQ(clues, (std::vector<std::pair<int, int>>{{-1, 1}, {-1, 1}}));
  EXPECT_EQ(core::ToolbarTourStep, 1);
}

}  // namespace
