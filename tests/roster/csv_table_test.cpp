#include "roster/csv_table.h"

#include <gtest/gtest.h>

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

TEST(CsvTable, ATableReadsEveryRecordOnce) {
  roster::CsvTable table(ParseStudentTable("UPN,Forename\rA1,Ann\rB2,Ben\r"));
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.ColumnOf("forename"), 2);
  EXPECT_EQ(table.FieldByHeader(2, "forename"), "Ben");
  EXPECT_EQ(roster::CsvTable("").RecordCount(), 0);
}

}  // namespace
