#include "exchange/legacy_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "legacy_file_maker.h"

namespace {

using exchange::LegacyReadError;
using exchange::PastReportGrid;
using exchange_test::MadeReportsFile;
using exchange_test::MadeStudent;

exchange::LegacyReportsFile ReadBytes(const std::string& bytes) {
  std::istringstream in(bytes);
  return exchange::ReadLegacyReports(in);
}

const std::vector<MadeStudent> kClass = {
    {"Ann", "Lee", " 7A ", {{"English", "Reads well."}, {"Maths", " \r \r"}, {"", "No subject name."}, {"Art", "Draws."}, {"Music", "Sings."}}},
    {"Ben", "Hart", "7a", {{"English", "GRADES: A\rWrites neatly."}, {"French", "grades: B\r "}, {"Art", "Grades: C"}}},
    {"Cal", "Moss", "8B", {}},
};

TEST(LegacyReports, ReadsStudentsWithTheirKeptSubjectsAndForms) {
  const exchange::LegacyReportsFile file = ReadBytes(MadeReportsFile(kClass));
  EXPECT_EQ(file.error, LegacyReadError::kNone);
  ASSERT_EQ(file.students.size(), 3u);
  EXPECT_EQ(file.students[0].displayName, "Ann Lee");
  EXPECT_EQ(file.students[0].formName, "7A");
  // Blank texts and nameless subjects are dropped.
  EXPECT_EQ(file.students[0].subjectCount, 3);
  EXPECT_EQ(file.students[0].reportText, "\x1c" "English\x1d" "Reads well.\x1c" "Art\x1d" "Draws.\x1c" "Music\x1d" "Sings.");
  // A "grades:" line is taken off a text that goes on after it.
  EXPECT_EQ(file.students[1].subjectCount, 2);
  EXPECT_EQ(file.students[1].reportText, "\x1c" "English\x1d" "Writes neatly.\x1c" "Art\x1d" "Grades: C");
  // Forms that differ only in case are listed once, with the first spelling.
  EXPECT_EQ(file.formNames, (std::vector<std::string>{"7A", "8B"}));
}

TEST(LegacyReports, RefusedFilesNameTheirError) {
  const std::string good = MadeReportsFile(kClass);
  std::string hugeHeader = good;
  hugeHeader[7] = '\x50';
  hugeHeader[8] = '\xC3';  // 50000
  std::string hugeRecord = MadeReportsFile({kClass[0]});
  hugeRecord.replace(11 + 20, 4, std::string("\x40\x42\x0f\x00", 4));  // 1000000
  struct Case {
    std::string bytes;
    LegacyReadError error;
    std::size_t students;
    const char* text;
  };
  const Case cases[] = {
      {MadeReportsFile(kClass, '1'), LegacyReadError::kEncrypted, 0, "Unable to read encrypted files."},
      {"xr0", LegacyReadError::kUnknownHeader, 0, "Unknown file header, not a reports file."},
      {"e", LegacyReadError::kUnknownHeader, 0, "Unknown file header, not a reports file."},
      {hugeHeader, LegacyReadError::kHeaderSize, 0, "Header missing or too big to read."},
      {good.substr(0, 20), LegacyReadError::kHeaderSize, 0, "Header missing or too big to read."},
      {hugeRecord, LegacyReadError::kStudentSize, 0, "Student data missing or too big to read."},
      // Cut in the middle of the last record: it is kept with its missing
      // fields empty.
      {good.substr(0, good.size() - 60), LegacyReadError::kStudentSize, 3, "Student data missing or too big to read."},
  };
  for (const Case& c : cases) {
    const exchange::LegacyReportsFile file = ReadBytes(c.bytes);
    EXPECT_EQ(file.error, c.error) << c.text;
    EXPECT_EQ(file.students.size(), c.students) << c.text;
    EXPECT_EQ(exchange::LegacyReadErrorText(file.error), c.text);
  }
  EXPECT_EQ(exchange::ReadLegacyReportsFile("/no/such/file.rp").error, LegacyReadError::kCannotOpen);
}

// A file holds at most the records of a year of the largest school: the
// records past the bound, in number or in bytes, are not read, and the file
// is named too big.
TEST(LegacyReports, RecordsPastTheBoundsAreNotRead) {
  // Records of one byte each: 20,001 of them make a 100 KB file.
  const auto tinyRecords = [](int count) {
    std::string file = "er0";
    exchange_test::PutInt32(file, count);
    exchange_test::PutInt32(file, 1);
    file += 'h';
    for (int i = 0; i < count; ++i) {
      exchange_test::PutInt32(file, 1);
      file += '\0';
    }
    return file;
  };
  const exchange::LegacyReportsFile tooMany = ReadBytes(tinyRecords(20001));
  EXPECT_EQ(tooMany.students.size(), 20000u);
  EXPECT_EQ(tooMany.error, LegacyReadError::kStudentSize);
  const exchange::LegacyReportsFile most = ReadBytes(tinyRecords(20000));
  EXPECT_EQ(most.students.size(), 20000u);
  EXPECT_EQ(most.error, LegacyReadError::kNone);

  // The three students' records in bytes: a bound between the second and
  // the third keeps two.
  const std::string good = MadeReportsFile(kClass);
  std::uint64_t firstTwo = 0;
  for (int i = 0; i < 2; ++i) firstTwo += exchange_test::MadeRecord(kClass[static_cast<std::size_t>(i)]).size();
  struct Case {
    std::uint64_t bytes;
    std::size_t students;
    LegacyReadError error;
  };
  for (const Case& c : {Case{firstTwo, 2, LegacyReadError::kStudentSize},
                        Case{firstTwo + exchange_test::MadeRecord(kClass[2]).size(), 3, LegacyReadError::kNone}}) {
    std::istringstream in(good);
    exchange::LegacyReadLimits limits;
    limits.recordBytes = c.bytes;
    const exchange::LegacyReportsFile file = exchange::ReadLegacyReports(in, limits);
    EXPECT_EQ(file.students.size(), c.students) << c.bytes;
    EXPECT_EQ(file.error, c.error) << c.bytes;
  }
}

TEST(LegacyReports, FilesAreFoundByExtensionInTheFolderAndItsTwoSubFolders) {
  const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "legacy_find";
  std::filesystem::remove_all(root);
  for (const char* folder : {"", "past reports", "admin", "other"}) std::filesystem::create_directories(root / folder);
  for (const char* name : {"2019.rp", "B.RF", "c.er", "demo.rp", "notes.txt", "empty.rp", "past reports/old.rp",
                           "admin/staff.er", "other/hidden.rp"})
    std::ofstream(root / name) << (std::string(name) == "empty.rp" ? "" : "x");
  std::vector<std::string> files;
  exchange::CollectLegacyPastReportsFiles(root, files);
  std::vector<std::string> names;
  for (const std::string& file : files) names.push_back(std::filesystem::relative(file, root).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2019.rp", "B.RF", "admin/staff.er", "c.er", "past reports/old.rp"}));
  std::ofstream(root / "reports.rp") << "x";
  const std::string shown = exchange::LegacyFileChooserText((root / "reports.rp").string());
  EXPECT_EQ(shown.substr(0, 9), "reports (");
  EXPECT_EQ(shown.size(), std::string("reports (2026-12-15 16:00)").size());
  EXPECT_EQ(exchange::LegacyFileChooserText((root / "2019.rp").string()), "2019");
  std::filesystem::remove_all(root);
}

std::string RowText(const PastReportGrid& grid, int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) text += grid.At(row, column).text.empty() ? "_" : grid.At(row, column).text;
  return text;
}

TEST(LegacyReports, TheGridSetsHeadingsApartAndWrapsCharacters) {
  PastReportGrid grid;
  const int rows = grid.LayOut("\x1c" "Art\x1d" "Ab\x1b" "Ccd\x07" "e\rf\x14g\x1ahé" "\x1c" "Music\x1d" "z", 4);
  EXPECT_EQ(RowText(grid, 0, 4), "Art_");
  EXPECT_TRUE(grid.At(0, 0).heading);
  EXPECT_EQ(RowText(grid, 1, 4), "____");
  EXPECT_EQ(RowText(grid, 2, 4), "Abcd");  // wrapped at four characters
  EXPECT_EQ(grid.At(2, 2).colour, 1);
  EXPECT_EQ(RowText(grid, 3, 4), "e___");
  EXPECT_EQ(grid.At(3, 0).colour, 0);
  EXPECT_EQ(RowText(grid, 4, 4), "fghé");  // é is one cell
  EXPECT_TRUE(grid.At(4, 1).highlight);
  EXPECT_FALSE(grid.At(4, 2).highlight);
  EXPECT_EQ(RowText(grid, 5, 4), "____");  // the row the wrap began, ended by the heading
  EXPECT_EQ(RowText(grid, 6, 4), "____");
  EXPECT_EQ(RowText(grid, 7, 4), "Musi");
  EXPECT_EQ(rows, 11);
  // A text longer than the grid is cut after row 1000.
  EXPECT_EQ(grid.LayOut(std::string(200000, 'a'), 60), exchange::kLegacyGridRows);
  EXPECT_EQ(grid.At(1000, 59).text, "a");
}

TEST(LegacyReports, ACopiedSelectionTurnsMarkedWordsIntoPlaceholders) {
  PastReportGrid grid;
  const std::string text = "\x1c" "English\x1d" "\x1b" "AAnn\x07 reads. \x1b" "Ashe\x07 and \x1b" "Bher\x07 \x1b" "Nlee\x07 pen.";
  grid.LayOut(text, 80);
  // Selected backwards from the last cell of the text to the heading.
  grid.Select(30, 2, 0, 0, 80);
  EXPECT_EQ(grid.SelectedText(80), "English\n\n[he/she] reads. [He/She] and [his/her] [surname] pen.");
  grid.Select(0, 2, 6, 2, 80);
  EXPECT_EQ(grid.SelectedText(80), "[He/She] rea");  // at the start of a selection
  grid.Select(0, 0, 0, 0, 80);
  EXPECT_EQ(grid.SelectedText(80), "E");
}

}  // namespace
