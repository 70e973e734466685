// The GDPR export in the program as it is joined together, signed in to the
// local report server as the school's administrator: opened from the Backup
// menu, driven with the mouse while it runs its own loop, its requests
// witnessed by the server's log and its file checked with unzip and bsdtar.
#include "exchange/gdpr_windows_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/documents_folder.h"
#include "app/message_answers.h"
#include "admin/program/admin_signed_in.h"
#include "app/signed_in_fixture.h"
#include "core/data_folders.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_reader.h"
#include "exchange/ids.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/report_period_lists.h"
#include "server/server_globals.h"
#include "exchange/archive_tools.h"
#include "support/protocol_values.h"

namespace {

namespace fs = std::filesystem;
using exchange::ids::kGdprExportCancelButton;
using exchange::ids::kGdprExportLog;
using exchange::ids::kGdprExportSaveButton;
using exchange::ids::kGdprExportWindow;

using exchange_test::RunTool;
using exchange_test::ToolRun;

class GdprExportRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    exportFolder_ = data_ / "exports";
    fs::create_directories(exportFolder_);
  }
  void TearDown() override {
    core::WindowBannerTable[kGdprExportWindow] = {};
    AdminSignedInTest::TearDown();
  }

  // Acts on the running export, as often as needed, until `act` says it is done.
  void WhileRunning(std::function<bool()> act) {
    plat::test::RunLater(20, [this, act] {
      if (!act()) WhileRunning(act);
    });
  }
  static bool SaveEnabled() {
    return plat::IsWindow(kGdprExportWindow) && !plat::IsWindowHidden(kGdprExportWindow) &&
           !plat::IsGadgetDisabled(kGdprExportSaveButton);
  }
  // Save as soon as the window allows it, with the name typed in the requester.
  void SaveAs(const std::string& typed, std::function<void()> then = {}) {
    WhileRunning([typed, then] {
      if (!SaveEnabled()) return false;
      plat::test::AnswerNextSaveFile(typed);
      plat::test::ClickGadget(kGdprExportSaveButton);
      if (then) then();
      return true;
    });
  }
  void ExportFromTheMenu() {
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kBackupMenu, mainwindow::ids::kMenuGdprExport,
                                           mainwindow::ids::kMainWindow));
    RunWaitingEvents();  // returns once the export window has closed
    EXPECT_TRUE(plat::IsWindowHidden(kGdprExportWindow));
  }
  std::vector<std::string> Log() const { return plat::test::GadgetItems(kGdprExportLog); }
  bool Logged(std::string_view line) const {
    for (const std::string& shown : Log())
      if (shown == line) return true;
    return false;
  }
  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }

  std::string AllMessages() const {
    std::string all;
    for (const std::string& text : messages_.texts) all += text + "\n";
    for (const std::string& line : Log()) all += "log: " + line + "\n";
    return all;
  }

  fs::path exportFolder_;
};

TEST_F(GdprExportRun, FullDownloadThenSaveWritesEveryEntryInOrder) {
  // The school's AI key and organisation, which the export leaves behind.
  ASSERT_TRUE(server_.EditDetails({{"variables", {{"openaikey", "sk-school-secret"}, {"openaiorg", "org-77"}}}}));
  ASSERT_EQ(server::DownloadSchoolDetails(server_test::kAccount, login_, password_, 0, 1), 1);
  server::GdprBackupDate = 0;  // never exported: the full download is offered
  messages_.Answer(core::ids::kMessageYesButton);
  SaveAs((exportFolder_ / "brookfield").string());
  ExportFromTheMenu();

  EXPECT_TRUE(messages_.Saw("Are you sure you want to download all data (allowed once per 90 days)?"));
  EXPECT_TRUE(messages_.Saw("Completed exporting GDPR data."));
  EXPECT_EQ(server_.RequestsFor("allowbackup").size(), 1u);
  // Every report period's texts, then the date of this export.
  const auto paragraphs = server_.RequestsFor("getparagraphs");
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0].body["report"], "1");
  EXPECT_EQ(paragraphs[1].body["report"], "2");
  const auto details = server_.RequestsFor("updatedetails");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_TRUE(details[0].body.contains("gdprbackup"));
  EXPECT_GT(core::SchoolDetails.gdprbackup, 0);
  for (std::string_view line : {"Download School details", "Download Teachers", "Download Layouts",
                                "Download Documents List for Report: Summer report 2025",
                                "Download Documents Data for Report: Summer report 2025",
                                "Completed download of all data to cache, now click 'Save'.", "Compressing Teachers",
                                "Compressing Paragraph ID#: 12", "Completed exporting GDPR data."})
    EXPECT_TRUE(Logged(line)) << line;

  const fs::path file = exportFolder_ / "brookfield.gdpr";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(FilesIn(exportFolder_), std::vector<std::string>{"brookfield.gdpr"});
  const ToolRun unzip = RunTool("unzip -t '" + file.string() + "'");
  EXPECT_TRUE(unzip.ok) << unzip.output;
  const ToolRun bsdtar = RunTool("bsdtar -tf '" + file.string() + "'");
  ASSERT_TRUE(bsdtar.ok) << bsdtar.output;
  const std::vector<std::string> names = exchange_test::ArchiveEntryNames(file.string());
  std::vector<std::string> expected = {
      "getdetails.json", "getusers.json", "getforms.json", "getprofiles.json", "getstudents.json",
      "getsubjects.json", "getreports.json",
      // Period 1, then period 2 with its students' folders in order (1, 2, 9, 25).
      "documents1.json", "paragraph5.txt", "documents2.json", "paragraph1.txt", "paragraph2.txt", "paragraph3.txt",
      "paragraph7.txt", "paragraph8.txt", "paragraph9.txt", "paragraph10.txt", "paragraph4.txt", "paragraph11.txt",
      "paragraph12.txt", "paragraph6.txt", "getimages.json"};
  for (int id = 1; id <= 3; ++id)
    if (fs::exists(core::DataFolder / "images" / (std::to_string(id) + ".json")))
      expected.push_back("image" + std::to_string(id) + ".json");
  EXPECT_EQ(names, expected);

  // The entries hold the local copies; the details without the AI secrets.
  const std::string detailsEntry = RunTool("unzip -p '" + file.string() + "' getdetails.json").output;
  const std::string detailsCopy = RunTool("cat '" + (core::DataFolder / "getdetails.json").string() + "'").output;
  EXPECT_NE(detailsCopy.find("openaikey"), std::string::npos);  // the administrator's copy keeps it
  EXPECT_NE(detailsEntry.find("\"variables\""), std::string::npos);
  EXPECT_NE(detailsEntry.find("\"gdprname\""), std::string::npos);
  EXPECT_EQ(detailsEntry.find("openaikey"), std::string::npos);
  EXPECT_EQ(detailsEntry.find("openaiorg"), std::string::npos);
  EXPECT_EQ(detailsEntry.find("org-77"), std::string::npos);
  const std::string users = RunTool("unzip -p '" + file.string() + "' getusers.json").output;
  EXPECT_EQ(users, RunTool("cat '" + (core::DataFolder / "getusers.json").string() + "'").output);
  const std::string paragraph = RunTool("unzip -p '" + file.string() + "' paragraph5.txt").output;
  EXPECT_NE(paragraph.find("Report = 1\r\n"), std::string::npos) << paragraph;
  EXPECT_NE(paragraph.find("Body = "), std::string::npos);
}

// The export downloads the school's subjects again: the statement panel's
// bank list goes on naming the bank the panel shows, as the subject edit
// window's list does.
TEST_F(GdprExportRun, TheBankListsKeepTheirBankThroughTheExport) {
  using mainwindow::ids::kBankCombo;
  ASSERT_GT(plat::CountGadgetItems(kBankCombo), 2);
  ASSERT_TRUE(plat::test::ClickGadgetItem(kBankCombo, 2));
  RunWaitingEvents();
  const std::string bank = plat::GetGadgetText(kBankCombo);
  ASSERT_NE(bank, "- - -");
  server::GdprBackupDate = 0;
  messages_.Answer(core::ids::kMessageYesButton);
  SaveAs((exportFolder_ / "brookfield").string());
  ExportFromTheMenu();
  ASSERT_TRUE(messages_.Saw("Completed exporting GDPR data.")) << AllMessages();
  ASSERT_TRUE(Logged("Download Subjects"));
  EXPECT_EQ(plat::GetGadgetText(kBankCombo), bank);
}

TEST_F(GdprExportRun, CachedDataOnlyCountsTheEntriesLeftOut) {
  // The administrator declines the full download: only the cached copies go.
  messages_.Answer(core::ids::kMessageNoButton);
  fs::remove(core::DataFolder / "getimages.json");
  // The sign-in keeps the documents of the periods it read; the others are missing too.
  int missing = 1;
  for (std::int32_t period : {1, 2})
    if (!fs::exists(server::DocumentsCopyPath(period))) ++missing;
  SaveAs((exportFolder_ / "Cached.GDPR").string());
  ExportFromTheMenu();

  EXPECT_TRUE(server_.RequestsFor("allowbackup").empty());
  EXPECT_TRUE(server_.RequestsFor("getparagraphs").empty());
  EXPECT_TRUE(Logged("Please click 'Save' to backup previously cached data."));
  EXPECT_TRUE(messages_.Saw(std::to_string(missing) + (missing == 1 ? " file was" : " files were") +
                            " not added (marked with a cross in the log).")) << AllMessages();
  // A name that ends in ".gdpr" in any letter case stays as typed.
  const fs::path file = exportFolder_ / "Cached.GDPR";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(FilesIn(exportFolder_), std::vector<std::string>{"Cached.GDPR"});
  const ToolRun unzip = RunTool("unzip -t '" + file.string() + "'");
  EXPECT_TRUE(unzip.ok) << unzip.output;
  EXPECT_EQ(RunTool("bsdtar -tf '" + file.string() + "'").output.find("getimages.json"), std::string::npos);
}

// The GDPR file's choosers start in the teacher's Documents folder, never in
// the program's data folder: the export's proposing the account code's
// name (the one the restore reads as the school's), the import's there
// too.
TEST_F(GdprExportRun, TheChoosersStartInTheDocumentsFolderAndTheExportProposesTheAccountsName) {
  const mainwindow_test::DocumentsFolder papers(data_.path());
  const fs::path documents = papers.path();
  const auto startedIn = [](const char* kind) {
    const auto log = plat::test::RequesterLog();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->kind == kind) return it->text;
    return std::string("(no requester)");
  };

  messages_.Answer(core::ids::kMessageNoButton);  // the cached data only
  SaveAs((exportFolder_ / "brookfield").string());
  ExportFromTheMenu();
  EXPECT_EQ(startedIn("savefile"), (documents / "brookfield.gdpr").string());
  const fs::path written = exportFolder_ / "brookfield.gdpr";
  EXPECT_TRUE(fs::exists(written));

  // The import's chooser, cancelled, then the window closed.
  messages_.Answer(core::ids::kMessageYesButton);
  WhileRunning([] {
    if (!plat::IsWindow(exchange::ids::kGdprImportWindow) || plat::IsWindowHidden(exchange::ids::kGdprImportWindow) ||
        mainwindow_test::MessageShown())
      return false;
    plat::test::ClickGadget(exchange::ids::kGdprImportLoadButton);
    plat::test::ClickGadget(exchange::ids::kGdprImportCancelButton);
    return true;
  });
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuGdprImport,
                                         mainwindow::ids::kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_EQ(fs::path(startedIn("openfile")).parent_path(), documents);
}

TEST_F(GdprExportRun, CancelWhileWritingLeavesNoFile) {
  server::GdprBackupDate = core::NowDateValue();  // exported today: no full download
  server::ServerDate = core::NowDateValue();
  SaveAs((exportFolder_ / "cancelled").string());
  // Cancel once a few entries are written.
  WhileRunning([this] {
    if (!Logged("Compressing Teachers")) return false;
    EXPECT_TRUE(plat::test::ClickGadget(kGdprExportCancelButton));
    return true;
  });
  ExportFromTheMenu();

  EXPECT_TRUE(messages_.Saw("Full backup allowed once every 90 days."));
  EXPECT_FALSE(messages_.Saw("Completed exporting GDPR data."));
  EXPECT_TRUE(FilesIn(exportFolder_).empty());
  // The main window is enabled again.
  EXPECT_FALSE(plat::IsWindowDisabled(mainwindow::ids::kMainWindow));
}

TEST_F(GdprExportRun, ACancelledSaveLeavesTheNinetyDaysUnused) {
  server::GdprBackupDate = 0;  // never exported: the full download is offered
  // The download completes; the administrator cancels the file requester, then the window.
  messages_.Answer(core::ids::kMessageYesButton);
  WhileRunning([] {
    if (!SaveEnabled()) return false;
    plat::test::AnswerNextSaveFile("");
    plat::test::ClickGadget(kGdprExportSaveButton);
    plat::test::ClickGadget(kGdprExportCancelButton);
    return true;
  });
  ExportFromTheMenu();
  EXPECT_EQ(Sent("allowbackup").size(), 1u);
  ASSERT_TRUE(Sent("updatedetails").empty());
  EXPECT_EQ(server::GdprBackupDate, 0);
  EXPECT_TRUE(FilesIn(exportFolder_).empty());

  // The next export offers the full download again; its date goes once the file is written.
  messages_.texts.clear();
  messages_.Answer(core::ids::kMessageYesButton);
  bool sentBeforeTheFile = true;
  SaveAs((exportFolder_ / "brookfield").string(), [this, &sentBeforeTheFile] {
    sentBeforeTheFile = !Sent("updatedetails").empty();
  });
  ExportFromTheMenu();
  EXPECT_FALSE(messages_.Saw("Full backup allowed once every 90 days.")) << AllMessages();
  EXPECT_TRUE(messages_.Saw("Completed exporting GDPR data.")) << AllMessages();
  EXPECT_FALSE(sentBeforeTheFile);
  const auto details = Sent("updatedetails");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_TRUE(details[0].body.contains("gdprbackup"));
  EXPECT_GT(server::GdprBackupDate, 0);
  EXPECT_EQ(FilesIn(exportFolder_), std::vector<std::string>{"brookfield.gdpr"});
}

}  // namespace

namespace {

// What the program exports, the import reads back: every list of the sample
// school, with the same records and names, and every report text.
TEST_F(GdprExportRun, TheImportReadsBackWhatTheExportWrote) {
  server::GdprBackupDate = 0;
  messages_.Answer(core::ids::kMessageYesButton);
  SaveAs((exportFolder_ / "brookfield").string());
  ExportFromTheMenu();
  ASSERT_TRUE(messages_.Saw("Completed exporting GDPR data."));

  std::string error;
  const auto archive = exchange::GdprArchive::OpenFile(exportFolder_ / "brookfield.gdpr", &error);
  ASSERT_TRUE(archive.has_value()) << error;
  // The file's values are read with the key its name gives, as the import does.
  core::SetImportKey("brookfield");
  const auto list = [&](std::string_view name) {
    const exchange::JsonEntry entry = exchange::ReadJsonEntry(*archive, name);
    EXPECT_EQ(entry.state, exchange::JsonEntryState::kRead) << name;
    return entry.document;
  };
  const auto students = exchange::ReadImportStudents(list("getstudents.json"));
  ASSERT_EQ(students.size(), server_.Records("students").size());
  for (const core::StudentRecord& student : students) {
    const auto stored = server_.Record("students", student.id);
    const std::string surname = stored.value("surname", std::string());
    EXPECT_EQ(student.surname, reportserver::DecodeServerValue(surname).value_or(surname)) << student.id;
    EXPECT_EQ(student.upn, stored.value("upn", std::string())) << student.id;
  }
  const auto users = exchange::ReadImportUsers(list("getusers.json"));
  ASSERT_EQ(users.size(), server_.Records("users").size());
  bool tutorFound = false;
  for (const core::UserRecord& user : users) tutorFound = tutorFound || user.login == server_test::kTutor;
  EXPECT_TRUE(tutorFound);
  EXPECT_EQ(exchange::ReadImportForms(list("getforms.json")).size(), server_.Records("forms").size());
  EXPECT_EQ(exchange::ReadImportLayouts(list("getprofiles.json")).size(), server_.Records("profiles").size());
  EXPECT_EQ(exchange::ReadImportReports(list("getreports.json")).size(), server_.Records("reports").size());
  EXPECT_EQ(exchange::ReadImportDocuments(list("documents2.json")).size() +
                exchange::ReadImportDocuments(list("documents1.json")).size(),
            server_.Records("documents").size());

  // Every report text: its ids and its words as the server holds them.
  std::size_t texts = 0;
  for (const exchange::GdprEntry& entry : archive->Entries()) {
    if (!exchange::IsParagraphEntry(entry.name)) continue;
    ++texts;
    const exchange::ImportParagraph paragraph = exchange::ReadImportParagraph(entry.bytes);
    EXPECT_FALSE(paragraph.student.empty()) << entry.name;
    EXPECT_FALSE(paragraph.subject.empty()) << entry.name;
    bool matched = false;
    for (const auto& stored : server_.Records("paragraphs"))
      matched = matched || (std::to_string(stored.value("student_id", 0LL)) == paragraph.student &&
                            std::to_string(stored.value("subject_id", 0LL)) == paragraph.subject &&
                            std::to_string(stored.value("report_id", 0LL)) == paragraph.report);
    EXPECT_TRUE(matched) << entry.name;
  }
  EXPECT_EQ(texts, server_.Records("paragraphs").size());
  core::ClearImportKey();
}

}  // namespace
