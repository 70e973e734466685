// The student wizard in the program as it is joined together, signed in as
// the sample school's administrator against the local report server: menu
// 178 opens it; rows come from the clipboard and from a names file, are
// corrected in the fields under the list with the keyboard and the mouse,
// and Ok sends them, the server's log of 'uploadstudent' as the witness.
#include "roster/student_wizard_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_resources.h"
#include "app/user_actions.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "roster/csv_file_bytes.h"
#include "roster/ids.h"
#include "roster/student_wizard.h"
#include "server/list_downloads.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using roster::ids::kStudentWizardAddButton;
using roster::ids::kStudentWizardCancelButton;
using roster::ids::kStudentWizardClipboardButton;
using roster::ids::kStudentWizardCsvButton;
using roster::ids::kStudentWizardCtfButton;
using roster::ids::kStudentWizardDeleteButton;
using roster::ids::kStudentWizardDobField;
using roster::ids::kStudentWizardForenameField;
using roster::ids::kStudentWizardFormCombo;
using roster::ids::kStudentWizardKnownAsField;
using roster::ids::kStudentWizardList;
using roster::ids::kStudentWizardOkButton;
using roster::ids::kStudentWizardPronounCombo;
using roster::ids::kStudentWizardSurnameField;
using roster::ids::kStudentWizardTextButton;
using roster::ids::kStudentWizardUpnField;
using roster::ids::kStudentWizardWindow;
using mainwindow::ids::kMainWindow;
using mainwindow_test::user::ClickItem;

constexpr int kWizardYes = core::ids::kMessageYesButton;
constexpr int kWizardNo = core::ids::kMessageNoButton;
// Sasha Petrov of 8B, a girl.
constexpr std::int32_t kSasha = 24;
constexpr const char* kSashaUpn = "K823100000888";

std::string WizardMember(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

class StudentWizardRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    savedNames_ = mainwindow::ForenameGenderMap;
    mainwindow::ForenameGenderMap = {{"john", 1}, {"mary", 2}, {"maria", 2}, {"sam", 0}};
  }
  void TearDown() override {
    mainwindow::ForenameGenderMap = savedNames_;
    core::WindowBannerTable[kStudentWizardWindow] = {};
    AdminSignedInTest::TearDown();
  }

  static void OpenFromTheMenu() {
    Menu(mainwindow::ids::kMenuStudentWizard);
    ASSERT_TRUE(Shown(kStudentWizardWindow));
  }
  // The user copies names elsewhere and presses Clipboard, answering Yes.
  void PasteNames(std::string_view names) {
    plat::SetClipboardText(names);
    messages_.Answer(kWizardYes);
    Click(kStudentWizardClipboardButton);
  }
  static std::vector<std::string> Rows() { return plat::test::GadgetItems(kStudentWizardList); }
  static std::string Cell(int row, int column) { return plat::GetGadgetItemText(kStudentWizardList, row, column); }
  static int ComboItem(int combo, std::string_view text) {
    for (int i = 0; i < plat::CountGadgetItems(combo); ++i)
      if (plat::GetGadgetItemText(combo, i) == text) return i;
    return -1;
  }
  static void Choose(int combo, std::string_view text) {
    const int item = ComboItem(combo, text);
    ASSERT_GE(item, 0) << text;
    Driving::Choose(combo, item);
  }
  std::vector<reportserver::LoggedRequest> Uploads() const { return server_.RequestsFor("uploadstudent"); }
  static const core::StudentRecord* StudentWithUpn(std::string_view upn) {
    for (const core::StudentRecord& s : core::StudentList)
      if (s.upn == upn) return &s;
    return nullptr;
  }
  std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = data_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  int MessagesWith(std::string_view part) const {
    int n = 0;
    for (const std::string& text : messages_.texts) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  mainwindow::ForenameGenderTable savedNames_;
};

TEST_F(StudentWizardRun, TheMenuOpensAnEmptyWizardOverTheMainWindow) {
  OpenFromTheMenu();
  EXPECT_NE(core::WindowBannerTable[kStudentWizardWindow].caption.find("wizard"), std::string::npos);
  EXPECT_TRUE(plat::IsWindowDisabled(kMainWindow));
  EXPECT_TRUE(Rows().empty());
  for (int field : {kStudentWizardUpnField, kStudentWizardForenameField, kStudentWizardKnownAsField,
                    kStudentWizardSurnameField})
    EXPECT_TRUE(plat::IsGadgetDisabled(field)) << field;
  const std::vector<std::string> forms = plat::test::GadgetItems(kStudentWizardFormCombo);
  EXPECT_EQ(forms, (std::vector<std::string>{"- - -", "7A", "7B", "8A", "8B"}));
  EXPECT_EQ(plat::test::GadgetItems(kStudentWizardPronounCombo),
            (std::vector<std::string>{"- - -", "He", "She", "They"}));
  // An empty list closes at once on Cancel.
  Click(kStudentWizardCancelButton);
  EXPECT_FALSE(Shown(kStudentWizardWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  EXPECT_TRUE(messages_.texts.empty());
}

// Pasted names and rows added by hand, corrected in the fields: new students
// are added, a UPN typed in lower case changes the stored student (keeping
// her layout and year), and a second row with a UPN added in the same run
// stays in the list; the students come back with the next download.
TEST_F(StudentWizardRun, OkAddsNewStudentsAndChangesStoredOnesByTheirUpn) {
  // Sasha's layout and year were forced elsewhere.
  ASSERT_TRUE(server_.EditRecord("students", kSasha, {{"profile_id", 4}, {"year_id", 10}}));
  server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, 0, 1);

  OpenFromTheMenu();
  Choose(kStudentWizardFormCombo, "7B");
  PasteNames("Smith, John\r\nMary Jones\r\n\r\n");
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0], "- - -\nJohn\nJohn\nSmith\n- - -\nHe\n7B\n\n\n");
  EXPECT_EQ(Rows()[1], "- - -\nMary\nMary\nJones\n- - -\nShe\n7B\n\n\n");

  // John: his UPN and date of birth typed in.
  ClickItem(kStudentWizardList, 0);
  EXPECT_FALSE(plat::IsGadgetDisabled(kStudentWizardUpnField));
  EXPECT_EQ(plat::GetGadgetText(kStudentWizardForenameField), "John");
  EXPECT_EQ(plat::GetGadgetState(kStudentWizardPronounCombo), 1);
  TypeOver(kStudentWizardUpnField, "n100");
  TypeOver(kStudentWizardDobField, "03/09/2012");
  EXPECT_EQ(Cell(0, 0), "n100");
  EXPECT_EQ(Cell(0, 4), "03/09/2012");
  // Mary.
  ClickItem(kStudentWizardList, 1);
  EXPECT_EQ(plat::GetGadgetText(kStudentWizardUpnField), "");
  EXPECT_EQ(plat::GetGadgetText(kStudentWizardDobField), "");
  TypeOver(kStudentWizardUpnField, "N101");

  // Sasha by hand, with her UPN in lower case and a known-as name of two words.
  Click(kStudentWizardAddButton);
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_EQ(plat::ActiveGadget(kStudentWizardWindow), kStudentWizardUpnField);
  EXPECT_EQ(Rows()[2], "- - -\n- - -\n- - -\n- - -\n- - -\n- - -\n7B\n\n\n");
  // The new row alone takes the form chosen now.
  Choose(kStudentWizardFormCombo, "8B");
  EXPECT_EQ(Cell(1, 6), "7B");
  EXPECT_EQ(Cell(2, 6), "8B");
  TypeOver(kStudentWizardUpnField, "k823100000888");
  EXPECT_TRUE(plat::test::FieldShowsWholeText(kStudentWizardUpnField));  // a UPN's 13 characters
  TypeOver(kStudentWizardKnownAsField, "Sasha Jane");

  // Maria, with Mary's UPN: the pronoun comes from the forename list when
  // the forename field is left.
  Click(kStudentWizardAddButton);
  Choose(kStudentWizardFormCombo, "7A");
  TypeOver(kStudentWizardUpnField, "N101");
  TypeOver(kStudentWizardForenameField, "Maria");
  TypeOver(kStudentWizardSurnameField, "Lopez");
  EXPECT_EQ(Cell(3, 5), "She");
  EXPECT_EQ(Cell(3, 6), "7A");

  messages_.Answer(core::ids::kMessageOkButton);
  Click(kStudentWizardOkButton);
  const auto sent = Uploads();
  ASSERT_EQ(sent.size(), 3u);
  // From the last row up: Maria, Sasha, John; Mary's UPN was added by then.
  EXPECT_EQ(WizardMember(sent[0], "old"), "<absent>");
  EXPECT_EQ(WizardMember(sent[0], "upn"), "N101");
  EXPECT_EQ(core::DecodeServerValue(WizardMember(sent[0], "forename")), "Maria");
  EXPECT_EQ(core::DecodeServerValue(WizardMember(sent[0], "surname")), "Lopez");
  EXPECT_EQ(WizardMember(sent[0], "gender"), "1");
  EXPECT_EQ(WizardMember(sent[0], "form"), "1");
  EXPECT_EQ(WizardMember(sent[0], "copies"), "1");

  EXPECT_EQ(WizardMember(sent[1], "old"), std::to_string(kSasha));
  EXPECT_EQ(WizardMember(sent[1], "upn"), kSashaUpn);
  EXPECT_EQ(WizardMember(sent[1], "form"), "4");
  EXPECT_EQ(WizardMember(sent[1], "gender"), "1");
  EXPECT_EQ(WizardMember(sent[1], "profile"), "4");
  EXPECT_EQ(WizardMember(sent[1], "year"), "10");

  EXPECT_EQ(WizardMember(sent[2], "upn"), "N100");
  EXPECT_EQ(WizardMember(sent[2], "form"), "2");
  EXPECT_EQ(WizardMember(sent[2], "gender"), "0");
  EXPECT_EQ(WizardMember(sent[2], "profile"), "0");
  EXPECT_EQ(WizardMember(sent[2], "year"), "0");

  // Mary stays, with the reason.
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Cell(0, 1), "Mary");
  EXPECT_TRUE(Shown(kStudentWizardWindow));
  EXPECT_EQ(MessagesWith("could not be input"), 1);
  EXPECT_TRUE(messages_.Saw("N101"));
  EXPECT_EQ(roster::StudentWizardRowUnderEdit(), 0);
  EXPECT_EQ(plat::GetGadgetText(kStudentWizardUpnField), "N101");

  // The list came back from the server.
  const core::StudentRecord* john = StudentWithUpn("N100");
  ASSERT_NE(john, nullptr);
  EXPECT_EQ(john->forename, "John");
  EXPECT_EQ(john->knownas, "John");
  EXPECT_EQ(john->surname, "Smith");
  EXPECT_EQ(john->form_id, 2);
  EXPECT_EQ(john->dob, core::MakeDate(2012, 9, 3));
  const core::StudentRecord* sasha = StudentWithUpn(kSashaUpn);
  ASSERT_NE(sasha, nullptr);
  EXPECT_EQ(sasha->id, kSasha);
  EXPECT_EQ(sasha->forename, "Alexandra");
  EXPECT_EQ(sasha->knownas, "Sasha Jane");
  EXPECT_EQ(sasha->surname, "Petrov");
  EXPECT_EQ(sasha->profile_id, 4);
  EXPECT_EQ(sasha->year_id, 10);
  ASSERT_NE(StudentWithUpn("N101"), nullptr);
  EXPECT_EQ(StudentWithUpn("N101")->forename, "Maria");
  int sashas = 0;
  for (const core::StudentRecord& s : core::StudentList) sashas += s.surname == "Petrov" ? 1 : 0;
  EXPECT_EQ(sashas, 1);
  // The main window's list of pupils holds the new one.
  bool listed = false;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    listed = listed || core::StudentArray[static_cast<std::size_t>(i)].upn == "N100";
  EXPECT_TRUE(listed);

  // Mary with a UPN of her own: sent, and the wizard closes.
  TypeOver(kStudentWizardUpnField, "N102");
  Click(kStudentWizardOkButton);
  ASSERT_EQ(Uploads().size(), 4u);
  EXPECT_EQ(WizardMember(Uploads()[3], "upn"), "N102");
  EXPECT_FALSE(Shown(kStudentWizardWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  ASSERT_NE(StudentWithUpn("N102"), nullptr);
  EXPECT_EQ(StudentWithUpn("N102")->gender, core::GenderGirl);
}

// The combos change every selected row; rows without UPN stay after one
// "Missing UPN" question answered No; Delete and Cancel.
TEST_F(StudentWizardRun, RowsAreEditedTogetherDeletedAndKeptWithoutAUpn) {
  OpenFromTheMenu();
  PasteNames("Sam Lee\nAli Khan\nJo Park");
  ASSERT_EQ(Rows().size(), 3u);
  ClickItem(kStudentWizardList, 0);
  ClickItem(kStudentWizardList, 2, true);
  Choose(kStudentWizardPronounCombo, "They");
  Choose(kStudentWizardFormCombo, "8A");
  EXPECT_EQ(Cell(0, 5), "They");
  EXPECT_EQ(Cell(2, 5), "They");
  EXPECT_EQ(Cell(1, 5), "- - -");
  EXPECT_EQ(Cell(0, 6), "8A");
  EXPECT_EQ(Cell(2, 6), "8A");
  EXPECT_EQ(Cell(1, 6), "- - -");

  messages_.Answer(kWizardNo);  // "Missing UPN"
  Click(kStudentWizardOkButton);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_EQ(MessagesWith("Missing UPN"), 1);
  EXPECT_EQ(MessagesWith("could not be input"), 1);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(Shown(kStudentWizardWindow));

  // Rows without UPN let through: only those with a form and pronouns go.
  messages_.Answer(kWizardYes);
  Click(kStudentWizardOkButton);
  ASSERT_EQ(Uploads().size(), 2u);
  EXPECT_EQ(WizardMember(Uploads()[0], "upn"), "");
  EXPECT_EQ(WizardMember(Uploads()[0], "gender"), "2");
  EXPECT_EQ(core::DecodeServerValue(WizardMember(Uploads()[0], "forename")), "Jo");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Cell(0, 1), "Ali");

  // Delete: the row under edit goes; with none left the text fields are off.
  PasteNames("Kim Lo");
  ClickItem(kStudentWizardList, 0);
  Click(kStudentWizardDeleteButton);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Cell(0, 1), "Kim");
  EXPECT_EQ(roster::StudentWizardRowUnderEdit(), 0);
  Click(kStudentWizardDeleteButton);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(plat::IsGadgetDisabled(kStudentWizardUpnField));
  EXPECT_TRUE(plat::IsGadgetDisabled(kStudentWizardSurnameField));
  EXPECT_FALSE(plat::IsGadgetDisabled(kStudentWizardDobField));
  EXPECT_FALSE(plat::IsGadgetDisabled(kStudentWizardPronounCombo));

  // Cancel with rows asks first.
  PasteNames("Kim Lo");
  messages_.Answer(kWizardNo);
  Click(kStudentWizardCancelButton);
  EXPECT_TRUE(Shown(kStudentWizardWindow));
  messages_.Answer(kWizardYes);
  Click(kStudentWizardCancelButton);
  EXPECT_FALSE(Shown(kStudentWizardWindow));
  EXPECT_EQ(MessagesWith("Do you want to exit the Wizard?"), 2);
  // Opened again it starts empty.
  OpenFromTheMenu();
  EXPECT_TRUE(Rows().empty());
}

// A pupil added by hand: whatever the date of birth and pronouns fields take,
// before the row is added or after, reaches the server's stored pupil (or is
// refused by the field); nothing the administrator gave is left out at Add.
TEST_F(StudentWizardRun, ADateOfBirthAndPronounsGivenForANewPupilAreStored) {
  struct Case {
    const char* name;
    bool beforeAdd;    // the date and the pronoun given before Add is clicked
    const char* upn;
    int pronounItem;   // 1 He, 2 She, 3 They
    const char* dob;
    const char* storedDob;
  };
  const Case cases[] = {
      {"both after Add", false, "W500", 2, "03/09/2012", "2012-09-03 00:00:00"},
      {"both after Add, a boy", false, "W501", 1, "29/02/2012", "2012-02-29 00:00:00"},
      {"both before Add", true, "W502", 2, "14/11/2011", "2011-11-14 00:00:00"},
      {"both before Add, they", true, "W503", 3, "01/01/2013", "2013-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFromTheMenu();
    Choose(kStudentWizardFormCombo, "7A");
    const auto giveDateAndPronoun = [&] {
      // Typed and chosen as a user does; a field that is off takes nothing.
      const bool typed = plat::test::TypeText(kStudentWizardDobField, c.dob);
      const bool chosen = plat::test::ClickGadgetItem(kStudentWizardPronounCombo, c.pronounItem);
      mainwindow_test::DispatchWaitingEvents();
      return typed || chosen;
    };
    bool given = true;
    if (c.beforeAdd) given = giveDateAndPronoun();
    Click(kStudentWizardAddButton);
    ASSERT_EQ(Rows().size(), 1u);
    TypeOver(kStudentWizardUpnField, c.upn);
    TypeOver(kStudentWizardForenameField, "Robin");
    TypeOver(kStudentWizardSurnameField, "Ashby");
    if (!c.beforeAdd) {
      given = giveDateAndPronoun();
    } else if (!given) {
      // The fields refused them before a row existed: given now.
      ASSERT_TRUE(giveDateAndPronoun());
    }
    ASSERT_TRUE(given);
    EXPECT_EQ(Cell(0, 4), c.dob);
    EXPECT_EQ(Cell(0, 5), roster::WizardPronounWord(c.pronounItem));
    Click(kStudentWizardOkButton);
    EXPECT_FALSE(Shown(kStudentWizardWindow)) << "the row was not sent";

    const core::StudentRecord* added = StudentWithUpn(c.upn);
    ASSERT_NE(added, nullptr);
    const auto stored = server_.Record("students", added->id);
    EXPECT_EQ(stored["dob"], c.storedDob);
    EXPECT_EQ(stored["gender"], c.pronounItem - 1);
    EXPECT_EQ(added->dob, core::ParseDateByMask("%dd/%mm/%yyyy", c.dob));
  }
}

TEST_F(StudentWizardRun, NamesComeFromATextFile) {
  OpenFromTheMenu();
  const auto names = WriteFile("names.txt", "\xEF\xBB\xBFJones, Mary\nJohn Smith\n");
  const auto empty = WriteFile("empty.txt", "");

  // No: nothing is asked for.
  messages_.Answer(kWizardNo);
  Click(kStudentWizardTextButton);
  // A cancelled chooser, an empty file and a missing one add nothing, quietly.
  for (const std::string& path : {std::string(), empty.string(), (data_.path() / "gone.txt").string()}) {
    messages_.Answer(kWizardYes);
    if (!path.empty()) plat::test::AnswerNextOpenFile(path);
    Click(kStudentWizardTextButton);
  }
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(messages_.texts.size(), 4u);
  messages_.Answer(kWizardYes);
  plat::test::AnswerNextOpenFile(names.string());
  Click(kStudentWizardTextButton);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Cell(0, 1), "Mary");
  EXPECT_EQ(Cell(0, 3), "Jones");
  EXPECT_EQ(Cell(0, 5), "She");
  EXPECT_EQ(Cell(1, 1), "John");
  EXPECT_EQ(Cell(1, 3), "Smith");
  int choosers = 0;
  for (const auto& asked : plat::test::RequesterLog())
    if (asked.kind == "openfile") {
      ++choosers;
      EXPECT_EQ(asked.title, "Import names");
    }
  EXPECT_EQ(choosers, 4);
  EXPECT_EQ(MessagesWith("Import from a text file."), 5);
}

// The CSV and CTF buttons ask first, then offer the chooser and hand the
// chosen file to their reader, whose rows join the list and whose closing
// message is shown.
TEST_F(StudentWizardRun, TheCsvAndCtfButtonsAskAndOfferTheirFiles) {
  OpenFromTheMenu();
  const auto csv = WriteFile("pupils.csv", "UPN,Forename,Surname\r\nA1,Ann,Lee\r\n");
  const auto ctf = WriteFile("pupils.xml", "<CTfile><CTFpupilData/></CTfile>");
  struct Case {
    int button;
    const char* question;
    const char* chooser;
    std::filesystem::path file;
    const char* done;
  };
  for (const Case& c : {Case{kStudentWizardCsvButton, "Import CSV.", "Import from CSV file", csv, "CSV import:"},
                        Case{kStudentWizardCtfButton, "Import CTF.", "Import from CTF file", ctf, "CTF import:"}}) {
    plat::test::ClearRequesterLog();
    messages_.texts.clear();
    messages_.Answer(kWizardNo);
    Click(c.button);
    EXPECT_TRUE(plat::test::RequesterLog().empty()) << c.question;
    messages_.Answer(kWizardYes);
    Click(c.button);  // the chooser cancelled
    messages_.Answer(kWizardYes);
    plat::test::AnswerNextOpenFile(c.file.string());
    Click(c.button);
    EXPECT_EQ(MessagesWith(c.question), 3) << c.question;
    EXPECT_EQ(MessagesWith(c.done), 1) << c.question;
    // The columns the question names are spelt as a file's headers are.
    EXPECT_EQ(MessagesWith("Prounouns"), 0) << c.question;
    EXPECT_EQ(MessagesWith("Pronouns, and "), 3) << c.question;
    const auto asked = plat::test::RequesterLog();
    int choosers = 0;
    for (const auto& r : asked)
      if (r.kind == "openfile") {
        ++choosers;
        EXPECT_EQ(r.title, c.chooser);
      }
    EXPECT_EQ(choosers, 2) << c.question;
    EXPECT_EQ(plat::test::ClearRequesterAnswers(), 0) << c.question;
  }
  // The CSV file's one pupil; the CTF file has none.
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Cell(0, 0), "A1");
  EXPECT_EQ(Cell(0, 1), "Ann");
  EXPECT_EQ(Cell(0, 3), "Lee");
}

}  // namespace

namespace {

// A class list's UPNs are matched to the account's pupils by the one UPN
// rule (every kind of blank trimmed, letter case ignored): a UPN ending in a
// no-break space, a tab or a space, or in lower case, updates the pupil who
// holds it rather than adding a second; a UPN given on two rows is counted
// once, named when the file is read and sent once at Ok; an unknown UPN adds
// a pupil. (An inner blank is part of a UPN, so such a UPN is another.)
TEST_F(StudentWizardRun, ACsvFilesUpnsMatchTheAccountsPupilsByTheOneUpnRule) {
  constexpr long long kAmelia = 1, kOllie = 2, kIsla = 3, kSashaD = 7;
  const std::size_t pupils = server_.Records("students").size();
  OpenFromTheMenu();
  const auto file = WriteFile("class.csv",
                              "UPN,Forename,Surname,Form,Gender\r\n"
                              "K823100000259\xC2\xA0,Sasha,Delacroix,7A,F\r\n"
                              "K823100000037\t,Amelia,Hartley,7A,F\r\n"
                              "k823100000111,Isla,Kowalczyk,7A,F\r\n"
                              "K823100000074,Ollie,Nwosu,7A,M\r\n"
                              "K823100000074 ,Oliver,Nwosu,7A,M\r\n"
                              "N401,Nadia,Okafor,7B,F\r\n");
  messages_.Answer(kWizardYes);
  plat::test::AnswerNextOpenFile(file.string());
  Click(kStudentWizardCsvButton);
  EXPECT_EQ(MessagesWith("Completed!\r\rAdded 5 pupils.\r\rGiven on more than one row (Ok sends one of them): "
                         "K823100000074."),
            1)
      << ::testing::PrintToString(messages_.texts);
  ASSERT_EQ(Rows().size(), 6u);

  messages_.texts.clear();
  messages_.Answer(core::ids::kMessageOkButton);
  Click(kStudentWizardOkButton);
  // One request for each pupil: the four the account holds as changes of
  // their own records, the new one added.
  std::map<std::string, std::string> sent;  // by UPN: the record changed, or "new"
  for (const auto& request : Uploads()) {
    const std::string upn = WizardMember(request, "upn");
    EXPECT_FALSE(sent.contains(upn)) << upn << " sent twice";
    const std::string old = WizardMember(request, "old");
    sent[upn] = old == "<absent>" ? "new" : old;
  }
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"K823100000037", std::to_string(kAmelia)},
                                                      {"K823100000074", std::to_string(kOllie)},
                                                      {"K823100000111", std::to_string(kIsla)},
                                                      {"K823100000259", std::to_string(kSashaD)},
                                                      {"N401", "new"}}));
  // The second row of the UPN stays, with the reason.
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(MessagesWith("A pupil with the same UPN was sent from another row: K823100000074."), 1)
      << ::testing::PrintToString(messages_.texts);
  // The server holds one pupil more, each UPN once (by the rule).
  const std::vector<reportserver::Json> after = server_.Records("students");
  EXPECT_EQ(after.size(), pupils + 1);
  std::map<std::string, int> held;
  for (const auto& s : after) ++held[core::UpnKey(s.value("upn", ""))];
  for (const auto& [upn, times] : held) EXPECT_EQ(times, 1) << upn;
  EXPECT_EQ(held.count("N401"), 1u);
}

// CSV files as schools' spreadsheets save them: UTF-8 without a byte-order
// mark and UTF-16 big-endian give their pupils, whose names reach the server
// unchanged at Ok; a file without a header line, or whose header line holds a
// zero byte, says why it gave nobody.
TEST_F(StudentWizardRun, CsvFilesAsSpreadsheetsSaveThemGiveTheirPupils) {
  OpenFromTheMenu();
  const auto utf8 = WriteFile("utf8.csv", "UPN,Forename,Surname,Form,Gender\r\nN201,Sin\xC3\xA9" "ad,O'Brien,7A,F\r\n");
  std::string utf16("\xFE\xFF", 2);
  for (char c : std::string("UPN,Forename,Surname,Form,Gender\r\nN202,Zo\xEB,Bront\xEB,7B,F\r\n")) {
    utf16 += '\0';
    utf16 += c;  // every character here is below U+0100
  }
  const auto utf16be = WriteFile("utf16be.csv", utf16);
  const auto headless = WriteFile("headless.csv", "N203,Ann,Lee,7A\r\nN204,Bob,Ray,7B\r\n");
  // A zero byte in the header line would lose its UPN column for everyone.
  const auto damaged = WriteFile("damaged.csv", std::string("UPN\0,Forename,Surname\r\nN205,Ann,Lee\r\n", 37));
  for (const auto& file : {utf8, utf16be, headless, damaged}) {
    messages_.Answer(kWizardYes);
    plat::test::AnswerNextOpenFile(file.string());
    Click(kStudentWizardCsvButton);
  }
  EXPECT_EQ(MessagesWith("Completed!\r\rAdded 1 pupil."), 2);
  EXPECT_TRUE(messages_.Saw("No pupils were imported: the file has no header line."));
  EXPECT_TRUE(messages_.Saw("No pupils were imported: the header line holds a zero byte, which no name or code "
                            "holds (a damaged file, or not a text file).\r\rThe header line read:\r"
                            "UPN[zero byte],Forename,Surname"));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Cell(0, 1), "Sin\xC3\xA9" "ad");
  EXPECT_EQ(Cell(1, 1), "Zo\xC3\xAB");

  Click(kStudentWizardOkButton);
  const auto sent = Uploads();
  ASSERT_EQ(sent.size(), 2u);
  std::vector<std::string> names;
  for (const auto& request : sent)
    names.push_back(WizardMember(request, "upn") + " " + core::DecodeServerValue(WizardMember(request, "forename")) +
                    " " + core::DecodeServerValue(WizardMember(request, "surname")));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"N201 Sin\xC3\xA9" "ad O'Brien", "N202 Zo\xC3\xAB Bront\xC3\xAB"}));
  EXPECT_FALSE(Shown(kStudentWizardWindow));
}

// The CSV button reads a file by the one rule every CSV import shares: zero
// bytes right after the last pupil's last field refuse the whole file,
// naming the line (the value before them could be cut), rather than reading
// the others and leaving that pupil out; zero bytes after the last line end
// are padding, every pupil read and no line said to be refused; UTF-16
// little-endian with its mark is read; an empty file and one of zero bytes
// only say so. Ok sends the pupils read, as the files have them.
TEST_F(StudentWizardRun, CsvFilesAreReadByTheOneRuleForZeroBytesAndUtf16) {
  OpenFromTheMenu();
  const std::string pupils = "UPN,Forename,Surname,Form,Gender\r\nN301,Ann,Lee,7A,F\r\nN302,Bob,Ray,7B,M";
  const std::string zeros(100, '\0');
  const std::string refused = "No pupils were imported: ";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {pupils + zeros,
       refused + "line 3 holds a zero byte, which no name, code, count or mark holds (a damaged file, or not a text "
                 "file).\r\rThe line read:\rN302,Bob,Ray,7B,M[100 zero bytes]"},
      {pupils + "\r\n" + zeros, "Completed!\r\rAdded 2 pupils."},
      {roster_test::Utf16File("UPN,Forename,Surname,Form,Gender\r\nN303,Zo\xC3\xAB,Bront\xC3\xAB,7A,F\r\n", false) +
           zeros,
       "Completed!\r\rAdded 1 pupil."},
      {"", refused + "the file is empty."},
      {zeros, refused + "the file holds nothing but zero bytes (a damaged file, or not a text file)."},
  };
  for (const Case& c : cases) {
    messages_.texts.clear();
    messages_.Answer(kWizardYes);
    plat::test::AnswerNextOpenFile(WriteFile("pupils.csv", c.bytes).string());
    Click(kStudentWizardCsvButton);
    EXPECT_EQ(MessagesWith(c.message), 1) << c.message;
    EXPECT_EQ(MessagesWith("Refused"), 0) << c.message;
  }
  ASSERT_EQ(Rows().size(), 3u);

  Click(kStudentWizardOkButton);
  std::vector<std::string> sent;
  for (const auto& request : Uploads())
    sent.push_back(WizardMember(request, "upn") + " " + core::DecodeServerValue(WizardMember(request, "forename")) +
                   " " + core::DecodeServerValue(WizardMember(request, "surname")));
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"N301 Ann Lee", "N302 Bob Ray", "N303 Zo\xC3\xAB Bront\xC3\xAB"}));
  EXPECT_FALSE(Shown(kStudentWizardWindow));
}

}  // namespace
