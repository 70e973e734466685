// The statement bank and layout catalogues read from a packed store and the
// teacher's statements folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogues.h"
#include "core/resource_store.h"
#include "layouts/layout_file.h"
#include "packres/pack_writer.h"

namespace {

using namespace mainwindow;

// Turns the text into raw bytes with nothing added at the end, so an empty text gives an empty
// vector.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Packs the pairs in the order given, which lets a test list entries unsorted and check the
// sorting done by BuildCatalogues. A failed append marks the test failed but does not stop it, and
// the store is still returned.
std::vector<std::uint8_t> Store(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::uint8_t> store;
  packres::BeginPackStore(store);
  for (const auto& [name, text] : entries) EXPECT_TRUE(packres::AppendPackEntry(store, name, Bytes(text), 9));
  return store;
}

// BuildCatalogues fills lists that outlive a test, so each test builds its own catalogues before
// looking at them. Only the statements folder and the Hebrew switch are reset here.
class CataloguesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep test processes running side by side out of each
    // other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("mw_catalogues_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The switch is global: without this, the test that sets it to 1 would change the banks seen
    // by tests run after it.
    HebrewBanksEnabled = 0;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // BuildCatalogues reads the folder. Binary mode keeps the bytes as given.
  void WriteFile(const std::string& name, std::string_view text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

  // Matches the file name without its extension, case included. The pointer goes into BankList, so
  // look the bank up again after another BuildCatalogues.
  const BankRecord* Bank(std::string_view fileName) {
    for (const auto& b : BankList)
      if (b.fileName == fileName) return &b;
    return nullptr;
  }

  std::filesystem::path folder_;
};

TEST_F(CataloguesTest, LevelsAndFullVariantsShareOneName) {
  const auto store = Store({{"subjects\\Literacy.txt", "a"},
                            {"subjects\\Literacy_levels-.txt", "b"},
                            {"Subjects\\Literacy _Full-.txt", "c"},
                            {"subjects\\Art.txt", "d"}});
  BuildCatalogues(store, folder_);
  // Four packed entries and the favourites. The entry under "Subjects" counts too: the folder's
  // case does not matter.
  ASSERT_EQ(BankList.size(), 5u);
  // The favourites first, then sorted on the sort name: "Art", "Literacy",
  // "Literacy (Full)", "Literacy(levels)".
  EXPECT_EQ(BankList[0].name, "*Favourites");
  EXPECT_EQ(BankList[0].fileName, "Favourites");
  EXPECT_EQ(BankList[1].fileName, "Art");
  // No other bank is named "Art", while the three Literacy banks share a name and so each have 0.
  EXPECT_EQ(BankList[1].soleVariant, 1);
  const auto* years = Bank("Literacy");
  const auto* levels = Bank("Literacy_levels-");
  const auto* full = Bank("Literacy _Full-");
  // Stops here if a bank is missing, since the lines below dereference all three.
  ASSERT_TRUE(years && levels && full);
  EXPECT_EQ(years->name, "Literacy");
  EXPECT_EQ(levels->name, "Literacy");
  EXPECT_EQ(full->name, "Literacy");
  EXPECT_EQ(years->bankType, 0);
  EXPECT_EQ(levels->bankType, 1);
  EXPECT_EQ(full->bankType, 2);
  EXPECT_EQ(years->soleVariant, 0);
  EXPECT_EQ(levels->soleVariant, 0);
  EXPECT_EQ(full->soleVariant, 0);
  // In a file name "_" stands for "(" and "-" for ")". The sort name keeps the variant that the
  // shown name drops.
  EXPECT_EQ(levels->sortName, "Literacy(levels)");
  // The shared name is listed once, and the favourites are not listed.
  EXPECT_EQ(BankNameList, (std::vector<std::string>{"Art", "Literacy"}));
}

TEST_F(CataloguesTest, DisplayRules) {
  const struct {
    std::string_view name, shown;
  } cases[] = {
      {"W Welsh Numeracy (Year 1)", "Welsh - Numeracy (Year 1)"},
      {"welsh Science", "Welsh - Science"},
      {"Hebrew Torah", "Hebrew - Torah"},
      {"z hebrew Torah", "Hebrew - Torah"},
      {"FP Personal", "Foundation - Personal"},
      {"dm Communication", "Development Matters - Communication"},
      {"Maths", "Maths"},
      {"Whole school", "Whole school"},
  };
  // Prefixes match in either case but only as whole words: "W Welsh" is replaced, while the W of
  // "Whole school" is left alone.
  for (const auto& c : cases) EXPECT_EQ(BankDisplayName(c.name), c.shown) << c.name;

  const auto store = Store({{"subjects\\W Welsh Numeracy _Year 1-.txt", "x"}});
  BuildCatalogues(store, folder_);
  ASSERT_EQ(BankList.size(), 2u);
  // The brackets are restored and the prefix replaced in the shown name only; the file name stays
  // as packed, so the bank can still be found by it.
  EXPECT_EQ(BankList[1].name, "Welsh - Numeracy (Year 1)");
  EXPECT_EQ(BankList[1].fileName, "W Welsh Numeracy _Year 1-");
}

TEST_F(CataloguesTest, HebrewBanksOnlyWhenEnabled) {
  const auto store = Store({{"subjects\\Z Hebrew Torah.txt", "x"}, {"subjects\\Maths.txt", "y"}});
  BuildCatalogues(store, folder_);
  EXPECT_EQ(BankNameList, (std::vector<std::string>{"Maths"}));
  HebrewBanksEnabled = 1;
  // Building again replaces the lists, or "Maths" would appear twice. "Z Hebrew Torah" sorts after
  // "Maths", though its shown name would come before it.
  BuildCatalogues(store, folder_);
  // In the order of the file names.
  EXPECT_EQ(BankNameList, (std::vector<std::string>{"Maths", "Hebrew - Torah"}));
}

TEST_F(CataloguesTest, TeachersOwnBanks) {
  const auto store = Store({{"subjects\\Maths.txt", "y"}});
  WriteFile("maths.txt", "mine");          // same file name but for case: not added
  WriteFile("Empty.txt", "");              // empty: ignored
  WriteFile("Notes.doc", "not a bank");    // not a text file
  WriteFile("My_own-.TXT", "mine");        // added, brackets and all
  WriteFile("*Hidden.txt", "mine");        // in BankList, not in the names
  WriteFile("Spelling_levels-.txt", "x");  // no levels handling for own banks
  WriteFile("favourites.txt", "S\tx");     // the favourites' own record, not a bank
  BuildCatalogues(store, folder_);
  // The favourites, Maths, My_own-, *Hidden and Spelling_levels-; the other four files add
  // nothing.
  ASSERT_EQ(BankList.size(), 5u);
  EXPECT_TRUE(Bank("Maths"));
  // Bank compares case, so this shows that the packed record stayed and the teacher's file did not
  // replace it.
  EXPECT_FALSE(Bank("maths"));
  ASSERT_TRUE(Bank("My_own-"));
  EXPECT_EQ(Bank("My_own-")->name, "My(own)");
  ASSERT_TRUE(Bank("*Hidden"));
  ASSERT_TRUE(Bank("Spelling_levels-"));
  // A packed bank of this name would be shown as "Spelling" with type 1; the teacher's own keeps
  // the whole name and type 0.
  EXPECT_EQ(Bank("Spelling_levels-")->name, "Spelling(levels)");
  EXPECT_EQ(Bank("Spelling_levels-")->bankType, 0);
  EXPECT_EQ(BankNameList, (std::vector<std::string>{"Maths", "My(own)", "Spelling(levels)"}));
}

TEST_F(CataloguesTest, LayoutsSortedWithTheirDefinitions) {
  auto store = Store({{"layouts\\zebra.pfl", "Z definition \xC3\xA9"},
                      {"Layouts\\Alpha.pfl", "A definition"},
                      {"layouts\\middle.pfl", "M definition"},
                      {"other\\x.pfl", "not a layout"}});
  BuildCatalogues(store, folder_);
  ASSERT_EQ(PredefinedLayoutList.size(), 3u);
  EXPECT_EQ(PredefinedLayoutList[0].name, "Alpha");
  EXPECT_EQ(PredefinedLayoutList[0].definition, "A definition");
  EXPECT_EQ(PredefinedLayoutList[1].name, "middle");
  // The two bytes of the UTF-8 letter come through unchanged.
  EXPECT_EQ(PredefinedLayoutList[2].definition, "Z definition \xC3\xA9");
}

TEST_F(CataloguesTest, TheProgramCarriesElevenPredefinedLayouts) {
  // Reads the program's own store, so adding, renaming or removing a predefined layout means
  // changing the list below.
  BuildCatalogues(core::ProgramResourceStore(), folder_);
  std::vector<std::string> names;
  for (const PredefinedLayoutRecord& layout : PredefinedLayoutList) {
    names.push_back(layout.name);
    EXPECT_TRUE(layouts::ReadLayoutDefinition(layout.definition, nullptr).error.empty()) << layout.name;
  }
  // The order ignores case: by byte value "alt EYFS" would come after "Welsh KS2".
  EXPECT_EQ(names, (std::vector<std::string>{"alt EYFS", "alt KS2", "EYFS", "EYFS with Separate Tables",
                                             "EYFS with Tables", "KS1", "KS1 with Tables", "KS2", "KS2 Booklet",
                                             "Welsh Foundation", "Welsh KS2"}));
}

TEST_F(CataloguesTest, LayoutThatCannotBeUnpackedIsLeftOut) {
  // Built by hand, because Store can only write entries whose CRC is right.
  std::vector<std::uint8_t> store;
  packres::BeginPackStore(store);
  ASSERT_TRUE(packres::AppendPackEntry(store, "layouts\\good.pfl", Bytes("good"), 9));
  // An entry whose recorded CRC does not match its bytes.
  const auto bad = Bytes("broken layout");
  store.insert(store.end(), bad.begin(), bad.end());
  // The trailer follows the bytes it describes, so it must be written after the insert above.
  packres::WritePackEntryTrailer(store, "layouts\\bad.pfl", static_cast<std::uint32_t>(bad.size()),
                                 static_cast<std::uint32_t>(bad.size()), 12345);
  BuildCatalogues(store, folder_);
  // One bad entry costs only itself: the good layout packed before it is still listed.
  ASSERT_EQ(PredefinedLayoutList.size(), 1u);
  EXPECT_EQ(PredefinedLayoutList[0].name, "good");
}

TEST_F(CataloguesTest, MissingStatementsFolderLeavesThePackedBanks) {
  const auto store = Store({{"subjects\\Maths.txt", "y"}});
  // This subfolder is never created, so the build has to cope with a path that does not exist.
  BuildCatalogues(store, folder_ / "absent");
  EXPECT_EQ(BankNameList, (std::vector<std::string>{"Maths"}));
}

}  // namespace
