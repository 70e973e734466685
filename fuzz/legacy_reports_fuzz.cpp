// libFuzzer target for the report files of the older program that the
// legacy past-reports viewer reads: any bytes are read without a crash, the
// students kept are bounded by the file, and each report lays out in the
// grid and copies without a crash.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "exchange/legacy_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const exchange::LegacyReportsFile file = exchange::ReadLegacyReports(in);
  // Every record takes at least its four size bytes.
  if (file.students.size() * 4 > size || file.students.size() > exchange::LegacyReadLimits{}.students) __builtin_trap();
  static exchange::PastReportGrid grid;
  for (std::size_t i = 0; i < file.students.size() && i < 4; ++i) {
    const exchange::LegacyStudentRecord& student = file.students[i];
    if (student.subjectCount < 0 || student.subjectCount > 71) __builtin_trap();
    const int columns = 60 + static_cast<int>(i) * 33;
    const int rows = grid.LayOut(student.reportText, columns);
    if (rows < 1 || rows > exchange::kLegacyGridRows) __builtin_trap();
    grid.Select(columns - 1, rows, -5, 0, columns);
    (void)grid.SelectedText(columns);
  }
  return 0;
}
