#include "core/data_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <set>

#include "core/file_util.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/temp_folder.h"

namespace {

using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

TEST(DataFolders, TwoLoginsGetTwoAccountFoldersSideBySide) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  EXPECT_EQ(core::PackagesFolder, data / "packages");
  EXPECT_EQ(core::OfflineDataFolder, data / "data");

  core::SetUpAccountFolders("SCHOOL1", "JSMITH");
  EXPECT_EQ(core::AccountFolder, data / "JSMITH");
  EXPECT_EQ(core::SettingsFilePath, data / "JSMITH" / "personal.txt");
  EXPECT_TRUE(fs::is_directory(data / "JSMITH" / "backups"));
  EXPECT_TRUE(fs::is_directory(data / "JSMITH" / "statements"));

  core::SetUpAccountFolders("SCHOOL1", "ABROWN");
  EXPECT_EQ(core::AccountFolder, data / "ABROWN");
  EXPECT_TRUE(fs::is_directory(data / "JSMITH"));
  EXPECT_TRUE(fs::is_directory(data / "ABROWN" / "backups"));
}

TEST(DataFolders, AccountKeyComesFromTheAccountCode) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  core::SetServerEncryption(true);
  core::SetUpAccountFolders("School1", "JSMITH");
  const std::string text = "A report text of more than twenty bytes.";
  const std::string value = core::EncodeServerValue(text, true);
  ASSERT_EQ(value.front(), '~');
  core::SetUpAccountFolders(" SCHOOL1 ", "JSMITH");
  EXPECT_EQ(core::TryDecodeServerValue(value), text);
  core::SetUpAccountFolders("OTHER", "JSMITH");
  EXPECT_NE(core::TryDecodeServerValue(value), text);
  core::ClearValueKeys();
}

TEST(DataFolders, LoginNamesCannotLeaveTheDataFolder) {
  TempFolder data;
  fs::create_directory(data / "school");
  core::SetServerDataFolder(data / "school");
  for (const char* name : {"..", "../evil", "a/../../b", "/etc"}) {
    SCOPED_TRACE(name);
    core::SetUpAccountFolders("SCHOOL1", name);
    EXPECT_EQ(core::AccountFolder.parent_path(), data / "school");
    EXPECT_TRUE(fs::is_directory(core::AccountFolder));
  }
  EXPECT_FALSE(fs::exists(data / "evil"));
  EXPECT_FALSE(fs::exists(data / "b"));
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(DataFolders, NamesThatOnceSharedAFolderGetOneEachAndAllArePrivate) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  std::set<fs::path> folders;
  const char* names[] = {"jsmith", "j.smith", "bj\xC3\xB6rn", "bj\xC3\xB8rn", "", "..", "."};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    core::SetUpAccountFolders("SCHOOL1", name);
    EXPECT_EQ(core::AccountFolder.parent_path(), data.path());
    for (const fs::path& folder : {core::AccountFolder, core::BackupsFolder, core::StatementsFolder}) {
      EXPECT_TRUE(fs::is_directory(folder)) << folder;
      EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    }
    folders.insert(core::AccountFolder);
  }
  EXPECT_EQ(folders.size(), std::size(names));
}

// After the update a teacher finds the texts and settings the earlier
// version kept: the folder of the earlier name is copied, and stays for the
// name that owns it now.
TEST(DataFolders, AnEarlierFolderOfTheNameIsCarriedOver) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  fs::create_directories(data / "jsmith" / "backups" / "12");
  WriteBytes(data / "jsmith" / "istack.txt", "unsent texts");
  WriteBytes(data / "jsmith" / "backups" / "12" / "78.000", "restore copy");
  WriteBytes(data / "jsmith" / ".istack.txt.tmp-1-1", "left by a killed write");

  core::SetUpAccountFolders("SCHOOL1", "j.smith");
  EXPECT_EQ(core::AccountFolder, data / "j%2Esmith");
  EXPECT_EQ(core_test::ReadBytes(core::AccountFolder / "istack.txt"), "unsent texts");
  EXPECT_EQ(core_test::ReadBytes(core::BackupsFolder / "12" / "78.000"), "restore copy");
  EXPECT_EQ(ModeOf(core::AccountFolder / "istack.txt"), 0600u);
  EXPECT_EQ(ModeOf(core::BackupsFolder / "12"), 0700u);
  EXPECT_FALSE(fs::exists(core::AccountFolder / ".istack.txt.tmp-1-1"));
  EXPECT_EQ(core_test::ReadBytes(data / "jsmith" / "istack.txt"), "unsent texts");

  // Once the new folder exists it is the teacher's own: no second copy.
  WriteBytes(data / "jsmith" / "istack.txt", "jsmith's own texts");
  core::SetUpAccountFolders("SCHOOL1", "j.smith");
  EXPECT_EQ(core_test::ReadBytes(core::AccountFolder / "istack.txt"), "unsent texts");
  // A plain name keeps its folder as it was.
  core::SetUpAccountFolders("SCHOOL1", "jsmith");
  EXPECT_EQ(core::AccountFolder, data / "jsmith");
}

TEST(DataFolders, OfflineFoldersOnePerReportPeriod) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  core::ReportList.Clear();
  core::OfflineDataFolder.clear();
  core::CreateOfflineDataFolders();
  EXPECT_EQ(core::OfflineDataFolder, data / "data");
  EXPECT_FALSE(fs::exists(data / "data"));

  for (int id : {12, 13}) {
    core::ReportRecord report;
    report.id = id;
    core::ReportList.Add(report);
  }
  core::CreateOfflineDataFolders();
  EXPECT_TRUE(fs::is_directory(data / "data" / "12"));
  EXPECT_TRUE(fs::is_directory(data / "data" / "13"));
  core::ReportList.Clear();
}

TEST(DataFolders, EnsureWritableFolderCreatesTestsAndCleansUp) {
  TempFolder base;
  EXPECT_TRUE(core::EnsureWritableFolder(base.path(), "Veltrano"));
  EXPECT_TRUE(fs::is_directory(base / "Veltrano"));
  EXPECT_FALSE(fs::exists(base / "Veltrano" / "dummy.txt"));
  // The base folder itself is never created.
  EXPECT_FALSE(core::EnsureWritableFolder(base / "absent", "Veltrano"));
  EXPECT_FALSE(fs::exists(base / "absent"));
  // A probe an earlier run left behind, or a link of its name, is replaced
  // and removed; the link's target stays as it was.
  WriteBytes(base / "Veltrano" / "dummy.txt", "left");
  EXPECT_TRUE(core::EnsureWritableFolder(base.path(), "Veltrano"));
  EXPECT_FALSE(fs::exists(base / "Veltrano" / "dummy.txt"));
  WriteBytes(base / "target.txt", "kept");
  fs::create_symlink(base / "target.txt", base / "Veltrano" / "dummy.txt");
  EXPECT_TRUE(core::EnsureWritableFolder(base.path(), "Veltrano"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(base / "Veltrano" / "dummy.txt")));
  EXPECT_EQ(*core::ReadWholeFile(base / "target.txt"), "kept");
}

TEST(DataFolders, EnsureWritableFolderOnReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder base;
  fs::create_directory(base / "Veltrano");
  fs::permissions(base / "Veltrano", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(core::EnsureWritableFolder(base.path(), "Veltrano"));
  EXPECT_FALSE(fs::exists(base / "Veltrano" / "dummy.txt"));
}

TEST(DataFolders, RememberedLoginsDecideAUsableFolder) {
  TempFolder base;
  fs::create_directory(base / "Veltrano");
  EXPECT_FALSE(core::HasRememberedLoginsFile(base.path(), "Veltrano"));
  WriteBytes(base / "Veltrano" / "licenses.txt", "");
  EXPECT_FALSE(core::IsUsableDataFolder(base.path(), "Veltrano"));
  WriteBytes(base / "Veltrano" / "licenses.txt", "[SCHOOL1]\r\n");
  EXPECT_TRUE(core::HasRememberedLoginsFile(base.path(), "Veltrano"));
  EXPECT_TRUE(core::IsUsableDataFolder(base.path(), "Veltrano"));
}

TEST(DataFolders, PackFolderTreeLeavesOutLibcurl32) {
  TempFolder data;
  fs::create_directories(data / "LibCurl32");
  fs::create_directories(data / "data" / "12" / "3456");
  WriteBytes(data / "LibCurl32" / "curl.dll", "x");
  WriteBytes(data / "getstudents.json", "{}");
  WriteBytes(data / "data" / "12" / "3456" / "99.txt", "p");
  fs::create_directory_symlink(data / "data", data / "loop");

  std::map<std::string, fs::path> added;
  bool ok = core::PackFolderTree(data.path(), "", [&](const fs::path& file, const std::string& name) {
    added[name] = file;
    return true;
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added["getstudents.json"], data / "getstudents.json");
  EXPECT_EQ(added["data/12/3456/99.txt"], data / "data" / "12" / "3456" / "99.txt");
  EXPECT_FALSE(core::PackFolderTree(data / "absent", "", [](auto&, auto&) { return true; }));
}

TEST(DataFolders, OpenFileForReadingNormalised) {
  TempFolder data;
  fs::create_directory(data / "sub");
  WriteBytes(data / "sub" / "f.txt", "abc");
  auto in = core::OpenFileForReadingNormalised((data.path().string() + "\\sub\\f.txt"));
  ASSERT_TRUE(in.is_open());
  std::string text;
  in >> text;
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(core::OpenFileForReadingNormalised(data.path().string() + "/none").is_open());
}

}  // namespace
