#include "files/offline_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    core::SetFileFailureHandler([this](const std::string& message) { reports_.push_back(message); });
  }
  void TearDown() override {
    core::ShowStatusBarProgress = nullptr;
    core::SetFileFailureHandler(nullptr);
    core::ParagraphMap.clear();
  }
  fs::path FileOf(std::int32_t student, std::string_view id) const {
    return core::OfflineDataFolder / "12" / std::to_string(student) / (std::string(id) + ".txt");
  }

  TempFolder data_;
  std::vector<std::pair<std::int32_t, std::int32_t>> progress_;
  std::vector<std::string> reports_;
};

TEST_F(OfflineCacheTest, WritesEveryUncachedParagraphWithItsNineteenKeys) {
  core::ParagraphMap["901"] = Paragraph(3456, "Works hard.");
  core::ParagraphMap["902"] = Paragraph(3456, "Reads well.");
  core::ParagraphMap["903"] = Paragraph(3457, "Tries.");
  EXPECT_EQ(core::SaveOfflineParagraphCache(8), 97);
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
  EXPECT_FALSE(fs::exists(FileOf(3456, "901")));
  EXPECT_TRUE(progress_.empty());
}

TEST_F(OfflineCacheTest, ExistingFileKeepsItsOtherKeys) {
  fs::create_directories(FileOf(3456, "901").parent_path());
  WriteBytes(FileOf(3456, "901"), "\xEF\xBB\xBF\r\nBody = b2xk\r\nExtra = kept\r\n");
  core::ParagraphMap["901"] = Paragraph(3456, "new");
  core::SaveOfflineParagraphCache();
  core::PrefsFile file = core::PrefsFile::Load(FileOf(3456, "901"));
  EXPECT_EQ(file.Text("", "Extra"), "kept");
  EXPECT_EQ(file.Text("", "Body"), "bmV3");
  EXPECT_EQ(file.Entries("")[0].first, "Body");  // keeps its place
  EXPECT_TRUE(progress_.empty());                // no status bar given
}

TEST_F(OfflineCacheTest, WrittenAgainOnlyAfterTheFlagIsCleared) {
  core::ParagraphMap["901"] = Paragraph(3456, "first");
  core::SaveOfflineParagraphCache();
  core::ParagraphMap["901"].body = "second";
  core::SaveOfflineParagraphCache();
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "Zmlyc3Q");
  core::ParagraphMap["901"].cached = 0;
  core::SaveOfflineParagraphCache();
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
  core::SaveOfflineParagraphCache();
  const std::string bytes = contents();
  const auto first = identity();
  ASSERT_NE(first, 0u);

  core::ParagraphMap["901"].cached = 0;  // downloaded again, unchanged
  core::SaveOfflineParagraphCache();
  EXPECT_EQ(identity(), first);  // not replaced
  EXPECT_EQ(core::ParagraphMap["901"].cached, 1);
  EXPECT_EQ(contents(), bytes);

  fs::permissions(FileOf(3456, "901"), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  core::ParagraphMap["901"].cached = 0;
  core::SaveOfflineParagraphCache();
  const auto second = identity();
  EXPECT_NE(second, first);  // written anew, owner-only again
  EXPECT_EQ(fs::status(FileOf(3456, "901")).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  EXPECT_EQ(contents(), bytes);

  core::ParagraphMap["901"] = Paragraph(3456, "Works harder.");
  core::SaveOfflineParagraphCache();
  EXPECT_NE(identity(), second);
  EXPECT_EQ(core::PrefsFile::Load(FileOf(3456, "901")).Text("", "Body"), "V29ya3MgaGFyZGVyLg");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(OfflineCacheTest, UnwrittenParagraphStaysUncachedAndIsReported) {
  auto p = Paragraph(3456, "x");
  p.report_id = 13;  // its report period folder is missing
  core::ParagraphMap["901"] = p;
  core::ParagraphMap["902"] = p;
  core::SaveOfflineParagraphCache();
  EXPECT_EQ(core::ParagraphMap["901"].cached, 0);
  EXPECT_EQ(core::ParagraphMap["902"].cached, 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("2 report text"), std::string::npos);
}

TEST_F(OfflineCacheTest, KeysThatAreNotIdsNameNoFile) {
  core::ParagraphMap["../../evil"] = Paragraph(3456, "x");
  core::ParagraphMap["0"] = Paragraph(3456, "x");
  core::SaveOfflineParagraphCache();
  EXPECT_FALSE(fs::exists(core::OfflineDataFolder / "12" / "3456"));
  EXPECT_FALSE(fs::exists(data_ / "evil.txt"));
}

}  // namespace
