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
#include "support/lock_holder.h"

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

// A folder is carried over to a new folder name only when its marker names
// the same login and account, and only once. A folder without a marker,
// made by a version that wrote none, may have been another user's:
// "jsmith" is jsmith's folder, and was also j.smith's once; "brookfield"
// was also the school "Brook-Field"'s. It is never copied to another name.
TEST(DataFolders, OnlyAFolderMadeForTheSameLoginAndAccountIsCarriedOver) {
  const std::string kJSmithOfSchool1 = "account = school1\r\nlogin = j%2Esmith\r\n";
  struct Case {
    const char* name;
    const char* login;        // nullptr: the school folder of the account code `account`
    const char* account;
    const char* earlier;      // the folder an earlier version used for the same name
    const char* newFolder;    // the folder of the name now
    std::string earlierMarker;  // empty: none
    bool copied;
  };
  const Case cases[] = {
      {"j.smith meets jsmith's folder", "j.smith", "SCHOOL1", "jsmith", "j%2Esmith", "", false},
      {"j.smith meets a folder marked for jsmith", "j.smith", "SCHOOL1", "jsmith", "j%2Esmith",
       "account = school1\r\nlogin = jsmith\r\n", false},
      {"j.smith meets a folder of j.smith of another school", "j.smith", "SCHOOL2", "jsmith", "j%2Esmith",
       kJSmithOfSchool1, false},
      {"j.smith's own earlier folder", "j.smith", " School1 ", "jsmith", "j%2Esmith", kJSmithOfSchool1, true},
      {"Brook-Field meets brookfield's cached lists", nullptr, "brook-field", "brookfield", "brook-field", "",
       false},
      {"Brook-Field's own earlier folder", nullptr, "brook-field", "brookfield", "brook-field",
       "account = brook-field\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    core::SetServerDataFolder(data.path());
    fs::create_directories(data / c.earlier / "backups" / "12");
    WriteBytes(data / c.earlier / "istack.txt", "unsent texts");
    WriteBytes(data / c.earlier / "getstudents.json", "cached pupils");
    WriteBytes(data / c.earlier / "backups" / "12" / "78.000", "restore copy");
    WriteBytes(data / c.earlier / ".istack.txt.tmp-1-1", "left by a killed write");
    WriteBytes(data / c.earlier / "running.lock", "");
    if (!c.earlierMarker.empty()) WriteBytes(data / c.earlier / "owner.txt", c.earlierMarker);

    const core::FolderOwner owner =
        c.login != nullptr ? core::TeacherFolderOwner(c.account, c.login) : core::SchoolFolderOwner(c.account);
    fs::path folder;
    if (c.login != nullptr) {
      ASSERT_TRUE(core::SetUpAccountFolders(c.account, c.login));
      folder = core::AccountFolder;
    } else {
      folder = core::FolderForName(data.path(), c.account, "brookfield");
      if (!c.copied) core::CreatePrivateFolder(folder);  // made by the log-in's first write
      EXPECT_EQ(core::FolderForName(data.path(), c.account, "brookfield"), folder);
    }
    EXPECT_EQ(folder, data / c.newFolder);
    EXPECT_EQ(fs::exists(folder / "istack.txt"), c.copied);
    EXPECT_EQ(fs::exists(folder / "getstudents.json"), c.copied);
    EXPECT_EQ(fs::exists(folder / "backups" / "12" / "78.000"), c.copied);
    EXPECT_FALSE(fs::exists(folder / ".istack.txt.tmp-1-1"));
    if (c.login == nullptr) {
      EXPECT_FALSE(fs::exists(folder / "running.lock"));
    }
    // The new folder is marked as this user's, privately.
    EXPECT_TRUE(core::FolderMadeFor(folder, owner));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "owner.txt"), 0600u);
    if (c.copied) {
      EXPECT_EQ(core_test::ReadBytes(folder / "istack.txt"), "unsent texts");
      EXPECT_EQ(ModeOf(folder / "istack.txt"), 0600u);
      EXPECT_EQ(ModeOf(folder / "backups" / "12"), 0700u);
    }
    // The earlier folder stays as it was, marker and all.
    EXPECT_EQ(core_test::ReadBytes(data / c.earlier / "istack.txt"), "unsent texts");
    EXPECT_EQ(fs::exists(data / c.earlier / "owner.txt"), !c.earlierMarker.empty());

    // A second start copies nothing again, whatever the earlier folder holds now.
    WriteBytes(data / c.earlier / "istack.txt", "written there since");
    WriteBytes(data / c.earlier / "personal.txt", "settings made since");
    if (c.login != nullptr) ASSERT_TRUE(core::SetUpAccountFolders(c.account, c.login));
    else core::FolderForName(data.path(), c.account, "brookfield");
    EXPECT_FALSE(fs::exists(folder / "personal.txt"));
    EXPECT_NE(core_test::ReadBytes(folder / "istack.txt"), "written there since");
  }
  core::AccountFolderLock().Release();
}

// A copy cut short (no marker in the new folder yet) is made again at the
// next start; a folder of the name itself, made by an earlier version
// without a marker, is this user's and is simply used.
TEST(DataFolders, ACopyCutShortIsMadeAgainAndAnUnmarkedFolderOfTheNameIsUsed) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  fs::create_directories(data / "jsmith");
  WriteBytes(data / "jsmith" / "owner.txt", "account = school1\r\nlogin = j%2Esmith\r\n");
  WriteBytes(data / "jsmith" / "istack.txt", "unsent texts");
  WriteBytes(data / "jsmith" / "personal.txt", "settings");
  fs::create_directories(data / "j%2Esmith");
  WriteBytes(data / "j%2Esmith" / "istack.txt", "unsent texts");  // the copy went this far
  ASSERT_TRUE(core::SetUpAccountFolders("SCHOOL1", "j.smith"));
  EXPECT_EQ(core_test::ReadBytes(core::AccountFolder / "personal.txt"), "settings");

  fs::create_directories(data / "abrown");
  WriteBytes(data / "abrown" / "istack.txt", "abrown's texts");
  ASSERT_TRUE(core::SetUpAccountFolders("SCHOOL1", "abrown"));
  EXPECT_EQ(core::AccountFolder, data / "abrown");
  EXPECT_EQ(core_test::ReadBytes(core::AccountFolder / "istack.txt"), "abrown's texts");
  EXPECT_TRUE(core::FolderMadeFor(core::AccountFolder, core::TeacherFolderOwner("SCHOOL1", "abrown")));
  EXPECT_TRUE(core::IsAccountFolder(data / "abrown"));
  fs::remove(data / "abrown" / "istack.txt");
  EXPECT_TRUE(core::IsAccountFolder(data / "abrown"));  // its marker names a login
  core::AccountFolderLock().Release();
}

// One copy of the program at a time in a teacher's folder: a second lock on
// it fails while the first is held, from this process (another open of the
// lock file) as from another; SetUpAccountFolders then writes nothing there.
TEST(DataFolders, ATeachersFolderIsLockedForOneRunAtATime) {
  TempFolder data;
  core::SetServerDataFolder(data.path());
  fs::create_directories(data / "jsmith");
  using Result = core::FolderLock::Result;

  core::FolderLock first;
  ASSERT_EQ(first.Lock(data / "jsmith"), Result::kHeld);
  EXPECT_EQ(ModeOf(data / "jsmith" / "running.lock"), 0600u);
  EXPECT_EQ(first.Lock(data / "jsmith"), Result::kHeld);  // asked again by its holder
  core::FolderLock second;
  EXPECT_EQ(second.Lock(data / "jsmith"), Result::kHeldElsewhere);
  reportserver::LockHolderProcess other;
  EXPECT_FALSE(other.Hold(data / "jsmith" / "running.lock"));
  other.Release();
  EXPECT_FALSE(core::SetUpAccountFolders("SCHOOL1", "jsmith"));
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(data / "jsmith")) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, std::set<std::string>{"running.lock"});

  first.Release();
  EXPECT_EQ(second.Lock(data / "jsmith"), Result::kHeld);
  second.Release();

  // Held by another process: refused until that process ends.
  ASSERT_TRUE(other.Hold(data / "jsmith" / "running.lock"));
  EXPECT_EQ(first.Lock(data / "jsmith"), Result::kHeldElsewhere);
  EXPECT_FALSE(core::SetUpAccountFolders("SCHOOL1", "jsmith"));
  other.Release();
  EXPECT_TRUE(core::SetUpAccountFolders("SCHOOL1", "jsmith"));
  EXPECT_EQ(core::AccountFolderLock().Folder(), data / "jsmith");
  EXPECT_EQ(first.Lock(data / "jsmith"), Result::kHeldElsewhere);
  // A folder where no lock file can be made is worked in without one.
  EXPECT_EQ(first.Lock(data / "absent"), Result::kUnavailable);
  core::AccountFolderLock().Release();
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
