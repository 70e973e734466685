// The quick-start wizard and the layout wizard in the program as it is
// joined together, signed in as the school's administrator to the local
// report server: on a new school (no report periods, forms or students) the
// main loop opens the wizard by itself and its Ok starts the school's
// reports, witnessed by the server's log; a step the server refuses stops
// the wizard with the server's reason and leaves it open; on the sample
// school it starts a new set of reports after asking.
#include "admin/quickstart_wizard_events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/quickstart_wizard.h"
#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "platform/event.h"
#include "editor/editor_driving.h"
#include "kit/window_banner.h"
#include "layouts/ids.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

// Named here: other test files of this program see the main window's ids.
using admin::ids::kLayoutWizardCancelButton;
using admin::ids::kLayoutWizardList;
using admin::ids::kLayoutWizardWindow;
using admin::ids::kQuickstartArchive;
using admin::ids::kQuickstartArchiveAndRemove;
using admin::ids::kQuickstartEmailField;
using admin::ids::kQuickstartFormNameCombo;
using admin::ids::kQuickstartLayoutCombo;
using admin::ids::kQuickstartNameField;
using admin::ids::kQuickstartOkButton;
using admin::ids::kQuickstartCancelButton;
using admin::ids::kQuickstartReportField;
using admin::ids::kQuickstartSchoolField;
using admin::ids::kQuickstartSeasonCombo;
using admin::ids::kQuickstartTeacherNo;
using admin::ids::kQuickstartTeacherYes;
using admin::ids::kQuickstartWindow;
using mainwindow::ids::kAdminMenu;
using mainwindow::ids::kMainWindow;
using mainwindow_test::DispatchWaitingEvents;

std::string WizardMember(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string ThisYear() { return std::to_string(core::SplitDate(core::NowDateValue()).year); }

class QuickstartWizardRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    options_.new_school = NewSchool();
    AdminSignedInTest::SetUp();
  }
  void TearDown() override {
    for (int window : {kQuickstartWindow, kLayoutWizardWindow})
      core::WindowBannerTable[static_cast<std::size_t>(window)] = {};
    mainwindow::SetupWizardStarted = 0;
    mainwindow::ShowTutorialOption = 0;
    AdminSignedInTest::TearDown();
  }
  virtual bool NewSchool() const { return true; }

  static bool WizardShown() { return plat::IsWindow(kQuickstartWindow) && !plat::IsWindowHidden(kQuickstartWindow); }

  // The wizard filled in as a new school's administrator does: a Summer
  // report, a form of their own with the first predefined layout.
  void FillInForNewSchool(std::string_view form) {
    Menu(mainwindow::ids::kMenuQuickstartWizard);
    ASSERT_TRUE(WizardShown());
    Choose(kQuickstartSeasonCombo, core::SeasonSummer);
    Type(kQuickstartFormNameCombo, form);
    Click(kQuickstartTeacherYes);
  }

  const core::FormRecord* FormNamed(std::string_view name) const {
    for (const core::FormRecord& form : core::FormList)
      if (form.name == name) return &form;
    return nullptr;
  }
};

TEST_F(QuickstartWizardRun, OnANewSchoolTheLoopOpensTheQuickstartWizardAtItsEntry) {
  bool shown = false;
  std::string caption;
  plat::test::RunLater(300, [&] {
    shown = WizardShown();
    caption = core::WindowBannerTable[kQuickstartWindow].caption;
    mainwindow::QuitRequested = 1;
  });
  mainwindow::MainEventLoop();
  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, "Quickstart wizard");
  EXPECT_EQ(plat::GetWindowData(kQuickstartWindow), kMainWindow);
  // Closed without finishing: the user is told where to find it again, once.
  Click(kQuickstartCancelButton);
  plat::test::Pump(200);
  EXPECT_FALSE(WizardShown());
  EXPECT_TRUE(messages_.Saw("If you want to start the 'Quickstart wizard' again"));
  EXPECT_EQ(mainwindow::SetupWizardStarted, 0);
}

TEST_F(QuickstartWizardRun, OpensFilledForTheAdministratorWithNothingToArchive) {
  Menu(mainwindow::ids::kMenuQuickstartWizard);
  ASSERT_TRUE(WizardShown());
  EXPECT_EQ(core::WindowBannerTable[kQuickstartWindow].caption, "Quickstart wizard");
  EXPECT_EQ(plat::GetGadgetText(kQuickstartSchoolField), "Brookfield Community School");
  EXPECT_EQ(plat::GetGadgetText(kQuickstartEmailField), "office@brookfield.example.org");
  EXPECT_EQ(plat::GetGadgetText(kQuickstartNameField), "School Office");
  // The administrator has no form.
  EXPECT_EQ(plat::GetGadgetState(kQuickstartTeacherNo), 1);
  EXPECT_EQ(plat::GetGadgetState(kQuickstartTeacherYes), 0);
  EXPECT_TRUE(plat::IsGadgetDisabled(kQuickstartArchive));
  EXPECT_TRUE(plat::IsGadgetDisabled(kQuickstartArchiveAndRemove));
  EXPECT_EQ(plat::GetGadgetState(kQuickstartArchive), 1);
  EXPECT_EQ(plat::GetGadgetState(kQuickstartArchiveAndRemove), 0);
  // No form to take a layout from: the first predefined layout, after the
  // school's own (data = id) layouts.
  const int chosen = plat::GetGadgetState(kQuickstartLayoutCombo);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(plat::GetGadgetItemData(kQuickstartLayoutCombo, chosen), 0);
  EXPECT_EQ(plat::GetGadgetItemText(kQuickstartLayoutCombo, chosen), "alt EYFS");
  ASSERT_GT(chosen, 0);
  EXPECT_NE(plat::GetGadgetItemData(kQuickstartLayoutCombo, chosen - 1), 0);
  // Each season proposes its own report name.
  for (auto [season, month] : {std::pair{core::SeasonWinter, "December "}, std::pair{core::SeasonSpring, "April "},
                               std::pair{core::SeasonSummer, "July "}}) {
    Choose(kQuickstartSeasonCombo, season);
    EXPECT_EQ(plat::GetGadgetText(kQuickstartReportField), month + ThisYear());
  }
}

TEST_F(QuickstartWizardRun, OkStartsTheNewSchoolsReportsOnTheServer) {
  FillInForNewSchool("Robins");
  Click(kQuickstartOkButton);
  EXPECT_FALSE(WizardShown());
  EXPECT_TRUE(messages_.texts.empty()) << messages_.texts.front();

  const auto reports = server_.RequestsFor("uploadreport");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(WizardMember(reports[0], "name"), "July " + ThisYear());
  EXPECT_EQ(WizardMember(reports[0], "layout"), "0");
  // The predefined layout came in as a layout of the school's.
  ASSERT_EQ(server_.RequestsFor("uploadprofile").size(), 1u);
  const core::FormRecord* form = FormNamed("Robins");
  ASSERT_NE(form, nullptr);
  std::string layoutName;
  for (const core::LayoutRecord& layout : core::LayoutList)
    if (layout.id == form->profile_id) layoutName = layout.name;
  EXPECT_FALSE(layoutName.empty());
  EXPECT_EQ(form->profile1_id, form->profile_id);
  EXPECT_EQ(form->profile2_id, form->profile_id);
  const auto forms = server_.RequestsFor("uploadform");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(WizardMember(forms[0], "name"), "Robins");
  // The administrator teaches the new form.
  const auto users = server_.RequestsFor("updateuser");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(WizardMember(users[0], "form"), std::to_string(form->id));
  EXPECT_EQ(core::CurrentUserFormId, form->id);
  // The new period is the school's current one, in the server and here.
  ASSERT_EQ(core::ReportList.size(), 1u);
  const std::int32_t period = core::ReportList.begin()->id;
  EXPECT_EQ(core::ReportList.begin()->name, "July " + ThisYear());
  const auto details = server_.RequestsFor("updatedetails");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(WizardMember(details[0], "report"), std::to_string(period));
  EXPECT_EQ(core::SchoolDetails.report, period);
  EXPECT_EQ(core::CurrentReportId, period);
  const int shownPeriod = plat::GetGadgetState(mainwindow::ids::kReportCombo);
  ASSERT_GE(shownPeriod, 0);
  EXPECT_EQ(plat::GetGadgetItemData(mainwindow::ids::kReportCombo, shownPeriod), period);
  // Nothing to archive on the first set of reports.
  EXPECT_TRUE(server_.RequestsFor("markinactive").empty());
  EXPECT_EQ(mainwindow::ShowTutorialOption, 1);
  // The menu item now starts a new set of reports.
  EXPECT_EQ(plat::GetMenuItemText(kAdminMenu, mainwindow::ids::kMenuQuickstartWizard), "New set of reports wizard");
}

// The predefined layout the wizard brought in (an advanced one), opened in
// its designer: the rows that open and close each subject's block name the
// subject of the block, so that no two blocks' rows look the same.
TEST_F(QuickstartWizardRun, TheLayoutItBroughtInShowsEachSubjectsBlockByItsSubject) {
  FillInForNewSchool("Robins");
  Click(kQuickstartOkButton);
  ASSERT_FALSE(WizardShown());
  const core::FormRecord* form = FormNamed("Robins");
  ASSERT_NE(form, nullptr);
  std::string layoutName;
  for (const core::LayoutRecord& layout : core::LayoutList)
    if (layout.id == form->profile_id) layoutName = layout.name;
  ASSERT_FALSE(layoutName.empty());

  Menu(mainwindow::ids::kMenuLayouts);
  ASSERT_TRUE(Shown(layouts::kLayoutsWindow));
  int row = -1;
  for (int i = 0; i < plat::CountGadgetItems(layouts::kLayoutsList); ++i)
    if (plat::GetGadgetItemText(layouts::kLayoutsList, i) == layoutName) row = i;
  ASSERT_GE(row, 0) << layoutName;
  Choose(layouts::kLayoutsList, row);
  Click(layouts::kLayoutsEdit);
  ASSERT_TRUE(Shown(layouts::kAdvancedEditWindow));

  // Each row's columns: Section Type, Details, Box, Height, Words.
  const auto columns = [](const std::string& row) {
    std::vector<std::string> cells(1);
    for (char c : row) {
      if (c == '\n') cells.emplace_back();
      else cells.back() += c;
    }
    cells.resize(5);
    return cells;
  };
  std::vector<std::string> starts;
  std::vector<std::string> blockRows;  // the rows of the block open now
  std::string blockSubject;
  for (const std::string& text : plat::test::GadgetItems(layouts::kAdvancedEditSections)) {
    const std::vector<std::string> cells = columns(text);
    if (cells[0] == "Subject Start") {
      starts.push_back(text);
      blockRows = {text};
      blockSubject.clear();
      continue;
    }
    if (blockRows.empty()) continue;
    blockRows.push_back(text);
    if (cells[0] == "Report Text") blockSubject = cells[1];
    if (cells[0] != "Subject End") continue;
    ASSERT_FALSE(blockSubject.empty()) << text;
    EXPECT_EQ(columns(blockRows.front())[1], blockSubject) << blockRows.front();
    EXPECT_EQ(cells[1], blockSubject) << text;
    blockRows.clear();
  }
  EXPECT_EQ(starts.size(), 7u);
  EXPECT_EQ(std::set<std::string>(starts.begin(), starts.end()).size(), starts.size());
}

TEST_F(QuickstartWizardRun, AStepTheServerRefusesStopsTheWizardWhichGoesOnFromThereOnOk) {
  FillInForNewSchool("Robins");
  server_.AddFault("uploadform", reportserver::Fault::Reply(R"({"status":"Form names are full today."})"));
  Click(kQuickstartOkButton);
  plat::test::Pump(100);
  EXPECT_TRUE(WizardShown());
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("Unable to save the form."), std::string::npos) << messages_.texts[0];
  EXPECT_NE(messages_.texts[0].find("Form names are full today."), std::string::npos) << messages_.texts[0];
  EXPECT_TRUE(server_.RequestsFor("updateuser").empty());
  EXPECT_EQ(FormNamed("Robins"), nullptr);
  EXPECT_EQ(plat::GetGadgetText(kQuickstartFormNameCombo), "Robins");

  // Ok again: the period already made is kept, not refused as taken.
  Click(kQuickstartOkButton);
  EXPECT_FALSE(WizardShown());
  EXPECT_EQ(messages_.texts.size(), 1u);
  EXPECT_EQ(server_.RequestsFor("uploadreport").size(), 1u);
  EXPECT_EQ(server_.RequestsFor("uploadform").size(), 2u);
  ASSERT_NE(FormNamed("Robins"), nullptr);
  EXPECT_EQ(server_.RequestsFor("updateuser").size(), 1u);
}

TEST_F(QuickstartWizardRun, RefusesAnAddressOrAReportNameBeforeSendingAnything) {
  Menu(mainwindow::ids::kMenuQuickstartWizard);
  struct Case {
    const char* address;
    bool accepted;
  };
  for (const Case c : {Case{"office@brookfield", false}, Case{"office.brookfield.org", false},
                       Case{"a@b@brookfield.org", false}, Case{"office @brookfield.org", false},
                       Case{"  office@brookfield.org ", true}})
    EXPECT_EQ(admin::IsAcceptedWizardEmail(c.address), c.accepted) << c.address;
  Retype(kQuickstartEmailField, "office.brookfield.org");
  Click(kQuickstartOkButton);
  plat::test::Pump(100);
  EXPECT_TRUE(messages_.Saw("We require a valid E-Mail address"));
  EXPECT_TRUE(WizardShown());
  EXPECT_TRUE(server_.RequestsFor("uploadreport").empty());
}

TEST_F(QuickstartWizardRun, TheLayoutWizardOpensFromTheMenuAndOnlyCancelActs) {
  // The command as the program posts it: no menu shows it as an item.
  plat::PostMenuEvent(kMainWindow, mainwindow::ids::kMenuLayoutWizard);
  DispatchWaitingEvents();
  ASSERT_TRUE(plat::IsWindow(kLayoutWizardWindow));
  EXPECT_FALSE(plat::IsWindowHidden(kLayoutWizardWindow));
  EXPECT_EQ(core::WindowBannerTable[kLayoutWizardWindow].caption, "Layout wizard");
  EXPECT_EQ(plat::CountGadgetItems(kLayoutWizardList), 0);
  Click(admin::ids::kLayoutWizardOkButton);
  EXPECT_FALSE(plat::IsWindowHidden(kLayoutWizardWindow));
  Click(kLayoutWizardCancelButton);
  EXPECT_TRUE(plat::IsWindowHidden(kLayoutWizardWindow));
  EXPECT_EQ(plat::GetWindowData(kLayoutWizardWindow), 0);
}

// The sample school, which has report periods.
class NewSetOfReportsRun : public QuickstartWizardRun {
 protected:
  bool NewSchool() const override { return false; }
};

TEST_F(NewSetOfReportsRun, AsksBeforeArchivingAndMarksTheStudentsInactive) {
  Menu(mainwindow::ids::kMenuQuickstartWizard);
  ASSERT_TRUE(WizardShown());
  EXPECT_EQ(core::WindowBannerTable[kQuickstartWindow].caption, "New set of reports wizard");
  EXPECT_FALSE(plat::IsGadgetDisabled(kQuickstartArchiveAndRemove));
  Choose(kQuickstartSeasonCombo, core::SeasonSpring);
  // The form offered is an existing one: only its Spring layout changes.
  const core::FormRecord* offered = FormNamed(plat::GetGadgetText(kQuickstartFormNameCombo));
  ASSERT_NE(offered, nullptr);
  const core::FormRecord form = *offered;
  const int layoutRow = plat::GetGadgetState(kQuickstartLayoutCombo);
  ASSERT_GE(layoutRow, 0);
  const std::int64_t springLayout = plat::GetGadgetItemData(kQuickstartLayoutCombo, layoutRow);
  // A name taken by a period, in another case and with blanks, is refused.
  const std::string taken = core::ReportList.begin()->name;
  Retype(kQuickstartReportField, " " + core::ToLowerText(taken) + " ");
  Click(kQuickstartOkButton);
  plat::test::Pump(100);
  EXPECT_TRUE(messages_.Saw("should be unique"));
  EXPECT_TRUE(server_.RequestsFor("uploadreport").empty());

  Retype(kQuickstartReportField, "Spring term " + ThisYear());
  Click(kQuickstartArchiveAndRemove);
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kQuickstartOkButton);
  plat::test::Pump(100);
  EXPECT_TRUE(messages_.Saw("Are you sure you want to archive the current reports, remove current pupils and start a "
                            "new set of reports?"));
  EXPECT_TRUE(WizardShown());
  EXPECT_TRUE(server_.RequestsFor("uploadreport").empty());

  messages_.Answer(core::ids::kMessageYesButton);
  Click(kQuickstartOkButton);
  EXPECT_FALSE(WizardShown());
  const auto marked = server_.RequestsFor("markinactive");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(WizardMember(marked[0], "form"), "0");
  const auto reports = server_.RequestsFor("uploadreport");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(WizardMember(reports[0], "layout"), "1");
  const auto forms = server_.RequestsFor("uploadform");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(WizardMember(forms[0], "old"), std::to_string(form.id));
  EXPECT_EQ(WizardMember(forms[0], "profile"), std::to_string(form.profile_id));
  EXPECT_EQ(WizardMember(forms[0], "profile1"), std::to_string(springLayout));
  EXPECT_EQ(WizardMember(forms[0], "profile2"), std::to_string(form.profile2_id));
}

// The wizard opens with "Archive" chosen: an Ok on the form as it opens
// starts the new reports and keeps every current pupil.
TEST_F(NewSetOfReportsRun, AnOkOnTheFormAsItOpensKeepsThePupils) {
  Menu(mainwindow::ids::kMenuQuickstartWizard);
  ASSERT_TRUE(WizardShown());
  EXPECT_EQ(plat::GetGadgetState(kQuickstartArchive), 1);
  EXPECT_EQ(plat::GetGadgetState(kQuickstartArchiveAndRemove), 0);
  const std::size_t pupils = core::StudentList.size();
  ASSERT_GT(pupils, 0u);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kQuickstartOkButton);
  EXPECT_FALSE(WizardShown());
  EXPECT_TRUE(messages_.Saw("Are you sure you want to archive the current reports and start a new set of reports?"));
  EXPECT_EQ(server_.RequestsFor("uploadreport").size(), 1u);
  EXPECT_TRUE(server_.RequestsFor("markinactive").empty());
  EXPECT_EQ(core::StudentList.size(), pupils);
}

// A teacher who is not the administrator, on the sample school.
class QuickstartWizardForTeacher : public QuickstartWizardRun {
 protected:
  QuickstartWizardForTeacher() { SignInAsTheTutor(); }
  bool NewSchool() const override { return false; }
};

TEST_F(QuickstartWizardForTeacher, OkIsRefusedBeforeAnythingIsSent) {
  Menu(mainwindow::ids::kMenuQuickstartWizard);
  ASSERT_TRUE(WizardShown());
  Retype(kQuickstartReportField, "Spring term " + ThisYear());
  Click(kQuickstartOkButton);
  plat::test::Pump(100);
  EXPECT_TRUE(messages_.Saw("Only the Administrator can start a new set of reports."));
  EXPECT_TRUE(WizardShown());
  for (const char* command : {"uploadreport", "updatedetails", "uploadform", "updateuser", "markinactive"})
    EXPECT_TRUE(server_.RequestsFor(command).empty()) << command;
}

}  // namespace
