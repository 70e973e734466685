// The Student Manager and Student Assessment windows in the program as it is
// joined together, signed in to the local report server as the tutor of 7A:
// opened from the main toolbar, their grids drawn for the sample school,
// driven with the mouse (hover, scroll, clicks opening a report at a
// subject) and refreshed, the server's log of 'getstatus' the witness of the
// downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/date_text.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/student_array.h"
#include "editor/editor_driving.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "roster/assessment_grid.h"
#include "roster/ids.h"
#include "roster/student_manager.h"
#include "server/server_globals.h"
#include "support/seed_school_ids.h"
#include "writing/student_document.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using roster::ids::kAssessmentCanvas;
using roster::ids::kAssessmentHScroll;
using roster::ids::kAssessmentImportButton;
using roster::ids::kAssessmentRefreshButton;
using roster::ids::kAssessmentWindow;
using roster::ids::kManagerCanvas;
using roster::ids::kManagerHScroll;
using roster::ids::kManagerRefreshButton;
using roster::ids::kManagerVScroll;
using roster::ids::kStudentManagerWindow;
using plat::test::MouseAction;

constexpr int kManagerColumn = roster::kManagerColumnWidth;
constexpr int kAssessmentColumn = roster::kAssessmentColumnWidth;

// The subjects of a grid's column list, in order.
std::vector<std::int32_t> ColumnSubjects(std::string_view columns) {
  std::vector<std::int32_t> subjects;
  for (std::size_t at = 0; at < columns.size();) {
    const std::size_t bar = columns.find('|', at);
    const std::string_view entry = columns.substr(at, bar - at);
    subjects.push_back(std::stoi(std::string(entry.substr(entry.rfind('~') + 1))));
    at = bar + 1;
  }
  return subjects;
}

// The column index of a subject in a grid's column list, -1 without it.
int ColumnOf(std::string_view columns, std::int32_t subject) {
  const std::vector<std::int32_t> subjects = ColumnSubjects(columns);
  const auto found = std::find(subjects.begin(), subjects.end(), subject);
  return found == subjects.end() ? -1 : static_cast<int>(found - subjects.begin());
}

// The colour of one pixel of what a canvas shows.
plat::Colour CanvasPixel(int canvas, int x, int y) {
  const int image = plat::GrabCanvasImage(canvas, plat::kNewImage, x, y, 1, 1);
  const plat::Colour colour = plat::ImagePixel(image, 0, 0);
  plat::FreeImage(image);
  return colour;
}

// Whether the box of a canvas shows anything but white.
bool Painted(int canvas, int x, int y, int w, int h) {
  const int image = plat::GrabCanvasImage(canvas, plat::kNewImage, x, y, w, h);
  bool painted = false;
  for (int j = 0; j < h && !painted; ++j)
    for (int i = 0; i < w && !painted; ++i) painted = (plat::ImagePixel(image, i, j) & 0xFFFFFF) != 0xFFFFFF;
  plat::FreeImage(image);
  return painted;
}

// The pixels of a box of a canvas, for comparing two drawings.
std::vector<plat::Colour> Pixels(int canvas, int x, int y, int w, int h) {
  const int image = plat::GrabCanvasImage(canvas, plat::kNewImage, x, y, w, h);
  std::vector<plat::Colour> pixels;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) pixels.push_back(plat::ImagePixel(image, i, j));
  plat::FreeImage(image);
  return pixels;
}

bool Tinted(plat::Colour c, bool blue) {
  return blue ? plat::Blue(c) > plat::Red(c) + 40 : plat::Red(c) > plat::Blue(c) + 40;
}

class GridWindowsRun : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    server::NextStatusRefreshTime = 0;
    roster::ManagerPointer = {};
    roster::AssessmentPointer = {};
    Start();
    mainwindow_test::LoadIconList();
    messages_.Start();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    for (int window : {kStudentManagerWindow, kAssessmentWindow}) core::WindowBannerTable[window] = {};
    roster::StudentManagerVisible = 0;
    roster::AssessmentGridVisible = 0;
    core::GroupWritingMode = 0;
    SignedInTest::TearDown();
  }

  // A click on a button of the main toolbar, as the user clicks it.
  static void ClickToolbarButton(std::string_view name) {
    mainwindow::PaintMainToolbar(0, true);
    int x = -1;
    for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
      if (b.name == name) x = (b.left + b.right) / 2;
    ASSERT_GT(x, 0) << name;
    const int y = plat::GadgetHeight(mainwindow::ids::kMainToolbar) / 2;
    for (MouseAction action : {MouseAction::kMove, MouseAction::kLeftDown, MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, action, x, y));
    RunWaitingEvents();
    RunWaitingEvents();  // the posted menu event
  }
  static void Click(int gadget) {
    ASSERT_TRUE(plat::test::ClickGadget(gadget)) << gadget;
    RunWaitingEvents();
  }
  static void Mouse(int canvas, MouseAction action, int x, int y) {
    ASSERT_TRUE(plat::test::CanvasMouse(canvas, action, x, y));
    RunWaitingEvents();
  }
  static bool Shown(int window) { return plat::IsWindow(window) && !plat::IsWindowHidden(window); }
  static int RowY(int row) { return roster::kGridHeaderHeight + row * roster::kGridRowHeight; }
  static int RowOf(std::int32_t student) { return mainwindow_test::StudentRow(student); }
  int StatusRequests() const { return static_cast<int>(server_.RequestsFor("getstatus").size()); }

  mainwindow_test::Messages messages_;
};

TEST_F(GridWindowsRun, TheManagerShowsEachSubjectsStateAndWordsAndOpensAReportAtADoubleClickedCell) {
  const int before = StatusRequests();
  ClickToolbarButton("Manager");
  ASSERT_TRUE(Shown(kStudentManagerWindow));
  EXPECT_EQ(core::WindowBannerTable[kStudentManagerWindow].caption, "Pupil Manager");
  EXPECT_EQ(StatusRequests(), before + 1);  // the first opening downloads the statuses
  EXPECT_EQ(roster::StudentManagerVisible, 1);

  // Amelia's English is started (state 2, value 3) with its words counted;
  // a subject of her layout with no paragraph is empty (value 2, no words).
  const int amelia = RowOf(seed::kAmelia);
  ASSERT_GE(amelia, 0);
  const std::string& columns = core::ManagerSubjectColumns;
  const int english = ColumnOf(columns, seed::kEnglish);
  ASSERT_GE(english, 0) << columns;
  const std::string& row = core::StudentArray[static_cast<std::size_t>(amelia)].statusText;
  const roster::GridCellText cell = roster::FindGridCell(row, seed::kEnglish);
  ASSERT_TRUE(cell.found) << row;
  EXPECT_EQ(cell.first, "3");
  EXPECT_GT(std::stoi(std::string(cell.second)), 0);
  // A cell of hers without words (a subject with no paragraph: value 2, 0 words).
  int emptyColumn = -1;
  const std::vector<std::int32_t> subjects = ColumnSubjects(columns);
  for (std::size_t c = 0; emptyColumn < 0 && c < subjects.size(); ++c) {
    const roster::GridCellText other = roster::FindGridCell(row, subjects[c]);
    if (other.found && other.first == "2" && other.second == "0") emptyColumn = static_cast<int>(c);
  }

  // Both cells show an icon; the word count only where words were written,
  // and only while the view option is on.
  const int x = roster::kGridColumnsLeft + english * kManagerColumn;
  const int y = RowY(amelia);
  EXPECT_TRUE(Painted(kManagerCanvas, x + 5, y + 3, 20, 20));
  const std::vector<plat::Colour> withCount = Pixels(kManagerCanvas, x, y, kManagerColumn, roster::kGridRowHeight);
  ASSERT_GE(emptyColumn, 0) << row;
  const int ex = roster::kGridColumnsLeft + emptyColumn * kManagerColumn;
  EXPECT_TRUE(Painted(kManagerCanvas, ex + 5, y + 3, 20, 20));
  const std::vector<plat::Colour> empty = Pixels(kManagerCanvas, ex, y, kManagerColumn, roster::kGridRowHeight);
  core::Settings.ShowSubjectWordCount = 0;
  roster::DrawStudentManagerList(-1);
  EXPECT_NE(Pixels(kManagerCanvas, x, y, kManagerColumn, roster::kGridRowHeight), withCount);
  EXPECT_EQ(Pixels(kManagerCanvas, ex, y, kManagerColumn, roster::kGridRowHeight), empty);  // no count of 0
  core::Settings.ShowSubjectWordCount = 1;

  // The pointer over Oliver's English cell: his row and the column's header
  // tinted red, the current pupil's row blue.
  const int oliver = RowOf(seed::kOliver);
  ASSERT_GE(oliver, 0);
  core::CurrentStudentId = seed::kAmelia;
  Mouse(kManagerCanvas, MouseAction::kMove, x + 12, RowY(oliver) + 13);
  EXPECT_EQ(roster::ManagerPointer.hoverStudentId, seed::kOliver);
  EXPECT_EQ(roster::ManagerPointer.hoverSubjectId, seed::kEnglish);
  EXPECT_TRUE(Tinted(CanvasPixel(kManagerCanvas, 2, RowY(oliver) + 1), false));
  EXPECT_TRUE(Tinted(CanvasPixel(kManagerCanvas, 2, RowY(amelia) + 1), true));
  EXPECT_TRUE(Tinted(CanvasPixel(kManagerCanvas, x + 1, 2), false));

  // A single click opens nothing; a double click opens his report at English.
  Mouse(kManagerCanvas, MouseAction::kLeftDown, x + 12, RowY(oliver) + 13);
  Mouse(kManagerCanvas, MouseAction::kLeftUp, x + 12, RowY(oliver) + 13);
  EXPECT_EQ(core::CurrentStudentId, seed::kAmelia);
  core::CurrentSubjectName = "Mathematics";
  Mouse(kManagerCanvas, MouseAction::kLeftDoubleClick, x + 12, RowY(oliver) + 13);
  EXPECT_EQ(core::CurrentStudentId, seed::kOliver);
  EXPECT_EQ(core::CurrentSubjectId, seed::kEnglish);
  EXPECT_EQ(core::CurrentSubjectName, "English");
  EXPECT_EQ(core::StudentArray[static_cast<std::size_t>(oliver)].selected, 1);
  EXPECT_EQ(core::StudentArray[static_cast<std::size_t>(amelia)].selected, 0);
  mainwindow_test::RunTimers();
  EXPECT_EQ(writing::LastLoadedStudentId, seed::kOliver);
  EXPECT_NE(mainwindow_test::ReportBoxOf(seed::kEnglish), nullptr);

  // Over the header, above every row, the pointer names no pupil: a double
  // click there opens nobody's report.
  Mouse(kManagerCanvas, MouseAction::kMove, x + 12, 60);
  EXPECT_EQ(roster::ManagerPointer.hoverStudentId, 0);
  EXPECT_EQ(roster::ManagerPointer.hoverSubjectId, seed::kEnglish);
  core::CurrentStudentId = seed::kAmelia;
  Mouse(kManagerCanvas, MouseAction::kLeftDoubleClick, x + 12, 60);
  EXPECT_EQ(core::CurrentStudentId, seed::kAmelia);
}

TEST_F(GridWindowsRun, ScrollingTheManagerMovesTitlesAndCellsByAColumnAndARow) {
  ClickToolbarButton("Manager");
  ASSERT_TRUE(Shown(kStudentManagerWindow));
  ASSERT_GE(std::count(core::ManagerSubjectColumns.begin(), core::ManagerSubjectColumns.end(), '|'), 2);
  ASSERT_GE(core::StudentArrayCount, 2);
  const int x = roster::kGridColumnsLeft + kManagerColumn + 12;  // over the second column
  const int y = RowY(1) + 13;                                    // over the second row
  Mouse(kManagerCanvas, MouseAction::kMove, x, y);
  const std::int32_t second = roster::ManagerPointer.hoverSubjectId;
  EXPECT_EQ(roster::ManagerPointer.hoverStudentId, core::StudentArray[1].id);
  // The pointer over the names, below the rows: no tint in the header.
  Mouse(kManagerCanvas, MouseAction::kMove, 50, plat::GadgetHeight(kManagerCanvas) - 2);
  const auto titleOf = [](int column) {
    return Pixels(kManagerCanvas, roster::kGridColumnsLeft + column * kManagerColumn + 1, 0, kManagerColumn - 1,
                  roster::kGridHeaderHeight);
  };
  const std::vector<plat::Colour> secondTitle = titleOf(1);

  ASSERT_TRUE(plat::test::ChangeGadgetState(kManagerHScroll, 1));
  RunWaitingEvents();
  // The second column's title now stands where the first did.
  EXPECT_EQ(titleOf(0), secondTitle);
  Mouse(kManagerCanvas, MouseAction::kMove, x - kManagerColumn, y);
  EXPECT_EQ(roster::ManagerPointer.hoverSubjectId, second);

  ASSERT_TRUE(plat::test::ChangeGadgetState(kManagerVScroll, 1));
  RunWaitingEvents();
  Mouse(kManagerCanvas, MouseAction::kMove, x, RowY(0) + 13);
  EXPECT_EQ(roster::ManagerPointer.hoverStudentId, core::StudentArray[1].id);
}

TEST_F(GridWindowsRun, RefreshDownloadsOnlyOnceTheHalfHourHasPassedAndRebuildsBothGrids) {
  ClickToolbarButton("Manager");
  ClickToolbarButton("Assessment");
  ASSERT_TRUE(Shown(kStudentManagerWindow));
  ASSERT_TRUE(Shown(kAssessmentWindow));
  const int downloads = StatusRequests();
  EXPECT_EQ(downloads, 1);  // the second window uses the statuses the first fetched

  // Too soon: no download, the grid rebuilt from what is held.
  core::StudentArray[0].statusText.clear();
  Click(kManagerRefreshButton);
  EXPECT_EQ(StatusRequests(), downloads);
  EXPECT_FALSE(core::StudentArray[0].statusText.empty());
  const std::string at = core::FormatDateByMask("%hh:%ii:%ss", server::NextStatusRefreshTime);
  EXPECT_TRUE(messages_.Saw("There has been a recent refresh of this data, you can refresh at " + at + "..."))
      << (messages_.texts.empty() ? "" : messages_.texts.back());

  // Half an hour later: a refresh in either window downloads once and
  // rebuilds both grids.
  server::NextStatusRefreshTime = core::NowDateValue() - 1;
  core::StudentArray[0].statusText.clear();
  core::StudentArray[0].assessmentText.clear();
  const std::size_t shown = messages_.texts.size();
  Click(kAssessmentRefreshButton);
  EXPECT_EQ(StatusRequests(), downloads + 1);
  EXPECT_FALSE(core::StudentArray[0].statusText.empty());
  EXPECT_FALSE(core::StudentArray[0].assessmentText.empty());
  EXPECT_EQ(messages_.texts.size(), shown);
}

TEST_F(GridWindowsRun, TheAssessmentGridColoursJudgementsAndAClickOpensTheReportAtThatSubject) {
  ClickToolbarButton("Assessment");
  ASSERT_TRUE(Shown(kAssessmentWindow));
  EXPECT_EQ(core::WindowBannerTable[kAssessmentWindow].caption, "Pupil Assessment");
  EXPECT_FALSE(plat::test::IsGadgetShown(kAssessmentImportButton));  // the tutor is not the administrator
  EXPECT_EQ(roster::AssessmentGridVisible, 1);

  // Amelia's English: judgement 3 with its text, in style 1's green; Oliver's
  // English: judgement 1, red.
  const int amelia = RowOf(seed::kAmelia);
  const int oliver = RowOf(seed::kOliver);
  ASSERT_GE(amelia, 0);
  ASSERT_GE(oliver, 0);
  const int english = ColumnOf(roster::AssessmentColumnList, seed::kEnglish);
  ASSERT_GE(english, 0) << roster::AssessmentColumnList;
  const std::string& row = core::StudentArray[static_cast<std::size_t>(amelia)].assessmentText;
  EXPECT_NE(row.find("|1,3,Above expected|"), std::string::npos) << row;
  const int x = roster::kGridColumnsLeft + english * kAssessmentColumn;
  EXPECT_EQ(CanvasPixel(kAssessmentCanvas, x + 4, RowY(amelia) + 4) & 0xFFFFFF, plat::RGB(116, 170, 1) & 0xFFFFFF);
  EXPECT_EQ(CanvasPixel(kAssessmentCanvas, x + 2, RowY(amelia) + 2) & 0xFFFFFF, 0u);  // the outline
  EXPECT_EQ(CanvasPixel(kAssessmentCanvas, x + 4, RowY(oliver) + 4) & 0xFFFFFF, plat::RGB(242, 33, 33) & 0xFFFFFF);

  // The pointer over Oliver's English cell; a right click opens his report
  // at English.
  core::CurrentStudentId = seed::kAmelia;
  core::CurrentSubjectName = "Mathematics";
  Mouse(kAssessmentCanvas, MouseAction::kMove, x + 25, RowY(oliver) + 13);
  EXPECT_EQ(roster::AssessmentPointer.hoverStudentId, seed::kOliver);
  EXPECT_EQ(roster::AssessmentPointer.hoverSubjectId, seed::kEnglish);
  EXPECT_TRUE(Tinted(CanvasPixel(kAssessmentCanvas, 2, RowY(oliver) + 1), false));
  Mouse(kAssessmentCanvas, MouseAction::kRightDown, x + 25, RowY(oliver) + 13);
  Mouse(kAssessmentCanvas, MouseAction::kRightUp, x + 25, RowY(oliver) + 13);
  EXPECT_EQ(core::CurrentStudentId, seed::kOliver);
  EXPECT_EQ(core::CurrentSubjectName, "English");
  mainwindow_test::RunTimers();
  EXPECT_EQ(writing::LastLoadedStudentId, seed::kOliver);

  // In group writing a click changes nothing and says why.
  core::GroupWritingMode = 1;
  Mouse(kAssessmentCanvas, MouseAction::kMove, x + 25, RowY(amelia) + 13);
  Mouse(kAssessmentCanvas, MouseAction::kLeftDown, x + 25, RowY(amelia) + 13);
  Mouse(kAssessmentCanvas, MouseAction::kLeftUp, x + 25, RowY(amelia) + 13);
  EXPECT_EQ(core::CurrentStudentId, seed::kOliver);
  EXPECT_TRUE(messages_.Saw("You cannot alter assessment whilst in Tandemloom."));
  core::GroupWritingMode = 0;

  // A left click on Amelia's row opens hers.
  Mouse(kAssessmentCanvas, MouseAction::kLeftDown, x + 25, RowY(amelia) + 13);
  Mouse(kAssessmentCanvas, MouseAction::kLeftUp, x + 25, RowY(amelia) + 13);
  EXPECT_EQ(core::CurrentStudentId, seed::kAmelia);

  // Closed, the grid is neither built nor drawn: the pointer's moves find nothing.
  ASSERT_TRUE(plat::test::CloseWindowBox(kAssessmentWindow));
  RunWaitingEvents();
  EXPECT_EQ(roster::AssessmentGridVisible, 0);
  EXPECT_FALSE(Shown(kAssessmentWindow));
  roster::AssessmentPointer.hoverStudentId = 77;
  roster::AssessmentPointer.y = RowY(oliver) + 13;
  roster::DrawAssessmentGrid(-1);
  EXPECT_EQ(roster::AssessmentPointer.hoverStudentId, 77);
}

}  // namespace
