// Statement bank files, the statement search, the school's bank list and the
// subject-to-topic mapping.
#include "writing/statement_banks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "core/resource_store.h"
#include "writing/favourites.h"

namespace {

using namespace writing;
using testing::ElementsAre;
using writing_test::Bank;
using writing_test::BankTest;

// The rows of one bank text parsed for browsing.
std::vector<std::string> Browse(std::string_view text, StatementSearchResults& results) {
  // Parsing adds to what the results already hold, so the rows are cleared first. That lets one
  // results object serve several calls, as the topic and level limit test does.
  ClearSearchResults(results);
  ParseBankText(text, BankParseMode{}, results);
  std::vector<std::string> rows;
  for (std::int32_t i = 0; i < results.count; ++i) {
    const FoundStatement& row = results.rows[static_cast<std::size_t>(i)];
    rows.push_back((row.heading ? "H:" : "S:") + row.text + "@" + std::to_string(row.line));
  }
  return rows;
}

TEST(BankFile, EncodingsAndLineEndsReadAlike) {
  // One bank written five ways: the marked and unmarked forms read the same.
  const std::string lf = "T\tReading\nL\tGood|Tip\nS\tReads well.\nS\tLikes caf\xC3\xA9s.\n";
  const std::string crlf = "\xEF\xBB\xBFT\tReading\r\n\r\nL\tGood|Tip\r\n\r\n\r\nS\tReads well.\r\nS\tLikes caf\xC3\xA9s.\r\n";
  // Here the é is the single byte E9, which is not valid UTF-8 before an "s". It has to come out
  // as the two bytes C3 A9, the same as in the other forms.
  const std::string ansi = "T\tReading\rL\tGood|Tip\rS\tReads well.\rS\tLikes caf\xE9s.\r";
  std::string utf16 = "\xFF\xFE";
  // The loop runs over the whole literal, including its terminating zero, so the bytes end with a
  // zero unit that must not produce a row. Each character here fits in 16 bits, so writing the low
  // byte and then the high byte is enough and no surrogate pairs are needed.
  for (char32_t c : U"T\tReading\r\nL\tGood|Tip\r\nS\tReads well.\r\nS\tLikes caf\u00e9s.\r\n") {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  struct Case {
    const char* what;
    std::string bytes;
    // Passed on to DecodeBankText. It matters for bytes without a mark: the unmarked UTF-8 case
    // sets it and the unmarked ANSI case does not, and both must give the same é.
    bool favourites;
  };
  const Case cases[] = {
      {"favourites, UTF-8 without mark, LF", lf, true},
      {"bank, UTF-8 mark, CR LF and blank lines", crlf, false},
      {"favourites, UTF-8 mark, CR LF", crlf, true},
      {"bank, ANSI, CR", ansi, false},
      {"bank, UTF-16 little-endian", utf16, false},
  };
  for (const Case& c : cases) {
    const auto text = DecodeBankText(c.bytes, c.favourites);
    ASSERT_TRUE(text) << c.what;
    StatementSearchResults results;
    EXPECT_THAT(Browse(*text, results), ElementsAre("S:Reads well.@3", "S:Likes caf\xC3\xA9s.@4")) << c.what;
    EXPECT_EQ(results.topics[0].title, "Reading") << c.what;
    EXPECT_EQ(results.topics[0].levelNames[0], "Good|Tip") << c.what;
    EXPECT_EQ(results.topics[0].count[0], 2) << c.what;
  }
  // UTF-32 either way and UTF-16 big-endian contribute nothing.
  using namespace std::string_literals;
  // The "s" suffix keeps the zero bytes inside the marks, where a plain C string would stop at the
  // first one. The first mark begins with the same two bytes as the UTF-16 little-endian mark, so
  // a decoder that tests the shorter mark first would wrongly accept it.
  for (const std::string& mark : {"\xFF\xFE\0\0"s, "\0\0\xFE\xFF"s, "\xFE\xFF"s})
    EXPECT_FALSE(DecodeBankText(mark + "S\tx", false));
}

TEST(BankFile, LineCodes) {
  StatementSearchResults results;
  const std::string text =
      "S\tBefore any topic.\n"
      "T\tCurriculum\n"
      "Sxyz\tCode is the first character alone.\n"
      "s\tLower-case s is skipped.\n"
      "S no tab here\n"
      "H\tAverage\n"
      "x  Heading found by the skip\tshown\n"
      "h\tlower-case h is skipped\n"
      "L\tLevel 1\n"
      "S\tIn level 1.\n"
      "t\tGeneral\n"
      "l\tlower-case l is skipped\n"
      "S\tIn the general topic.\n";
  EXPECT_THAT(Browse(text, results),
              ElementsAre("S:Before any topic.@1", "S:Code is the first character alone.@3", "H:Average@6",
                          "H:shown@7", "S:In level 1.@10", "S:In the general topic.@13"));
  EXPECT_TRUE(results.sawCurriculum);
  EXPECT_TRUE(results.sawGeneral);
  ASSERT_EQ(results.topicCount, 2u);
  const TopicRow& curriculum = results.topics[0];
  EXPECT_EQ(curriculum.kind, 0);
  // The topic's own rows counted in slot 0 are taken over by its first level.
  EXPECT_EQ(curriculum.levelNames[0], "Level 1");
  // An index into the rows, counted from zero. Four rows come before "In level 1.": two statements
  // and two headings. The topic's own three rows stay in the list but no longer belong to slot 0,
  // so its count is 1 and not 4.
  EXPECT_EQ(curriculum.firstIndex[0], 4);
  EXPECT_EQ(curriculum.count[0], 1);
  const TopicRow& general = results.topics[1];
  EXPECT_EQ(general.kind, 1);
  // This topic has no level line, so its statement is counted in slot 0, which keeps an empty
  // level name. It is the sixth row, hence index 5.
  EXPECT_EQ(general.firstIndex[0], 5);
  EXPECT_EQ(general.count[0], 1);
}

TEST(BankFile, TopicAndLevelLimitsEndTheParse) {
  StatementSearchResults results;
  std::string text;
  for (int t = 1; t <= 102; ++t) text += "T\tTopic " + std::to_string(t) + "\nS\tStatement " + std::to_string(t) + "\n";
  const auto rows = Browse(text, results);
  EXPECT_EQ(results.topicCount, 101u);
  EXPECT_EQ(results.topics[100].title, "Topic 101");
  ASSERT_EQ(rows.size(), 101u);
  EXPECT_EQ(rows.back(), "S:Statement 101@202");

  std::string levels = "T\tMany levels\n";
  // The same idea for levels: a topic holds 21, and the 22nd ends the parse before "In 22" is
  // read. This second call reuses the results, so topic 0 must now be "Many levels".
  for (int l = 1; l <= 22; ++l) levels += "L\tLevel " + std::to_string(l) + "\nS\tIn " + std::to_string(l) + "\n";
  EXPECT_EQ(Browse(levels, results).size(), 21u);
  EXPECT_EQ(results.topics[0].levelNames[20], "Level 21");
}

TEST(BankFile, SearchTakesMatchingStatementsOnly) {
  StatementSearchResults results;
  ClearSearchResults(results);
  const std::string text = "T\tTopic\nH\tGood\nS\tWorks HARD in class.\nS\tListens well.\nS\tTries hard.\n";
  // In search mode the text is looked for anywhere in a statement and without regard to case, so
  // "HARD" and "hard" both match while "Listens well." is left out.
  ParseBankText(text, BankParseMode{true, "hard"}, results);
  EXPECT_EQ(results.count, 2);
  EXPECT_EQ(results.topicCount, 0u);  // topics, levels and headings are not read
  EXPECT_EQ(results.rows[0].text, "Works HARD in class.");
  ClearSearchResults(results);
  // An empty search text matches nothing, rather than everything. The count is therefore still 0
  // when the next parse adds its one row, and no further clearing is needed.
  ParseBankText(text, BankParseMode{true, ""}, results);
  EXPECT_EQ(results.count, 0);
  // Non-ASCII text matches without regard to case too.
  ParseBankText("S\t\xC3\x89l\xC3\xA8ve motiv\xC3\xA9.\n", BankParseMode{true, "\xC3\xA9L\xC3\x88VE"}, results);
  EXPECT_EQ(results.count, 1);
}

// ---- The search through the panel's controls ------------------------------------------------

class SearchTest : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    UseStore({{"Maths", "T\tNumber\nL\tGood\nS\tAdds well.\nL\tBetter\nS\tMultiplies well.\nT\tShape\nS\tNames "
                        "shapes.\nt\tEffort\nS\tWorks hard.\n"},
              {"Art", "t\tEffort\nS\tWorks hard.\nS\tpaints boldly.\n"},
              {"Music", "T\tSinging\nS\tSings in tune.\nS\tWorks hard.\n"}});
    // A bank needs its text in the store, a record in BankList and a place in the school's list
    // before a search can show it. Tests that add a bank of their own repeat all three steps.
    BankList.push_back(Bank("Art"));
    BankList.push_back(Bank("Maths"));
    BankList.push_back(Bank("Music"));
    SchoolBanks({"Art", "Maths", "Music"});
  }
};

TEST_F(SearchTest, BrowsingFillsTabsAndSources) {
  // Browsing keeps the order of the file. The rows include the general topic's "Works hard." even
  // though that topic gets no tab while Curriculum is pressed.
  EXPECT_EQ(SearchStatements("Maths", 0, "", 1, 0), 1);
  EXPECT_EQ(StatementPanel.bank, "Maths");
  EXPECT_THAT(Rows(), ElementsAre("Adds well.", "Multiplies well.", "Names shapes.", "Works hard."));
  // Curriculum is pressed: only the "T" topics become tabs.
  EXPECT_THAT(StatementPanel.folderTabs, ElementsAre("Number", "Shape"));
  EXPECT_EQ(FoundStatements.topics[1].tabRow, 1);
  EXPECT_EQ(StatementPanel.curriculumDisabled, 0);
  EXPECT_EQ(StatementPanel.generalDisabled, 0);
  EXPECT_EQ(layouts_, 1);

  // The same bank again is free unless forced; a folder change only selects its tab.
  EXPECT_EQ(SearchStatements("Maths", 0, "", 1, 0), 0);
  // The folder is matched without regard to case, so "shape" finds the tab "Shape". The result is
  // 0 because the rows are not read again, and the two calls together add just one layout.
  EXPECT_EQ(SearchStatements("Maths", 0, "shape", 1, 0), 0);
  EXPECT_EQ(StatementPanel.selectedTab, 1);
  EXPECT_EQ(layouts_, 2);

  // A bank with only general topics swaps Curriculum for General.
  EXPECT_EQ(SearchStatements("Art", 0, "", 1, 0), 1);
  EXPECT_EQ(StatementPanel.curriculumDisabled, 1);
  EXPECT_EQ(StatementPanel.curriculum, 0);
  EXPECT_EQ(StatementPanel.general, 1);
  EXPECT_THAT(StatementPanel.folderTabs, ElementsAre("Effort"));
  // A general-only request from a curriculum bank goes back to Curriculum.
  EXPECT_EQ(SelectStatementSource(kSourceGeneral, 1), kSourceGeneral);
  EXPECT_EQ(SearchStatements("Music", 0, "", 1, 0), 1);
  EXPECT_EQ(StatementPanel.general, 0);
  EXPECT_EQ(StatementPanel.curriculum, 1);
  // The stored choice stays General although the panel now shows Curriculum, because Music has no
  // general topic. Falling back must not overwrite what the user picked.
  EXPECT_EQ(core::Settings.StatementSelectOption, kSourceGeneral);
}

TEST_F(SearchTest, FolderPreselectionAndRememberedTab) {
  // With no folder in the call, the remembered tab text decides, again without regard to case. In
  // the second search the folder passed in takes precedence over it.
  core::Settings.LastFolderTabText = "shape";
  SearchStatements("Maths", 1, "", 1, 0);
  EXPECT_EQ(StatementPanel.selectedTab, 1);
  SearchStatements("Maths", 1, "NUMBER.extra", 1, 0);  // the part before "." names the folder
  EXPECT_EQ(StatementPanel.selectedTab, 0);
}

TEST_F(SearchTest, BankOutsideTheSchoolsListIsNotLoaded) {
  // Art is still in the store and in BankList, so its absence from the school's list is the one
  // thing that keeps it from loading.
  SchoolBanks({"Maths"});
  EXPECT_EQ(SearchStatements("Art", 0, "", 1, 0), 0);
  EXPECT_EQ(FoundStatements.count, 0);
  EXPECT_EQ(StatementPanel.bank, "");  // the combo has no such item
  EXPECT_EQ(StatementPanel.curriculumDisabled, 1);
  EXPECT_EQ(StatementPanel.generalDisabled, 1);
}

TEST_F(SearchTest, BankTypeChoosesBetweenVariants) {
  BankList.clear();
  ResetBankList();
  UseStore({{"Lit", "S\tYears bank.\n"}, {"Lit_levels-", "S\tLevels bank.\n"}});
  BankList.push_back(Bank("Lit", 0, 0));
  BankRecord levels = Bank("Lit_levels-", 1, 0);
  // Both records now carry the name "Lit" but keep different files, so the bank type alone can
  // tell them apart.
  levels.name = "Lit";
  BankList.push_back(levels);
  SchoolBanks({"Lit"});
  core::Settings.BankTypeOption = 1;
  // The 1 forces a reload. All three searches ask for the same name, and without it the second and
  // third would keep the rows already loaded.
  SearchStatements("Lit", 1, "", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Levels bank."));
  core::Settings.BankTypeOption = 0;
  SearchStatements("Lit", 1, "", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Years bank."));
  // No variant of the chosen type: the first bank of that name.
  core::Settings.BankTypeOption = 2;
  SearchStatements("Lit", 1, "", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Years bank."));
}

TEST_F(SearchTest, SearchAcrossBanksSortsAndDropsDuplicates) {
  // The trailing blanks make this copy differ byte for byte from the banks' "Works hard.", so it
  // is dropped only if blanks are ignored in the comparison.
  core::FavouritesText = "T\tArt\rL\tGeneral\rS\tWorks hard.  \rS\tAlways works hard at home.\r";
  StoreFavouritesText(core::FavouritesText);
  StatementPanel.search = 1;
  StatementPanel.curriculum = 0;
  StatementPanel.searchText = "works";
  EXPECT_EQ(SearchStatements("", 0, "", 1, 0), 1);
  // "Works hard." of three banks and the favourites' copy with trailing
  // blanks are listed once.
  EXPECT_THAT(Rows(), ElementsAre("Always works hard at home.", "Works hard."));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_THAT(remembered_, ElementsAre("works"));

  StatementPanel.searchText = "no such words";
  SearchStatements("", 0, "", 1, 0);
  EXPECT_EQ(FoundStatements.count, 0);
  // The escape character separates the title from the message. A hex escape takes in as many hex
  // digits as follow it, so this spelling works because "N" is not one; a message starting with a
  // letter from A to F would need the literal split.
  EXPECT_THAT(warnings_, ElementsAre("No results!\x1bNo statements found containing your search text."));
  StatementPanel.searchText = "";
  SearchStatements("", 0, "", 1, 0);
  // Both lists add up over the whole test. The empty search text brings a second warning, and
  // neither failed search is remembered, so "works" is still the single entry.
  EXPECT_EQ(warnings_.size(), 2u);
  EXPECT_EQ(remembered_.size(), 1u);
}

// Of rows that differ only in outer blanks, the first is kept as written: "b" stays and "b " goes.
// Rows that differ only in case are both kept in the order they came, so "Beta" remains ahead of
// "beta".
TEST(SearchResults, SortedWithoutRegardToCaseDuplicatesDropped) {
  const struct {
    std::vector<std::string> rows, kept;
  } cases[] = {
      {{"b", "a", "b "}, {"a", "b"}},
      {{"Beta", "alpha", "beta", "Alpha"}, {"alpha", "Alpha", "Beta", "beta"}},  // case kept apart
      {{" x", "x"}, {" x"}},
      {{"z"}, {"z"}},
  };
  for (const auto& c : cases) {
    StatementSearchResults results;
    for (const auto& row : c.rows) results.rows[static_cast<std::size_t>(results.count++)].text = row;
    SortAndDropDuplicateRows(results);
    std::vector<std::string> kept;
    for (std::int32_t i = 0; i < results.count; ++i) kept.push_back(results.rows[static_cast<std::size_t>(i)].text);
    EXPECT_EQ(kept, c.kept) << c.rows.size();
  }
}

TEST_F(SearchTest, TooManyResultsStopsAtTheLimit) {
  std::string big;
  // Each text occurs twice, 6,000 rows apart. The first 10,001 rows hold all 6,000 texts once and
  // the first 4,001 of them again, so dropping duplicates leaves 6,000.
  for (int i = 0; i < 12000; ++i) big += "S\tStatement number " + std::to_string(i % 6000) + ".\n";
  UseStore({{"Big", big}});
  BankList.push_back(Bank("Big"));
  SchoolBanks({"Big"});
  StatementPanel.search = 1;
  StatementPanel.searchText = "statement";
  SearchStatements("Big", 0, "", 1, 0);
  // The flag follows the number of rows read, not the number left, so it is set even though the
  // final list is well below the limit. The warning quotes the number left.
  EXPECT_TRUE(FoundStatements.tooMany);
  // 10,001 rows were read; 6,000 are left once the duplicates are dropped.
  EXPECT_EQ(FoundStatements.count, 6000);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0],
            "Too many results!\x1bOver 6000 statements found...\r\rYou should refine your search and try again.");
  EXPECT_TRUE(remembered_.empty());
}

TEST_F(SearchTest, StatementsFolderFileWinsOverThePackedBank) {
  WriteStatementsFile("Maths.txt", "T\tMine\nS\tMy own statement.\n");
  WriteStatementsFile("Art.txt", "");  // empty: the packed bank is read
  SearchStatements("Maths", 0, "", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("My own statement."));
  SearchStatements("Art", 0, "", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Works hard.", "paints boldly."));
  // A bank whose file name is not a plain name reads nothing from outside its folder.
  std::ofstream(folder_ / "Outside.txt") << "S\tOutside.\n";
  // The bank is put in both lists so that its name is the only reason left for the search to
  // return 0.
  BankList.push_back(Bank("../Outside"));
  SchoolBanks({"../Outside"});
  EXPECT_EQ(SearchStatements("../Outside", 0, "", 1, 0), 0);
}

TEST_F(SearchTest, FavouritesFileReplacesTheFavouritesOnceAndAgainWhenItChanges) {
  core::FavouritesText = "T\tMaths\rS\tFrom the server.\r";
  StoreFavouritesText(core::FavouritesText);
  StatementPanel.favourites = 1;
  StatementPanel.curriculum = 0;
  SearchStatements("*favourites", 1, "Maths", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("From the server."));

  WriteStatementsFile("favourites.txt", "T\tMaths\rS\tKept after a failed upload.\r");
  SearchStatements("*favourites", 1, "Maths", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Kept after a failed upload."));
  // The file's text replaces the favourites in memory as well as the rows shown, so later
  // additions build on it.
  EXPECT_EQ(core::FavouritesText, "T\tMaths\rS\tKept after a failed upload.\r");

  // A favourite added afterwards is not undone by the same file.
  AddStatementToFavourites("Maths", "General", "Added now.", 0);
  // No search is made between the addition and this check, so adding a favourite has to refresh
  // the rows shown by itself.
  EXPECT_THAT(Rows(), ElementsAre("Added now.", "Kept after a failed upload."));

  // A changed file wins again.
  WriteStatementsFile("favourites.txt", "T\tMaths\rS\tChanged file, longer than before.\r");
  // The new text differs in length from the old, so the change shows in the file's size as well as
  // its time. "Added now." is gone because the file replaces the favourites and is not merged with
  // them.
  SearchStatements("*favourites", 1, "Maths", 1, 0);
  EXPECT_THAT(Rows(), ElementsAre("Changed file, longer than before."));
}

TEST_F(SearchTest, SourceChoiceGivesWayToAvailableSources) {
  SearchStatements("Art", 1, "", 1, 0);  // general topics only
  EXPECT_EQ(SelectStatementSource(kSourceCurriculum, 0), kSourceGeneral);
  UseStore({{"Empty", "S\tNo topics.\n"}});
  BankList.push_back(Bank("Empty"));
  SchoolBanks({"Empty"});
  SearchStatements("Empty", 1, "", 1, 0);
  // This bank has a statement but no topics, so neither Curriculum nor General is available and
  // the choice falls through to the favourites.
  EXPECT_EQ(SelectStatementSource(kSourceCurriculum, 0), kSourceFavourites);
  EXPECT_EQ(StatementPanel.favourites, 1);
  EXPECT_EQ(SelectStatementSource(7, 0), kSourceFavourites);
}

TEST_F(SearchTest, SearchHistoryPutsTheTextFirst) {
  std::vector<std::string> items{"alpha", "Beta ", "gamma"};
  // "Beta " counts as the same text despite its case and trailing blank. The old entry is removed
  // and the new spelling goes first, so the list does not grow. The result is false when the text
  // already heads the list.
  EXPECT_TRUE(PutFirstInSearchHistory(items, "beta"));
  EXPECT_THAT(items, ElementsAre("beta", "alpha", "gamma"));
  EXPECT_FALSE(PutFirstInSearchHistory(items, "beta"));
  EXPECT_TRUE(PutFirstInSearchHistory(items, "delta"));
  EXPECT_THAT(items, ElementsAre("delta", "beta", "alpha", "gamma"));
}

// ---- The school's banks and the subject topics ------------------------------------------------

TEST_F(BankTest, SchoolBankListFromDetailsAndSubjects) {
  // Text after the last CR is not read.
  core::SchoolDetails.banks = "Pastoral|Form tutor comments\r\r  \rgeneral\r\nZebra|\r!Art\rNot read";
  // Blank entries are skipped, the LF after a CR is not part of the next name, and "Zebra|" with
  // nothing after the bar counts as having no note.
  const auto subject = [](std::string name, std::string bank) {
    core::SubjectRecord record;
    record.name = std::move(name);
    record.bank = std::move(bank);
    return record;
  };
  core::SubjectList.Add(subject("Science", "Science"));
  core::SubjectList.Add(subject("Chemistry", "science"));  // already added
  core::SubjectList.Add(subject("!Latin", "Latin"));       // hidden subject
  core::SubjectList.Add(subject("Drama", ""));             // no bank
  core::SubjectList.Add(subject("Tutor", "Pastoral"));     // in the school's list
  // The list already has "!Art", and that entry keeps this subject from adding a plain "Art".
  core::SubjectList.Add(subject("Art", "Art"));
  RebuildStatementBankList();
  std::vector<std::string> listed;
  for (const auto& e : StatementBankList) listed.push_back(e.name + "/" + e.note + "/" + std::to_string(e.kind));
  // Sorted without regard to case, which puts "general" before "Pastoral". The last number is 0
  // for a school entry without a note, 1 for one with a note and 2 for a bank that came from a
  // subject.
  EXPECT_THAT(listed, ElementsAre("!Art//0", "general//0", "Pastoral/Form tutor comments/1", "Science//2",
                                  "Zebra//0"));
}

// Either side of a dash can be the part that counts: "Welsh" comes before it and "Literacy" after
// it. Names that no rule covers come back with just their outer blanks removed.
TEST(SubjectTopics, NormaliseSubjectName) {
  const struct {
    std::string_view name, topic;
  } cases[] = {
      {"Mathematical Development (FP)", "Mathmatics"},
      {"Welsh - Language Development", "Welsh"},
      {"Knowledge and Understanding of the World", "Understanding the World"},
      {"Design Technology", "DT"},
      {"PSHE and Citizenship", "Personal and Social"},
      {"Personal, Social and Emotional Development", "Personal and Social"},
      {"Expressive Arts and Design", "Art and Design"},
      {"Communication and Language", "Communication"},
      {"Modern Foreign Languages", "Languages"},
      {"Religious Education", "Religious"},
      {"Targets for Next Year", "Targets"},
      {"Class Teacher Comments", "Class Teacher"},
      {"Foundation - Literacy (VT)", "Literacy"},
      {"  Science  ", "Science"},
      {"English", "English"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseSubjectName(c.name), c.topic) << c.name;
}

// ---- The banks packed with the program ---------------------------------------------------------

TEST(PackedBanks, EverySampleSubjectHasAWellFormedBank) {
  const auto store = core::ProgramResourceStore();
  std::ifstream in(std::string(VELTRANO_TEST_DATA_DIR) + "/school/subjects.json");
  const auto subjects = nlohmann::json::parse(in);
  std::vector<std::string> banks{"General", "Pastoral"};  // the school's own list
  for (const auto& subject : subjects) {
    core::SubjectRecord record;
    // The bank name is taken as this reader leaves it in the record, not straight from the JSON,
    // because that is the name looked up in the pack.
    core::ReadSubjectBankMember(record, subject.at("bank").get<std::string>());
    banks.push_back(record.bank);
  }
  for (const auto& bank : banks) {
    const auto entry = core::LoadPackEntry(store, "subjects\\" + bank + ".txt");
    ASSERT_TRUE(entry) << bank;
    // The view points into the entry's own bytes, so the entry has to stay alive until the text
    // has been decoded.
    const auto text = DecodeBankText(std::string_view(reinterpret_cast<const char*>(entry->data()), entry->size()),
                                     false);
    ASSERT_TRUE(text) << bank;
    StatementSearchResults results;
    ClearSearchResults(results);
    EXPECT_TRUE(ParseBankText(*text, BankParseMode{}, results)) << bank;
    std::int32_t statements = 0, levels = 0;
    // Headings share the rows with the statements, so results.count alone would overstate how many
    // statements a bank has.
    for (std::int32_t i = 0; i < results.count; ++i) statements += results.rows[static_cast<std::size_t>(i)].heading ? 0 : 1;
    for (std::size_t t = 0; t < results.topicCount; ++t)
      for (const auto& level : results.topics[t].levelNames) levels += level.empty() ? 0 : 1;
    EXPECT_GE(statements, 20) << bank;
    EXPECT_GE(results.topicCount, 3u) << bank;
    EXPECT_GE(levels, 3) << bank;
    // Every line of the file was understood: a code letter, a tab and text.
    ForEachBankLine(*text, [&](const BankLine& line) {
      const std::string_view whole = std::string_view(*text).substr(line.start, line.end - line.start);
      // The length is tested first, which makes reading the first two characters valid. More than
      // two characters means that at least one follows the tab.
      EXPECT_TRUE(whole.size() > 2 && std::string_view("TtLHS").find(whole[0]) != std::string_view::npos &&
                  whole[1] == '\t')
          << bank << ": " << whole;
      // Returning true carries on to the next line, so a bad line is reported and the rest of the
      // bank is still checked.
      return true;
    });
  }
}

}  // namespace
