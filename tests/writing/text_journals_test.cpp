// The undo and redo lists and their journals: what a push adds, trims and
// clears, which snapshot Undo and Redo take (the report period counts), and
// the journals across a restart.
#include "writing/text_journals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/temp_folder.h"

namespace {

using namespace writing;

class TextJournals : public ::testing::Test {
 protected:
  void SetUp() override {
    UndoList = {};
    RedoList = {};
    core::CurrentReportId = 2;
    core::AccountFolder = folder_.path();
  }
  void TearDown() override {
    UndoList = {};
    RedoList = {};
    core::FailNthFileWriteForTesting(0);
  }

  static std::size_t CountOf(const SnapshotList& list, std::int32_t student, std::int32_t subject) {
    std::size_t n = 0;
    for (const TextSnapshot& s : list.entries) n += s.student == student && s.subject == subject ? 1 : 0;
    return n;
  }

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
  EXPECT_EQ(CountOf(RedoList, 1, 10), 1u);
  EXPECT_EQ(RedoList.entries[0].report + RedoList.entries[1].report + RedoList.entries[2].report, 2 + 2 + 1);
  // A push that adds nothing clears nothing.
  PushRedoSnapshot(1, 10, "redo b", 0);
  PushUndoSnapshot(1, 10, "typed", 0, true);
  EXPECT_EQ(CountOf(RedoList, 1, 10), 2u);
}

TEST_F(TextJournals, UndoAndRedoTakeTheNewestOfTheBoxInTheCurrentPeriod) {
  core::CurrentReportId = 1;
  PushUndoSnapshot(1, 10, "last year's text", 0, false);
  core::CurrentReportId = 2;
  PushUndoSnapshot(1, 10, "before", 2, false);
  PushUndoSnapshot(1, 10, "middle", 4, false);

  auto undone = TakeUndoSnapshot(1, 10, "now", 9);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "middle");
  EXPECT_EQ(undone->cursor, 4);
  undone = TakeUndoSnapshot(1, 10, "middle", 4);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "before");
  // The other period's snapshot never comes back here.
  EXPECT_FALSE(TakeUndoSnapshot(1, 10, "before", 2));
  EXPECT_EQ(UndoList.entries.size(), 1u);

  auto redone = TakeRedoSnapshot(1, 10, "before", 2);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->text, "middle");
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
  EXPECT_EQ(SnapshotSortKey(noon, 0xABC), "20250314120000.00000ABC");
  EXPECT_EQ(SnapshotSortKey(noon, 0xABC).size(), 23u);
  // Within one second the counter decides, compared as eight hex digits.
  EXPECT_LT(SnapshotSortKey(noon, 0x9), SnapshotSortKey(noon, 0xA));
  EXPECT_LT(SnapshotSortKey(noon, 0xFFFF), SnapshotSortKey(noon, 0x10000));
  EXPECT_LT(SnapshotSortKey(noon, 0xFFFFFFF), SnapshotSortKey(noon + 1, 0));
}

TEST_F(TextJournals, AJournalsGroupsAreReadInFileOrderWhateverTheirNames) {
  const std::string journal =
      "[7]\r\ntime = 100\r\nelapsed = 5\r\nreport = 2\r\nstudent = 1\r\nsubject = 10\r\ntext = SGVsbG8\r\ncursor = 3\r\n"
      "\r\n[x]\r\ntime = 50\r\nstudent = 1\r\nsubject = 10\r\n"
      "\r\n[9]\r\ntime = 60\r\ntext = !!not base64!!\r\n";
  const auto read = ReadJournalText(journal);
  ASSERT_EQ(read.size(), 2u);  // the undecodable text is left out, not restored damaged
  EXPECT_EQ(read[0].text, "Hello");
  EXPECT_EQ(read[0].cursor, 3);
  EXPECT_EQ(read[0].sortKey, SnapshotSortKey(100, 5));
  EXPECT_EQ(read[1].text, "");  // missing text
  EXPECT_EQ(read[1].report, 0);  // missing number
  EXPECT_EQ(read[1].elapsed, 0);
}

TEST_F(TextJournals, TheJournalsCarryFullListsAcrossARestart) {
  for (int i = 0; i < static_cast<int>(SnapshotLimit); ++i)
    PushUndoSnapshot(1 + i % 7, 10 + i % 3, "Ünïcode text " + std::to_string(i), i, false);
  PushRedoSnapshot(4, 11, "", 0);
  const SnapshotList undo = UndoList;
  ASSERT_TRUE(WriteUndoJournal());
  ASSERT_TRUE(WriteRedoJournal());
  EXPECT_EQ(std::filesystem::status(UndoJournalPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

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
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "Ünïcode text 1999");
}

TEST_F(TextJournals, MissingOrEmptyJournalsLeaveTheListsAndAFailedWriteKeepsTheOldJournal) {
  PushUndoSnapshot(1, 10, "kept", 0, false);
  LoadUndoJournal();  // no file
  EXPECT_EQ(UndoList.entries.size(), 1u);
  { std::ofstream empty(UndoJournalPath()); }
  LoadUndoJournal();
  EXPECT_EQ(UndoList.entries.size(), 1u);

  ASSERT_TRUE(WriteUndoJournal());
  const auto before = core::ReadWholeFile(UndoJournalPath());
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
