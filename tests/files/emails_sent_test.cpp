/*
 * Checks how the record of emailed reports is parsed, stored and recovered. The first two tests
 * pass strings straight to the reader and writer; the others go through a fixture that points the
 * global data folders at a temporary folder, so load and store work on real files there. A store
 * writes the record and then a backup with the same bytes, and a load falls back on that backup
 * when the record is damaged or gone. The folder settings, the failure handler and the
 * write-failure counter are global, so the fixture sets them up before each test and undoes the
 * last two afterwards.
 */
#include "files/emails_sent.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/temp_folder.h"
#include "core/test_seed.h"

namespace {

using namespace std::string_literals;
using core::EmailSentState;
using core::EmailsSentMap;
using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

constexpr EmailSentState kSent = EmailSentState::kSent;
constexpr EmailSentState kNotKnown = EmailSentState::kNotKnown;

// Records as the reader finds them: whole or not, what it takes, and how
// many lines it passes over.
TEST(EmailsSentFileTest, ReadsWhatItCanAndTellsAWholeRecord) {
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
    EmailsSentMap sends;
    // Lines ignored as unreadable. They do not by themselves make a record damaged: "odd lines
    // passed over" passes over 9 and is still whole.
    int passedOver;
  };
  // The number on the end line counts the lines before it, good or bad: "odd lines passed over"
  // has 2 readable and 9 unreadable lines, hence "end 11". That case needs the s suffix, since a
  // plain literal would stop at its embedded NUL. In "wrong numbers passed over" the first number
  // may be 0 but the second may not, and both stop at 2147483647.
  const Case cases[] = {
      {"as written", "3 12 sent\r\n3 14 unknown\r\nend 2\r\n", true, {{{3, 12}, kSent}, {{3, 14}, kNotKnown}}, 0},
      {"empty record", "end 0\r\n", true, {}, 0},
      {"no bytes", "", false, {}, 0},
      {"cut before the end line", "3 12 sent\r\n3 14 unknown\r\n", false, {{{3, 12}, kSent}, {{3, 14}, kNotKnown}}, 0},
      {"cut in a line", "3 12 sent\r\n3 1", false, {{{3, 12}, kSent}}, 1},
      {"cut in the end line", "3 12 sent\r\nend 1", false, {{{3, 12}, kSent}}, 1},
      {"a line lost", "3 12 sent\r\nend 2\r\n", false, {{{3, 12}, kSent}}, 0},
      {"lines after the end line", "end 0\r\n3 12 sent\r\n", false, {{{3, 12}, kSent}}, 1},
      {"odd lines passed over",
       "3 12 sent\r\n\r\n3 12\r\nx 4 sent\r\n3 4 SENT\r\n3 4 sent \r\n 3 4 sent\r\n3  4 sent\r\n[1]\r\n"
       "3 4 sent\0\r\n3 15 unknown\r\nend 11\r\n"s,
       true, {{{3, 12}, kSent}, {{3, 15}, kNotKnown}}, 9},
      {"wrong numbers passed over",
       "0 4 sent\r\n3 0 sent\r\n-3 4 sent\r\n+3 4 sent\r\n3 2147483648 sent\r\n3 99999999999 sent\r\n"
       "3 0x10 sent\r\n2147483647 2147483647 sent\r\nend 8\r\n",
       true, {{{0, 4}, kSent}, {{2147483647, 2147483647}, kSent}}, 6},
      {"a wrong count", "3 12 sent\r\nend 01x\r\n", false, {{{3, 12}, kSent}}, 0},
      {"a count too large", "3 12 sent\r\nend 99999999999\r\n", false, {{{3, 12}, kSent}}, 0},
      {"LF alone", "3 12 sent\nend 1\n", false, {{{3, 12}, kSent}}, 1},
      {"sent wins over not known", "3 12 unknown\r\n3 12 sent\r\n3 12 unknown\r\nend 3\r\n", true,
       {{{3, 12}, kSent}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::EmailsSentFile read = core::ReadEmailsSentFile(c.bytes);
    EXPECT_EQ(read.whole, c.whole);
    EXPECT_EQ(read.sends, c.sends);
    EXPECT_EQ(read.passedOver, c.passedOver);
  }
  // A record beyond the limit is not read.
  std::string large;
  while (large.size() <= core::kEmailsSentFileLimit) large += "3 12 sent\r\n";
  // The repeated line is valid and would give one entry if it were read, so an empty map shows
  // that the size check stops the reader before any line is taken.
  EXPECT_TRUE(core::ReadEmailsSentFile(large).sends.empty());
}

TEST(EmailsSentFileTest, AWrittenRecordReadsBackWholeAndEveryCutOfItIsTold) {
  const EmailsSentMap sends = {{{3, 12}, kSent}, {{3, 14}, kNotKnown}, {{4, 12}, kSent}};
  const std::string text = core::EmailsSentFileText(sends);
  const core::EmailsSentFile read = core::ReadEmailsSentFile(text);
  EXPECT_TRUE(read.whole);
  EXPECT_EQ(read.sends, sends);
  // Starts at the empty string and ends one byte short of the full text, so even a missing final
  // line feed has to make the record count as not whole.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(core::ReadEmailsSentFile(text.substr(0, cut)).whole) << cut;
  }
}

class EmailsSentRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    // Must follow the data folder call and precede the use of AccountFolder, which takes its value
    // from these settings.
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    fs::create_directories(core::AccountFolder);
    core::SetFileFailureHandler([this](const std::string& message) { reports_.push_back(message); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    core::SetFileFailureHandler(nullptr);
    core::FailNthFileWriteForTesting(0);
  }
  // Built on each call, because AccountFolder gets its value for the test only in SetUp.
  static fs::path Record() { return core::AccountFolder / "emailed.txt"; }
  static fs::path Backup() { return core::AccountFolder / "emailed.bak"; }

  TempFolder data_;
  std::vector<std::string> reports_;
};

TEST_F(EmailsSentRecordTest, NoRecordIsNothingSent) {
  EXPECT_TRUE(core::LoadEmailsSent().empty());
  EXPECT_TRUE(reports_.empty());
}

TEST_F(EmailsSentRecordTest, StoredOwnerOnlyWithACopyAsBackup) {
  const EmailsSentMap first = {{{3, 12}, kSent}};
  const EmailsSentMap second = {{{3, 12}, kSent}, {{3, 14}, kNotKnown}};
  EXPECT_EQ(core::StoreEmailsSent(first), "");
  // The backup already equals the record after the first store: it is a copy of the newest state,
  // not the state before it.
  EXPECT_EQ(ReadBytes(Backup()), core::EmailsSentFileText(first));
  EXPECT_EQ(core::StoreEmailsSent(second), "");
  EXPECT_EQ(ReadBytes(Backup()), core::EmailsSentFileText(second));
  EXPECT_EQ(ReadBytes(Record()), core::EmailsSentFileText(second));
  for (const fs::path& file : {Record(), Backup()}) {
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(core::LoadEmailsSent(), second);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(EmailsSentRecordTest, ADamagedOrMissingRecordIsReadWithItsBackup) {
  const EmailsSentMap stored = {{{3, 12}, kSent}, {{3, 13}, kNotKnown}, {{3, 14}, kSent}};
  core::StoreEmailsSent({{{3, 12}, kSent}, {{3, 13}, kNotKnown}});
  core::StoreEmailsSent(stored);

  // Cut short: its lines and the backup's are taken, and it is reported.
  WriteBytes(Record(), "3 12 sent\r\n3 15 sent\r\n3 13 sent\r\n3 1");
  // Pupil 13 is sent in the damaged record and not known in the backup, and sent wins. Pupil 14
  // comes from the backup alone and 15 from the record alone; the torn "3 1" adds nothing.
  const EmailsSentMap expected = {{{3, 12}, kSent}, {{3, 13}, kSent}, {{3, 14}, kSent}, {{3, 15}, kSent}};
  EXPECT_EQ(core::LoadEmailsSent(), expected);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("emailed.txt\" is damaged"), std::string::npos) << reports_[0];

  // Gone: the backup alone, without a word.
  reports_.clear();
  fs::remove(Record());
  // Pupil 13 is not known again here, so the load above merged in memory and left the backup file
  // as it was.
  EXPECT_EQ(core::LoadEmailsSent(), stored);
  EXPECT_TRUE(reports_.empty());

  // NUL bytes with a damaged backup: nothing, reported.
  WriteBytes(Record(), std::string(64, '\0'));
  WriteBytes(Backup(), "3 12 sent\r\n");
  // The backup's one line is readable, but without an end line the backup is not whole, and then
  // nothing is taken from it.
  EXPECT_TRUE(core::LoadEmailsSent().empty());
  EXPECT_EQ(reports_.size(), 1u);
}

// The mark of a message on its way is gone from the record once the server
// refused it: a record damaged after that, read with its backup, never
// brings the mark back, whichever pupil it was and however the record was
// damaged.
TEST_F(EmailsSentRecordTest, AMarkTheRecordLeftBehindNeverComesBackFromTheBackup) {
  const unsigned seed = core_test::TestSeed();
  SCOPED_TRACE(core_test::SeedTrace(seed));
  std::mt19937 draw(seed);
  EmailsSentMap sends;
  for (std::int32_t pupil = 1; pupil <= 6; ++pupil) {
    // Marked before the message goes, then settled by the server's answer.
    sends[{3, pupil}] = kNotKnown;
    // This store puts the mark into the backup too, so the second store has to replace it in both
    // files. If the backup lagged one store behind, a refused pupil 6 would come back as not
    // known.
    ASSERT_EQ(core::StoreEmailsSent(sends), "");
    switch (draw() % 3) {
      case 0: sends.erase({3, pupil}); break;
      case 1: sends[{3, pupil}] = kSent; break;
      default: break;  // the answer was lost
    }
    ASSERT_EQ(core::StoreEmailsSent(sends), "");
  }
  const std::string whole = ReadBytes(Record());
  // The cut length is the draw modulo the size, so it is always shorter than the whole record. The
  // three damages are an empty file, a cut one and one of NUL bytes.
  for (const std::string& damaged : {std::string(), whole.substr(0, draw() % whole.size()), std::string(9, '\0')}) {
    WriteBytes(Record(), damaged);
    const EmailsSentMap read = core::LoadEmailsSent();
    EXPECT_EQ(read, sends) << ::testing::PrintToString(damaged);
  }
}

TEST_F(EmailsSentRecordTest, AFailedWriteLeavesThePreviousRecordAndSaysWhy) {
  const EmailsSentMap first = {{{3, 12}, kSent}};
  core::StoreEmailsSent(first);
  // The argument counts writes from here on: a store writes the record first and its backup
  // second, so 1 hits the record and 2 the copy.
  core::FailNthFileWriteForTesting(1);  // the record's write fails
  std::string failure = core::StoreEmailsSent({{{3, 12}, kSent}, {{3, 14}, kSent}});
  EXPECT_NE(failure.find("emailed.txt\" could not be written"), std::string::npos) << failure;
  EXPECT_EQ(core::LoadEmailsSent(), first);
  // A failed record write ends the store before the backup is touched, so both files still agree
  // on the old state.
  EXPECT_EQ(ReadBytes(Backup()), core::EmailsSentFileText(first));

  core::FailNthFileWriteForTesting(2);  // the record is written, its copy fails
  failure = core::StoreEmailsSent({{{3, 12}, kSent}, {{3, 14}, kSent}});
  // rfind from position 0 tests that the message starts with this sentence. The store reports the
  // failure even though the new record is in place, as the load below shows.
  EXPECT_EQ(failure.rfind("Its backup copy could not be made.", 0), 0u) << failure;
  EXPECT_EQ(core::LoadEmailsSent(), (EmailsSentMap{{{3, 12}, kSent}, {{3, 14}, kSent}}));
}

}  // namespace
