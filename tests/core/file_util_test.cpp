#include "core/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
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
  ASSERT_TRUE(core::WriteFileAtomically(file, "first"));
  EXPECT_EQ(ReadBytes(file), "first");

  ASSERT_TRUE(core::WriteFileAtomically(file, "secret", fs::perms::owner_read | fs::perms::owner_write));
  EXPECT_EQ(ReadBytes(file), "secret");
  EXPECT_EQ(ModeOf(file), 0600u);

  // Without explicit permissions a replaced file keeps those it had.
  ASSERT_TRUE(core::WriteFileAtomically(file, "again"));
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(FileCount(folder.path()), 1u);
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

TEST(FileUtil, FailureReportGoesToTheHandler) {
  std::string seen;
  core::SetFileFailureHandler([&](const std::string& message) { seen = message; });
  core::ReportFileFailure("Cannot write");
  core::SetFileFailureHandler(nullptr);
  EXPECT_EQ(seen, "Cannot write");
}

TEST(FileUtil, SafeFolderNames) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"JSMITH", "JSMITH"},        {"j.smith", "jsmith"},  {"..", "x2e2e"},
      {"../../etc", "etc"},        {"a/b\\c:d", "abcd"},   {"mary_ann-2", "mary_ann-2"},
      {"", ""},                    {"\xC3\xA9", "xc3a9"},  {"  ", "x2020"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::SafeFolderName(c.text), c.expected);
  }
}

}  // namespace
