// The Subjects window and the subject edit window in the program as it is
// joined together, signed in as the sample school's administrator against
// the local report server: menu 132 lists the school's own and the built-in
// subjects; subjects are added with the bank, language and country the name
// suggests, edited, hidden (built-in ones through the visible-subjects text)
// and deleted; the layout windows' "Add subject" buttons open the editor over
// themselves.
#include "admin/subjects_window_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "admin/subjects_window.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/user_actions.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "kit/window_banner.h"
#include "layouts/ids.h"
#include "mainwindow/ids.h"
#include "platform/colour.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "writing/statement_banks.h"
#include "support/seed_school_ids.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kSubjectEditBank;
using admin::ids::kSubjectEditCancelButton;
using admin::ids::kSubjectEditCountry;
using admin::ids::kSubjectEditHint;
using admin::ids::kSubjectEditLanguage;
using admin::ids::kSubjectEditName;
using admin::ids::kSubjectEditOkButton;
using admin::ids::kSubjectEditWindow;
using admin::ids::kSubjectsAddButton;
using admin::ids::kSubjectsDeleteButton;
using admin::ids::kSubjectsEditButton;
using admin::ids::kSubjectsList;
using admin::ids::kSubjectsRefreshButton;
using admin::ids::kSubjectsUnhideToggle;
using admin::ids::kSubjectsWindow;
using mainwindow::ids::kMainWindow;
using mainwindow_test::user::ClickItem;
using mainwindow_test::user::DoubleClickItem;

// The sample school's own subjects, and two built-in ones.
constexpr std::int32_t kScienceSubject = 3;
constexpr std::int32_t kHistory = 4;
constexpr std::int32_t kGeography = 5;
using seed::kFrench;
constexpr std::int32_t kMusic = 8;
constexpr std::int32_t kComputing = 11;
constexpr std::int32_t kSigned = -40;
constexpr std::int32_t kBuiltInScience = -21;
constexpr std::int32_t kSpanish = -33;

class SubjectsWindows : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    for (int window : {kSubjectsWindow, kSubjectEditWindow}) core::WindowBannerTable[window] = {};
    AdminSignedInTest::TearDown();
  }

  static void OpenFromTheMenu() {
    Menu(mainwindow::ids::kMenuSubjects);
    ASSERT_TRUE(Shown(kSubjectsWindow));
  }

  static int Row(std::string_view name) {
    for (int i = 0; i < plat::CountGadgetItems(kSubjectsList); ++i)
      if (plat::GetGadgetItemText(kSubjectsList, i, 0) == name) return i;
    return -1;
  }
  // The row of the subject with the id.
  static int RowOf(std::int32_t id) {
    for (int i = 0; i < plat::CountGadgetItems(kSubjectsList); ++i)
      if (plat::GetGadgetItemData(kSubjectsList, i) == id) return i;
    return -1;
  }
  static std::string Cell(std::int32_t id, int column) {
    const int row = RowOf(id);
    return row < 0 ? "(not listed)" : plat::GetGadgetItemText(kSubjectsList, row, column);
  }
  static std::string Cell(std::string_view name, int column) {
    const int row = Row(name);
    return row < 0 ? "(not listed)" : plat::GetGadgetItemText(kSubjectsList, row, column);
  }
  static std::string BankShown() {
    const int chosen = plat::GetGadgetState(kSubjectEditBank);
    return chosen < 0 ? "" : plat::GetGadgetItemText(kSubjectEditBank, chosen);
  }
  static const core::SubjectRecord* SubjectWithId(std::int32_t id) {
    return core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == id; });
  }
};

// The list: own subjects in green, built-in ones in blue, strands by their
// own name, a language subject's language and country; no built-in grids.
TEST_F(SubjectsWindows, MenuListsTheSchoolsAndTheBuiltInSubjects) {
  OpenFromTheMenu();
  EXPECT_EQ(core::WindowBannerTable[kSubjectsWindow].caption, "Subjects");
  EXPECT_EQ(Cell(kFrench, 1), "languages");
  EXPECT_EQ(Cell(kFrench, 2), "French");
  EXPECT_EQ(Cell(kFrench, 3), "France");
  EXPECT_EQ(Cell(kComputing, 2), "- - -");
  EXPECT_EQ(Cell(kComputing, 3), "- - -");
  EXPECT_EQ(Cell(12, 0), "Reading");
  EXPECT_EQ(Cell(12, 1), "English");
  EXPECT_EQ(Row("English>Reading"), -1);
  EXPECT_EQ(Row("Grid 3a"), -1);
  const int computing = RowOf(kComputing);
  EXPECT_EQ(plat::GetGadgetItemData(kSubjectsList, computing), 11);
  EXPECT_EQ(plat::GetGadgetItemColour(kSubjectsList, computing, plat::ColourKind::kFront),
            static_cast<int>(plat::RGB(32, 112, 48)));
  const int signed_ = RowOf(kSigned);
  EXPECT_EQ(plat::GetGadgetItemText(kSubjectsList, signed_, 0), "Signed");
  EXPECT_EQ(plat::GetGadgetItemColour(kSubjectsList, signed_, plat::ColourKind::kFront),
            static_cast<int>(plat::RGB(32, 48, 112)));
}

// Add: the bank, language and country come from the typed name or the
// chosen template; Yes to "add another" gives the empty form again.
TEST_F(SubjectsWindows, AddedSubjectsTakeTheBankLanguageAndCountryTheNameSuggests) {
  OpenFromTheMenu();
  Click(kSubjectsAddButton);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kSubjectEditWindow].caption, "Add Subject");
  EXPECT_EQ(mainwindow::SubjectEditorAdding, 1);
  EXPECT_EQ(plat::ActiveGadget(kSubjectEditWindow), kSubjectEditName);
  EXPECT_EQ(BankShown(), "- - -");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditLanguage), "- - -");
  EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditLanguage));
  EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditCountry));

  // No bank begins with "fre": a language does.
  mainwindow_test::user::TypeOver(kSubjectEditName, "Fre", false);
  EXPECT_EQ(BankShown(), "Languages");
  EXPECT_FALSE(plat::IsGadgetDisabled(kSubjectEditLanguage));
  EXPECT_FALSE(plat::IsGadgetDisabled(kSubjectEditCountry));
  mainwindow_test::user::TypeOver(kSubjectEditName, "Year 3 French");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditLanguage), "French");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "France");
  mainwindow_test::user::TypeOver(kSubjectEditName, "Urdu");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditLanguage), "Urdu");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "India");
  // A language typed into its chooser brings its country.
  mainwindow_test::user::TypeOver(kSubjectEditLanguage, "spanish");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "Spain");
  mainwindow_test::user::TypeOver(kSubjectEditLanguage, "Urdu");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "India");

  messages_.Answer(core::ids::kMessageYesButton);  // "Do you want to add another?"
  Click(kSubjectEditOkButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 1u);
  auto body = Sent("uploadsubject")[0].body;
  EXPECT_FALSE(body.contains("old"));
  EXPECT_EQ(body.value("name", ""), "Urdu");
  EXPECT_EQ(body.value("bank", ""), "Languages,Urdu,India");
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  EXPECT_EQ(Cell("Urdu", 2), "Urdu");
  EXPECT_EQ(Cell("Urdu", 3), "India");
  // The empty form again.
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kSubjectEditWindow].caption, "Add Subject");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditName), "");
  EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditLanguage));

  // Blanks only: refused, the field left empty, nothing sent.
  mainwindow_test::user::TypeOver(kSubjectEditName, "   ");
  Click(kSubjectEditOkButton);
  EXPECT_TRUE(messages_.Saw("The subject name should be at least one alphanumeric character long."));
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditName), "");
  EXPECT_EQ(Sent("uploadsubject").size(), 1u);
  EXPECT_TRUE(Shown(kSubjectEditWindow));

  // A template chosen from the list brings its bank; the empty first entry leaves it.
  const std::vector<std::string> names = plat::test::GadgetItems(kSubjectEditName);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "");
  const auto science = std::find(names.begin(), names.end(), "Science");
  ASSERT_NE(science, names.end());
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSubjectEditName, static_cast<int>(science - names.begin())));
  RunWaitingEvents();
  EXPECT_EQ(BankShown(), "Science");
  EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditLanguage));
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSubjectEditName, 0));
  RunWaitingEvents();
  EXPECT_EQ(BankShown(), "Science");
  // A school's own subject may be called like a built-in grid; it is listed.
  mainwindow_test::user::TypeOver(kSubjectEditName, "  Grid 3a ");
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kSubjectEditOkButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 2u);
  body = Sent("uploadsubject")[1].body;
  EXPECT_EQ(body.value("name", ""), "Grid 3a");
  EXPECT_EQ(body.value("bank", ""), "Science");
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kSubjectsWindow));
  EXPECT_EQ(Cell("Grid 3a", 1), "Science");
}

// A name chosen from the list is that subject's only: the next subject's
// bank, language and country come from the name typed for it, whether the
// editor stayed open for another or was opened again.
TEST_F(SubjectsWindows, EachNewSubjectTakesTheBankOfItsOwnName) {
  OpenFromTheMenu();
  const auto chooseFrench = [] {
    const std::vector<std::string> names = plat::test::GadgetItems(kSubjectEditName);
    const auto french = std::find(names.begin(), names.end(), "French");
    ASSERT_NE(french, names.end());
    ASSERT_TRUE(plat::test::ChangeGadgetState(kSubjectEditName, static_cast<int>(french - names.begin())));
    RunWaitingEvents();
    ASSERT_EQ(BankShown(), "Languages");
  };
  struct Case {
    const char* typed;
    bool again;  // the editor stayed open for another (else opened again)
  };
  for (const Case c : {Case{"Drama", true}, Case{"History of Art", false}, Case{"Dance", false}}) {
    SCOPED_TRACE(c.typed);
    Click(kSubjectsAddButton);
    ASSERT_TRUE(Shown(kSubjectEditWindow));
    chooseFrench();
    messages_.Answer(c.again ? core::ids::kMessageYesButton : core::ids::kMessageNoButton);
    const std::size_t before = Sent("uploadsubject").size();
    Click(kSubjectEditOkButton);
    ASSERT_EQ(Sent("uploadsubject").size(), before + 1);
    ASSERT_EQ(Sent("uploadsubject").back().body.value("bank", ""), "Languages,French,France");
    if (!c.again) {
      ASSERT_FALSE(Shown(kSubjectEditWindow));
      Click(kSubjectsAddButton);
    }
    ASSERT_TRUE(Shown(kSubjectEditWindow));
    mainwindow_test::user::TypeOver(kSubjectEditName, c.typed);
    EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditLanguage));
    messages_.Answer(core::ids::kMessageNoButton);
    Click(kSubjectEditOkButton);
    ASSERT_EQ(Sent("uploadsubject").size(), before + 2);
    const auto body = Sent("uploadsubject").back().body;
    EXPECT_EQ(body.value("name", ""), c.typed);
    EXPECT_EQ(body.value("bank", "").find("French"), std::string::npos) << body.value("bank", "");
    EXPECT_NE(Cell(c.typed, 1), "Languages");
  }
}

// Adding or changing a subject leaves the statement panel's bank list on
// the bank the teacher chose there, and the panel on its statements.
TEST_F(SubjectsWindows, TheBankListKeepsItsBankThroughASubjectsChange) {
  using mainwindow::ids::kBankCombo;
  ASSERT_GT(plat::CountGadgetItems(kBankCombo), 2);
  ASSERT_TRUE(plat::test::ClickGadgetItem(kBankCombo, 2));
  RunWaitingEvents();
  const std::string bank = plat::GetGadgetText(kBankCombo);
  ASSERT_NE(bank, "- - -");
  OpenFromTheMenu();
  Click(kSubjectsAddButton);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  mainwindow_test::user::TypeOver(kSubjectEditName, "Drama");
  messages_.Answer(core::ids::kMessageNoButton);  // "Do you want to add another?"
  Click(kSubjectEditOkButton);
  ASSERT_FALSE(Shown(kSubjectEditWindow));
  ASSERT_GE(Row("Drama"), 0);
  EXPECT_EQ(plat::GetGadgetText(kBankCombo), bank);
  // An edited one, its bank chosen anew.
  ASSERT_TRUE(plat::test::ClickGadgetItem(kSubjectsList, Row("Drama")));
  RunWaitingEvents();
  Click(kSubjectsEditButton);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  ASSERT_GT(plat::CountGadgetItems(kSubjectEditBank), 1);
  ASSERT_TRUE(plat::test::ClickGadgetItem(kSubjectEditBank, 1));
  RunWaitingEvents();
  Click(kSubjectEditOkButton);
  ASSERT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_EQ(plat::GetGadgetText(kBankCombo), bank);
  ASSERT_TRUE(plat::test::CloseWindowBox(kSubjectsWindow));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(kBankCombo), bank);
}

// Edit: an own subject is sent as a change of its id; a built-in one through
// the school's visible-subjects text.
TEST_F(SubjectsWindows, EditedSubjectsAreSentAsTheirKindIsStored) {
  OpenFromTheMenu();
  Click(kSubjectsEditButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected"));
  EXPECT_FALSE(Shown(kSubjectEditWindow));

  DoubleClickItem(kSubjectsList, RowOf(kFrench));
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kSubjectEditWindow].caption, "Edit Subject");
  EXPECT_EQ(mainwindow::SubjectEditorAdding, 0);
  EXPECT_TRUE(plat::IsWindowDisabled(kSubjectsWindow));
  EXPECT_EQ(plat::GetGadgetData(kSubjectEditName), 6);
  EXPECT_EQ(BankShown(), "Languages");
  EXPECT_FALSE(plat::IsGadgetDisabled(kSubjectEditLanguage));
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditLanguage), "French");
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "France");
  mainwindow_test::user::TypeOver(kSubjectEditName, "French (KS2)");
  Click(kSubjectEditOkButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 1u);
  auto body = Sent("uploadsubject")[0].body;
  EXPECT_EQ(body.value("old", ""), "6");
  EXPECT_EQ(body.value("name", ""), "French (KS2)");
  EXPECT_EQ(body.value("bank", ""), "Languages,French,France");
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kSubjectsWindow));
  EXPECT_EQ(Cell(kFrench, 0), "French (KS2)");
  EXPECT_EQ(Cell(kFrench, 2), "French");

  // A subject of another bank: no language or country; the bank is changed.
  ClickItem(kSubjectsList, RowOf(kHistory));
  Click(kSubjectsEditButton);
  EXPECT_EQ(BankShown(), "History");
  EXPECT_TRUE(plat::IsGadgetDisabled(kSubjectEditLanguage));
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditCountry), "- - -");
  const std::vector<std::string> banks = plat::test::GadgetItems(kSubjectEditBank);
  const auto general = std::find(banks.begin(), banks.end(), "General");
  ASSERT_NE(general, banks.end());
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSubjectEditBank, static_cast<int>(general - banks.begin())));
  RunWaitingEvents();
  Click(kSubjectEditOkButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 2u);
  EXPECT_EQ(Sent("uploadsubject")[1].body.value("bank", ""), "General");
  EXPECT_EQ(Cell(kHistory, 1), "General");

  // A built-in subject: renamed through 'vsubjects', never 'uploadsubject'.
  ClickItem(kSubjectsList, RowOf(kBuiltInScience));
  Click(kSubjectsEditButton);
  EXPECT_EQ(plat::GetGadgetData(kSubjectEditName), kBuiltInScience);
  EXPECT_EQ(BankShown(), "Science");
  mainwindow_test::user::TypeOver(kSubjectEditName, "Science (KS1)");
  Click(kSubjectEditOkButton);
  EXPECT_EQ(Sent("uploadsubject").size(), 2u);
  ASSERT_EQ(Sent("updatedetails").size(), 1u);
  EXPECT_EQ(Sent("updatedetails")[0].body.value("vsubjects", ""), core::EncodeServerValue("21\tScience (KS1)\tScience"));
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_EQ(Cell(kBuiltInScience, 0), "Science (KS1)");

  // Cancel sends nothing and gives the list back.
  ClickItem(kSubjectsList, RowOf(kMusic));
  Click(kSubjectsEditButton);
  Click(kSubjectEditCancelButton);
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kSubjectsWindow));
  EXPECT_EQ(Sent("uploadsubject").size(), 2u);
}

// The delete question counts the texts written for the subjects in every
// report period and says what deleting does to them; a subject without
// texts is asked about as before, and nothing is hidden or deleted on Cancel.
TEST_F(SubjectsWindows, TheDeleteQuestionSaysHowManyTextsTheSubjectsHold) {
  OpenFromTheMenu();
  struct Case {
    std::vector<std::int32_t> subjects;
    const char* said;  // nullptr: no word of texts
  };
  const Case cases[] = {
      {{kFrench}, "1 text was written for it. Deleting takes the texts out of every report"},
      {{kScienceSubject, kHistory}, "4 texts were written for them."},
      {{kComputing}, nullptr},
      {{kComputing, kSigned}, nullptr},
  };
  for (const Case& c : cases) {
    bool first = true;
    for (std::int32_t id : c.subjects) {
      ClickItem(kSubjectsList, RowOf(id), !first);
      first = false;
    }
    messages_.texts.clear();
    messages_.Answer(core::ids::kMessageCancelButton);
    Click(kSubjectsDeleteButton);
    ASSERT_EQ(messages_.texts.size(), 1u) << c.subjects.front();
    const std::string& asked = messages_.texts.front();
    EXPECT_NE(asked.find("Would you rather hide the subject"), std::string::npos) << asked;
    if (c.said != nullptr) EXPECT_NE(asked.find(c.said), std::string::npos) << asked;
    else EXPECT_EQ(asked.find("written for"), std::string::npos) << asked;
  }
  EXPECT_TRUE(Sent("uploadsubject").empty());
  EXPECT_TRUE(Sent("deletesubject").empty());
}

// A deleted subject's sections stay in the layouts that hold them, and the
// layout designer names them as a deleted subject's, not with no name.
TEST_F(SubjectsWindows, ADeletedSubjectsSectionsAreNamedInTheDesigner) {
  OpenFromTheMenu();
  ClickItem(kSubjectsList, RowOf(kComputing));
  messages_.Answer(core::ids::kMessageNoButton);   // not hide
  messages_.Answer(core::ids::kMessageYesButton);  // sure
  Click(kSubjectsDeleteButton);
  ASSERT_EQ(Sent("deletesubject").size(), 1u);
  ASSERT_EQ(RowOf(kComputing), -1);

  Menu(mainwindow::ids::kMenuLayouts);
  ASSERT_TRUE(Shown(layouts::kLayoutsWindow));
  int standard = -1;
  for (int i = 0; i < plat::CountGadgetItems(layouts::kLayoutsList); ++i)
    if (plat::GetGadgetItemText(layouts::kLayoutsList, i, 0) == "Standard report") standard = i;
  ASSERT_GE(standard, 0);
  ClickItem(layouts::kLayoutsList, standard);
  Click(layouts::kLayoutsEdit);
  ASSERT_TRUE(Shown(layouts::kLayoutEditWindow));
  // A front page and the eleven subjects, Computing the last.
  const int rows = plat::CountGadgetItems(layouts::kLayoutEditSections);
  ASSERT_EQ(rows, 12);
  for (int i = 1; i < rows - 1; ++i) {
    const std::string name = plat::GetGadgetItemText(layouts::kLayoutEditSections, i, 0);
    EXPECT_NE(name, "- - -") << i;
    EXPECT_NE(name, "Deleted subject") << i;
  }
  EXPECT_EQ(plat::GetGadgetItemText(layouts::kLayoutEditSections, rows - 1, 0), "Deleted subject");
}

// Delete: built-in subjects are refused one by one, own ones deleted; hide
// instead puts "!" before the names, built-in ones through 'vsubjects'.
TEST_F(SubjectsWindows, SubjectsAreHiddenOrDeletedWithTheRefusals) {
  OpenFromTheMenu();
  Click(kSubjectsDeleteButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected"));

  ClickItem(kSubjectsList, RowOf(kComputing));
  ClickItem(kSubjectsList, RowOf(kSigned), true);
  ClickItem(kSubjectsList, RowOf(kSpanish), true);
  const std::size_t downloads = Sent("getsubjects").size();
  messages_.Answer(core::ids::kMessageNoButton);   // not hide
  messages_.Answer(core::ids::kMessageYesButton);  // sure
  Click(kSubjectsDeleteButton);
  EXPECT_TRUE(messages_.Saw("Would you rather hide the subjects instead?"));
  EXPECT_TRUE(messages_.Saw("delete 3 subjects (NOT RECOMMENDED)"));
  int refusals = 0;
  for (const std::string& text : messages_.texts)
    if (text.find("You cannot delete an official subject, try hiding it.") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 2);
  ASSERT_EQ(Sent("deletesubject").size(), 1u);
  EXPECT_EQ(Sent("deletesubject")[0].body.value("old", ""), "11");
  EXPECT_EQ(Sent("getsubjects").size(), downloads + 1);
  EXPECT_EQ(RowOf(kComputing), -1);
  EXPECT_GE(RowOf(kSigned), 0);

  // Hide an own and a built-in subject.
  ClickItem(kSubjectsList, RowOf(kGeography));
  ClickItem(kSubjectsList, RowOf(kSigned), true);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kSubjectsDeleteButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 1u);
  EXPECT_EQ(Sent("uploadsubject")[0].body.value("old", ""), "5");
  EXPECT_EQ(Sent("uploadsubject")[0].body.value("name", ""), "!Geography");
  EXPECT_EQ(Sent("uploadsubject")[0].body.value("bank", ""), "Geography");
  ASSERT_EQ(Sent("updatedetails").size(), 1u);
  EXPECT_EQ(Sent("updatedetails")[0].body.value("vsubjects", ""), core::EncodeServerValue("40\t!Signed\tSigned"));
  EXPECT_EQ(RowOf(kGeography), -1);
  EXPECT_EQ(RowOf(kSigned), -1);

  // Unhide lists them in dark red; hiding again sends only what is shown.
  Click(kSubjectsUnhideToggle);
  ASSERT_GE(RowOf(kGeography), 0);
  EXPECT_EQ(plat::GetGadgetItemColour(kSubjectsList, RowOf(kGeography), plat::ColourKind::kFront),
            static_cast<int>(plat::RGB(160, 0, 0)));
  ClickItem(kSubjectsList, RowOf(kGeography));
  ClickItem(kSubjectsList, RowOf(kFrench), true);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kSubjectsDeleteButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 2u);
  auto body = Sent("uploadsubject")[1].body;
  EXPECT_EQ(body.value("name", ""), "!French");
  EXPECT_EQ(body.value("bank", ""), "languages,French,France");

  // Editing a hidden subject shows its "!"; saving without it shows it again.
  DoubleClickItem(kSubjectsList, RowOf(kGeography));
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditName), "!Geography");
  mainwindow_test::user::TypeOver(kSubjectEditName, "Geography");
  Click(kSubjectEditOkButton);
  Click(kSubjectsUnhideToggle);
  EXPECT_GE(RowOf(kGeography), 0);
  EXPECT_EQ(RowOf(kFrench), -1);
}

// A refused hide is reported once, with each subject and the server's
// reason, and the subject stays shown.
TEST_F(SubjectsWindows, RefusedHidesAreReportedInOneMessage) {
  OpenFromTheMenu();
  server_.AddFault("uploadsubject", reportserver::Fault::Status(503).Always());
  ClickItem(kSubjectsList, RowOf(kMusic));
  ClickItem(kSubjectsList, RowOf(kScienceSubject), true);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kSubjectsDeleteButton);
  int reports = 0;
  for (const std::string& text : messages_.texts)
    if (text.find("Unable to hide 2 subjects.") != std::string::npos) {
      ++reports;
      EXPECT_NE(text.find("Music: "), std::string::npos) << text;
      EXPECT_NE(text.find("Science: "), std::string::npos) << text;
    }
  EXPECT_EQ(reports, 1);
  EXPECT_GE(RowOf(kMusic), 0);
  EXPECT_GE(RowOf(kScienceSubject), 0);
  server_.ClearFaults();
}

// The edit window's field hint and its Return chain: Name, Bank, Ok.
TEST_F(SubjectsWindows, TheEditorsHintAndReturnChain) {
  OpenFromTheMenu();
  Click(kSubjectsAddButton);
  ASSERT_TRUE(plat::test::TypeText(kSubjectEditName, "D"));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(kSubjectEditHint), "Type the subject as it would be displayed in reports.");
  ASSERT_TRUE(plat::test::PressKey(kSubjectEditWindow, plat::Key::kReturn));
  RunWaitingEvents();
  EXPECT_EQ(plat::ActiveGadget(kSubjectEditWindow), kSubjectEditBank);
  ASSERT_TRUE(plat::test::PressKey(kSubjectEditWindow, plat::Key::kReturn));
  RunWaitingEvents();
  EXPECT_EQ(plat::ActiveGadget(kSubjectEditWindow), kSubjectEditOkButton);
  EXPECT_TRUE(Sent("uploadsubject").empty());
}

// The "Add subject" buttons of the layout windows open the editor over
// their window, which waits until the subject is added or the editor closed;
// the new subject is offered in the window's subject picker.
TEST_F(SubjectsWindows, LayoutWindowsAddSubjectsOverThemselves) {
  plat::PostMenuEvent(kMainWindow, mainwindow::ids::kMenuLayouts);
  RunWaitingEvents();
  Click(layouts::kLayoutsAdd);
  const std::vector<std::string> offered = plat::test::GadgetItems(layouts::kLayoutEditSubjects);
  const auto english = std::find(offered.begin(), offered.end(), "English");
  ASSERT_NE(english, offered.end());
  ClickItem(layouts::kLayoutEditSubjects, static_cast<int>(english - offered.begin()));
  ASSERT_TRUE(plat::test::DropPrivate(layouts::kLayoutEditSections, layouts::kSubjectDragType,
                                      layouts::kLayoutEditSubjects));
  RunWaitingEvents();
  DoubleClickItem(layouts::kLayoutEditSections, 1);
  ASSERT_TRUE(Shown(layouts::kSubjectTextsWindow));

  Click(layouts::kSubjectTextsAddSubject);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kSubjectEditWindow].caption, "Add Subject");
  EXPECT_EQ(mainwindow::SubjectEditorAdding, 1);
  EXPECT_TRUE(plat::IsWindowDisabled(layouts::kSubjectTextsWindow));
  mainwindow_test::user::TypeOver(kSubjectEditName, "Drama");
  messages_.Answer(core::ids::kMessageNoButton);  // "Do you want to add another?"
  Click(kSubjectEditOkButton);
  ASSERT_EQ(Sent("uploadsubject").size(), 1u);
  EXPECT_EQ(Sent("uploadsubject")[0].body.value("name", ""), "Drama");
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(layouts::kSubjectTextsWindow));
  const std::vector<std::string> picker = plat::test::GadgetItems(layouts::kSubjectTextsSubject);
  EXPECT_NE(std::find(picker.begin(), picker.end(), "* Drama"), picker.end());
  Click(layouts::kSubjectTextsCancel);

  // The pre text window's button: Cancel gives the window back.
  ClickItem(layouts::kLayoutEditSections, 1);
  Click(layouts::kLayoutEditPre);
  ASSERT_TRUE(Shown(layouts::kSubjectSectionWindow));
  Click(layouts::kSubjectSectionAddSubject);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(layouts::kSubjectSectionWindow));
  Click(kSubjectEditCancelButton);
  EXPECT_FALSE(Shown(kSubjectEditWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(layouts::kSubjectSectionWindow));
  EXPECT_EQ(Sent("uploadsubject").size(), 1u);
}

// The advanced layout editor's section window and grid editor: their "Add
// subject" buttons open the editor over them, Cancel gives them back.
TEST_F(SubjectsWindows, TheSectionWindowAndTheGridEditorAddSubjectsOverThemselves) {
  plat::PostMenuEvent(kMainWindow, mainwindow::ids::kMenuLayouts);
  RunWaitingEvents();
  const std::vector<std::string> layoutNames = plat::test::GadgetItems(layouts::kLayoutsList);
  const auto tracker = std::find_if(layoutNames.begin(), layoutNames.end(),
                                    [](const std::string& row) { return row.starts_with("Landscape tracker"); });
  ASSERT_NE(tracker, layoutNames.end());
  ClickItem(layouts::kLayoutsList, static_cast<int>(tracker - layoutNames.begin()));
  Click(layouts::kLayoutsEdit);
  ASSERT_TRUE(Shown(layouts::kAdvancedEditWindow));
  // A subject section (type 0) and a grid from the palette.
  const auto typeItem = [](std::int64_t type) {
    for (int i = 0; i < plat::CountGadgetItems(layouts::kAdvancedEditTypes); ++i)
      if (plat::GetGadgetItemData(layouts::kAdvancedEditTypes, i) == type) return i;
    return -1;
  };
  const struct {
    std::int64_t type;
    int window;
    int button;
    int cancel;
  } cases[] = {{0, layouts::kSectionEditWindow, layouts::kSectionEditAddSubject, layouts::kSectionEditCancel},
               {12, layouts::kGridWindow, layouts::kGridAddSubject, layouts::kGridCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    ClickItem(layouts::kAdvancedEditSections, 1);
    ClickItem(layouts::kAdvancedEditTypes, typeItem(c.type));
    Click(layouts::kAdvancedEditAdd);
    ASSERT_TRUE(Shown(c.window));
    ASSERT_TRUE(plat::test::IsGadgetShown(c.button));
    mainwindow::SubjectEditorAdding = 0;
    Click(c.button);
    ASSERT_TRUE(Shown(kSubjectEditWindow));
    EXPECT_EQ(core::WindowBannerTable[kSubjectEditWindow].caption, "Add Subject");
    EXPECT_EQ(mainwindow::SubjectEditorAdding, 1);
    EXPECT_TRUE(plat::IsWindowDisabled(c.window));
    Click(kSubjectEditCancelButton);
    EXPECT_FALSE(Shown(kSubjectEditWindow));
    EXPECT_FALSE(plat::IsWindowDisabled(c.window));
    Click(c.cancel);
  }
  EXPECT_TRUE(Sent("uploadsubject").empty());
}

// A teacher who is not the administrator sees the subjects but changes
// none: nothing is sent.
class SubjectsWindowsForTeacher : public SubjectsWindows {
 protected:
  SubjectsWindowsForTeacher() { SignInAsTheTutor(); }
};

TEST_F(SubjectsWindowsForTeacher, NothingIsSent) {
  OpenFromTheMenu();
  ASSERT_GT(plat::CountGadgetItems(kSubjectsList), 0);
  ClickItem(kSubjectsList, 0);
  Click(kSubjectsDeleteButton);
  Click(kSubjectsAddButton);
  ASSERT_TRUE(Shown(kSubjectEditWindow));
  mainwindow_test::user::TypeOver(kSubjectEditName, "Drama");
  Click(kSubjectEditOkButton);
  int refusals = 0;
  for (const std::string& text : messages_.texts)
    if (text.find("Only the Administrator can change subjects.") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 2);
  for (std::string_view command : {"uploadsubject", "deletesubject", "updatedetails"})
    EXPECT_TRUE(server_.RequestsFor(std::string(command)).empty()) << command;
}

}  // namespace
