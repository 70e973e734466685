// The Documents and Attendance windows and the two imports in the program as
// it is joined together, signed in as the sample school's administrator
// against the local report server: menu 134 lists the period's documents
// with their attendance figures and red cells for what is missing; the
// Attendance button imports a school's attendance export, one
// 'updatedocument' per matched student, refusals counted with the server's
// reason; menu 146 opens the Attendance window; the Student Assessment
// window's Import writes results and judgements into the reports and saves
// them all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/terminology.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "roster/csv_file_bytes.h"
#include "roster/ids.h"
#include "support/protocol_values.h"
#include "support/report_server.h"
#include "support/seed_school_ids.h"
#include "writing/student_document.h"

namespace documents_attendance_test {

namespace fs = std::filesystem;
using mainwindow::ids::kMainWindow;
using mainwindow::ids::kMenuAttendance;
using mainwindow::ids::kMenuDocuments;
using roster::ids::kAssessmentImportButton;
using roster::ids::kAttendanceImportButton;
using roster::ids::kAttendanceWindow;
using roster::ids::kDocumentsAttendanceButton;
using roster::ids::kDocumentsDeleteButton;
using roster::ids::kDocumentsEditButton;
using roster::ids::kDocumentsList;
using roster::ids::kDocumentsRefreshButton;
using roster::ids::kDocumentsWindow;
using seed::kAmelia;
using seed::kEnglish;
using seed::kOliver;
using seed::kReport;

constexpr std::int32_t kAmeliaDocument = 31;
constexpr std::int32_t kOliverDocument = 32;
constexpr std::int32_t kScience = 3;
constexpr std::int32_t kReading = 12;  // "English>Reading"
constexpr std::int32_t kFrench = seed::kFrench;

class DocumentsAndAttendance : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    for (int window : {kDocumentsWindow, kAttendanceWindow}) core::WindowBannerTable[window] = {};
    AdminSignedInTest::TearDown();
  }

  // Command 146 stands in no menu of the main window: it comes as a menu event.
  static void OpenAttendanceCommand() {
    plat::PostMenuEvent(kMainWindow, kMenuAttendance);
    RunWaitingEvents();
  }
  // A CSV file of the school's export in this test's folder.
  fs::path Export(std::string_view name, std::string_view text) const {
    const fs::path path = data_.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The user says Yes to the import's question and chooses the file.
  void ImportThrough(int button, const fs::path& file) {
    messages_.Answer(core::ids::kMessageYesButton);
    plat::test::AnswerNextOpenFile(file.string());
    Click(button);
  }

  // Presses the progress window's Cancel once the first record's step is
  // shown, while its document is on its way to the server.
  static void PressCancelOnceTheFirstDocumentIsSent() {
    static std::function<void()> poll;
    poll = [] {
      if (plat::IsGadget(core::ids::kProgressStepText) &&
          plat::GetGadgetText(core::ids::kProgressStepText).find("Updating Document") != std::string::npos) {
        plat::test::ClickGadget(core::ids::kProgressCancelButton);
        return;
      }
      plat::test::RunLater(5, poll);
    };
    plat::test::RunLater(5, poll);
  }

  static int RowOfDocument(std::int32_t id) {
    for (int i = 0; i < plat::CountGadgetItems(kDocumentsList); ++i)
      if (plat::GetGadgetItemData(kDocumentsList, i) == id) return i;
    return -1;
  }
  static std::string Cell(std::int32_t document, int column) {
    const int row = RowOfDocument(document);
    return row < 0 ? "(not listed)" : plat::GetGadgetItemText(kDocumentsList, row, column);
  }
  static int CellColour(std::int32_t document, int column) {
    return plat::GetGadgetItemColour(kDocumentsList, RowOfDocument(document), plat::ColourKind::kFront, column);
  }
  long long Stored(std::int32_t document, const char* member) const {
    return server_.Record("documents", document).value(member, -1LL);
  }
};

TEST_F(DocumentsAndAttendance, MenuListsThePeriodsDocumentsWithMissingReferencesInRed) {
  Menu(kMenuDocuments);
  ASSERT_TRUE(plat::IsWindow(kDocumentsWindow));
  EXPECT_FALSE(plat::IsWindowHidden(kDocumentsWindow));
  EXPECT_EQ(core::WindowBannerTable[kDocumentsWindow].caption, "Documents");
  EXPECT_EQ(plat::CountGadgetItems(kDocumentsList), static_cast<int>(core::DocumentMap.size()));
  ASSERT_GE(RowOfDocument(kAmeliaDocument), 0);
  const core::DocumentRecord& amelia = core::DocumentMap.at(core::DocumentKey(kReport, kAmelia));
  EXPECT_EQ(Cell(kAmeliaDocument, 0), "Amelia Hartley");
  EXPECT_EQ(Cell(kAmeliaDocument, 1), std::to_string(amelia.attended));
  EXPECT_EQ(Cell(kAmeliaDocument, 4), std::to_string(amelia.total - amelia.unauthorised - amelia.attended));
  EXPECT_EQ(Cell(kAmeliaDocument, 6), "7A");
  EXPECT_EQ(Cell(kAmeliaDocument, 7), "Summer report 2025");
  // The seed's documents name no layout of their own.
  EXPECT_EQ(Cell(kAmeliaDocument, 8), "- - -");
  EXPECT_EQ(CellColour(kAmeliaDocument, 0), static_cast<int>(plat::RGB(32, 48, 112)));
  EXPECT_EQ(CellColour(kAmeliaDocument, 6), static_cast<int>(plat::RGB(32, 48, 112)));
  EXPECT_EQ(CellColour(kAmeliaDocument, 7), static_cast<int>(plat::RGB(32, 48, 112)));
  EXPECT_EQ(CellColour(kAmeliaDocument, 8), static_cast<int>(plat::RGB(160, 0, 0)));

  // Another office moves the document to a form that no longer exists: the
  // refreshed list shows it in red.
  ASSERT_TRUE(server_.EditRecord("documents", kAmeliaDocument, {{"form_id", 77}, {"attended", 15}, {"late", 3},
                                                               {"unauthorised", 2}, {"total", 20}}));
  Click(kDocumentsRefreshButton);
  EXPECT_EQ(Cell(kAmeliaDocument, 6), "- - -");
  EXPECT_EQ(CellColour(kAmeliaDocument, 6), static_cast<int>(plat::RGB(160, 0, 0)));
  EXPECT_EQ(Cell(kAmeliaDocument, 4), "3");
  EXPECT_EQ(CellColour(kOliverDocument, 6), static_cast<int>(plat::RGB(32, 48, 112)));

  // Clearing the cache downloads the documents again and refills the list.
  ASSERT_TRUE(server_.EditRecord("documents", kOliverDocument, {{"attended", 77}}));
  messages_.Answer(core::ids::kMessageYesButton);
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuClearCache, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("Cache cleared and reset."));
  EXPECT_EQ(Cell(kOliverDocument, 1), "77");
}

// Edit and Delete have nothing to do here: they are greyed from the first
// opening on. Counts that contradict each other leave an authorised count
// below 0, which cannot be: it shows as "?".
TEST_F(DocumentsAndAttendance, EditAndDeleteAreGreyedAndACountThatCannotBeShowsAsAQuestionMark) {
  Menu(kMenuDocuments);
  ASSERT_TRUE(plat::IsWindow(kDocumentsWindow));
  EXPECT_TRUE(plat::IsGadgetDisabled(kDocumentsEditButton));
  EXPECT_TRUE(plat::IsGadgetDisabled(kDocumentsDeleteButton));
  EXPECT_FALSE(plat::IsGadgetDisabled(kDocumentsRefreshButton));
  EXPECT_FALSE(plat::IsGadgetDisabled(kDocumentsAttendanceButton));

  ASSERT_TRUE(server_.EditRecord("documents", kAmeliaDocument,
                                 {{"attended", 371}, {"late", 0}, {"unauthorised", 3}, {"total", 372}}));
  Click(kDocumentsRefreshButton);
  EXPECT_EQ(Cell(kAmeliaDocument, 1), "371");
  EXPECT_EQ(Cell(kAmeliaDocument, 3), "3");
  EXPECT_EQ(Cell(kAmeliaDocument, 4), "?");
  EXPECT_EQ(Cell(kAmeliaDocument, 5), "372");

  // Closed and opened again, the two stay greyed.
  plat::test::CloseWindowBox(kDocumentsWindow);
  RunWaitingEvents();
  Menu(kMenuDocuments);
  EXPECT_TRUE(plat::IsGadgetDisabled(kDocumentsEditButton));
  EXPECT_TRUE(plat::IsGadgetDisabled(kDocumentsDeleteButton));
}

TEST_F(DocumentsAndAttendance, AttendanceImportSendsEachMatchedDocumentOnce) {
  Menu(kMenuDocuments);
  const long long ameliaLate = Stored(kAmeliaDocument, "late");
  const long long ameliaUnauthorised = Stored(kAmeliaDocument, "unauthorised");
  const long long oliverUnauthorised = Stored(kOliverDocument, "unauthorised");
  const long long oliverTotal = Stored(kOliverDocument, "total");
  const fs::path file = Export("attendance.csv",
                               "Attendance for the year\r\n"
                               "UPN,Name,Present AEA,Attended,Late,Unauthorised,Possible\r\n"
                               " k823100000037 ,Amelia Hartley,150.5,1,n/a,-2,160\r\n"
                               "K823100000074,\"Nwosu, Oliver\",140,2,4,,2147483648\r\n"
                               "NOBODY,Nobody,1,1,1,1,1\r\n"
                               ",,,,,,\r\n");
  ImportThrough(kDocumentsAttendanceButton, file);

  const auto sent = Sent("updatedocument");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body.value("doc", ""), std::to_string(kAmeliaDocument));
  EXPECT_EQ(sent[1].body.value("doc", ""), std::to_string(kOliverDocument));
  // Present AEA is read for attended; "n/a", the refused negative and the
  // refused count too large for the document leave the stored counts.
  EXPECT_EQ(Stored(kAmeliaDocument, "attended"), 150);
  EXPECT_EQ(Stored(kAmeliaDocument, "late"), ameliaLate);
  EXPECT_EQ(Stored(kAmeliaDocument, "unauthorised"), ameliaUnauthorised);
  EXPECT_EQ(Stored(kAmeliaDocument, "total"), 160);
  EXPECT_EQ(Stored(kOliverDocument, "attended"), 140);
  EXPECT_EQ(Stored(kOliverDocument, "late"), 4);
  EXPECT_EQ(Stored(kOliverDocument, "unauthorised"), oliverUnauthorised);
  EXPECT_EQ(Stored(kOliverDocument, "total"), oliverTotal);
  EXPECT_TRUE(messages_.Saw("Completed!"));
  EXPECT_TRUE(messages_.Saw(core::ApplyTerminology("Updated 2 [student]s.")));
  EXPECT_TRUE(messages_.Saw("Refused 2 values that are negative or too large (the stored values stay)."));
  // The list shows the downloaded figures.
  EXPECT_EQ(Cell(kAmeliaDocument, 1), "150");
  EXPECT_EQ(Cell(kAmeliaDocument, 5), "160");

  // A No to the question reads no file.
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kDocumentsAttendanceButton);
  EXPECT_EQ(Sent("updatedocument").size(), 2u);
}

TEST_F(DocumentsAndAttendance, AttendanceTheServerRefusesIsReportedWithItsReason) {
  Menu(kMenuDocuments);
  const long long before = Stored(kAmeliaDocument, "attended");
  server_.AddFault("updatedocument", reportserver::Fault::Reply(R"({"status":"The document is locked."})"));
  const fs::path file = Export("attendance.csv",
                               "UPN,Attended,Total\n"
                               "K823100000037,99,100\n"
                               "K823100000074,98,100\n");
  ImportThrough(kDocumentsAttendanceButton, file);
  // The refused request is not sent again.
  ASSERT_EQ(Sent("updatedocument").size(), 2u);
  EXPECT_EQ(Stored(kAmeliaDocument, "attended"), before);
  EXPECT_EQ(Stored(kOliverDocument, "attended"), 98);
  EXPECT_FALSE(messages_.Saw("Completed!"));
  EXPECT_TRUE(messages_.Saw(core::ApplyTerminology("Updated 1 [student]s.")));
  EXPECT_TRUE(messages_.Saw("1 could not be saved:\rK823100000037: The document is locked."));
  // The list keeps what the server holds.
  EXPECT_EQ(Cell(kAmeliaDocument, 1), std::to_string(before));
}

// The progress window's Cancel, pressed while the first document is on its
// way, stops the import before the next record.
TEST_F(DocumentsAndAttendance, CancelStopsTheAttendanceImportBetweenRecords) {
  Menu(kMenuDocuments);
  server_.AddFault("updatedocument", reportserver::Fault::Delay(600));
  const fs::path file = Export("attendance.csv",
                               "UPN,Attended,Total\n"
                               "K823100000037,99,100\n"
                               "K823100000074,98,100\n"
                               "K823100000111,97,100\n");
  PressCancelOnceTheFirstDocumentIsSent();
  ImportThrough(kDocumentsAttendanceButton, file);
  // The first request was cut short by the Cancel; no later record was sent.
  EXPECT_LE(Sent("updatedocument").size(), 1u);
  EXPECT_NE(Stored(kOliverDocument, "attended"), 98);
  EXPECT_NE(Stored(kOliverDocument + 1, "attended"), 97);
  EXPECT_TRUE(messages_.Saw("Cancelled."));
  EXPECT_FALSE(messages_.Saw("Completed!"));
}

TEST_F(DocumentsAndAttendance, AttendanceWindowOpensForTheCurrentPeriod) {
  OpenAttendanceCommand();
  ASSERT_TRUE(plat::IsWindow(kAttendanceWindow));
  EXPECT_FALSE(plat::IsWindowHidden(kAttendanceWindow));
  EXPECT_EQ(core::WindowBannerTable[kAttendanceWindow].caption, "Attendance");
  EXPECT_FALSE(plat::IsGadgetHidden(kAttendanceImportButton));
  EXPECT_EQ(mainwindow::AssessmentGridVisible, 1);
  EXPECT_EQ(Sent("getstatus").size(), 1u);
  // Refresh and Import do nothing; closing hides the window, a second
  // opening shows it again without a download.
  // The drawing area and its scroll bars follow the window's size.
  plat::ResizeWindow(kAttendanceWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1000, 700);
  RunWaitingEvents();
  EXPECT_EQ(plat::GadgetWidth(roster::ids::kAttendanceContainer), 1000);
  EXPECT_EQ(plat::GadgetHeight(roster::ids::kAttendanceContainer), 700 - 81);
  EXPECT_EQ(plat::GadgetWidth(roster::ids::kAttendanceCanvas), 1000 - 25);
  EXPECT_EQ(plat::GadgetX(roster::ids::kAttendanceVScroll), 1000 - 25);
  EXPECT_EQ(plat::GadgetY(roster::ids::kAttendanceHScroll), 700 - 81 - 25);
  Click(roster::ids::kAttendanceRefreshButton);
  Click(kAttendanceImportButton);
  EXPECT_FALSE(messages_.Saw("Import"));
  ASSERT_TRUE(plat::test::CloseWindowBox(kAttendanceWindow));
  RunWaitingEvents();
  EXPECT_TRUE(plat::IsWindowHidden(kAttendanceWindow));
  OpenAttendanceCommand();
  EXPECT_FALSE(plat::IsWindowHidden(kAttendanceWindow));
  EXPECT_EQ(Sent("getstatus").size(), 1u);
}


// The paragraph of a student and subject as the server holds it.
struct StoredParagraph {
  bool exists = false;
  long long assessment = -1;
  std::string assesstext;
};

class AssessmentImportRun : public DocumentsAndAttendance {
 protected:
  // The Student Assessment window (menu 145) holds the Import button, shown to
  // the administrator.
  static void OpenAssessmentImportButton() {
    plat::PostMenuEvent(kMainWindow, mainwindow::ids::kMenuStudentAssessment);
    RunWaitingEvents();
    ASSERT_TRUE(plat::IsWindow(mainwindow::ids::kAssessmentWindow));
    ASSERT_FALSE(plat::IsWindowHidden(mainwindow::ids::kAssessmentWindow));
    ASSERT_TRUE(plat::test::IsGadgetShown(kAssessmentImportButton));
  }
  StoredParagraph Paragraph(std::int32_t student, std::int32_t subject) const {
    StoredParagraph found;
    for (const auto& record : server_.Records("paragraphs"))
      if (record.value("student_id", 0LL) == student && record.value("subject_id", 0LL) == subject &&
          record.value("report_id", 0LL) == kReport) {
        found.exists = true;
        found.assessment = record.value("assessment_id", -1LL);
        const std::string stored = record.value("assesstext", std::string());
        found.assesstext = reportserver::DecodeServerValue(stored).value_or(stored);
      }
    return found;
  }
};

TEST_F(AssessmentImportRun, ValuesReachEveryBoxOfTheSubjectAndAreSavedAtOnce) {
  ASSERT_GT(core::StudentArrayCount, 0);
  const std::int32_t openBefore = core::CurrentStudentId;
  OpenAssessmentImportButton();
  const StoredParagraph frenchBefore = Paragraph(kAmelia, kFrench);
  const fs::path file = Export("assessment.csv",
                               "UPN,resultenglish,english_judgement,Result Science,science_judgement,resultreading,"
                               "reading_judgement,mfl_judgement\r\n"
                               "k823100000037,Secure,below,,null,Fluent,above,expected\r\n"
                               "K823100000074,NULL,At ,Working towards,ABOVE,,,\r\n"
                               ",above,above,above,above,above,above,above\r\n");
  ImportThrough(kAssessmentImportButton, file);
  EXPECT_TRUE(messages_.Saw("Completed!"));

  // One save, after every report was read: no paragraph went before the last student's report was open.
  const auto requests = server_.Requests();
  std::size_t lastLoad = 0, firstSave = requests.size();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].command == "downloaddocument") lastLoad = i;
    if (requests[i].command == "saveparagraph") firstSave = std::min(firstSave, i);
  }
  ASSERT_LT(firstSave, requests.size());
  EXPECT_GT(firstSave, lastLoad);
  // English, Science and the Reading strand for Amelia; English and Science for Oliver.
  EXPECT_EQ(Sent("saveparagraph").size(), 5u);

  StoredParagraph english = Paragraph(kAmelia, kEnglish);
  EXPECT_EQ(english.assesstext, "Secure");
  EXPECT_EQ(english.assessment, 1);
  // Amelia's Science is a grid: its result stays, its judgement is cleared.
  StoredParagraph science = Paragraph(kAmelia, kScience);
  EXPECT_EQ(science.assessment, 0);
  EXPECT_EQ(science.assesstext, "");
  StoredParagraph reading = Paragraph(kAmelia, kReading);
  EXPECT_EQ(reading.assesstext, "Fluent");
  EXPECT_EQ(reading.assessment, 3);
  // "expected" is no judgement: French keeps its own.
  EXPECT_EQ(Paragraph(kAmelia, kFrench).assessment, frenchBefore.assessment);
  StoredParagraph oliverEnglish = Paragraph(kOliver, kEnglish);
  EXPECT_EQ(oliverEnglish.assesstext, "");  // "NULL" cleared "Below expected"
  EXPECT_EQ(oliverEnglish.assessment, 2);
  StoredParagraph oliverScience = Paragraph(kOliver, kScience);
  ASSERT_TRUE(oliverScience.exists);
  EXPECT_EQ(oliverScience.assesstext, "Working towards");
  EXPECT_EQ(oliverScience.assessment, 3);

  // The student open before is open again.
  EXPECT_EQ(core::CurrentStudentId, openBefore);
  EXPECT_EQ(writing::LastLoadedStudentId, openBefore);
}

// Both imports read a file by the one rule every CSV import shares: zero
// bytes are padding only from the start of a line to the end of the file; a
// zero byte anywhere else (a damaged export) refuses the whole file, naming
// the line, and nothing reaches the server; UTF-16 with its mark, in either
// byte order, is read; a file without a header line, empty or of zero bytes
// only, says so.
TEST_F(AssessmentImportRun, BothImportsReadAFileByTheOneRuleOfEveryCsvImport) {
  using namespace std::string_literals;
  using roster_test::Utf16File;
  const std::string refused = "Nothing was imported: ";
  const std::string zeroByte =
      " holds a zero byte, which no name, code, count or mark holds (a damaged file, or not a text file).\r\r"
      "The line read:\r";
  const std::string header =
      "the header line holds a zero byte, which no name or code holds (a damaged file, or not a text file).\r\r"
      "The header line read:\r";
  const std::string zeros(100, '\0');
  struct Case {
    std::string bytes;
    std::string message;  // under the import's title
    std::string sent;     // Oliver's attended count, or his English result, sent; "" when nothing is sent
  };
  // "45" that lost its last digit to the zero bytes after it.
  const Case attendance[] = {
      {"UPN,Attended,Total\r\nK823100000074,4"s + zeros,
       refused + "line 2" + zeroByte + "K823100000074,4[100 zero bytes]", ""},
      {Utf16File("UPN,Attended,Total\r\nK823100000074,45,50\r\n", false), "Completed!", "45"},
      {Utf16File("UPN,Attended,Total\nK823100000074,46,50\n", true) + zeros, "Completed!", "46"},
      {"UPN,Attended,Total\r\nK823100000074,47,50\r\n"s + zeros, "Completed!", "47"},
      {"UPN,Attended\0,Total\r\nK823100000074,99,100\r\n"s, refused + header + "UPN,Attended[zero byte],Total", ""},
      {"UPN,Attended,Total\r\nK823100000037,99,100\r\nK823\0,98,100\r\n"s,
       refused + "line 3" + zeroByte + "K823[zero byte],98,100", ""},
      {"UPN,Attended,Total\r\n"s + zeros + "K823100000074,48,50\r\n", refused + "line 2" + zeroByte, ""},
      {"", refused + "the file is empty.", ""},
      {std::string(512, '\0'), refused + "the file holds nothing but zero bytes (a damaged file, or not a text file).",
       ""},
      {"K823100000074,45,50\r\n",
       refused + "the file has no header line.\r\rThe first line of the table should name its columns, such as UPN, "
                 "Attended, Late, Unauthorised and Total.",
       ""},
  };
  const Case assessment[] = {
      {"UPN,resultenglish\r\nK823100000074,Secure"s + zeros,
       refused + "line 2" + zeroByte + "K823100000074,Secure[100 zero bytes]", ""},
      {Utf16File("UPN,resultenglish\r\nK823100000074,Tr\xC3\xA8s bien\r\n", true) + zeros, "Completed!",
       "Tr\xC3\xA8s bien"},
      {Utf16File("UPN,resultenglish\nK823100000074,Greater depth\n", false), "Completed!", "Greater depth"},
      {"UPN,resultenglish\nK823100000074,Secure\n"s + zeros, "Completed!", "Secure"},
      {"UPN,resultenglish\nK823100000037,Secure\nK823100000074,Sec\0ure\n"s,
       refused + "line 3" + zeroByte + "K823100000074,Sec[zero byte]ure", ""},
      {"", refused + "the file is empty.", ""},
      {"\xEF\xBB\xBF"s + zeros, refused + "the file holds nothing but zero bytes", ""},
      {"K823100000074,Secure\r\n",
       refused + "the file has no header line.\r\rThe first line of the table should name its columns, such as UPN, "
                 "resultmaths and maths_judgement.",
       ""},
  };
  // Each file through the import's button: the message under its title,
  // one request of the command for Oliver when the file is read, none else.
  const auto importEach = [&](const auto& cases, int button, std::string_view title, std::string_view command,
                              const std::function<std::string()>& oliversValue) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      messages_.texts.clear();
      const std::size_t before = Sent(command).size();
      ImportThrough(button, Export("import.csv", c.bytes));
      EXPECT_TRUE(messages_.Saw(std::string(title) + "\x1b" + c.message));
      EXPECT_EQ(Sent(command).size(), before + (c.sent.empty() ? 0 : 1));
      if (!c.sent.empty()) EXPECT_EQ(oliversValue(), c.sent);
    }
  };
  const long long ameliaAttended = Stored(kAmeliaDocument, "attended");
  const std::string ameliaEnglish = Paragraph(kAmelia, kEnglish).assesstext;
  Menu(kMenuDocuments);
  importEach(attendance, kDocumentsAttendanceButton, "Attendance CSV import:", "updatedocument", [&] {
    const auto sent = Sent("updatedocument");
    EXPECT_EQ(sent.back().body.value("doc", ""), std::to_string(kOliverDocument));
    EXPECT_EQ(Stored(kOliverDocument, "total"), 50);
    EXPECT_EQ(std::to_string(Stored(kOliverDocument, "attended")), sent.back().body.value("attended", ""));
    return sent.back().body.value("attended", "");
  });
  // Amelia's lines came before a damaged one: they were not sent either.
  EXPECT_EQ(Stored(kAmeliaDocument, "attended"), ameliaAttended);

  OpenAssessmentImportButton();
  importEach(assessment, kAssessmentImportButton, "CSV import:", "saveparagraph",
             [&] { return Paragraph(kOliver, kEnglish).assesstext; });
  EXPECT_EQ(Paragraph(kAmelia, kEnglish).assesstext, ameliaEnglish);
}

// Both imports match a row's UPN to a pupil by the one rule of every import:
// blanks of every kind at its ends and the letter case do not count, an
// inner blank does. A row whose UPN is no pupil's, and a UPN given on two
// rows (neither of which is sent), are named in the closing message; the
// count is of pupils.
TEST_F(AssessmentImportRun, BothImportsMatchAUpnByTheOneRuleAndNameTheRowsTheyLeave) {
  const std::string oliver = "K823100000074";
  struct Case {
    std::vector<std::string> upns;  // the UPN of each row
    bool sent;                      // Oliver's row sent
    std::string named;              // what the closing message names, "" for nothing
  };
  const Case cases[] = {
      {{oliver + "\t"}, true, ""},
      {{oliver + "\xC2\xA0"}, true, ""},
      {{"\xE2\x80\x83" + oliver + " "}, true, ""},
      {{"k823100000074"}, true, ""},
      {{"K8231 00000074"}, false, "No [student] has the UPN: K8231 00000074."},
      {{"K999", oliver}, true, "No [student] has the UPN: K999."},
      {{oliver, "k823100000074\xC2\xA0"}, false, "Given on more than one row, not imported: K823100000074."},
      {{"\t", oliver}, true, "No UPN, not imported: row 1 (counted from the first row after the headers)."},
  };
  const auto play = [&](int button, std::string_view command, std::string_view header, std::string_view values,
                        std::string_view count) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.upns.front());
      std::string file = std::string(header) + "\r\n";
      for (const std::string& upn : c.upns) file += upn + "," + std::string(values) + "\r\n";
      messages_.texts.clear();
      const std::size_t before = Sent(command).size();
      ImportThrough(button, Export("upns.csv", file));
      EXPECT_EQ(Sent(command).size(), before + (c.sent ? 1 : 0));
      EXPECT_TRUE(messages_.Saw(core::ApplyTerminology(c.sent ? std::string(count) : "0 [student]s.")))
          << ::testing::PrintToString(messages_.texts);
      if (!c.named.empty())
        EXPECT_TRUE(messages_.Saw("\r\r" + core::ApplyTerminology(c.named))) << ::testing::PrintToString(messages_.texts);
      else
        EXPECT_FALSE(messages_.Saw(core::ApplyTerminology("UPN:"))) << ::testing::PrintToString(messages_.texts);
    }
  };
  Menu(kMenuDocuments);
  play(kDocumentsAttendanceButton, "updatedocument", "UPN,Attended,Total", "41,50", "Updated 1 [student]s.");
  OpenAssessmentImportButton();
  // Each file changes Oliver's English result, so that his row is saved.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upns.front());
    std::string file = "UPN,resultenglish\r\n";
    for (const std::string& upn : c.upns) file += upn + ",Result " + std::to_string(++n) + "\r\n";
    messages_.texts.clear();
    const std::size_t before = Sent("saveparagraph").size();
    ImportThrough(kAssessmentImportButton, Export("upns.csv", file));
    EXPECT_EQ(Sent("saveparagraph").size(), before + (c.sent ? 1 : 0));
    EXPECT_TRUE(messages_.Saw(core::ApplyTerminology(c.sent ? "Read for 1 [student]." : "Read for 0 [student]s.")))
        << ::testing::PrintToString(messages_.texts);
    if (!c.named.empty())
      EXPECT_TRUE(messages_.Saw("\r\r" + core::ApplyTerminology(c.named))) << ::testing::PrintToString(messages_.texts);
  }
}

// A UPN that two pupils of the account hold does not tell whose figures a
// row gives: neither import writes it onto either pupil, and both name it,
// with the rows that give no UPN, in the closing message.
TEST_F(AssessmentImportRun, AUpnTwoPupilsHoldIsWrittenOntoNeitherAndNamed) {
  // Olivia entered with Oliver's UPN, then the program started afresh.
  reportserver::Json olivia = server_.Record("students", kOliver);
  olivia["id"] = 900;
  olivia["knownas"] = olivia["forename"] = core::EncodeServerValue("Olivia");
  server_.Mutate([&olivia](reportserver::School& school) {
    school.List("students").push_back(olivia);
    school.BumpStamp("students");
  });
  plat::test::CancelRunLater();
  SignInAgain(account_, login_, password_);
  Start();
  messages_.Start();
  ASSERT_EQ(std::count_if(core::StudentList.begin(), core::StudentList.end(),
                          [](const core::StudentRecord& s) { return s.upn == "K823100000074"; }),
            2);

  const std::string held = core::ApplyTerminology("\r\rHeld by more than one [student], not imported: K823100000074.");
  const std::string noUpn = "\r\rNo UPN, not imported: rows 2, 4 (counted from the first row after the headers).";
  Menu(kMenuDocuments);
  const long long oliverAttended = Stored(kOliverDocument, "attended");
  ImportThrough(kDocumentsAttendanceButton,
                Export("held.csv", "UPN,Attended,Total\r\nK823100000074,41,50\r\n,3,4\r\n"
                                   "K823100000037,40,50\r\n \xC2\xA0,5,6\r\n"));
  const auto sent = Sent("updatedocument");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body.value("doc", ""), std::to_string(kAmeliaDocument));
  EXPECT_EQ(Stored(kOliverDocument, "attended"), oliverAttended);
  EXPECT_TRUE(messages_.Saw(held)) << ::testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw(noUpn)) << ::testing::PrintToString(messages_.texts);

  OpenAssessmentImportButton();
  messages_.texts.clear();
  const StoredParagraph english = Paragraph(kOliver, kEnglish);
  ImportThrough(kAssessmentImportButton,
                Export("held.csv", "UPN,resultenglish\r\nK823100000074,Held twice\r\n,Nobody's\r\n"
                                   "NOBODY,x\r\n\t,Nobody's\r\n"));
  EXPECT_EQ(Sent("saveparagraph").size(), 0u);
  EXPECT_EQ(Paragraph(kOliver, kEnglish).assesstext, english.assesstext);
  EXPECT_TRUE(messages_.Saw(core::ApplyTerminology("Read for 0 [student]s."))) << ::testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw(held)) << ::testing::PrintToString(messages_.texts);
  EXPECT_TRUE(messages_.Saw(noUpn)) << ::testing::PrintToString(messages_.texts);
}

// With one form chosen in the main window, a row of a pupil of another form
// is a pupil the account holds: the closing message does not say that no
// pupil has his UPN. The assessment import reads the pupils listed and
// leaves him as he is; attendance reads every pupil of the account. A UPN
// that is truly no pupil's is still named by both.
TEST_F(AssessmentImportRun, APupilOfAFormNotShownIsNotNamedAsAUpnOfNoPupil) {
  int form = -1;
  for (int i = 0; i < plat::CountGadgetItems(mainwindow::ids::kFormCombo); ++i)
    if (plat::GetGadgetItemText(mainwindow::ids::kFormCombo, i, 0) == "7B") form = i;
  ASSERT_GE(form, 0);
  ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, form));
  RunWaitingEvents();
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i)
    ASSERT_NE(core::StudentArray[static_cast<std::size_t>(i)].id, kOliver);
  ASSERT_NE(core::StudentList.FindKeep([](const core::StudentRecord& s) { return s.upn == "K823100000074"; }),
            nullptr);
  const std::string named = core::ApplyTerminology("No [student] has the UPN: ");
  Menu(kMenuDocuments);
  messages_.texts.clear();
  const std::size_t documents = Sent("updatedocument").size();
  ImportThrough(kDocumentsAttendanceButton,
                Export("oliver.csv", "UPN,Attended,Total\r\nK823100000074,41,50\r\nK999,41,50\r\n"));
  EXPECT_EQ(Sent("updatedocument").size(), documents + 1);
  EXPECT_TRUE(messages_.Saw("\r\r" + named + "K999.")) << ::testing::PrintToString(messages_.texts);
  EXPECT_FALSE(messages_.Saw("K823100000074")) << ::testing::PrintToString(messages_.texts);
  OpenAssessmentImportButton();
  messages_.texts.clear();
  const std::size_t paragraphs = Sent("saveparagraph").size();
  ImportThrough(kAssessmentImportButton,
                Export("oliver.csv", "UPN,resultenglish\r\nK823100000074,Secure\r\nK999,Secure\r\n"));
  EXPECT_TRUE(messages_.Saw("Completed!")) << ::testing::PrintToString(messages_.texts);
  EXPECT_EQ(Sent("saveparagraph").size(), paragraphs);
  EXPECT_TRUE(messages_.Saw(core::ApplyTerminology("Read for 0 [student]s.") + "\r\r" + named + "K999."))
      << ::testing::PrintToString(messages_.texts);
  EXPECT_FALSE(messages_.Saw("K823100000074")) << ::testing::PrintToString(messages_.texts);
}

TEST_F(AssessmentImportRun, IsRefusedInGroupWriting) {
  OpenAssessmentImportButton();
  core::GroupWritingMode = 1;
  Click(kAssessmentImportButton);
  core::GroupWritingMode = 0;
  // Titled "Import CSV.", its text whole.
  EXPECT_TRUE(messages_.Saw("Import CSV.\x1b"
                            "Assessment data cannot be imported while writing for a group"));
  for (const auto& asked : plat::test::RequesterLog()) EXPECT_NE(asked.kind, "openfile");
  EXPECT_EQ(Sent("saveparagraph").size(), 0u);
}

}  // namespace documents_attendance_test
