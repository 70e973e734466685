/*
 * Reads a chosen CSV file into attendance counts, stores them in the documents of the current
 * report period and sends each changed document to the server. ChooseImportTable, ReadImportTable
 * and PrepareImportTable turn the file into normalised table text, a path the assessment import
 * shares, and ReadAttendanceRecords makes records of it. ImportAttendance gives all UPNs to
 * UpnRows first, because repeated ones can only be recognised once every row is counted, and then
 * matches, stores and sends record by record. Rejected UPNs, refused values and failed sends are
 * collected on the way and told in one closing message.
 */
#include "roster/attendance_import.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/file_util.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/unicode_text.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "platform/requester.h"
#include "roster/csv_file.h"
#include "roster/csv_table.h"
#include "roster/documents_windows.h"
#include "server/report_period_lists.h"
#include "server/uploads.h"

namespace roster {

namespace {

constexpr int kAttendanceStatusBar = core::ids::kInternetAccessStatusBar;
constexpr std::string_view kAttendanceImportTitle = "Attendance CSV import:";

bool IsCountBlank(char c) { return c == ' ' || c == '\t'; }

// Stops the import between records once the progress window's Cancel was
// pressed.
bool AttendanceCancelled() { return core::RequestAbortFlag.load() != 0; }

// The two flags are separate: a refused value is tallied and the stored one kept, while a cell
// without a number has neither flag and changes nothing silently.
void StoreCount(const AttendanceCount& count, std::int32_t& field, int& refused) {
  if (count.refused) ++refused;
  if (count.number) field = count.value;
}

// Searches the whole map by student and period and returns the first match, or null. The pointer
// leads into DocumentMap itself, so writing through it changes the stored document.
core::DocumentRecord* DocumentOfStudentInPeriod(std::int32_t studentId, std::int32_t reportId) {
  for (auto& [key, document] : core::DocumentMap)
    if (document.student_id == studentId && document.report_id == reportId) return &document;
  return nullptr;
}

// What one run gathers for the closing message. The updated figure counts documents the server
// accepted; the refused figure counts single values, so one record can add up to four.
struct AttendanceImportRun {
  int updated = 0;
  int refused = 0;
  bool cancelled = false;
  std::vector<std::string> failures;  // "UPN: the server's reason"
  UpnRows upns;                       // UPNs of no student, and UPNs of more than one row
};

void ReportAttendanceImport(const AttendanceImportRun& run) {
  std::string counts = "Updated " + std::to_string(run.updated) + " [student]s.";
  if (run.refused > 0)
    counts += "\r\rRefused " + std::to_string(run.refused) + " value" + (run.refused == 1 ? "" : "s") +
              " that " + (run.refused == 1 ? "is" : "are") + " negative or too large (the stored value" +
              (run.refused == 1 ? " stays" : "s stay") + ").";
  counts += run.upns.Named();
  // Refused values and rejected UPNs alone still count as completed; only a failed send or a
  // cancel turns the message into a warning.
  if (run.failures.empty() && !run.cancelled) {
    core::ShowClickOkMessage(std::string(kAttendanceImportTitle) + "\x1b" "Completed!\r\r" + counts);
    return;
  }
  std::string body = std::string(kAttendanceImportTitle) + "\x1b";
  if (run.cancelled) body += "Cancelled.\r\r";
  body += counts;
  if (!run.failures.empty()) {
    body += "\r\r" + std::to_string(run.failures.size()) + " could not be saved:";
    for (const std::string& failure : run.failures) body += "\r" + failure;
  }
  core::ShowWarningMessage(body);
}

}  // namespace

// Brings every kind of line end to a single CR. "a", CR, LF, "b" first becomes "a", CR, CR, "b"
// and then folds to one CR. A blank line in a CR LF file gives four CRs and folds to two, so it
// remains as an empty line, whereas in an LF file its two CRs fold to one and it disappears.
std::string PrepareImportTable(std::string_view text) {
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '\n', '\r');
  std::string folded;
  folded.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    folded += lines[i];
    // A pair CR CR becomes one CR; the pass goes on after the pair.
    if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\r') ++i;
  }
  // Leading line ends are dropped so that the text starts with the header row. A file of nothing
  // but line ends gives an empty table.
  const std::size_t start = folded.find_first_not_of('\r');
  if (start == std::string::npos) return {};
  return ParseStudentTable(std::string_view(folded).substr(start));
}

ImportTable ReadImportTable(std::string_view bytes, std::string_view columns) {
  CsvFileText file = ReadCsvFileText(bytes, columns);
  ImportTable table;
  table.refusal = std::move(file.refusal);
  // The table is prepared only when the file was not refused, so a refusal always comes with empty
  // prepared text.
  if (table.refusal.empty()) table.prepared = PrepareImportTable(file.text);
  return table;
}

std::string ChooseImportTable(std::string_view importTitle, std::string_view columns) {
  const std::string chosen = plat::OpenFileRequester("Import from CSV file", "", "CSV (*.csv)|*.csv", 0);
  if (chosen.empty()) return {};
  const std::filesystem::path path(chosen);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::optional<std::string> bytes;
  // The size is tested before reading, so a file above kImportFileLimit is not loaded into memory.
  // The optional then stays unset, just as when the read fails.
  if (size <= kImportFileLimit) bytes = core::ReadWholeFile(path);
  if (!bytes) {
    core::ShowWarningMessage(
        "Cannot open CSV file.\x1bPossibly the file is already opened by another program such as Microsoft Excel?");
    return {};
  }
  ImportTable table = ReadImportTable(*bytes, columns);
  if (!table.refusal.empty()) {
    core::ShowWarningMessage(std::string(importTitle) + "\x1b" "Nothing was imported: " + table.refusal);
    return {};
  }
  // A member is not moved implicitly on return, so without std::move the whole text would be
  // copied.
  return std::move(table.prepared);
}

// Accepts leading blanks, one sign and digits, and stops at the first other character: "12 days"
// gives 12. Text without digits sets neither flag, "-3" is refused, and "-0" is taken as 0.
AttendanceCount ReadAttendanceCount(std::string_view cell) {
  std::size_t i = 0;
  while (i < cell.size() && IsCountBlank(cell[i])) ++i;
  bool negative = false;
  // Either sign is stepped over, but only a minus sets the flag.
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) negative = cell[i++] == '-';
  AttendanceCount count;
  std::int64_t value = 0;
  bool tooLarge = false;
  for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
    count.number = true;
    value = value * 10 + (cell[i] - '0');
    // The value is at most INT32_MAX before each step, so ten times it plus a digit fits in 64
    // bits. 2147483647 is accepted and 2147483648 is too large. Setting the value back to zero
    // keeps a very long run of digits from overflowing.
    if (value > INT32_MAX) {
      tooLarge = true;
      value = 0;  // the digits left are only counted past
    }
  }
  if (count.number && ((negative && value > 0) || tooLarge)) {
    // Cleared so that StoreCount keeps the stored value and only tallies the refusal.
    count.number = false;
    count.refused = true;
    return count;
  }
  count.value = static_cast<std::int32_t>(value);
  return count;
}

std::vector<AttendanceRecord> ReadAttendanceRecords(std::string_view prepared, std::vector<int>* withoutUpn) {
  std::vector<AttendanceRecord> records;
  if (prepared.empty()) return records;
  const CsvTable table(prepared);
  // A column the file does not have gives a default count with neither flag set, so an optional
  // column such as Late leaves the stored figure alone.
  const auto count = [&](int record, std::string_view names) {
    return table.ColumnOf(names) == 0 ? AttendanceCount{} : ReadAttendanceCount(table.FieldByHeader(record, names));
  };
  for (int i = 1; i <= table.RecordCount(); ++i) {
    if (table.FieldByHeader(i, "*").empty()) continue;
    AttendanceRecord record;
    record.upn = core::UpnKey(table.FieldByHeader(i, kUpnHeaders));
    if (record.upn.empty()) {
      // The number is the record's place after the header, counted from 1, which is how the
      // closing message names the row.
      if (withoutUpn != nullptr) withoutUpn->push_back(i);
      continue;
    }
    record.attended = count(i, kAttendedHeaders);
    record.late = count(i, kLateHeaders);
    record.unauthorised = count(i, kUnauthorisedHeaders);
    record.total = count(i, kTotalHeaders);
    records.push_back(std::move(record));
  }
  return records;
}

// The four counts are judged one by one: a refused Late does not keep Attended from being stored.
// Returns how many were refused, from 0 to 4.
int ApplyAttendanceRecord(const AttendanceRecord& record, core::DocumentRecord& document) {
  int refused = 0;
  StoreCount(record.attended, document.attended, refused);
  StoreCount(record.late, document.late, refused);
  StoreCount(record.unauthorised, document.unauthorised, refused);
  StoreCount(record.total, document.total, refused);
  return refused;
}

// Gives the right answer only after Read has been called for every record of the file.
bool UpnRows::OnMoreThanOneRow(const std::string& upn) const {
  const auto found = rows_.find(upn);
  return found != rows_.end() && found->second > 1;
}

void UpnRows::NoStudent(const std::string& upn) {
  // Each UPN is listed once, in the order first met, however often it is reported.
  if (std::find(unknown_.begin(), unknown_.end(), upn) == unknown_.end()) unknown_.push_back(upn);
}

void UpnRows::HeldTwice(const std::string& upn) {
  if (std::find(heldTwice_.begin(), heldTwice_.end(), upn) == heldTwice_.end()) heldTwice_.push_back(upn);
}

// Builds one paragraph for each kind of rejected row or UPN and leaves out the kinds that did not
// occur, so a file without any gives empty text.
std::string UpnRows::Named() const {
  const auto list = [](const std::vector<std::string>& upns) {
    std::string text;
    for (std::size_t i = 0; i < upns.size(); ++i) text += (i == 0 ? "" : ", ") + upns[i];
    return text + ".";
  };
  std::string text;
  if (!withoutUpn_.empty()) {
    std::vector<std::string> rows;
    for (const int row : withoutUpn_) rows.push_back(std::to_string(row));
    const std::string listed = list(rows);
    text += std::string("\r\rNo UPN, not imported: ") + (rows.size() == 1 ? "row " : "rows ") +
            listed.substr(0, listed.size() - 1) + " (counted from the first row after the headers).";
  }
  if (!unknown_.empty()) text += "\r\rNo [student] has the UPN: " + list(unknown_);
  if (!heldTwice_.empty()) text += "\r\rHeld by more than one [student], not imported: " + list(heldTwice_);
  std::vector<std::string> repeated;
  for (const auto& [upn, rows] : rows_)
    if (rows > 1) repeated.push_back(upn);
  if (!repeated.empty()) text += "\r\rGiven on more than one row, not imported: " + list(repeated);
  return text;
}

// Null means either that nobody has the UPN or that several do; a caller that must tell these
// apart asks HoldersOfUpn first. The argument has to be a core::UpnKey value already.
const core::StudentRecord* StudentWithUpn(std::string_view upn) {
  if (HoldersOfUpn(upn) > 1) return nullptr;
  return core::StudentList.FindKeep(
      [&](const core::StudentRecord& s) { return core::UpnKey(s.upn) == upn; });
}

int HoldersOfUpn(std::string_view upn) {
  int holders = 0;
  // Counts over StudentList and not the listed StudentArray, so a second holder is found even when
  // only one of them is on show.
  for (const core::StudentRecord& s : core::StudentList) holders += core::UpnKey(s.upn) == upn ? 1 : 0;
  return holders;
}

void ImportAttendance() {
  if (core::AskYesNo("Import Attendance CSV.\x1b"
                     "Your CSV file should contain headers for: ~small \r\r"
                     "UPN, Present AEA or (if not available) Attended, Late (optional), Unauthorised, and "
                     "Total/possible sessions.\r\r"
                     "The 'Authorised' value will be calculated from the other values. ~red \r\r"
                     "Re-importing will update the existing data. ~black ~normal \r\r"
                     "Do you have this ready?",
                     0, core::MessageFlags::kQuestion) != core::MessageAnswer::kYes)
    return;
  const std::string prepared =
      ChooseImportTable(kAttendanceImportTitle, "UPN, Attended, Late, Unauthorised and Total");
  if (prepared.empty()) return;
  std::vector<int> withoutUpn;
  const std::vector<AttendanceRecord> records = ReadAttendanceRecords(prepared, &withoutUpn);
  const auto lines = static_cast<std::int32_t>(std::count(prepared.begin(), prepared.end(), '\r'));
  core::ShowProgressStep("Processing data.", lines, true);
  AttendanceImportRun run;
  run.upns.WithoutUpn(std::move(withoutUpn));
  // All rows are counted before any is applied, so that no row of a repeated UPN is imported, not
  // even the first.
  for (const AttendanceRecord& record : records) run.upns.Read(record.upn);
  for (const AttendanceRecord& record : records) {
    if (AttendanceCancelled()) {
      run.cancelled = true;
      break;
    }
    if (run.upns.OnMoreThanOneRow(record.upn)) continue;
    // A UPN that two students hold does not tell whose counts these are.
    if (HoldersOfUpn(record.upn) > 1) {
      run.upns.HeldTwice(record.upn);
      continue;
    }
    const core::StudentRecord* student = StudentWithUpn(record.upn);
    // Several holders were ruled out just above, so null here can only mean that no student has
    // this UPN.
    if (student == nullptr) {
      run.upns.NoStudent(record.upn);
      continue;
    }
    core::DocumentRecord* document = DocumentOfStudentInPeriod(student->id, core::CurrentReportId);
    if (document == nullptr) continue;
    // Changes the document in memory ahead of the send below, which takes its figures from that
    // document; counts the file did not give are sent with their stored values.
    run.refused += ApplyAttendanceRecord(record, *document);
    core::ShowProgressStep("Updating Document: " + record.upn);
    // Asked again because Cancel may have been pressed since the check at the top of the loop;
    // this is the last point before the record goes out.
    if (AttendanceCancelled()) {
      run.cancelled = true;
      break;
    }
    // Sent once: a failure is reported, never sent again here.
    if (server::UpdateDocumentAttendance(core::LoginUsername, core::LoginPassword, document->id, document->report_id,
                                         document->attended, document->late, document->unauthorised,
                                         document->total, kAttendanceStatusBar) != 0) {
      // A result other than zero counts as success.
      ++run.updated;
    } else {
      run.failures.push_back(record.upn + ": " +
                             (core::LastServerError.empty() ? std::string("no reply") : core::LastServerError));
    }
  }
  // Also runs after a cancel or a failed send. Documents in memory were changed before the server
  // answered, so they are downloaded again before the list is filled.
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                            kAttendanceStatusBar, 1);
  core::ShowProgressStep("");
  FillDocumentsList();
  ReportAttendanceImport(run);
}

}  // namespace roster
