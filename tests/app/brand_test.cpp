// The title and brand from the executable's name, and the self-update mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/brand.h"
#include "app/self_update.h"
#include "core/program_values.h"
#include "temp_folder.h"

namespace {

using mainwindow::ProgramMode;
using mainwindow_test::ReadBytes;
using mainwindow_test::TempFolder;
using mainwindow_test::WriteBytes;

// The title is the file name after the last slash or backslash, without ".exe", spaces or a final
// "x64" in either case; its own capitals stay. The mode then ignores case and goes by how the
// title begins: "VTReports" and "vt" give the main brand, "corvinelschool" the second.
TEST(BrandTest, TitleAndModeFromTheExecutableName) {
  struct Case {
    const char* path;
    const char* title;
    ProgramMode mode;
  } cases[] = {
      {"C:\\Apps\\VT Reports.exe", "VTReports", ProgramMode::kMainBrand},
      {"/opt/apps/vtx64.exe", "vt", ProgramMode::kMainBrand},
      {"Veltrano.exe", "Veltrano", ProgramMode::kMainBrand},
      {"D:\\VeltranoX64.exe", "Veltrano", ProgramMode::kMainBrand},
      {"/usr/bin/veltrano", "veltrano", ProgramMode::kMainBrand},
      {"CV.exe", "CV", ProgramMode::kSecondBrand},
      {"/home/t/corvinel school.exe", "corvinelschool", ProgramMode::kSecondBrand},
      {"/usr/bin/corvinel", "corvinel", ProgramMode::kSecondBrand},
      {"/tmp/x/updateVeltrano.exe", "updateVeltrano", ProgramMode::kSelfUpdate},
      {"/usr/bin/reports", "reports", ProgramMode::kUnknownName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mainwindow::ProgramTitleFromPath(c.path), c.title);
    EXPECT_EQ(mainwindow::ModeForTitle(mainwindow::ProgramTitleFromPath(c.path)), c.mode);
  }
}

TEST(BrandTest, PerBrandValues) {
  // ApplyBrand writes to globals, so each call below must overwrite everything the previous one
  // set.
  mainwindow::ApplyBrand(ProgramMode::kSecondBrand);
  EXPECT_EQ(core::MainBrandActive, 0);
  EXPECT_EQ(core::SecondBrandActive, 1);
  EXPECT_EQ(mainwindow::BrandFavouritesImage, 137);
  // Searching backwards from position 0 can match only at the start, so this checks that the text
  // begins with these words.
  EXPECT_EQ(mainwindow::SupportContactText.rfind("\r\rSupport contact information:\r\rTelephone: ", 0), 0u);
  EXPECT_NE(mainwindow::SupportContactText.find("\rE-Mail: support@corvinel.net"), std::string::npos);
  EXPECT_EQ(mainwindow::BrandCompanyText, mainwindow::SecondBrandDetails().companyName);

  // A name of neither brand runs as the main brand.
  mainwindow::ApplyBrand(ProgramMode::kUnknownName);
  EXPECT_EQ(core::MainBrandActive, 1);
  EXPECT_EQ(core::SecondBrandActive, 0);
  EXPECT_EQ(mainwindow::BrandFavouritesImage, 136);

  // The self-update mode sets neither flag and takes the second column.
  mainwindow::ApplyBrand(ProgramMode::kSelfUpdate);
  EXPECT_EQ(core::MainBrandActive, 0);
  EXPECT_EQ(core::SecondBrandActive, 0);
  EXPECT_EQ(mainwindow::BrandFavouritesImage, 137);
  // Leaves the globals on the main brand for whatever runs next in this process.
  mainwindow::ApplyBrand(ProgramMode::kMainBrand);
}

// ---- Self-update ------------------------------------------------------------------

struct UpdateRun {
  // The program's path comes first, followed by its arguments, all in one list. It stays empty as
  // long as nothing has been started.
  std::vector<std::string> started;
  std::string askedTitle;
  // Left empty, it stands for a folder question that was cancelled.
  std::string folderAnswer;
  bool startWorks = true;
  // The callbacks hold a pointer to this object, so it must outlive the call that uses them.
  // Waiting returns at once, which keeps the tests from pausing.
  mainwindow::SelfUpdateServices Services() {
    mainwindow::SelfUpdateServices s;
    s.wait = [](int) {};
    s.askFolder = [this](std::string_view title, std::string_view) {
      askedTitle = title;
      return folderAnswer;
    };
    s.startProgram = [this](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
      started.push_back(program.string());
      for (const auto& a : arguments) started.push_back(a);
      return startWorks;
    };
    return s;
  }
};

void MakeProgram(const std::filesystem::path& file, std::string_view bytes) {
  WriteBytes(file, bytes);
  // A newly written file is not normally executable, and the update accepts only an executable as
  // its target, so the owner's rights are set here.
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

TEST(SelfUpdateTest, CopiesItselfOverTheProgramAndStartsItWithoutThePassword) {
  TempFolder folder;
  const auto installed = folder / "Apps/veltrano";
  const auto update = folder / "Downloads/updateVeltrano";
  MakeProgram(installed, "old program");
  MakeProgram(update, "new program");
  UpdateRun run;
  // The first argument is the program to replace. The others are handed on to it in their order,
  // except "-password" and the value after it.
  const auto result = mainwindow::RunSelfUpdate(
      update, {installed.string(), "-licence", "ABC", "-password", "secret", "-username", "JOE"}, run.Services());
  EXPECT_TRUE(result.started) << result.failure;
  EXPECT_EQ(ReadBytes(installed), "new program");
  EXPECT_EQ(run.started, (std::vector<std::string>{installed.string(), "-licence", "ABC", "-username", "JOE"}));
  // Still the owner's executable; no private file left beside it.
  EXPECT_NE(std::filesystem::status(installed).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  // The update lies in another folder, so a second file in Apps could only be a leftover of the
  // copying.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Apps")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A link named like the program may point anywhere: it is never followed,
// and what it names stays as it was.
TEST(SelfUpdateTest, ALinkNamedLikeTheProgramIsNeverFollowed) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "scripts");
  std::filesystem::create_directories(folder / "bin");
  MakeProgram(folder / "scripts/backup.sh", "#!/bin/sh\necho backup\n");
  MakeProgram(folder / "bin/veltrano", "old");
  MakeProgram(folder / "updateVeltrano", "new");
  // This link has an accepted name but leads to a script. The next one leads to a real program
  // with an accepted name, so even a harmless target does not make a link acceptable.
  std::filesystem::create_symlink(folder / "scripts/backup.sh", folder / "veltrano");
  // A relative target is resolved from the link's own folder, so this one names bin/veltrano.
  std::filesystem::create_symlink("veltrano", folder / "bin/corvinel");
  for (const auto& link : {folder / "veltrano", folder / "bin/corvinel"}) {
    SCOPED_TRACE(link);
    UpdateRun run;
    const auto result = mainwindow::RunSelfUpdate(folder / "updateVeltrano", {link.string()}, run.Services());
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.failure, std::string(mainwindow::kUpdateTargetMissing) + link.string());
    EXPECT_TRUE(run.started.empty());
    // is_symlink looks at the link itself, so this also shows that it was not replaced by a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  EXPECT_EQ(ReadBytes(folder / "scripts/backup.sh"), "#!/bin/sh\necho backup\n");
  EXPECT_EQ(ReadBytes(folder / "bin/veltrano"), "old");
}

// The folder the update was downloaded into goes once the update has run,
// whether it worked or not; an update program anywhere else leaves its folder.
TEST(SelfUpdateTest, TheDownloadFolderIsRemovedWhenDone) {
  TempFolder folder;
  MakeProgram(folder / "veltrano", "old");
  for (const bool works : {true, false}) {
    SCOPED_TRACE(works);
    // The folder's name is what marks it for removal; the update in Downloads further down keeps
    // its folder.
    const auto download = folder / "veltrano-update-a1B2c3";
    // Needed in each round, because the round before has removed the folder.
    std::filesystem::create_directories(download);
    MakeProgram(download / "update", "new");
    UpdateRun run;
    run.startWorks = works;
    const auto result = mainwindow::RunSelfUpdate(download / "update", {(folder / "veltrano").string()}, run.Services());
    // Only the start differs between the rounds: the copy is made before it, so a failed start
    // still leaves the new program in place.
    EXPECT_EQ(result.started, works);
    EXPECT_FALSE(std::filesystem::exists(download));
  }
  EXPECT_EQ(ReadBytes(folder / "veltrano"), "new");
  std::filesystem::create_directories(folder / "Downloads");
  MakeProgram(folder / "Downloads/updateVeltrano", "newer");
  UpdateRun run;
  EXPECT_TRUE(mainwindow::RunSelfUpdate(folder / "Downloads/updateVeltrano", {(folder / "veltrano").string()},
                                        run.Services()).started);
  EXPECT_TRUE(std::filesystem::exists(folder / "Downloads/updateVeltrano"));
}

TEST(SelfUpdateTest, Failures) {
  TempFolder folder;
  MakeProgram(folder / "updateVeltrano", "new");
  MakeProgram(folder / "veltrano", "old");
  WriteBytes(folder / "notes.txt", "a text file");
  MakeProgram(folder / "bash", "another program");
  const auto update = folder / "updateVeltrano";

  // The three targets fail for different reasons: the first does not exist, the second is neither
  // executable nor named like the program, and the third is executable but has another name.
  struct Case {
    std::string target;
    std::string failure;
  } cases[] = {
      {(folder / "missing/veltrano").string(), "Unable to find original program to update!\r\r"},
      // Only the program's own file is ever replaced.
      {(folder / "notes.txt").string(), "Unable to find original program to update!\r\r"},
      {(folder / "bash").string(), "Unable to find original program to update!\r\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    UpdateRun run;
    const auto result = mainwindow::RunSelfUpdate(update, {c.target}, run.Services());
    EXPECT_FALSE(result.started);
    // The refused path is appended to the message, so the user can see which file was meant.
    EXPECT_EQ(result.failure, c.failure + c.target);
    EXPECT_TRUE(run.started.empty());
  }
  EXPECT_EQ(ReadBytes(folder / "bash"), "another program");

  // Everything up to the start succeeds here, so the failure can come only from startProgram.
  UpdateRun run;
  run.startWorks = false;
  auto result = mainwindow::RunSelfUpdate(update, {(folder / "veltrano").string()}, run.Services());
  EXPECT_EQ(result.failure, "Cannot start updated program.");

  // The start would still fail in this run, but the missing update is reported because it is
  // noticed earlier.
  result = mainwindow::RunSelfUpdate(folder / "gone", {(folder / "veltrano").string()}, run.Services());
  EXPECT_EQ(result.failure, "Unable to find this update program!");
}

TEST(SelfUpdateTest, AWriteProtectedFolderAsksForAnother) {
  // Permission bits do not hold back the superuser, so the copy would succeed and the folder would
  // never be asked for.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  TempFolder folder;
  const auto installed = folder / "ro/veltrano";
  MakeProgram(installed, "old");
  MakeProgram(folder / "updateVeltrano", "new");
  std::filesystem::create_directories(folder / "elsewhere");
  // Without the write right no file can be created or replaced in the folder; the execute right
  // keeps the program inside reachable. This has to come after MakeProgram, which writes there.
  std::filesystem::permissions(folder / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

  // With folderAnswer empty the question counts as cancelled, and the update gives up with the old
  // program untouched.
  UpdateRun cancelled;
  auto result = mainwindow::RunSelfUpdate(folder / "updateVeltrano", {installed.string()}, cancelled.Services());
  EXPECT_EQ(cancelled.askedTitle, "Write protected!  Choose somewhere else...");
  EXPECT_EQ(result.failure, "Unable to write update data!");
  EXPECT_EQ(ReadBytes(installed), "old");

  UpdateRun chosen;
  // The spaces around the path must be trimmed, or the folder would not be found.
  chosen.folderAnswer = " " + (folder / "elsewhere").string() + " ";
  result = mainwindow::RunSelfUpdate(folder / "updateVeltrano", {installed.string()}, chosen.Services());
  EXPECT_TRUE(result.started) << result.failure;
  // The chosen folder held no program before: the copy takes the file name of the original target,
  // not that of the update.
  EXPECT_EQ(ReadBytes(folder / "elsewhere/veltrano"), "new");
  // The program started is the new copy, not the one left in the protected folder.
  EXPECT_EQ(chosen.started.front(), (folder / "elsewhere/veltrano").string());
}

}  // namespace
