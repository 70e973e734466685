/*
 * Runs the personal settings against real files in a temporary folder: a test writes a file by
 * hand or through the setters, loads it, and compares the values in memory or the exact bytes on
 * disk. Settings and SearchHistoryChanged are globals shared by the whole process, so SetUp
 * assigns them anew before each test. Loading lays the file over the values already in memory,
 * which is why the defaults are assigned before any load.
 */
#include "core/personal_settings.h"

#include <gtest/gtest.h>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

class PersonalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    // The default of 4 drawing threads expected in the tests below belongs to this count of 2.
    core::AssignSettingDefaults(2);
    core::SearchHistoryChanged = 0;
  }
  // gtest makes a new fixture for each test, so no settings file exists until the test writes one.
  TempFolder data_;
};

TEST_F(PersonalSettingsTest, NoFileKeepsEveryDefault) {
  core::LoadSettings();
  EXPECT_EQ(core::Settings.LastLevelText, "2b");
  EXPECT_EQ(core::Settings.LastFavouriteText, "General");
  EXPECT_EQ(core::Settings.AutoSaveChoice, 3);
  EXPECT_EQ(core::Settings.ToolbarHeightSetting, 66);
  EXPECT_EQ(core::Settings.RenderUpdateInterval, 16);
  EXPECT_EQ(core::Settings.RenderThreadCount, 4);
  EXPECT_EQ(core::Settings.OpenPdfAfterCreation, 1);
  // Loading only reads; it leaves no file of defaults behind.
  EXPECT_FALSE(fs::exists(core::SettingsFilePath));
}

TEST_F(PersonalSettingsTest, DrawingThreadsFollowTheProcessorCount) {
  core::AssignSettingDefaults(16);
  // 16 gives 14 threads where the 2 of SetUp gives 4, so the default is neither fixed nor the
  // count itself.
  EXPECT_EQ(core::Settings.RenderThreadCount, 14);
}

TEST_F(PersonalSettingsTest, FileWithOnlyAutoSaveChangesOnlyThat) {
  WriteBytes(core::SettingsFilePath, "\xEF\xBB\xBF\r\n[Settings]\r\nAutoSave = 0\r\n");
  core::LoadSettings();
  // A stored 0 is a value of its own and does not fall back to the default of 3.
  EXPECT_EQ(core::Settings.AutoSaveChoice, 0);
  EXPECT_EQ(core::Settings.LastLevelText, "2b");
  EXPECT_EQ(core::Settings.StudentSortMode, 1);
}

TEST_F(PersonalSettingsTest, WritesOneKeyAtATimeAndReadsThemBack) {
  ASSERT_TRUE(core::WriteSettingText("LastSubject", "English"));
  ASSERT_TRUE(core::WriteSettingNumber("AutoSave", 2));
  // The second write of a key replaces its line where it stands, so LastSubject stays above
  // AutoSave in the bytes below.
  ASSERT_TRUE(core::WriteSettingText("LastSubject", "Art & Design"));
  ASSERT_TRUE(core::WriteSettingNumber("RenderCommands", 1));
  EXPECT_EQ(ReadBytes(core::SettingsFilePath),
            "\xEF\xBB\xBF\r\n"
            "[Settings]\r\n"
            "LastSubject = Art & Design\r\n"
            "AutoSave = 2\r\n"
            "RenderCommands = 1\r\n");
  core::LoadSettings();
  EXPECT_EQ(core::Settings.LastSubjectText, "Art & Design");
  EXPECT_EQ(core::Settings.AutoSaveChoice, 2);
  EXPECT_EQ(core::Settings.ShowCommands, 1);
}

TEST_F(PersonalSettingsTest, NamedFileGetsTheKeyAtTheTop) {
  const fs::path proxy = data_ / "proxy.txt";
  WriteBytes(proxy, "\xEF\xBB\xBF\r\nServerSSL = 1\r\nUsingServer = 0\r\nProxy = cache.school\r\n");
  // With a path given, the key is looked for before any group: the 0 becomes 2 in its own line, no
  // [Settings] group is added, and the personal file is not made.
  ASSERT_TRUE(core::WriteSettingNumber("UsingServer", 2, proxy));
  EXPECT_EQ(ReadBytes(proxy),
            "\xEF\xBB\xBF\r\nServerSSL = 1\r\nUsingServer = 2\r\nProxy = cache.school\r\n");
  EXPECT_FALSE(fs::exists(core::SettingsFilePath));
}

TEST_F(PersonalSettingsTest, HandEditedValuesOutOfRangeAreNotTaken) {
  // Each value is judged alone. The 0, 100000, -5, 9 and 14 leave their defaults standing, while
  // the 2 and the 25 in the same file are still taken.
  WriteBytes(core::SettingsFilePath,
             "\xEF\xBB\xBF\r\n[Settings]\r\n"
             "RenderUpdateTime = 0\r\nRenderThreads = 100000\r\nToolbarHeight = -5\r\n"
             "AutoSave = 9\r\nSortStudents = 14\r\nStatementSelect = 2\r\nToolbarUpdateTime = 25\r\n");
  core::LoadSettings();
  EXPECT_EQ(core::Settings.RenderUpdateInterval, 16);
  EXPECT_EQ(core::Settings.RenderThreadCount, 4);
  EXPECT_EQ(core::Settings.ToolbarHeightSetting, 66);
  EXPECT_EQ(core::Settings.AutoSaveChoice, 3);
  EXPECT_EQ(core::Settings.StudentSortMode, 1);
  EXPECT_EQ(core::Settings.StatementSelectOption, 2);
  EXPECT_EQ(core::Settings.ToolbarUpdateInterval, 25);
}

TEST_F(PersonalSettingsTest, SearchHistory) {
  // No change since the start: the file is not touched.
  EXPECT_TRUE(core::SaveSearchHistory({"kept"}));
  EXPECT_FALSE(fs::exists(core::SettingsFilePath));

  // A key of another group, written first to show that saving and removing the searches leaves it
  // alone.
  core::WriteSettingNumber("AutoSave", 1);
  // While this is 0 a save reports success without writing. It is set once here for both saves
  // that follow.
  core::SearchHistoryChanged = 1;
  ASSERT_TRUE(core::SaveSearchHistory({"reading", "maths effort", "behaviour"}));
  EXPECT_EQ(ReadBytes(core::SettingsFilePath),
            "\xEF\xBB\xBF\r\n[Settings]\r\nAutoSave = 1\r\n"
            "[Searches]\r\ns0 = reading\r\ns1 = maths effort\r\ns2 = behaviour\r\n");
  EXPECT_EQ(core::LoadSearchHistory(),
            (std::vector<std::string>{"reading", "maths effort", "behaviour"}));

  // "Delete all search history" empties the box: the group goes and no new one is written.
  ASSERT_TRUE(core::SaveSearchHistory({}));
  // Read through PrefsFile, since LoadSearchHistory alone could not tell a group left empty from
  // one removed.
  EXPECT_FALSE(core::PrefsFile::Load(core::SettingsFilePath).HasGroup("Searches"));
  EXPECT_TRUE(core::LoadSearchHistory().empty());
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "AutoSave"), 1);
}

TEST_F(PersonalSettingsTest, FailedWriteIsReportedAndValueStays) {
  std::string reported;
  core::SetFileFailureHandler([&](const std::string& message) { reported = message; });
  // The folder does not exist, so the write must fail.
  core::SettingsFilePath = data_ / "missing-folder" / "personal.txt";
  core::Settings.AutoSaveChoice = 4;
  EXPECT_FALSE(core::WriteSettingNumber("AutoSave", 4));
  // The handler holds a reference to the local string, so it has to be taken out before the test
  // returns.
  core::SetFileFailureHandler(nullptr);
  EXPECT_NE(reported.find("personal.txt"), std::string::npos);
  EXPECT_EQ(core::Settings.AutoSaveChoice, 4);
}

}  // namespace
