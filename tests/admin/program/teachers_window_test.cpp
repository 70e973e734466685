// The Teachers window and the teacher editor in the program as it is joined
// together, signed in to the local report server: opened from the Admin
// menu, filled in with the keyboard and the mouse, their requests witnessed
// by the server's log of 'createuser', 'updateuser' and 'deleteuser'.
#include "admin/teachers_window_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "admin/teachers_window.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/terminology.h"
#include "kit/window_banner.h"
#include "layouts/image_store.h"
#include "mainwindow/ids.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kTeacherAccessField;
using admin::ids::kTeacherEditWindow;
using admin::ids::kTeacherNameField;
using admin::ids::kTeacherOkButton;
using admin::ids::kTeacherPastAccessField;
using admin::ids::kTeacherPasswordField;
using admin::ids::kTeachersAddButton;
using admin::ids::kTeachersDeleteButton;
using admin::ids::kTeachersEditButton;
using admin::ids::kTeachersList;
using admin::ids::kTeachersRefreshButton;
using admin::ids::kTeachersWindow;
using admin::ids::kTeachersWizardButton;
using admin::ids::kTeacherUsernameField;
using admin::ids::kTeacherVerifyField;
using mainwindow::ids::kAdminMenu;
using mainwindow::ids::kMainWindow;

// Gives a request member as text so that tests can compare it with a plain string: a JSON number 3
// comes back as "3". A key that was not sent gives "<absent>", which keeps it apart from one sent
// as an empty string.
std::string SentMember(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The pointer leads into core::UserList itself, so look the teacher up again after any step that
// may reload the list instead of keeping the result. A login that is not in the list gives
// nullptr.
const core::UserRecord* TeacherWithLogin(std::string_view login) {
  for (const core::UserRecord& teacher : core::UserList)
    if (teacher.login == login) return &teacher;
  return nullptr;
}

// The helpers that click run the waiting events afterwards, so the window has handled the input
// before the next check. An ASSERT that fails in a helper leaves that helper alone; the test that
// called it goes on.
class TeachersRun : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    // The banner table is global and outlives the fixture, so the entries of both windows are
    // emptied here; otherwise the next test could read a caption left by this one.
    for (int window : {kTeachersWindow, kTeacherEditWindow}) core::WindowBannerTable[window] = {};
    AdminSignedInTest::TearDown();
  }

  // With control set, the click adds the row to the selection instead of replacing it, which is
  // how the delete test selects two teachers.
  static void ClickRow(int row, bool control = false) {
    ASSERT_TRUE(plat::test::ClickGadgetItem(kTeachersList, row, control)) << row;
    RunWaitingEvents();
  }
  // Opens the editor with the username open to change, whereas the Edit button opens it with that
  // field disabled. Tests that rename a teacher therefore come in this way.
  static void RightDoubleClick(int row) {
    ASSERT_TRUE(plat::test::RightDoubleClickGadgetItem(kTeachersList, row)) << row;
    RunWaitingEvents();
  }
  static void OpenFromTheMenu() {
    Menu(mainwindow::ids::kMenuTeachers);
    ASSERT_TRUE(Shown(kTeachersWindow));
  }
  // Finds a teacher by the login shown in the first column, or gives -1. Rows can move or go when
  // the list is filled again, so callers ask for the row each time they need it.
  static int Row(std::string_view login) {
    for (int i = 0; i < plat::CountGadgetItems(kTeachersList); ++i)
      if (plat::GetGadgetItemText(kTeachersList, i, 0) == login) return i;
    return -1;
  }
};

TEST_F(TeachersRun, TheTeachersCommandListsTheTeachersAndShowsAStarOnlyInTheCell) {
  OpenFromTheMenu();
  EXPECT_EQ(core::WindowBannerTable[kTeachersWindow].caption, "Teachers");
  EXPECT_EQ(plat::CountGadgetItems(kTeachersList), static_cast<int>(core::UserList.size()));
  EXPECT_TRUE(plat::IsGadgetDisabled(kTeachersWizardButton));
  const int brennan = Row("tbrennan");
  ASSERT_GE(brennan, 0);
  EXPECT_EQ(plat::GetGadgetItemText(kTeachersList, brennan, 1), "Tom Brennan");
  EXPECT_EQ(plat::GetGadgetItemText(kTeachersList, brennan, 3), "8B");
  // The item data of a row is the teacher's id. Tom's is 5, the value set as the deputy head's id
  // below.
  EXPECT_EQ(plat::GetGadgetItemData(kTeachersList, brennan), 5);

  // As the deputy head, Tom may write for every form: the list says so, his
  // record keeps its own access, and saving him sends that access.
  core::SchoolDetails.deputyhead = 5;
  // The access cell is worked out when the list is filled, so the changed deputy head shows only
  // after a refresh.
  Click(kTeachersRefreshButton);
  EXPECT_EQ(plat::GetGadgetItemText(kTeachersList, Row("tbrennan"), 3), "*");
  ASSERT_NE(TeacherWithLogin("tbrennan"), nullptr);
  // The star must stay in the cell: if it reached the record, saving Tom would store access to
  // every form, and he would keep it after another teacher became deputy head.
  EXPECT_EQ(TeacherWithLogin("tbrennan")->access, "8B");
  // With the id no longer 5, Tom is an ordinary teacher again, and the next refresh must bring
  // back his own "8B".
  core::SchoolDetails.deputyhead = 3;
  Click(kTeachersRefreshButton);
  EXPECT_EQ(plat::GetGadgetItemText(kTeachersList, Row("tbrennan"), 3), "8B");
}

TEST_F(TeachersRun, AddMakesTheUsernameFromTheFullNameAndSendsTheNewTeacher) {
  OpenFromTheMenu();
  Click(kTeachersAddButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kTeacherEditWindow].caption, "Add Teacher");
  EXPECT_EQ(plat::GetGadgetText(kTeacherPastAccessField), "*");

  // Return walks the fields from the full name on; each empty field that
  // takes the focus, and each field typed in, shows its hint.
  ASSERT_TRUE(plat::test::TypeText(kTeacherNameField, "Mr Li"));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(admin::ids::kTeacherMessageLine),
            "Type the teachers name as it would be printed on the front of the report.");
  ASSERT_TRUE(plat::test::PressKey(kTeacherEditWindow, plat::Key::kReturn));
  RunWaitingEvents();
  EXPECT_EQ(plat::ActiveGadget(kTeacherEditWindow), kTeacherUsernameField);
  // Typing an empty text gives the field the focus and shows its hint without changing what it
  // holds.
  ASSERT_TRUE(plat::test::TypeText(kTeacherUsernameField, ""));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(admin::ids::kTeacherMessageLine),
            "The username should be unique and at least 5 alphanumeric characters long.");
  ASSERT_TRUE(plat::test::TypeText(kTeacherAccessField, ""));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(admin::ids::kTeacherMessageLine),
            core::ApplyTerminology(
                "Enter access rights (a list of [forms], empty for just the selected [form], * for all)."));
  // Puts the focus back on the full name, where the walk below has to start. The name typed
  // earlier stays, as the request further down still carries "Mr Li".
  ASSERT_TRUE(plat::test::TypeText(kTeacherNameField, ""));
  // Seven presses of Return, one for each stop, ending on the Ok button. The form choice comes
  // between the verification and the access field.
  for (int next : {kTeacherUsernameField, kTeacherPasswordField, kTeacherVerifyField, admin::ids::kTeacherFormChoice, kTeacherAccessField,
                   kTeacherPastAccessField, kTeacherOkButton}) {
    ASSERT_TRUE(plat::test::PressKey(kTeacherEditWindow, plat::Key::kReturn));
    RunWaitingEvents();
    EXPECT_EQ(plat::ActiveGadget(kTeacherEditWindow), next);
  }

  ASSERT_TRUE(plat::test::TypeText(kTeacherPasswordField, "Lantern42x"));
  ASSERT_TRUE(plat::test::TypeText(kTeacherVerifyField, "Lantern42x"));
  TypeOver(kTeacherAccessField, "7A");
  // Answers are queued before the click because the messages come up while Ok is being handled.
  // They are used in order, so they must be queued in the order in which the messages appear.
  messages_.Answer(core::ids::kMessageOkButton);  // the generated username
  messages_.Answer(core::ids::kMessageNoButton);  // "Do you want to add another?"
  Click(kTeacherOkButton);

  const std::string username = plat::GetGadgetText(kTeacherUsernameField);
  // The title "Mr" is dropped, and "Li" is filled up with three digits: 2 + 3 = 5 characters, the
  // shortest username allowed. The digits differ from run to run, hence the pattern.
  EXPECT_TRUE(std::regex_match(username, std::regex("Li[0-9]{3}"))) << username;
  EXPECT_TRUE(messages_.Saw("The generated username is:\r\r'" + username + "'"));
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  const auto sent = Sent("createuser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(SentMember(sent[0], "new"), username);
  EXPECT_EQ(core::DecodeServerValue(SentMember(sent[0], "fullname")), "Mr Li");
  // Both access lists travel in one member, the current one before the bar and the one for past
  // reports after it: "7A" as typed and "*" as the form offered it.
  EXPECT_EQ(SentMember(sent[0], "access"), "7A|*");
  EXPECT_EQ(SentMember(sent[0], "censor"), "1");
  // The password travels as its digest only.
  EXPECT_EQ(sent[0].raw_body.find("Lantern42x"), std::string::npos);
  EXPECT_FALSE(Shown(kTeacherEditWindow));
  const core::UserRecord* added = TeacherWithLogin(username);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->access, "7A");
  EXPECT_EQ(added->pastAccess, "*");
  EXPECT_GE(Row(username), 0);
}

// Leaving both the password and the verification empty asks for a generated one. If just one of
// them is empty, Ok refuses the pair as not identical, as the rules test below shows.
TEST_F(TeachersRun, AnEmptyPasswordIsGeneratedAndShownOnceBeforeTheTeacherIsSent) {
  OpenFromTheMenu();
  Click(kTeachersAddButton);
  ASSERT_TRUE(plat::test::TypeText(kTeacherNameField, "Drew Smith"));
  // Three messages follow one another here, one more than when a password is typed: the username,
  // the password, and the question about another teacher.
  messages_.Answer(core::ids::kMessageOkButton);  // the generated username
  messages_.Answer(core::ids::kMessageOkButton);  // the generated password
  messages_.Answer(core::ids::kMessageNoButton);  // "Do you want to add another?"
  Click(kTeacherOkButton);
  // "Drew" is a name, not a title.
  EXPECT_EQ(plat::GetGadgetText(kTeacherUsernameField), "DrewSmith");
  const std::string password = plat::GetGadgetText(kTeacherPasswordField);
  // The generated password is longer than the 8 characters the editor asks of a typed one.
  EXPECT_GE(password.size(), 11u);
  EXPECT_EQ(plat::GetGadgetText(kTeacherVerifyField), password);
  // Counts the messages that contain the password. Exactly one may: with none the administrator
  // would not learn it, and a second would show it again.
  int shown = 0;
  for (const std::string& text : messages_.texts) shown += text.find(password) != std::string::npos ? 1 : 0;
  EXPECT_EQ(shown, 1);
  const auto sent = Sent("createuser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(SentMember(sent[0], "new"), "DrewSmith");
  EXPECT_EQ(sent[0].raw_body.find(password), std::string::npos);
  EXPECT_NE(TeacherWithLogin("DrewSmith"), nullptr);
}

TEST_F(TeachersRun, OkRefusesWhatTheUsernameAndPasswordRulesForbid) {
  struct Case {
    const char* username;
    const char* password;
    const char* verification;
    const char* warning;
  };
  // Each row breaks the rule whose warning it names and is built to pass the others. "jdoe1234"
  // has 8 characters so that the same word as a password is long enough; that pair, like
  // "MyDOMINO123", also shows that capitals make no difference to the comparison. "12345678" and
  // "abcdefgh" are exactly 8 characters long, so length cannot be what stops them.
  const Case cases[] = {
      {"abc", "Lantern42x", "Lantern42x", "The username should be at least 5 alphanumeric characters long."},
      {"jdoe1", "", "Lantern42x", "The password and verification should be identical."},
      {"jdoe1234", "JDOE1234", "JDOE1234", "The username and password must be different."},
      {"jdoe1", "MyDOMINO123", "MyDOMINO123", "Passwords that contain the word 'domino' are not allowed."},
      {"jdoe1", "sunshine77", "sunshine77", "Passwords that contain the word 'shine' are not allowed."},
      {"jdoe1", "abc12", "abc12", "The password must be at least 8 characters long."},
      {"jdoe1", "12345678", "12345678", "The password should contain at least one letter."},
      {"jdoe1", "abcdefgh", "abcdefgh", "The password should contain at least one number."},
  };
  OpenFromTheMenu();
  Click(kTeachersAddButton);
  ASSERT_TRUE(plat::test::TypeText(kTeacherNameField, "Jane Doe"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // The editor stays open between the cases, so each field is typed over; adding to the text
    // would mix in the values of the case before.
    TypeOver(kTeacherUsernameField, c.username);
    TypeOver(kTeacherPasswordField, c.password);
    TypeOver(kTeacherVerifyField, c.verification);
    // Without this, a warning from an earlier case could satisfy the check below.
    messages_.texts.clear();
    Click(kTeacherOkButton);
    EXPECT_TRUE(messages_.Saw(c.warning));
    EXPECT_TRUE(Shown(kTeacherEditWindow));
  }
  // A username typed with signs is kept as its letters and digits.
  TypeOver(kTeacherUsernameField, "j.smith");
  // This password has no number, so Ok is refused once more and no teacher is created. The
  // username is cleaned all the same, which shows that this happens before the password is turned
  // down.
  TypeOver(kTeacherPasswordField, "abcdefgh");
  TypeOver(kTeacherVerifyField, "abcdefgh");
  Click(kTeacherOkButton);
  EXPECT_EQ(plat::GetGadgetText(kTeacherUsernameField), "jsmith");
  EXPECT_TRUE(Sent("createuser").empty());
}

// The requests add up over the three edits, so the list is fetched again after each Ok and the
// newest one is at index 0, then 1, then 2.
TEST_F(TeachersRun, EditSendsTheAccessAndRightsAndRenamesOnlyWhenTheUsernameChanged) {
  OpenFromTheMenu();
  // A right double click leaves the username editable.
  RightDoubleClick(Row("tbrennan"));
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kTeacherEditWindow].caption, "Edit Teacher");
  EXPECT_FALSE(plat::IsGadgetDisabled(kTeacherUsernameField));
  // Differs from the stored login in its capitals alone, which does not count as a new username:
  // no 'user' member may be sent.
  TypeOver(kTeacherUsernameField, "TBrennan");
  TypeOver(kTeacherAccessField, "8B,9C");
  TypeOver(kTeacherPastAccessField, "8B");
  Click(kTeacherOkButton);
  auto sent = Sent("updateuser");
  ASSERT_EQ(sent.size(), 1u);
  // In 'updateuser', the member 'new' names the teacher to be changed by the present login; a
  // changed login goes in 'user'.
  EXPECT_EQ(SentMember(sent[0], "new"), "tbrennan");
  EXPECT_EQ(SentMember(sent[0], "user"), "<absent>");
  // The password fields were left alone, so the request has no 'pass' and the teacher keeps the
  // old password.
  EXPECT_EQ(SentMember(sent[0], "pass"), "<absent>");
  EXPECT_EQ(SentMember(sent[0], "access"), "8B,9C|8B");
  EXPECT_EQ(SentMember(sent[0], "students"), "0");
  EXPECT_EQ(SentMember(sent[0], "form"), "4");
  EXPECT_FALSE(Shown(kTeacherEditWindow));
  ASSERT_NE(TeacherWithLogin("tbrennan"), nullptr);
  EXPECT_EQ(TeacherWithLogin("tbrennan")->access, "8B,9C");
  EXPECT_EQ(TeacherWithLogin("tbrennan")->pastAccess, "8B");

  // The deputy's rights over pupils go back as they came.
  ClickRow(Row("dokafor"));
  Click(kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_TRUE(plat::IsGadgetDisabled(kTeacherUsernameField));
  // Nothing was changed in the editor, yet Ok still sends the whole record. Rights that the editor
  // failed to carry over would be lost here.
  Click(kTeacherOkButton);
  sent = Sent("updateuser");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentMember(sent[1], "students"), "3");
  EXPECT_EQ(SentMember(sent[1], "access"), "*|*");

  // A new username is sent as 'user'.
  RightDoubleClick(Row("tbrennan"));
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  TypeOver(kTeacherUsernameField, "tombrennan");
  Click(kTeacherOkButton);
  sent = Sent("updateuser");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(SentMember(sent[2], "new"), "tbrennan");
  EXPECT_EQ(SentMember(sent[2], "user"), "tombrennan");
  EXPECT_NE(TeacherWithLogin("tombrennan"), nullptr);
  EXPECT_EQ(TeacherWithLogin("tbrennan"), nullptr);
}

// The Teachers window open while a teacher changes her own name and e-mail
// in her program: the editor opened afterwards shows them, and its Ok with
// another change sends them back as they now are, not as the list read them.
TEST_F(TeachersRun, EditShowsAndSendsTheRecordAsTheServerHoldsItNow) {
  OpenFromTheMenu();
  // Changes the record on the server alone. The login is left as it was, so the row can still be
  // found in the list, which was read before the change.
  ASSERT_TRUE(server_.EditRecord("users", 5, {{"fullname", "Thomas Brennan"}, {"email", "tom@new.example"}}));
  ClickRow(Row("tbrennan"));
  Click(kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  // The new name can only come from a fresh read when Edit is pressed, because the list was not
  // refreshed in between.
  EXPECT_EQ(plat::GetGadgetText(kTeacherNameField), "Thomas Brennan");
  TypeOver(kTeacherAccessField, "8B,9C");
  Click(kTeacherOkButton);
  const auto sent = Sent("updateuser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(core::DecodeServerValue(SentMember(sent[0], "fullname")), "Thomas Brennan");
  EXPECT_EQ(core::DecodeServerValue(SentMember(sent[0], "email")), "tom@new.example");
  EXPECT_EQ(SentMember(sent[0], "access"), "8B,9C|8B");
}

// A teacher another administrator deleted while the list showed her: Edit
// reads the teachers again and finds her gone. Whatever the editor then
// shows, its Ok never sends the change for another teacher (the one edited
// before).
TEST_F(TeachersRun, EditOfATeacherDeletedMeanwhileNeverChangesAnother) {
  OpenFromTheMenu();
  // Editing another teacher first gives the editor an earlier record that it could wrongly hold on
  // to when the next one turns out to be gone.
  ClickRow(Row("dokafor"));
  Click(kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  Click(kTeacherOkButton);
  ASSERT_EQ(Sent("updateuser").size(), 1u);
  ASSERT_FALSE(Shown(kTeacherEditWindow));

  // Removes her from the server's list while the window still shows her row, so that the click
  // below can select it.
  server_.Mutate([](reportserver::School& school) {
    auto& users = school.List("users");
    std::erase_if(users, [](const reportserver::Json& u) { return u.value("login", "") == "tbrennan"; });
    school.BumpStamp("users");
  });
  ClickRow(Row("tbrennan"));
  Click(kTeachersEditButton);
  if (Shown(kTeacherEditWindow)) {
    TypeOver(kTeacherNameField, "Tom Brennan");
    TypeOver(kTeacherUsernameField, "tomb");
    Click(kTeacherOkButton);
  }
  const auto sent = Sent("updateuser");
  // Starts at 1 because the first request is the rightful change of "dokafor" made above.
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_NE(SentMember(sent[i], "new"), "dokafor") << sent[i].raw_body;
  ASSERT_NE(TeacherWithLogin("dokafor"), nullptr);
  EXPECT_TRUE(messages_.Saw("The teacher has been deleted meanwhile."));
  EXPECT_EQ(Row("tbrennan"), -1);
}

// The question counts both selected teachers, the administrator among them. The refusal concerns
// that one alone, so the other is still deleted, with a single request.
TEST_F(TeachersRun, DeleteRemovesTheSelectedTeachersButNeverTheAdministrator) {
  OpenFromTheMenu();
  ClickRow(Row("brookfield"));
  ClickRow(Row("hwright"), true);
  // One answer is enough, as the question is asked once for the whole selection.
  messages_.Answer(core::ids::kMessageYesButton);  // "Sure?"
  Click(kTeachersDeleteButton);
  EXPECT_TRUE(messages_.Saw("delete 2 teachers?"));
  EXPECT_TRUE(messages_.Saw("You cannot delete the Administrator teacher."));
  const auto sent = Sent("deleteuser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].raw_body.find("hwright"), std::string::npos);
  EXPECT_EQ(TeacherWithLogin("hwright"), nullptr);
  EXPECT_NE(TeacherWithLogin("brookfield"), nullptr);
  EXPECT_EQ(Row("hwright"), -1);
}

TEST_F(TeachersRun, TheSignatureIsPickedThroughTheImagesWindowOrDroppedOnItsBox) {
  OpenFromTheMenu();
  ClickRow(Row("hwright"));
  Click(kTeachersEditButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  Click(admin::ids::kSignatureButton);
  ASSERT_TRUE(Shown(admin::ids::kImagesWindow));
  // Stays at -1 when no image has this name, which the ASSERT after the loop catches before the
  // value is used as a row.
  int signature = -1;
  for (int i = 0; i < plat::CountGadgetItems(admin::ids::kImagesList); ++i)
    if (plat::GetGadgetItemText(admin::ids::kImagesList, i, 0) == "Head teacher signature") signature = i;
  ASSERT_GE(signature, 0);
  // The image's id, read from the row before the images window closes. The signature button keeps
  // the chosen id as its own data, so the two can be compared.
  const std::int64_t picked = plat::GetGadgetItemData(admin::ids::kImagesList, signature);
  ASSERT_TRUE(plat::test::ClickGadgetItem(admin::ids::kImagesList, signature));
  RunWaitingEvents();
  Click(admin::ids::kImagesOkButton);
  EXPECT_EQ(plat::GetGadgetData(admin::ids::kSignatureButton), picked);

  // A picture file dropped on the box is uploaded as a signature and chosen.
  const std::filesystem::path file = data_.path() / "scrawl.png";
  // Draws a small picture, 200 by 80 with one bar across it, to have a real PNG file to drop. Once
  // it is saved the image itself is freed, as the drop needs just the file.
  const int picture = plat::CreateImage(plat::kNewImage, 200, 80, 24, plat::RGB(250, 250, 250));
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::Box(20, 30, 160, 10, plat::RGB(20, 40, 160));
    plat::StopDrawing();
  }
  ASSERT_TRUE(plat::SaveImage(picture, file.string(), plat::ImageFormat::kPng));
  plat::FreeImage(picture);
  ASSERT_TRUE(plat::test::DropFiles(admin::ids::kSignatureBox, {file.string()}));
  RunWaitingEvents();
  const auto uploads = Sent("uploadimage");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].body.value("imagetype", ""), "2");
  const int index = layouts::FindImageIndexByName("scrawl.png");
  ASSERT_GE(index, 0);
  // The search by name gives a place in the image table, while the button and the teacher's record
  // hold the image's id, so the id is taken from the table entry.
  const std::int32_t dropped = core::ImageTable[static_cast<std::size_t>(index)].id;
  EXPECT_EQ(plat::GetGadgetData(admin::ids::kSignatureButton), dropped);
  // The dropped picture came after the picked one, so it is the one that Ok must send and store.
  Click(kTeacherOkButton);
  const auto sent = Sent("updateuser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(SentMember(sent[0], "image"), std::to_string(dropped));
  EXPECT_EQ(TeacherWithLogin("hwright")->image_id, dropped);
}

TEST_F(TeachersRun, SchoolDetailsAddButtonOpensTheEditorForANewTeacher) {
  ASSERT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, mainwindow::ids::kMenuSchoolDetails, kMainWindow));
  RunWaitingEvents();
  Click(admin::ids::kSchoolAddTeacherButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kTeacherEditWindow].caption, "Add Teacher");
  // The editor keeps the window it was opened from as its window data, here School details instead
  // of the Teachers window.
  EXPECT_EQ(plat::GetWindowData(kTeacherEditWindow), admin::ids::kSchoolDetailsWindow);
  EXPECT_EQ(plat::GetGadgetText(kTeacherNameField), "");
  Click(admin::ids::kTeacherCancelButton);
  EXPECT_FALSE(Shown(kTeacherEditWindow));
}

// The teacher editor's Add [form] button opens the form editor for a new
// form over it; Cancel there leaves the teacher editor as it was.
TEST_F(TeachersRun, TheEditorsAddFormButtonOpensTheFormEditorForANewForm) {
  OpenFromTheMenu();
  Click(kTeachersAddButton);
  ASSERT_TRUE(Shown(kTeacherEditWindow));
  Click(admin::ids::kTeacherAddFormButton);
  ASSERT_TRUE(Shown(admin::ids::kFormEditWindow));
  // The same holds for the form editor: its window data is the teacher editor that opened it.
  EXPECT_EQ(plat::GetWindowData(admin::ids::kFormEditWindow), kTeacherEditWindow);
  EXPECT_EQ(plat::GetGadgetText(admin::ids::kFormNameField), "");
  Click(admin::ids::kFormCancelButton);
  EXPECT_FALSE(Shown(admin::ids::kFormEditWindow));
  EXPECT_TRUE(Shown(kTeacherEditWindow));
  Click(admin::ids::kTeacherCancelButton);
}

// Signed in as the form tutor, who is not the administrator.
class TeachersRunAsTutor : public TeachersRun {
 protected:
  // A fixture's constructor runs before its SetUp, so the choice of the tutor is already made when
  // SetUp begins.
  TeachersRunAsTutor() { SignInAsTheTutor(); }
};

TEST_F(TeachersRunAsTutor, OnlyTheAdministratorChangesTeachersAndTheServerRefusesTheRest) {
  OpenFromTheMenu();
  Click(kTeachersAddButton);
  ASSERT_TRUE(plat::test::TypeText(kTeacherNameField, "Jane Doe"));
  // With a username and a password typed in, nothing is generated, so no message about one comes
  // up before the refusal.
  ASSERT_TRUE(plat::test::TypeText(kTeacherUsernameField, "jdoe1"));
  ASSERT_TRUE(plat::test::TypeText(kTeacherPasswordField, "Lantern42x"));
  ASSERT_TRUE(plat::test::TypeText(kTeacherVerifyField, "Lantern42x"));
  Click(kTeacherOkButton);
  EXPECT_TRUE(messages_.Saw("Only the Administrator can change teachers."));
  EXPECT_TRUE(Sent("createuser").empty());

  // Were the program's own check passed, the server still refuses.
  core::UserIsAdministrator = 1;
  // The first refusal left the editor open with its fields filled, so Ok can simply be pressed
  // again. This time the request does go out and is logged once, but the server turns it down and
  // no teacher is added.
  Click(kTeacherOkButton);
  EXPECT_TRUE(messages_.Saw("Unable to add teacher."));
  EXPECT_EQ(Sent("createuser").size(), 1u);
  EXPECT_EQ(TeacherWithLogin("jdoe1"), nullptr);
  EXPECT_TRUE(Shown(kTeacherEditWindow));
  // Takes the administrator flag away again, so that the delete below meets the program's own
  // check and sends nothing.
  core::UserIsAdministrator = 0;

  plat::test::ClickGadget(admin::ids::kTeacherCancelButton);
  RunWaitingEvents();
  ClickRow(Row("tbrennan"));
  Click(kTeachersDeleteButton);
  EXPECT_TRUE(Sent("deleteuser").empty());
  EXPECT_NE(TeacherWithLogin("tbrennan"), nullptr);
}

}  // namespace
