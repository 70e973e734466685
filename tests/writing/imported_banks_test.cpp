// Other products' ".ers" statement banks: reading them safely, converting
// them into bank files of the statements folder, and deleting the teacher's
// own banks.
#include "writing/imported_banks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/pack_format.h"
#include "fuzz/statement_bank_input.h"
#include "packres/pack_writer.h"
#include "writing/statement_banks.h"

namespace {

using namespace writing;
using testing::ElementsAre;

// Builds small ".ers" files byte by byte and checks how they are read, converted to tab-separated
// bank text, written into the statements folder and deleted again. ErsData lays records out as the
// data part, and ErsFile wraps that in the outer header, plain or packed. The damaged-file cases
// then patch the result at fixed offsets, so a change to either builder has to be matched there.
// The folder tests write such files to disk and work on the global core::StatementsFolder and
// BankList.
struct ErsRecord {
  bool statement;
  std::uint8_t kind;
  std::string text;
};

// Writes the low byte first, so 0x01020304 becomes 04 03 02 01. The damaged-file cases depend on
// this order when they change one byte of the record count.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The data part: N, then the records with filler in the bytes not read.
std::vector<std::uint8_t> ErsData(const std::vector<ErsRecord>& records) {
  std::vector<std::uint8_t> data;
  PutU32(data, static_cast<std::uint32_t>(records.size()));
  // A record is 14 bytes, then its text, then a zero byte. The kind sits at offset 1 and the
  // statement flag at offset 13, so an empty text still takes 15 bytes.
  for (const auto& r : records) {
    data.push_back(0x55);
    data.push_back(r.kind);
    data.insert(data.end(), 11, 0xAA);
    // The flag is inverted in the file: 0 marks a statement and 1 any other line.
    data.push_back(r.statement ? 0 : 1);
    data.insert(data.end(), r.text.begin(), r.text.end());
    data.push_back(0);
  }
  return data;
}

enum class Packing { kStored, kZlib, kLzma };

// A whole ".ers" file around the data, with a passed-over part of `skipped` bytes.
std::vector<std::uint8_t> ErsFile(const std::vector<std::uint8_t>& data, Packing packing, std::uint32_t skipped = 7) {
  // With the default 7 skipped bytes, the data size (U) lands at offset 12 + 7 = 19 and the data
  // or packed block at 24 + 7 = 31. Other tests patch these offsets, so they hold only while the
  // default stays 7.
  std::vector<std::uint8_t> file{'E', 'R', 'S', '1'};
  PutU32(file, skipped);
  PutU32(file, 0xDEADBEEF);
  file.insert(file.end(), skipped, 0x33);
  PutU32(file, static_cast<std::uint32_t>(data.size()));
  // Both packings share the value 1. What tells them apart is the tag that opens the packed block,
  // which the unknown tag case overwrites.
  PutU32(file, packing == Packing::kStored ? 0 : 1);
  PutU32(file, 0);
  if (packing == Packing::kStored) {
    file.insert(file.end(), data.begin(), data.end());
  } else {
    const auto block = packing == Packing::kZlib ? packres::PackBlockZlib(data, 9, data.size() + 1024)
                                                 : packres::PackBlockLzma(data, 9, data.size() + 1024);
    EXPECT_TRUE(block);
    file.insert(file.end(), block->begin(), block->end());
  }
  return file;
}

// Each row exercises one rule, and kScienceText holds the matching lines in the same order.
// Literals such as "\x1b" "A" are split because A and E are hex digits: written together, the
// escape would swallow the letter and read as 0x1BA.
const std::vector<ErsRecord> kScience = {
    {false, 0, "!Year 5 Science|shown only in the other product"},
    {false, 1, "~Year 5|extra"},
    {false, 2, "*Excellent"},
    {true, 0, "1) \x1bG works hard"},
    {true, 0, "A1 \x1b" "A enjoys \x1b" "E."},
    {true, 0, "\x1bI experiments are careful."},
    {true, 0, "\x1bT is \x1bG and likes caf\xC3\xA9s."},
    {true, 0, "10 plants were grown by \x1bK."},
    {false, 7, "Other kinds are headings"},
};

// The expected file starts with a UTF-8 byte order mark and ends its lines with CR LF. Numbering
// such as "1) ", "A1 " and "10 " is gone, and so is whatever followed a "|" in a heading. A
// pronoun group that opens a statement gets capitals, so code G gives [He/She] at the start but
// [he/she] later on, while the plain word "plants" keeps its small letter.
const std::string kScienceText =
    "\xEF\xBB\xBF"
    "T\tYear 5 Science\r\n"
    "L\tYear 5\r\n"
    "H\tExcellent\r\n"
    "S\t[He/She] works hard\r\n"
    "S\t[forename] enjoys [subject].\r\n"
    "S\t[His/Her] experiments are careful.\r\n"
    "S\t[He/She] is [he/she] and likes caf\xC3\xA9s.\r\n"
    "S\tplants were grown by [him/her].\r\n"
    "H\tOther kinds are headings\r\n";

TEST(ImportedBanks, ConvertedWithTheLineRules) {
  // The packing must leave no trace in the result, so all three files have to give the same text.
  for (Packing packing : {Packing::kStored, Packing::kZlib, Packing::kLzma}) {
    const auto text = ConvertImportedBankFile(ErsFile(ErsData(kScience), packing));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kScienceText);
  }
  // Single lines at the edges of the rules. [his/hers] stays small at the start although [his/her]
  // is raised, and a group already in capitals is left alone. "No numbering." keeps its first word
  // while "2. " and "B1 " are cut, a lone "!" still gives a title line with an empty name, and an
  // unknown code passes through with its escape byte.
  const struct {
    bool statement;
    std::uint8_t kind;
    const char* text;
    const char* line;
  } lines[] = {
      {true, 0, "\x1bH own work", "S\t[his/hers] own work"},
      {true, 0, "[his/her] book", "S\t[His/Her] book"},
      {true, 0, "[HE/SHE] stays", "S\t[HE/SHE] stays"},
      {true, 0, "No numbering.", "S\tNo numbering."},
      {true, 0, "2. Tidy.", "S\tTidy."},
      {true, 0, "B1 Extra.", "S\tExtra."},
      {true, 0, "ab", "S\tab"},
      {false, 1, "Plain level", "L\tPlain level"},
      {false, 0, "!", "T\t"},
      {true, 0, "\x1bZ unknown code", "S\t\x1bZ unknown code"},
  };
  for (const auto& c : lines) EXPECT_EQ(ImportedBankLine({c.statement, c.kind, c.text}), c.line) << c.text;
}

TEST(ImportedBanks, FilesThatDoNotFitTheirSizesArePassedOver) {
  const auto good = ErsData(kScience);
  // The last byte of the data is the zero that ends the only text, so removing it leaves a text
  // that runs to the end of the data.
  std::vector<std::uint8_t> noZero = ErsData({{true, 0, "text"}});
  noZero.pop_back();
  std::vector<std::uint8_t> tooMany = ErsData({{true, 0, "one"}});
  // The low byte of the count now claims two records while the data holds one.
  tooMany[0] = 2;
  std::vector<std::uint8_t> hugeCount = ErsData({{true, 0, "one"}});
  // Setting the top byte turns the count 1 into 0x7F000001, over two thousand million records, so
  // the count has to be checked against the data rather than believed.
  hugeCount[3] = 0x7F;
  auto packedLie = ErsFile(good, Packing::kZlib);
  core::pack::WriteU32(packedLie.data() + 12 + 7, 10);  // U smaller than the block announces
  // The packed stream cut short, its block header telling the cut size.
  auto corrupt = ErsFile(good, Packing::kZlib);
  // The packed block starts at 24 + 7 and its stream size is stored 8 bytes in. A stream of 200
  // bytes would be cut to 100 and the file to 31 + 12 + 100 = 143 bytes. Header and file length
  // then agree, so the refusal has to come from unpacking the stream.
  const std::uint32_t cut = core::pack::ReadU32(corrupt.data() + 24 + 7 + 8) / 2;
  core::pack::WriteU32(corrupt.data() + 24 + 7 + 8, cut);
  corrupt.resize(24 + 7 + 12 + cut);
  auto unknownTag = ErsFile(good, Packing::kLzma);
  unknownTag[24 + 7] = 'X';
  auto storedTooLong = ErsFile(good, Packing::kStored);
  storedTooLong.resize(storedTooLong.size() - 1);
  auto bigU = ErsFile(good, Packing::kStored);
  // One byte over the cap, the smallest size that must be refused.
  core::pack::WriteU32(bigU.data() + 12 + 7, kMaxImportedBankData + 1);
  auto farSkip = ErsFile(good, Packing::kStored);
  // In 32-bit arithmetic 0xFFFFFFF0 + 24 wraps round to 8, which would look like a place inside
  // the file. The bounds check has to hold for such a value as well.
  core::pack::WriteU32(farSkip.data() + 4, 0xFFFFFFF0u);
  auto zeroU = ErsFile(good, Packing::kStored);
  core::pack::WriteU32(zeroU.data() + 12 + 7, 0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"shorter than its first field", {1, 2, 3, 4, 5}},
      {"passed-over part beyond the end", farSkip},
      {"U 0", zeroU},
      {"U above the cap", bigU},
      {"stored data shorter than U", storedTooLong},
      {"packed block announcing more than U", packedLie},
      {"packed stream cut short", corrupt},
      {"unknown pack tag", unknownTag},
      {"no records", ErsFile(ErsData({}), Packing::kStored)},
      {"more records than the data holds", ErsFile(tooMany, Packing::kStored)},
      {"a record count beyond any data", ErsFile(hugeCount, Packing::kStored)},
      {"a text without its zero byte", ErsFile(noZero, Packing::kStored)},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadImportedBankFile(c.file)) << c.what;
  // The untouched file must read. Without this check, a reader that refused everything would pass
  // the cases above.
  EXPECT_TRUE(ReadImportedBankFile(ErsFile(good, Packing::kStored)));
}

// The extension is removed in either case and the product name is added between " _" and "-.txt".
// An empty result means no usable name, here because nothing stands before the extension or
// because the name holds a backslash.
TEST(ImportedBanks, OutputFileNames) {
  EXPECT_EQ(ImportedBankFileName("Science.ers", "Haldrune"), "Science _Haldrune-.txt");
  EXPECT_EQ(ImportedBankFileName("Year 6 Maths.ERS", "Veltrano"), "Year 6 Maths _Veltrano-.txt");
  EXPECT_EQ(ImportedBankFileName(".ers", "Haldrune"), "");
  EXPECT_EQ(ImportedBankFileName("a\\b.ers", "Haldrune"), "");
}

class ImportFolderTest : public writing_test::BankTest {
 protected:
  void WriteErs(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before a test reads it. Binary mode keeps the bytes from being changed as line
    // ends.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> StatementFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(core::StatementsFolder))
      names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare them. Folders are listed
    // too, which lets the deletion test see that "folder.txt" is still there.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ImportFolderTest, ProductFolderOrItsUserSubjectsFolder) {
  const auto product = folder_ / "Haldrune";
  const auto subjects = product / "user subjects";
  // Of the six entries made here only Science.ers and ART.ERS may be converted. Broken.ers has no
  // records and Empty.ers no bytes. Notes.txt holds a readable bank, so its extension alone keeps
  // it out, and Folder.ers has the extension but is a directory.
  WriteErs(subjects, "Science.ers", ErsFile(ErsData(kScience), Packing::kZlib));
  WriteErs(subjects, "ART.ERS", ErsFile(ErsData({{true, 0, "Paints."}}), Packing::kStored));
  WriteErs(subjects, "Broken.ers", ErsFile(ErsData({}), Packing::kStored));
  WriteErs(subjects, "Empty.ers", {});
  WriteErs(subjects, "Notes.txt", ErsFile(ErsData({{true, 0, "Not a bank file."}}), Packing::kStored));
  std::filesystem::create_directories(subjects / "Folder.ers");

  for (const auto& chosen : {product, subjects}) {
    // The folder is emptied for each choice, or files left by the first pass could make the second
    // one succeed.
    std::filesystem::remove_all(core::StatementsFolder);
    std::filesystem::create_directories(core::StatementsFolder);
    const auto result = ImportStatementBankFolder(chosen, "Haldrune", core::StatementsFolder);
    EXPECT_EQ(result.converted, 2);
    EXPECT_EQ(result.folder, subjects);
    EXPECT_THAT(StatementFiles(), ElementsAre("ART _Haldrune-.txt", "Science _Haldrune-.txt"));
    EXPECT_EQ(core::ReadWholeFile(core::StatementsFolder / "Science _Haldrune-.txt"), kScienceText);
  }
  // The written bank is readable and writable by its owner alone, mode 0600. The mask drops the
  // special bits before the comparison.
  EXPECT_EQ(std::filesystem::status(core::StatementsFolder / "Science _Haldrune-.txt").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The imported bank reads back through the bank reader, accents and all.
  BankList.push_back(writing_test::Bank("Science _Haldrune-"));
  SchoolBanks({"Science _Haldrune-"});
  EXPECT_EQ(SearchStatements("Science _Haldrune-", 0, "", 1, 0), 1);
  // The rows hold the headings and statements. The title "Year 5 Science" appears as a folder tab
  // instead, and the level line "Year 5" is not among the rows.
  EXPECT_THAT(Rows(), ElementsAre("Excellent", "[He/She] works hard", "[forename] enjoys [subject].",
                                  "[His/Her] experiments are careful.", "[He/She] is [he/she] and likes caf\xC3\xA9s.",
                                  "plants were grown by [him/her].", "Other kinds are headings"));
  EXPECT_THAT(StatementPanel.folderTabs, ElementsAre("Year 5 Science"));

  // A folder that does not exist converts nothing.
  EXPECT_EQ(ImportStatementBankFolder(folder_ / "absent", "Haldrune", core::StatementsFolder).converted, 0);
}

TEST_F(ImportFolderTest, FolderLookedUpUnderDocuments) {
  // UserFolders is global, so it is put back at the end. The checks are EXPECT, which carries on
  // after a failure, so the restoring line is still reached.
  const auto saved = core::UserFolders;
  core::UserFolders.documents = folder_.path();
  EXPECT_EQ(StatementBankImportFolder("Veltrano"), std::filesystem::path());  // the user chooses
  std::filesystem::create_directories(folder_ / "Veltrano" / "user subjects");
  EXPECT_EQ(StatementBankImportFolder("Veltrano"), folder_ / "Veltrano" / "user subjects");
  core::UserFolders = saved;
}

// Three of the six entries may go: Science, Mine.TXT with its extension in capitals, and the
// read-only Locked.txt. The favourites, a file with another extension and a directory named like a
// bank stay, and a second call finds nothing left to count.
TEST_F(ImportFolderTest, DeletingCustomBanksKeepsTheFavourites) {
  WriteStatementsFile("Science _Haldrune-.txt", "S\tx");
  WriteStatementsFile("Mine.TXT", "S\tx");
  WriteStatementsFile("Locked.txt", "S\tx");
  std::filesystem::permissions(core::StatementsFolder / "Locked.txt", std::filesystem::perms::owner_read);
  WriteStatementsFile("favourites.txt", "T\tArt\rS\tNot yet uploaded.\r");
  WriteStatementsFile("notes.doc", "x");
  std::filesystem::create_directories(core::StatementsFolder / "folder.txt");
  EXPECT_EQ(DeleteCustomStatementBanks(core::StatementsFolder), 3);
  EXPECT_THAT(StatementFiles(), ElementsAre("favourites.txt", "folder.txt", "notes.doc"));
  EXPECT_EQ(DeleteCustomStatementBanks(core::StatementsFolder), 0);
}

// The committed corpus of the statement bank fuzz target, read as the target reads it.
TEST(StatementBankFuzzCorpus, ReplaysCleanly) {
  const auto corpus = std::filesystem::path(VELTRANO_SOURCE_DIR) / "fuzz" / "statement_bank_seeds";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const auto bytes = core::ReadWholeFile(entry.path());
    ASSERT_TRUE(bytes) << entry.path();
    // No result is compared here: a seed passes when the call returns without a crash or a failure
    // of its own.
    fuzz_input::FeedStatementBankInput(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    ++files;
  }
  // A loop over an empty folder would pass without testing anything, so a minimum number of seeds
  // is required.
  EXPECT_GE(files, 5);
  // Clears the favourites text and the bank list, both global, so that later tests in the same
  // process do not start with what the seeds left.
  core::FavouritesText.clear();
  writing::ResetBankList();
}

}  // namespace
