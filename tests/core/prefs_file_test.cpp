/*
 * Checks the settings file format in both directions: values set in memory are compared with the
 * exact bytes of Serialise, and hand-made bytes go through Parse or Load and are asked for by
 * group and key. The group name "" stands for the keys above the first group. Group and key names
 * are found in either letter case, and a lookup that finds nothing usable gives the caller's
 * default. Only the load and save tests touch the disk.
 */
#include "core/prefs_file.h"

#include <gtest/gtest.h>

#include "core/temp_folder.h"

namespace {

using core::PrefsFile;
using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;

TEST(PrefsFile, WritesBomEmptyLineGroupsAndCrLf) {
  PrefsFile file;
  file.SetNumber("", "Top", -3);
  file.SetText("First", "name", "Ann Smith");
  file.SetNumber("First", "count", 12);
  // An empty value still writes its key, with the blank after the equals sign.
  file.SetText("Second", "empty", "");

  EXPECT_EQ(file.Serialise(false),
            "\xEF\xBB\xBF\r\n"
            "Top = -3\r\n"
            "[First]\r\n"
            "name = Ann Smith\r\n"
            "count = 12\r\n"
            "[Second]\r\n"
            "empty = \r\n");
  // With the separator option: an empty line before every group but the first.
  EXPECT_EQ(file.Serialise(true),
            "\xEF\xBB\xBF\r\n"
            "Top = -3\r\n"
            "[First]\r\n"
            "name = Ann Smith\r\n"
            "count = 12\r\n"
            "\r\n"
            "[Second]\r\n"
            "empty = \r\n");
  // An empty file is still five bytes: the three of the byte-order mark, then CR and LF.
  EXPECT_EQ(PrefsFile().Serialise(true), "\xEF\xBB\xBF\r\n");
}

TEST(PrefsFile, SaveAndLoadRoundTrip) {
  TempFolder folder;
  PrefsFile file;
  file.SetText("Settings", "LastSubject", "Mathématiques £ €");
  file.SetNumber("Settings", "AutoSave", 0);
  ASSERT_TRUE(file.Save(folder / "p.txt", true));
  // Save must write what Serialise gives and nothing else, so the other tests can check bytes
  // without a disk.
  EXPECT_EQ(ReadBytes(folder / "p.txt"), file.Serialise(true));

  PrefsFile::Status status;
  PrefsFile loaded = PrefsFile::Load(folder / "p.txt", &status);
  EXPECT_EQ(status, PrefsFile::Status::kLoaded);
  EXPECT_EQ(loaded.Text("settings", "lastsubject"), "Mathématiques £ €");
  // The default of 3 is given to show that a stored 0 is not mistaken for a missing number.
  EXPECT_EQ(loaded.Number("Settings", "AutoSave", 3), 0);
  EXPECT_EQ(loaded.Serialise(true), file.Serialise(true));
}

TEST(PrefsFile, ReadsHandWrittenFiles) {
  // No byte-order mark: Windows-1252. LF line ends, no spaces around "=", blanks and indents.
  PrefsFile file = PrefsFile::Parse(
      "top=1\n"
      "\n"
      "  [ Settings ]  \n"
      "  Price=\xA3" "5 \x80" "\n"
      "Spaced   =   two words  \r"
      "not a value line\r\n"
      "[Other]\r\n"
      "Price = 7\r\n");
  EXPECT_EQ(file.Number("", "top"), 1);
  // The bytes A3 and 80 are the pound and euro signs in Windows-1252; they come out as two and
  // three bytes of UTF-8.
  EXPECT_EQ(file.Text("Settings", "price"), "\xC2\xA3" "5 \xE2\x82\xAC");
  // Blanks around the key and the value are dropped and those inside the value are kept. This line
  // also ends in a lone CR, which must end it as LF does.
  EXPECT_EQ(file.Text("SETTINGS", "Spaced"), "two words");
  EXPECT_EQ(file.Number("Other", "Price"), 7);
  EXPECT_EQ(file.Text("Missing", "Price", "none"), "none");
  // The key above the first group makes no named group, so only Settings and Other count.
  ASSERT_EQ(file.NamedGroups().size(), 2u);
  EXPECT_EQ(file.NamedGroups()[0].Name(), "Settings");
  // A line without "=" is kept as it stands.
  EXPECT_NE(file.Serialise().find("not a value line\r\n"), std::string::npos);
  // With a byte-order mark the bytes are UTF-8 as they stand.
  EXPECT_EQ(PrefsFile::Parse("\xEF\xBB\xBF\r\nk = \xC2\xA3\r\n").Text("", "k"), "\xC2\xA3");
}

TEST(PrefsFile, NumbersAndDefaults) {
  struct Case {
    const char* value;
    std::int32_t expected;
  };
  // A value is a number only as a whole: "12abc" gives the default of 99, not 12. Both ends of the
  // 32-bit range are taken, and "99999999999", which lies beyond it, gives the default instead of
  // wrapping round.
  const Case cases[] = {{"12", 12},      {"-5", -5},   {"+7", 7},          {"abc", 99},
                        {"", 99},        {"12abc", 99}, {"99999999999", 99}, {"-2147483648", INT32_MIN},
                        {"2147483647", INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PrefsFile file = PrefsFile::Parse(std::string("\xEF\xBB\xBF\r\nk = ") + c.value + "\r\n");
    EXPECT_EQ(file.Number("", "k", 99), c.expected);
  }
  EXPECT_EQ(PrefsFile().Number("", "absent", 42), 42);
}

TEST(PrefsFile, UpdatingKeepsOrderAndUnknownKeys) {
  PrefsFile file = PrefsFile::Parse(
      "\xEF\xBB\xBF\r\nReport = 1\r\nExtra = kept\r\nBody = old\r\n[G]\r\nx = 1\r\n");
  file.SetNumber("", "Report", 2);
  // Found as Body although written in lower case; the line keeps the spelling it had in the file.
  file.SetText("", "body", "new");
  // A new key joins the end of its own group, here above [G]. At the end of the file it would be
  // read back as a key of that group.
  file.SetText("", "Added", "a");
  file.SetText("G", "y", "2");
  // A group that does not exist yet is added after the last one.
  file.SetText("H", "z", "3");
  EXPECT_EQ(file.Serialise(),
            "\xEF\xBB\xBF\r\n"
            "Report = 2\r\n"
            "Extra = kept\r\n"
            "Body = new\r\n"
            "Added = a\r\n"
            "[G]\r\n"
            "x = 1\r\n"
            "y = 2\r\n"
            "[H]\r\n"
            "z = 3\r\n");
}

TEST(PrefsFile, LineBreaksInValuesCannotAddKeys) {
  PrefsFile file;
  // Written as it stands, this value would read back as a second key and a new group. CR and LF
  // each become one blank, hence the two blanks between "2024" and "Body".
  file.SetText("", "Updated", "2024\r\nBody = forged\r\n[Settings]");
  PrefsFile reread = PrefsFile::Parse(file.Serialise());
  EXPECT_FALSE(reread.Value("", "Body"));
  EXPECT_FALSE(reread.HasGroup("Settings"));
  EXPECT_EQ(reread.Text("", "Updated"), "2024  Body = forged  [Settings]");
}

TEST(PrefsFile, GroupsOfOneNameAndRemoval) {
  PrefsFile file = PrefsFile::Parse("\xEF\xBB\xBF\r\n[1]\r\na = 1\r\n[1]\r\na = 2\r\n[Searches]\r\ns0 = x\r\n");
  ASSERT_EQ(file.NamedGroups().size(), 3u);
  // Groups of one name are not merged: the list shows both, while a lookup by name meets the
  // first, whose a is 1.
  EXPECT_EQ(file.NamedGroups()[1].Number("a"), 2);
  EXPECT_EQ(file.Number("1", "a"), 1);
  file.RemoveGroup("searches");
  EXPECT_FALSE(file.HasGroup("Searches"));
  EXPECT_EQ(file.NamedGroups().size(), 2u);
  auto entries = file.Entries("1");
  // Entries takes the first group of that name only; both together would give two.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "a");
}

TEST(PrefsFile, LoadTellsMissingFromUnreadable) {
  TempFolder folder;
  PrefsFile::Status status;
  // The status lets a caller tell a first start, with no file yet, from a file that is there but
  // gave no settings.
  PrefsFile::Load(folder / "none.txt", &status);
  EXPECT_EQ(status, PrefsFile::Status::kMissing);

  // A file of zero bytes, as a crash can leave one, is not taken as settings.
  WriteBytes(folder / "zeros.txt", std::string(64, '\0'));
  PrefsFile zeros = PrefsFile::Load(folder / "zeros.txt", &status);
  EXPECT_EQ(status, PrefsFile::Status::kUnreadable);
  EXPECT_TRUE(zeros.NamedGroups().empty());

  // A folder in the file's place exists but cannot be read as a file, so it must not count as
  // missing.
  std::filesystem::create_directory(folder / "dir.txt");
  PrefsFile::Load(folder / "dir.txt", &status);
  EXPECT_EQ(status, PrefsFile::Status::kUnreadable);
}

}  // namespace
