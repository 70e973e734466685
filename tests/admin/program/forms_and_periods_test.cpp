// The Forms and Reports windows and their editors in the program as it is
// joined together, signed in as the sample school's administrator against
// the local report server: opened from the Admin menu and the School Details
// window, driven with the mouse and the keyboard, what they send witnessed by
// the server's log.
#include "admin/forms_windows_events.h"
#include "admin/report_windows_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/forms_windows.h"
#include "admin/ids.h"
#include "admin/images_requester.h"
#include "admin/program/admin_signed_in.h"
#include "admin/report_windows.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "kit/window_banner.h"
#include "layouts/ids.h"
#include "mainwindow/ids.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace {

// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kFormCancelButton;
using admin::ids::kFormEditWindow;
using admin::ids::kFormHintLine;
using admin::ids::kFormMatchedField;
using admin::ids::kFormNameField;
using admin::ids::kFormNextFormCombo;
using admin::ids::kFormOkButton;
using admin::ids::kFormPhotoBox;
using admin::ids::kFormPhotoButton;
using admin::ids::kFormsAddButton;
using admin::ids::kFormsDeleteButton;
using admin::ids::kFormsEditButton;
using admin::ids::kFormsList;
using admin::ids::kFormsTidyButton;
using admin::ids::kFormsUnhideButton;
using admin::ids::kFormsWindow;
using admin::ids::kFormSummerCombo;
using admin::ids::kReportCancelButton;
using admin::ids::kReportEditWindow;
using admin::ids::kReportHintLine;
using admin::ids::kReportNameField;
using admin::ids::kReportOkButton;
using admin::ids::kReportsAddButton;
using admin::ids::kReportsDeleteButton;
using admin::ids::kReportSeasonCombo;
using admin::ids::kReportsEditButton;
using admin::ids::kReportsList;
using admin::ids::kReportsUnhideButton;
using admin::ids::kReportsWindow;
using admin::ids::kSchoolAddReportButton;
using admin::ids::kSchoolCancelButton;
using admin::ids::kSchoolDetailsWindow;
using mainwindow::ids::kMainWindow;

constexpr int kYesButton = core::ids::kMessageYesButton;
constexpr int kNoButton = core::ids::kMessageNoButton;
constexpr int kDarkRed = plat::RgbColour(160, 0, 0);
constexpr int kNavy = plat::RgbColour(32, 48, 112);

class FormsAndPeriods : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    for (int window : {kFormsWindow, kFormEditWindow, kReportsWindow, kReportEditWindow, kSchoolDetailsWindow})
      core::WindowBannerTable[static_cast<std::size_t>(window)] = {};
    AdminSignedInTest::TearDown();
  }

  // Selects the rows with these first-column texts (Ctrl and click after the first).
  static void Select(int list, const std::vector<std::string_view>& names) {
    bool first = true;
    for (std::string_view name : names) {
      const int row = Row(list, name);
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(plat::test::ClickGadgetItem(list, row, !first));
      RunWaitingEvents();
      first = false;
    }
  }
  static int Row(int list, std::string_view name) {
    for (int i = 0; i < plat::CountGadgetItems(list); ++i)
      if (plat::GetGadgetItemText(list, i, 0) == name) return i;
    return -1;
  }
  static std::string Member(const reportserver::LoggedRequest& request, const char* key) {
    if (!request.body.contains(key)) return "<absent>";
    const auto& value = request.body[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
  static int ThisYear() { return core::SplitDate(core::NowDateValue()).year; }
};

// --- Forms ---------------------------------------------------------------------------

TEST_F(FormsAndPeriods, TheFormsListShowsHiddenFormsOnlyWhileUnhideIsDown) {
  Menu(mainwindow::ids::kMenuForms);
  ASSERT_TRUE(Shown(kFormsWindow));
  EXPECT_EQ(core::WindowBannerTable[kFormsWindow].caption, "Forms");
  ASSERT_EQ(plat::CountGadgetItems(kFormsList), 4);
  const int row7a = Row(kFormsList, "7A");
  ASSERT_GE(row7a, 0);
  EXPECT_EQ(plat::GetGadgetItemText(kFormsList, row7a, 5), "8A");
  EXPECT_EQ(plat::GetGadgetItemData(kFormsList, row7a), 1);
  EXPECT_EQ(plat::GetGadgetItemColour(kFormsList, row7a, plat::ColourKind::kFront), kNavy);
  EXPECT_EQ(Row(kFormsList, "Leavers 2024"), -1);

  Click(kFormsUnhideButton);
  ASSERT_EQ(plat::CountGadgetItems(kFormsList), 5);
  const int leavers = Row(kFormsList, "Leavers 2024");
  ASSERT_GE(leavers, 0);
  EXPECT_EQ(plat::GetGadgetItemColour(kFormsList, leavers, plat::ColourKind::kFront), kDarkRed);
  // 8A has no next form: that cell is dark red.
  EXPECT_EQ(plat::GetGadgetItemText(kFormsList, Row(kFormsList, "8A"), 5), "- - -");
  EXPECT_EQ(plat::GetGadgetItemColour(kFormsList, Row(kFormsList, "8A"), plat::ColourKind::kFront, 5), kDarkRed);
  Click(kFormsUnhideButton);
  EXPECT_EQ(plat::CountGadgetItems(kFormsList), 4);
}

// Add with a name cleaned of "!", the field hints and the Return chain on
// the way; "add another" declined closes the editor.
TEST_F(FormsAndPeriods, AddingAFormSendsTheCleanedNameAndTheMatchedText) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsAddButton);
  ASSERT_TRUE(Shown(kFormEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kFormEditWindow].caption, "Add Form");
  Type(kFormNameField, "9Z!");
  EXPECT_EQ(plat::GetGadgetText(kFormHintLine),
            "Type the form name as printed.  Tip: It's best to enter the last forms first.");
  Return(kFormEditWindow);
  EXPECT_EQ(plat::ActiveGadget(), kFormSummerCombo);
  ASSERT_TRUE(plat::test::ClickGadgetItem(kFormSummerCombo, plat::FindGadgetItemByData(kFormSummerCombo, 4)));
  RunWaitingEvents();
  Return(kFormEditWindow);
  EXPECT_EQ(plat::ActiveGadget(), kFormNextFormCombo);
  Return(kFormEditWindow);
  EXPECT_EQ(plat::ActiveGadget(), kFormMatchedField);
  Type(kFormMatchedField, "9z,nine zed ");
  messages_.Answer(kNoButton);  // "Do you want to add another?"
  Click(kFormOkButton);
  ASSERT_EQ(Sent("uploadform").size(), 1u);
  const auto sent = Sent("uploadform")[0];
  EXPECT_EQ(Member(sent, "name"), "9Z");
  EXPECT_EQ(Member(sent, "matched"), "9z,nine zed");
  EXPECT_EQ(Member(sent, "profile"), "4");
  EXPECT_EQ(Member(sent, "old"), "<absent>");
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  EXPECT_FALSE(Shown(kFormEditWindow));
  EXPECT_TRUE(!plat::IsWindowDisabled(kFormsWindow));
  EXPECT_GE(Row(kFormsList, "9Z"), 0);
}

// The form editor's Add layout button opens the layout editor for a new
// layout over it; its Cancel leaves the form editor open.
TEST_F(FormsAndPeriods, AddLayoutOpensTheLayoutEditorForANewLayout) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsAddButton);
  ASSERT_TRUE(Shown(kFormEditWindow));
  Click(admin::ids::kFormAddLayoutButton);
  ASSERT_TRUE(Shown(layouts::kLayoutEditWindow));
  EXPECT_EQ(plat::GetGadgetText(layouts::kLayoutEditName), "");
  Click(layouts::kLayoutEditCancel);
  EXPECT_FALSE(Shown(layouts::kLayoutEditWindow));
  EXPECT_TRUE(Shown(kFormEditWindow));
  Click(kFormCancelButton);
}

TEST_F(FormsAndPeriods, AnEmptyNameIsRefusedAndTheEditorStaysOpen) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsAddButton);
  Type(kFormNameField, "!! !");
  Click(kFormOkButton);
  EXPECT_TRUE(messages_.Saw("The form name should be at least one alphanumeric character long."));
  EXPECT_TRUE(Sent("uploadform").empty());
  EXPECT_TRUE(Shown(kFormEditWindow));
  EXPECT_EQ(plat::GetGadgetText(kFormNameField), "");
  Click(kFormCancelButton);
  EXPECT_FALSE(Shown(kFormEditWindow));
}

// Editing a hidden form shows it again; a second opening while the editor
// is in use is refused.
TEST_F(FormsAndPeriods, EditingAHiddenFormSendsItsNameWithoutTheMark) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsUnhideButton);
  Select(kFormsList, {"Leavers 2024"});
  Click(kFormsEditButton);
  ASSERT_TRUE(Shown(kFormEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kFormEditWindow].caption, "Edit Form");
  EXPECT_EQ(plat::GetGadgetText(kFormNameField), "!Leavers 2024");
  admin::OpenFormEditor(core::LoginUsername, core::LoginPassword, 1, kFormsWindow);
  EXPECT_TRUE(messages_.Saw("Cannot open window as it's already in use."));
  EXPECT_EQ(plat::GetGadgetText(kFormNameField), "!Leavers 2024");
  Click(kFormOkButton);
  ASSERT_EQ(Sent("uploadform").size(), 1u);
  EXPECT_EQ(Member(Sent("uploadform")[0], "old"), "5");
  EXPECT_EQ(Member(Sent("uploadform")[0], "name"), "Leavers 2024");
  EXPECT_FALSE(Shown(kFormEditWindow));
  Click(kFormsUnhideButton);
  EXPECT_GE(Row(kFormsList, "Leavers 2024"), 0);
}

// Yes hides; No and a confirmation deletes what no document uses.
TEST_F(FormsAndPeriods, DeleteHidesOrDeletesAndKeepsFormsThatDocumentsUse) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsAddButton);
  Type(kFormNameField, "9Z");
  messages_.Answer(kNoButton);
  Click(kFormOkButton);
  ASSERT_GE(Row(kFormsList, "9Z"), 0);

  Select(kFormsList, {"8B"});
  messages_.Answer(kYesButton);  // rather hide
  Click(kFormsDeleteButton);
  EXPECT_TRUE(messages_.Saw("Would you rather hide the form instead?"));
  ASSERT_EQ(Sent("uploadform").size(), 2u);
  EXPECT_EQ(Member(Sent("uploadform")[1], "name"), "!8B");
  EXPECT_EQ(Row(kFormsList, "8B"), -1);

  Select(kFormsList, {"7A", "9Z"});
  messages_.Answer(kNoButton);   // delete
  messages_.Answer(kYesButton);  // confirmed
  Click(kFormsDeleteButton);
  EXPECT_TRUE(messages_.Saw("Would you rather hide the forms instead?"));
  EXPECT_TRUE(messages_.Saw("delete 2 form (NOT RECOMMENDED)"));
  EXPECT_TRUE(messages_.Saw("Documents exist that uses it, delete these first!"));
  ASSERT_EQ(Sent("deleteform").size(), 1u);
  EXPECT_EQ(Row(kFormsList, "9Z"), -1);
  EXPECT_GE(Row(kFormsList, "7A"), 0);
}

// A pupil another administrator put in a form while the Forms window showed
// it empty: the form is not deleted, its pupil would belong to no form.
TEST_F(FormsAndPeriods, DeleteKeepsAFormGivenAPupilMeanwhile) {
  Menu(mainwindow::ids::kMenuForms);
  Click(kFormsAddButton);
  Type(kFormNameField, "9Z");
  messages_.Answer(kNoButton);
  Click(kFormOkButton);
  const core::FormRecord* form = core::FormList.FindKeep([](const core::FormRecord& f) { return f.name == "9Z"; });
  ASSERT_NE(form, nullptr);
  ASSERT_GT(server_.AddRecord("students", {{"upn", "K823100000999"}, {"forename", "Zara"}, {"surname", "Quinn"},
                                           {"dob", "2012-03-04"}, {"gender", 2}, {"form_id", form->id}}),
            0);

  Select(kFormsList, {"9Z"});
  messages_.Answer(kNoButton);   // delete
  messages_.Answer(kYesButton);  // confirmed
  Click(kFormsDeleteButton);
  EXPECT_TRUE(messages_.Saw("is in it: move them to another"));
  EXPECT_TRUE(Sent("deleteform").empty());
  EXPECT_GE(Row(kFormsList, "9Z"), 0);
}

// Tidy hides the forms without students (the new one) and leaves the others.
TEST_F(FormsAndPeriods, TidyHidesTheFormsWithoutStudentsAndReportsFailedHidesOnce) {
  Menu(mainwindow::ids::kMenuForms);
  for (std::string_view name : {"9Y", "9Z"}) {
    Click(kFormsAddButton);
    Type(kFormNameField, name);
    messages_.Answer(kNoButton);
    Click(kFormOkButton);
  }
  ASSERT_EQ(Sent("uploadform").size(), 2u);
  server_.AddFault("uploadform", reportserver::Fault::Status(503).Times(2));
  messages_.Answer(kYesButton);
  Click(kFormsTidyButton);
  ASSERT_EQ(Sent("uploadform").size(), 4u);
  EXPECT_EQ(Member(Sent("uploadform")[2], "name"), "!9Y");
  EXPECT_EQ(Member(Sent("uploadform")[3], "name"), "!9Z");
  EXPECT_TRUE(messages_.Saw("Unable to hide 2 forms."));
  // Retried without a fault, both are hidden; the leavers were hidden already.
  messages_.Answer(kYesButton);
  Click(kFormsTidyButton);
  ASSERT_EQ(Sent("uploadform").size(), 6u);
  EXPECT_EQ(Row(kFormsList, "9Y"), -1);
  EXPECT_EQ(Row(kFormsList, "9Z"), -1);
  EXPECT_EQ(plat::CountGadgetItems(kFormsList), 4);
}

// The photo button asks the Images window for a picture of kind 0; Ok there
// without a choice sets the photo to blank, and the form is sent with it.
TEST_F(FormsAndPeriods, ThePhotoButtonAsksTheImagesWindow) {
  Menu(mainwindow::ids::kMenuForms);
  Select(kFormsList, {"7A"});
  Click(kFormsEditButton);
  plat::SetGadgetData(kFormPhotoButton, 3);
  Click(kFormPhotoButton);
  EXPECT_EQ(admin::ImagesRequesterWindow, kFormEditWindow);
  EXPECT_TRUE(Shown(admin::ids::kImagesWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(kFormEditWindow));
  Click(admin::ids::kImagesOkButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected, image set to blank."));
  EXPECT_EQ(plat::GetGadgetData(kFormPhotoButton), 0);
  EXPECT_FALSE(plat::IsWindowDisabled(kFormEditWindow));
  Click(kFormOkButton);
  ASSERT_EQ(Sent("uploadform").size(), 1u);
  EXPECT_EQ(Member(Sent("uploadform")[0], "old"), "1");
  EXPECT_EQ(Member(Sent("uploadform")[0], "image"), "0");
}

// A picture file dropped on the photo box is uploaded as an image of kind 0
// and becomes the photo that Ok sends.
TEST_F(FormsAndPeriods, APictureDroppedOnThePhotoBoxBecomesThePhoto) {
  Menu(mainwindow::ids::kMenuForms);
  Select(kFormsList, {"7B"});
  Click(kFormsEditButton);
  const std::filesystem::path file = data_.path() / "class photo.png";
  const int picture = plat::CreateImage(plat::kNewImage, 300, 150, 24, plat::RGB(240, 220, 40));
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::Box(20, 20, 100, 60, plat::RGB(30, 60, 200));
    plat::StopDrawing();
  }
  ASSERT_TRUE(plat::SaveImage(picture, file.string(), plat::ImageFormat::kPng));
  plat::FreeImage(picture);
  ASSERT_TRUE(plat::test::DropFiles(kFormPhotoBox, {file.string()}));
  RunWaitingEvents();
  ASSERT_EQ(Sent("uploadimage").size(), 1u);
  EXPECT_EQ(Member(Sent("uploadimage")[0], "imagetype"), "0");
  const std::int64_t photo = plat::GetGadgetData(kFormPhotoButton);
  EXPECT_GT(photo, 3);
  Click(kFormOkButton);
  ASSERT_EQ(Sent("uploadform").size(), 1u);
  EXPECT_EQ(Member(Sent("uploadform")[0], "image"), std::to_string(photo));
}

// --- Report periods ------------------------------------------------------------------

TEST_F(FormsAndPeriods, ANewPeriodFollowsTheLatestAndTheSeasonWritesItsName) {
  Menu(mainwindow::ids::kMenuReports);
  ASSERT_TRUE(Shown(kReportsWindow));
  ASSERT_EQ(plat::CountGadgetItems(kReportsList), 2);
  EXPECT_EQ(plat::GetGadgetItemText(kReportsList, Row(kReportsList, "Autumn interim 2024"), 1), "Winter");
  Click(kReportsAddButton);
  ASSERT_TRUE(Shown(kReportEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kReportEditWindow].caption, "Add Report");
  EXPECT_EQ(plat::CountGadgetItems(kReportSeasonCombo), 3);
  EXPECT_EQ(plat::GetGadgetItemText(kReportSeasonCombo, 2), "Winter");
  EXPECT_EQ(plat::GetGadgetState(kReportSeasonCombo), 0);
  ASSERT_TRUE(plat::test::ClickGadgetItem(kReportSeasonCombo, 2));
  RunWaitingEvents();
  const std::string december = "December " + std::to_string(ThisYear());
  EXPECT_EQ(plat::GetGadgetText(kReportNameField), december);
  Return(kReportEditWindow);
  EXPECT_EQ(plat::ActiveGadget(), kReportOkButton);
  Click(kReportOkButton);
  ASSERT_EQ(Sent("uploadreport").size(), 1u);
  EXPECT_EQ(Member(Sent("uploadreport")[0], "name"), december);
  EXPECT_EQ(Member(Sent("uploadreport")[0], "layout"), "2");
  EXPECT_FALSE(Shown(kReportEditWindow));
  EXPECT_GE(Row(kReportsList, december), 0);
}

TEST_F(FormsAndPeriods, ABlankNameIsRefusedWithTheHintShownWhileTyping) {
  Menu(mainwindow::ids::kMenuReports);
  Select(kReportsList, {"Autumn interim 2024"});
  Click(kReportsEditButton);
  EXPECT_EQ(core::WindowBannerTable[kReportEditWindow].caption, "Edit Report");
  EXPECT_EQ(plat::GetGadgetState(kReportSeasonCombo), 2);
  ASSERT_TRUE(plat::test::TypeText(kReportNameField, ""));
  const int window = kReportEditWindow;
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kEnd));
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kHome, plat::Modifier::kShift));
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kBack));
  Type(kReportNameField, "   ");
  EXPECT_EQ(plat::GetGadgetText(kReportHintLine), "Type the report name.");
  Click(kReportOkButton);
  EXPECT_TRUE(messages_.Saw("The report name should be at least one alphanumeric character long."));
  EXPECT_EQ(plat::GetGadgetText(kReportNameField), "");
  EXPECT_TRUE(Sent("uploadreport").empty());
  Click(kReportCancelButton);
  EXPECT_FALSE(Shown(kReportEditWindow));
}

// The current school period is never hidden or deleted; a period with
// documents on the server only (not loaded in this run) is kept.
TEST_F(FormsAndPeriods, HideAndDeleteRefuseTheCurrentPeriodAndPeriodsWithDocuments) {
  Menu(mainwindow::ids::kMenuReports);
  Click(kReportsAddButton);
  Type(kReportNameField, "Spring 2030");
  Click(kReportOkButton);
  ASSERT_EQ(Sent("uploadreport").size(), 1u);
  const std::string added = Member(Sent("uploadreport")[0], "name");
  ASSERT_GE(Row(kReportsList, added), 0);

  Select(kReportsList, {"Summer report 2025", "Autumn interim 2024"});
  messages_.Answer(kYesButton);
  Click(kReportsDeleteButton);
  ASSERT_EQ(Sent("uploadreport").size(), 2u);
  EXPECT_EQ(Member(Sent("uploadreport")[1], "name"), "!Autumn interim 2024");
  EXPECT_TRUE(messages_.Saw("You can't hide the current school report."));
  EXPECT_EQ(Row(kReportsList, "Autumn interim 2024"), -1);
  Click(kReportsUnhideButton);
  EXPECT_EQ(plat::GetGadgetItemColour(kReportsList, Row(kReportsList, "Autumn interim 2024"), plat::ColourKind::kFront),
            kDarkRed);

  Select(kReportsList, {"Summer report 2025", "Autumn interim 2024", added});
  messages_.Answer(kNoButton);
  messages_.Answer(kYesButton);
  Click(kReportsDeleteButton);
  EXPECT_TRUE(messages_.Saw("delete 3 reports"));
  EXPECT_TRUE(messages_.Saw("Documents exist that uses it, delete these first!"));
  EXPECT_TRUE(messages_.Saw("You can't delete the current school report."));
  ASSERT_EQ(Sent("deletereport").size(), 1u);
  EXPECT_EQ(Row(kReportsList, added), -1);
  EXPECT_GE(Row(kReportsList, "Autumn interim 2024"), 0);
}

// Offline, whether documents use a period cannot be told: it is kept.
TEST_F(FormsAndPeriods, DeleteRefusesWhenTheServerCannotTell) {
  Menu(mainwindow::ids::kMenuReports);
  Click(kReportsAddButton);
  Type(kReportNameField, "Spring 2030");
  Click(kReportOkButton);
  ASSERT_EQ(Sent("uploadreport").size(), 1u);
  const std::string added = Member(Sent("uploadreport")[0], "name");
  Select(kReportsList, {added});
  server_.AddFault("getdocuments", reportserver::Fault::Status(503).Always());
  messages_.Answer(kNoButton);
  messages_.Answer(kYesButton);
  Click(kReportsDeleteButton);
  EXPECT_TRUE(messages_.Saw("could not be asked whether documents use it"));
  EXPECT_TRUE(Sent("deletereport").empty());
  server_.ClearFaults();
}

// With no period current, the first visible one becomes current (the last
// of the list when every one is hidden), and its season is taken.
TEST_F(FormsAndPeriods, FillingThePeriodsChoosesTheCurrentPeriodAndItsSeason) {
  core::CurrentReportId = 0;
  admin::FillReportsListGadget();
  EXPECT_EQ(core::CurrentReportId, 1);
  EXPECT_EQ(core::CurrentReportLayoutId, 2);
  for (core::ReportRecord& report : core::ReportList) report.name = "!" + report.name;
  core::CurrentReportId = 0;
  admin::FillReportsListGadget();
  EXPECT_EQ(core::CurrentReportId, 2);
  EXPECT_EQ(core::CurrentReportLayoutId, 0);
}

TEST_F(FormsAndPeriods, SchoolDetailsAddsAPeriodInTheEditor) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  ASSERT_TRUE(Shown(kSchoolDetailsWindow));
  Click(kSchoolAddReportButton);
  ASSERT_TRUE(Shown(kReportEditWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(kSchoolDetailsWindow));
  Click(kReportCancelButton);
  EXPECT_TRUE(!plat::IsWindowDisabled(kSchoolDetailsWindow));
  Click(kSchoolCancelButton);
}

// --- A past period ---------------------------------------------------------------------

// A past period's reports are shown read-only, the Admin button greyed: the
// administrator is told why, over the button and on a click on it; the
// current period gives the button back with its own tip.
// With the program's icons, as on a desktop: a button without its icon
// is not greyed.
class PastPeriodView : public FormsAndPeriods {
 protected:
  void BeforeStart() override { ASSERT_FALSE(mainwindow::LoadIconImages(core::ProgramResourceStore(), false)); }
};

TEST_F(PastPeriodView, TheGreyedAdminButtonSaysWhy) {
  const auto admin = []() -> const mainwindow::ToolbarButton* {
    for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
      if (b.name == "Admin") return &b;
    return nullptr;
  };
  // Pointed at and clicked as with the mouse; the tip the toolbar then shows.
  const auto pointAndClick = [&](bool click) {
    mainwindow::PaintMainToolbar(0, true);
    const mainwindow::ToolbarButton* b = admin();
    EXPECT_NE(b, nullptr);
    if (b == nullptr) return std::string();
    const int x = (b->left + b->right) / 2;
    const int y = plat::GadgetHeight(mainwindow::ids::kMainToolbar) / 2;
    using plat::test::MouseAction;
    EXPECT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, MouseAction::kMove, x, y));
    if (click) {
      EXPECT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, MouseAction::kLeftDown, x, y));
      EXPECT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, MouseAction::kLeftUp, x, y));
    }
    RunWaitingEvents();
    return plat::GetGadgetToolTip(mainwindow::ids::kMainToolbar);
  };
  const auto choosePeriod = [](std::string_view name) {
    const int row = Row(mainwindow::ids::kReportCombo, name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(plat::test::ClickGadgetItem(mainwindow::ids::kReportCombo, row));
    RunWaitingEvents();
  };

  EXPECT_EQ(pointAndClick(false), "Administrator functions...");
  choosePeriod("Autumn interim 2024");
  ASSERT_NE(admin(), nullptr);
  EXPECT_NE(admin()->greyed, 0);
  const std::string tip = pointAndClick(false);
  EXPECT_NE(tip.find("current report period"), std::string::npos) << tip;
  EXPECT_TRUE(messages_.texts.empty());
  pointAndClick(true);
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("current report period"), std::string::npos) << messages_.texts[0];
  EXPECT_NE(messages_.texts[0].find("Summer report 2025"), std::string::npos) << messages_.texts[0];

  choosePeriod("Summer report 2025");
  EXPECT_EQ(admin()->greyed, 0);
  EXPECT_EQ(pointAndClick(false), "Administrator functions...");
}

}  // namespace
