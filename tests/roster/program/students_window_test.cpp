// The Students window and the student editor in the program as it is joined
// together, signed in to the local report server: opened from the Admin
// menu and the pupil list, filled in with the keyboard and the mouse, their
// requests witnessed by the server's log of 'uploadstudent',
// 'deletestudent' and 'markinactive', and the students coming back with the
// next download.
#include "roster/students_window_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/images_requester.h"
#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/server_value.h"
#include "core/terminology.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/image_store.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "roster/ids.h"
#include "roster/students_window.h"
#include "support/seed_school_ids.h"
#include "writing/placeholders.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using roster::ids::kPortraitBox;
using roster::ids::kPortraitButton;
using roster::ids::kStudentCancelButton;
using roster::ids::kStudentEditWindow;
using roster::ids::kStudentFormCombo;
using roster::ids::kStudentForenameField;
using roster::ids::kStudentHintLine;
using roster::ids::kStudentKnownAsField;
using roster::ids::kStudentOkButton;
using roster::ids::kStudentPronounCombo;
using roster::ids::kStudentsAddButton;
using roster::ids::kStudentsDeleteButton;
using roster::ids::kStudentsEditButton;
using roster::ids::kStudentsForceMenu;
using roster::ids::kStudentsInactiveFormCombo;
using roster::ids::kStudentsList;
using roster::ids::kStudentsMarkInactiveButton;
using roster::ids::kStudentSurnameField;
using roster::ids::kStudentsWindow;
using roster::ids::kStudentUpnField;
using roster::ids::kStudentYearCombo;
using mainwindow::ids::kMainWindow;

// The tests queue these answers with messages_.Answer before the click or menu choice that raises
// the question. Two queued answers are used up in the order they were queued.
constexpr int kStudentsYes = core::ids::kMessageYesButton;
constexpr int kStudentsNo = core::ids::kMessageNoButton;
// Expected front colour of the form column for a student without a form, who shows "- - -" there.
// A student in a form must not have it.
constexpr int kStudentsDarkRed = plat::RgbColour(160, 0, 0);

// Gives the member as plain text whichever JSON type carried it: the string "3" and the number 3
// both come back as 3, so the tests need not care which was sent. "<absent>" keeps a member that
// was left out apart from one sent empty.
std::string StudentMemberSent(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A small portrait picture saved as a PNG file, to be dropped.
void WritePortraitFile(const std::filesystem::path& file) {
  const int picture = plat::CreateImage(plat::kNewImage, 115, 141, 24, plat::RGB(200, 210, 220));
  // The drawing is closed only if it was started. If it could not start, the plain background is
  // still saved as a picture.
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::Box(30, 30, 50, 60, plat::RGB(90, 60, 40));
    plat::StopDrawing();
  }
  // An ASSERT_ macro returns from the function it stands in, without a value, so a helper using
  // one has to be void. A failure here is recorded against the test but ends only this helper; the
  // calling test runs on.
  ASSERT_TRUE(plat::SaveImage(picture, file.string(), plat::ImageFormat::kPng));
  plat::FreeImage(picture);
}

// Gives nullptr when no student has the UPN. It suits a student just added, whose id is not known
// to the test. The tests look a student up again after a request instead of holding on to an
// earlier pointer, because the records come back with the next download.
const core::StudentRecord* RosterStudentByUpn(std::string_view upn) {
  return core::StudentList.FindKeep([&](const core::StudentRecord& s) { return s.upn == upn; });
}
// Same search by id. A nullptr here is how the tests recognise that a deleted student is gone from
// the downloaded list.
const core::StudentRecord* RosterStudentById(std::int32_t id) {
  return core::StudentList.FindKeep([&](const core::StudentRecord& s) { return s.id == id; });
}

// Fixture for the Students window tests. Its helpers drive the real gadgets and then run the
// waiting events, since the window's handlers act in the main loop and a check made before that
// pass would read the old state. Rows are found anew on each use, because a refill may move them.
class StudentsRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    // The number is the position that the editor chooses in the pronoun combo when the forename is
    // left: 1 for "jack", 2 for "isabel". The keys are lower case, yet "  jack " typed with blanks
    // still finds its entry.
    mainwindow::ForenameGenderMap["jack"] = 1;
    mainwindow::ForenameGenderMap["isabel"] = 2;
  }
  // The names list, the popup menu and the window captions are global and would outlive the test,
  // so they are put back before the base class takes down the rest. The menu is freed only if it
  // exists, as a test without a right click never had one.
  void TearDown() override {
    mainwindow::ForenameGenderMap.clear();
    if (plat::IsMenu(kStudentsForceMenu)) plat::FreeMenu(kStudentsForceMenu);
    for (int window : {kStudentsWindow, kStudentEditWindow}) core::WindowBannerTable[window] = {};
    AdminSignedInTest::TearDown();
  }

  // Return, then the loop's pass for the focus it moved.
  static void Return() {
    ASSERT_TRUE(plat::test::PressKey(kStudentEditWindow, plat::Key::kReturn));
    RunWaitingEvents();
    // Capitalising a name and guessing the pronouns happen when a field loses the focus, so the
    // checks that follow a Return depend on this second pass.
    RunWaitingEvents();
  }
  static void OpenFromTheMenu() {
    Menu(mainwindow::ids::kMenuStudents);
    ASSERT_TRUE(Shown(kStudentsWindow));
  }
  // Column 0 holds the UPN. The result is -1 if no row shows it, which the callers check before
  // they use the row.
  static int Row(std::string_view upn) {
    for (int i = 0; i < plat::CountGadgetItems(kStudentsList); ++i)
      if (plat::GetGadgetItemText(kStudentsList, i, 0) == upn) return i;
    return -1;
  }
  // Each row carries its student's id as item data, so the row is found without relying on any
  // shown text. The result is -1 once the student is no longer listed.
  static int RowOf(std::int32_t id) {
    for (int i = 0; i < plat::CountGadgetItems(kStudentsList); ++i)
      if (plat::GetGadgetItemData(kStudentsList, i) == id) return i;
    return -1;
  }
  // Clicks the rows of the students (Ctrl held after the first).
  static void Select(const std::vector<std::int32_t>& ids) {
    bool first = true;
    for (std::int32_t id : ids) {
      const int row = RowOf(id);
      ASSERT_GE(row, 0) << id;
      // The first click is made without Ctrl and so replaces whatever was selected before; the
      // later ones add to it. Ctrl on a row already selected takes it out again, so an id given
      // twice in a row after the first would end up unselected.
      ASSERT_TRUE(plat::test::ClickGadgetItem(kStudentsList, row, !first));
      RunWaitingEvents();
      first = false;
    }
  }
  // A right click on a selected student's row, then the menu's item.
  static void Force(int item, std::int32_t onStudent) {
    // Showing the menu and choosing from it are separate steps so that a test can change the
    // selection between them.
    ShowForceMenu(onStudent);
    ChooseForced(item);
  }
  static void ShowForceMenu(std::int32_t onStudent) {
    ASSERT_TRUE(plat::test::RightClickGadgetItem(kStudentsList, RowOf(onStudent)));
    RunWaitingEvents();
    ASSERT_TRUE(plat::IsMenu(kStudentsForceMenu));
  }
  static void ChooseForced(int item) {
    ASSERT_TRUE(plat::test::ChooseMenuItem(kStudentsForceMenu, item, kStudentsWindow)) << item;
    RunWaitingEvents();
  }
  // Replaces bracketed words such as [student] and [form] with the school's own terms. Expected
  // texts go through the same function as the program's, so the checks hold whatever terms are
  // set.
  static std::string Worded(std::string_view text) { return core::ApplyTerminology(text); }
};

TEST_F(StudentsRun, TheStudentsCommandListsEveryStudentWithItsFormAndDocument) {
  OpenFromTheMenu();
  EXPECT_EQ(core::WindowBannerTable[kStudentsWindow].caption, Worded("[Students]"));
  // The list leaves nobody out: students of every form are shown, not just those of the form
  // chosen in the main window.
  EXPECT_EQ(plat::CountGadgetItems(kStudentsList), static_cast<int>(core::StudentList.size()));
  const int oliver = RowOf(seed::kOliver);
  ASSERT_GE(oliver, 0);
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 0), "K823100000074");
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 1), "Oliver");
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 2), "Ollie");
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 4), "21/07/12");
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 5), "He");
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, oliver, 6), "7A");
  // Oliver has a form, so column 6 must not carry the colour kept for students without one.
  EXPECT_NE(plat::GetGadgetItemColour(kStudentsList, oliver, plat::ColourKind::kFront, 6), kStudentsDarkRed);
  // Every seeded student has a document in the current period; one without
  // shows the round picture.
  EXPECT_GE(roster::StudentDocumentIcon(seed::kOliver), roster::ids::kImageFirstDocumentState);
  EXPECT_EQ(roster::StudentDocumentIcon(999), roster::ids::kImageNoDocument);
  // The inactive-form combo offers every form after "All [forms]".
  EXPECT_EQ(plat::GetGadgetItemData(kStudentsInactiveFormCombo, 0), 0);
  // The entry at position 0 with data 0 stands for the whole school; marking inactive with it
  // chosen sends form 0.
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsInactiveFormCombo, 0), Worded("All [forms]"));
}

// Follows one new student from the empty editor, through the changes made as each field is left,
// to the request and the row that appears after the download.
TEST_F(StudentsRun, AddCapitalisesTheNamesGuessesThePronounsAndSendsTheNewStudent) {
  OpenFromTheMenu();
  Click(kStudentsAddButton);
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kStudentEditWindow].caption, Worded("Add [Student]"));
  EXPECT_EQ(plat::ActiveGadget(kStudentEditWindow), kStudentUpnField);
  // Position 0 means that no pronouns are chosen yet. Ok refuses to send the student in that
  // state.
  EXPECT_EQ(plat::GetGadgetState(kStudentPronounCombo), 0);
  EXPECT_EQ(plat::GetGadgetState(roster::ids::kStudentCopiesField), 1);
  // The combo's item data lies 3 below the year that is sent. This default entry, with data -3,
  // goes out as year 0, while "Reception", with data 0, goes out as year 3.
  EXPECT_EQ(plat::GetGadgetItemData(kStudentYearCombo, plat::GetGadgetState(kStudentYearCombo)), -3);
  // With "All [forms]" in the main window, the first real form is chosen.
  EXPECT_EQ(plat::GetGadgetItemData(kStudentFormCombo, plat::GetGadgetState(kStudentFormCombo)), 1);

  // Each field shows its hint; Return walks from the forename to Ok.
  Type(kStudentUpnField, "n900");
  EXPECT_EQ(plat::GetGadgetText(kStudentHintLine), Worded("Type the [student] UPN."));
  // The blanks around the name and the small first letter are deliberate: they must be gone once
  // the field is left.
  Type(kStudentForenameField, "  jack ");
  EXPECT_EQ(plat::GetGadgetText(kStudentHintLine), "Forename as printed on the front of the report.");
  Return();
  EXPECT_EQ(plat::ActiveGadget(kStudentEditWindow), kStudentKnownAsField);
  // Leaving the forename capitalised it and chose the pronouns the names list gives.
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "Jack");
  // Position 1 comes from the entry for "jack" that SetUp put in the names list.
  EXPECT_EQ(plat::GetGadgetState(kStudentPronounCombo), 1);
  Return();
  EXPECT_EQ(plat::ActiveGadget(kStudentEditWindow), kStudentSurnameField);
  Type(kStudentSurnameField, "mcdonald");
  EXPECT_EQ(plat::GetGadgetText(kStudentHintLine), "Surname as printed on the front of the report.");
  // Return goes from the surname to the date of birth, form, copies, email and finally Ok. The
  // pronoun and year combos are not on this path, so they have to be reached in another way.
  for (int next : {roster::ids::kStudentDobField, kStudentFormCombo, roster::ids::kStudentCopiesField,
                   roster::ids::kStudentEmailField, kStudentOkButton}) {
    Return();
    EXPECT_EQ(plat::ActiveGadget(kStudentEditWindow), next);
  }
  // The surname was typed as "mcdonald". Leaving the field raised the letter after "Mc" as well as
  // the first one.
  EXPECT_EQ(plat::GetGadgetText(kStudentSurnameField), "McDonald");

  messages_.Answer(kStudentsNo);  // "Do you want to add another?"
  Click(kStudentOkButton);
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  // Answering No to adding another closes the editor. Its gadgets keep their contents while it is
  // hidden, which is why the known-as field can still be read next.
  EXPECT_FALSE(Shown(kStudentEditWindow));
  // The empty known-as name became the forename.
  EXPECT_EQ(plat::GetGadgetText(kStudentKnownAsField), "Jack");
  const auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  // The member "old" carries the id of the student being changed. Leaving it out is what marks the
  // request as a new student.
  EXPECT_EQ(StudentMemberSent(sent[0], "old"), "<absent>");
  EXPECT_EQ(StudentMemberSent(sent[0], "upn"), "n900");
  // Names travel encoded, so the value has to be decoded before it can be compared with what was
  // typed.
  EXPECT_EQ(core::DecodeServerValue(StudentMemberSent(sent[0], "surname")), "McDonald");
  // The gender sent is one less than the position in the pronoun combo: position 1 goes out as 0,
  // and position 3 as 2.
  EXPECT_EQ(StudentMemberSent(sent[0], "gender"), "0");
  EXPECT_EQ(StudentMemberSent(sent[0], "form"), "1");
  EXPECT_EQ(StudentMemberSent(sent[0], "year"), "0");
  EXPECT_EQ(StudentMemberSent(sent[0], "copies"), "1");
  // An empty date of birth is sent as the word NULL, not as an empty text and not left out.
  EXPECT_EQ(StudentMemberSent(sent[0], "dob"), "NULL");
  // The record checked here is the one that came back from the server, so it shows that the
  // student was stored and downloaded again, not just sent.
  const core::StudentRecord* added = RosterStudentByUpn("n900");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->forename, "Jack");
  EXPECT_EQ(added->surname, "McDonald");
  EXPECT_EQ(added->form_id, 1);
  EXPECT_GE(Row("n900"), 0);
}

// Goes from refusal to refusal in a single opening of the editor, so what was typed before must
// survive each refused Ok.
TEST_F(StudentsRun, OkRefusesWhatIsMissingAndKeepsTheEditorOpen) {
  OpenFromTheMenu();
  Click(kStudentsAddButton);
  // Nothing typed: the forename and the pronouns are asked for, nothing is sent.
  Click(kStudentOkButton);
  // Both messages come from the same click: the check does not stop at the first thing that is
  // missing.
  EXPECT_TRUE(messages_.Saw("The forename needs to be at leach one character long."));
  EXPECT_TRUE(messages_.Saw(Worded("The [student] gender needs to be set.")));
  EXPECT_TRUE(Shown(kStudentEditWindow));
  // Only the known-as name typed: both names take it; pronouns chosen already stay.
  Type(kStudentKnownAsField, "isabel");
  // The focus is still in the field, so the name has not been capitalised yet.
  EXPECT_EQ(plat::GetGadgetText(kStudentKnownAsField), "isabel");
  Choose(kStudentPronounCombo, 3);
  Type(kStudentSurnameField, "DeVito");
  // Typing nothing into the forename leaves it empty but takes the focus from the surname. Both
  // earlier names have then been left: "isabel" becomes "Isabel", while "DeVito" keeps its inner
  // capital.
  Type(kStudentForenameField, "");
  EXPECT_EQ(plat::GetGadgetText(kStudentKnownAsField), "Isabel");
  EXPECT_EQ(plat::GetGadgetText(kStudentSurnameField), "DeVito");
  // The names list gives 2 for "isabel", but 3 was chosen by hand and the guess must not replace
  // it.
  EXPECT_EQ(plat::GetGadgetState(kStudentPronounCombo), 3);
  // Without a form the administrator is asked; No keeps the editor open.
  Choose(kStudentFormCombo, 0);
  // Makes sure that position 0 is the entry for no form, on which the question below depends. The
  // administrator has such an entry.
  ASSERT_EQ(plat::GetGadgetItemData(kStudentFormCombo, 0), 0);
  // Forgets the messages of the first refusal, so that the next check can only be met by a new
  // one.
  messages_.texts.clear();
  messages_.Answer(kStudentsNo);
  Click(kStudentOkButton);
  EXPECT_TRUE(messages_.Saw(Worded("You have not set the [form] for this [student]")));
  // The empty forename was taken from the known-as name although the student was not sent.
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "Isabel");
  EXPECT_TRUE(Sent("uploadstudent").empty());
  EXPECT_TRUE(Shown(kStudentEditWindow));
  // Yes sends the student without a form; adding another keeps the editor
  // open, emptied, over the Students window.
  messages_.Answer(kStudentsYes);
  // The first Yes answers the question about the missing form and this one the question after
  // saving; the order matters.
  messages_.Answer(kStudentsYes);  // "Do you want to add another?"
  Click(kStudentOkButton);
  const auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(StudentMemberSent(sent[0], "form"), "0");
  // Position 3 of the pronoun combo, less one.
  EXPECT_EQ(StudentMemberSent(sent[0], "gender"), "2");
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_EQ(plat::GetGadgetText(kStudentKnownAsField), "");
  EXPECT_EQ(plat::GetGadgetState(kStudentPronounCombo), 0);
  // The editor's window data holds the window that opened it. That window stays disabled while the
  // editor is open, also for the next student, and is enabled again on closing.
  EXPECT_EQ(plat::GetWindowData(kStudentEditWindow), kStudentsWindow);
  EXPECT_TRUE(plat::IsWindowDisabled(kStudentsWindow));
  Click(kStudentCancelButton);
  EXPECT_FALSE(Shown(kStudentEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kStudentsWindow));
}

// Changes the same student twice, once through the Images window and once by dropping a file, so
// that the second opening also shows what the first one saved.
TEST_F(StudentsRun, EditSendsTheChangesWithAPortraitPickedOrDropped) {
  OpenFromTheMenu();
  ASSERT_TRUE(plat::test::DoubleClickGadgetItem(kStudentsList, RowOf(seed::kOliver)));
  RunWaitingEvents();
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kStudentEditWindow].caption, Worded("Edit [Student]"));
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "Oliver");
  EXPECT_EQ(plat::GetGadgetText(kStudentKnownAsField), "Ollie");
  EXPECT_EQ(plat::GetGadgetState(kStudentPronounCombo), 1);
  EXPECT_EQ(plat::GetGadgetItemData(kStudentYearCombo, plat::GetGadgetState(kStudentYearCombo)), -3);

  // The portrait picked in the Images window.
  Click(kPortraitButton);
  ASSERT_TRUE(Shown(admin::ids::kImagesWindow));
  // The picture is found by its name, as its row depends on the order of the list. -1 remains if
  // it is not there and fails the check below.
  int portrait = -1;
  for (int i = 0; i < plat::CountGadgetItems(admin::ids::kImagesList); ++i)
    if (plat::GetGadgetItemText(admin::ids::kImagesList, i, 0) == "Portrait K823100000037") portrait = i;
  ASSERT_GE(portrait, 0);
  ASSERT_TRUE(plat::test::ClickGadgetItem(admin::ids::kImagesList, portrait));
  RunWaitingEvents();
  Click(admin::ids::kImagesOkButton);
  // The portrait button's data holds the id of the chosen image, which is the value sent as
  // "image" on Ok.
  EXPECT_EQ(plat::GetGadgetData(kPortraitButton), 3);
  // The requester is set back to 0 once the choice is made, so no window is left waiting for an
  // image.
  EXPECT_EQ(admin::ImagesRequesterWindow, 0);
  TypeOver(kStudentKnownAsField, "Olly");
  // 3 is the position in the combo. The item there has data 0, and the request carries year 3.
  Choose(kStudentYearCombo, 3);  // "Reception"
  Click(kStudentOkButton);
  auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  // With "old" set to Oliver's id the server changes him instead of adding a student.
  EXPECT_EQ(StudentMemberSent(sent[0], "old"), std::to_string(seed::kOliver));
  EXPECT_EQ(StudentMemberSent(sent[0], "image"), "3");
  EXPECT_EQ(StudentMemberSent(sent[0], "year"), "3");
  EXPECT_FALSE(Shown(kStudentEditWindow));
  ASSERT_NE(RosterStudentById(seed::kOliver), nullptr);
  EXPECT_EQ(RosterStudentById(seed::kOliver)->knownas, "Olly");
  // The forename is filled from the known-as name only when it is empty, so changing "Ollie" to
  // "Olly" leaves "Oliver" alone.
  EXPECT_EQ(RosterStudentById(seed::kOliver)->forename, "Oliver");
  EXPECT_EQ(RosterStudentById(seed::kOliver)->image_id, 3);
  EXPECT_EQ(RosterStudentById(seed::kOliver)->year_id, 3);
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, RowOf(seed::kOliver), 2), "Olly");

  // A picture file dropped on the portrait is uploaded as a portrait and chosen.
  ASSERT_TRUE(plat::test::ClickGadgetItem(kStudentsList, RowOf(seed::kOliver)));
  RunWaitingEvents();
  Click(kStudentsEditButton);
  ASSERT_TRUE(Shown(kStudentEditWindow));
  // The saved year 3 is shown again as the item with data 0, the reverse of the step made when
  // sending.
  EXPECT_EQ(plat::GetGadgetItemData(kStudentYearCombo, plat::GetGadgetState(kStudentYearCombo)), 0);
  const std::filesystem::path file = data_.path() / "ollie.png";
  WritePortraitFile(file);
  ASSERT_TRUE(plat::test::DropFiles(kPortraitBox, {file.string()}));
  RunWaitingEvents();
  const auto uploads = Sent("uploadimage");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].body.value("imagetype", ""), "3");
  const int index = layouts::FindImageIndexByName("ollie.png");
  ASSERT_GE(index, 0);
  // The search by name gives a position in ImageTable, not an id. The id has to be read from the
  // table at that position, after checking that it is not negative.
  const std::int32_t dropped = core::ImageTable[static_cast<std::size_t>(index)].id;
  EXPECT_EQ(plat::GetGadgetData(kPortraitButton), dropped);
  Click(kStudentOkButton);
  sent = Sent("uploadstudent");
  // The log still holds the request of the first edit, so there are two by now and the new one is
  // sent[1].
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(StudentMemberSent(sent[1], "image"), std::to_string(dropped));
  EXPECT_EQ(RosterStudentById(seed::kOliver)->image_id, dropped);
}

// Opens the editor from outside the Students window, where the main window becomes its owner and
// the student's id alone decides between changing and adding.
TEST_F(StudentsRun, TheMainListOpensTheEditorAndGivenNoStudentOpensItForAdding) {
  // A double click on Amelia's row of the pupil list.
  int row = -1;
  // The pupil list draws StudentArray in order, so the index found here is also the row to click.
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[std::size_t(i)].id == seed::kAmelia) row = i;
  ASSERT_GE(row, 0);
  using mainwindow::ids::kStudentListCanvas;
  // Aims at the middle of the row: for row 2 that is the header plus two and a half row heights.
  // No scroll offset is added, so the list has to be at its top.
  const int y =
      mainwindow::StudentListHeader + mainwindow::ids::kStudentRowHeight * row + mainwindow::ids::kStudentRowHeight / 2;
  using plat::test::MouseAction;
  // (The editor disables the main window: the last button release is not seen.)
  for (auto action : {MouseAction::kMove, MouseAction::kLeftDown, MouseAction::kLeftUp,
                      MouseAction::kLeftDoubleClick}) {
    // The events are run after every single action, so the canvas sees the move, press, release
    // and double click one after the other, as from a real mouse.
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, action, 60, y));
    RunWaitingEvents();
  }
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_EQ(roster::StudentEditorAdding, 0);
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "Amelia");
  EXPECT_EQ(plat::GetWindowData(kStudentEditWindow), kMainWindow);
  // While it is open a second opening is refused.
  mainwindow::Services().openStudentEditWindow(seed::kOliver, kMainWindow);
  EXPECT_TRUE(messages_.Saw("Cannot open window as it's already in use."));
  // The refused call must not have loaded Oliver into the editor that is open for Amelia.
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "Amelia");
  Click(kStudentCancelButton);
  EXPECT_FALSE(Shown(kStudentEditWindow));
  // Given no student (the toolbar's Add), the editor adds one.
  ASSERT_TRUE(mainwindow::Services().openStudentEditWindow);
  // An id of 0 means no student, and the editor then starts empty and in its adding state.
  mainwindow::Services().openStudentEditWindow(0, kMainWindow);
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_EQ(roster::StudentEditorAdding, 1);
  EXPECT_EQ(core::WindowBannerTable[kStudentEditWindow].caption, Worded("Add [Student]"));
  EXPECT_EQ(plat::GetGadgetText(kStudentForenameField), "");
  Click(kStudentCancelButton);
}

// The editor's Add [form] button opens the form editor over it; the form
// editor's year combo is refilled without moving the student's year.
TEST_F(StudentsRun, TheAddFormButtonOpensTheFormEditorAndEachYearComboKeepsItsYear) {
  OpenFromTheMenu();
  Click(kStudentsAddButton);
  Choose(kStudentYearCombo, 3);  // "Reception"
  Click(roster::ids::kStudentAddFormButton);
  ASSERT_TRUE(Shown(admin::ids::kFormEditWindow));
  // The windows are stacked: the form editor belongs to the student editor, which in turn belongs
  // to the Students window.
  EXPECT_EQ(plat::GetWindowData(admin::ids::kFormEditWindow), kStudentEditWindow);
  // The same function fills the year combo of either editor and is told which one. Here 7 goes to
  // the form's combo while the student's must keep "Reception", data 0; the second call checks the
  // other direction.
  roster::FillStudentAdvancedCombos(7, roster::ids::kFormYearCombo);
  EXPECT_EQ(ChosenData(roster::ids::kFormYearCombo), 7);
  EXPECT_EQ(ChosenData(kStudentYearCombo), 0);
  roster::FillStudentAdvancedCombos(-3, kStudentYearCombo);
  EXPECT_EQ(ChosenData(kStudentYearCombo), -3);
  EXPECT_EQ(ChosenData(roster::ids::kFormYearCombo), 7);
  Click(admin::ids::kFormCancelButton);
  // Closing the form editor gives control back to the student editor and does not close it too.
  EXPECT_TRUE(Shown(kStudentEditWindow));
  Click(kStudentCancelButton);
}

// Clearing the cache refills the Students list.
TEST_F(StudentsRun, ClearingTheCacheRefillsTheList) {
  OpenFromTheMenu();
  Select({seed::kAmelia, seed::kOliver});
  // Two rows must be selected beforehand, or the count of 0 after the refill would prove nothing.
  ASSERT_EQ(core::CountListItemsInState(kStudentsList), 2);
  messages_.Answer(kStudentsYes);  // "Sure?"
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuClearCache, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("Cache cleared and reset."));
  // A refilled list starts without a selection, so a later Delete cannot act on rows chosen before
  // the refill.
  EXPECT_EQ(core::CountListItemsInState(kStudentsList), 0);
  EXPECT_EQ(plat::CountGadgetItems(kStudentsList), static_cast<int>(core::StudentList.size()));
}

// Deleting sends one request per student, whereas marking inactive sends a single request that
// names the form. The steps build on each other: each one works on the students that the one
// before has left.
TEST_F(StudentsRun, DeleteRemovesTheSelectedStudentsAndMarkInactiveTakesTheirForm) {
  OpenFromTheMenu();
  Select({seed::kAmelia, seed::kOliver});
  messages_.Answer(kStudentsYes);  // "Sure?"
  Click(kStudentsDeleteButton);
  EXPECT_TRUE(messages_.Saw("delete 2 students (NOT RECOMMENDED)?"));
  EXPECT_EQ(Sent("deletestudent").size(), 2u);
  EXPECT_EQ(RosterStudentById(seed::kAmelia), nullptr);
  EXPECT_EQ(RosterStudentById(seed::kOliver), nullptr);
  EXPECT_EQ(RowOf(seed::kAmelia), -1);

  // 7B (form 2) marked inactive: its students lose their form.
  const int sevenB = plat::FindGadgetItemByData(kStudentsInactiveFormCombo, 2);
  // Position 0 is "All [forms]", so a result of 0 would mean the whole school; 7B has to be found
  // after it.
  ASSERT_GT(sevenB, 0);
  // The combo is set by position, which is why the form's id 2 was first turned into one.
  Choose(kStudentsInactiveFormCombo, sevenB);
  messages_.Answer(kStudentsYes);
  Click(kStudentsMarkInactiveButton);
  EXPECT_TRUE(messages_.Saw(Worded("mark the 7 [student](s) from [form] 7B as inactive?")));
  auto marked = Sent("markinactive");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(StudentMemberSent(marked[0], "form"), "2");
  // The student is still there but without a form, unlike a deleted one, who is gone from the
  // list.
  EXPECT_EQ(RosterStudentByUpn("K823100000333")->form_id, 0);
  const int jacob = Row("K823100000333");
  ASSERT_GE(jacob, 0);
  EXPECT_EQ(plat::GetGadgetItemText(kStudentsList, jacob, 6), "- - -");
  EXPECT_EQ(plat::GetGadgetItemColour(kStudentsList, jacob, plat::ColourKind::kFront, 6), kStudentsDarkRed);
  // Nobody is left in 7B.
  messages_.texts.clear();
  Click(kStudentsMarkInactiveButton);
  EXPECT_TRUE(messages_.Saw(Worded("There are no [student]s in that [form], maybe they are already inactive?")));
  // Still the one request from before: with nobody in the form, the program stops before it asks
  // or sends anything.
  EXPECT_EQ(Sent("markinactive").size(), 1u);

  // The whole school, then nobody is active any more.
  Choose(kStudentsInactiveFormCombo, 0);
  messages_.Answer(kStudentsYes);
  Click(kStudentsMarkInactiveButton);
  marked = Sent("markinactive");
  ASSERT_EQ(marked.size(), 2u);
  // Form 0 asks the server to mark every form's students, matching the data of the combo's first
  // entry.
  EXPECT_EQ(StudentMemberSent(marked[1], "form"), "0");
  messages_.texts.clear();
  Click(kStudentsMarkInactiveButton);
  EXPECT_TRUE(messages_.Saw("There are no active students!"));
  EXPECT_EQ(Sent("markinactive").size(), 2u);
}

// Checks the menu's numbering first and then what its items send: a year or a layout for each
// selected student, and a refusal in the middle of a run.
TEST_F(StudentsRun, TheForceMenuSendsAYearOrLayoutForEachSelectedStudent) {
  OpenFromTheMenu();
  // The row clicked again with Ctrl before the choice: nothing selected,
  // the tip, nothing sent.
  ShowForceMenu(seed::kAmelia);
  // The right click had selected Amelia's row, so this click with Ctrl takes it out again and
  // leaves the menu with no student to act on.
  ASSERT_TRUE(plat::test::ClickGadgetItem(kStudentsList, RowOf(seed::kAmelia), true));
  RunWaitingEvents();
  ASSERT_EQ(core::CountListItemsInState(kStudentsList), 0);
  ChooseForced(roster::ids::kMenuForceYearFirst + 4);
  EXPECT_TRUE(messages_.Saw("Nothing selected!"));
  EXPECT_TRUE(Sent("uploadstudent").empty());

  const std::vector<plat::test::MenuItemInfo> items = plat::test::MenuItems(kStudentsForceMenu);
  auto captionOf = [&items](int item) {
    for (const auto& info : items)
      if (info.item == item) return info.text;
    return std::string("<none>");
  };
  // Pins the item numbers. Layouts start at 320, after "Use [form] setting" at 319, so 320 plus
  // the number of layouts is the first unused one. Years follow 301 in the same way, and the
  // item's distance from 301 is the year sent: 304 gives 3.
  EXPECT_EQ(captionOf(319), Worded("Use [form] setting"));
  EXPECT_EQ(captionOf(320), core::LayoutList.begin()->name);
  EXPECT_EQ(captionOf(301), Worded("Use [form] setting"));
  EXPECT_EQ(captionOf(302), "Nursery 1");
  EXPECT_EQ(captionOf(304), "Reception");
  EXPECT_EQ(captionOf(320 + static_cast<int>(core::LayoutList.size())), "<none>");

  Select({seed::kAmelia, seed::kOliver, 3});
  // Empties the server's log, so that the counts below cover only this choice.
  server_.ClearRequests();
  Force(304, 3);  // Reception
  auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& request : sent) {
    EXPECT_EQ(StudentMemberSent(request, "year"), "3");
    // A member that is not being changed is left out altogether, so forcing a year cannot reset
    // the student's layout.
    EXPECT_EQ(StudentMemberSent(request, "profile"), "<absent>");
  }
  // The students are downloaded once after the whole run, not after each of the three changes.
  EXPECT_EQ(Sent("getstudents").size(), 1u);
  EXPECT_EQ(RosterStudentById(3)->year_id, 3);

  // The first layout, then the form's layout again.
  Select({seed::kAmelia, seed::kOliver});
  server_.ClearRequests();
  Force(320, seed::kOliver);
  sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 2u);
  // The layout is sent as "profile" and carries the layout's own id, not its place in the menu.
  EXPECT_EQ(StudentMemberSent(sent[0], "profile"), std::to_string(core::LayoutList.begin()->id));
  EXPECT_EQ(RosterStudentById(seed::kOliver)->profile_id, core::LayoutList.begin()->id);
  server_.ClearRequests();
  // A plain click drops the earlier selection, so the next choice applies to Oliver alone.
  ASSERT_TRUE(plat::test::ClickGadgetItem(kStudentsList, RowOf(seed::kOliver)));
  RunWaitingEvents();
  Force(319, seed::kOliver);  // "Use [form] setting"
  sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  // Profile 0 means that the student has no layout of their own and uses the form's.
  EXPECT_EQ(StudentMemberSent(sent[0], "profile"), "0");
  EXPECT_EQ(RosterStudentById(seed::kOliver)->profile_id, 0);

  // A refusal part-way is told with what was done and skipped.
  Select({seed::kAmelia, seed::kOliver, 3});
  // This refusal answers just one of the three requests; the other two reach the server as usual.
  server_.AddFault("uploadstudent", reportserver::Fault::Reply(R"({"status":"Try again later."})"));
  messages_.texts.clear();
  Force(305, 3);
  // The log was not cleared since the last choice: one request from there and three from here make
  // 4. The refused student does not stop the others, hence 2 done and 1 skipped.
  EXPECT_EQ(Sent("uploadstudent").size(), 4u);
  EXPECT_TRUE(messages_.Saw(Worded("Unable to change the year of every [student]: 2 done, 1 skipped.")));
  EXPECT_TRUE(messages_.Saw("Try again later."));
}

// Every report period hidden: the editor is not opened, the rest works.
TEST_F(StudentsRun, WithoutAVisibleReportPeriodTheEditorIsNotOpened) {
  OpenFromTheMenu();
  // A leading "!" in the name hides a report period. Both are renamed on the server, behind the
  // program's back.
  ASSERT_TRUE(server_.EditRecord("reports", 1, {{"name", "!Autumn interim 2024"}}));
  ASSERT_TRUE(server_.EditRecord("reports", seed::kReport, {{"name", "!Summer report 2025"}}));
  Menu(mainwindow::ids::kMenuReports);
  // The program learns of the new names only from a download, which the refresh brings about. The
  // check that follows makes sure that no visible period is left.
  Click(admin::ids::kReportsRefreshButton);
  ASSERT_EQ(core::CountVisibleReports(), 0);
  Click(kStudentsAddButton);
  ASSERT_TRUE(plat::test::DoubleClickGadgetItem(kStudentsList, RowOf(seed::kOliver)));
  RunWaitingEvents();
  Click(kStudentsEditButton);
  int refused = 0;
  // Counts the messages instead of asking whether one was seen, since all three ways must be
  // refused: Add, the double click and Edit.
  for (const std::string& text : messages_.texts)
    refused += text.find("You need to add a report first.") != std::string::npos ? 1 : 0;
  EXPECT_EQ(refused, 3);
  EXPECT_FALSE(Shown(kStudentEditWindow));
  messages_.Answer(kStudentsYes);  // "Sure?"
  // The double click left Oliver selected, so Delete applies to him although the editor never
  // opened.
  Click(kStudentsDeleteButton);
  EXPECT_EQ(Sent("deletestudent").size(), 1u);
  EXPECT_EQ(RosterStudentById(seed::kOliver), nullptr);
}

// Follows a dropped file through both requests, first the image and then the student who gets it,
// and on to the copies of the record and the portrait on show.
TEST_F(StudentsRun, APictureDroppedOnTheReportBecomesTheShownPupilsPortrait) {
  const std::int32_t shown = core::CurrentStudentId;
  ASSERT_NE(shown, 0);
  // Remembered so that the end of the test can tell a newly loaded portrait from the one that was
  // already there.
  const int portraitBefore = writing::StudentPortraitImage;
  const std::filesystem::path file = data_.path() / "new-portrait.png";
  WritePortraitFile(file);
  ASSERT_TRUE(plat::test::DropFiles(mainwindow::ids::kEditorSide, {file.string()}));
  RunWaitingEvents();

  const auto uploads = Sent("uploadimage");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].body.value("imagetype", ""), "3");
  const int index = layouts::FindImageIndexByName("new-portrait.png");
  ASSERT_GE(index, 0);
  const std::int32_t dropped = core::ImageTable[static_cast<std::size_t>(index)].id;
  const auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(StudentMemberSent(sent[0], "old"), std::to_string(shown));
  EXPECT_EQ(StudentMemberSent(sent[0], "image"), std::to_string(dropped));
  // The download after the change must not move the main window to another pupil.
  EXPECT_EQ(core::CurrentStudentId, shown);
  ASSERT_NE(RosterStudentById(shown), nullptr);
  EXPECT_EQ(RosterStudentById(shown)->image_id, dropped);
  // The main window's StudentArray holds records of its own next to StudentList, so it is checked
  // separately. The flag stays false if the pupil is missing there or still has the old image.
  bool listed = false;
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
    if (entry.id == shown) listed = entry.image_id == dropped;
  }
  EXPECT_TRUE(listed);
  EXPECT_NE(writing::StudentPortraitImage, 0);
  EXPECT_NE(writing::StudentPortraitImage, portraitBefore);
  // A drop that succeeds asks nothing and reports nothing.
  EXPECT_TRUE(messages_.texts.empty());
}

// The drop must be turned down before the picture is uploaded; otherwise the server would keep an
// image that belongs to nobody.
TEST_F(StudentsRun, APictureDroppedOnTheReportWithNoPupilShownSendsNothing) {
  // The administrator's "- - -": the pupils without a form, of whom the school has none.
  int none = -1;
  for (int i = 0; i < plat::CountGadgetItems(mainwindow::ids::kFormCombo); ++i)
    if (plat::GetGadgetItemText(mainwindow::ids::kFormCombo, i) == "- - -") none = i;
  ASSERT_GE(none, 0);
  ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, none));
  RunWaitingEvents();
  // 0 means that no pupil is shown. Without this check the test could pass for a different reason.
  ASSERT_EQ(core::CurrentStudentId, 0);

  const std::filesystem::path file = data_.path() / "nobody.png";
  WritePortraitFile(file);
  ASSERT_TRUE(plat::test::DropFiles(mainwindow::ids::kEditorSide, {file.string()}));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw(Worded("Please choose a [student] first")));
  EXPECT_TRUE(Sent("uploadimage").empty());
  EXPECT_TRUE(Sent("uploadstudent").empty());
  // A negative index means that the name is not in the image table, so the picture was not added
  // on this side either.
  EXPECT_LT(layouts::FindImageIndexByName("nobody.png"), 0);
}

// Signed in as a teacher with no rights over pupils.
class StudentsRunWithoutRights : public StudentsRun {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the login is already changed when
  // SetUp signs in. Setting it in a test body would come too late.
  StudentsRunWithoutRights() {
    login_ = server_test::kBrennan;
    password_ = server_test::kBrennanPassword;
  }
};

TEST_F(StudentsRunWithoutRights, APictureDroppedOnTheReportIsRefused) {
  // A pupil has to be shown, so that the refusal can only come from the missing rights and not
  // from the lack of a pupil.
  ASSERT_NE(core::CurrentStudentId, 0);
  const std::filesystem::path file = data_.path() / "refused.png";
  WritePortraitFile(file);
  ASSERT_TRUE(plat::test::DropFiles(mainwindow::ids::kEditorSide, {file.string()}));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw(Worded("Only the Administrator or a teacher who may edit [students] can add their pictures.")));
  EXPECT_TRUE(Sent("uploadimage").empty());
  EXPECT_TRUE(Sent("uploadstudent").empty());
}

// Signed in as the form tutor, who may edit students but not delete them.
class StudentsRunAsTutor : public StudentsRun {
 protected:
  // Chosen in the constructor because signing in takes place in SetUp.
  StudentsRunAsTutor() { SignInAsTheTutor(); }
};

TEST_F(StudentsRunAsTutor, DeleteAndMarkInactiveNeedTheRightAndTheServerRefusesTheRest) {
  OpenFromTheMenu();
  Select({seed::kAmelia});
  // No answer is queued here: the rights are checked before the "Sure?" question, so the refusal
  // comes at once.
  Click(kStudentsDeleteButton);
  EXPECT_TRUE(messages_.Saw(Worded("You don't have access rights to delete [students].")));
  Click(kStudentsMarkInactiveButton);
  EXPECT_TRUE(messages_.Saw(Worded("You don't have access rights to mark [students] as inactive.")));
  EXPECT_TRUE(Sent("deletestudent").empty());
  EXPECT_TRUE(Sent("markinactive").empty());

  // Were the program's own check passed, the server still refuses, and says why.
  core::CurrentUserStudentRights |= 4;
  messages_.texts.clear();
  messages_.Answer(kStudentsYes);
  Click(kStudentsMarkInactiveButton);
  // The request did go out this time, which shows that the refusal reported next came from the
  // server.
  EXPECT_EQ(Sent("markinactive").size(), 1u);
  EXPECT_TRUE(messages_.Saw(Worded("Unable to mark [students] as inactive.")));
  // A refused request must leave the students as they were, so Amelia still has her form.
  EXPECT_NE(RosterStudentById(seed::kAmelia)->form_id, 0);
  // Takes back the right lent above, so that the rest of the test runs with the tutor's own.
  core::CurrentUserStudentRights &= ~4;

  // Not the administrator: Select Portrait is disabled and a form is needed.
  ASSERT_TRUE(plat::test::ClickGadgetItem(kStudentsList, RowOf(seed::kAmelia)));
  RunWaitingEvents();
  Click(kStudentsEditButton);
  ASSERT_TRUE(Shown(kStudentEditWindow));
  EXPECT_TRUE(plat::IsGadgetDisabled(kPortraitButton));
  // The administrator's combo starts with an entry for no form; the tutor's does not, so a student
  // cannot be sent without one.
  EXPECT_NE(plat::GetGadgetItemText(kStudentFormCombo, 0), "- - -");
  Click(kStudentCancelButton);
}

// The counterpart of the refused drop: the right to edit pupils is enough, and being the
// administrator is not needed.
TEST_F(StudentsRunAsTutor, APictureDroppedOnTheReportIsTakenWithTheRightToEditPupils) {
  const std::int32_t shown = core::CurrentStudentId;
  ASSERT_NE(shown, 0);
  const std::filesystem::path file = data_.path() / "tutor-portrait.png";
  WritePortraitFile(file);
  ASSERT_TRUE(plat::test::DropFiles(mainwindow::ids::kEditorSide, {file.string()}));
  RunWaitingEvents();
  ASSERT_EQ(Sent("uploadimage").size(), 1u);
  const auto sent = Sent("uploadstudent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(StudentMemberSent(sent[0], "old"), std::to_string(shown));
  // Compares the stored image with the id that was sent, so the test needs no search in the image
  // table.
  EXPECT_EQ(RosterStudentById(shown)->image_id, std::stoi(StudentMemberSent(sent[0], "image")));
  EXPECT_TRUE(messages_.texts.empty());
}

}  // namespace
