// The School Details and Grades windows in the program as it is joined
// together, signed in as the sample school's administrator to the local
// report server: opened from the Admin menu, edited with the keyboard and
// the mouse, their Ok witnessed by the server's log of 'updatedetails'.
#include "admin/school_windows_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/images_requester.h"
#include "admin/school_windows.h"
#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "core/settings_drafts.h"
#include "editor/editor_driving.h"
#include "kit/window_banner.h"
#include "layouts/ids.h"
#include "layouts/image_processing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/server_globals.h"
#include "writing/editor_hooks.h"
#include "writing/writer_box.h"

namespace {

using namespace admin::ids;
// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kGradeScaleList;
using admin::ids::kGradesWindow;
using admin::ids::kSchoolDetailsWindow;
using mainwindow::ids::kAdminMenu;
using mainwindow::ids::kMainWindow;
using mainwindow_test::DispatchWaitingEvents;

// A member of a logged request as text (numbers as their digits).
std::string Member(const reportserver::LoggedRequest& request, const char* key) {
  if (!request.body.contains(key)) return "<absent>";
  const auto& value = request.body[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}
std::string Decoded(const reportserver::LoggedRequest& request, const char* key) {
  return core::DecodeServerValue(Member(request, key));
}

class SchoolWindowsRun : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    for (int window : {kSchoolDetailsWindow, kGradesWindow})
      core::WindowBannerTable[static_cast<std::size_t>(window)] = {};
    core::SchoolDetailsDraftLoaded = 0;
    core::SchoolDetailsDraft = {};
    core::SchoolDetailsUndecodable.clear();
    AdminSignedInTest::TearDown();
  }

  static int ItemWithData(int combo, std::int64_t data) { return plat::FindGadgetItemByData(combo, data); }

  // Every writer box's canvas as drawn, in box order.
  std::vector<std::string> DrawnReport() {
    std::vector<std::string> pictures;
    const std::filesystem::path file = data_.path() / "box.png";
    for (const writing::WriterBox& box : writing::WriterBoxList) {
      if (box.canvas == 0) continue;
      EXPECT_TRUE(plat::test::RenderGadgetToPng(box.canvas, file.string()));
      std::ifstream in(file, std::ios::binary);
      pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pictures;
  }

  std::vector<reportserver::LoggedRequest> DetailsSent() const { return Sent("updatedetails"); }
};

TEST_F(SchoolWindowsRun, TheSchoolDetailsCommandOpensTheWindowFilledFromTheSchoolsDetails) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  ASSERT_TRUE(plat::IsWindow(kSchoolDetailsWindow));
  EXPECT_FALSE(plat::IsWindowHidden(kSchoolDetailsWindow));
  EXPECT_EQ(plat::GetWindowData(kSchoolDetailsWindow), kMainWindow);
  EXPECT_EQ(core::WindowBannerTable[kSchoolDetailsWindow].caption, "School Details");
  EXPECT_EQ(plat::GetGadgetText(kSchoolNameField), "Brookfield Community School");
  EXPECT_EQ(plat::GetGadgetText(kSchoolAddressField), "12 Orchard Lane\nBrookfield\nBR4 7QT");
  EXPECT_EQ(plat::GetGadgetText(kSchoolTelephoneField), "01632 960418");
  EXPECT_EQ(ChosenData(kSchoolHeadCombo), 2);
  EXPECT_EQ(plat::GetGadgetText(kSchoolHeadCombo), "Patricia Morgan");
  EXPECT_EQ(ChosenData(kSchoolDeputyCombo), 3);
  EXPECT_EQ(plat::GetGadgetItemText(kSchoolHeadCombo, 0), "- - -");
  EXPECT_EQ(ChosenData(kSchoolReportCombo), 2);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), 1);
  EXPECT_EQ(plat::GetGadgetText(kSchoolStudentsLabel), "Pupils:");
  EXPECT_EQ(plat::test::GadgetItems(kSchoolAssessmentCombo),
            (std::vector<std::string>{"- - -", "Assessment tracker style 1"}));
  EXPECT_EQ(plat::test::GadgetItems(kSchoolFormWordCombo), (std::vector<std::string>{"Form", "Class"}));
  EXPECT_TRUE(plat::IsImage(kSchoolLogoBoxImage));
  EXPECT_EQ(plat::ImageWidth(kSchoolLogoBoxImage), 278);
  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 1);

  // Closed and opened again: the same gadgets, every field from the details.
  const std::vector<int> gadgets = plat::test::WindowGadgets(kSchoolDetailsWindow);
  EXPECT_GT(gadgets.size(), 40u);
  Click(kSchoolCancelButton);
  EXPECT_TRUE(plat::IsWindowHidden(kSchoolDetailsWindow));
  core::SchoolDetails.telephone = "01632 960000";
  Menu(mainwindow::ids::kMenuSchoolDetails);
  EXPECT_EQ(plat::test::WindowGadgets(kSchoolDetailsWindow), gadgets);
  EXPECT_EQ(plat::GetGadgetText(kSchoolTelephoneField), "01632 960000");
}

// A head, deputy or period the lists do not hold shows the first entry.
TEST_F(SchoolWindowsRun, UnknownTeachersAndPeriodsShowTheFirstEntry) {
  core::SchoolDetails.headteacher = 99;
  core::SchoolDetails.deputyhead = 98;
  core::SchoolDetails.report = 97;
  Menu(mainwindow::ids::kMenuSchoolDetails);
  EXPECT_EQ(plat::GetGadgetState(kSchoolHeadCombo), 0);
  EXPECT_EQ(plat::GetGadgetText(kSchoolHeadCombo), "- - -");
  EXPECT_EQ(plat::GetGadgetState(kSchoolDeputyCombo), 0);
  EXPECT_EQ(plat::GetGadgetState(kSchoolReportCombo), 0);
  EXPECT_EQ(plat::GetGadgetText(kSchoolReportCombo), "Autumn interim 2024");
}

// The name typed changes the open report at once; Cancel brings the name
// of the opening back, in the record and in the report.
TEST_F(SchoolWindowsRun, TypingTheNameChangesTheOpenReportAndCancelRestoresIt) {
  mainwindow_test::ChooseStudent(1);
  const std::vector<std::string> before = DrawnReport();
  ASSERT_FALSE(before.empty());
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Type(kSchoolNameField, "The ");
  EXPECT_EQ(core::SchoolDetails.name, "The Brookfield Community School");
  bool redrawing = false;
  for (const writing::WriterBox& box : writing::WriterBoxList) redrawing = redrawing || box.drawn == 0;
  EXPECT_TRUE(redrawing);
  mainwindow_test::RunTimers();
  EXPECT_NE(DrawnReport(), before);

  Click(kSchoolCancelButton);
  EXPECT_TRUE(plat::IsWindowHidden(kSchoolDetailsWindow));
  EXPECT_EQ(core::SchoolDetails.name, "Brookfield Community School");
  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 0);
  mainwindow_test::RunTimers();
  EXPECT_EQ(DrawnReport(), before);
  EXPECT_TRUE(DetailsSent().empty());
}

// Refresh shows the server's values, dropping what was typed; Cancel still
// goes back to the values of the opening.
TEST_F(SchoolWindowsRun, RefreshShowsTheServersValuesAndCancelStillRestoresTheOpening) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Type(kSchoolWebsiteField, "/x");
  ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 000000"}}));
  Click(kSchoolRefreshButton);
  EXPECT_EQ(plat::GetGadgetText(kSchoolTelephoneField), "01632 000000");
  EXPECT_EQ(plat::GetGadgetText(kSchoolWebsiteField), "https://brookfield.example.org");
  EXPECT_EQ(core::SchoolDetails.telephone, "01632 000000");
  Click(kSchoolCancelButton);
  EXPECT_EQ(core::SchoolDetails.telephone, "01632 960418");
  EXPECT_TRUE(DetailsSent().empty());
}

// The close box is Cancel: nothing typed stays in force unsaved.
TEST_F(SchoolWindowsRun, TheCloseBoxPutsTheValuesOfTheOpeningBack) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Type(kSchoolTelephoneField, "9");
  Choose(kSchoolHeadCombo, 0);
  EXPECT_EQ(core::SchoolDetails.telephone, "01632 9604189");
  EXPECT_EQ(core::SchoolDetails.headteacher, 0);
  ASSERT_TRUE(plat::test::CloseWindowBox(kSchoolDetailsWindow));
  DispatchWaitingEvents();
  EXPECT_TRUE(plat::IsWindowHidden(kSchoolDetailsWindow));
  EXPECT_EQ(core::SchoolDetails.telephone, "01632 960418");
  EXPECT_EQ(core::SchoolDetails.headteacher, 2);
  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 0);
}

TEST_F(SchoolWindowsRun, AReportPeriodChangeAsksThenReloadsAndCancelSwitchesBack) {
  mainwindow_test::ChooseStudent(1);
  Menu(mainwindow::ids::kMenuSchoolDetails);
  const int autumn = ItemWithData(kSchoolReportCombo, 1);
  ASSERT_GE(autumn, 0);
  const std::size_t documents = server_.RequestsFor("getdocuments").size();

  messages_.Answer(core::ids::kMessageNoButton);
  Choose(kSchoolReportCombo, autumn);
  EXPECT_TRUE(messages_.Saw("change the report as this is usually done to start a new school year"));
  EXPECT_EQ(ChosenData(kSchoolReportCombo), 2);
  EXPECT_EQ(core::SchoolDetails.report, 2);
  EXPECT_EQ(core::CurrentReportId, 2);

  messages_.Answer(core::ids::kMessageYesButton);
  Choose(kSchoolReportCombo, autumn);
  EXPECT_EQ(core::SchoolDetails.report, 1);
  EXPECT_EQ(core::CurrentReportId, 1);
  EXPECT_EQ(core::CurrentReportLayoutId, 2);  // the autumn period's season
  EXPECT_EQ(ChosenData(mainwindow::ids::kReportCombo), 1);
  EXPECT_GT(server_.RequestsFor("getdocuments").size(), documents);
  EXPECT_TRUE(DetailsSent().empty());

  Click(kSchoolCancelButton);
  EXPECT_EQ(core::SchoolDetails.report, 2);
  EXPECT_EQ(core::CurrentReportId, 2);
  EXPECT_EQ(ChosenData(mainwindow::ids::kReportCombo), 2);
  EXPECT_TRUE(DetailsSent().empty());
}

// Ok stores the window into the details and sends the whole record; head
// "- - -" is sent as 0.
TEST_F(SchoolWindowsRun, OkSendsTheWholeDetailsAsTheWindowShowsThem) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Type(kSchoolWebsiteField, "/news");
  Choose(kSchoolHeadCombo, 0);
  Click(kSchoolStudentAddBox);
  Choose(kSchoolStudentWordCombo, 0);  // "Student"
  Type(kSchoolAlertField, "Reports due Friday");
  Type(kSchoolPortraitsField, "  /srv/portraits  ");
  EXPECT_EQ(core::SchoolDetails.lportraits, "/srv/portraits");
  Click(kSchoolOkButton);

  const auto sent = DetailsSent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& request = sent[0];
  EXPECT_EQ(Decoded(request, "name"), "Brookfield Community School");
  EXPECT_EQ(Decoded(request, "address"), "12 Orchard Lane\rBrookfield\rBR4 7QT");
  EXPECT_EQ(Decoded(request, "website"), "https://brookfield.example.org/news");
  EXPECT_EQ(Decoded(request, "alert"), "Reports due Friday");
  EXPECT_EQ(Member(request, "head"), "0");
  EXPECT_EQ(Member(request, "deputy"), "3");
  EXPECT_EQ(Member(request, "report"), "2");
  EXPECT_EQ(Member(request, "image"), "1");
  const std::string vars = Member(request, "vars");
  EXPECT_NE(vars.find("studentadd=1\r"), std::string::npos) << vars;
  EXPECT_NE(vars.find("pupil=0\r"), std::string::npos) << vars;
  EXPECT_NE(vars.find("lportraits="), std::string::npos) << vars;
  EXPECT_TRUE(plat::IsWindowHidden(kSchoolDetailsWindow));
  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 0);
  EXPECT_EQ(core::SchoolDetails.pupil, 0);
}

// A refused upload keeps the window and the edits; Cancel then restores
// the values of the opening.
TEST_F(SchoolWindowsRun, ARefusedUploadKeepsTheWindowAndCancelRestores) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Type(kSchoolEmailField, "x");
  server_.AddFault("updatedetails", reportserver::Fault::Status(503));
  Click(kSchoolOkButton);
  EXPECT_TRUE(messages_.Saw("Unable to save details."));
  EXPECT_FALSE(plat::IsWindowHidden(kSchoolDetailsWindow));
  EXPECT_EQ(core::SchoolDetails.email, "office@brookfield.example.orgx");
  EXPECT_EQ(core::SchoolDetailsDraftLoaded, 1);
  Click(kSchoolCancelButton);
  EXPECT_EQ(core::SchoolDetails.email, "office@brookfield.example.org");
}

// A field whose stored value could not be read shows empty and, left empty,
// is not sent back over the value the server still holds.
TEST_F(SchoolWindowsRun, AFieldThatFailedToDecodeIsNotSentBack) {
  core::SchoolDetails.address.clear();
  core::SchoolDetailsUndecodable.insert("address");
  Menu(mainwindow::ids::kMenuSchoolDetails);
  EXPECT_EQ(plat::GetGadgetText(kSchoolAddressField), "");
  Click(kSchoolOkButton);
  const auto sent = DetailsSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "address"), "<absent>");
  EXPECT_EQ(Decoded(sent[0], "name"), "Brookfield Community School");
}

// The logo button asks the Images window for a logo, unless another window
// uses it; the chosen logo is shown and saved, the typed fields stay.
TEST_F(SchoolWindowsRun, TheLogoComesFromTheImagesWindowAndOnlyTheLogoChanges) {
  Menu(mainwindow::ids::kMenuSchoolDetails);
  admin::ImagesRequesterWindow = kMainWindow;
  Click(kSchoolLogoButton);
  EXPECT_TRUE(messages_.Saw("Images system being used by another window, please close the other window first"));
  EXPECT_FALSE(plat::IsWindowDisabled(kSchoolDetailsWindow));
  admin::ImagesRequesterWindow = 0;

  Click(kSchoolStudentEditBox);  // unticked, not yet saved
  const int before = plat::GetGadgetState(kSchoolStudentEditBox);
  std::vector<std::uint8_t> shown = plat::ReadImagePixels(kSchoolLogoBoxImage);
  admin::TakeChosenSchoolLogo(3);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), 3);
  EXPECT_NE(plat::ReadImagePixels(kSchoolLogoBoxImage), shown);
  EXPECT_EQ(plat::GetGadgetState(kSchoolStudentEditBox), before);
  Click(kSchoolOkButton);
  const auto sent = DetailsSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "image"), "3");
  EXPECT_NE(Member(sent[0], "vars").find("studentedit=0\r"), std::string::npos);
}

// The portraits folder picked in the window is where the report looks for
// a pupil's portrait by UPN, and only there: a name that climbs out of the
// folder finds nothing, though such a file exists.
TEST_F(SchoolWindowsRun, PortraitsAreLookedUpOnlyInsideThePickedFolder) {
  const std::filesystem::path folder = data_.path() / "portraits";
  std::filesystem::create_directories(folder);
  const int picture = plat::CreateImage(plat::kNewImage, 20, 30, 24, plat::kWhite);
  ASSERT_TRUE(plat::SaveImage(picture, (folder / "A100.png").string(), plat::ImageFormat::kPng));
  ASSERT_TRUE(plat::SaveImage(picture, (data_.path() / "outside.png").string(), plat::ImageFormat::kPng));
  plat::FreeImage(picture);

  Menu(mainwindow::ids::kMenuSchoolDetails);
  messages_.Answer(core::ids::kMessageYesButton);
  plat::test::AnswerNextPath(folder.string());
  Click(kSchoolPickPortraitsButton);
  EXPECT_TRUE(messages_.Saw("Do you have a local folder containing pupil portraits?"));
  EXPECT_EQ(plat::GetGadgetText(kSchoolPortraitsField), folder.string());
  EXPECT_EQ(core::SchoolDetails.lportraits, folder.string());

  const auto& portraitOf = writing::EditorHooks().loadPortraitFile;
  ASSERT_TRUE(portraitOf);
  EXPECT_NE(portraitOf("A100"), 0);
  EXPECT_EQ(plat::ImageHeight(portraitOf("a100")), 30);
  EXPECT_EQ(portraitOf("../outside"), 0);
  EXPECT_EQ(portraitOf("../portraits/A100"), 0);
}

// --- Grades ----------------------------------------------------------------------

class GradesRun : public SchoolWindowsRun {
 protected:
  void OpenGrades() {
    Menu(mainwindow::ids::kMenuGrades);
    ASSERT_TRUE(plat::IsWindow(kGradesWindow));
    ASSERT_FALSE(plat::IsWindowHidden(kGradesWindow));
  }
  static bool Ticked(int row) {
    return (plat::GetGadgetItemState(kGradeScaleList, row) & plat::ItemState::kChecked) != 0;
  }
  static int Colour(int row) { return plat::GetGadgetItemColour(kGradeScaleList, row, plat::ColourKind::kFront); }
  static std::string Cell(int row, int column) { return plat::GetGadgetItemText(kGradeScaleList, row, column); }
  static void EditRow(int row) {
    ASSERT_TRUE(plat::test::DoubleClickGadgetItem(kGradeScaleList, row));
    DispatchWaitingEvents();
  }
  const std::string scalesSent() {
    const auto sent = DetailsSent();
    return sent.empty() ? std::string() : Member(sent.back(), "grades");
  }
};

TEST_F(GradesRun, TheListShowsEveryScaleAndOkSendsAll49WithoutEquals) {
  OpenGrades();
  ASSERT_EQ(plat::CountGadgetItems(kGradeScaleList), 49);
  EXPECT_EQ(Cell(0, 0), "Effort");
  EXPECT_EQ(Cell(1, 1), "A*,A,B,C,D,E");
  EXPECT_TRUE(Ticked(1));
  EXPECT_FALSE(Ticked(2));
  EXPECT_EQ(Colour(1), admin::GradeRowColour(true));
  EXPECT_EQ(Colour(2), static_cast<int>(plat::RgbColour(160, 0, 0)));

  // An empty row edited through both boxes becomes an enabled scale.
  plat::test::AnswerNextInput("Effort=Grade");
  plat::test::AnswerNextInput("1,2=,3");
  EditRow(5);
  EXPECT_EQ(Cell(5, 0), "Effort=Grade");
  EXPECT_TRUE(Ticked(5));
  EXPECT_EQ(Colour(5), admin::GradeRowColour(true));
  // Unticked and clicked, a row turns red.
  ASSERT_TRUE(plat::test::ToggleGadgetItemCheck(kGradeScaleList, 1));
  ASSERT_TRUE(plat::test::ClickGadgetItem(kGradeScaleList, 1));
  DispatchWaitingEvents();
  EXPECT_EQ(Colour(1), admin::GradeRowColour(false));

  Click(kGradesOkButton);
  const std::string scales = scalesSent();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < scales.size();) {
    const std::size_t end = scales.find('\r', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(scales.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[0], "1Effort=1,2,3,4,5");
  EXPECT_EQ(lines[1], "0Attainment=A*,A,B,C,D,E");
  EXPECT_EQ(lines[5], "1EffortGrade=1,2,3");
  EXPECT_EQ(lines[48], "0=");
  EXPECT_TRUE(plat::IsWindowHidden(kGradesWindow));
  EXPECT_EQ(core::GradeScaleTable[5].title, "EffortGrade");
  EXPECT_EQ(core::GradeScaleTable[1].enabled, 0);
}

// Cancel in an input box keeps that column; a refused upload leaves the
// grade table as it was, and the window open for another try.
TEST_F(GradesRun, CancelledBoxesKeepTheRowAndARefusedUploadChangesNoGrade) {
  const auto stored = core::GradeScaleTable;
  OpenGrades();
  plat::test::AnswerNextInput("");  // Cancel
  plat::test::AnswerNextInput("1,2,3,4");
  EditRow(0);
  EXPECT_EQ(Cell(0, 0), "Effort");
  EXPECT_EQ(Cell(0, 1), "1,2,3,4");
  plat::test::AnswerNextInput("");
  plat::test::AnswerNextInput("");
  EditRow(2);
  EXPECT_EQ(Cell(2, 0), "Homework");
  EXPECT_FALSE(Ticked(2));

  server_.AddFault("updatedetails", reportserver::Fault::Status(503));
  Click(kGradesOkButton);
  EXPECT_TRUE(messages_.Saw("Unable to save grades."));
  EXPECT_FALSE(plat::IsWindowHidden(kGradesWindow));
  EXPECT_EQ(core::GradeScaleTable[0].grades, stored[0].grades);
  EXPECT_EQ(Cell(0, 1), "1,2,3,4");

  Click(kGradesOkButton);
  EXPECT_EQ(core::GradeScaleTable[0].grades, "1,2,3,4");
  EXPECT_TRUE(plat::IsWindowHidden(kGradesWindow));
}

// The list's right-click menu writes the sample scales into rows 0 to 9;
// Cancel closes without sending and the next opening shows the table.
TEST_F(GradesRun, SampleGradesFromTheListsMenuFillTheFirstTenRows) {
  OpenGrades();
  ASSERT_TRUE(plat::test::RightClickGadgetItem(kGradeScaleList, 0));
  DispatchWaitingEvents();
  messages_.Answer(core::ids::kMessageYesButton);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kGradesMenu, kMenuSampleGrades, kGradesWindow));
  DispatchWaitingEvents();
  EXPECT_TRUE(messages_.Saw("write a default set of grade options over the existing ones?"));
  EXPECT_EQ(Cell(0, 0), "Attainment");
  EXPECT_EQ(Cell(9, 0), "Homework");
  for (int row = 0; row < 10; ++row) EXPECT_TRUE(Ticked(row)) << row;
  EXPECT_EQ(Cell(10, 0), "");
  EXPECT_EQ(core::GradeScaleTable[0].title, "Effort");

  Click(kGradesCancelButton);
  EXPECT_TRUE(plat::IsWindowHidden(kGradesWindow));
  EXPECT_TRUE(DetailsSent().empty());
  OpenGrades();
  EXPECT_EQ(Cell(0, 0), "Effort");
}

// --- Field hints -----------------------------------------------------------------

class FieldHintsRun : public SchoolWindowsRun {
 protected:
  static constexpr int kFormWindowStandIn = 27;
  static constexpr int kTeacherEmailStandIn = 531;  // a teacher window field without a hint or a handler
  // The user clicks into a field.
  static void Focus(int gadget) { Type(gadget, ""); }
  static std::string Hint(int label) { return plat::GetGadgetText(label); }
};

TEST_F(FieldHintsRun, SchoolDetailsShowsTheHintOfAnEmptyOrChangedFieldUntilTheFocusMoves) {
  core::SchoolDetails.telephone.clear();
  Menu(mainwindow::ids::kMenuSchoolDetails);
  Focus(kSchoolTelephoneField);
  EXPECT_EQ(Hint(kSchoolHintLine), "Type the school telephone number.");
  // Into a field that holds text: no hint until something is typed.
  Focus(kSchoolWebsiteField);
  EXPECT_EQ(Hint(kSchoolHintLine), "");
  Type(kSchoolWebsiteField, "x");
  EXPECT_EQ(Hint(kSchoolHintLine), "Type the school internet website URL.");
  Focus(kSchoolAlertField);
  EXPECT_EQ(Hint(kSchoolHintLine), "The alert will be shown when a teachers starts " + core::ProgramTitle + ".");
  // A field without a hint leaves the label empty.
  Focus(kSchoolPortraitsField);
  EXPECT_EQ(Hint(kSchoolHintLine), "");
}

// The advanced layout editor's name field on the sample school's "Landscape
// tracker", which has a name: no hint on entering it, the hint once typed
// into, gone when the focus moves on.
TEST_F(FieldHintsRun, TheAdvancedLayoutEditorsNameFieldHasItsHint) {
  Menu(mainwindow::ids::kMenuLayouts);
  int tracker = -1;
  for (int i = 0; i < plat::CountGadgetItems(layouts::kLayoutsList); ++i)
    if (plat::GetGadgetItemText(layouts::kLayoutsList, i, 0) == "Landscape tracker") tracker = i;
  ASSERT_GE(tracker, 0);
  ASSERT_TRUE(plat::test::ClickGadgetItem(layouts::kLayoutsList, tracker));
  DispatchWaitingEvents();
  Click(layouts::kLayoutsEdit);
  ASSERT_TRUE(plat::IsWindow(layouts::kAdvancedEditWindow));
  Focus(layouts::kAdvancedEditName);
  EXPECT_EQ(Hint(layouts::kAdvancedEditNote), "");
  Type(layouts::kAdvancedEditName, "s");
  EXPECT_EQ(Hint(layouts::kAdvancedEditNote), "Type the layout name (it is not normally displayed in reports).");
  Focus(layouts::kAdvancedEditSections);
  EXPECT_EQ(Hint(layouts::kAdvancedEditNote), "");
}

// The format and page settings window: its margin fields and header and
// footer texts show their hints in the window's own hint line as they are
// typed into.
TEST_F(FieldHintsRun, TheFormatAndPageSettingsFieldsShowTheirHints) {
  using namespace mainwindow::ids;
  Menu(kMenuFormatAndPage);
  ASSERT_TRUE(plat::IsWindow(admin::ids::kPageSettingsWindow));
  const std::vector<std::pair<int, std::string>> cases = {
      {admin::ids::kTopMarginField, "Enter the size of the margin in mm."},
      {admin::ids::kFooterMarginField, "Enter the size of the margin in mm."},
      {admin::ids::kBoxMarginField, "Enter the size of the margin in pixels."},
      {admin::ids::kOddHeaderField, "Type the header text, you can enter keywords in square brackets."},
      {admin::ids::kEvenHeaderField, "Type the header text, you can enter keywords in square brackets."},
      {admin::ids::kOddFooterField, "Type the footer text, you can enter keywords in square brackets."},
      {admin::ids::kEvenFooterField, "Type the footer text, you can enter keywords in square brackets."},
  };
  for (const auto& [field, hint] : cases) {
    Type(field, "1");
    EXPECT_EQ(Hint(kHintPageLabel), hint) << field;
  }
  Click(admin::ids::kPageSettingsCancelButton);
}

// The hints of windows built elsewhere, on stand-ins with their numbers: a
// form field whose hint takes the school's words, and a teacher field without
// a hint, which leaves the labels alone.
TEST_F(FieldHintsRun, TheOtherWindowsFieldsShowTheirHintsInTheirOwnLabels) {
  using namespace mainwindow::ids;
  ASSERT_GE(plat::OpenWindow(kFormWindowStandIn, 0, 0, 600, 400, "Stand-in", 0, kMainWindow), 0);
  plat::TextGadget(kHintFormLabel, 0, 30, 500, 25, "");
  plat::TextGadget(kHintTeacherLabel, 0, 60, 500, 25, "");
  plat::StringGadget(kHintFormName, 200, 90, 100, 25, "");
  plat::StringGadget(kTeacherEmailStandIn, 200, 120, 100, 25, "");
  plat::ActivateWindow(kFormWindowStandIn);
  Focus(kHintFormName);
  // The sample school says "Form"; the hint follows a change to "Class".
  EXPECT_EQ(Hint(kHintFormLabel), "Type the form name as printed.  Tip: It's best to enter the last forms first.");
  core::SchoolDetails.class_ = 1;
  Type(kHintFormName, "7");
  EXPECT_EQ(Hint(kHintFormLabel), "Type the class name as printed.  Tip: It's best to enter the last classes first.");
  plat::SetGadgetText(kHintTeacherLabel, "kept");
  Focus(kTeacherEmailStandIn);
  EXPECT_EQ(Hint(kHintFormLabel), "");
  EXPECT_EQ(Hint(kHintTeacherLabel), "");
  plat::SetGadgetText(kHintTeacherLabel, "kept");
  Type(kTeacherEmailStandIn, "x");
  EXPECT_EQ(Hint(kHintTeacherLabel), "kept");
  plat::FreeWindow(kFormWindowStandIn);
}

}  // namespace
