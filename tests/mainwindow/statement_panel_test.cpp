// The statement panel on real gadgets: drawing for a student, colours, the
// level buttons, the grades menu, double-click insertion, the list's pop-up
// menu and its favourites commands, the search commands, and the commands
// of the teacher's own bank files.
#include "mainwindow/statement_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/text_util.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "writing/editing_commands.h"
#include "writing/statement_banks.h"
#include "writing/statement_text.h"
#include "writing/writer_box.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Each line is a record letter, a tab and its text, and in an L line the text after "|" becomes
// the level button's tooltip. The tests count on this order: the heading is row 0 of the found
// statements, "E1" is row 1 and "M2" is row 2, both under "Level one".
constexpr std::string_view kArtBank =
    "T\tDrawing\r\n"
    "L\tLevel one|The first steps\r\n"
    "H\tAverage\r\n"
    "S\tE1 [He/She] draws from life.\r\n"
    "S\tM2 Shades [his/her] work with care.\r\n"
    "L\tLevel two\r\n"
    "S\tUses [subject] words.\r\n";

// Builds the real main window around one small bank and drives it through events. The core and
// writing modules keep their state in globals, so SetUp gives each test known values and TearDown
// clears the globals that a later test could trip over.
class StatementPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    core::StatementsFolder = folder_ / "statements";
    std::filesystem::create_directories(core::StatementsFolder);
    core::SettingsFilePath = folder_ / "personal.txt";
    core::Settings = core::PersonalSettings{};
    core::FavouritesText.clear();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    // The school's current period and the period being viewed are both 5, so statements may be
    // inserted. A test makes the viewed period a past one by lowering CurrentReportId to 4.
    core::SchoolDetails.report = 5;
    core::SubjectList.Clear();
    core::CurrentReportId = 5;
    core::CurrentSubjectName = "Art";
    core::CurrentStudentId = 1;  // the statements are shown for a student
    core::CurrentStudentGender = 0;
    core::CurrentStudentKnownAs = "Sam";
    writing::ResetStatementSearchState();
    writing::ResetBankList();
    writing::BankRecord art;
    art.name = art.sortName = art.fileName = "Art";
    art.text = std::string(kArtBank);
    writing::BankList.push_back(art);
    writing::BankNameList = {"Art"};
    writing::StatementBankList = {{"Art", "", 0}};
    writing::WriterBoxList.Clear();
    writing::CaretInEmptyText = 0;

    MainWindowSetup setup;
    setup.programTitle = "Veltrano";
    setup.programVersion = "2024.1";
    ASSERT_TRUE(BuildMainWindow(setup));
    // The handlers are cleared before the panel's own are installed, so that a test's events are
    // answered by the statement panel. The two hooks below let the writing code call back into the
    // panel for its layout and its search history.
    ClearLoopHandlers();
    InstallStatementPanelHandlers();
    writing::PanelHooks().layoutStatementPanel = LayoutStatementPanel;
    writing::PanelHooks().rememberSearch = RememberStatementSearch;
    // A fixed size keeps pixel positions predictable: YOfRow scans y from 0 to 299, and the
    // right-click test takes y = 290 as empty space below the rows.
    plat::ResizeGadget(kBankPanel, 0, 0, 400, 300);
    FillCurriculumBankCombo(kBankCombo, "Art", -1);
    // Start-up may have used requesters too. Emptying the log and the prepared answers here means
    // that what a test finds there came from its own commands.
    plat::test::ClearRequesterLog();
    plat::test::ClearRequesterAnswers();
  }
  void TearDown() override {
    writing::PanelHooks() = writing::StatementPanelHooks{};
    ClearLoopHandlers();
    // Menu 99 is the one the grades test creates. Freeing a fixed list of numbers covers whichever
    // menus a test happened to open.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 18, 19, 99}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    // The events are drained after the window is freed, so that nothing still queued for it
    // reaches the next test's window.
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    plat::test::ClearRequesterAnswers();
    core::CurrentStudentId = 0;
    writing::WriterBoxList.Clear();
    writing::ResetStatementSearchState();
    writing::ResetBankList();
    writing::StatementBankList.clear();
    core::StatementsFolder.clear();
    core::SettingsFilePath.clear();
    core::FavouritesText.clear();
    core::CurrentReportId = 0;
    core::CurrentSubjectName.clear();
  }

  // The test driver's mouse and click calls only queue events, so a test must call this before it
  // looks at their effect. The list is taken once: an event queued by one of these handlers is not
  // part of it.
  static void Dispatch() {
    for (const plat::Event& e : plat::test::TakeAllEvents()) DispatchEvent(e);
  }
  // Hands the menu event straight to the handlers without queueing it, so the command has finished
  // on return and no Dispatch is needed. The menu itself need not be open.
  static void Menu(int menu) {
    plat::Event e;
    e.kind = plat::EventKind::kMenu;
    e.window = kMainWindow;
    e.menu = menu;
    DispatchEvent(e);
  }
  // The mode flags are set before the statements are looked up, so that the lookup and the layout
  // that follows it work in Curriculum mode.
  static void ShowCurriculum() {
    writing::StatementPanel.curriculum = 1;
    writing::StatementPanel.favourites = 0;
    writing::ShowStatementsForSubject("Art", 1, "", 1);
  }
  // The first y of the list's canvas over row `row`; -1 when none is.
  static int YOfRow(int row) {
    // DrawStatementList draws the list and also returns the row under the given pointer position,
    // so the search works by drawing at one y after another. It leaves the hover bar on the row it
    // found, and a test that looks at pixels afterwards must redraw with the pointer at 0, 0. A
    // heading gives -1 and cannot be found this way.
    for (int y = 0; y < 300; ++y)
      if (DrawStatementList(0, y) == row) return y;
    return -1;
  }
  // Returns the picture's bytes, so that two drawings can be compared exactly without knowing what
  // they should look like.
  static std::string Png(const std::string& path) {
    EXPECT_TRUE(plat::test::RenderGadgetToPng(kStatementsCanvas, path));
    return mainwindow_test::ReadBytes(path);
  }
  // Whether any pixel of the canvas in rows y0 to y1 has the colour.
  static bool CanvasShows(plat::Colour colour, int y0, int y1) {
    // The match is exact in red, green and blue, so one pixel in the full colour is enough, while
    // blended edge pixels of the text do not count. Both loops stop at the first match, and
    // StopDrawing is reached either way.
    if (!plat::StartDrawing(plat::CanvasOutput(kStatementsCanvas))) return false;
    bool found = false;
    for (int y = y0; y <= y1 && !found; ++y)
      for (int x = 0; x < plat::OutputWidth() && !found; ++x) {
        const plat::Colour c = plat::Point(x, y);
        found = plat::Red(c) == plat::Red(colour) && plat::Green(c) == plat::Green(colour) &&
                plat::Blue(c) == plat::Blue(colour);
      }
    plat::StopDrawing();
    return found;
  }
  // Looks for a part of a title or text anywhere in the log, which keeps growing during a test.
  // Before checking that a message is absent, or that it appears again, the log has to be cleared.
  static bool LogHas(std::string_view text) {
    for (const auto& r : plat::test::RequesterLog())
      if (r.title.find(text) != std::string::npos || r.text.find(text) != std::string::npos) return true;
    return false;
  }

  mainwindow_test::TempFolder folder_;
};

TEST_F(StatementPanelTest, ListDrawsPlaceholdersFilledForBoyGirlAndNonBinary) {
  ShowCurriculum();
  // One heading and three statements: the found statements span both levels, although the list
  // shows the rows of one level at a time.
  ASSERT_EQ(writing::FoundStatements.count, 4);
  ASSERT_EQ(plat::GetGadgetText(kFirstStatementChoice), "Level one");
  EXPECT_EQ(plat::GetGadgetToolTip(kFirstStatementChoice), "The first steps");
  struct Case {
    std::int32_t gender;
    std::string first;
    std::string second;
  };
  const Case cases[] = {{0, "E1 He draws from life.", "M2 Shades his work with care."},
                        {1, "E1 She draws from life.", "M2 Shades her work with care."},
                        {2, "E1 They draws from life.", "M2 Shades their work with care."}};
  // The rows are overwritten directly, so each case compares two drawings: one where the panel
  // fills the placeholders for the student, and one where the words are already written out. The
  // texts keep "draws" even after "They", because only the bracketed part is replaced.
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    writing::FoundStatements.rows[1].text = "E1 [He/She] draws from life.";
    writing::FoundStatements.rows[2].text = "M2 Shades [his/her] work with care.";
    DrawStatementList(0, 0);
    const std::string filled = Png((folder_ / "filled.png").string());
    // The same rows written out for that student draw the same picture.
    writing::FoundStatements.rows[1].text = c.first;
    writing::FoundStatements.rows[2].text = c.second;
    DrawStatementList(0, 0);
    EXPECT_EQ(filled, Png((folder_ / "plain.png").string())) << c.gender;
    // A check on the check: with "She" in the row, the picture must differ for genders 0 and 2.
    // Without it, a list that drew nothing would pass the comparison above. For gender 1 this is
    // the correct text, so no difference is expected.
    writing::FoundStatements.rows[1].text = "E1 She draws from life.";
    DrawStatementList(0, 0);
    if (c.gender != 1) {
      EXPECT_NE(filled, Png((folder_ / "other.png").string())) << c.gender;
    }
  }
}

TEST_F(StatementPanelTest, HeadingAndLevelCodeColours) {
  ShowCurriculum();
  DrawStatementList(0, 0);
  // A y inside the first row. The heading's position is written as a number because YOfRow cannot
  // find a row that reports -1.
  const int heading = 4;
  const int first = YOfRow(1);
  const int second = YOfRow(2);
  ASSERT_GT(first, heading);
  ASSERT_GT(second, first);
  DrawStatementList(0, 0);  // no hover bar over the rows looked at
  EXPECT_TRUE(CanvasShows(plat::RGB(255, 255, 0), heading, first - 1));  // "Average"
  EXPECT_TRUE(CanvasShows(plat::RGB(32, 112, 48), first, second - 1));   // "E1 "
  EXPECT_FALSE(CanvasShows(plat::RGB(32, 112, 48), second, second + 20));
  EXPECT_TRUE(CanvasShows(plat::RGB(32, 48, 112), second, second + 20));  // "M2 "
  // The pointer over a statement blends the hover bar over it and gives its index.
  EXPECT_EQ(DrawStatementList(5, first), 1);
  EXPECT_EQ(DrawStatementList(5, heading), -1);
  // A move of the pointer over the list draws the bar (white under 0,128,255 at 96).
  DrawStatementList(0, 0);
  // Worked out per channel with weight 96 of 255: red is 255 x 159 / 255 = 159, green is (255 x
  // 159 + 128 x 96) / 255 = 207 rounded down, and blue stays 255.
  const plat::Colour blended = plat::RGB(159, 207, 255);
  // The colour must be absent before the move, or finding it afterwards would prove nothing about
  // the pointer.
  EXPECT_FALSE(CanvasShows(blended, first, first + 2));
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kMove, 200, first + 2);
  Dispatch();
  EXPECT_TRUE(CanvasShows(blended, first, first + 2));
}

// Every tab of every shipped bank lists exactly its own topic's statements:
// those under the level pressed, or all of the topic's when it has no
// levels. What the list shows is read through its drawing (the row under
// the top of the list at each scroll position).
TEST_F(StatementPanelTest, EveryShippedTopicListsItsOwnStatements) {
  struct Level {
    std::string caption;  // empty for a topic without levels
    std::vector<std::string> statements;
  };
  // An upper-case T line starts a curriculum topic and a lower-case t line a general one. The
  // panel shows the two kinds in separate modes, so they are compared in separate passes below.
  struct Topic {
    bool general = false;
    std::string title;
    std::vector<Level> levels;
  };
  const std::filesystem::path folder = std::filesystem::path(VELTRANO_SOURCE_DIR) / "resources" / "subjects";
  int files = 0;
  int tabs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    const std::optional<std::string> bytes = core::ReadWholeFile(entry.path());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    const std::optional<std::string> text = writing::DecodeBankText(*bytes, false);
    ASSERT_TRUE(text.has_value()) << entry.path();
    ++files;
    // The bank as a teacher reads it: its topics, their levels and the lines under each.
    std::vector<Topic> topics;
    writing::ForEachBankLine(*text, [&](const writing::BankLine& line) {
      const std::string_view whole = std::string_view(*text).substr(line.start, line.end - line.start);
      const std::size_t tab = whole.find('\t');
      // A line without a tab is no record and is skipped; returning true goes on to the next line.
      // Finding a tab also guarantees that the line has a first character for the switch to read.
      if (tab == std::string_view::npos) return true;
      const std::string body(whole.substr(tab + 1));
      switch (whole[0]) {
        case 'T':
        case 't': topics.push_back({whole[0] == 't', body, {}}); break;
        case 'L':
          if (!topics.empty()) topics.back().levels.push_back({core::GetTextField(body, 1, "|"), {}});
          break;
        case 'H':
        case 'S':
          if (topics.empty()) break;
          // Statements that come before any L line go into a level with an empty caption. The loop
          // over the buttons later takes that empty caption to mean that there is nothing to
          // press.
          if (topics.back().levels.empty()) topics.back().levels.push_back({});
          // A heading is drawn but not hovered: it is known by its place.
          topics.back().levels.back().statements.push_back(whole[0] == 'H' ? std::string("(heading)") : body);
          break;
        default: break;
      }
      return true;
    });
    ASSERT_FALSE(topics.empty()) << name;

    // Puts this bank in the place of the one before it. The remembered tab and level are cleared
    // too, because a caption left from the previous bank could otherwise decide which tab or level
    // is opened first.
    writing::ResetStatementSearchState();
    writing::ResetBankList();
    writing::BankRecord record;
    record.name = record.sortName = record.fileName = name;
    record.text = *text;
    writing::BankList.push_back(record);
    writing::BankNameList = {name};
    writing::StatementBankList = {{name, "", 0}};
    core::CurrentSubjectName = name;
    core::Settings.LastFolderTabText.clear();
    core::Settings.LastLevelText.clear();
    FillCurriculumBankCombo(kBankCombo, name, -1);
    for (const bool general : {false, true}) {
      writing::StatementPanel.curriculum = general ? 0 : 1;
      writing::StatementPanel.general = general ? 1 : 0;
      writing::StatementPanel.favourites = 0;
      writing::StatementPanel.search = 0;
      writing::ShowStatementsForSubject(name, 1, "", 1);
      LayoutStatementPanel();
      // A bank without one kind of topic shows the other: that pass is the other's.
      if ((writing::StatementPanel.general != 0) != general) continue;
      std::vector<const Topic*> shown;
      for (const Topic& topic : topics)
        if (topic.general == general) shown.push_back(&topic);
      ASSERT_EQ(plat::CountGadgetItems(kBankTabs), static_cast<int>(shown.size())) << name;
      for (std::size_t t = 0; t < shown.size(); ++t) {
        const Topic& topic = *shown[t];
        const std::string where = name + " > " + topic.title;
        ASSERT_EQ(plat::GetGadgetItemText(kBankTabs, static_cast<int>(t)), topic.title) << where;
        // A tab that is already selected, such as the one chosen by the layout, is left alone; the
        // others are changed through the driver and need Dispatch for the panel to list their
        // statements.
        if (plat::GetGadgetState(kBankTabs) != static_cast<int>(t)) {
          ASSERT_TRUE(plat::test::ChangeGadgetState(kBankTabs, static_cast<int>(t))) << where;
          Dispatch();
        }
        ++tabs;
        for (std::size_t j = 0; j < topic.levels.size(); ++j) {
          const Level& level = topic.levels[j];
          const int button = kFirstStatementChoice + static_cast<int>(j);
          EXPECT_EQ(plat::GetGadgetText(button), level.caption) << where;
          if (!level.caption.empty()) {
            ASSERT_TRUE(plat::test::ClickGadget(button)) << where;
            Dispatch();
          }
          std::vector<std::string> listed;
          DrawStatementList(0, 0);
          // The scroll bar's maximum is taken as the number of rows in the level. With the bar at
          // k, row k is the top one and y = 6 lies inside it, so stepping k from 0 reads the whole
          // list in order, even where it is taller than the canvas. The ASSERT catches a bar that
          // did not accept the position.
          const int rows = plat::GetGadgetAttribute(kStatementsScrollBar, plat::GadgetAttribute::kMaximum);
          for (int k = 0; k < rows; ++k) {
            plat::SetGadgetState(kStatementsScrollBar, k);
            ASSERT_EQ(plat::GetGadgetState(kStatementsScrollBar), k) << where;
            const int row = DrawStatementList(0, 6);
            listed.push_back(row < 0 ? std::string("(heading)")
                                     : writing::FoundStatements.rows[static_cast<std::size_t>(row)].text);
          }
          const std::vector<std::string>& expected = level.statements;
          EXPECT_EQ(listed, expected) << where << " / " << level.caption;
        }
      }
    }
  }
  // Lower bounds, so that an empty folder or banks without topics cannot let the test pass by
  // never entering the loops.
  EXPECT_GE(files, 10);
  EXPECT_GE(tabs, 30);
}

TEST_F(StatementPanelTest, LevelButtonsWrapOntoFurtherRows) {
  std::string bank = "T\tMany\r";
  // Captions this long cannot share one row of a panel 300 wide, so the 21 buttons have to wrap
  // several times.
  for (int j = 0; j < 21; ++j) bank += "L\tA rather long level " + std::to_string(j) + "\rS\tStatement.\r";
  writing::BankList.back().text = bank;
  ShowCurriculum();
  plat::ResizeGadget(kBankPanel, 0, 0, 300, 400);
  LayoutStatementPanel();
  int rows = 0;
  // Starting at -1 makes the first button count as a new row. Each change of y after that is a new
  // row too, and its first button must stand at the left margin of 4.
  int lastY = -1;
  for (int j = 0; j < 21; ++j) {
    const int b = kFirstStatementChoice + j;
    EXPECT_LE(plat::GadgetX(b) + plat::GadgetWidth(b), 300) << j;
    if (plat::GadgetY(b) != lastY) {
      EXPECT_EQ(plat::GadgetX(b), 4) << j;
      lastY = plat::GadgetY(b);
      ++rows;
    }
  }
  EXPECT_GT(rows, 2);
  // The buttons' container must be tall enough for the last row, and the list must start exactly
  // where the container ends, or the two would overlap or leave a gap.
  const int top = plat::GadgetY(kChoiceButtons);
  EXPECT_EQ(plat::GadgetY(kStatementsCanvas), top + plat::GadgetHeight(kChoiceButtons));
  EXPECT_GE(plat::GadgetHeight(kChoiceButtons), lastY + plat::GadgetHeight(kFirstStatementChoice + 20));
}

TEST_F(StatementPanelTest, GradesMenuStopsAt121Items) {
  // The grade scales are a global table that SetUp does not reset, so the test works on it and
  // puts this copy back at the end.
  const auto saved = core::GradeScaleTable;
  for (auto& scale : core::GradeScaleTable) scale = core::GradeScaleRecord{};
  std::string fifteen;
  for (int k = 1; k <= 15; ++k) fifteen += (k > 1 ? "," : "") + std::string("G") + std::to_string(k);
  core::GradeScaleTable[0] = {1, "Effort", "$"};   // one item
  core::GradeScaleTable[1] = {0, "Off", "A,B"};    // disabled
  core::GradeScaleTable[2] = {1, "Blank", "  "};   // nothing to offer
  // Eight scales, each giving 16 items: "- - -" and 15 grades. With the single item of "Effort"
  // that would be 1 + 8 x 16 = 129, which is more than the menu takes. The leading ";" is expected
  // to be missing from the title shown.
  for (int s = 3; s < 11; ++s) core::GradeScaleTable[static_cast<std::size_t>(s)] = {1, ";Scale", fifteen};
  plat::CreatePopupMenu(99);
  EXPECT_EQ(BuildGradesMenu(99), 121);
  std::vector<int> ids;
  // Titles carry a negative item number and are left out. The remaining numbers run from 435 to
  // 555, and item 435 + n is described by GradeMenuMap[n].
  for (const auto& item : plat::test::MenuItems(99))
    if (item.item >= 0) ids.push_back(item.item);
  ASSERT_EQ(ids.size(), 121u);
  EXPECT_EQ(ids.front(), 435);
  EXPECT_EQ(ids.back(), 555);
  EXPECT_EQ(GradeMenuMap[0].scale, 0);
  // The "$" scale has no grades to count, so its item is marked with grade -1. In a listed scale
  // grade 0 is "- - -" and the grades themselves start at 1.
  EXPECT_EQ(GradeMenuMap[0].grade, -1);
  EXPECT_EQ(GradeMenuMap[1].scale, 3);
  EXPECT_EQ(GradeMenuMap[1].grade, 0);
  // 1 + 7 x 16 items before the eighth scale, which gets "- - -" and seven grades.
  EXPECT_EQ(GradeMenuMap[120].scale, 10);
  EXPECT_EQ(GradeMenuMap[120].grade, 7);
  bool titled = false;
  for (const auto& item : plat::test::MenuItems(99)) titled |= item.item < 0 && item.text == "Scale";
  EXPECT_TRUE(titled);
  core::GradeScaleTable = saved;
}

TEST_F(StatementPanelTest, DoubleClickInsertsOnlyInTheCurrentPeriod) {
  writing::WriterBox box;
  box.type = writing::BoxReportText;
  box.active = 1;
  box.text = "Good work. ";
  // "Good work. " is 11 characters long, so the caret stands at its end with nothing selected, and
  // an inserted statement is appended without replacing any text.
  box.caret = box.selection_start = box.selection_end = 11;
  writing::WriterBoxList.Add(box);
  ShowCurriculum();
  const int y = YOfRow(1);
  ASSERT_GE(y, 0);
  writing::CaretInEmptyText = 1;
  core::SchoolDetails.twospaces = 0;
  core::CurrentReportId = 4;  // a past period
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kLeftDoubleClick, 40, y);
  Dispatch();
  EXPECT_EQ(writing::WriterBoxList.begin()->text, "Good work. ");
  core::CurrentReportId = 5;
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kLeftDoubleClick, 40, y);
  Dispatch();
  // The level code "E1 " is left out of the inserted text, while the placeholder goes in unfilled.
  // One space follows the statement, with twospaces set to 0.
  EXPECT_EQ(writing::WriterBoxList.begin()->text, "Good work. [He/She] draws from life. ");
  EXPECT_EQ(writing::CaretInEmptyText, 0);
}

TEST_F(StatementPanelTest, RightClickMenusAndFavouritesCommands) {
  ShowCurriculum();
  // Empty space in Curriculum mode: no menu.
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightDown, 40, 290);
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightUp, 40, 290);
  Dispatch();
  EXPECT_FALSE(plat::IsMenu(kStatementListMenu));

  const int y = YOfRow(1);
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightDown, 40, y);
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightUp, 40, y);
  Dispatch();
  ASSERT_TRUE(plat::IsMenu(kStatementListMenu));
  std::vector<int> items;
  for (const auto& item : plat::test::MenuItems(kStatementListMenu)) items.push_back(item.item);
  // The items from kMenuFirstStatementFavourite on each stand for a favourites level; the second
  // of them, at + 1, is "Excellent".
  EXPECT_NE(std::find(items.begin(), items.end(), kMenuFirstStatementFavourite + 1), items.end());
  Menu(kMenuFirstStatementFavourite + 1);  // "New excellent statement"
  // A favourite is filed under its subject and the chosen level in the same T, L, S form as a
  // bank, with lines ended by a carriage return. It keeps the level code and the placeholders as
  // the bank has them.
  EXPECT_NE(core::FavouritesText.find("T\tArt\rL\tExcellent\rS\tE1 [He/She] draws from life.\r"), std::string::npos)
      << core::FavouritesText;

  // The favourites shown: the statement's menu deletes it.
  writing::StatementPanel.favourites = 1;
  writing::StatementPanel.curriculum = 0;
  writing::SearchStatements("*favourites", 1, "Art", 1, 0);
  LayoutStatementPanel();
  bool shown = false;
  for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i)
    shown |= writing::FoundStatements.rows[static_cast<std::size_t>(i)].text == "E1 [He/She] draws from life.";
  ASSERT_TRUE(shown);
  // The index of the first row that is not a heading, since a heading gives no row under the
  // pointer and YOfRow could not find it.
  const int row = [] {
    for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i)
      if (writing::FoundStatements.rows[static_cast<std::size_t>(i)].heading == 0) return i;
    return -1;
  }();
  // Excellent is the level shown when remembered.
  core::Settings.LastFavouriteText = "Excellent";
  LayoutStatementPanel();
  const int fy = YOfRow(row);
  ASSERT_GE(fy, 0);
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightDown, 40, fy);
  plat::test::CanvasMouse(kStatementsCanvas, plat::test::MouseAction::kRightUp, 40, fy);
  Dispatch();
  items.clear();
  for (const auto& item : plat::test::MenuItems(kStatementListMenu)) items.push_back(item.item);
  EXPECT_NE(std::find(items.begin(), items.end(), kMenuDeleteFavourite), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), kMenuExportFavourites), items.end());

  // Export then import through the folder chooser round-trips the text.
  const std::string before = core::FavouritesText;
  // The answer has to be prepared before the command, because the folder chooser is asked while
  // Menu is still running.
  plat::test::AnswerNextPath((folder_ / "out").string());
  std::filesystem::create_directories(folder_ / "out");
  Menu(kMenuExportFavourites);
  EXPECT_EQ(mainwindow_test::ReadBytes(folder_ / "out" / "favourites.txt"), before);
  EXPECT_TRUE(LogHas("Favourites exported."));

  // The event carries no statement, only the command's number, so what is deleted depends on the
  // right-click made above. Without that click the command would have no favourite to act on.
  Menu(kMenuDeleteFavourite);
  EXPECT_EQ(core::FavouritesText.find("draws from life"), std::string::npos);

  // Importing asks for confirmation and then for a folder, so both answers are prepared. Getting
  // the deleted statement back shows that the text came from the file and not from memory.
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  plat::test::AnswerNextPath((folder_ / "out").string());
  Menu(kMenuImportFavourites);
  EXPECT_EQ(core::FavouritesText, before);
  EXPECT_TRUE(LogHas("Favourites imported."));

  // A bare root is refused; an export that cannot be written is reported.
  plat::test::ClearRequesterLog();
  plat::test::AnswerNextPath("/");
  Menu(kMenuExportFavourites);
  EXPECT_TRUE(LogHas("Invalid location!"));
  plat::test::ClearRequesterLog();
  std::vector<std::string> failures;
  // The handler refers to the local list of failures, so it is removed as soon as the export has
  // run. The folder does not exist, so the file cannot be created: exactly one failure is expected
  // and no success message.
  core::SetFileFailureHandler([&](const std::string& m) { failures.push_back(m); });
  plat::test::AnswerNextPath((folder_ / "missing" / "deeper").string());
  Menu(kMenuExportFavourites);
  core::SetFileFailureHandler(nullptr);
  EXPECT_FALSE(LogHas("Favourites exported."));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Unable to export favourites"), std::string::npos);
}

TEST_F(StatementPanelTest, SearchCommandsAndHistory) {
  ShowCurriculum();
  // The Search button with an empty field explains; Return only beeps.
  plat::SetGadgetText(kSearchField, "   ");
  Menu(kMenuSearchStatements);
  EXPECT_TRUE(plat::test::RequesterLog().empty());
  EXPECT_EQ(writing::FoundStatements.count, 4);
  plat::Event click;
  click.kind = plat::EventKind::kGadget;
  click.window = kMainWindow;
  click.gadget = kSearchButton;
  DispatchEvent(click);
  EXPECT_TRUE(LogHas("Nothing to search for."));

  // The spaces around the word are trimmed before searching, as the history entry "care" shows. Of
  // the bank's statements just the "M2" one contains the word.
  plat::SetGadgetText(kSearchField, " care ");
  Menu(kMenuSearchStatements);
  EXPECT_EQ(writing::FoundStatements.count, 1);
  EXPECT_EQ(plat::GetGadgetState(kSearchButton), 1);
  EXPECT_EQ(plat::GetGadgetState(kCurriculumToggle), 0);
  EXPECT_EQ(plat::test::GadgetItems(kSearchHistoryList), std::vector<std::string>{"care"});

  // Nothing selected: "Delete" changes nothing, so nothing is written at shutdown.
  core::SearchHistoryChanged = 0;
  plat::SetGadgetState(kSearchHistoryList, -1);
  Menu(kMenuDeletePastSearch);
  EXPECT_EQ(core::SearchHistoryChanged, 0);
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  Menu(kMenuDeleteAllPastSearches);
  EXPECT_EQ(plat::test::GadgetItems(kSearchHistoryList).size(), 1u);
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  Menu(kMenuDeleteAllPastSearches);
  EXPECT_TRUE(plat::test::GadgetItems(kSearchHistoryList).empty());
  EXPECT_EQ(core::SearchHistoryChanged, 1);
}

// A ".ers" bank file of another product, stored unpacked, with these records.
std::string ErsFile(const std::vector<std::tuple<bool, std::uint8_t, std::string>>& records) {
  // The data part starts with the number of records in four bytes. Each record is a 14-byte head,
  // with the kind in byte 1 and a 0 in byte 13 for a statement or 1 for anything else, and then
  // the text with a closing zero byte.
  std::string data(4, '\0');
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    // Lowest byte first: the value 3 is stored as 3, 0, 0, 0.
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(data, 0, static_cast<std::uint32_t>(records.size()));
  for (const auto& [statement, kind, text] : records) {
    std::string record(14, '\0');
    record[1] = static_cast<char>(kind);
    record[13] = statement ? 0 : 1;
    // Adding '\0' as a character really appends a zero byte, so the string's length counts it.
    // "!Forces|note" therefore takes 14 + 12 + 1 = 27 bytes.
    data += record + text + '\0';
  }
  std::string file(24, '\0');
  put32(file, 4, 0);
  put32(file, 12, static_cast<std::uint32_t>(data.size()));
  put32(file, 16, 0);
  return file + data;
}

TEST_F(StatementPanelTest, ImportAndDeleteTheTeachersBanks) {
  const auto product = folder_ / "chosen" / "user subjects";
  mainwindow_test::WriteBytes(product / "Science.ers",
                              ErsFile({{false, 0, "!Forces|note"},
                                       {false, 1, "~Year 5|extra"},
                                       {true, 0, "1) [he/she] works hard"}}));
  // The product's folder is chosen; its "user subjects" folder is read.
  plat::test::AnswerNextPath((folder_ / "chosen").string());
  Menu(kMenuImportHaldruneBanks);
  const auto made = core::StatementsFolder / "Science _Haldrune-.txt";
  ASSERT_TRUE(std::filesystem::exists(made));
  // The conversion drops the leading "!", "~" and "1) " and everything from "|" on, and turns
  // [he/she] into the capitalised form that the panel fills in.
  EXPECT_NE(mainwindow_test::ReadBytes(made).find("T\tForces\r\nL\tYear 5\r\nS\t[He/She] works hard\r\n"),
            std::string::npos);
  EXPECT_TRUE(LogHas("1 Statement bank(s) were copied."));
  EXPECT_TRUE(LogHas("user subjects"));  // the folder read is named

  plat::test::ClearRequesterLog();
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  Menu(kMenuDeleteCustomBanks);
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(LogHas("1 Statement bank(s) were deleted."));
  plat::test::ClearRequesterLog();
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  // The first run removed the one file there was, so this run has nothing to delete and must say
  // so.
  Menu(kMenuDeleteCustomBanks);
  EXPECT_TRUE(LogHas("No statement banks found!"));
}

TEST_F(StatementPanelTest, StatementBanksWindowListsTheSchoolsBanks) {
  core::SchoolDetails.banks = "Art|Our own notes\rGeography\r";
  OpenStatementBanksWindow(kMainWindow);
  ASSERT_TRUE(plat::IsWindow(kStatementBanksWindow));
  // One column: the note of "Art" is its second field, which the column does not show.
  EXPECT_EQ(plat::test::GadgetItems(kBanksIncludedList), (std::vector<std::string>{"Art", "Geography"}));
  const auto noted = static_cast<plat::Colour>(plat::GetGadgetItemColour(kBanksIncludedList, 0, plat::ColourKind::kFront));
  EXPECT_EQ(plat::Green(noted), 112);  // a bank with a note
  // The available banks come from BankNameList, where SetUp put "Art" alone. Being included does
  // not take a bank off this list, and "Geography" is missing from it because no such bank is
  // loaded.
  EXPECT_EQ(plat::test::GadgetItems(kBanksAvailableList), std::vector<std::string>{"Art"});
  EXPECT_TRUE(plat::IsGadgetHidden(kBanksCombineButton));
  EXPECT_EQ(plat::GetWindowData(kStatementBanksWindow), kMainWindow);
  // TearDown frees just the main window, so this one has to be freed here.
  plat::FreeWindow(kStatementBanksWindow);
}

TEST_F(StatementPanelTest, PanelCommandsSwapAndGiveBackTheArrangement) {
  // The arrangement is a global that SetUp leaves alone, so the test sets its starting value
  // itself. The second swap returns it to 0, which also leaves it in order for later tests.
  PanelsSwapped = 0;
  Menu(kMenuSwapPanels);
  EXPECT_EQ(PanelsSwapped, 1);
  EXPECT_EQ(plat::GetGadgetAttribute(kSidesSplitter, plat::GadgetAttribute::kFirstGadget), kBankPanel);
  EXPECT_EQ(plat::GetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kSecondGadget), kStudentSide);
  Menu(kMenuSwapPanels);
  EXPECT_EQ(PanelsSwapped, 0);
  EXPECT_EQ(plat::GetGadgetAttribute(kSidesSplitter, plat::GadgetAttribute::kFirstGadget), kStudentSide);
  EXPECT_EQ(plat::GetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kSecondGadget), kBankPanel);

  AdvancedButtonEnabled = 0;
  Menu(kMenuEnableAdvanced);
  EXPECT_EQ(AdvancedButtonEnabled, 1);
  Menu(kMenuEnableAdvanced);
  EXPECT_EQ(AdvancedButtonEnabled, 0);
}

}  // namespace
