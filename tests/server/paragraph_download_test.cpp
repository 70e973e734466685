// A student's document and paragraphs from the local report server, the
// reading of the reply member by member, the offline paragraph files that
// are written after a download and read back when the server cannot be
// reached, and the failures the caller is told about.
#include "server/paragraph_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "files/offline_cache.h"
#include "server/list_fixture.h"
#include "server/documents_ahead.h"
#include "server/list_hooks.h"
#include "server/server_globals.h"
#include "support/seed_school_ids.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

using seed::kReport;
using seed::kAmelia;

class ParagraphDownload : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    core::ParagraphMap.clear();
    core::CurrentReportId = kReport;
  }

  std::int32_t DownloadAmelia(std::int32_t idsOnly = 0, std::int32_t document = 31) {
    return server::DownloadDocument(core::LoginUsername, core::LoginPassword, idsOnly, document, kAmelia, 1, kReport, 4,
                                    0, 0);
  }

  static fs::path OfflineFile(std::int32_t student, std::int32_t id) {
    return core::OfflineDataFolder / std::to_string(kReport) / std::to_string(student) / (std::to_string(id) + ".txt");
  }
};

TEST_F(ParagraphDownload, AStudentsDocumentAndParagraphsAreRead) {
  LogInAs(kTutor, kTutorPassword);
  server_.ClearRequests();
  server::ListHooks().stripReviewMarkers = [](std::string_view text) {
    std::string out(text);
    if (const std::size_t at = out.find("[?choosing]"); at != std::string::npos) out.replace(at, 11, "choosing");
    return out;
  };
  EXPECT_EQ(DownloadAmelia(), 7);
  EXPECT_EQ(server::LastServerError, "");
  const auto requests = server_.RequestsFor("downloaddocument");
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> members;
  for (const auto& [key, value] : requests[0].body.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"username", "password", "check", "document", "student", "form", "report",
                                               "profile", "year"}));
  EXPECT_EQ(requests[0].body["document"], "31");

  const core::ParagraphRecord& english = core::ParagraphMap.at("1");
  EXPECT_EQ(english.subject_id, 1);
  EXPECT_EQ(english.user_id, 4);
  EXPECT_EQ(english.grade, "A");
  EXPECT_EQ(english.ograde, "A");
  EXPECT_EQ(english.assesstext, "Above expected");
  // "[subject]" takes the subject's name, without the mark of the school's own subjects.
  EXPECT_NE(english.body.find("in English."), std::string::npos) << english.body;
  EXPECT_NE(english.original.find("in [subject]."), std::string::npos);
  EXPECT_EQ(english.checksum, core::TextChecksum(english.original));
  EXPECT_EQ(english.cached, 1);  // handed to the writer of the offline files
  core::FinishOfflineCopies();
  EXPECT_TRUE(fs::exists(OfflineFile(kAmelia, 1)));
  EXPECT_EQ(core::ParagraphMap.at("8").original.find("[?"), std::string::npos);

  const core::DocumentRecord& document = core::DocumentMap.at("2_1");
  EXPECT_EQ(document.id, 31);
  EXPECT_EQ(document.year, 7);
  EXPECT_EQ(document.attended, 362);
  server::ListHooks().stripReviewMarkers = nullptr;
}

TEST_F(ParagraphDownload, IdsOnlyAndTheDocumentOfThePeriod) {
  LogInAs(kTutor, kTutorPassword);
  server_.ClearRequests();
  EXPECT_EQ(DownloadAmelia(1, -1), 0);
  const auto requests = server_.RequestsFor("downloaddocument");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body["document"], "-1");
  EXPECT_EQ(requests[0].body["idonly"], "1");
  EXPECT_TRUE(core::ParagraphMap.empty());
  EXPECT_EQ(core::DocumentMap.at("2_1").id, 31);
  server_.ClearRequests();
  DownloadAmelia(0, 0);
  EXPECT_FALSE(server_.RequestsFor("downloaddocument")[0].body.contains("document"));
}

// Another form's report is refused; the refusal is the error and the last
// known texts come from the offline files.
TEST_F(ParagraphDownload, ARefusalIsAnError) {
  LogInAs(kBrennan, kBrennanPassword);
  EXPECT_EQ(DownloadAmelia(), 0);
  EXPECT_EQ(server::LastServerError, "You do not have permission to do this.");
  EXPECT_TRUE(core::ParagraphMap.empty());
}

TEST_F(ParagraphDownload, WithoutTheServerTheOfflineFilesAreRead) {
  LogInAs(kTutor, kTutorPassword);
  // The files are still on their way (a slow disk) when they are needed:
  // the reading waits for them.
  core::HoldOfflineCopiesForTesting();
  DownloadAmelia();
  const std::map<std::string, core::ParagraphRecord> downloaded = core::ParagraphMap;
  core::ParagraphMap.clear();
  server_.Stop();
  core::ServerUnreachable.store(0);
  EXPECT_EQ(DownloadAmelia(), 0);
  EXPECT_TRUE(server::LastServerError.ends_with(server::kOfflineNotice)) << server::LastServerError;
  EXPECT_EQ(core::ServerUnreachable.load(), 1);
  ASSERT_EQ(core::ParagraphMap.size(), downloaded.size());
  for (const auto& [id, p] : downloaded) {
    const core::ParagraphRecord& read = core::ParagraphMap.at(id);
    EXPECT_EQ(read.body, p.body) << id;
    EXPECT_EQ(read.original, p.original) << id;
    EXPECT_EQ(read.subject_id, p.subject_id) << id;
    EXPECT_EQ(read.checksum, p.checksum) << id;
    EXPECT_EQ(read.cached, 1);
  }
  // Offline no request is made and the files are read the same way.
  core::ParagraphMap.clear();
  core::OfflineMode.store(1);
  server::LastServerError.clear();
  EXPECT_EQ(DownloadAmelia(), 0);
  EXPECT_EQ(core::ParagraphMap.size(), downloaded.size());
  core::OfflineMode.store(0);
}

TEST_F(ParagraphDownload, AReplyThatIsNoJsonIsAnErrorWithoutTheNotice) {
  LogInAs(kTutor, kTutorPassword);
  server_.AddFault("downloaddocument", reportserver::Fault::NotJson().Always());
  core::ServerUnreachable.store(0);
  EXPECT_EQ(DownloadAmelia(), 0);
  EXPECT_TRUE(server::LastServerError.starts_with("Cannot open JSON data.")) << server::LastServerError;
  EXPECT_FALSE(server::LastServerError.ends_with(server::kOfflineNotice));
  EXPECT_EQ(core::ServerUnreachable.load(), 0);
}

// Within a run, a document fetched ahead serves the very same request once
// and nothing else: another student, another password or a request sent
// after the run ended asks the server anew. The run holds a few requests
// at most, and a request that failed on its own is sent again when its turn
// comes, with what asking then gives.
TEST_F(ParagraphDownload, ADocumentFetchedAheadServesOnlyTheSameRequestWithinItsRun) {
  LogInAs(kTutor, kTutorPassword);
  server_.ClearRequests();
  const server::DocumentRequest amelia{0, 31, kAmelia, 1, kReport, 4, 0};
  const auto asked = [this] { return server_.RequestsFor("downloaddocument").size(); };
  {
    server::DocumentsAheadRun run(2);
    ASSERT_TRUE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, amelia));
    EXPECT_TRUE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, amelia));  // held already
    EXPECT_EQ(server::DocumentsHeldAhead(), 1u);
    // Another student's document is asked for in its own request.
    server::DocumentRequest oliver = amelia;
    oliver.documentId = 0;
    oliver.studentId = seed::kOliver;
    EXPECT_GE(server::DownloadDocument(core::LoginUsername, core::LoginPassword, 0, 0, seed::kOliver, 1, kReport, 4, 0,
                                       0),
              0);
    EXPECT_EQ(server::DocumentsHeldAhead(), 1u);
    EXPECT_EQ(core::ParagraphMap.count("1"), 0u);  // Amelia's English was not read for Oliver
    // The same request takes the reply fetched ahead.
    EXPECT_EQ(DownloadAmelia(), 7);
    EXPECT_EQ(server::LastServerError, "");
    EXPECT_EQ(core::ParagraphMap.at("1").subject_id, 1);
    EXPECT_EQ(server::DocumentsHeldAhead(), 0u);
    const std::size_t sent = asked();
    EXPECT_EQ(sent, 2u);
    // Taken once: asking again goes to the server.
    EXPECT_EQ(DownloadAmelia(), 7);
    EXPECT_EQ(asked(), sent + 1);

    // Fetched with another password: not this account's request.
    ASSERT_TRUE(server::FetchDocumentAhead(core::LoginUsername, "not-the-password", amelia));
    // The limit: two held.
    ASSERT_TRUE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, oliver));
    EXPECT_FALSE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, amelia));
    EXPECT_EQ(server::DocumentsHeldAhead(), 2u);
    EXPECT_EQ(DownloadAmelia(), 7);
    EXPECT_EQ(server::LastServerError, "");
    EXPECT_EQ(server::DocumentsHeldAhead(), 2u);
  }
  // The run's end drops what it held.
  EXPECT_EQ(server::DocumentsHeldAhead(), 0u);
  const std::size_t before = asked();
  EXPECT_FALSE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, amelia));  // no run
  EXPECT_EQ(DownloadAmelia(), 7);
  EXPECT_EQ(asked(), before + 1);

  // A request fetched ahead that failed (every attempt of it) is sent
  // again in its turn.
  server_.AddFault("downloaddocument", reportserver::Fault::Status(503).Times(11));
  {
    server::DocumentsAheadRun run;
    ASSERT_TRUE(server::FetchDocumentAhead(core::LoginUsername, core::LoginPassword, amelia));
    core::ParagraphMap.clear();
    EXPECT_EQ(DownloadAmelia(), 7);
    EXPECT_EQ(server::LastServerError, "");
  }
  const auto requests = server_.RequestsFor("downloaddocument");
  ASSERT_EQ(requests.size(), before + 13);
  EXPECT_EQ(requests[before + 11].fault, "status 503");
  EXPECT_EQ(requests[before + 12].fault, "");
}

TEST(ParagraphReply, MembersAreAppliedInTheReplysOrder) {
  core::ParagraphMap.clear();
  core::DocumentMap.clear();
  core::SubjectList.Clear();
  core::SubjectRecord maths;
  maths.id = 2;
  maths.name = "Maths";
  core::SubjectList.Add(maths);
  const std::string body = core::EncodeServerValue("In [SUBJECT] and [subject].");
  const std::string reply = R"({"status":"ok","paragraphs":[)"
                            R"({"id":"5","subject_id":2,"body":")" + body + R"("},)"
                            R"({"id":6,"body":")" + body + R"(","subject_id":"2"},)"
                            R"({"body":"x"},{"id":"","body":"x"},"not an object",)"
                            R"({"id":7,"report_id":3,"student_id":9,"scaler":"4","locked":"1"}],)"
                            R"("document":{"report_id":3,"id":12}})";
  const server::ParagraphReplyRead read = server::ReadParagraphReply(reply, false);
  EXPECT_TRUE(read.object);
  EXPECT_EQ(read.paragraphs, 3);
  EXPECT_EQ(core::ParagraphMap.size(), 3u);
  EXPECT_EQ(core::ParagraphMap.at("5").body, "In Maths and Maths.");
  // The body came before the subject: subject 0 has no name.
  EXPECT_EQ(core::ParagraphMap.at("6").body, "In - - - and - - -.");
  EXPECT_EQ(core::ParagraphMap.at("7").oscaler, 4);
  EXPECT_EQ(core::ParagraphMap.at("7").locked, "1");
  EXPECT_TRUE(core::DocumentMap.empty());  // the document names no student
  EXPECT_FALSE(server::ReadParagraphReply("[1,2]", false).object);
  EXPECT_FALSE(server::ReadParagraphReply("{\"paragraphs\":", false).object);
  // A reply nested deeper than any reply is read is refused, as every reply is.
  const std::string deep = "{\"paragraphs\":" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_FALSE(server::ReadParagraphReply(deep, false).object);
}

// A whole period's paragraphs stamp the documents they belong to.
TEST(ParagraphReply, PeriodParagraphsStampTheirDocuments) {
  core::ParagraphMap.clear();
  core::DocumentMap.clear();
  core::DocumentMap["3_9"].id = 40;
  core::DocumentMap["3_8"].id = 41;
  server::ReadParagraphReply(R"({"paragraphs":[{"id":1,"report_id":3,"student_id":9}],"document":{"report_id":3,"student_id":8,"id":99}})",
                             true);
  EXPECT_GT(core::DocumentMap.at("3_9").downloadStamp, 0);
  EXPECT_EQ(core::DocumentMap.at("3_8").downloadStamp, 0);
  EXPECT_EQ(core::DocumentMap.at("3_8").id, 41);
}

class OfflineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    core::ParagraphMap.clear();
  }
  void Write(const std::string& folder, const std::string& name, const std::string& contents) {
    const fs::path dir = core::OfflineDataFolder / "4" / folder;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << contents;
  }
  core_test::TempFolder data_;
};

TEST_F(OfflineFiles, FilesAreFoundByTheirIds) {
  EXPECT_EQ(server::ReadOfflineParagraphFiles(4), 0);  // no folder
  const std::string original = core::EncodeServerValue("Stored text");
  Write("9", "15.txt", "Report = 4\r\nStudent = 9\r\nSubject = 2\r\nOriginal = " + original + "\r\nBody = " + original + "\r\n");
  Write("9", "16.txt", "Original = " + original + "\r\nChecksum = 77\r\n");
  Write("9", "17.txt", "");                 // empty
  Write("9", "0.txt", "Body = x\r\n");      // no id
  Write("9", "1a.txt", "Body = x\r\n");     // not a number
  Write("9", "19.doc", "Body = x\r\n");
  Write("10", "18.txt", "Body = " + core::EncodeServerValue("From the file") + "\r\n");
  core::ParagraphMap["18"].body = "in memory";
  EXPECT_EQ(server::ReadOfflineParagraphFiles(4), 2);
  const core::ParagraphRecord& p = core::ParagraphMap.at("15");
  EXPECT_EQ(p.body, "Stored text");
  EXPECT_EQ(p.student_id, 9);
  EXPECT_EQ(p.cached, 1);
  EXPECT_EQ(p.checksum, core::TextChecksum("Stored text"));
  EXPECT_EQ(core::ParagraphMap.at("16").checksum, 77);
  EXPECT_EQ(core::ParagraphMap.at("18").body, "in memory");
  EXPECT_EQ(core::ParagraphMap.size(), 3u);
  // A paragraph held already is not read again.
  core::ParagraphMap.at("15").body = "edited";
  EXPECT_EQ(server::ReadOfflineParagraphFiles(4), 0);
  EXPECT_EQ(core::ParagraphMap.at("15").body, "edited");
}

}  // namespace
}  // namespace server_test
