// The list downloads, their local copies and sync stamps, against the local
// report server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/file_util.h"
#include "files/offline_cache.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/server_value.h"
#include "server/list_fixture.h"
#include "server/paragraph_download.h"
#include "server/report_period_lists.h"
#include "server/support_packages.h"

namespace {

using server_test::kAccount;
using server_test::kAdmin;
using server_test::kAdminPassword;
using server_test::kTutor;
using server_test::kTutorPassword;
using server_test::ListsTest;
using Commands = std::vector<std::string>;

const Commands kAllLists = {"getdetails", "getusers",    "getpackages", "getforms",     "getprofiles",
                            "getstudents", "getsubjects", "getreports",  "getdocuments", "getimages"};

// Only the first 19 characters of a stored stamp count, so the period name
// written after a documents stamp never makes it stale; case and outer
// spaces never count either.
TEST_F(ListsTest, StoredStampsCompareByTheirFirstNineteenCharacters) {
  std::filesystem::create_directories(SchoolFolder());
  server::LocalSyncFilePath = SchoolFolder() / "local.txt";
  struct Case {
    std::string stored, extra, given;
    std::int32_t stale;
  };
  const Case cases[] = {
      {"2025-03-01 12:00:00", "", "2025-03-01 12:00:00", 0},
      {"2025-03-01 12:00:00", "Summer report 2025", "2025-03-01 12:00:00", 0},
      {"2025-03-01 12:00:00", "", "2025-03-01 12:00:01", 1},
      {"  2025-03-01T12:00Z", "", "2025-03-01t12:00z  ", 0},
      {"", "", "", 0},
      {"", "", "2025-03-01 12:00:00", 1},
      {"2025-03-01 12:00:00", "", "", 1},
      {"2025-03-01 12:00:00.5", "", "2025-03-01 12:00:00.5", 1},  // a longer stamp never matches
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server::WriteSyncStamp("forms", c.stored, c.extra));
    EXPECT_EQ(server::IsSyncStampStale(0, "forms", c.given), c.stale) << '"' << c.stored << "\" vs \"" << c.given << '"';
    EXPECT_EQ(server::IsSyncStampStale(1, "forms", c.given), 1);
  }
  EXPECT_EQ(server::IsSyncStampStale(0, "never-written", ""), 0);
  EXPECT_EQ(server::IsSyncStampStale(0, "never-written", "2025"), 1);
  ASSERT_TRUE(server::WriteSyncStamp("2", "2025-03-01 12:00:00", "Summer report 2025"));
  EXPECT_EQ(SyncStamp("2"), "2025-03-01 12:00:00 ; Summer report 2025");
}

// Every list of the sample school, as a log-in of its tutor fills them.
void ExpectEveryListOfTheSampleSchool() {
  EXPECT_EQ(core::SchoolDetails.name, "Brookfield Community School");
  EXPECT_EQ(core::UserList.size(), 5u);
  EXPECT_EQ(core::FormList.size(), 5u);
  EXPECT_EQ(core::LayoutList.size(), 5u);
  EXPECT_EQ(core::StudentList.size(), 30u);
  EXPECT_EQ(core::ReportList.size(), 2u);
  EXPECT_GT(core::SubjectList.size(), 11u);
  EXPECT_EQ(core::DocumentMap.size(), 30u);
  EXPECT_TRUE(core::ImageTable[2].id != 0 && core::ImageTable[3].id == 0);
  EXPECT_EQ(core::CurrentUserFullName, "Helen Wright");
}

TEST_F(ListsTest, AFirstLogInDownloadsEveryListInOrderAndKeepsItsCopyAndStamp) {
  LogInAs(kTutor, kTutorPassword);
  EXPECT_EQ(ListCommands(), kAllLists);
  EXPECT_TRUE(ui_.warnings.empty()) << ui_.warnings.front();

  ExpectEveryListOfTheSampleSchool();
  EXPECT_EQ(layoutCombosFilled_, 1);
  EXPECT_EQ(server::ImagesFolder, SchoolFolder() / "images");
  // The copies (pupils' dates of birth among them) are their user's alone.
  for (const char* copy : {"getdetails.json", "getusers.json", "getstudents.json", "local.txt"}) {
    struct stat st {};
    ASSERT_EQ(::stat((SchoolFolder() / copy).c_str(), &st), 0) << copy;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << copy;
  }

  for (const char* list : {"details", "users", "forms", "profiles", "students", "subjects", "reports", "images"}) {
    EXPECT_EQ(SyncStamp(list), server_.Stamp(list)) << list;
    if (std::string(list) == "details") continue;
    EXPECT_TRUE(server::IsUsableJsonFile(SchoolFolder() / ("get" + std::string(list) + ".json"))) << list;
  }
  EXPECT_TRUE(server::IsUsableJsonFile(SchoolFolder() / "getdetails.json"));
  EXPECT_EQ(SyncStamp("2"), server_.Record("reports", 2)["documents"].get<std::string>() + " ; Summer report 2025");
  EXPECT_TRUE(server::IsUsableJsonFile(server::DocumentsCopyPath(2)));
}

TEST_F(ListsTest, ASecondLogInWithoutChangesReadsTheCopies) {
  LogInAs(kTutor, kTutorPassword);
  StartOfRun();
  server_.ClearRequests();
  LogInAs(kTutor, kTutorPassword);
  // The support packages are always asked for; no list is.
  EXPECT_EQ(ListCommands(), Commands{"getpackages"});
  ExpectEveryListOfTheSampleSchool();
}

TEST_F(ListsTest, AChangeOnTheServerIsPickedUpByItsStamp) {
  LogInAs(kTutor, kTutorPassword);
  ASSERT_TRUE(server_.EditRecord("students", 7, {{"forename", "Sacha"}}));
  StartOfRun();
  server_.ClearRequests();
  LogInAs(kTutor, kTutorPassword);
  EXPECT_EQ(ListCommands(), (Commands{"getdetails", "getpackages", "getstudents"}));
  ASSERT_NE(Student(7), nullptr);
  EXPECT_EQ(Student(7)->forename, "Sacha");
  EXPECT_EQ(SyncStamp("students"), server_.Stamp("students"));

  // A changed document moves its period's stamp: the periods and that
  // period's documents come again, nothing else.
  const auto documents = server_.Records("documents");
  const auto changed = std::find_if(documents.begin(), documents.end(), [](const server::Json& d) {
    return d["report_id"] == 2 && d["student_id"] == 7;
  });
  ASSERT_NE(changed, documents.end());
  ASSERT_TRUE(server_.EditRecord("documents", (*changed)["id"].get<long long>(), {{"attended", 123}}));
  server_.ClearRequests();
  server::RefreshAllLists();
  EXPECT_EQ(ListCommands(), (Commands{"getdetails", "getreports", "getdocuments"}));
  EXPECT_EQ(core::DocumentMap[core::DocumentKey(2, 7)].attended, 123);
}

// Offline mode with the server in reach: the log-in's validation is sent,
// and after it nothing at all, not even the support packages; a request that
// still comes is refused before any connection is tried.
TEST_F(ListsTest, OfflineModeReadsEveryListFromItsCopyAndAsksNothingMore) {
  LogInAs(kTutor, kTutorPassword);
  ASSERT_TRUE(server_.EditRecord("forms", 1, {{"name", "7A changed"}}));
  const std::string storedForms = SyncStamp("forms");
  const std::string storedPackages = core_test::ReadBytes(core::PackagesFolder / "files.txt");
  StartOfRun();
  server_.ClearRequests();
  core::OfflineMode.store(1);
  LogInAs(kTutor, kTutorPassword);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].command, "validate");
  EXPECT_TRUE(server::WorkingOffline());
  ExpectEveryListOfTheSampleSchool();
  EXPECT_EQ(core::FormNameById(1), "7A");  // the copy, although the server changed it
  EXPECT_EQ(SyncStamp("forms"), storedForms);
  EXPECT_EQ(core_test::ReadBytes(core::PackagesFolder / "files.txt"), storedPackages);
  EXPECT_TRUE(ui_.warnings.empty());

  const std::int64_t attempts = server::ConnectionAttemptCount();
  ui_.progress.clear();
  EXPECT_EQ(server::SendServerRequest(kTutor, kTutorPassword, "getforms", server::RequestMembers::object(), 0), 0);
  EXPECT_EQ(server::LastServerError, server::kWorkingOfflineText);
  EXPECT_EQ(server::DownloadPackages(0), 0);
  EXPECT_EQ(server::ProbeUrlReachable(server_.BaseUrl() + "/live/version"), 0);
  EXPECT_EQ(server::ConnectionAttemptCount(), attempts);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(ui_.warnings.empty());

  // The next log-in online asks the server again.
  StartOfRun();
  LogInAs(kTutor, kTutorPassword);
  EXPECT_FALSE(server::WorkingOffline());
  EXPECT_GT(server::ConnectionAttemptCount(), attempts);
  EXPECT_EQ(server_.RequestsFor("getpackages").size(), 1u);
}

// The school's AI key is kept in the copy of the school details for the
// administrator only; every other teacher has it from the server, for the
// run, also after a run of the administrator left it in the copy.
TEST_F(ListsTest, OnlyTheAdministratorsCopyOfTheDetailsKeepsTheAiKey) {
  const std::string key = "sk-school-4a1b";
  ASSERT_TRUE(server_.EditDetails({{"variables", {{"openaikey", key}, {"openaiorg", "org-7"}}}}));
  struct Step {
    const char* who;
    const char* password;
    bool offline;
    bool asks;      // the details are asked for
    bool inCopy;    // the copy on disk holds the key afterwards
    bool inMemory;  // the run has it
  };
  const Step steps[] = {
      {kTutor, kTutorPassword, false, true, false, true},
      // The copy without the key cannot stand for the details: asked again.
      {kTutor, kTutorPassword, false, true, false, true},
      // Offline the copy serves, without the key.
      {kTutor, kTutorPassword, true, false, false, false},
      {kAdmin, kAdminPassword, false, true, true, true},
      {kAdmin, kAdminPassword, false, false, true, true},
      // A teacher reading the administrator's copy takes the key from it and
      // leaves it out of the copy; the next start asks the server again.
      {kTutor, kTutorPassword, false, false, false, true},
      {kTutor, kTutorPassword, false, true, false, true},
  };
  int n = 0;
  for (const Step& step : steps) {
    ++n;
    StartOfRun();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    core::OfflineMode.store(step.offline ? 1 : 0);
    server_.ClearRequests();
    LogInAs(step.who, step.password);
    EXPECT_EQ(server_.RequestsFor("getdetails").size(), step.asks ? 1u : 0u) << n;
    EXPECT_EQ(core::SchoolDetails.name, "Brookfield Community School") << n;
    EXPECT_EQ(core::SchoolDetails.openaiorg, "org-7") << n;
    EXPECT_EQ(core::DecodeServerValue(core::SchoolDetails.openaikey) == key, step.inMemory) << n;
    const auto copy = core::ReadWholeFile(SchoolFolder() / "getdetails.json");
    ASSERT_TRUE(copy.has_value()) << n;
    EXPECT_EQ(copy->find("openaikey=") != std::string::npos, step.inCopy) << n;
  }
}

TEST_F(ListsTest, OfflineWithoutACopyWarnsAndKeepsTheList) {
  LogInAs(kTutor, kTutorPassword);
  std::filesystem::remove(SchoolFolder() / "getforms.json");
  core::OfflineMode.store(1);
  server_.ClearRequests();
  EXPECT_EQ(server::DownloadForms(kAccount, kTutor, kTutorPassword, 0, 1), 0);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(core::FormList.size(), 5u);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_EQ(ui_.warnings[0], "Cannot open JSON data.");
}

TEST_F(ListsTest, ACorruptLocalCopyIsReplacedByAFreshDownload) {
  LogInAs(kTutor, kTutorPassword);
  core_test::WriteBytes(SchoolFolder() / "getforms.json", "{\"forms\": [ {\"id\": 1,");
  core_test::WriteBytes(SchoolFolder() / "getstudents.json", "{\"status\": \"ok\"}");
  core_test::WriteBytes(SchoolFolder() / "getusers.json", "");
  core_test::WriteBytes(SchoolFolder() / "getdetails.json", "[1, 2]");
  core_test::WriteBytes(server::DocumentsCopyPath(2), "{\"documents\": {}}");
  StartOfRun();
  server_.ClearRequests();
  LogInAs(kTutor, kTutorPassword);
  EXPECT_EQ(ListCommands(),
            (Commands{"getdetails", "getusers", "getpackages", "getforms", "getstudents", "getdocuments"}));
  ExpectEveryListOfTheSampleSchool();
  for (const char* copy : {"getforms.json", "getstudents.json", "getusers.json", "getdetails.json"}) {
    EXPECT_TRUE(server::IsUsableJsonFile(SchoolFolder() / copy)) << copy;
  }
  EXPECT_TRUE(server::IsUsableJsonFile(server::DocumentsCopyPath(2)));
  EXPECT_TRUE(ui_.warnings.empty());
}

TEST_F(ListsTest, AFailedDownloadKeepsTheListItsCopyAndItsStamp) {
  LogInAs(kTutor, kTutorPassword);
  ASSERT_TRUE(server_.EditRecord("forms", 2, {{"name", "7B changed"}}));
  ASSERT_EQ(server::DownloadSchoolDetails(kAccount, kTutor, kTutorPassword, 0, 1), 1);
  core::Connection.ConnectionMode = server::kConnectionDirect;  // one transport: fewer attempts
  const std::string copyBefore = core_test::ReadBytes(SchoolFolder() / "getforms.json");
  const std::string stampBefore = SyncStamp("forms");
  ASSERT_NE(stampBefore, server_.Stamp("forms"));

  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string warning;  // the start of the warning shown
  };
  const Case cases[] = {
      {"refused", [this] { ASSERT_TRUE(server_.SetPassword(kTutor, "changed meanwhile")); },
       std::string("Network system message:\x1b") + "Incorrect username or password."},
      {"server error", [this] { server_.AddFault("getforms", reportserver::Fault::Status(503).Always()); },
       "Network system message:\x1bThe server is not ready"},
      {"not JSON", [this] { server_.AddFault("getforms", reportserver::Fault::NotJson().Always()); }, "Cannot open JSON data.\r\r"},
  };
  for (const Case& c : cases) {
    ui_.warnings.clear();
    ASSERT_TRUE(server_.SetPassword(kTutor, kTutorPassword));
    server_.ClearFaults();
    c.arrange();
    EXPECT_EQ(server::DownloadForms(kAccount, kTutor, kTutorPassword, 0, 0), 0) << c.what;
    EXPECT_EQ(core::FormNameById(2), "7B") << c.what;
    EXPECT_EQ(core::FormList.size(), 5u) << c.what;
    EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "getforms.json"), copyBefore) << c.what;
    EXPECT_EQ(SyncStamp("forms"), stampBefore) << c.what;
    ASSERT_EQ(ui_.warnings.size(), 1u) << c.what;
    EXPECT_TRUE(ui_.warnings[0].starts_with(c.warning)) << c.what << ": " << ui_.warnings[0];
  }
  server_.ClearFaults();
  ASSERT_TRUE(server_.SetPassword(kTutor, kTutorPassword));
  ASSERT_EQ(server::DownloadForms(kAccount, kTutor, kTutorPassword, 0, 0), 5);
  EXPECT_EQ(core::FormNameById(2), "7B changed");
  EXPECT_EQ(SyncStamp("forms"), server_.Stamp("forms"));
}

// Replies that once ended the program or exhausted its memory: numbers out
// of range, and 20 KB of nested arrays (which the copy, the comparison and
// the indented local copy would have followed to the end).
TEST_F(ListsTest, HostileRepliesAreRefusedAndChangeNothing) {
  LogInAs(kTutor, kTutorPassword);
  core::Connection.ConnectionMode = server::kConnectionDirect;
  const std::string formsCopy = core_test::ReadBytes(SchoolFolder() / "getforms.json");
  const std::string detailsCopy = core_test::ReadBytes(SchoolFolder() / "getdetails.json");
  const std::string nested = std::string(10000, '[') + std::string(10000, ']');
  struct Case {
    const char* command;
    std::string reply;
  };
  const Case cases[] = {
      {"getforms", R"({"status":"ok","forms":[{"id":1e400,"name":"7Z"}]})"},
      {"getforms", R"({"status":"ok","forms":[{"id":-1e400}],"year":1e309})"},
      {"getforms", "{\"status\":\"ok\",\"forms\":[" + nested + "]}"},
      {"getdetails", R"({"status":"ok","name":"eA","sessions":-1e400})"},
      {"getdetails", "{\"status\":\"ok\",\"name\":" + nested + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 60));
    ui_.warnings.clear();
    server_.ClearFaults();
    server_.AddFault(c.command, reportserver::Fault::Reply(c.reply).Always());
    if (std::string_view(c.command) == "getforms") {
      EXPECT_EQ(server::DownloadForms(kAccount, kTutor, kTutorPassword, 0, 1), 0);
    } else {
      EXPECT_EQ(server::DownloadSchoolDetails(kAccount, kTutor, kTutorPassword, 0, 1), 0);
    }
    ASSERT_EQ(ui_.warnings.size(), 1u);
    EXPECT_TRUE(ui_.warnings[0].starts_with("Cannot open JSON data.\r\r")) << ui_.warnings[0];
    EXPECT_EQ(core::FormList.size(), 5u);
    EXPECT_EQ(core::SchoolDetails.name, "Brookfield Community School");
    EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "getforms.json"), formsCopy);
    EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "getdetails.json"), detailsCopy);
  }
  server_.ClearFaults();
}

TEST_F(ListsTest, AReportPeriodWithoutADocumentsStampLosesOnlyItsDocuments) {
  LogInAs(kTutor, kTutorPassword);
  ASSERT_EQ(server::DownloadDocuments(kAccount, kTutor, kTutorPassword, 1, 0, 0), 30);
  ASSERT_EQ(core::DocumentMap.size(), 60u);
  core::ReportRecord* summer = core::ReportList.FindKeep([](const core::ReportRecord& r) { return r.id == 2; });
  ASSERT_NE(summer, nullptr);
  summer->documents.clear();
  server_.ClearRequests();
  EXPECT_EQ(server::DownloadDocuments(kAccount, kTutor, kTutorPassword, 2, 0, 0), 0);
  EXPECT_TRUE(ListCommands().empty());
  EXPECT_EQ(core::DocumentMap.size(), 30u);
  EXPECT_EQ(core::DocumentMap.count(core::DocumentKey(1, 7)), 1u);
}

TEST_F(ListsTest, ParagraphStatusesAreKeptPerReportPeriod) {
  LogInAs(kTutor, kTutorPassword);
  server_.ClearRequests();
  EXPECT_EQ(server::DownloadReportStatus(kTutor, kTutorPassword, 2, 0, 0), 11);
  ASSERT_EQ(ListCommands(), Commands{"getstatus"});
  EXPECT_TRUE(server_.Requests()[0].raw_body.starts_with("{\"report\":\"2\",\"username\":")) << server_.Requests()[0].raw_body;
  EXPECT_GT(server::NextStatusRefreshTime, core::NowDateValue() + 29 * 60);

  // Another period has no copy yet: it is asked for, not read from period 2's.
  EXPECT_EQ(server::DownloadReportStatus(kTutor, kTutorPassword, 1, 0, 0), 1);
  EXPECT_EQ(ListCommands().size(), 2u);
  for (const auto& status : core::ParagraphStatusList) EXPECT_EQ(status.report_id, 1);

  // Both copies are there now; without force nothing is sent.
  server_.ClearRequests();
  EXPECT_EQ(server::DownloadReportStatus(kTutor, kTutorPassword, 2, 0, 0), 11);
  EXPECT_EQ(core::ParagraphStatusList.size(), 11u);
  EXPECT_TRUE(ListCommands().empty());
  EXPECT_EQ(server::DownloadReportStatus(kTutor, kTutorPassword, 2, 0, 1), 11);
  EXPECT_EQ(ListCommands().size(), 1u);
}

TEST_F(ListsTest, SupportPackagesAndBackupPermission) {
  LogInAs(kAdmin, kAdminPassword);
  const core::PrefsFile reg = core::PrefsFile::Load(core::PackagesFolder / "files.txt");
  EXPECT_EQ(reg.Text("1", "Name"), "statements-secondary");
  EXPECT_EQ(reg.Text("2", "Ext"), "dat");
  EXPECT_EQ(reg.Text("2", "Downloaded"), "0");
  EXPECT_EQ(server::SupportFileList.size(), 2u);

  EXPECT_EQ(server::AskBackupAllowed(kAdmin, kAdminPassword, 0), 1);
  EXPECT_TRUE(server::LastServerError.empty());
  EXPECT_EQ(server::AskBackupAllowed(kTutor, kTutorPassword, 0), 0);
  EXPECT_EQ(server::LastServerError, "You do not have permission to do this.");
  EXPECT_TRUE(ui_.warnings.empty());
}

// The permission of a full export: 'allow' decides, whatever 'status' says;
// 'status' alone sets the reason (a reply without it leaves the reason as it
// was, which AskBackupAllowed has emptied).
TEST(BackupPermission, AllowAndStatusAreReadApart) {
  struct Case {
    const char* reply;
    std::int32_t allowed;
    const char* reason;
  };
  for (const Case& c : {Case{R"({"status":"ok","allow":1})", 1, ""}, Case{R"({"status":"OK","allow":"1"})", 1, ""},
                        Case{R"({"status":"Server busy","allow":1})", 1, "Server busy"},
                        Case{R"({"status":"Server busy"})", 0, "Server busy"},
                        Case{R"({"allow":1})", 1, "earlier"}, Case{R"({"allow":2})", 0, "earlier"},
                        Case{R"({"allow":"2"})", 0, "earlier"}, Case{R"({})", 0, "earlier"}}) {
    server::LastServerError = "earlier";
    EXPECT_EQ(server::ReadBackupPermission(server::Json::parse(c.reply)), c.allowed) << c.reply;
    EXPECT_EQ(server::LastServerError, c.reason) << c.reply;
  }
}

// A details reply without the details (a bare {"status":"ok"}) is a failed
// download, at the log-in too: nothing is read or stored from it, so the
// school's choice of enciphering texts never comes from a default; and a
// local copy without them (one an older run stored) is not read in their
// place.
TEST_F(ListsTest, ADetailsReplyOrCopyWithoutTheDetailsIsNoDetails) {
  LogInAs(kTutor, kTutorPassword);
  ASSERT_EQ(core::SchoolDetails.encrypt2, 0);
  const std::string copy = core_test::ReadBytes(SchoolFolder() / "getdetails.json");
  ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 960999"}}));
  server_.AddFault("getdetails", reportserver::Fault::Reply(R"({"status":"ok"})").Always());
  ui_.warnings.clear();
  EXPECT_EQ(server::DownloadSchoolDetails(kAccount, kTutor, kTutorPassword, 0, 1), 0);
  EXPECT_EQ(server::LastServerError, "Problem with the JSON file returned by Quennet.");
  EXPECT_EQ(core::SchoolDetails.encrypt2, 0);
  EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "getdetails.json"), copy);

  StartOfRun();
  EXPECT_EQ(LogIn(kTutor, kTutorPassword), server::LoginOutcome::kListsMissing);
  EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "getdetails.json"), copy);

  // The copy of an older run that stored such a reply: the server is asked.
  server_.ClearFaults();
  core_test::WriteBytes(SchoolFolder() / "getdetails.json", R"({"status": "ok"})");
  ASSERT_TRUE(server::WriteSyncStamp("details", server_.Stamp("details"), ""));
  StartOfRun();
  server_.ClearRequests();
  LogInAs(kTutor, kTutorPassword);
  EXPECT_EQ(server_.RequestsFor("getdetails").size(), 1u);
  EXPECT_EQ(core::SchoolDetails.telephone, "01632 960999");
  EXPECT_EQ(core::SchoolDetails.encrypt2, 0);
}

// A period's documents and texts are its whole lists: a document or text the
// server no longer holds is no longer held here either (nor its offline
// file), while a reply without the list is a failure that takes nothing out.
TEST_F(ListsTest, APeriodsDocumentsAndTextsAreTheServersWholeLists) {
  LogInAs(kTutor, kTutorPassword);
  for (const std::int32_t period : {1, 2}) {
    ASSERT_GT(server::DownloadDocuments(kAccount, kTutor, kTutorPassword, period, 0, 1), 0);
    ASSERT_GT(server::DownloadParagraphs(kTutor, kTutorPassword, period, 0), 0);
  }
  ASSERT_TRUE(core::DocumentMap.contains(core::DocumentKey(2, 1)));
  ASSERT_TRUE(core::ParagraphMap.contains("1"));
  core::FinishOfflineCopies();
  const std::filesystem::path file = core::OfflineDataFolder / "2" / "1" / "1.txt";
  ASSERT_TRUE(std::filesystem::exists(file));
  // The same replies without their lists.
  for (const char* command : {"getdocuments", "getparagraphs"})
    server_.AddFault(command, reportserver::Fault::Reply(R"({"status":"ok"})"));
  EXPECT_EQ(server::DownloadDocuments(kAccount, kTutor, kTutorPassword, 2, 0, 1), 0);
  EXPECT_FALSE(server::LastServerError.empty());
  server::DownloadParagraphs(kTutor, kTutorPassword, 2, 0);
  EXPECT_EQ(server::LastServerError, "Problem with the JSON file returned by Quennet.");
  EXPECT_TRUE(core::DocumentMap.contains(core::DocumentKey(2, 1)));
  EXPECT_TRUE(core::ParagraphMap.contains("1"));

  server_.Mutate([](reportserver::School& school) {
    std::erase_if(school.List("documents"), [](const server::Json& d) { return d["id"] == 31; });
    std::erase_if(school.List("paragraphs"), [](const server::Json& p) { return p["id"] == 1; });
  });
  server::LastServerError.clear();
  EXPECT_GT(server::DownloadDocuments(kAccount, kTutor, kTutorPassword, 2, 0, 1), 0);
  EXPECT_TRUE(server::LastServerError.empty()) << server::LastServerError;
  EXPECT_FALSE(core::DocumentMap.contains(core::DocumentKey(2, 1)));
  EXPECT_TRUE(core::DocumentMap.contains(core::DocumentKey(2, 2)));
  EXPECT_TRUE(core::DocumentMap.contains(core::DocumentKey(1, 1)));  // another period's
  EXPECT_GT(server::DownloadParagraphs(kTutor, kTutorPassword, 2, 0), 0);
  EXPECT_TRUE(server::LastServerError.empty()) << server::LastServerError;
  EXPECT_FALSE(core::ParagraphMap.contains("1"));
  EXPECT_TRUE(core::ParagraphMap.contains("5"));  // another period's
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
