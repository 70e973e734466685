// The main window's student list in the program as it is joined together,
// signed in to the local report server: its sort menu, the Add and Edit
// buttons' refusals, the layout items of its pop-up menu, and attendance
// edited in place (button 13, field 16, keys typed into the cells), each
// request witnessed by the server's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "editor/editor_driving.h"
#include "mainwindow/ids.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "roster/ids.h"

namespace {

// Named here: other test files of this program see other rooms' copies of some ids.
using core::ids::kMessageNoButton;
using core::ids::kMessageYesButton;
using mainwindow::ids::kEditAttendanceButton;
using mainwindow::ids::kFormCombo;
using mainwindow::ids::kMainWindow;
using mainwindow::ids::kMenuFirstForcedLayout;
using mainwindow::ids::kMenuFirstSetLayout;
using mainwindow::ids::kMenuFormLayoutSetting;
using mainwindow::ids::kMenuSetAttendedForAll;
using mainwindow::ids::kMenuSetTotalForAll;
using mainwindow::ids::kMenuSortForename;
using mainwindow::ids::kMenuSortFormSurname;
using mainwindow::ids::kReportCombo;
using mainwindow::ids::kSortMenu;
using mainwindow::ids::kStudentListCanvas;
using mainwindow::ids::kStudentListEditor;
using mainwindow::ids::kStudentListMenu;
using mainwindow::ids::kStudentToolbar;
using plat::test::MouseAction;

// Attendance columns of the list.
constexpr int kAuthorisedColumn = 6;
// The column constants are zero-based indexes into mainwindow::StudentListColumns, so 8 is the
// ninth entry. TypeInCell checks them against the table's size before it uses them.
constexpr int kLateColumn = 8;
constexpr int kTotalColumn = 9;

// Gives a field of a request body as text whichever way it was sent: the number 7 and the string
// "7" both come out as "7". A missing key gives "<absent>", so a comparison fails with a readable
// value, and the lookup is made only for a key that is there.
std::string Member(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Reads a whole number held either as a JSON string or as a JSON number, so a check on a stored
// record doesn't depend on which of the two it is. Text that doesn't begin with a number makes
// std::stoll throw.
long long WireNumber(const reportserver::Json& value) {
  return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<long long>();
}

// Signed in as the form tutor (PupilLayoutsRun: as the administrator).
class PupilListRun : public admin_test::AdminSignedInTest {
 protected:
  // The account is chosen in the constructor because GoogleTest runs SetUp after it. A derived
  // fixture's constructor runs later still, which is how PupilLayoutsRun puts its own login in
  // place of this one.
  PupilListRun() { SignInAsTheTutor(); }
  void BeforeStart() override {
    mainwindow_test::LoadIconList();  // the toolbars' buttons grey their icons
  }
  // Both values are globals that outlive the fixture. A test that stops at a failed ASSERT in the
  // middle of editing, or while offline, would otherwise pass that state on to the next test.
  void TearDown() override {
    mainwindow::AttendanceEditing = 0;
    core::OfflineMode.store(0);
    AdminSignedInTest::TearDown();
  }

  // Copies the display names in list order, so that a list taken before a sort can still be
  // compared after it. StudentArrayCount sets the end of the listed rows.
  static std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < core::StudentArrayCount; ++i) names.push_back(core::StudentArray[std::size_t(i)].displayName);
    return names;
  }
  // Returns a reference to the live row, which changes as cells are typed in or the list is
  // sorted. Tests that need the earlier figures copy the record first, as in "const
  // core::StudentRecord a = Row(0)".
  static const core::StudentRecord& Row(int i) { return core::StudentArray[std::size_t(i)]; }

  // A failed ASSERT in this helper, as in the other void helpers, returns from the helper alone;
  // the test that called it goes on.
  static void Move(int x, int y) {
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kMove, x, y));
    RunWaitingEvents();
  }
  // Right-clicks the first row, with the pointer moved there before the press. Tests that mark
  // several rows include row 0 among them, so the click lands on a marked row.
  static void RightClickList() {
    const int y = mainwindow_test::StudentRowY(0);
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kMove, 60, y));
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kRightDown, 60, y));
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kRightUp, 60, y));
    RunWaitingEvents();
  }
  // Opens the menu with a right click of its own before choosing. An id found by ListItemNamed
  // comes from an earlier opening, so an item has to keep its id from one opening to the next.
  static void ChooseListItem(int item) {
    RightClickList();
    ASSERT_TRUE(plat::test::ChooseMenuItem(kStudentListMenu, item, kMainWindow)) << item;
    RunWaitingEvents();
  }
  // Reads the menu as it stands without opening it, so RightClickList has to come first. Entries
  // whose id is not above 0 are left out, which lets a test compare the result with an exact list
  // of ids.
  static std::vector<int> ListMenuItems() {
    std::vector<int> ids;
    for (const auto& item : plat::test::MenuItems(kStudentListMenu))
      if (item.item > 0) ids.push_back(item.item);
    return ids;
  }
  // A click on a button of the student toolbar (a button that opens a menu
  // only shows it).
  static void ClickStudentToolbarButton(std::string_view name) {
    // The toolbar is painted before its button table is searched, and the click goes to the middle
    // of the button found: edges at 40 and 80 give x = 60.
    mainwindow::PaintStudentToolbar(0, true);
    for (const mainwindow::ToolbarButton& b : mainwindow::StudentToolbarButtons.buttons) {
      if (b.name != name) continue;
      const int x = (b.left + b.right) / 2;
      const int y = plat::GadgetHeight(kStudentToolbar) / 2;
      ASSERT_TRUE(plat::test::CanvasMouse(kStudentToolbar, MouseAction::kMove, x, y));
      ASSERT_TRUE(plat::test::CanvasMouse(kStudentToolbar, MouseAction::kLeftDown, x, y));
      ASSERT_TRUE(plat::test::CanvasMouse(kStudentToolbar, MouseAction::kLeftUp, x, y));
      RunWaitingEvents();
      RunWaitingEvents();  // the menu event the button posted
      return;
    }
    ADD_FAILURE() << "no student toolbar button " << name;
  }
  // A name that isn't in the table gives false, just like a button that isn't greyed. The
  // attendance test first expects true for "Sort" while editing, which shows that the name is
  // found before it expects false.
  static bool StudentButtonGreyed(std::string_view name) {
    for (const mainwindow::ToolbarButton& b : mainwindow::StudentToolbarButtons.buttons)
      if (b.name == name) return b.greyed != 0;
    return false;
  }
  // Lets the message poller answer what is showing.
  static void LetMessagesAnswer() {
    // One answer can lead to another message, such as the question about saving followed by
    // "Attendance saved.", so pumping and event handling are repeated ten times. Answers have to
    // be queued with messages_.Answer before this is called.
    for (int i = 0; i < 10; ++i) {
      plat::test::Pump(30);
      RunWaitingEvents();
    }
  }

  // Attendance: the pointer over the cell of column k of row i, then the
  // cell's field typed over.
  static void TypeInCell(int row, int k, std::string_view text) {
    // The cast turns a negative index into a very large one, so this single comparison refuses
    // both ends of the range before the table is indexed.
    ASSERT_LT(std::size_t(k), mainwindow::StudentListColumns.size());
    const mainwindow::ListColumnPlace& column = mainwindow::StudentListColumns[std::size_t(k)];
    // The pointer goes to the middle of the cell, where a column with left 300 and width 50 gives
    // x = 325. Hovering is what brings up the edit field, so the next check has to pass before
    // anything is typed.
    Move(column.left + column.width / 2, mainwindow_test::StudentRowY(row));
    ASSERT_TRUE(plat::test::IsGadgetShown(kStudentListEditor)) << "row " << row << " column " << k;
    TypeOver(kStudentListEditor, text);
  }
  // The same button starts and ends editing. Ending with changes made raises the question about
  // saving, so a test queues its answer before the second call.
  static void ToggleAttendanceEditing() {
    ASSERT_TRUE(plat::test::ClickGadget(kEditAttendanceButton));
    RunWaitingEvents();
  }
  // The user makes the window wider and drags the splitter between the
  // student list and the editor until every attendance column shows.
  static void WidenTheList() {
    // The width is read before the resize and used for both steps. With a list 800 wide in a
    // window 1000 wide, the window becomes 1800 wide and the splitter goes to 860. The last check
    // reads StudentListWidth afresh, after the new layout.
    const int needed = mainwindow::StudentListWidth;  // every column as the list lays them out now
    plat::ResizeWindow(kMainWindow, -1, -1, plat::WindowWidth(kMainWindow) + needed,
                       std::max(plat::WindowHeight(kMainWindow), 700));
    RunWaitingEvents();
    ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kSidesSplitter, needed + 60));
    RunWaitingEvents();
    // The whole table, the Total column last.
    ASSERT_GE(plat::GadgetWidth(kStudentListCanvas), mainwindow::StudentListWidth);
  }
  // The item of the list's pop-up menu with this text.
  static int ListItemNamed(std::string_view text) {
    // The text must match exactly and the first match wins. Without a match the test is marked as
    // failed and -1 is returned, but the caller carries on.
    RightClickList();
    for (const auto& item : plat::test::MenuItems(kStudentListMenu))
      if (item.text == text) return item.item;
    ADD_FAILURE() << "no item " << text;
    return -1;
  }

  // Finds the student's document for the report period that is current at the time of the call, so
  // a test that changes the period must call this afterwards. A student with no document in that
  // period gives 0.
  std::int32_t DocumentOf(std::int32_t student) const {
    for (const auto& [key, document] : core::DocumentMap)
      if (document.student_id == student && document.report_id == core::CurrentReportId) return document.id;
    return 0;
  }
};

// --- Sorting ----------------------------------------------------------------

TEST_F(PupilListRun, TheSortMenuReordersTheListAndKeepsTheModeInThePersonalSettings) {
  ASSERT_EQ(core::Settings.StudentSortMode, 1);  // surname first, by surname
  const std::vector<std::string> bySurname = ListedNames();
  ClickStudentToolbarButton("Sort");
  ASSERT_TRUE(plat::test::ChooseMenuItem(kSortMenu, kMenuSortForename, kMainWindow));
  RunWaitingEvents();
  EXPECT_EQ(core::Settings.StudentSortMode, 0);
  const std::vector<std::string> byForename = ListedNames();
  ASSERT_EQ(byForename.size(), bySurname.size());
  EXPECT_EQ(byForename.front(), "Amelia Hartley");
  EXPECT_EQ(byForename.back(), "Theo Marchetti");
  // Plain string order is enough here because in this mode the display name begins with the
  // forename.
  EXPECT_TRUE(std::is_sorted(byForename.begin(), byForename.end()));

  // By form, surname first, over every form the teacher may see.
  ASSERT_TRUE(plat::test::ChangeGadgetState(kFormCombo, 0));
  RunWaitingEvents();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kSortMenu, kMenuSortFormSurname, kMainWindow));
  RunWaitingEvents();
  ASSERT_EQ(core::StudentArrayCount, 15);
  // The two names show that the form outranks the surname: Brannigan would come before Chowdhury
  // by surname alone, yet stands at row 8 because 7B follows 7A.
  EXPECT_EQ(Row(0).formName, "7A");
  EXPECT_EQ(Row(0).displayName, "Chowdhury, Rahim");
  EXPECT_EQ(Row(8).formName, "7B");
  EXPECT_EQ(Row(8).displayName, "Brannigan, Leo");

  // Kept: the stored file holds the mode a new start reads.
  const auto stored = core::ReadWholeFile(core::SettingsFilePath);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(std::string(stored->begin(), stored->end()).find("SortStudents = 11"), std::string::npos);
  // The mode in memory is set back to 1 first, so the 11 expected after LoadSettings can only have
  // come from the stored file.
  core::Settings.StudentSortMode = 1;
  core::LoadSettings();
  EXPECT_EQ(core::Settings.StudentSortMode, 11);
}

// --- Add and Edit -----------------------------------------------------------

TEST_F(PupilListRun, AddAndEditAreRefusedWithoutTheRightOrAStudent) {
  // The tutor may edit pupils but not add them.
  ClickStudentToolbarButton("Add");
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("You don't have access rights to add a pupil.")) << testing::PrintToString(messages_.texts);
  // The earlier texts are dropped so that the next check sees only what the Edit button causes.
  messages_.texts.clear();
  // The tutor has the right to edit, so it is the missing current student that is tested here. The
  // program answers this case with the same kind of access rights text.
  core::CurrentStudentId = 0;
  ClickStudentToolbarButton("Edit");
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("You don't have access rights to edit a pupil."));
  EXPECT_TRUE(Sent("uploadstudent").empty());
}

// --- Layouts ----------------------------------------------------------------

class PupilLayoutsRun : public PupilListRun {
 protected:
  // Runs after the base constructor has chosen the tutor and before SetUp, so the administrator's
  // login is the one used.
  PupilLayoutsRun() {
    login_ = server_test::kAdmin;
    password_ = server_test::kAdminPassword;
  }
  // The ids of the listed students' layouts as the server holds them.
  long long StoredLayout(std::int32_t student) const {
    // Reads the server's own record and not the program's copy, so a passing check means that the
    // change really arrived there.
    return WireNumber(server_.Record("students", student)["profile_id"]);
  }
  // Marks rows 0 and 2 (row 0 current).
  void SelectTwo() {
    mainwindow_test::ClickStudentRow(0);
    mainwindow_test::ClickStudentRow(2, plat::Modifier::kControl);
  }
};

TEST_F(PupilLayoutsRun, TheToolbarsEditAndAddOpenTheStudentEditor) {
  const auto shown = [] {
    return plat::IsWindow(roster::ids::kStudentEditWindow) && !plat::IsWindowHidden(roster::ids::kStudentEditWindow);
  };
  mainwindow_test::ClickStudentRow(0);
  const std::int32_t chosen = core::CurrentStudentId;
  ASSERT_GT(chosen, 0);
  ClickStudentToolbarButton("Edit");
  ASSERT_TRUE(shown());
  // The edit window keeps the pupil's id as data on the UPN field, which tells which pupil it was
  // opened for.
  EXPECT_EQ(plat::GetGadgetData(roster::ids::kStudentUpnField), chosen);
  EXPECT_FALSE(plat::GetGadgetText(roster::ids::kStudentForenameField).empty());
  ASSERT_TRUE(plat::test::ClickGadget(roster::ids::kStudentCancelButton));
  RunWaitingEvents();
  // The window must be gone before Add is clicked, or the next check that it is shown would prove
  // nothing about Add.
  ASSERT_FALSE(shown());
  ClickStudentToolbarButton("Add");
  ASSERT_TRUE(shown());
  // Edit has just filled this field for another pupil, so an empty text shows that Add starts from
  // a blank form.
  EXPECT_EQ(plat::GetGadgetText(roster::ids::kStudentForenameField), "");
  ASSERT_TRUE(plat::test::ClickGadget(roster::ids::kStudentCancelButton));
  RunWaitingEvents();
  EXPECT_TRUE(Sent("uploadstudent").empty());
}

TEST_F(PupilLayoutsRun, SetLayoutGivesTheSelectedStudentsTheShownLayoutAndTheFormSettingTakesItBack) {
  ASSERT_GE(core::StudentArrayCount, 3);
  SelectTwo();
  // The ids are taken before anything is sent, because later checks must follow the pupils and not
  // their rows, and the list is filled again after the upload.
  const std::int32_t first = Row(0).id;
  const std::int32_t third = Row(2).id;
  const std::int32_t second = Row(1).id;
  RightClickList();
  const std::vector<int> items = ListMenuItems();
  EXPECT_NE(std::find(items.begin(), items.end(), kMenuFormLayoutSetting), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), kMenuFirstForcedLayout), items.end());  // the current period

  messages_.Answer(kMessageYesButton);
  const int landscape = ListItemNamed("Landscape tracker");
  // The item ids fall into two ranges: layouts set on the pupil start at kMenuFirstSetLayout,
  // while those forced on old reports lie between kMenuFirstForcedLayout and that id. The range
  // shows which kind of item was offered.
  EXPECT_GE(landscape, kMenuFirstSetLayout);
  ChooseListItem(landscape);
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("set the pupil(s) to the Landscape tracker layout?"))
      << testing::PrintToString(messages_.texts);
  const auto sent = Sent("uploadstudent");
  // Two rows were marked, so two requests go out in list order. Row 1 between them was not marked
  // and keeps layout 0.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Member(sent[0], "old"), std::to_string(first));
  EXPECT_EQ(Member(sent[1], "old"), std::to_string(third));
  EXPECT_EQ(Member(sent[0], "profile"), "3");
  EXPECT_EQ(StoredLayout(first), 3);
  EXPECT_EQ(StoredLayout(third), 3);
  EXPECT_EQ(StoredLayout(second), 0);
  // Back from the server: the list shows the layout.
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    if (Row(i).id == first) EXPECT_EQ(Row(i).layoutName, "Landscape tracker");
  }

  // The form's setting again, for the current student only once nobody is marked.
  mainwindow_test::ClickStudentRow(0);
  messages_.Answer(kMessageYesButton);
  ChooseListItem(kMenuFormLayoutSetting);
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("set the pupil(s) to the form layout?")) << testing::PrintToString(messages_.texts);
  // The count includes the two earlier uploads: 2 + 1 = 3. The plain click on row 0 cleared the
  // other mark, so the third row's pupil keeps layout 3.
  ASSERT_EQ(Sent("uploadstudent").size(), 3u);
  EXPECT_EQ(StoredLayout(first), 0);
  EXPECT_EQ(StoredLayout(third), 3);
}

// Marks three rows and has the server refuse the middle one, so that what was done before the
// refusal can be told from what was given up after it.
TEST_F(PupilLayoutsRun, ARefusalPartWayStopsTheRunAndSaysHowManyWereDone) {
  mainwindow_test::ClickStudentRow(0);
  mainwindow_test::ClickStudentRow(1, plat::Modifier::kControl);
  mainwindow_test::ClickStudentRow(2, plat::Modifier::kControl);
  const std::int32_t refused = Row(1).id;
  // The refusal applies only to a request whose "old" field is this pupil's id, so the request for
  // row 0 still succeeds.
  server_.AddFault("uploadstudent",
                   reportserver::Fault::Refusal("That pupil is locked.").When("old", std::to_string(refused)));
  messages_.Answer(kMessageYesButton);
  ChooseListItem(ListItemNamed("Standard report"));
  LetMessagesAnswer();
  EXPECT_EQ(Sent("uploadstudent").size(), 2u);  // stopped at the refusal, nothing sent again
  EXPECT_EQ(StoredLayout(Row(0).id), 1);
  EXPECT_EQ(StoredLayout(refused), 0);
  // The refused pupil and the one never sent both count as skipped: of three marked, 1 is done and
  // 2 are skipped.
  EXPECT_TRUE(messages_.Saw("Unable to set the layout of every selected pupil: 1 done, 2 skipped."))
      << testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw("That pupil is locked."));
}

TEST_F(PupilLayoutsRun, APastPeriodForcesTheLayoutOfTheStudentsDocuments) {
  ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, 0));  // "Autumn interim 2024"
  RunWaitingEvents();
  // The document lookups below depend on the current period, and the last map check names report 1
  // outright, so the switch has to be confirmed first.
  ASSERT_EQ(core::CurrentReportId, 1);
  SelectTwo();
  const std::int32_t first = DocumentOf(Row(0).id);
  const std::int32_t third = DocumentOf(Row(2).id);
  // DocumentOf gives 0 for a pupil without a document, which would make the later comparisons with
  // the sent ids meaningless.
  ASSERT_GT(first, 0);
  RightClickList();
  const std::vector<int> items = ListMenuItems();
  EXPECT_EQ(std::find(items.begin(), items.end(), kMenuFormLayoutSetting), items.end());
  messages_.Answer(kMessageYesButton);
  const int interim = ListItemNamed("Interim & progress");
  EXPECT_GE(interim, kMenuFirstForcedLayout);
  EXPECT_LT(interim, kMenuFirstSetLayout);
  ChooseListItem(interim);
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("set the old pupil report to the Interim & progress layout?"))
      << testing::PrintToString(messages_.texts);
  const auto sent = Sent("updatedocument");
  // In a past period the layout belongs to the report, so the requests are updatedocument with
  // document ids. The final check confirms that no pupil record was uploaded.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Member(sent[0], "doc"), std::to_string(first));
  EXPECT_EQ(Member(sent[1], "doc"), std::to_string(third));
  EXPECT_EQ(Member(sent[0], "report"), "1");
  EXPECT_EQ(WireNumber(server_.Record("documents", first)["profile_id"]), 2);
  EXPECT_EQ(core::DocumentMap.at(core::DocumentKey(1, Row(0).id)).profile_id, 2);  // downloaded again
  EXPECT_TRUE(Sent("uploadstudent").empty());
}

// --- Attendance -------------------------------------------------------------

TEST_F(PupilListRun, AttendanceTypedInTheCellsIsSavedOneRequestPerChangedStudent) {
  // Cells are reached by moving the mouse to their middle, so each column has to lie within the
  // canvas before typing starts.
  WidenTheList();
  EXPECT_FALSE(plat::test::IsGadgetShown(kStudentListEditor));
  ToggleAttendanceEditing();
  ASSERT_EQ(mainwindow::AttendanceEditing, 1);
  EXPECT_TRUE(plat::IsGadgetDisabled(kReportCombo));
  EXPECT_TRUE(plat::IsGadgetDisabled(kFormCombo));
  EXPECT_TRUE(StudentButtonGreyed("Sort"));
  RightClickList();
  // While attendance is edited the pop-up menu holds exactly these two items, in this order; the
  // layout items are gone.
  EXPECT_EQ(ListMenuItems(), (std::vector<int>{kMenuSetAttendedForAll, kMenuSetTotalForAll}));

  // These are copies, so the figures from before the typing remain at hand for working out the
  // expected results.
  const core::StudentRecord a = Row(0);
  const core::StudentRecord b = Row(1);
  TypeInCell(0, kLateColumn, "7");
  EXPECT_EQ(Row(0).late, 7);
  // Authorised: unauthorised follows; a value past what the total allows is refused.
  const std::int32_t room = b.total - b.attended;
  // Unauthorised is what remains of the total: total - attended - authorised. With a total of 190
  // and 180 attended, room is 10, so typing 10 leaves 0, while typing 11 would give -1 and is
  // refused.
  TypeInCell(1, kAuthorisedColumn, std::to_string(room));
  EXPECT_EQ(Row(1).unauthorised, 0);
  // The log is emptied just before the refused entry, so a beep found afterwards belongs to that
  // entry.
  plat::test::ClearBeepLog();
  TypeInCell(1, kAuthorisedColumn, std::to_string(room + 1));
  EXPECT_EQ(Row(1).unauthorised, 0);  // never negative
  EXPECT_FALSE(plat::test::BeepLog().empty());
  // Changed and changed back: no change.
  TypeInCell(2, kTotalColumn, "400");
  // Row 2 is typed over twice and ends at its saved total, so it must add neither to the count of
  // changes nor to the requests.
  TypeInCell(2, kTotalColumn, std::to_string(Row(2).savedTotal));

  messages_.Answer(kMessageYesButton);
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  // Row 0's late figure is one change. Row 1 adds one only if it had unauthorised days, since
  // otherwise its authorised figure was equal to room already. The unauthorised figure that
  // follows from it is not counted separately, so the most is 2.
  const int changes = 1 + (b.unauthorised != 0 ? 1 : 0);
  EXPECT_TRUE(messages_.Saw("save " + std::to_string(changes) + " change(s) to attendance?"))
      << testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw("Attendance saved."));
  const auto sent = Sent("updatedocument");
  ASSERT_EQ(sent.size(), b.unauthorised != 0 ? 2u : 1u);
  EXPECT_EQ(Member(sent[0], "doc"), std::to_string(DocumentOf(a.id)));
  EXPECT_EQ(Member(sent[0], "late"), "7");
  // A request carries the pupil's untouched figures along with the changed one, so attended must
  // still be what it was before editing.
  EXPECT_EQ(Member(sent[0], "attended"), std::to_string(a.attended));
  EXPECT_EQ(WireNumber(server_.Record("documents", DocumentOf(a.id))["late"]), 7);
  EXPECT_EQ(mainwindow::AttendanceEditing, 0);
  EXPECT_FALSE(plat::IsGadgetDisabled(kReportCombo));
  EXPECT_FALSE(plat::IsGadgetDisabled(kFormCombo));
  EXPECT_FALSE(StudentButtonGreyed("Sort"));
  // The saved figure must also be in the program's own document map, not just in the server's
  // record and the list row.
  EXPECT_EQ(core::DocumentMap.at(core::DocumentKey(core::CurrentReportId, a.id)).late, 7);
}

// At the main window's first size the list is narrower than its columns:
// it scrolls sideways, and a figure typed over a column scrolled into view
// goes to that column.
TEST_F(PupilListRun, TheListScrollsSidewaysToAColumnOutOfView) {
  const int bar = mainwindow::ids::kStudentListSideScrollBar;
  const int canvas = plat::GadgetWidth(kStudentListCanvas);
  ASSERT_TRUE(plat::test::IsGadgetShown(bar));
  ASSERT_GT(mainwindow::StudentListWidth, canvas);
  // With the bar at its start this is the column's left edge, so the same number serves as the
  // scroll position that brings the column into view.
  const int late = mainwindow::StudentListColumns.at(kLateColumn).left;
  ASSERT_GE(late, canvas) << "out of view";
  ToggleAttendanceEditing();
  ASSERT_TRUE(plat::test::ChangeGadgetState(bar, late));
  RunWaitingEvents();
  // The place is read again because scrolling shifts each column's left edge; the value in late no
  // longer says where the column is drawn.
  const mainwindow::ListColumnPlace column = mainwindow::StudentListColumns.at(kLateColumn);
  EXPECT_GE(column.left, 0);
  EXPECT_LE(column.left + column.width, canvas);

  const core::StudentRecord a = Row(0);
  // Adding 3 to the figure held makes sure that the typed value is a change, whatever the sample
  // data holds.
  TypeInCell(0, kLateColumn, std::to_string(a.late + 3));
  EXPECT_EQ(plat::GadgetX(kStudentListEditor), column.left);
  EXPECT_EQ(plat::GadgetWidth(kStudentListEditor), column.width);
  EXPECT_EQ(Row(0).late, a.late + 3);
  // The neighbouring figure must stay as it was: a field placed without regard to the scrolling
  // could write to another column.
  EXPECT_EQ(Row(0).attended, a.attended);
  messages_.Answer(kMessageYesButton);
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  const auto sent = Sent("updatedocument");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "late"), std::to_string(a.late + 3));
}

TEST_F(PupilListRun, ARefusedStudentIsCountedWithTheServersReasonAndShowsWhatTheServerHolds) {
  WidenTheList();
  ToggleAttendanceEditing();
  const core::StudentRecord a = Row(0);
  const core::StudentRecord b = Row(1);
  // The fault is tied to the second pupil's document, so the requests before and after it go
  // through.
  server_.AddFault("updatedocument",
                   reportserver::Fault::Refusal("This report has been signed off.").When(
                       "doc", std::to_string(DocumentOf(b.id))));
  TypeInCell(0, kLateColumn, "9");
  TypeInCell(1, kLateColumn, "9");
  TypeInCell(2, kLateColumn, "9");
  messages_.Answer(kMessageYesButton);
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  // Unlike setting layouts, saving attendance goes on after a refusal: the third pupil is still
  // sent, and the refused one is not tried again.
  EXPECT_EQ(Sent("updatedocument").size(), 3u);  // each once
  EXPECT_FALSE(messages_.Saw("Attendance saved."));
  EXPECT_TRUE(messages_.Saw("The attendance of some pupils (1) could not be saved."))
      << testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw("This report has been signed off."));
  EXPECT_EQ(Row(0).late, 9);
  // The typed 9 is gone from the refused row, which shows the figure from before editing again, so
  // the list doesn't claim a value that the server turned down.
  EXPECT_EQ(Row(1).late, b.late);  // as the server holds it
  EXPECT_EQ(WireNumber(server_.Record("documents", DocumentOf(b.id))["late"]), b.late);
  EXPECT_EQ(WireNumber(server_.Record("documents", DocumentOf(a.id))["late"]), 9);
}

TEST_F(PupilListRun, SetForAllThenNoPutsEveryFigureBackAndNothingIsSent) {
  WidenTheList();
  ToggleAttendanceEditing();
  std::vector<std::int32_t> attended;
  for (int i = 0; i < core::StudentArrayCount; ++i) attended.push_back(Row(i).attended);
  // The answer is queued before the menu item asks for it. The text after the number is ignored,
  // so "30 days" sets 30.
  plat::test::AnswerNextInput("30 days");
  ChooseListItem(kMenuSetAttendedForAll);
  for (int i = 0; i < core::StudentArrayCount; ++i) EXPECT_EQ(Row(i).attended, 30);
  TypeInCell(0, kLateColumn, "12");
  messages_.Answer(kMessageNoButton);
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  // Changes are counted by figure and not by pupil: row 0 has both attended and late changed, so a
  // list of 8 pupils gives 8 + 1 = 9.
  EXPECT_TRUE(messages_.Saw("save " + std::to_string(core::StudentArrayCount + 1) + " change(s) to attendance?"))
      << testing::PrintToString(messages_.texts);
  for (int i = 0; i < core::StudentArrayCount; ++i) EXPECT_EQ(Row(i).attended, attended[std::size_t(i)]);
  EXPECT_TRUE(Sent("updatedocument").empty());

  // Editing again with nothing changed, offline: the report period combo
  // stays disabled after it.
  core::OfflineMode.store(1);
  // Editing is switched on and straight off again with nothing typed, which brings the message
  // about no changes instead of the question about saving.
  ToggleAttendanceEditing();
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  EXPECT_TRUE(messages_.Saw("No changes to attendance detected."));
  EXPECT_TRUE(plat::IsGadgetDisabled(kReportCombo));
  EXPECT_FALSE(plat::IsGadgetDisabled(kFormCombo));
  core::OfflineMode.store(0);
}

// A pupil who joined 7A after the reports were started has no report yet:
// the school adds the pupil, the teacher clears and refreshes the local data.
class NewcomerRun : public PupilListRun {
 protected:
  // The order matters: the base SetUp signs in before the pupil exists, the server then gains the
  // record, and the clear and refresh brings it into the local data. No document is added for the
  // pupil.
  void SetUp() override {
    PupilListRun::SetUp();
    newcomer_ = static_cast<std::int32_t>(server_.AddRecord(
        "students", {{"forename", "Nadia"}, {"surname", "Abbott"}, {"form_id", 1}, {"upn", "K823100001147"}}));
    messages_.Answer(kMessageYesButton);
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuClearAndRefresh,
                                           kMainWindow));
    RunWaitingEvents();
    LetMessagesAnswer();
    // Drops the requests made while signing in and refreshing, so the test counts only those it
    // causes itself.
    server_.ClearRequests();
  }
  std::int32_t newcomer_ = 0;
};

TEST_F(NewcomerRun, AStudentWithoutAReportIsSkippedAndCounted) {
  WidenTheList();
  // The newcomer is looked up by id, as the row depends on the sort order.
  int row = -1;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (Row(i).id == newcomer_) row = i;
  ASSERT_GE(row, 0) << "the newcomer is listed";
  ASSERT_EQ(DocumentOf(newcomer_), 0);
  // Picks a pupil who does have a report: row 0, or row 1 when the newcomer stands at row 0.
  const int other = row == 0 ? 1 : 0;
  ToggleAttendanceEditing();
  TypeInCell(row, kTotalColumn, "40");
  TypeInCell(other, kLateColumn, "11");
  messages_.Answer(kMessageYesButton);
  ToggleAttendanceEditing();
  LetMessagesAnswer();
  // Two pupils were changed but one request is sent: without a document id there is nothing to
  // update for the newcomer, and the other pupil is still saved.
  ASSERT_EQ(Sent("updatedocument").size(), 1u);
  EXPECT_EQ(Member(Sent("updatedocument")[0], "doc"), std::to_string(DocumentOf(Row(other).id)));
  EXPECT_TRUE(messages_.Saw("Some pupils (1) were skipped because their report has not been started yet."))
      << testing::PrintToString(messages_.texts);
  EXPECT_FALSE(messages_.Saw("Attendance saved."));
  EXPECT_EQ(Row(row).total, 40);  // kept in the list until it is rebuilt
}

TEST_F(PupilListRun, ADoubleClickBelowTheRowsOpensNoStudent) {
  const std::int32_t current = core::CurrentStudentId;
  // A current student other than 0 is needed, or the last check could not tell "left alone" from
  // "cleared".
  ASSERT_NE(current, 0);
  // The last row has index count - 1, so count + 1 leaves a whole empty row between: with 8
  // pupils, row 9 is used. The point must still be inside the canvas for the mouse to reach the
  // list.
  const int below = mainwindow_test::StudentRowY(core::StudentArrayCount + 1);
  ASSERT_LT(below, plat::GadgetHeight(kStudentListCanvas));
  Move(60, below);
  EXPECT_EQ(mainwindow::HoverStudentId, 0);
  // The full sequence of press, release and double click is sent, so neither the single click nor
  // the double click may choose a student here.
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kLeftDown, 60, below));
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kLeftUp, 60, below));
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kLeftDoubleClick, 60, below));
  RunWaitingEvents();
  EXPECT_EQ(mainwindow::HoverStudentId, 0);
  EXPECT_EQ(core::CurrentStudentId, current);
}

}  // namespace
