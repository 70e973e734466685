// The three downloads that replace a report period's (or a pupil's)
// documents and texts, against replies the server could send: a readable
// list, however short, is the whole answer and replaces the records (a text
// with a change still waiting stays, with its offline file); a reply with a
// record the reader cannot read whole, or without its list or document, is a
// failed download that changes nothing in memory or on disk and says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "files/offline_cache.h"
#include "server/list_fixture.h"
#include "server/paragraph_download.h"
#include "server/report_period_lists.h"

namespace whole_replies_test {

namespace fs = std::filesystem;
using server::Json;
using server_test::kAdmin;
using server_test::kAdminPassword;
using server_test::ListsTest;

constexpr std::int32_t kPeriod = 2;   // the school's current period
constexpr std::int32_t kAmelia = 1;   // pupil 1: seven texts of period 2
constexpr const char* kNotWhole = "Problem with the JSON file returned by Quennet.";
// Amelia's texts: 1 is left out of the short lists, 2 has a change waiting.
constexpr const char* kLeftOut = "1";
constexpr const char* kWaiting = "2";

// One way a reply can go: what it does to the list (or to the whole reply),
// and whether the reply is still a whole answer.
struct Row {
  const char* what;
  std::function<void(Json& list)> list;
  std::function<void(Json& reply)> reply;
  bool whole;
};

void EachRecord(Json& list, const std::function<void(Json&)>& change) {
  ASSERT_FALSE(list.empty());
  change(list.back());
}

std::vector<Row> Rows(const char* leftOutKey, const char* leftOutValue) {
  const std::string key = leftOutKey, value = leftOutValue;
  return {
      {"empty list", [](Json& l) { l = Json::array(); }, nullptr, true},
      {"short list",
       [key, value](Json& l) {
         Json kept = Json::array();
         for (const Json& r : l)
           if (r[key].dump() != value) kept.push_back(r);
         l = kept;
       },
       nullptr, true},
      {"a record without id", [](Json& l) { EachRecord(l, [](Json& r) { r.erase("id"); }); }, nullptr, false},
      {"id null", [](Json& l) { EachRecord(l, [](Json& r) { r["id"] = nullptr; }); }, nullptr, false},
      {"id 0", [](Json& l) { EachRecord(l, [](Json& r) { r["id"] = 0; }); }, nullptr, false},
      {"id a word", [](Json& l) { EachRecord(l, [](Json& r) { r["id"] = "x1"; }); }, nullptr, false},
      {"a record without its pupil", [](Json& l) { EachRecord(l, [](Json& r) { r.erase("student_id"); }); },
       nullptr, false},
      {"report id a word", [](Json& l) { EachRecord(l, [](Json& r) { r["report_id"] = "two"; }); }, nullptr,
       false},
  };
}

class WholeReplies : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    LogInAs(kAdmin, kAdminPassword);
    core::CurrentReportId = kPeriod;
    ASSERT_GT(server::DownloadDocuments(server_test::kAccount, kAdmin, kAdminPassword, kPeriod, 0, 1), 0);
    ASSERT_GT(server::DownloadParagraphs(kAdmin, kAdminPassword, kPeriod, 0), 0);
    core::FinishOfflineCopies();
    // A change of Amelia's text 2 waits to be saved.
    core::PendingSaveRecord pending;
    pending.id = 2;
    pending.user = core::CurrentUserId;
    pending.report = kPeriod;
    pending.student = kAmelia;
    pending.subject = core::ParagraphMap.at(kWaiting).subject_id;
    pending.text = "Typed while the server could not be reached.";
    core::PendingSaveList.Add(pending);
    documents_ = PeriodDocuments();
    paragraphs_ = PeriodParagraphs();
    files_ = OfflineFiles();
    copy_ = core_test::ReadBytes(server::DocumentsCopyPath(kPeriod));
    ASSERT_TRUE(paragraphs_.contains(kLeftOut) && paragraphs_.contains(kWaiting));
    ASSERT_TRUE(files_.contains("1/1.txt") && files_.contains("1/2.txt"));
    ui_.warnings.clear();
  }
  void TearDown() override {
    core::PendingSaveList.Clear();
    server_.ClearFaults();
    ListsTest::TearDown();
  }

  static std::set<std::string> PeriodDocuments() {
    std::set<std::string> keys;
    for (const auto& [key, document] : core::DocumentMap)
      if (key.starts_with(std::to_string(kPeriod) + "_")) keys.insert(key);
    return keys;
  }
  // Every key of ParagraphMap but the other period's text 5.
  static std::set<std::string> PeriodParagraphs() {
    std::set<std::string> keys;
    for (const auto& [key, p] : core::ParagraphMap)
      if (key != "5") keys.insert(key);
    return keys;
  }
  static std::set<std::string> OfflineFiles() {
    core::FinishOfflineCopies();
    std::set<std::string> files;
    std::error_code ec;
    const fs::path folder = core::OfflineDataFolder / std::to_string(kPeriod);
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.path().extension() == ".txt") files.insert(entry.path().lexically_relative(folder).generic_string());
    return files;
  }
  static std::set<std::string> Without(std::set<std::string> keys, const std::set<std::string>& gone) {
    for (const std::string& key : gone) keys.erase(key);
    return keys;
  }
  Json ServerList(std::string_view list, const std::function<bool(const Json&)>& keep) const {
    Json records = Json::array();
    for (const auto& held : server_.Records(list)) {
      const Json record = held;
      if (keep(record)) records.push_back(record);
    }
    return records;
  }
  void Answer(std::string_view command, const Json& reply) {
    server_.ClearFaults();
    server_.AddFault(std::string(command), reportserver::Fault::Reply(reply.dump()));
  }
  // What a failed download must leave: everything as it was, and no record
  // under a key made of a bad id.
  void ExpectNothingChanged() const {
    EXPECT_EQ(PeriodDocuments(), documents_);
    EXPECT_EQ(PeriodParagraphs(), paragraphs_);
    for (const char* bad : {"0", "x1", ""}) EXPECT_FALSE(core::ParagraphMap.contains(bad)) << bad;
    EXPECT_EQ(OfflineFiles(), files_);
    EXPECT_EQ(core_test::ReadBytes(server::DocumentsCopyPath(kPeriod)), copy_);
  }

  std::set<std::string> documents_, paragraphs_, files_;
  std::string copy_;
};

TEST_F(WholeReplies, GetDocuments) {
  const std::string amelias = core::DocumentKey(kPeriod, kAmelia);
  std::vector<Row> rows = Rows("student_id", std::to_string(kAmelia).c_str());
  rows.push_back({"no list", nullptr, [](Json& r) { r.erase("documents"); }, false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Json list = ServerList("documents", [](const Json& d) { return d["report_id"] == kPeriod; });
    if (row.list) row.list(list);
    Json reply = {{"status", "ok"}, {"documents", list}};
    if (row.reply) row.reply(reply);
    Answer("getdocuments", reply);
    ui_.warnings.clear();
    server::LastServerError.clear();
    server::DownloadDocuments(server_test::kAccount, kAdmin, kAdminPassword, kPeriod, 0, 1);
    if (row.whole) {
      EXPECT_TRUE(server::LastServerError.empty()) << server::LastServerError;
      EXPECT_TRUE(ui_.warnings.empty());
      EXPECT_EQ(PeriodDocuments(), list.empty() ? std::set<std::string>{} : Without(documents_, {amelias}));
    } else {
      EXPECT_EQ(server::LastServerError, kNotWhole);
      // The teacher is told.
      EXPECT_EQ(ui_.warnings, std::vector<std::string>{kNotWhole});
      ExpectNothingChanged();
    }
    // The next good reply brings every document back.
    server_.ClearFaults();
    server::DownloadDocuments(server_test::kAccount, kAdmin, kAdminPassword, kPeriod, 0, 1);
    ASSERT_EQ(PeriodDocuments(), documents_);
    copy_ = core_test::ReadBytes(server::DocumentsCopyPath(kPeriod));
  }
}

TEST_F(WholeReplies, GetParagraphs) {
  std::vector<Row> rows = Rows("id", kLeftOut);
  rows.push_back({"no list", nullptr, [](Json& r) { r.erase("paragraphs"); }, false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Json list = ServerList("paragraphs", [](const Json& p) { return p["report_id"] == kPeriod; });
    if (row.list) row.list(list);
    Json reply = {{"status", "ok"}, {"paragraphs", list}};
    if (row.reply) row.reply(reply);
    Answer("getparagraphs", reply);
    server::DownloadParagraphs(kAdmin, kAdminPassword, kPeriod, 0);
    if (row.whole) {
      EXPECT_TRUE(server::LastServerError.empty()) << server::LastServerError;
      // What the list lacks goes, but the text whose change waits stays,
      // with its offline file.
      std::set<std::string> gone = {kLeftOut};
      if (list.empty()) gone = Without(paragraphs_, {kWaiting});
      EXPECT_EQ(PeriodParagraphs(), Without(paragraphs_, gone));
      std::set<std::string> goneFiles;
      for (const std::string& file : files_) {
        const std::string id = fs::path(file).stem().string();
        if (gone.contains(id)) goneFiles.insert(file);
      }
      EXPECT_EQ(OfflineFiles(), Without(files_, goneFiles));
      EXPECT_TRUE(fs::exists(core::OfflineDataFolder / "2" / "1" / "2.txt"));
    } else {
      // The GDPR windows show this text for the download.
      EXPECT_EQ(server::LastServerError, kNotWhole);
      ExpectNothingChanged();
    }
    server_.ClearFaults();
    ASSERT_GT(server::DownloadParagraphs(kAdmin, kAdminPassword, kPeriod, 0), 0);
    ASSERT_EQ(PeriodParagraphs(), paragraphs_);
    ASSERT_EQ(OfflineFiles(), files_);
  }
}

TEST_F(WholeReplies, DownloadDocument) {
  const core::DocumentRecord amelias = core::DocumentMap.at(core::DocumentKey(kPeriod, kAmelia));
  std::vector<Row> rows = Rows("id", kLeftOut);
  rows.push_back({"no document", nullptr, [](Json& r) { r.erase("document"); }, false});
  rows.push_back({"no list", nullptr, [](Json& r) { r.erase("paragraphs"); }, false});
  rows.push_back({"a document without its pupil", nullptr, [](Json& r) { r["document"].erase("student_id"); }, false});
  rows.push_back({"a document with id 0", nullptr, [](Json& r) { r["document"]["id"] = 0; }, false});
  const auto download = [&] {
    server::LastServerError.clear();
    return server::DownloadDocument(kAdmin, kAdminPassword, 0, amelias.id, kAmelia, amelias.form_id, kPeriod,
                                    amelias.profile_id, amelias.year, 0);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Json list = ServerList("paragraphs", [](const Json& p) {
      return p["report_id"] == kPeriod && p["student_id"] == kAmelia;
    });
    if (row.list) row.list(list);
    Json document = server_.Record("documents", amelias.id);
    document["year_id"] = document["year"];
    document.erase("year");
    Json reply = {{"status", "ok"}, {"document", document}, {"paragraphs", list}};
    if (row.reply) row.reply(reply);
    Answer("downloaddocument", reply);
    download();
    if (row.whole) {
      EXPECT_TRUE(server::LastServerError.empty()) << server::LastServerError;
      std::set<std::string> gone = {kLeftOut};
      if (list.empty()) {
        gone.clear();
        for (const std::string& file : files_)
          if (file.starts_with("1/") && file != "1/2.txt") gone.insert(fs::path(file).stem().string());
      }
      EXPECT_EQ(PeriodParagraphs(), Without(paragraphs_, gone));
      std::set<std::string> goneFiles;
      for (const std::string& id : gone) goneFiles.insert("1/" + id + ".txt");
      EXPECT_EQ(OfflineFiles(), Without(files_, goneFiles));
    } else {
      // Her report is then drawn from what was held, and the caller tells the failure.
      EXPECT_EQ(server::LastServerError, kNotWhole);
      EXPECT_EQ(core::ServerUnreachable.load(), 0);
      ExpectNothingChanged();
      EXPECT_EQ(core::DocumentMap.at(core::DocumentKey(kPeriod, kAmelia)).id, amelias.id);
    }
    server_.ClearFaults();
    ASSERT_GT(download(), 0);
    ASSERT_EQ(PeriodParagraphs(), paragraphs_);
    ASSERT_EQ(OfflineFiles(), files_);
  }
}

}  // namespace whole_replies_test
