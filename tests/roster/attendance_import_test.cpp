#include "roster/attendance_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.h"

namespace {

using roster::AttendanceCount;
using roster::AttendanceRecord;
using roster::PrepareImportTable;
using roster::ReadAttendanceCount;
using roster::ReadAttendanceRecords;

std::vector<AttendanceRecord> AttendanceRecordsOf(std::string_view fileText) {
  return ReadAttendanceRecords(roster::ReadImportTable(fileText, "UPN").prepared);
}

// A count as the test cases write it: "-" for no number, "!" for refused.
std::string ShownAttendance(const AttendanceCount& count) {
  if (count.refused) return "!";
  return count.number ? std::to_string(count.value) : "-";
}
std::string ShownAttendance(const AttendanceRecord& record) {
  return record.upn + " " + ShownAttendance(record.attended) + " " + ShownAttendance(record.late) + " " + ShownAttendance(record.unauthorised) +
         " " + ShownAttendance(record.total);
}

TEST(AttendanceImport, CellsAreWholeNumbersAndCellsWithoutOneLeaveTheValue) {
  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {"12", "12"},   {"12.5", "12"}, {"7.5", "7"},  {" \t 9", "9"}, {"+4", "4"},  {"0", "0"},
      {"-0", "0"},    {"n/a", "-"},   {"", "-"},     {"abc12", "-"}, {"-", "-"},  {"-3", "!"},
      {"15 sessions", "15"},
      // A count that does not fit is refused, not stored as the largest.
      {"2147483647", "2147483647"}, {"2147483648", "!"}, {"99999999999", "!"},
      {"99999999999999999999999999", "!"}, {"-2147483648", "!"}, {"00000000002147483647", "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownAttendance(ReadAttendanceCount(c.cell)), c.shown) << c.cell;
}

TEST(AttendanceImport, ColumnsAreFoundByTheirAlternativeHeaders) {
  struct Case {
    std::string file;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      // Present AEA comes before Attended in the list; the Attended column is not read.
      {"UPN,Name,Present AEA,Attended,Late,Unauthorised,Possible\r\nA1,Ann,100,5,2,3,120\r\n", {"A1 100 2 3 120"}},
      {"UPN Number,Sessions Present,Unauthorised Absences,Possible Sessions\nB2,90,4,110\n",
       {"B2 90 - 4 110"}},
      {"Pupil UPN,Attended,UA,Total\rC3,80,1,95\r", {"C3 80 - 1 95"}},
      {"\"UPN (National Unique Pupil Number)\",\"Current Attendance Details: Sessions Attended\","
       "\"Unauthorised Absences (to date)\",Late (Before Reg),All\nD4,70,2,6,88\n",
       {"D4 70 6 2 88"}},
      // The title line above the header is skipped.
      {"Attendance for the year\r\nUPN,Attended,Total\r\nE5,10,12\r\n", {"E5 10 - - 12"}},
      // A title line holding "name" is taken for the header: no column is found, no record is used.
      {"Class names and attendance\r\nUPN,Attended,Total\r\nE5,10,12\r\n", {}},
      // UPNs are trimmed and upper-cased; rows without a UPN and empty rows are left out.
      {"upn,attended\r\n  k823100000037 ,5\r\n,6\r\n\",,\"\r\n\r\nX9,\r\n", {"K823100000037 5 - - -", "X9 - - - -"}},
      // n/a leaves the value, a negative one is refused, 12.5 is 12.
      {"UPN,Attended,Late,Unauthorised,Total\nF6,n/a,-2,12.5,\n", {"F6 - ! 12 -"}},
      // A byte-order mark (csv_file_test.cpp has the encodings and zero bytes).
      {"\xEF\xBB\xBFUPN,Attended\nG7,3\n", {"G7 3 - - -"}},
      {"no header\n1,2\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    for (const AttendanceRecord& record : AttendanceRecordsOf(c.file)) shown.push_back(ShownAttendance(record));
    EXPECT_EQ(shown, c.records) << c.file;
  }
}

TEST(AttendanceImport, LineEndsAreFoldedBeforeTheTableIsRead) {
  EXPECT_EQ(PrepareImportTable("\r\n\r\nUPN,Late\r\n\r\n\r\nA1,2\n\rB2,3"), "UPN,Late\rA1,2\rB2,3\r");
  EXPECT_EQ(PrepareImportTable("\r\r\r"), "");
  EXPECT_EQ(PrepareImportTable(""), "");
}

TEST(AttendanceImport, OnlyTheCountsTheFileGivesReplaceTheStoredOnes) {
  core::DocumentRecord document;
  document.attended = 100;
  document.late = 4;
  document.unauthorised = 3;
  document.total = 120;
  const std::vector<AttendanceRecord> records = AttendanceRecordsOf("UPN,Attended,Late,Unauthorised\nA1,n/a,-1,2\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(roster::ApplyAttendanceRecord(records[0], document), 1);
  EXPECT_EQ(document.attended, 100);
  EXPECT_EQ(document.late, 4);
  EXPECT_EQ(document.unauthorised, 2);
  EXPECT_EQ(document.total, 120);
}

}  // namespace
