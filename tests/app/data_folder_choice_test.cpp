// The install kind, the folder rule, the command line and the completed data
// folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/data_folder_choice.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::FolderSystem;
using mainwindow::InstallKinds;
using mainwindow_test::ReadBytes;
using mainwindow_test::TempFolder;
using mainwindow_test::WriteBytes;

// The user's folders inside a test folder; no mount points but the ones named.
FolderSystem TestSystem(const TempFolder& root, std::vector<fs::path> mountPoints = {}) {
  // These paths are only named here, not created, so each test decides which folders exist. The
  // removable roots stay empty unless a test fills them.
  FolderSystem system;
  system.folders.documents = root / "home/Documents";
  system.folders.app_data = root / "home/.local/share";
  system.folders.home = root / "home";
  system.folders.temp = root / "tmp";
  // The list is copied into the callback, which lives on in the returned value after this function
  // has ended.
  system.isMountPoint = [mountPoints](const fs::path& folder) {
    // Paths are compared as normalized text without touching the disk: "mnt/./share" equals
    // "mnt/share", but a trailing slash still makes a difference.
    for (const fs::path& m : mountPoints)
      if (m.lexically_normal() == folder.lexically_normal()) return true;
    return false;
  };
  return system;
}

// The base is a Documents folder beside or above the program, at the level that gave the kind
// away. For u/Dropbox/Apps/veltrano the marker is Dropbox, so Apps is dropped and the base is
// u/Dropbox/Documents. The stick and the share are alike on disk; being listed as a removable root
// or as a mount point is what tells them apart.
TEST(InstallKindTest, CloudFoldersReportsFoldersAndDriveRoots) {
  TempFolder root;
  const fs::path stick = root / "media/STICK";
  const fs::path share = root / "mnt/share";
  fs::create_directories(stick);
  fs::create_directories(share);
  FolderSystem system = TestSystem(root, {share});
  system.removableRoots = {stick};

  struct Case {
    fs::path program;
    std::int32_t kind;
    fs::path base;
  } cases[] = {
      {root / "u/Dropbox/Apps/veltrano", 7, root / "u/Dropbox/Documents"},
      // The longer marker is tried first.
      {root / "u/Dropbox (Personal)/x/veltrano", 6, root / "u/Dropbox (Personal)/Documents"},
      {root / "u/Magic Briefcase/veltrano", 11, root / "u/Magic Briefcase/Documents"},
      {root / "u/Hightail/veltrano", 12, root / "u/Hightail/Documents"},
      {root / "u/Box Sync/veltrano", 15, root / "u/Box Sync/Documents"},
      {root / "school/Reports/veltrano", InstallKinds::kFolder, root / "school/Reports/Documents"},
      {stick / "veltrano", InstallKinds::kMemoryStick, stick / "Documents"},
      {share / "veltrano", InstallKinds::kNetwork, share / "Documents"},
      {root / "opt/veltrano/veltrano", InstallKinds::kOrdinary, {}},
      // A folder whose name only ends in "reports" is not a reports folder.
      {root / "myreports/veltrano", InstallKinds::kOrdinary, {}},
  };
  // Told not to make folders (a data folder named on the command line), it
  // finds the same kind and base and makes nothing.
  for (const bool make : {false, true}) {
    // The pass that makes nothing has to run first. After the other pass the Documents folders
    // exist, and the check that they are absent would fail.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.program.string() + (make ? "" : ", making nothing"));
      // Just the folder around the program is made; the program file itself is never written, so
      // detection has to work from its path.
      fs::create_directories(c.program.parent_path());
      const auto place = mainwindow::DetectInstallPlace(c.program, system, make);
      EXPECT_EQ(place.kind, c.kind);
      EXPECT_EQ(place.base, c.base);
      // An ordinary install has an empty base, so there is no folder to look for.
      if (!c.base.empty()) {
        EXPECT_EQ(fs::is_directory(c.base), make);
      }
    }
  }
}

TEST(InstallKindTest, AReadOnlyDriveRootIsACdrom) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  TempFolder root;
  const fs::path cd = root / "media/cdrom";
  fs::create_directories(cd);
  // Without the write bit no Documents folder can be made on the drive, and that turns a removable
  // root from a memory stick into a CD-ROM with no base. The result must be the same when told to
  // make nothing, so it can't hang on a failed attempt to create the base.
  fs::permissions(cd, fs::perms::owner_read | fs::perms::owner_exec);
  FolderSystem system = TestSystem(root);
  system.removableRoots = {cd};
  for (const bool make : {true, false}) {
    const auto place = mainwindow::DetectInstallPlace(cd / "veltrano", system, make);
    EXPECT_EQ(place.kind, InstallKinds::kCdrom);
    EXPECT_TRUE(place.base.empty());
  }
}

// The numbers 0 and 16 lie just outside the kinds that have a text and give an empty one instead
// of failing. The text need not repeat the folder marker: kind 15 is found through "Box Sync" but
// reads "Box".
TEST(InstallKindTest, Texts) {
  EXPECT_EQ(mainwindow::InstallKindTextFor(0), "");
  EXPECT_EQ(mainwindow::InstallKindTextFor(1), "Memory stick install detected.");
  EXPECT_EQ(mainwindow::InstallKindTextFor(5), "CDROM install detected.");
  EXPECT_EQ(mainwindow::InstallKindTextFor(6), "Dropbox (Personal) cloud storage detected.");
  EXPECT_EQ(mainwindow::InstallKindTextFor(15), "Box cloud storage detected.");
  EXPECT_EQ(mainwindow::InstallKindTextFor(16), "");
}

// A licenses.txt below the title's folder marks a place already in use. The result is the base,
// here Documents, without "veltrano" appended.
TEST(FolderRuleTest, ExistingRememberedLogInsComeFirst) {
  TempFolder root;
  const FolderSystem system = TestSystem(root);
  WriteBytes(system.folders.documents / "veltrano/licenses.txt", "[ABC]\r\n");
  EXPECT_EQ(mainwindow::ChooseDataFolderBase("veltrano", system), system.folders.documents);
}

TEST(FolderRuleTest, AFreshAccountGetsTheApplicationDataFolder) {
  TempFolder root;
  const FolderSystem system = TestSystem(root);
  // The home folder exists but holds no data, so nothing is found to reuse or copy. The
  // application data folder doesn't exist yet and is created together with the title's folder.
  fs::create_directories(system.folders.home);
  EXPECT_EQ(mainwindow::ChooseDataFolderBase("veltrano", system), system.folders.app_data);
  EXPECT_TRUE(fs::is_directory(system.folders.app_data / "veltrano"));
}

TEST(FolderRuleTest, DataInTheHomeFolderIsCopiedToTheNewPlace) {
  TempFolder root;
  const FolderSystem system = TestSystem(root);
  WriteBytes(system.folders.home / "veltrano/licenses.txt", "[ABC]\r\n");
  // A file one level down shows that the whole tree is copied and not just the files beside
  // licenses.txt.
  WriteBytes(system.folders.home / "veltrano/ABC/last.json", "{}");
  EXPECT_EQ(mainwindow::ChooseDataFolderBase("veltrano", system), system.folders.app_data);
  EXPECT_EQ(ReadBytes(system.folders.app_data / "veltrano/licenses.txt"), "[ABC]\r\n");
  EXPECT_EQ(ReadBytes(system.folders.app_data / "veltrano/ABC/last.json"), "{}");
  // Copied, never moved.
  EXPECT_TRUE(fs::exists(system.folders.home / "veltrano/licenses.txt"));
}

// Documents and application data are left as empty paths. Home is then returned although it
// doesn't exist, and once it is cleared too, the temporary folder is the last resort. A caller
// therefore gets a path but no promise that it can be used.
TEST(FolderRuleTest, WithoutUsableFoldersTheHomeThenTheTemporaryFolder) {
  FolderSystem system;
  system.folders.home = "/nonexistent/home";
  system.folders.temp = "/nonexistent/tmp";
  EXPECT_EQ(mainwindow::ChooseDataFolderBase("veltrano", system), fs::path("/nonexistent/home"));
  system.folders.home.clear();
  EXPECT_EQ(mainwindow::ChooseDataFolderBase("veltrano", system), fs::path("/nonexistent/tmp"));
}

TEST(CommandLineTest, Switches) {
  TempFolder root;
  const FolderSystem system = TestSystem(root);
  using Args = std::vector<std::string>;

  // Switches are matched after trimming and without regard to case, as " -USERNAME " shows. The
  // account code and the user name are raised to capitals, while the password keeps its case and
  // its inner space.
  auto v = mainwindow::ReadCommandLine(Args{"-licence", "abc", " -USERNAME ", "joe", "-password", "Pa55 word"}, system);
  EXPECT_EQ(v.accountCode, "ABC");
  EXPECT_EQ(v.username, "JOE");
  EXPECT_EQ(v.password, "Pa55 word");
  // No folder switch was given, which is told apart from any chosen path by an unset base.
  EXPECT_FALSE(v.base);
  EXPECT_TRUE(v.errorTitle.empty());

  // The later folder switch wins.
  v = mainwindow::ReadCommandLine(Args{"-path", "/srv/x", "-documents"}, system);
  EXPECT_EQ(v.base, system.folders.documents);
  v = mainwindow::ReadCommandLine(Args{"-temp", "-path", "/srv/x"}, system);
  EXPECT_EQ(v.base, fs::path("/srv/x"));

  // An unknown switch or a bare parameter stops the reading; what came
  // before it stays.
  v = mainwindow::ReadCommandLine(Args{"-licence", "abc", "-bogus", "-username", "joe"}, system);
  EXPECT_EQ(v.errorTitle, "Unknown command:");
  EXPECT_EQ(v.errorParameter, "-bogus");
  EXPECT_EQ(v.accountCode, "ABC");
  EXPECT_FALSE(v.username);
  // The leading dash decides between the two titles: "abc" has none and is reported as a
  // parameter, not as a command.
  v = mainwindow::ReadCommandLine(Args{"abc", "-licence", "x"}, system);
  EXPECT_EQ(v.errorTitle, "Unknown parameter:");
  EXPECT_EQ(v.errorParameter, "abc");
  EXPECT_FALSE(v.accountCode);

  // The switch goes together with the value after it, in any case of letters, and the other
  // arguments keep their order.
  EXPECT_EQ(mainwindow::ParametersWithoutPassword(Args{"-licence", "abc", "-Password", "x", "-temp"}),
            (Args{"-licence", "abc", "-temp"}));
}

// The arguments as the system lays them out: one block of zero-terminated
// texts, which is what the process list shows.
TEST(CommandLineTest, ThePasswordIsWipedFromTheArgumentMemory) {
  // The closing "-password" has no value after it, so a wipe that went on to the next argument
  // without checking the count would leave the array. The literal's own final zero ends that last
  // text.
  char block[] = "veltrano\0-licence\0ABC\0-PASSWORD\0s3cret pass\0-username\0JOE\0-password";
  std::vector<char*> argv;
  // Each step skips a text and its zero, giving eight pointers into the block itself, so whatever
  // is wiped through them shows up in the block.
  for (char* at = block; at < block + sizeof block; at += std::strlen(at) + 1) argv.push_back(at);
  const std::string before(block, sizeof block);
  mainwindow::WipePasswordArguments(static_cast<int>(argv.size()), argv.data());
  // The length is passed because the block is full of zeros; without it the string would end after
  // "veltrano".
  const std::string after(block, sizeof block);
  EXPECT_EQ(after.find("s3cret"), std::string::npos);
  // The value "s3cret pass" has 11 characters, which become 11 zeros. With the zero that ended the
  // switch and the one that ended the value, that makes 13 in a row. The switch and all the other
  // arguments stay where they were.
  EXPECT_EQ(after, std::string("veltrano\0-licence\0ABC\0-PASSWORD\0\0\0\0\0\0\0\0\0\0\0\0\0-username\0JOE\0-password",
                               sizeof block));
  EXPECT_EQ(after.size(), before.size());
}

TEST(DataFolderTest, CompletedWithTheTitleAndCreated) {
  TempFolder root;
  const auto folder = mainwindow::CompleteDataFolder(root / "new/base", "corvinel");
  // This one has to stop the test on failure, as the result is dereferenced next.
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, root / "new/base/corvinel");
  EXPECT_TRUE(fs::is_directory(*folder));
  // The account's owner has full rights and nobody else has any. The mask leaves out special bits,
  // such as set-group-ID, that a parent folder may pass on.
  EXPECT_EQ(fs::status(*folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // A regular file can't hold a folder, so creation fails, and the result is empty instead of a
  // path that can't be used.
  WriteBytes(root / "file", "x");
  EXPECT_FALSE(mainwindow::CompleteDataFolder(root / "file", "veltrano"));
}

}  // namespace
