#include "files/offline_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core/data_folder_writes.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

core::ParagraphRecord Paragraph(std::int32_t student, std::string body) {
  core::ParagraphRecord p;
  p.report_id = 12;
  p.document_id = 40;
  p.student_id = student;
  p.subject_id = 78;
  p.state_id = 1;
  p.assessment_id = 2;
  p.assesstext = "Good";
  p.words = 3;
  p.user_id = 7;
  p.created_on = "2024-08-01 09:00:00";
  p.updated_on = "2024-08-02 10:00:00";
  p.locked = "0";
  p.body = std::move(body);
  p.grade = "B";
  p.original = "abc";
  p.ograde = "";
  p.scaler = 1;
  p.oscaler = 1;
  p.checksum = 891568578;
  return p;
}

class OfflineCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    fs::create_directories(core::OfflineDataFolder / "12");
    core::ParagraphMap.clear();
    core::ShowStatusBarProgress = [this](std::int32_t bar, std::int32_t value) {
      progress_.emplace_back(bar, value);
    };
    core::SetFileFailureHandler([this](const std::string& message) {
      reports_.push_back(message);
      reportThreads_.push_back(std::this_thread::get_id());
    });
  }
  void TearDown() override {
    core::FinishOfflineCopies();
    core::FailNthFileWriteForTesting(0);
    core::FinishDataFolderWrites = nullptr;
    core::ShowStatusBarProgress = nullptr;
    core::SetFileFailureHandler(nullptr);
    core::ParagraphMap.clear();
  }
  // Hands the files over and waits for the writer.
  static void Save() {
    core::SaveOfflineParagraphCache();
    core::FinishOfflineCopies();
  }
  fs::path FileOf(std::int32_t student, std::string_view id) const {
    return core::OfflineDataFolder / "12" / std::to_string(student) / (std::string(id) + ".txt");
  }

  TempFolder data_;
  std::vector<std::pair<std::int32_t, std::int32_t>> progress_;
  std::vector<std::string> reports_;
  std::vector<std::thread::id> reportThreads_;
};

TEST_F(OfflineCacheTest, WritesEveryUncachedParagraphWithItsNineteenKeys) {
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  core::ParagraphMap["902"] = Paragraph(3456, "Reads well.");
  core::ParagraphMap["903"] = Paragraph(3457, "Tries.");
  EXPECT_EQ(core::SaveOfflineParagraphCache(8), 97);
  core::FinishOfflineCopies();
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back(), std::make_pair(8, 97));
  for (auto& [key, p] : core::ParagraphMap) EXPECT_EQ(p.cached, 1) << key;

  EXPECT_EQ(ReadBytes(FileOf(3456, "901")),
            "\xEF\xBB\xBF\r\n"
            "Report = 12\r\nDocument = 40\r\nStudent = 3456\r\nSubject = 78\r\nState = 1\r\n"
            "Assessment = 2\r\nAssesstext = R29vZA\r\nWords = 3\r\nUser = 7\r\n"
            "Created = 2024-08-01 09:00:00\r\nUpdated = 2024-08-02 10:00:00\r\nLocked = 0\r\n"
            "Body = V29ya3MgaGFyZC4\r\nGrade = Qg\r\nOriginal = YWJj\r\nOGrade = \r\n"
            "Scaler = 1\r\nOScaler = 1\r\nChecksum = 891568578\r\n");
  EXPECT_TRUE(fs::exists(FileOf(3457, "903")));
}

TEST_F(OfflineCacheTest, NothingToWriteGivesZeroAndNoProgress) {
  EXPECT_EQ(core::SaveOfflineParagraphCache(8), 0);
  auto p = Paragraph(3456, "x");
  p.cached = 1;
  core::ParagraphMap["901"] = p;
  EXPECT_EQ(core::SaveOfflineParagraphCache(8), 0);
  core::FinishOfflineCopies();
  EXPECT_FALSE(fs::exists(FileOf(3456, "901")));
  EXPECT_TRUE(progress_.empty());
}

TEST_F(OfflineCacheTest, ExistingFileKeepsItsOtherKeys) {
  fs::create_directories(FileOf(3456, "901").parent_path());
  WriteBytes(FileOf(3456, "901"), "\xEF\xBB\xBF\r\nBody = b2xk\r\nExtra = kept\r\n");
  core::ParagraphMap["901"] = Paragraph(3456, "new");
  Save();
  core::PrefsFile file = core::PrefsFile::Load(FileOf(3456, "901"));
  EXPECT_EQ(file.Text("", "Extra"), "kept");
  EXPECT_EQ(file.Text("", "Body"), "bmV3");
  EXPECT_EQ(file.Entries("")[0].first, "Body");  // keeps its place
  EXPECT_TRUE(progress_.empty());                // no status bar given
}

TEST_F(OfflineCacheTest, WrittenAgainOnlyAfterTheFlagIsCleared) {
  core::ParagraphMap["901"] = Paragraph(3456, "first");
  Save();
  core::ParagraphMap["901"].body = "second";
  Save();
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "Zmlyc3Q");
  core::ParagraphMap["901"].cached = 0;
  Save();
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "c2Vjb25k");
}

// Downloading the same texts again (a year group exported twice) leaves the
// files that already hold them as they are; a changed text, or a file that
// others may read, is written anew.
TEST_F(OfflineCacheTest, FileHoldingTheSameBytesIsNotWrittenAgain) {
  const auto contents = [this] { return ReadBytes(FileOf(3456, "901")); };
  const auto identity = [this] {
    struct stat st {};
    return ::stat(FileOf(3456, "901").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  Save();
  const std::string bytes = contents();
  const auto first = identity();
  ASSERT_NE(first, 0u);

  core::ParagraphMap["901"].cached = 0;  // downloaded again, unchanged
  Save();
  EXPECT_EQ(identity(), first);  // not replaced
  EXPECT_EQ(core::ParagraphMap["901"].cached, 1);
  EXPECT_EQ(contents(), bytes);

  fs::permissions(FileOf(3456, "901"), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  core::ParagraphMap["901"].cached = 0;
  Save();
  const auto second = identity();
  EXPECT_NE(second, first);  // written anew, owner-only again
  EXPECT_EQ(fs::status(FileOf(3456, "901")).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  EXPECT_EQ(contents(), bytes);

  core::ParagraphMap["901"] = Paragraph(3456, "Works harder.");
  Save();
  EXPECT_NE(identity(), second);
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "V29ya3MgaGFyZGVyLg");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(OfflineCacheTest, UnwrittenParagraphStaysUncachedAndIsReported) {
  auto p = Paragraph(3456, "x");
  p.report_id = 13;  // its report period folder is missing
  core::ParagraphMap["901"] = p;
  core::ParagraphMap["902"] = p;
  Save();
  EXPECT_EQ(core::ParagraphMap["901"].cached, 0);
  EXPECT_EQ(core::ParagraphMap["902"].cached, 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("2 report text"), std::string::npos);
}

TEST_F(OfflineCacheTest, KeysThatAreNotIdsNameNoFile) {
  core::ParagraphMap["../../evil"] = Paragraph(3456, "x");
  core::ParagraphMap["0"] = Paragraph(3456, "x");
  Save();
  EXPECT_FALSE(fs::exists(core::OfflineDataFolder / "12" / "3456"));
  EXPECT_FALSE(fs::exists(data_ / "evil.txt"));
}

// The window thread only hands the files over: with the writer held back (a
// slow disk) the paragraphs are marked cached and the progress shown, and no
// file is there until the writer is waited for.
TEST_F(OfflineCacheTest, HandingOverReturnsBeforeTheFilesAreWritten) {
  core::HoldOfflineCopiesForTesting();
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  core::ParagraphMap["902"] = Paragraph(3457, "Tries.");
  EXPECT_EQ(core::SaveOfflineParagraphCache(8), 98);
  EXPECT_EQ(progress_.size(), 2u);
  EXPECT_EQ(core::ParagraphMap["901"].cached, 1);
  EXPECT_EQ(core::ParagraphMap["902"].cached, 1);
  // The writer took a copy: a change made now waits for the next hand-over.
  core::ParagraphMap["901"].body = "Changed meanwhile.";
  EXPECT_FALSE(fs::exists(FileOf(3456, "901")));
  EXPECT_FALSE(fs::exists(FileOf(3457, "902").parent_path()));

  core::FinishOfflineCopies();
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "V29ya3MgaGFyZC4");
  EXPECT_TRUE(fs::exists(FileOf(3457, "902")));
  EXPECT_TRUE(reports_.empty());
}

// A write that fails on the writer's thread is told on the window thread,
// its paragraph marked uncached, and it is written with the next hand-over.
TEST_F(OfflineCacheTest, FailedWriteIsReportedOnTheWindowThreadAndWrittenNextTime) {
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  core::ParagraphMap["902"] = Paragraph(3456, "Reads well.");
  core::FailNthFileWriteForTesting(1);  // the first file's write fails half-way
  core::SaveOfflineParagraphCache();
  core::FinishOfflineCopies();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].rfind("1 report text(s) could not be saved for offline work. ", 0), 0u) << reports_[0];
  EXPECT_EQ(reportThreads_[0], std::this_thread::get_id());
  EXPECT_EQ(core::ParagraphMap["901"].cached, 0);
  EXPECT_EQ(core::ParagraphMap["902"].cached, 1);
  EXPECT_FALSE(fs::exists(FileOf(3456, "901")));
  EXPECT_TRUE(fs::exists(FileOf(3456, "902")));

  Save();
  EXPECT_EQ(reports_.size(), 1u);
  EXPECT_EQ(core::ParagraphMap["901"].cached, 1);
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "V29ya3MgaGFyZC4");
  // Nothing but the two files: the torn write left no temporary file behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(FileOf(3456, "901").parent_path())) ++files;
  EXPECT_EQ(files, 2u);
}

// The files go where the data folder was when they were handed over; with
// the program's wiring a change of data folder first waits for them.
TEST_F(OfflineCacheTest, ChangeOfDataFolderWaitsAndWritesNothingIntoTheNewOne) {
  core::FinishDataFolderWrites = core::FinishOfflineCopies;
  const fs::path first = FileOf(3456, "901");
  core::HoldOfflineCopiesForTesting();
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  core::SaveOfflineParagraphCache();
  TempFolder other;
  fs::create_directories(other.path() / "data" / "12");
  core::SetServerDataFolder(other.path());
  EXPECT_TRUE(fs::exists(first));
  EXPECT_FALSE(fs::exists(FileOf(3456, "901")));
  core::SetServerDataFolder(data_.path());
}

}  // namespace
