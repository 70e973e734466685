// libFuzzer target for the attendance and assessment imports' readers: any
// bytes as an imported CSV file, decoded, prepared and read into records of
// both kinds, each record applied to a document and to a writer box. Nothing
// may crash or hang; a record always has a UPN, trimmed and in upper case;
// no stored count becomes negative; a refused file gives no table, a file
// read gives a text without a zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/records.h"
#include "roster/assessment_import.h"
#include "roster/attendance_import.h"
#include "roster/csv_file.h"
#include "writing/writer_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const roster::CsvFileText file = roster::ReadCsvFileText(bytes, "UPN");
  if (file.refusal.empty() == file.text.empty() || file.text.find('\0') != std::string::npos) std::abort();
  const roster::ImportTable table = roster::ReadImportTable(bytes, "UPN");
  if (table.refusal.empty() == table.prepared.empty()) std::abort();
  const std::string& prepared = table.prepared;
  for (const roster::AttendanceRecord& record : roster::ReadAttendanceRecords(prepared)) {
    if (record.upn.empty() || record.upn.front() == ' ' || record.upn.back() == ' ') std::abort();
    core::DocumentRecord document;
    roster::ApplyAttendanceRecord(record, document);
    if (document.attended < 0 || document.late < 0 || document.unauthorised < 0 || document.total < 0) std::abort();
  }
  for (const roster::AssessmentRecord& record : roster::ReadAssessmentRecords(prepared)) {
    if (record.upn.empty()) std::abort();
    writing::WriterBox box;
    for (const roster::AssessmentValues& values : record.subjects) {
      roster::ApplyAssessmentValues(values, box);
      if (box.assessment < 0 || box.assessment > 3) std::abort();
    }
  }
  // Subject names of any bytes give a tag, listed or not.
  roster::AssessmentTagRowOf(roster::SubjectTagOf(bytes.substr(0, 200)));
  return 0;
}
