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

// A stack's bytes followed by their end line (of one group).
std::string WithEndLine(const std::string& bytes) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x",
                static_cast<unsigned>(core::BufferChecksum(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})));
  return bytes + "end = 1 " + crc + "\r\n";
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

// The texts of sends whose answer never came are kept, after the keys of
// earlier stacks, only for the entries that have them: the newest under
// "sent" (what an earlier reader takes as the one text sent), the ones
// before it under "sent2", "sent3", ...; an empty text sent is told from
// none, and a stack without the keys reads as none.
TEST_F(PendingSavesTest, TheTextsOfSendsWithoutAnAnswerAreKeptWhereThereAreSome) {
  const struct {
    std::vector<std::string> sent;  // oldest first
    const char* lines;              // the lines after "invalid"
  } cases[] = {
      {{}, ""},
      {{""}, "sent = \r\n"},
      {{"Sent once."}, "sent = U2VudCBvbmNlLg\r\n"},
      {{"Sent once.", "Sent twice."}, "sent = U2VudCB0d2ljZS4\r\nsent2 = U2VudCBvbmNlLg\r\n"},
  };
  for (const auto& c : cases) {
    core::PendingSaveRecord entry = Entry(3456, "He works well.");
    entry.sent = c.sent;
    core::PendingSaveList.Add(entry);
  }
  EXPECT_EQ(core::StorePendingSaves(), 4);
  const std::string bytes = ReadBytes(Stack());
  for (int group = 1; group <= 4; ++group) {
    const std::size_t at = bytes.find("invalid = 0\r\n", bytes.find("[" + std::to_string(group) + "]"));
    ASSERT_NE(at, std::string::npos);
    // Then the empty line before the next group, or the end line.
    const std::string after = bytes.substr(at + 13, std::strlen(cases[group - 1].lines) + 2);
    EXPECT_EQ(after, cases[group - 1].lines + std::string(group < 4 ? "\r\n" : "en")) << group;
  }
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(core::PendingSaveList[i].sent, cases[i].sent) << i;

  // A stack as the program wrote it before, with its one "sent" text.
  WriteBytes(Stack(), WithEndLine("\xEF\xBB\xBF\r\nversion = 2\r\n[1]\r\nuser = 7\r\ntext = YWJj\r\n"
                                  "sent = U2VudCBvbmNlLg\r\n"));
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].sent, std::vector<std::string>{"Sent once."});

  // A sent text that does not decode leaves its entry out, as any other text does.
  for (const char* sentLines : {"sent = %%%\r\n", "sent = YWJj\r\nsent2 = %%%\r\n"}) {
    reports_.clear();
    WriteBytes(Stack(), "[1]\r\nuser = 7\r\ntext = YWJj\r\n" + std::string(sentLines));
    core::LoadPendingSaves();
    EXPECT_TRUE(core::PendingSaveList.empty()) << sentLines;
    EXPECT_EQ(reports_.size(), 1u) << sentLines;
  }
}

// An entry keeps sixteen texts sent without an answer: the first one (the
// text the server may hold: the later sends of a run are refused once it
// holds it) and the newest fifteen. A text sent again becomes the newest
// once more; the first sent again also stays first. So in memory, in the
// stack and in the journal's notes alike.
TEST_F(PendingSavesTest, AnEntryKeepsTheFirstAndTheNewestTextsSentWithoutAnAnswer) {
  const auto texts = [](std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back("Text " + std::to_string(n));
    return out;
  };
  core::PendingSaveRecord entry = Entry(3456, "He works well.");
  for (int n = 1; n <= 3; ++n) core::AddSentText(entry.sent, "Text " + std::to_string(n));
  core::AddSentText(entry.sent, "Text 2");
  EXPECT_EQ(entry.sent, texts({1, 3, 2}));
  core::AddSentText(entry.sent, "Text 1");
  EXPECT_EQ(entry.sent, texts({1, 3, 2, 1}));
  for (int n = 4; n <= 17; ++n) core::AddSentText(entry.sent, "Text " + std::to_string(n));
  ASSERT_EQ(entry.sent.size(), core::kSentTextsKept);
  EXPECT_EQ(entry.sent, texts({1, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  const std::vector<std::string> kept = entry.sent;

  core::PendingSaveList.Add(entry);
  core::StorePendingSaves();
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].sent, kept);

  // Two more sends noted in the journal: the next start holds the first and
  // the newest fifteen.
  for (const char* text : {"Text 18", "Text 3"}) {
    core::AddSentText(core::PendingSaveList[0].sent, text);
    ASSERT_TRUE(core::NotePendingSaveSent(core::PendingSaveList[0]));
  }
  const std::vector<std::string> noted = core::PendingSaveList[0].sent;
  EXPECT_EQ(noted, texts({1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 3}));
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].sent, noted);
  EXPECT_TRUE(reports_.empty()) << reports_.front();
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


// --- The journal beside the stack ---------------------------------------------

// A journal line: <what>, a blank, its check and CR LF.
std::string JournalLine(std::string_view what) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x",
                static_cast<unsigned>(core::BufferChecksum(
                    {reinterpret_cast<const std::uint8_t*>(what.data()), what.size()})));
  return std::string(what) + " " + crc + "\r\n";
}

TEST_F(PendingSavesTest, AJournalIsReadUpToACutLastLineOrUpToADamagedLine) {
  using State = core::PendingSavesJournal::State;
  const std::string head = JournalLine("stack 0123abcd");
  const std::string sent = JournalLine("sent 2 U2VudCBvbmNlLg");  // "Sent once."
  const std::string left = JournalLine("left 1");
  std::string badCheck = left;
  badCheck[badCheck.size() - 3] = badCheck[badCheck.size() - 3] == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string bytes;
    State state;
    std::size_t changes;
  } cases[] = {
      {"whole", head + sent + left, State::kWhole, 2},
      {"only its first line", head, State::kWhole, 0},
      {"a line of a later kind passed over", head + JournalLine("later 3") + left, State::kWhole, 1},
      {"last line without its end", head + sent + left.substr(0, left.size() - 2), State::kCut, 1},
      {"last line cut in its check", head + sent + left.substr(0, left.size() - 6), State::kCut, 1},
      {"last line cut in its line end", head + sent + left.substr(0, left.size() - 1), State::kCut, 1},
      {"zeros after the last line", head + sent + std::string(16, '\0'), State::kCut, 1},
      // An append cut short never ends with a line end: a whole line that fails its check is damage.
      {"last line with a wrong check", head + sent + badCheck, State::kDamaged, 1},
      {"a line before the last with a wrong check", head + badCheck + sent, State::kDamaged, 0},
      {"a sent text that does not decode", head + JournalLine("sent 2 %%%") + left, State::kDamaged, 0},
      {"group 0", head + JournalLine("left 0"), State::kDamaged, 0},
      {"a group of ten digits", head + JournalLine("left 1234567890"), State::kDamaged, 0},
      {"no first line", sent + left, State::kDamaged, 0},
      {"empty", "", State::kDamaged, 0},
      {"NUL bytes", std::string(64, '\0'), State::kDamaged, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const core::PendingSavesJournal journal = core::ReadPendingSavesJournal(c.bytes);
    EXPECT_EQ(journal.state, c.state);
    ASSERT_EQ(journal.changes.size(), c.changes);
    if (c.bytes.starts_with(head)) EXPECT_EQ(journal.stackCheck, 0x0123abcdu);
  }
  const core::PendingSavesJournal whole = core::ReadPendingSavesJournal(cases[0].bytes);
  EXPECT_EQ(whole.changes[0].group, 2);
  EXPECT_FALSE(whole.changes[0].left);
  EXPECT_EQ(whole.changes[0].sent, "Sent once.");
  EXPECT_EQ(whole.changes[1].group, 1);
  EXPECT_TRUE(whole.changes[1].left);
  EXPECT_FALSE(core::ReadPendingSavesJournal(sent).stackCheck);
}

// Notes go to the journal, owner-only, and leave the stack as it is; the
// next start folds them in, writes the stack whole and removes the journal.
TEST_F(PendingSavesTest, TheNextStartFoldsTheJournalIntoTheStack) {
  for (int student = 1; student <= 3; ++student) core::PendingSaveList.Add(Entry(student, "Text " + std::to_string(student)));
  core::StorePendingSaves();
  const std::string stack = ReadBytes(Stack());
  core::PendingSaveList[1].sent = {"Sent, no answer yet."};
  ASSERT_TRUE(core::NotePendingSaveSent(core::PendingSaveList[1]));
  ASSERT_TRUE(core::NotePendingSaveLeft(core::PendingSaveList[0].stackGroup));
  ASSERT_TRUE(core::NotePendingSaveLeft(core::PendingSaveList[2].stackGroup));
  EXPECT_EQ(ReadBytes(Stack()), stack);
  ASSERT_TRUE(fs::exists(core::PendingSavesJournalPath()));
  EXPECT_EQ(fs::status(core::PendingSavesJournalPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].student, 2);
  EXPECT_EQ(core::PendingSaveList[0].sent, std::vector<std::string>{"Sent, no answer yet."});
  EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));
  const core::PendingSavesFile folded = core::ReadPendingSavesFile(ReadBytes(Stack()));
  EXPECT_EQ(folded.state, core::PendingSavesFile::State::kWhole);
  ASSERT_EQ(folded.entries.size(), 1u);
  EXPECT_EQ(folded.entries[0].sent, std::vector<std::string>{"Sent, no answer yet."});
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// A confirmation whose wait for the disk is put off (it runs while the next
// text is sent) is in the journal at once, ahead of the lines written after
// it, for the next start as for any reader. A stack written whole meanwhile
// holds it, and nothing is left to wait for. A note that cannot be written
// is refused, and so is every later one.
TEST_F(PendingSavesTest, AConfirmationFlushedLaterIsInTheJournalAtOnce) {
  for (int student = 1; student <= 4; ++student) core::PendingSaveList.Add(Entry(student, "Text " + std::to_string(student)));
  core::StorePendingSaves();
  ASSERT_TRUE(core::NotePendingSaveLeft(core::PendingSaveList[0].stackGroup, /*flushLater=*/true));
  core::PendingSaveList[1].sent = {"On its way."};
  ASSERT_TRUE(core::NotePendingSaveSent(core::PendingSaveList[1]));
  const core::PendingSavesJournal journal = core::ReadPendingSavesJournal(ReadBytes(core::PendingSavesJournalPath()));
  EXPECT_EQ(journal.state, core::PendingSavesJournal::State::kWhole);
  ASSERT_EQ(journal.changes.size(), 2u);
  EXPECT_TRUE(journal.changes[0].left);
  EXPECT_EQ(journal.changes[0].group, 1);
  EXPECT_FALSE(journal.changes[1].left);
  EXPECT_EQ(journal.changes[1].sent, "On its way.");
  EXPECT_TRUE(core::FlushPendingSaveNotes());
  EXPECT_TRUE(core::FlushPendingSaveNotes());  // nothing waits

  ASSERT_TRUE(core::NotePendingSaveLeft(core::PendingSaveList[2].stackGroup, /*flushLater=*/true));
  core::PendingSaveList.Remove(2);
  core::PendingSaveList.Remove(0);
  core::StorePendingSaves();
  EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));
  EXPECT_TRUE(core::FlushPendingSaveNotes());

  ASSERT_TRUE(core::NotePendingSaveLeft(core::PendingSaveList[1].stackGroup, /*flushLater=*/true));
  core::FailNthFileWriteForTesting(1);
  EXPECT_FALSE(core::NotePendingSaveLeft(core::PendingSaveList[0].stackGroup, /*flushLater=*/true));
  EXPECT_FALSE(core::NotePendingSaveSent(core::PendingSaveList[0]));

  // The next start takes every whole line: the fourth text left, the second stays.
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].student, 2);
  EXPECT_EQ(core::PendingSaveList[0].sent, std::vector<std::string>{"On its way."});
}

// A journal whose last line was cut by the program's end is taken up to
// that line without a word: the cut note was the one in flight. Damage
// before it, a whole line that fails its check or a damaged first line is
// reported, and nothing past it is taken.
TEST_F(PendingSavesTest, AJournalCutShortOrOfAnotherStackIsNotTakenPastItsDamage) {
  for (int student = 1; student <= 3; ++student) core::PendingSaveList.Add(Entry(student, "Text " + std::to_string(student)));
  core::StorePendingSaves();
  const std::string stack = ReadBytes(Stack());
  const std::string check = stack.substr(stack.size() - 10, 8);
  const struct {
    const char* name;
    std::string journal;
    std::size_t left;  // entries loaded
    bool reported;
  } cases[] = {
      // The write of the third line was cut by the program's end: the second text is sent again.
      {"cut", JournalLine("stack " + check) + JournalLine("left 1") + JournalLine("left 2").substr(0, 5), 2, false},
      {"damaged", JournalLine("stack " + check) + JournalLine("left 1") + "left 2 00000000\r\n" + JournalLine("left 3"),
       2, true},
      // A stack written whole whose journal could not be removed: its lines are in the stack already.
      {"of another stack", JournalLine("stack 00000000") + JournalLine("left 1"), 3, false},
      {"damaged first line", "stack " + check + " 00000000\r\n" + JournalLine("left 1"), 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Stack(), stack);
    WriteBytes(core::PendingSavesJournalPath(), c.journal);
    reports_.clear();
    core::PendingSaveList.Clear();
    core::LoadPendingSaves();
    EXPECT_EQ(core::PendingSaveList.size(), c.left);
    EXPECT_EQ(reports_.size(), c.reported ? 1u : 0u);
    EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));
  }
}

// A note that cannot be written is refused, and so is every later one until
// the stack is written whole again: a journal with a torn line in its middle
// would lose what follows.
TEST_F(PendingSavesTest, AFailedNoteLeavesTheStackToBeWrittenWhole) {
  for (int student = 1; student <= 3; ++student) core::PendingSaveList.Add(Entry(student, "Text " + std::to_string(student)));
  core::StorePendingSaves();
  ASSERT_TRUE(core::NotePendingSaveLeft(1));
  core::FailNthFileWriteForTesting(1);
  EXPECT_FALSE(core::NotePendingSaveLeft(2));
  EXPECT_FALSE(core::NotePendingSaveLeft(3));
  core::PendingSaveList.Remove(0);
  core::PendingSaveList.Remove(0);
  core::StorePendingSaves();
  EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));
  EXPECT_TRUE(core::NotePendingSaveLeft(1));
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  EXPECT_TRUE(core::PendingSaveList.empty());
  // An entry not in the stack on disk has no line of its own.
  core::PendingSaveList.Add(Entry(4, "Not stored yet."));
  EXPECT_FALSE(core::NotePendingSaveLeft(core::PendingSaveList[0].stackGroup));
}

}  // namespace
