#include "roster/csv_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/terminology.h"
#include "roster/assessment_import.h"
#include "roster/attendance_import.h"
#include "roster/csv_file_bytes.h"
#include "roster/student_imports.h"

namespace {

using namespace std::string_literals;

// A school's export that each of the three imports reads: pupils' names, an
// attendance count and a maths result, with letters outside ASCII.
const std::string kExport =
    "UPN,Forename,Surname,Attended,resultmaths\r\n"
    "A1,Zo\xC3\xAB,Bront\xC3\xAB,40,Tr\xC3\xA8s bien\r\n"
    "B2,Ben,Ray,45,Greater depth\r\n";

std::string Utf16(std::string_view text, bool bigEndian) { return roster_test::Utf16File(text, bigEndian); }

std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// What each import makes of a file: its records in short, or its reason for
// refusing the file.
struct ThreeImports {
  std::vector<std::string> pupils, attendance, assessment;
  std::string pupilsRefusal, attendanceRefusal, assessmentRefusal;
  std::string pupilsDone;  // the pupils' import's closing message
};

ThreeImports ReadByTheThreeImports(std::string_view bytes) {
  ThreeImports read;
  const roster::StudentFileImport pupils = roster::ReadStudentCsvFile(bytes);
  for (const roster::ImportedStudentRow& row : pupils.rows)
    read.pupils.push_back(row.upn + " " + row.forename + " " + row.surname);
  read.pupilsRefusal = pupils.warningBody;
  read.pupilsDone = pupils.doneBody;
  const roster::ImportTable attendance = roster::ReadImportTable(bytes, "UPN and Attended");
  for (const roster::AttendanceRecord& record : roster::ReadAttendanceRecords(attendance.prepared))
    read.attendance.push_back(record.upn + " " + std::to_string(record.attended.value));
  read.attendanceRefusal = attendance.refusal;
  const roster::ImportTable assessment = roster::ReadImportTable(bytes, "UPN and resultmaths");
  const std::size_t maths = *roster::AssessmentTagRowOf("maths");
  for (const roster::AssessmentRecord& record : roster::ReadAssessmentRecords(assessment.prepared))
    read.assessment.push_back(record.upn + " " + record.subjects[maths].result.value_or("-"));
  read.assessmentRefusal = assessment.refusal;
  return read;
}

// One rule for the pupils', the attendance and the assessment import: the
// encoding by the byte-order mark (UTF-16 in either byte order too); zero
// bytes from a line start to the end of the file are padding, cut off; a
// zero byte anywhere else refuses the whole file, the line named and quoted;
// a file without a header line or with nothing readable says so.
TEST(CsvFile, TheThreeImportsReadAFileByOneRule) {
  const std::string zeroLine =
      " holds a zero byte, which no name, code, count or mark holds (a damaged file, or not a text file).\r\r"
      "The line read:\r";
  const std::string headerLine =
      "the header line holds a zero byte, which no name or code holds (a damaged file, or not a text file).\r\r"
      "The header line read:\r";
  const std::string notUnderstood = "the file's text encoding is not understood.";
  const std::string onlyZeros = "the file holds nothing but zero bytes (a damaged file, or not a text file).";
  const std::string lastLineCut = kExport.substr(0, kExport.size() - 2);  // without its last line end
  const std::string withLf = "UPN,Forename,Surname,Attended,resultmaths\nA1,Zo\xC3\xAB,Bront\xC3\xAB,40,"
                             "Tr\xC3\xA8s bien\nB2,Ben,Ray,45,Greater depth\n";
  struct Case {
    std::string bytes;
    std::string refusal;  // its start; "" when the file is read
  };
  const Case cases[] = {
      // Read, in every encoding a spreadsheet saves.
      {kExport, ""},
      {"\xEF\xBB\xBF" + kExport, ""},
      {core::ToWindows1252(kExport), ""},
      {Utf16(kExport, false), ""},
      {Utf16(kExport, true), ""},
      // Padding: zero bytes from the start of a line to the end of the file.
      {kExport + Zeros(100), ""},
      {withLf + Zeros(3), ""},
      {core::ToWindows1252(kExport) + Zeros(1), ""},
      {Utf16(kExport, false) + Zeros(100), ""},
      {Utf16(kExport, true) + Zeros(101), ""},
      // Zero bytes right after the last field, as when "45" lost its last
      // digit: the value before them could be cut.
      {lastLineCut + Zeros(100), "line 3" + zeroLine + "B2,Ben,Ray,45,Greater depth[100 zero bytes]"},
      {"UPN,Forename,Surname,Attended,resultmaths\r\nB2,Ben,Ray,4"s + Zeros(20),
       "line 2" + zeroLine + "B2,Ben,Ray,4[20 zero bytes]"},
      {"UPN,Attended\r\nA1,3\r\nB2,4\0\0\0\r\n\0"s, "line 3" + zeroLine + "B2,4[3 zero bytes]"},
      {Utf16(lastLineCut + Zeros(4), false), "line 3" + zeroLine + "B2,Ben,Ray,45,Greater depth[4 zero bytes]"},
      {Utf16(lastLineCut, true) + Zeros(6), "line 3" + zeroLine + "B2,Ben,Ray,45,Greater depth[3 zero bytes]"},
      // Zero bytes at a line start that more of the file follows.
      {kExport + Zeros(3) + "\r\n", "line 4" + zeroLine + "[3 zero bytes]"},
      {kExport + Zeros(3) + "C3,Cy,Ng,30,At\r\n", "line 4" + zeroLine + "[3 zero bytes]C3,Cy,Ng,30,At"},
      // Inside a line, before the header, in the header; lines counted as an
      // editor counts them (LF, CR LF or a lone CR ends one, blank ones too).
      {"UPN,Forename,Surname\r\nA1,Zo\0e,Lee\r\nB2,Ben,Ray\r\n"s, "line 2" + zeroLine + "A1,Zo[zero byte]e,Lee"},
      {"Export\0 2026\r\n"s + kExport, "line 1" + zeroLine + "Export[zero byte] 2026"},
      {"UPN,Fore\0name,Surname\r\nA1,Ann,Lee\r\n"s, headerLine + "UPN,Fore[zero byte]name,Surname"},
      {"\xEF\xBB\xBFUPN\0,Attended\nA1,3\n"s, headerLine + "UPN[zero byte],Attended"},
      {"Export\r\n\r\nUPN,Forename\0\rA1,Ann\r"s, headerLine + "UPN,Forename[zero byte]"},
      {"\r\n\nUPN,Forename\rA1,Ann\r\n\rB2,B\0en\r\n"s, "line 6" + zeroLine + "B2,B[zero byte]en"},
      // Nothing readable, or no header line.
      {"", "the file is empty."},
      {"\xEF\xBB\xBF", "the file is empty."},
      {"\xFF\xFE", "the file is empty."},
      {"\xFE\xFF\x00"s, "the file is empty."},
      {Zeros(64), onlyZeros},
      {"\xEF\xBB\xBF"s + Zeros(2), onlyZeros},
      {Utf16("", true) + Zeros(4), onlyZeros},
      {"A1,Zo\xC3\xAB,Bront\xC3\xAB,40,Secure\r\n", "the file has no header line."},
      {"\r\n\r\n"s + Zeros(8), "the file has no header line."},
      {",,,\r\n", "the file has no header line."},
      // UTF-16 without its mark, and UTF-32.
      {Utf16(kExport, false).substr(2), notUnderstood},
      {Utf16(kExport, true).substr(2), notUnderstood},
      {"\xFF\xFE\x00\x00U\x00\x00\x00"s, notUnderstood},
  };
  const std::vector<std::string> pupils = {"A1 Zo\xC3\xAB Bront\xC3\xAB", "B2 Ben Ray"};
  const std::vector<std::string> attendance = {"A1 40", "B2 45"};
  const std::vector<std::string> assessment = {"A1 Tr\xC3\xA8s bien", "B2 Greater depth"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + ": " + c.refusal);
    const ThreeImports read = ReadByTheThreeImports(c.bytes);
    if (c.refusal.empty()) {
      EXPECT_EQ(read.pupils, pupils);
      // Without a word of lines refused.
      EXPECT_EQ(read.pupilsDone, core::ApplyTerminology("Completed!\r\rAdded 2 [student]s."));
      EXPECT_EQ(read.attendance, attendance);
      EXPECT_EQ(read.assessment, assessment);
      EXPECT_EQ(read.pupilsRefusal + read.attendanceRefusal + read.assessmentRefusal, "");
      continue;
    }
    EXPECT_TRUE(read.pupils.empty() && read.attendance.empty() && read.assessment.empty());
    EXPECT_TRUE(read.pupilsRefusal.starts_with(core::ApplyTerminology("No [student]s were imported: ")));
    EXPECT_TRUE(read.pupilsRefusal.find(c.refusal) != std::string::npos) << read.pupilsRefusal;
    EXPECT_TRUE(read.attendanceRefusal.starts_with(c.refusal)) << read.attendanceRefusal;
    EXPECT_TRUE(read.assessmentRefusal.starts_with(c.refusal)) << read.assessmentRefusal;
  }
}

// The reason for a file without a header line names the columns the import
// wants; the text read keeps nothing of the padding.
TEST(CsvFile, TheReasonForAFileWithoutAHeaderNamesTheImportsColumns) {
  const roster::CsvFileText headless = roster::ReadCsvFileText("A1,40\r\n", "UPN, Attended and Total");
  EXPECT_EQ(headless.refusal,
            "the file has no header line.\r\rThe first line of the table should name its columns, such as UPN, "
            "Attended and Total.");
  EXPECT_EQ(headless.text, "");
  const roster::CsvFileText padded = roster::ReadCsvFileText(Utf16("UPN,Late\nA1,2\n", true) + Zeros(9), "UPN");
  EXPECT_EQ(padded.refusal, "");
  EXPECT_EQ(padded.text, "UPN,Late\nA1,2\n");
}

}  // namespace
