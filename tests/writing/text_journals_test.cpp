// The undo and redo lists and their journals: what a push adds, trims and
// clears, which snapshot Undo and Redo take (the report period counts), and
// the journals across a restart.
#include "writing/text_journals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/temp_folder.h"

namespace {

using namespace writing;

// The lists, the current report period and the account folder are globals that every test here
// shares, so the fixture resets them before each test. Push and Take calls work on the lists in
// memory, while Write and Load calls carry those lists to and from the journal files. A test that
// switches CurrentReportId therefore changes what each later call counts as the same box.
class TextJournals : public ::testing::Test {
 protected:
  void SetUp() override {
    UndoList = {};
    RedoList = {};
    // The tests use 2 as the current period and switch to 1 when they need another one.
    core::CurrentReportId = 2;
    core::AccountFolder = folder_.path();
  }
  void TearDown() override {
    UndoList = {};
    RedoList = {};
    // TearDown also runs after a failed ASSERT, so a write failure armed by one test can't reach
    // the next.
    core::FailNthFileWriteForTesting(0);
  }

  // Leaves the report period out on purpose: snapshots of the same student and subject from
  // different periods are counted together.
  static std::size_t CountOf(const SnapshotList& list, std::int32_t student, std::int32_t subject) {
    std::size_t n = 0;
    for (const TextSnapshot& s : list.entries) n += s.student == student && s.subject == subject ? 1 : 0;
    return n;
  }

  // GoogleTest builds a new fixture object for each test, so each has a folder of its own, which
  // lasts until TearDown is done.
  core_test::TempFolder folder_;
};

TEST_F(TextJournals, APushAddsOnlyWhenTheBoxsNewestTextDiffers) {
  PushUndoSnapshot(1, 10, "First", 0, false);
  PushUndoSnapshot(1, 10, "First", 3, false);  // same box, same text: nothing
  EXPECT_EQ(UndoList.entries.size(), 1u);
  PushUndoSnapshot(1, 11, "First", 0, false);  // another subject
  PushUndoSnapshot(2, 10, "First", 0, false);  // another student
  EXPECT_EQ(UndoList.entries.size(), 3u);
  core::CurrentReportId = 1;  // another period: its own history
  PushUndoSnapshot(1, 10, "First", 0, false);
  EXPECT_EQ(UndoList.entries.size(), 4u);
  EXPECT_EQ(UndoList.entries.back().report, 1);
}

// The trim comes before the add and only when the list is already over SnapshotLimit, so a full
// list settles at SnapshotLimit + 1 entries. The loop pushes "Text 0" up to "Text <limit>" without
// losing any; the next push drops "Text 0" and the size stays as it was.
TEST_F(TextJournals, AFullListDropsItsOldestBeforeAdding) {
  for (int i = 0; i <= static_cast<int>(SnapshotLimit); ++i) PushUndoSnapshot(1, 10, "Text " + std::to_string(i), i, false);
  ASSERT_EQ(UndoList.entries.size(), SnapshotLimit + 1);
  EXPECT_EQ(UndoList.entries.front().text, "Text 0");
  PushUndoSnapshot(1, 10, "One more", 0, false);
  EXPECT_EQ(UndoList.entries.size(), SnapshotLimit + 1);
  EXPECT_EQ(UndoList.entries.front().text, "Text 1");
  EXPECT_EQ(UndoList.entries.back().text, "One more");
}

TEST_F(TextJournals, ANewChangeClearsTheRedoOfThatBoxInThisPeriodOnly) {
  PushRedoSnapshot(1, 10, "redo a", 0);
  PushRedoSnapshot(1, 11, "redo other subject", 0);
  PushRedoSnapshot(2, 10, "redo other student", 0);
  core::CurrentReportId = 1;
  PushRedoSnapshot(1, 10, "redo other period", 0);
  core::CurrentReportId = 2;
  PushUndoSnapshot(1, 10, "typed", 0, true);
  ASSERT_EQ(RedoList.entries.size(), 3u);
  // CountOf ignores the period, so the one entry left for this box is "redo other period"; "redo
  // a" is gone.
  EXPECT_EQ(CountOf(RedoList, 1, 10), 1u);
  // The sum tests the periods without relying on their order: three entries that are each 1 or 2
  // add up to 5 only as two of period 2 and one of period 1.
  EXPECT_EQ(RedoList.entries[0].report + RedoList.entries[1].report + RedoList.entries[2].report, 2 + 2 + 1);
  // A push that adds nothing clears nothing.
  PushRedoSnapshot(1, 10, "redo b", 0);
  PushUndoSnapshot(1, 10, "typed", 0, true);
  // The box's newest undo text is already "typed", so the second push adds nothing despite its
  // clearing flag, and "redo b" stays beside the other period's entry.
  EXPECT_EQ(CountOf(RedoList, 1, 10), 2u);
}

TEST_F(TextJournals, UndoAndRedoTakeTheNewestOfTheBoxInTheCurrentPeriod) {
  core::CurrentReportId = 1;
  PushUndoSnapshot(1, 10, "last year's text", 0, false);
  core::CurrentReportId = 2;
  PushUndoSnapshot(1, 10, "before", 2, false);
  PushUndoSnapshot(1, 10, "middle", 4, false);

  // Take is given the box's present text and cursor because it stores them on the opposite list
  // before handing back the older snapshot. Here "now" with cursor 9 goes to the redo list, and
  // the next Undo puts "middle" there.
  auto undone = TakeUndoSnapshot(1, 10, "now", 9);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "middle");
  EXPECT_EQ(undone->cursor, 4);
  undone = TakeUndoSnapshot(1, 10, "middle", 4);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "before");
  // The other period's snapshot never comes back here.
  EXPECT_FALSE(TakeUndoSnapshot(1, 10, "before", 2));
  // What remains is "last year's text" of period 1, which is passed over but not removed.
  EXPECT_EQ(UndoList.entries.size(), 1u);

  auto redone = TakeRedoSnapshot(1, 10, "before", 2);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->text, "middle");
  // "now" must still be there after the first Redo: storing "before" for Undo may not clear the
  // box's redo entries as a typed change does, or a second Redo would find nothing.
  redone = TakeRedoSnapshot(1, 10, "middle", 4);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->text, "now");
  EXPECT_EQ(redone->cursor, 9);
  EXPECT_FALSE(TakeRedoSnapshot(1, 10, "now", 9));
  // Redo kept what it replaced for the next Undo.
  undone = TakeUndoSnapshot(1, 10, "now", 9);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "middle");
}

TEST_F(TextJournals, SortKeysOrderByTimeThenByTheCounterInHex) {
  const std::int64_t noon = core::MakeDate(2025, 3, 14, 12, 0, 0);
  // The key is 14 digits of date and time, a dot and eight hex digits, 23 characters in all. The
  // fixed width is what lets keys be compared as plain text.
  EXPECT_EQ(SnapshotSortKey(noon, 0xABC), "20250314120000.00000ABC");
  EXPECT_EQ(SnapshotSortKey(noon, 0xABC).size(), 23u);
  // Within one second the counter decides, compared as eight hex digits.
  EXPECT_LT(SnapshotSortKey(noon, 0x9), SnapshotSortKey(noon, 0xA));
  // Without the leading zeros "FFFF" would sort after "10000".
  EXPECT_LT(SnapshotSortKey(noon, 0xFFFF), SnapshotSortKey(noon, 0x10000));
  // The time part is compared first, so one second later wins over even a large counter.
  EXPECT_LT(SnapshotSortKey(noon, 0xFFFFFFF), SnapshotSortKey(noon + 1, 0));
}

TEST_F(TextJournals, AJournalsGroupsAreReadInFileOrderWhateverTheirNames) {
  const std::string journal =
      "[7]\r\ntime = 100\r\nelapsed = 5\r\nreport = 2\r\nstudent = 1\r\nsubject = 10\r\ntext = SGVsbG8\r\ncursor = 3\r\n"
      "\r\n[x]\r\ntime = 50\r\nstudent = 1\r\nsubject = 10\r\ntext = \r\ncursor = 0\r\n";
  // Starts at a value no test journal can give, so the 0 expected below shows that the reader set
  // it.
  std::size_t damaged = 99;
  const auto read = ReadJournalText(journal, &damaged);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(damaged, 0u);
  EXPECT_EQ(read[0].text, "Hello");
  EXPECT_EQ(read[0].cursor, 3);
  // The journal has no key line for this; the reader rebuilds the sort key from time and elapsed.
  EXPECT_EQ(read[0].sortKey, SnapshotSortKey(100, 5));
  // A text line with nothing after it is a valid empty text, unlike a group whose text line is
  // missing.
  EXPECT_EQ(read[1].text, "");
  EXPECT_EQ(read[1].report, 0);  // missing numbers
  EXPECT_EQ(read[1].elapsed, 0);
}

// A group is damaged when the file was cut inside it (its text or its
// cursor, the last key written, is missing), when its text does not decode
// or when a number is none or does not fit its field.
TEST_F(TextJournals, DamagedGroupsAreLeftOutAndCounted) {
  const std::string whole =
      "[1]\r\ntime = 100\r\nelapsed = 5\r\nreport = 2\r\nstudent = 1\r\nsubject = 10\r\ntext = SGVsbG8\r\ncursor = 3\r\n";
  const std::string head = "\r\n[2]\r\ntime = 200\r\nelapsed = 6\r\nreport = 2\r\n";
  struct Case {
    const char* what;
    std::string group;
    bool kept;
  };
  // "V29y" is valid Base64 for "Wor", so decoding alone would accept the shortened text; only the
  // missing cursor line shows the cut. An empty cursor value is damage too, whereas the absent
  // report and elapsed lines in the last case are not. The cursor 4294967296 is 2^32, which would
  // turn into 0 if it were simply cut down to 32 bits.
  const Case cases[] = {
      {"whole", head + "student = 1\r\nsubject = 10\r\ntext = V29ybGQ\r\ncursor = 0\r\n", true},
      {"cut inside its text", head + "student = 1\r\nsubject = 10\r\ntext = V29y", false},
      {"cut before its text", head + "student = 1\r\nsub", false},
      {"cut after 'cursor ='", head + "student = 1\r\nsubject = 10\r\ntext = V29ybGQ\r\ncursor = ", false},
      {"cut after its name", "\r\n[2]\r\n", false},
      {"a text that is not Base64", head + "student = 1\r\nsubject = 10\r\ntext = !!\r\ncursor = 0\r\n", false},
      {"a student id beyond 32 bits",
       head + "student = 99999999999\r\nsubject = 10\r\ntext = V29ybGQ\r\ncursor = 0\r\n", false},
      {"a subject id that is no number", head + "student = 1\r\nsubject = ten\r\ntext = V29ybGQ\r\ncursor = 0\r\n",
       false},
      {"a cursor beyond 32 bits", head + "student = 1\r\nsubject = 10\r\ntext = V29ybGQ\r\ncursor = 4294967296\r\n",
       false},
      {"a time beyond 64 bits",
       "\r\n[2]\r\ntime = 99999999999999999999\r\nstudent = 1\r\nsubject = 10\r\ntext = V29ybGQ\r\ncursor = 0\r\n",
       false},
  };
  for (const Case& c : cases) {
    std::size_t damaged = 0;
    const auto read = ReadJournalText(whole + c.group, &damaged);
    ASSERT_EQ(read.size(), c.kept ? 2u : 1u) << c.what;
    EXPECT_EQ(damaged, c.kept ? 0u : 1u) << c.what;
    // Damage in the second group must not cost the whole one before it.
    EXPECT_EQ(read[0].text, "Hello") << c.what;
    if (c.kept) EXPECT_EQ(read[1].text, "World") << c.what;
  }
}

// Wherever a journal is cut, every snapshot read is one that was written,
// with its whole text, and every other one is counted as damaged: also when
// the cut falls between two groups, which leaves whole groups only.
TEST_F(TextJournals, ACutJournalNeverGivesAShortenedTextAndCountsWhatItLost) {
  PushUndoSnapshot(1, 10, "The first text of the term.", 4, false);
  PushUndoSnapshot(1, 10, "", 0, false);
  PushUndoSnapshot(2, 11, "Ünïcode: a longer text that spans several Base64 blocks.", 9, false);
  const std::string journal = JournalText(UndoList);
  // 13 is the length of "snapshots = 3", so countEnd lies just past the digit. From there on the
  // reader knows how many groups to expect.
  const std::size_t countEnd = journal.find("snapshots = 3") + 13;
  ASSERT_LT(countEnd, journal.find('['));
  std::size_t groupBoundaries = 0;
  for (std::size_t length = 0; length <= journal.size(); ++length) {
    std::size_t damaged = 0;
    const auto read = ReadJournalText(std::string_view(journal).substr(0, length), &damaged);
    ASSERT_LE(read.size(), UndoList.entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      // Comparing by index also shows that a cut takes snapshots from the end only and leaves the
      // others in their order.
      EXPECT_EQ(read[i].text, UndoList.entries[i].text) << length;
      EXPECT_EQ(read[i].student, UndoList.entries[i].student) << length;
    }
    if (length == journal.size()) {
      EXPECT_EQ(read.size(), 3u);
      EXPECT_EQ(damaged, 0u);
    } else if (length >= countEnd) {
      // Groups that are wholly gone count as well: a cut right before the second group gives one
      // snapshot read and two damaged.
      EXPECT_EQ(read.size() + damaged, 3u) << length;
      // Losing even the last byte has to count as a loss, since a number cut short still looks
      // like a number, as 12 cut to 1 does.
      EXPECT_GT(damaged, 0u) << length;
    } else {
      EXPECT_TRUE(read.empty()) << length;
    }
    // Counts the lengths at which the cut falls exactly before a group, to prove that the loop met
    // the case where no group is visibly broken. At the full length compare sees an empty rest,
    // which is allowed.
    groupBoundaries += journal.compare(length, 3, "\r\n[") == 0 ? 1 : 0;
  }
  EXPECT_EQ(groupBoundaries, 3u);  // before each group
}

// A journal written before the count was kept is read as it was written.
TEST_F(TextJournals, AJournalWithoutItsCountIsReadWhole) {
  PushUndoSnapshot(1, 10, "One", 1, false);
  PushUndoSnapshot(1, 10, "Two", 2, false);
  std::string journal = JournalText(UndoList);
  const std::size_t count = journal.find("snapshots = 2\r\n");
  ASSERT_NE(count, std::string::npos);
  // 15 is "snapshots = 2" with its line break. What remains must start with the UTF-8 byte order
  // mark, a blank line and the first group, 3 + 2 + 3 bytes.
  journal.erase(count, 15);
  ASSERT_EQ(journal.compare(0, 8, "\xEF\xBB\xBF\r\n[1]"), 0);
  std::size_t damaged = 99;
  const auto read = ReadJournalText(journal, &damaged);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(damaged, 0u);
  EXPECT_EQ(read[1].text, "Two");
}

TEST_F(TextJournals, AJournalGivesAtMostItsLimitOfSnapshotsTheNewest) {
  SnapshotList many;
  for (std::size_t i = 0; i < 3 * JournalSnapshotLimit; ++i) {
    TextSnapshot s;
    s.time = 1000 + static_cast<std::int64_t>(i);
    s.student = 1;
    s.subject = 10;
    s.text = "Text " + std::to_string(i);
    many.entries.push_back(s);
  }
  // The file holds them newest first.
  std::reverse(many.entries.begin(), many.entries.end());
  const auto read = ReadJournalText(JournalText(many));
  ASSERT_EQ(read.size(), JournalSnapshotLimit);
  // Of 3 * limit snapshots the last third by time is kept, and it comes back oldest first although
  // the list was reversed before writing.
  EXPECT_EQ(read.front().text, "Text " + std::to_string(2 * JournalSnapshotLimit));
  EXPECT_EQ(read.back().text, "Text " + std::to_string(3 * JournalSnapshotLimit - 1));
}

// Cut inside its last group or after its first whole one, a journal loads
// what it holds whole and reports what it lost.
TEST_F(TextJournals, LoadingACutJournalReportsItsDamagedSteps) {
  PushRedoSnapshot(1, 10, "Whole", 0);
  PushRedoSnapshot(1, 10, "Cut short", 0);
  ASSERT_TRUE(WriteRedoJournal());
  const std::string bytes = *core::ReadWholeFile(RedoJournalPath());
  // The first cut removes the last group's cursor line, so that group is visibly broken. The
  // second ends between the groups, where only the stored count tells that a step is missing.
  for (const std::size_t cut : {bytes.rfind("cursor"), bytes.find("\r\n[2]") + 2}) {
    // The unnamed stream closes at the end of this statement, so the shortened file is complete on
    // disk before the journal is loaded.
    std::ofstream(RedoJournalPath(), std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
    std::vector<std::string> reported;
    core::SetFileFailureHandler([&](const std::string& message) { reported.push_back(message); });
    RedoList = {};
    LoadRedoJournal();
    // The handler refers to a local vector, so it is taken off before the ASSERTs, which can leave
    // the test early.
    core::SetFileFailureHandler(nullptr);
    ASSERT_EQ(RedoList.entries.size(), 1u) << cut;
    EXPECT_EQ(RedoList.entries[0].text, "Whole");
    ASSERT_EQ(reported.size(), 1u) << cut;
    EXPECT_EQ(reported[0], "1 step(s) of the redo history in \"" + RedoJournalPath().string() +
                               "\" were damaged and could not be read.");
  }
}

// Of a journal longer than is read, its newest snapshots are loaded, and the
// loader says that the older ones were left.
TEST_F(TextJournals, OfAJournalTooLongOnlyTheNewestStepsAreRead) {
  SnapshotList many;
  // Each text of some 8,500 characters takes about 11,300 in Base64, so 2100 of them come to
  // nearly 24 MB, well over the 16 MB that are read.
  const std::string filler(8500, 'x');
  for (int i = 0; i < 2100; ++i) {
    TextSnapshot s;
    s.time = 1000 + i;
    s.student = 1;
    s.subject = 10;
    s.text = std::to_string(i) + filler;
    many.entries.push_back(s);
  }
  const std::string journal = JournalText(many);
  ASSERT_GT(journal.size(), JournalBytesRead);
  ASSERT_TRUE(core::WriteFileAtomically(UndoJournalPath(), journal));
  std::vector<std::string> reported;
  core::SetFileFailureHandler([&](const std::string& message) { reported.push_back(message); });
  LoadUndoJournal();
  core::SetFileFailureHandler(nullptr);
  ASSERT_FALSE(UndoList.entries.empty());
  EXPECT_LT(UndoList.entries.size(), 2100u);
  std::sort(UndoList.entries.begin(), UndoList.entries.end(),
            [](const TextSnapshot& a, const TextSnapshot& b) { return a.time < b.time; });
  EXPECT_EQ(UndoList.entries.back().text, "2099" + filler);
  // The times run from 1000 to 3099, so n loaded steps must begin at 3100 - n: 1400 steps would
  // begin at 1700. Together with the newest text above, this shows that no step is missing in
  // between.
  EXPECT_EQ(UndoList.entries.front().time, 1000 + 2100 - static_cast<std::int64_t>(UndoList.entries.size()));
  // One message only: steps left out because of the size are not reported as damaged as well.
  ASSERT_EQ(reported.size(), 1u) << ::testing::PrintToString(reported);
  EXPECT_EQ(reported[0], "The undo history in \"" + UndoJournalPath().string() +
                             "\" is larger than 16 MB, more than its steps can take: only its newest steps were read.");
}

TEST_F(TextJournals, TheJournalsCarryFullListsAcrossARestart) {
  for (int i = 0; i < static_cast<int>(SnapshotLimit); ++i)
    PushUndoSnapshot(1 + i % 7, 10 + i % 3, "Ünïcode text " + std::to_string(i), i, false);
  // An empty text is a real state of a box, so it has to survive the journal like any other.
  PushRedoSnapshot(4, 11, "", 0);
  const SnapshotList undo = UndoList;
  ASSERT_TRUE(WriteUndoJournal());
  ASSERT_TRUE(WriteRedoJournal());
  // The journal may be read and written by its owner alone; masking with perms::all leaves only
  // the permission bits to compare.
  EXPECT_EQ(std::filesystem::status(UndoJournalPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Emptying both lists stands for the restart, so what is found afterwards can come only from the
  // files.
  UndoList = {};
  RedoList = {};
  LoadUndoJournal();
  LoadRedoJournal();
  ASSERT_EQ(UndoList.entries.size(), undo.entries.size());
  for (std::size_t i = 0; i < undo.entries.size(); ++i) {
    EXPECT_EQ(UndoList.entries[i].text, undo.entries[i].text);
    EXPECT_EQ(UndoList.entries[i].sortKey, undo.entries[i].sortKey);
    EXPECT_EQ(UndoList.entries[i].student, undo.entries[i].student);
  }
  ASSERT_EQ(RedoList.entries.size(), 1u);
  EXPECT_EQ(RedoList.entries[0].text, "");
  // Undo after the restart takes the newest snapshot of the box.
  const auto undone = TakeUndoSnapshot(1 + 1999 % 7, 10 + 1999 % 3, "typed since", 0);
  // The box asked for is student 5 and subject 11, as 1999 % 7 is 4 and 1999 % 3 is 1. The number
  // 1999 must be the last push of that box, so it is tied to SnapshotLimit.
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "Ünïcode text 1999");
}

TEST_F(TextJournals, MissingOrEmptyJournalsLeaveTheListsAndAFailedWriteKeepsTheOldJournal) {
  PushUndoSnapshot(1, 10, "kept", 0, false);
  LoadUndoJournal();  // no file
  // A load that finds nothing to read must not replace the list with an empty one.
  EXPECT_EQ(UndoList.entries.size(), 1u);
  { std::ofstream empty(UndoJournalPath()); }
  LoadUndoJournal();
  EXPECT_EQ(UndoList.entries.size(), 1u);

  ASSERT_TRUE(WriteUndoJournal());
  const auto before = core::ReadWholeFile(UndoJournalPath());
  // Makes the list differ from the file, so a write that went through despite the armed failure
  // would show in the bytes compared below.
  PushUndoSnapshot(1, 10, "newer", 0, false);
  std::string reported;
  core::SetFileFailureHandler([&](const std::string& message) { reported = message; });
  core::FailNthFileWriteForTesting(1);
  EXPECT_FALSE(WriteUndoJournal());
  core::SetFileFailureHandler(nullptr);
  EXPECT_NE(reported.find("undo"), std::string::npos);
  EXPECT_EQ(core::ReadWholeFile(UndoJournalPath()), before);
}

}  // namespace
