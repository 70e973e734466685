#include "files/pending_saves.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/sample_records.h"
#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

core::PendingSaveRecord Entry(std::int32_t student, std::string text, std::int32_t status = 0) {
  return core_test::SamplePendingSave(student, std::move(text), status);
}

class PendingSavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    core::PendingSaveList.Clear();
    core::ParagraphStatusList.Clear();
    core::SetFileFailureHandler([this](const std::string& message) { reports_.push_back(message); });
  }
  void TearDown() override {
    core::SetFileFailureHandler(nullptr);
    core::FailNthFileWriteForTesting(0);
  }
  fs::path Stack() const { return core::AccountFolder / "istack.txt"; }
  fs::path Backup() const { return core::AccountFolder / "istack.bak"; }

  TempFolder data_;
  std::vector<std::string> reports_;
};

TEST_F(PendingSavesTest, StoresTheExactStackAndReadsItBack) {
  core::PendingSaveList.Add(Entry(3456, "He works well."));
  core::PendingSaveList.Add(Entry(3457, "£5 \"quoted\" = fine"));
  EXPECT_EQ(core::StorePendingSaves(), 2);

  const std::string first_group =
      "[1]\r\n"
      "id = 501\r\nuser = 7\r\nreport = 12\r\nstudent = 3456\r\nsubject = 78\r\nstate = 2\r\n"
      "assessment = 3\r\nassesstext = R29vZA\r\nwords = 4\r\ntext = SGUgd29ya3Mgd2VsbC4\r\n"
      "grade = Qg\r\noriginal = YWJj\r\nograde = \r\nscaler = 1\r\noscaler = 0\r\n"
      "checksum = 891568578\r\ndate = 1724773680\r\nstatus = 0\r\n"
      "updated = 2024-08-27 15:48:00\r\ninvalid = 0\r\n";
  const std::string bytes = ReadBytes(Stack());
  const std::string head = "\xEF\xBB\xBF\r\nversion = 2\r\n";
  ASSERT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_EQ(bytes.substr(head.size(), first_group.size()), first_group);
  // An empty line before the second group.
  EXPECT_EQ(bytes.substr(head.size() + first_group.size(), 7), "\r\n[2]\r\n");
  // The end line: the number of groups and the CRC-32 of everything before it.
  const std::size_t end = bytes.rfind("end = 2 ");
  ASSERT_NE(end, std::string::npos);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x",
                static_cast<unsigned>(core::BufferChecksum(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), end})));
  EXPECT_EQ(bytes.substr(end), "end = 2 " + std::string(crc) + "\r\n");

  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 2u);
  const core::PendingSaveRecord& a = core::PendingSaveList[0];
  const core::PendingSaveRecord expected = Entry(3456, "He works well.");
  EXPECT_EQ(a.id, expected.id);
  EXPECT_EQ(a.text, expected.text);
  EXPECT_EQ(a.assesstext, expected.assesstext);
  EXPECT_EQ(a.original, expected.original);
  EXPECT_EQ(a.date, expected.date);
  EXPECT_EQ(a.updated, expected.updated);
  EXPECT_EQ(a.scaler, 1);
  EXPECT_EQ(a.document, 0);
  EXPECT_EQ(a.retry, 0);
  EXPECT_EQ(core::PendingSaveList[1].text, "£5 \"quoted\" = fine");
}

// The text of a send whose answer never came is kept, after the keys of
// earlier stacks, only for the entries that have one: an empty text sent is
// told from none, and a stack without the key reads as none.
TEST_F(PendingSavesTest, TheTextOfASendWithoutAnAnswerIsKeptWhereThereIsOne) {
  const struct {
    std::optional<std::string> sent;
    const char* line;  // the line after "invalid", "" for none
  } cases[] = {{std::nullopt, ""}, {"", "sent = \r\n"}, {"Sent once.", "sent = U2VudCBvbmNlLg\r\n"}};
  for (const auto& c : cases) {
    core::PendingSaveRecord entry = Entry(3456, "He works well.");
    entry.sent = c.sent;
    core::PendingSaveList.Add(entry);
  }
  EXPECT_EQ(core::StorePendingSaves(), 3);
  const std::string bytes = ReadBytes(Stack());
  for (int group = 1; group <= 3; ++group) {
    const std::size_t at = bytes.find("invalid = 0\r\n", bytes.find("[" + std::to_string(group) + "]"));
    ASSERT_NE(at, std::string::npos);
    // Then the empty line before the next group, or the end line.
    const std::string after = bytes.substr(at + 13, std::strlen(cases[group - 1].line) + 2);
    EXPECT_EQ(after, cases[group - 1].line + std::string(group < 3 ? "\r\n" : "en")) << group;
  }
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(core::PendingSaveList[i].sent, cases[i].sent) << i;

  // A sent text that does not decode leaves its entry out, as any other text does.
  WriteBytes(Stack(), "[1]\r\nuser = 7\r\ntext = YWJj\r\nsent = %%%\r\n");
  core::LoadPendingSaves();
  EXPECT_TRUE(core::PendingSaveList.empty());
  ASSERT_EQ(reports_.size(), 1u);
}

TEST_F(PendingSavesTest, FailedEntryIsStoredAsNotSaved) {
  core::PendingSaveList.Add(Entry(3456, "x", 1));
  EXPECT_EQ(core::StorePendingSaves(), 1);
  EXPECT_EQ(core::PendingSaveList[0].status, 0);
  EXPECT_NE(ReadBytes(Stack()).find("[1]\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes(Stack()).find("status = 0\r\n"), std::string::npos);
}

TEST_F(PendingSavesTest, EntriesWithoutUserOrAlreadySavedAreLeftOut) {
  auto no_user = Entry(1, "a");
  no_user.user = 0;
  core::PendingSaveList.Add(no_user);
  core::PendingSaveList.Add(Entry(2, "b", 2));
  core::PendingSaveList.Add(Entry(3, "c"));
  EXPECT_EQ(core::StorePendingSaves(), 1);
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].student, 3);
  EXPECT_EQ(ReadBytes(Stack()).find("[2]"), std::string::npos);
}

TEST_F(PendingSavesTest, EmptyListStoresAnEmptyStackAndLoadsAsEmpty) {
  EXPECT_EQ(core::StorePendingSaves(), 0);
  const std::string bytes = ReadBytes(Stack());
  EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF\r\nversion = 2\r\nend = 0 ")) << bytes;
  EXPECT_EQ(bytes.find('['), std::string::npos);
  core::PendingSaveList.Add(Entry(1, "stale"));
  core::LoadPendingSaves();
  EXPECT_TRUE(core::PendingSaveList.empty());
}

TEST_F(PendingSavesTest, MissingStackLeavesTheListAsItWas) {
  core::PendingSaveList.Add(Entry(1, "in memory"));
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  WriteBytes(Stack(), "");
  core::LoadPendingSaves();
  EXPECT_EQ(core::PendingSaveList.size(), 1u);
}

TEST_F(PendingSavesTest, MissingKeysReadAsDefaultsAndChecksumOfOriginal) {
  WriteBytes(Stack(),
             "\xEF\xBB\xBF\r\n[1]\r\nuser = 7\r\noriginal = YWJj\r\n\r\n[x]\r\n\r\n[3]\r\nunknown = 1\r\n");
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 3u);
  EXPECT_EQ(core::PendingSaveList[0].checksum, core::TextChecksum("abc"));
  EXPECT_EQ(core::PendingSaveList[0].original, "abc");
  EXPECT_EQ(core::PendingSaveList[1].checksum, 0);  // empty original
  EXPECT_EQ(core::PendingSaveList[2].user, 0);
  EXPECT_EQ(core::PendingSaveList[2].text, "");
}

TEST_F(PendingSavesTest, QueuedStateReachesTheMatchingStatusRecordOnly) {
  core::ParagraphStatusRecord other;
  other.report_id = 12;
  other.student_id = 3456;
  other.subject_id = 79;
  core::ParagraphStatusList.Add(other);
  core::ParagraphStatusRecord match = other;
  match.subject_id = 78;
  core::ParagraphStatusList.Add(match);

  core::PendingSaveList.Add(Entry(3456, "text"));
  core::PendingSaveList.Add(Entry(9999, "no status record"));
  core::StorePendingSaves();
  core::LoadPendingSaves();
  ASSERT_EQ(core::ParagraphStatusList.size(), 2u);  // none added
  EXPECT_EQ(core::ParagraphStatusList[0].state_id, 0);
  EXPECT_EQ(core::ParagraphStatusList[1].state_id, 2);
  EXPECT_EQ(core::ParagraphStatusList[1].words, 4);
  EXPECT_EQ(core::ParagraphStatusList[1].assessment_id, 3);
  EXPECT_EQ(core::ParagraphStatusList[1].assesstext, "Good");
}

TEST_F(PendingSavesTest, BackupHoldsThePreviousStack) {
  core::PendingSaveList.Add(Entry(1, "first"));
  core::StorePendingSaves();
  const std::string first = ReadBytes(Stack());
  EXPECT_FALSE(fs::exists(Backup()));
  core::PendingSaveList.Add(Entry(2, "second"));
  core::StorePendingSaves();
  EXPECT_EQ(ReadBytes(Backup()), first);
  EXPECT_NE(ReadBytes(Stack()), first);
}

TEST_F(PendingSavesTest, KilledWriteLeavesThePreviousStackReadable) {
  core::PendingSaveList.Add(Entry(1, "saved before"));
  core::StorePendingSaves();
  const std::string before = ReadBytes(Stack());

  core::PendingSaveList.Add(Entry(2, "new change"));
  core::FailNthFileWriteForTesting(2);  // the backup copy works, the stack write dies
  core::StorePendingSaves();
  EXPECT_EQ(ReadBytes(Stack()), before);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("istack.txt"), std::string::npos);

  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "saved before");
}

TEST_F(PendingSavesTest, DamagedOrMissingStackFallsBackToTheBackup) {
  core::PendingSaveList.Add(Entry(1, "older"));
  core::StorePendingSaves();
  core::PendingSaveList.Add(Entry(2, "newer"));
  core::StorePendingSaves();  // istack.bak now holds "older" alone

  // A stack cut to zero bytes by a crash: the backup is read, and the next
  // store does not copy the damaged stack over it.
  WriteBytes(Stack(), std::string(300, '\0'));
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "older");
  const std::string backup = ReadBytes(Backup());
  core::StorePendingSaves();
  EXPECT_EQ(ReadBytes(Backup()), backup);

  fs::remove(Stack());
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "older");
}

TEST_F(PendingSavesTest, EntryWithUndecodableTextIsNotLoaded) {
  WriteBytes(Stack(),
             "\xEF\xBB\xBF\r\n[1]\r\nuser = 7\r\ntext = YWJj\r\n\r\n[2]\r\nuser = 7\r\ntext = %%%%\r\n");
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "abc");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("1 unsent report text"), std::string::npos);
}

// A stack as the reader finds it, for the tables below.
core::PendingSavesFile::State StateOf(std::string_view bytes) { return core::ReadPendingSavesFile(bytes).state; }

TEST_F(PendingSavesTest, EveryCutOfAStackIsToldFromTheWholeStack) {
  core::PendingSaveList.Add(Entry(1, "The first text of the stack."));
  core::PendingSaveList.Add(Entry(2, "The second text, which the cut may shorten."));
  core::StorePendingSaves();
  const std::string bytes = ReadBytes(Stack());
  ASSERT_EQ(StateOf(bytes), core::PendingSavesFile::State::kWhole);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // Only the byte-order mark and a line end left: the empty stack of an earlier version.
    if (size == 4 || size == 5) continue;
    const core::PendingSavesFile cut = core::ReadPendingSavesFile(bytes.substr(0, size));
    ASSERT_NE(cut.state, core::PendingSavesFile::State::kWhole) << size;
    for (const core::PendingSaveRecord& e : cut.entries) {
      EXPECT_EQ(e.text, core::PendingSaveList[static_cast<std::size_t>(e.student - 1)].text) << size;
    }
  }
  std::string flipped = bytes;
  flipped[bytes.find("text = ") + 9] ^= 1;
  EXPECT_EQ(StateOf(flipped), core::PendingSavesFile::State::kDamaged);
}

TEST_F(PendingSavesTest, StacksOfAnEarlierVersionAreReadWhenTheirLastLineIsWhole) {
  using State = core::PendingSavesFile::State;
  const std::string group = "[1]\r\nuser = 7\r\ntext = YWJj\r\n";
  const std::pair<std::string, State> cases[] = {
      {"\xEF\xBB\xBF\r\n" + group, State::kWhole},
      {"\xEF\xBB\xBF\r\n" + group + "\r\n[2]\r\nuser = 7\r\ntext = ZGVm\r\n", State::kWhole},
      {"\xEF\xBB\xBF\r\n", State::kWhole},
      {"\xEF\xBB\xBF\r\n" + group.substr(0, group.size() - 2), State::kCut},  // the text's line cut
      {"\xEF\xBB\xBF\r\nversion = 2\r\n" + group, State::kCut},               // this version's, without its end
      {"", State::kDamaged},
      {std::string(40, '\0'), State::kDamaged},
  };
  for (const auto& [bytes, state] : cases) EXPECT_EQ(StateOf(bytes), state) << bytes;
  WriteBytes(Stack(), cases[1].first);
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 2u);
  EXPECT_EQ(core::PendingSaveList[1].text, "def");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(PendingSavesTest, ACutStackKeepsItsWholeEntriesTakesTheRestFromTheBackupAndNeverReplacesIt) {
  core::PendingSaveList.Add(Entry(3, "Third, as stored before."));
  core::StorePendingSaves();
  core::PendingSaveList.Clear();
  core::PendingSaveList.Add(Entry(1, "First, complete."));
  core::PendingSaveList.Add(Entry(2, "Second, complete."));
  core::PendingSaveList.Add(Entry(3, "Third, changed since and cut by a crash."));
  core::StorePendingSaves();
  const std::string backup = ReadBytes(Backup());

  // Cut on a four-character boundary of the last text: its start still decodes.
  const std::string bytes = ReadBytes(Stack());
  const std::size_t third = bytes.rfind("text = ") + 7;
  WriteBytes(Stack(), bytes.substr(0, third + 8));
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 3u);
  EXPECT_EQ(core::PendingSaveList[0].text, "First, complete.");
  EXPECT_EQ(core::PendingSaveList[1].text, "Second, complete.");
  EXPECT_EQ(core::PendingSaveList[2].text, "Third, as stored before.");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("is damaged"), std::string::npos) << reports_[0];

  core::StorePendingSaves();
  EXPECT_EQ(ReadBytes(Backup()), backup);
  EXPECT_EQ(StateOf(ReadBytes(Stack())), core::PendingSavesFile::State::kWhole);
}

}  // namespace
