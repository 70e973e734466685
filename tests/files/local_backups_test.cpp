/*
 * Checks the numbered local copies kept of each changed report text: how they are written and
 * rotated, listed for one subject, shown as a tree and chosen for a restore. Copies lie under the
 * backups folder by report and student, named by subject with a three-digit extension where 000 is
 * the newest. Building the tree also fills a global list of entries, and a restore choice is an
 * index into that list, so the tree must be built first. The current report and student are global
 * as well and decide what is listed and what may be restored.
 */
#include "files/local_backups.h"

#include <gtest/gtest.h>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/sample_records.h"
#include "core/server_value.h"
#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

// Student 3456 matches the current student set in the fixture, so the copies land in the folder
// the tests look in. The 0 and the other fields are the sample's.
core::PendingSaveRecord Change(std::string text, std::int32_t subject = 78) {
  return core_test::SamplePendingSave(3456, std::move(text), 0, subject);
}

// The file holds its texts encoded, so the stored value has to be decoded before it is compared.
// The empty section name reads keys that stand under no heading.
std::string TextOf(const fs::path& copy) {
  return core::DecodeServerValue(core::PrefsFile::Load(copy).Text("", "text"));
}

class LocalBackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    core::CurrentReportId = 12;
    core::CurrentStudentId = 3456;
    // The lists are global and supply the names in the tree, so entries left by another test would
    // change its rows.
    core::ReportList.Clear();
    core::StudentList.Clear();
    core::SubjectList.Clear();
    core::SetFileFailureHandler([this](const std::string& message) { reports_.push_back(message); });
  }
  void TearDown() override {
    core::SetFileFailureHandler(nullptr);
    core::FailNthFileWriteForTesting(0);
  }
  fs::path Folder() const { return core::BackupsFolder / "12" / "3456"; }
  fs::path Copy(std::string_view name) const { return Folder() / name; }

  TempFolder data_;
  std::vector<std::string> reports_;
};

TEST_F(LocalBackupsTest, CopyHoldsTheKeysInOrder) {
  ASSERT_TRUE(core::WriteLocalBackup(Change("He tries.")));
  // Texts are Base64 without padding: "Good" becomes R29vZA and "B" becomes Qg, while numbers stay
  // plain. The word count of 4 comes from the record and is not counted again from "He tries.".
  EXPECT_EQ(ReadBytes(Copy("78.000")),
            "\xEF\xBB\xBF\r\n"
            "id = 501\r\nreport = 12\r\nstudent = 3456\r\nsubject = 78\r\nstate = 2\r\n"
            "assessment = 3\r\nassesstext = R29vZA\r\nwords = 4\r\ntext = SGUgdHJpZXMu\r\n"
            "grade = Qg\r\nscaler = 1\r\n");
}

TEST_F(LocalBackupsTest, CopiesRotateNewestFirstAndKeepTwentyOne) {
  // Fills every place: each write moves the older copies up by one, so version i ends at 20 - i,
  // with version 20 in 78.000 and version 0 in 78.020.
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(core::WriteLocalBackup(Change("version " + std::to_string(i))));
  EXPECT_EQ(TextOf(Copy("78.000")), "version 20");
  EXPECT_EQ(TextOf(Copy("78.020")), "version 0");

  // One more write pushes version 0 out, as no copy may go beyond 020.
  ASSERT_TRUE(core::WriteLocalBackup(Change("version 21")));
  EXPECT_EQ(TextOf(Copy("78.000")), "version 21");
  EXPECT_EQ(TextOf(Copy("78.001")), "version 20");
  EXPECT_EQ(TextOf(Copy("78.020")), "version 1");
  EXPECT_FALSE(fs::exists(Copy("78.021")));
  std::size_t files = 0;
  for ([[maybe_unused]] auto& f : fs::directory_iterator(Folder())) ++files;
  EXPECT_EQ(files, 21u);
}

TEST_F(LocalBackupsTest, UnchangedEntryMakesNoNewCopy) {
  ASSERT_TRUE(core::WriteLocalBackup(Change("same")));
  // An unchanged entry still returns true: having nothing to write counts as success.
  ASSERT_TRUE(core::WriteLocalBackup(Change("same")));
  EXPECT_FALSE(fs::exists(Copy("78.001")));
  auto graded = Change("same");
  // The text is the same and only the grade differs from the sample's, so the comparison must
  // cover more than the text.
  graded.grade = "A";
  ASSERT_TRUE(core::WriteLocalBackup(graded));
  EXPECT_TRUE(fs::exists(Copy("78.001")));
}

TEST_F(LocalBackupsTest, FailedWriteLeavesTheCopiesAsTheyWere) {
  ASSERT_TRUE(core::WriteLocalBackup(Change("kept")));
  core::FailNthFileWriteForTesting(1);
  EXPECT_FALSE(core::WriteLocalBackup(Change("lost")));
  // The older copy has not moved to 78.001, so a failed write must leave no gap at 78.000 and cost
  // no existing copy.
  EXPECT_EQ(TextOf(Copy("78.000")), "kept");
  EXPECT_FALSE(fs::exists(Copy("78.001")));
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(LocalBackupsTest, ListItemBackupsOfOneSubjectNewestFirst) {
  for (int i = 0; i < 3; ++i) core::WriteLocalBackup(Change("v" + std::to_string(i)));
  core::WriteLocalBackup(Change("other subject", 780));
  // Subject 780 and this file name both contain 78, so the listing has to match the whole subject
  // number before the dot.
  WriteBytes(Copy("x78.000"), "");
  core::BackupSubjectId = 78;
  // Without an argument the subject comes from BackupSubjectId; the call with 780 below overrides
  // it.
  core::ListItemBackups();
  ASSERT_EQ(core::ItemBackupList.size(), 3u);
  EXPECT_EQ(core::ItemBackupList[0].extension, "000");
  EXPECT_EQ(core::ItemBackupList[2].extension, "002");
  EXPECT_EQ(core::ItemBackupList[0].path, Copy("78.000"));
  EXPECT_GT(core::ItemBackupList[0].date, 0);
  core::ListItemBackups(780);
  EXPECT_EQ(core::ItemBackupList.size(), 1u);
  core::CurrentStudentId = 1;
  // Student 1 has no folder, and the list must come out empty instead of keeping the previous
  // result.
  core::ListItemBackups(78);
  EXPECT_TRUE(core::ItemBackupList.empty());
}

TEST_F(LocalBackupsTest, TreeGroupsCopiesBySubject) {
  core::ReportRecord report;
  report.id = 12;
  report.name = "Summer 2024";
  core::ReportList.Add(report);
  core::StudentRecord student;
  student.id = 3456;
  student.knownas = "Ann";
  student.surname = "Smith";
  student.upn = "A123";
  core::StudentList.Add(student);
  core::SubjectRecord subject;
  subject.id = 78;
  subject.name = "English";
  subject.bank = "ENGLISH";
  core::SubjectList.Add(subject);

  core::WriteLocalBackup(Change("one"));
  core::WriteLocalBackup(Change("two"));
  core::WriteLocalBackup(Change("art", 79));
  fs::create_directories(core::BackupsFolder / "notes" / "misc");

  auto rows = core::BuildLocalBackupsTree();
  // One report, one student, English with two copies, subject 79 with one copy, then "notes" and
  // "misc": 1 + 1 + 3 + 2 + 2 = 9.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].level, 0);
  EXPECT_EQ(rows[0].text, "Summer 2024");
  EXPECT_EQ(rows[0].green, 160);
  EXPECT_EQ(rows[1].level, 1);
  EXPECT_NE(rows[1].text.find("Ann"), std::string::npos);
  EXPECT_NE(rows[1].text.find("Smith"), std::string::npos);
  EXPECT_NE(rows[1].text.find("(A123)"), std::string::npos);
  EXPECT_EQ(rows[2].level, 2);
  EXPECT_EQ(rows[2].text, "English");  // bank equal but for case: not repeated
  EXPECT_EQ(rows[2].blue, 112);
  EXPECT_EQ(rows[3].level, 3);
  // The entry is an index into LocalBackupEntryList. It runs on across subjects, so the copy under
  // subject 79 has index 2.
  EXPECT_EQ(rows[3].entry, 0);
  EXPECT_EQ(rows[4].entry, 1);
  EXPECT_EQ(rows[5].text, "79");  // no such subject
  EXPECT_EQ(rows[6].entry, 2);
  EXPECT_EQ(rows[7].text, "notes");  // folders that are not numbers show their names
  EXPECT_EQ(rows[8].text, "misc");
  ASSERT_EQ(core::LocalBackupEntryList.size(), 3u);
  // Each entry joins report, student, subject and full path with bars.
  EXPECT_EQ(core::LocalBackupEntryList[0], "12|3456|78|" + Copy("78.000").string());
  EXPECT_EQ(core::LocalBackupEntryList[1], "12|3456|78|" + Copy("78.001").string());

  core::BackupsFolder = data_ / "none";
  EXPECT_TRUE(core::BuildLocalBackupsTree().empty());
  // The entry list is emptied together with the tree, so no index from the earlier tree can still
  // reach a copy.
  EXPECT_TRUE(core::LocalBackupEntryList.empty());
}

TEST_F(LocalBackupsTest, RestoreChoiceChecksTheRowAndReadsTheCopy) {
  core::WriteLocalBackup(Change("restored text"));
  core::BuildLocalBackupsTree();
  ASSERT_EQ(core::LocalBackupEntryList.size(), 1u);

  // No selection and a selected row that is not a copy (-1) get different warnings.
  EXPECT_EQ(core::ChooseBackupToRestore(std::nullopt).warning, "You must first select an item to restore.");
  EXPECT_EQ(core::ChooseBackupToRestore(-1).warning, "Select an actual date to restore.");

  auto good = core::ChooseBackupToRestore(0);
  ASSERT_TRUE(good.copy);
  EXPECT_EQ(good.copy->subject_id, 78);
  EXPECT_EQ(good.copy->text, "restored text");
  EXPECT_EQ(good.copy->grade, "B");
  EXPECT_EQ(good.copy->assesstext, "Good");
  EXPECT_EQ(good.copy->state, 2);
  EXPECT_EQ(good.copy->words, 4);

  core::CurrentStudentId = 1;
  EXPECT_EQ(core::ChooseBackupToRestore(0).warning, "You can only restore from the current [student].");
  core::CurrentReportId = 11;
  // The student is still 1 here, so both checks would fail. Getting this warning shows that the
  // report is checked before the student.
  EXPECT_EQ(core::ChooseBackupToRestore(0).warning,
            "You can only restore from the main report period (not from past reports).");

  core::CurrentReportId = 12;
  core::CurrentStudentId = 3456;
  // The entry list is not rebuilt, so the choice reads the file at that moment. NUL bytes and a
  // missing file lead to the same warning.
  WriteBytes(Copy("78.000"), std::string(40, '\0'));
  EXPECT_EQ(core::ChooseBackupToRestore(0).warning, "Unable to load backup.  File corrupted?");
  fs::remove(Copy("78.000"));
  EXPECT_EQ(core::ChooseBackupToRestore(0).warning, "Unable to load backup.  File corrupted?");
}

}  // namespace
