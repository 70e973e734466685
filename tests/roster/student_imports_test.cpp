#include "roster/student_imports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/forename_genders.h"
#include "core/records.h"

namespace {

using roster::ImportedStudentRow;
using roster::ReadCommonTransferFile;
using roster::ReadStudentCsvFile;
using roster::StudentFileImport;

std::string ImportFixture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VELTRANO_TEST_DATA_DIR) / "student_imports" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A row as "UPN|Forename|Known as|Surname|DOB|Pronouns|Form|E-Mail".
std::string RowText(const ImportedStudentRow& row) {
  return row.upn + "|" + row.forename + "|" + row.knownAs + "|" + row.surname + "|" + row.dob + "|" +
         row.pronouns + "|" + row.form + "|" + row.email;
}

std::vector<std::string> RowTexts(const StudentFileImport& import) {
  std::vector<std::string> texts;
  for (const ImportedStudentRow& row : import.rows) texts.push_back(RowText(row));
  return texts;
}

core::FormRecord Form(const char* name, int year, const char* matched = "") {
  core::FormRecord form;
  form.name = name;
  form.year = year;
  form.matched = matched;
  return form;
}

// The school calls its students pupils and its forms classes; a few forms
// and forenames to match against.
class StudentImports : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = core::SchoolDetails;
    core::SchoolDetails.pupil = 1;
    core::SchoolDetails.class_ = 1;
    core::FormList.Clear();
    for (const core::FormRecord& form :
         {Form("!Leavers", 11), Form("8", 8), Form("Year 9", 9), Form("7A (7)", 7), Form("Blue", 7, "7 Blue, 7B"),
          Form("RA (R)", 0), Form("Y7", 7), Form("Class", 10)}) {
      core::FormList.Add(form);
    }
    core::ForenameGenderMap = {{"john", 1}, {"mary", 2}, {"sam", 0}};
  }
  void TearDown() override {
    core::SchoolDetails = saved_;
    core::FormList.Clear();
    core::ForenameGenderMap.clear();
  }

 private:
  core::SchoolDetailsRecord saved_;
};

struct ImportCase {
  const char* file;
  std::vector<std::string> rows;
  const char* doneBody;
};

TEST_F(StudentImports, CsvFilesGiveWizardRowsAndTheSummary) {
  const ImportCase cases[] = {
      // A title line and blank lines before the header; UPNs trimmed and
      // upper-cased; a record without a forename is skipped uncounted.
      {"title_and_upns.csv",
       {"A123B|Ann|Ann|Smith|- - -|- - -|8|ann@example.org", "|Bob|Bob|McDonald|- - -|- - -|Year 9|",
        "C9|Cath|Cath|O'Neil-Jones|- - -|- - -|8|"},
       "Completed!\r\rAdded 3 pupils.\r\rMissing UPN 1 pupil.\r\rPupil have a missing/blank UPN."},
      // The legal forename wins; the known-as name falls back to the Forename
      // column, then to the forename.
      {"legal_forename.csv",
       {"|Anne-Marie|Annie|Dupont|- - -|- - -|- - -|", "|Tom|Tom|Hardy|- - -|- - -|- - -|"},
       "Completed!\r\rAdded 2 pupils.\r\rMissing UPN 2 pupils.\r\rPupils have a missing/blank UPN."},
      // Only a Name column: "Surname, Forename" or the first word as forename.
      {"full_name.csv",
       {"A1|John|John|Smith|- - -|He|- - -|", "A2|John|John|Paul Smith|- - -|He|- - -|",
        "A3|Mcintyre|Mcintyre|McBride|- - -|- - -|- - -|"},
       "Completed!\r\rAdded 3 pupils."},
      // The text's encoding by its byte-order mark.
      {"bom_utf8.csv", {"A1|Zoë|Zoë|Brontë|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      {"bom_utf16le.csv", {"A1|Zoë|Zoë|Brontë|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      {"ansi.csv", {"A1|Zoë|Zoë|Brontë|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      {"bom_utf16be.csv", {"A1|Sinéad|Sinéad|Brontë|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      // Without a mark: valid UTF-8 with letters outside ASCII is UTF-8
      // (ansi.csv above is not valid UTF-8).
      {"utf8_without_bom.csv", {"A1|Sinéad|Sinéad|Brontë|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      // Quoted fields: a comma and a doubled quote inside quotes.
      {"quoted_fields.csv", {"Q1|Ann|Annie, Jo|O\"brien|- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
      // The dates schools write; a day that does not exist and a date with a
      // time after it give an empty cell, no date "- - -".
      {"dates.csv",
       {"D1|Ann|Ann|A|09/03/2012|- - -|- - -|", "D2|Ann|Ann|B|09/03/2012|- - -|- - -|",
        "D3|Ann|Ann|C|09/03/2012|- - -|- - -|", "D4|Ann|Ann|D|09/03/2012|- - -|- - -|",
        "D5|Ann|Ann|E|09/03/2012|- - -|- - -|", "D6|Ann|Ann|F||- - -|- - -|",
        "D7|Ann|Ann|G|03/09/1961|- - -|- - -|", "D8|Ann|Ann|H|- - -|- - -|- - -|",
        "D9|Ann|Ann|I||- - -|- - -|", "D10|Ann|Ann|J|29/02/2060|- - -|- - -|"},
       "Completed!\r\rAdded 10 pupils."},
      // Pronouns by the gender's first letter, else by the forename list.
      {"pronouns.csv",
       {"P1|Ann|Ann|A|- - -|She|- - -|", "P2|Ann|Ann|B|- - -|She|- - -|", "P3|Ann|Ann|C|- - -|She|- - -|",
        "P4|Ann|Ann|D|- - -|She|- - -|", "P5|Ann|Ann|E|- - -|They|- - -|", "P6|Ann|Ann|F|- - -|He|- - -|",
        "P7|Ann|Ann|G|- - -|He|- - -|", "P8|Ann|Ann|H|- - -|He|- - -|", "P9|Mary|Mary|I|- - -|She|- - -|",
        "P10|John|John|J|- - -|He|- - -|", "P11|Sam|Sam|K|- - -|- - -|- - -|",
        "P12|Zed|Zed|L|- - -|- - -|- - -|"},
       "Completed!\r\rAdded 12 pupils."},
      // Form texts against the forms' names and their alternative names;
      // hidden forms and an empty text match nothing.
      {"forms.csv",
       {"F1|Ann|Ann|A|- - -|- - -|8|", "F2|Ann|Ann|B|- - -|- - -|Year 9|", "F3|Ann|Ann|C|- - -|- - -|7A (7)|",
        "F4|Ann|Ann|D|- - -|- - -|Blue|", "F5|Ann|Ann|E|- - -|- - -|8|", "F6|Ann|Ann|F|- - -|- - -|- - -|",
        "F7|Ann|Ann|G|- - -|- - -|- - -|", "F8|Ann|Ann|H|- - -|- - -|- - -|",
        "F9|Ann|Ann|I|- - -|- - -|RA (R)|", "F10|Ann|Ann|J|- - -|- - -|Blue|"},
       "Completed!\r\rAdded 10 pupils."},
      // Without a form column the year is matched as the form text.
      {"year_only.csv", {"Y1|Ann|Ann|A|- - -|- - -|Y7|", "Y2|Ann|Ann|B|- - -|- - -|- - -|"},
       "Completed!\r\rAdded 2 pupils."},
  };
  for (const ImportCase& c : cases) {
    const StudentFileImport import = ReadStudentCsvFile(ImportFixture(c.file));
    EXPECT_EQ(RowTexts(import), c.rows) << c.file;
    EXPECT_EQ(import.doneTitle, "CSV import:") << c.file;
    EXPECT_EQ(import.doneBody, c.doneBody) << c.file;
    EXPECT_EQ(import.warningTitle, "") << c.file;
  }
}

// A file that gives no row says why, as a warning.
TEST_F(StudentImports, CsvThatCanGiveNoRowSaysWhy) {
  const std::string notUnderstood = "No pupils were imported: the file's text encoding is not understood.";
  const std::string noHeader = "No pupils were imported: the file has no header line.";
  const std::string empty = "No pupils were imported: the file is empty.";
  const struct {
    std::string bytes;
    std::string why;
  } cases[] = {
      {ImportFixture("no_header.csv"), noHeader},
      {std::string(), empty},
      {"\xEF\xBB\xBF", empty},
      {"\xFF\xFE\x41", empty},
      {std::string("\xFE\xFF\x00\x41", 4), noHeader},
      // UTF-16 without its mark, UTF-32 with one.
      {ImportFixture("utf16le_without_bom.csv"), notUnderstood},
      {std::string("\xFF\xFE\x00\x00U\x00\x00\x00", 8), notUnderstood},
      {std::string("\x00\x00\xFE\xFF\x00\x00\x00U", 8), notUnderstood},
      // A header line holding a zero byte, as the lines of records holding
      // one are: its UPN column would be lost for every pupil.
      {std::string("UPN\0,Forename,Surname\r\nA1,Ann,Lee\r\nA2,Bob,Ray\r\n", 47),
       "No pupils were imported: the header line holds a zero byte, which no name or code holds (a damaged file, "
       "or not a text file).\r\rThe header line read:\rUPN[zero byte],Forename,Surname"},
      // A header without a column of names: the rows could hold no forename.
      {ImportFixture("no_name_column.csv"),
       "No pupils were imported: the header line names no column that holds a forename or a name (such as "
       "Forename, Legal Forename, First Name or Name).\r\rThe header line read:\rUPN,Form,DOB"},
  };
  for (const auto& c : cases) {
    const StudentFileImport import = ReadStudentCsvFile(c.bytes);
    EXPECT_TRUE(import.rows.empty()) << c.why;
    EXPECT_EQ(import.doneTitle, "") << c.why;
    EXPECT_EQ(import.warningTitle, "CSV import:") << c.why;
    EXPECT_TRUE(import.warningBody.starts_with(c.why)) << import.warningBody;
  }
}

// A line holding a zero byte refuses the whole file (csv_file_test.cpp has
// the rule). A value is cut after 4096 bytes, at the start of a character.
TEST_F(StudentImports, AZeroByteRefusesTheFileAndValuesAreCut) {
  const StudentFileImport zero = ReadStudentCsvFile(ImportFixture("zero_byte.csv"));
  EXPECT_TRUE(zero.rows.empty());
  EXPECT_EQ(zero.doneBody, "");
  EXPECT_EQ(zero.warningBody,
            "No pupils were imported: line 2 holds a zero byte, which no name, code, count or mark holds (a "
            "damaged file, or not a text file).\r\rThe line read:\rA1,Ann[zero byte],Lee");

  // 4095 "a" then "é" (two bytes) would end at byte 4097: the "é" goes.
  const std::string longSurname = std::string(4095, 'a') + "\xC3\xA9" + std::string(100000, 'b');
  const StudentFileImport cut = ReadStudentCsvFile("UPN,Forename,Surname\r\nA1,Ann," + longSurname + "\r\n");
  ASSERT_EQ(cut.rows.size(), 1u);
  EXPECT_EQ(cut.rows[0].surname.size(), 4095u);
  EXPECT_TRUE(cut.rows[0].surname == "A" + std::string(4094, 'a'));
}

TEST_F(StudentImports, CtfFilesGiveWizardRowsAndTheSummary) {
  const ImportCase cases[] = {
      // Element names in any case; names and UPN as they stand; the later
      // registration group wins; pupils without a forename are skipped.
      {"pupils.xml",
       {"a100000000001|ann|ann|mcdonald|09/03/2012|She|7A (7)|ann@example.org",
        "B2|Bob|Bobby|Jones||- - -|!Leavers|", "|Mary|Mary|Smith|- - -|She|- - -|",
        "C3|Cy|Cy|Ng||They|Blue|"},
       "Completed!\r\rAdded 4 pupils.\r\rMissing UPN 1 pupil.\r\rPupil have a missing/blank UPN."},
      // No registration group: the first form of the pupil's year, said in
      // the message; year R is year 0; no year, no form.
      {"guessed.xml",
       {"G1|John|John|A|- - -|He|7A (7)|", "G2|Sam|Sam|B|- - -|- - -|RA (R)|", "G3|Sam|Sam|C|- - -|- - -|- - -|",
        "G4|Sam|Sam|D|- - -|- - -|- - -|"},
       "Completed!\r\rAdded 4 pupils.\r\rIMPORTANT: The 'RegGroup' (class) was not included in the import data, "
       "the class was 'guessed' based upon the school class settings.  You should check that the imported class "
       "for each pupil is correct before proceeding."},
      {"no_pupils.xml", {}, "Completed!\r\rAdded 0 pupils."},
      // External entities and the external DTD are never loaded.
      {"external_entity.xml", {"E1|AB|AB||- - -|- - -|- - -|"}, "Completed!\r\rAdded 1 pupil."},
  };
  for (const ImportCase& c : cases) {
    const StudentFileImport import = ReadCommonTransferFile(ImportFixture(c.file));
    EXPECT_EQ(RowTexts(import), c.rows) << c.file;
    EXPECT_EQ(import.warningTitle, "") << c.file << ": " << import.warningBody;
    EXPECT_EQ(import.doneTitle, "CTF import:") << c.file;
    EXPECT_EQ(import.doneBody, c.doneBody) << c.file;
  }
}

TEST_F(StudentImports, CtfFilesRefusedAsAWholeAddNothing) {
  struct Case {
    const char* file;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {"other_root.xml", "Malformed CTF file", "Cannot file CTFile tree in the CTF file."},
      {"broken.xml", "Error in CTF file.", "mismatched tag\r\rLine 4, position 27."},
      {"billion_laughs.xml", "Error in CTF file.",
       "limit on input amplification factor (from DTD and entities) breached\r\rLine 14, position 40."},
      {"deep.xml", "Error in CTF file.", "The elements are nested too deeply.\r\rLine 1, position 777."},
  };
  for (const Case& c : cases) {
    const StudentFileImport import = ReadCommonTransferFile(ImportFixture(c.file));
    EXPECT_TRUE(import.rows.empty()) << c.file;
    EXPECT_EQ(import.doneTitle, "") << c.file;
    EXPECT_EQ(import.warningTitle, c.title) << c.file;
    EXPECT_EQ(import.warningBody, c.body) << c.file;
  }
  const StudentFileImport empty = ReadCommonTransferFile("");
  EXPECT_EQ(empty.warningTitle, "Error in CTF file.");
  EXPECT_TRUE(empty.rows.empty());
}

}  // namespace
