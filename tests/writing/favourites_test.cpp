// The teacher's favourites: adding, deleting, the default topics, and the
// "favourites.txt" export and import.
#include "writing/favourites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bank_fixture.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/prefs_file.h"

namespace {

using namespace writing;
using testing::ElementsAre;
using writing_test::BankTest;

// Held as a std::string so that the expected texts below can be joined to it with +.
const std::string kFolders(DefaultFavouriteFolders);

class FavouritesTest : public BankTest {
 protected:
  // The base set-up has to run first: it resets the search state and the bank list, and the
  // panel's flags are then set on top of that.
  void SetUp() override {
    BankTest::SetUp();
    StatementPanel.favourites = 1;
    StatementPanel.curriculum = 0;
  }
  // The text of the favourites record the search reads.
  static std::string Stored() {
    // The favourites are the first record of the bank list. A missing list, a record without text
    // and an empty text all read as "" here, so a test that must tell them apart looks at the
    // record itself.
    return BankList.empty() || !BankList[0].text ? std::string() : *BankList[0].text;
  }
  // The marker keeps a file that cannot be read distinct from an empty one.
  static std::string ReadFile(const std::filesystem::path& path) { return core::ReadWholeFile(path).value_or("<none>"); }
};

// Each line is a letter, a tab and the text, ended by "\r": T for a topic, L for a folder in it, S
// for a statement in that folder. Both subject names used here lead to the same topic line, which
// is why the later calls add to it and do not start a second one.
TEST_F(FavouritesTest, AddingBuildsTopicFolderAndStatement) {
  // A new subject: the topic, folder and statement lines only.
  AddStatementToFavourites("Mathematical Development (FP)", "Good", "Counts to twenty.", 1);
  EXPECT_EQ(core::FavouritesText, "T\tMathmatics\rL\tGood\rS\tCounts to twenty.\r");
  // The same folder: the new statement comes first in it.
  AddStatementToFavourites("Mathematical", "good", "Adds well.", 1);
  // "good" finds the folder "Good" whatever the case, and the stored spelling stays.
  EXPECT_EQ(core::FavouritesText, "T\tMathmatics\rL\tGood\rS\tAdds well.\rS\tCounts to twenty.\r");
  // A new folder under the topic goes straight after the topic line.
  AddStatementToFavourites("Mathematical", "Targets", "Learn tables.", 1);
  EXPECT_EQ(core::FavouritesText,
            "T\tMathmatics\rL\tTargets\rS\tLearn tables.\rL\tGood\rS\tAdds well.\rS\tCounts to twenty.\r");
  // Adding also has to refresh the record that the search reads, and to remember the folder both
  // in the settings in memory and in the settings file.
  EXPECT_EQ(Stored(), core::FavouritesText);
  EXPECT_EQ(core::Settings.LastFavouriteText, "Targets");
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Text("Settings", "LastFavourite"), "Targets");
}

TEST_F(FavouritesTest, FolderOfALaterSubjectNeverTakesTheStatement) {
  // Only Music has a "General" folder. The search for the folder must stop at the next T line; if
  // it ran on, the Art statement would land under Music.
  core::FavouritesText = "T\tArt\rL\tTargets\rS\tMix colours.\rT\tMusic\rL\tGeneral\rS\tSings.\r";
  AddStatementToFavourites("Art", "General", "Draws well.", 1);
  EXPECT_EQ(core::FavouritesText,
            "T\tArt\rL\tGeneral\rS\tDraws well.\rL\tTargets\rS\tMix colours.\rT\tMusic\rL\tGeneral\rS\tSings.\r");
  // A text whose last line has no line end is not joined onto.
  core::FavouritesText = "T\tArt\rS\tLast line";
  AddStatementToFavourites("Music", "General", "Sings.", 1);
  // The missing "\r" is supplied before the new topic; without it "T\tMusic" would become part of
  // the statement "Last line".
  EXPECT_EQ(core::FavouritesText, "T\tArt\rS\tLast line\rT\tMusic\rL\tGeneral\rS\tSings.\r");
}

TEST_F(FavouritesTest, AddingLinesOfAHighlightedText) {
  // The text splits into three lines. The one of spaces is skipped and not counted, the others are
  // trimmed, and since each new statement goes to the front of its folder, the second ends up
  // above the first.
  EXPECT_EQ(AddLinesToFavourites("Science", "General", "First line.\n   \r\n  Second line.  ", 1), 2);
  EXPECT_EQ(core::FavouritesText, "T\tScience\rL\tGeneral\rS\tSecond line.\rS\tFirst line.\r");
}

TEST_F(FavouritesTest, OpeningSubjectsInFavouritesModeKeepsOnlyTheLastEmptyTopic) {
  ShowStatementsForSubject("Science", 0, "", 1);
  // Opening a subject without favourites gives it a topic with the default folders. That topic
  // holds no statement yet, so opening History next removes it again and the text does not grow
  // with each subject looked at.
  EXPECT_EQ(core::FavouritesText, "T\tScience\r" + kFolders);
  EXPECT_THAT(StatementPanel.folderTabs, ElementsAre("Science"));
  ShowStatementsForSubject("History", 0, "", 1);
  EXPECT_EQ(core::FavouritesText, "T\tHistory\r" + kFolders);
  EXPECT_EQ(Stored(), core::FavouritesText);
  // The levels of the shown topic are the default folders.
  EXPECT_EQ(FoundStatements.topics[0].levelNames[5], "Targets");

  // A subject with favourites keeps them, and opening it adds nothing.
  AddStatementToFavourites("History", "Good", "Knows the dates.", 0);
  // Taken after the addition, because where the statement lands among the default folders is not
  // the point here, only that reopening the subject leaves the text alone.
  const std::string withStatement = core::FavouritesText;
  ShowStatementsForSubject("History", 1, "", 1);
  EXPECT_EQ(core::FavouritesText, withStatement);
  EXPECT_THAT(Rows(), ElementsAre("Knows the dates."));
}

TEST_F(FavouritesTest, DeletingTheClickedFavouriteChecksItsLine) {
  // The empty line after the topic checks that the search and the deletion count lines alike; if
  // only one of them skipped it, the clicked line would be off by one.
  core::FavouritesText = "T\tArt\r\rL\tGeneral\rS\tOne.\rS\tTwo.\rS\tThree.\r";
  // The search reads the bank record and not FavouritesText, so the text must be stored before
  // searching.
  StoreFavouritesText(core::FavouritesText);
  SearchStatements("*favourites", 1, "Art", 1, 0);
  ASSERT_THAT(Rows(), ElementsAre("One.", "Two.", "Three."));
  // A copy, so that it keeps the line and text of the click whatever happens to the found rows
  // afterwards.
  const FoundStatement clicked = FoundStatements.rows[1];

  // The favourites changed since the search: the line no longer holds "Two.".
  core::FavouritesText = "T\tArt\r\rL\tGeneral\rS\tNew.\rS\tOne.\rS\tTwo.\rS\tThree.\r";
  // "New." has pushed everything down by one, so the remembered line now holds "One.". Comparing
  // the text as well as the line is what stops the wrong statement from being deleted.
  EXPECT_FALSE(DeleteFavouriteLine(clicked.line, clicked.text));
  EXPECT_EQ(core::FavouritesText, "T\tArt\r\rL\tGeneral\rS\tNew.\rS\tOne.\rS\tTwo.\rS\tThree.\r");

  core::FavouritesText = "T\tArt\r\rL\tGeneral\rS\tOne.\rS\tTwo.\rS\tThree.\r";
  EXPECT_TRUE(DeleteFavouriteLine(clicked.line, clicked.text));
  EXPECT_EQ(core::FavouritesText, "T\tArt\r\rL\tGeneral\rS\tOne.\rS\tThree.\r");
  EXPECT_EQ(Stored(), core::FavouritesText);
  // A folder line is never deleted as a favourite.
  EXPECT_FALSE(DeleteFavouriteLine(2, "General"));
}

TEST_F(FavouritesTest, DeletingAllRemovesTheStatementsFolderCopy) {
  core::FavouritesText = "T\tArt\rS\tOne.\r";
  StoreFavouritesText(core::FavouritesText);
  WriteStatementsFile("favourites.txt", core::FavouritesText);
  // The copy is made read-only to show that this does not stop its removal: on POSIX systems
  // deleting a file needs write permission on its folder, not on the file.
  std::filesystem::permissions(core::StatementsFolder / "favourites.txt", std::filesystem::perms::owner_read);
  DeleteAllFavourites();
  EXPECT_EQ(core::FavouritesText, "");
  EXPECT_EQ(Stored(), "");
  EXPECT_FALSE(std::filesystem::exists(core::StatementsFolder / "favourites.txt"));
}

TEST_F(FavouritesTest, ExportAndImportRoundTrip) {
  const std::string favourites = "T\tArt\rL\tGeneral\rS\tCaf\xC3\xA9 drawings.\rT\tMusic\rS\tSings.\r";
  core::FavouritesText = favourites;
  const auto chosen = folder_ / "exported";
  std::filesystem::create_directories(chosen);
  // The chooser's answer with and without a trailing separator.
  EXPECT_EQ(ExportFavourites(chosen.string() + "/"), FavouritesFileResult::kDone);
  // A fixed mask makes the expected mode independent of the account running the tests: 0666
  // without 022 is 0644, the four flags checked below. The mask belongs to the whole process, so
  // it is put back straight after the export.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(ExportFavourites(chosen.string()), FavouritesFileResult::kDone);
  ::umask(mask);
  EXPECT_EQ(ReadFile(chosen / "favourites.txt"), favourites);
  // A file in the teacher's own folder follows her file-creation mask.
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(chosen / "favourites.txt").permissions() & perms::all,
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  EXPECT_THAT(notes_, ElementsAre("Favourites exported.", "Favourites exported."));

  // Different favourites are put in place first, so the import must replace them whole; merging or
  // doing nothing would both show.
  core::FavouritesText = "T\tOther\rS\tReplaced.\r";
  EXPECT_EQ(ImportFavourites(chosen.string()), FavouritesFileResult::kDone);
  EXPECT_EQ(core::FavouritesText, favourites);
  EXPECT_EQ(Stored(), favourites);
  EXPECT_EQ(notes_.back(), "Favourites imported.");
}

// Every ending becomes "\r", a missing last one is added, empty lines stay and a UTF-8 byte order
// mark is dropped. In the Windows-1252 case the byte E9 is followed by a line feed, which UTF-8
// does not allow, so it is read as é and stored as C3 A9.
TEST_F(FavouritesTest, ImportReadsLinesOfAnyEnding) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"T\tA\r\nS\tB\r\n", "T\tA\rS\tB\r"},
      {"T\tA\nS\tB", "T\tA\rS\tB\r"},
      {"\xEF\xBB\xBFT\tA\rS\tCaf\xC3\xA9\r", "T\tA\rS\tCaf\xC3\xA9\r"},
      {"T\tA\nS\tCaf\xE9\n", "T\tA\rS\tCaf\xC3\xA9\r"},  // not UTF-8: read as Windows-1252
      {"T\tA\n\nS\tB\n", "T\tA\r\rS\tB\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(FavouritesFromFileBytes(c.bytes), c.text) << c.bytes;
}

TEST_F(FavouritesTest, RefusedAndMissingLocations) {
  core::FavouritesText = "T\tKeep\r";
  // An empty location ends quietly, while one that is only a separator, of either kind, brings a
  // warning worded for export or import.
  EXPECT_EQ(ExportFavourites(""), FavouritesFileResult::kNothing);
  EXPECT_EQ(ExportFavourites("\\"), FavouritesFileResult::kInvalidLocation);
  EXPECT_EQ(ImportFavourites("/"), FavouritesFileResult::kInvalidLocation);
  EXPECT_THAT(warnings_, ElementsAre("Invalid location!\x1bYou should choose a valid location to export to.",
                                     "Invalid location!\x1bYou should choose a valid location to import from."));
  // No "favourites.txt" in the folder, or an empty one: nothing changes, nothing is shown.
  EXPECT_EQ(ImportFavourites(folder_.path().string()), FavouritesFileResult::kNothing);
  // An empty file must not wipe the favourites, so it is treated like a missing one.
  std::ofstream(folder_ / "favourites.txt") << "";
  EXPECT_EQ(ImportFavourites(folder_.path().string()), FavouritesFileResult::kNothing);
  EXPECT_EQ(core::FavouritesText, "T\tKeep\r");
  EXPECT_TRUE(notes_.empty());
}

TEST_F(FavouritesTest, FailedExportIsReported) {
  core::FavouritesText = "T\tArt\r";
  // The export does not create a missing folder. The failure reaches the teacher once, through the
  // file failure handler, and no "exported" note may follow it.
  EXPECT_EQ(ExportFavourites((folder_ / "no such folder").string()), FavouritesFileResult::kFailed);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_THAT(failures_[0], testing::HasSubstr("Unable to export favourites"));
  EXPECT_TRUE(notes_.empty());
}

TEST_F(FavouritesTest, StoringMakesTheFavouritesRecordWhenMissing) {
  // Removes the record made by the set-up, so that storing has to create it.
  BankList.clear();
  StoreFavouritesText("T\tA\r");
  ASSERT_EQ(BankList.size(), 1u);
  EXPECT_EQ(BankList[0].name, "*Favourites");
  EXPECT_EQ(Stored(), "T\tA\r");
  StoreFavouritesText("");
  // Storing an empty text keeps the record but leaves it without a text. Stored() would give ""
  // either way, hence the direct check.
  EXPECT_FALSE(BankList[0].text);
}

}  // namespace
