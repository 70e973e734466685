#include "roster/csv_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using roster::CsvFieldByHeader;
using roster::ParseStudentTable;

TEST(CsvTable, TheTableStartsAtTheHeaderLineWithoutBlankLines) {
  struct Case {
    const char* text;
    const char* table;
  };
  const Case cases[] = {
      {"Exported 2026-07-01\r\n,,,\r\nUPN,Forename\r\n\r\nA1,Ann\r\n", "UPN,Forename\rA1,Ann\r"},
      {"School: Hill\nLegal Surname,Year\n\" , \"\nSmith,7\n", "Legal Surname,Year\rSmith,7\r"},
      {"GENDER\rM\r\t\rF", "GENDER\rM\rF\r"},
      {"no header here\r1,2,3\r", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseStudentTable(c.text), c.table) << c.text;
}

TEST(CsvTable, ColumnsAreFoundByTheirNormalisedHeaderNames) {
  const std::string table = ParseStudentTable(
      "\"Legal Forename\",D.O.B.,Surname (legal),\"Form, Reg\",UPN\r"
      "Ann,01/02/2015,Smith,7A,A123\r");
  struct Case {
    const char* names;
    const char* value;
  };
  const Case cases[] = {
      {"legalforename", "Ann"},
      {"dob", "fallback"},          // full stops stay in the header
      {"d.o.b.", "01/02/2015"},
      {"surnamelegal", "Smith"},
      {"form,reg", "7A"},          // a quoted header field keeps its comma
      {"upn|legalforename", "A123"},  // the first alternative that matches wins
      {"|missing||upn", "A123"},
      {"UPN", "fallback"},          // alternatives are compared exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvFieldByHeader(table, 1, c.names, " fallback "), c.value) << c.names;
  }
}

TEST(CsvTable, RecordFieldsAreReadAsRfc4180Says) {
  const std::string table = ParseStudentTable(
      "Name,Note,Year\r"
      "\"Smith, Ann\", \"said \"\"hi\"\"\" ,7\r"
      "Short\r");
  EXPECT_EQ(CsvFieldByHeader(table, 1, "name"), "Smith, Ann");
  EXPECT_EQ(CsvFieldByHeader(table, 1, "note"), "said \"hi\"");
  EXPECT_EQ(CsvFieldByHeader(table, 1, "year"), "7");
  EXPECT_EQ(CsvFieldByHeader(table, 2, "year"), "");   // a short record
  EXPECT_EQ(CsvFieldByHeader(table, 3, "name"), "");   // past the last record
  EXPECT_EQ(CsvFieldByHeader(table, 0, "name"), "");
  EXPECT_EQ(CsvFieldByHeader(table, 1, "*"), "Smith Ann said hi 7");
}

// The header line as every import finds it, also when a zero byte is in it,
// and quoted in a message with its zero bytes shown, however the file's
// lines end.
TEST(CsvTable, TheHeaderLineIsFoundAndQuotedWithItsZeroBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string header;
    std::string quoted;
  };
  const Case cases[] = {
      {"UPN\0,Forename,Surname\r\nA1,Ann,Lee\r\n"s, "UPN\0,Forename,Surname"s, "UPN[zero byte],Forename,Surname"},
      {"Exported\n\nUPN,Attended,Total\0\0\0\nA1,3,4\n"s, "UPN,Attended,Total\0\0\0"s,
       "UPN,Attended,Total[3 zero bytes]"},
      {"Names\0\rUPN\r"s, "Names\0"s, "Names[zero byte]"},
      // A zero byte in a record, or in a line before the header, is not the header's.
      {"UPN,Forename\rA1,A\0nn\r"s, "UPN,Forename", "UPN,Forename"},
      {"Exported \0 2026\rUPN,Forename\r"s, "UPN,Forename", "UPN,Forename"},
      {"no header\0\r1,2\r"s, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roster::CsvHeaderLine(c.text), c.header) << c.quoted;
    EXPECT_EQ(roster::QuotedCsvHeader(roster::CsvHeaderLine(c.text)), c.quoted);
  }
  // A long line is quoted by its first 120 bytes, cut before a character; a
  // run of zero bytes that starts among them is counted whole.
  const std::string longHeader = "UPN," + std::string(115, 'x') + "\xC3\xA9" + std::string(1, '\0');
  EXPECT_EQ(roster::QuotedCsvHeader(longHeader), "UPN," + std::string(115, 'x') + "...");
  EXPECT_EQ(roster::QuotedCsvHeader("B2,4" + std::string(500, '\0')), "B2,4[500 zero bytes]");
  EXPECT_EQ(roster::QuotedCsvHeader("B2,4" + std::string(500, '\0') + "5"), "B2,4[500 zero bytes]...");
}

TEST(CsvTable, ATableReadsEveryRecordOnce) {
  roster::CsvTable table(ParseStudentTable("UPN,Forename\rA1,Ann\rB2,Ben\r"));
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.ColumnOf("forename"), 2);
  EXPECT_EQ(table.FieldByHeader(2, "forename"), "Ben");
  EXPECT_EQ(roster::CsvTable("").RecordCount(), 0);
}

}  // namespace
