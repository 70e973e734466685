/*
 * Turns the bytes of a recovery file into records in one forward pass. A line is cut out, split at
 * its two commas and checked, and a record is added only when both numbers and the trimmed text
 * pass. A line that fails is skipped without ending the pass.
 */
#include "files/recovery_file.h"

#include <algorithm>
#include <optional>

#include "core/unicode_text.h"
#include "core/whole_number.h"

namespace core {

std::vector<RecoveryTextRecord> ReadRecoveryText(std::string_view bytes) {
  std::vector<RecoveryTextRecord> records;
  std::size_t start = 0;
  while (start < bytes.size() && records.size() < kRecoveryRecordLimit) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    // One break character is stepped over, so CR LF gives an extra empty line that the comma count
    // drops. After a last line without a break, start is size + 1 and the loop ends.
    start = end + 1;
    if (std::count(line.begin(), line.end(), ',') != 2) continue;
    const std::size_t first = line.find(',');
    const std::size_t second = line.find(',', first + 1);
    // An id that does not fit 32 bits is no id: the line is passed over
    // rather than restored to another student or subject.
    const std::optional<std::int32_t> student = ReadCheckedWholeNumber(line.substr(0, first));
    const std::optional<std::int32_t> subject = ReadCheckedWholeNumber(line.substr(first + 1, second - first - 1));
    if (!student || !subject) continue;
    RecoveryTextRecord record;
    record.student_id = *student;
    record.subject_id = *subject;
    record.text = std::string(TrimBlanks(line.substr(second + 1)));
    if (record.student_id > 0 && record.subject_id > 0 && !record.text.empty()) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace core
