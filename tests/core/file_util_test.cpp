#include "core/file_util.h"
#include "core/unicode_text.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

mode_t FileModeOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

std::size_t FileCount(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(FileUtil, AtomicWriteReplacesAndSetsPermissions) {
  TempFolder folder;
  const fs::path file = folder / "proxy.txt";
  const mode_t umask = ::umask(0);  // whatever the umask, a new file is its owner's alone
  ASSERT_TRUE(core::WriteFileAtomically(file, "first"));
  ::umask(umask);
  EXPECT_EQ(ReadBytes(file), "first");
  EXPECT_EQ(FileModeOf(file), 0600u);

  ASSERT_TRUE(core::WriteFileAtomically(file, "shared", fs::perms::owner_read | fs::perms::owner_write |
                                                            fs::perms::group_read));
  EXPECT_EQ(ReadBytes(file), "shared");
  EXPECT_EQ(FileModeOf(file), 0640u);

  // A file an earlier version left readable by others loses that with its next write.
  ASSERT_TRUE(core::WriteFileAtomically(file, "again"));
  EXPECT_EQ(FileModeOf(file), 0600u);
  EXPECT_EQ(FileCount(folder.path()), 1u);
}

// The umask of the process while the object lives.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskScope() { ::umask(saved_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t saved_;
};

// A file in a folder the user chose follows the user's file-creation mask,
// also over a file an earlier version made private; a file of the data
// folder stays its owner's alone whatever the mask, also when a writer of
// its own makes the contents.
TEST(FileUtil, UserFilesFollowTheCreationMaskAndDataFilesStayPrivate) {
  TempFolder folder;
  const fs::path exported = folder / "Summer report.pdf";
  const fs::path own = folder / "preview.pdf";
  const core::FileWriter writeHello = [](const fs::path& file) {
    WriteBytes(file, "hello");
    return true;
  };
  struct Case {
    mode_t mask;
    mode_t userMode;
  };
  for (const Case c : {Case{022, 0644}, Case{002, 0664}, Case{077, 0600}}) {
    const UmaskScope mask(c.mask);
    WriteBytes(exported, "old");
    ::chmod(exported.c_str(), 0600);
    ASSERT_TRUE(core::WriteUserFile(exported, "favourites"));
    EXPECT_EQ(ReadBytes(exported), "favourites");
    EXPECT_EQ(FileModeOf(exported), c.userMode) << std::oct << c.mask;
    fs::remove(exported);
    ASSERT_TRUE(core::WriteUserFile(exported, writeHello));
    EXPECT_EQ(ReadBytes(exported), "hello");
    EXPECT_EQ(FileModeOf(exported), c.userMode) << std::oct << c.mask;

    ASSERT_TRUE(core::WriteFileAtomically(own, writeHello));
    EXPECT_EQ(ReadBytes(own), "hello");
    EXPECT_EQ(FileModeOf(own), 0600u) << std::oct << c.mask;
    ASSERT_TRUE(core::WriteFileAtomically(own, "data"));
    EXPECT_EQ(FileModeOf(own), 0600u) << std::oct << c.mask;
  }
  EXPECT_EQ(FileCount(folder.path()), 2u);  // no temporary file left
}

// A writer that fails leaves the old file as it was and nothing beside it;
// one that cannot be given a new file is not called.
TEST(FileUtil, AFailedWriterLeavesTheOldFile) {
  TempFolder folder;
  const fs::path file = folder / "report.pdf";
  WriteBytes(file, "old");
  const core::FileWriter failing = [](const fs::path& newFile) {
    WriteBytes(newFile, "half");
    return false;
  };
  EXPECT_FALSE(core::WriteUserFile(file, failing));
  EXPECT_FALSE(core::WriteFileAtomically(file, failing));
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(FileCount(folder.path()), 1u);
  bool called = false;
  const core::FileWriter noted = [&called](const fs::path&) { return called = true; };
  EXPECT_FALSE(core::WriteUserFile(folder / "no" / "report.pdf", noted));
  EXPECT_FALSE(called);
  EXPECT_NE(core::LastFileError().find("report.pdf"), std::string::npos);
}

// A run of files (more than may wait at once) is put in place in the order
// it was written, each under its name only whole, with the user's mask: a
// writer that fails is told at once and leaves nothing; a file that cannot
// take its name (a folder stands there) is counted at the end, the others
// all placed. What is handed over and not waited for is placed all the same.
TEST(FileUtil, AFileRunIsPutInPlaceInItsOrder) {
  TempFolder folder;
  const UmaskScope mask(022);
  const auto name = [&](std::size_t i) { return folder / ("pupil " + std::to_string(100 + i) + ".pdf"); };
  constexpr std::size_t kFiles = 2 * core::UserFilesInOrder::kUserFilesWaiting + 3;
  constexpr std::size_t kWriterFails = 5;
  constexpr std::size_t kNameTaken = 9;
  constexpr std::size_t kReplaced = 12;
  fs::create_directory(name(kNameTaken));
  WriteBytes(name(kNameTaken) / "inside", "kept");
  WriteBytes(name(kReplaced), "old");
  ::chmod(name(kReplaced).c_str(), 0600);

  std::vector<fs::path> expected;
  {
    core::UserFilesInOrder files;
    for (std::size_t i = 0; i < kFiles; ++i) {
      const bool written = files.Write(name(i), [&](const fs::path& newFile) {
        WriteBytes(newFile, "report " + std::to_string(i));
        return i != kWriterFails;
      });
      EXPECT_EQ(written, i != kWriterFails) << i;
      if (!written) EXPECT_NE(core::LastFileError().find(name(i).filename().string()), std::string::npos);
      if (written && i != kNameTaken) expected.push_back(name(i));
    }
    const core::UserFilesInOrder::Outcome outcome = files.Finish();
    EXPECT_EQ(outcome.placed, expected);
    EXPECT_EQ(outcome.failed, 1u);
    EXPECT_NE(outcome.lastError.find(name(kNameTaken).filename().string()), std::string::npos) << outcome.lastError;
    const core::UserFilesInOrder::Outcome again = files.Finish();
    EXPECT_TRUE(again.placed.empty());
    EXPECT_EQ(again.failed, 0u);

    // Handed over, never waited for.
    ASSERT_TRUE(files.Write(name(kWriterFails), [](const fs::path& newFile) {
      WriteBytes(newFile, "late");
      return true;
    }));
  }
  EXPECT_EQ(ReadBytes(name(kWriterFails)), "late");
  for (const fs::path& file : expected) {
    const std::size_t i = static_cast<std::size_t>(std::stoi(file.stem().string().substr(6))) - 100;
    EXPECT_EQ(ReadBytes(file), "report " + std::to_string(i));
    EXPECT_EQ(FileModeOf(file), 0644u) << file;
  }
  EXPECT_EQ(ReadBytes(name(kNameTaken) / "inside"), "kept");
  EXPECT_EQ(FileCount(folder.path()), kFiles);  // no temporary file left
}

TEST(FileUtil, PrivateFoldersAreTheirOwnersAlone) {
  TempFolder folder;
  const fs::path deep = folder / "a" / "b" / "c";
  ASSERT_TRUE(core::CreatePrivateFolder(deep));
  for (const fs::path& level : {folder / "a", folder / "a" / "b", deep}) EXPECT_EQ(FileModeOf(level), 0700u) << level;
  // An existing folder of an earlier version is closed to others; a file is no folder.
  fs::create_directory(folder / "old");
  fs::permissions(folder / "old", fs::perms(0755));
  ASSERT_TRUE(core::CreatePrivateFolder(folder / "old"));
  EXPECT_EQ(FileModeOf(folder / "old"), 0700u);
  WriteBytes(folder / "file", "x");
  EXPECT_FALSE(core::CreatePrivateFolder(folder / "file"));
  EXPECT_FALSE(core::CreatePrivateFolder(folder / "file" / "below"));
}

TEST(FileUtil, InterruptedWritesOfEndedProcessesAreRemoved) {
  TempFolder folder;
  fs::create_directory(folder / "backups");
  // A process that has ended, this one, and one that still runs.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const auto temporary = [](const std::string& file, pid_t pid) {
    return "." + file + ".tmp-" + std::to_string(pid) + "-7";
  };
  WriteBytes(folder / "istack.txt", "whole");
  WriteBytes(folder / temporary("istack.txt", ended), "cut");
  WriteBytes(folder / "backups" / temporary("78.000", ended), "cut");
  WriteBytes(folder / temporary("personal.txt", ::getpid()), "being written");
  WriteBytes(folder / temporary("undo.txt", running), "being written");
  WriteBytes(folder / ".hidden", "not ours");
  fs::create_directory_symlink(folder / "backups", folder / "link");

  EXPECT_EQ(core::RemoveInterruptedWrites(folder.path()), 2);
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  EXPECT_FALSE(fs::exists(folder / temporary("istack.txt", ended)));
  EXPECT_FALSE(fs::exists(folder / "backups" / temporary("78.000", ended)));
  EXPECT_TRUE(fs::exists(folder / temporary("personal.txt", ::getpid())));
  EXPECT_TRUE(fs::exists(folder / temporary("undo.txt", running)));
  EXPECT_TRUE(fs::exists(folder / ".hidden"));
  EXPECT_EQ(ReadBytes(folder / "istack.txt"), "whole");
}

TEST(FileUtil, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder folder;
  const fs::path file = folder / "istack.txt";
  ASSERT_TRUE(core::WriteFileAtomically(file, "old contents"));
  const std::string big(50000, 'x');  // several low-level writes
  for (int n : {1, 2, 5}) {
    SCOPED_TRACE(n);
    core::FailNthFileWriteForTesting(n);
    EXPECT_FALSE(core::WriteFileAtomically(file, big));
    EXPECT_NE(core::LastFileError().find("istack.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(file), "old contents");
    EXPECT_EQ(FileCount(folder.path()), 1u);
  }
  core::FailNthFileWriteForTesting(0);
  EXPECT_TRUE(core::WriteFileAtomically(file, big));
  EXPECT_EQ(ReadBytes(file), big);
}

TEST(FileUtil, MissingFolderFailsWithReason) {
  TempFolder folder;
  EXPECT_FALSE(core::WriteFileAtomically(folder / "no" / "file.txt", "x"));
  EXPECT_NE(core::LastFileError().find("file.txt"), std::string::npos);
  EXPECT_FALSE(core::ReadWholeFile(folder / "no" / "file.txt"));
}

TEST(FileUtil, TemporaryNamesAreRecognised) {
  TempFolder folder;
  auto temporary = core::WriteTemporaryBeside(folder / "78.000", "data");
  ASSERT_TRUE(temporary);
  EXPECT_TRUE(core::IsTemporaryFileName(temporary->filename().string()));
  EXPECT_FALSE(core::IsTemporaryFileName("78.000"));
  core::DiscardTemporary(*temporary);
  EXPECT_EQ(FileCount(folder.path()), 0u);
}

// A name that takes all 255 bytes a file system gives a name is written too:
// its temporary file holds what is left room for of it.
TEST(FileUtil, FilesWithTheLongestNamesAreWritten) {
  TempFolder folder;
  const fs::path plain = folder / (std::string(251, 'n') + ".pdf");
  std::string accented;
  while (accented.size() + 2 <= 251) accented += "\xC3\xA9";  // 125 "é"s and room for one byte
  const fs::path letters = folder / (accented + "x.rtf");
  for (const fs::path& file : {plain, letters}) {
    ASSERT_EQ(file.filename().string().size(), 255u);
    EXPECT_TRUE(core::WriteUserFile(file, "report")) << core::LastFileError();
    EXPECT_EQ(ReadBytes(file), "report");
    EXPECT_TRUE(core::WriteFileAtomically(file, "again")) << core::LastFileError();
    EXPECT_EQ(ReadBytes(file), "again");
    const auto temporary = core::WriteTemporaryBeside(file, "data");
    ASSERT_TRUE(temporary);
    EXPECT_TRUE(core::IsTemporaryFileName(temporary->filename().string()));
    EXPECT_TRUE(core::IsValidUtf8(temporary->filename().string()));
    core::DiscardTemporary(*temporary);
  }
  EXPECT_EQ(FileCount(folder.path()), 2u);
}

TEST(FileUtil, FailureReportGoesToTheHandler) {
  std::string seen;
  core::SetFileFailureHandler([&](const std::string& message) { seen = message; });
  core::ReportFileFailure("Cannot write");
  core::SetFileFailureHandler(nullptr);
  EXPECT_EQ(seen, "Cannot write");
}

TEST(FileUtil, SafeFolderNamesAreOneToOne) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"JSMITH", "JSMITH"},
      {"mary_ann-2", "mary_ann-2"},
      {"jsmith", "jsmith"},
      {"j.smith", "j%2Esmith"},
      {"bj\xC3\xB6rn", "bj%C3%B6rn"},
      {"bj\xC3\xB8rn", "bj%C3%B8rn"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"", "%"},
      {"../../etc", "%2E%2E%2F%2E%2E%2Fetc"},
      {"a/b\\c:d", "a%2Fb%5Cc%3Ad"},
      {"%41", "%2541"},  // a "%" of the text is encoded too
      {"  ", "%20%20"},
      {std::string(255, 'a'), std::string(255, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::SafeFolderName(c.text), c.expected);
  }
  // Too long for a file name: a digest, told from every other name by "%%".
  const std::string long_plain(256, 'a');
  const std::string long_other(100, '.');
  for (const std::string& text : {long_plain, long_other}) {
    const std::string name = core::SafeFolderName(text);
    EXPECT_EQ(name.size(), 66u);
    EXPECT_TRUE(name.starts_with("%%"));
  }
  EXPECT_NE(core::SafeFolderName(long_plain), core::SafeFolderName(long_plain + "a"));

  // No two of these texts share a folder.
  std::set<std::string> names;
  std::vector<std::string> texts = {"jsmith", "j.smith", "j_smith", "j-smith", "JSMITH", "bj\xC3\xB6rn",
                                    "bj\xC3\xB8rn", "bjrn", "x2e2e", "..", "%2E%2E", "", "%", "%%", long_plain,
                                    long_plain + "a", long_other};
  for (const std::string& text : texts) names.insert(core::SafeFolderName(text));
  EXPECT_EQ(names.size(), texts.size());
}

TEST(FileUtil, EarlierFolderNamesAreFoundAsTheyWere) {
  const std::pair<const char*, const char*> cases[] = {
      {"JSMITH", "JSMITH"}, {"j.smith", "jsmith"}, {"..", "x2e2e"}, {"../../etc", "etc"},
      {"", ""},             {"\xC3\xA9", "xc3a9"}, {"  ", "x2020"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(core::EarlierFolderName(text), expected) << text;
}

}  // namespace
