#pragma once
// The attendance import of the Documents window: the school's attendance
// export (a CSV file with a UPN and the attended, late, unauthorised and
// possible sessions of each student) read into the documents of the current
// report period, each changed document sent to the server.
//
// The readers (ReadImportTable, ReadAttendanceRecords) take any bytes; the
// assessment import reads its file through the first. ImportAttendance runs
// on the window thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records.h"

namespace roster {

// --- the file -----------------------------------------------------------------

// The text of an import file prepared for CsvTable: every LF becomes CR, then
// every pair CR CR one CR (one pass, left to right), CRs at the start are
// removed, and ParseStudentTable keeps the header line and the records.
// Empty when the text holds no header line.
std::string PrepareImportTable(std::string_view text);

// A file's bytes read as every CSV import reads them (csv_file.h,
// ReadCsvFileText) and prepared as above, or refused as a whole with the
// reason (then no table). `columns` names the columns a header line should
// name, for the reason given for a file without one.
struct ImportTable {
  std::string prepared;
  std::string refusal;
};
ImportTable ReadImportTable(std::string_view bytes, std::string_view columns);

// The largest CSV file an import reads.
inline constexpr std::uintmax_t kImportFileLimit = 64u * 1024u * 1024u;

// Asks for a CSV file ("Import from CSV file") and reads it, prepared as
// above. Empty when no file was chosen, or it cannot be read (then after the
// warning "Cannot open CSV file."), or is refused (then after a warning under
// the import's title that says why: "Nothing was imported: ...").
std::string ChooseImportTable(std::string_view importTitle, std::string_view columns);

// --- the columns --------------------------------------------------------------

// The header names each column is looked up by, in their order of preference
// (CsvTable::ColumnOf).
inline constexpr std::string_view kUpnHeaders =
    "ref|upn|upnnationaluniquepupilnumber|uniquepupilnumber|upnnumber|reference|pupilupn";
inline constexpr std::string_view kAttendedHeaders =
    "presentaea|attended|present|currentattendancedetailssessionsattended|sessionsattendedtodate|sessionspresent|"
    "presentrcmarks|presentaeaorattended";
inline constexpr std::string_view kLateHeaders =
    "late|lates|lateboth|lateafterreg|latesessionstodate|latebeforereg|latesbeforereg";
inline constexpr std::string_view kUnauthorisedHeaders =
    "unauthorised|unauthorisedabsences|unauthorisedabsence|unauthorisedabsencestodate|ua|unauthabsentrcstudents|"
    "unauthorisedabsencescount";
inline constexpr std::string_view kTotalHeaders =
    "total|all|sessions|totalsessions|sessionsavailable|currentattendancedetailspossiblesessions|possible|"
    "possiblesessionstodate|possiblesessions";

// One count of a record as the file gives it.
struct AttendanceCount {
  bool number = false;   // a count to store
  bool refused = false;  // a negative count, or one above 2147483647: the stored one stays
  std::int32_t value = 0;
};
// A cell read as a whole number: leading blanks and tabs skipped, an optional
// sign, the digits up to the first other character ("12.5" is 12). A cell
// without digits ("", "n/a") gives no number, so the stored count stays; a
// negative number, and one that does not fit a count (above 2147483647), is
// refused.
AttendanceCount ReadAttendanceCount(std::string_view cell);

// One usable record of the file: a UPN (core::UpnKey: white space of every
// kind trimmed, upper case) and its counts.
struct AttendanceRecord {
  std::string upn;
  AttendanceCount attended;
  AttendanceCount late;
  AttendanceCount unauthorised;
  AttendanceCount total;
};
// The records of a prepared table in file order; empty records and records
// without a UPN are left out (withoutUpn, when given, gets the numbers of
// the latter, counted from the first row after the header). A column that
// the header does not name gives no number in any record.
std::vector<AttendanceRecord> ReadAttendanceRecords(std::string_view prepared, std::vector<int>* withoutUpn = nullptr);

// Stores the record's numbers into the document's counts; the others stay.
// The number of counts refused.
int ApplyAttendanceRecord(const AttendanceRecord& record, core::DocumentRecord& document);

// The student of StudentList whose UPN key (core::UpnKey) is the given one
// (already a key); nullptr when none, and when more than one student holds
// it (HoldersOfUpn tells). The list's current element stays.
const core::StudentRecord* StudentWithUpn(std::string_view upn);
// How many students of StudentList hold the UPN key.
int HoldersOfUpn(std::string_view upn);

// The rows of an import that are not imported, for the closing message:
// rows without a UPN, UPNs that name no student, UPNs that more than one
// student holds, UPNs given on more than one row (in file order, each once).
class UpnRows {
 public:
  // Each row's UPN key, before the rows are matched.
  void Read(const std::string& upn) { ++rows_[upn]; }
  bool OnMoreThanOneRow(const std::string& upn) const;
  void NoStudent(const std::string& upn);
  void HeldTwice(const std::string& upn);
  void WithoutUpn(std::vector<int> rows) { withoutUpn_ = std::move(rows); }
  // "\r\rNo UPN, not imported: rows ...", "\r\rNo [student] has the UPN: ...",
  // "\r\rHeld by more than one [student], not imported: ..." and "\r\rGiven on
  // more than one row, not imported: ..."; "" when there are none.
  std::string Named() const;

 private:
  std::map<std::string, int> rows_;
  std::vector<std::string> unknown_;
  std::vector<std::string> heldTwice_;
  std::vector<int> withoutUpn_;
};

// --- the import ---------------------------------------------------------------

// The Documents window's "Attendance" button: asks, reads the chosen file,
// sends each matched document of the current report period with its new
// counts ('updatedocument'), downloads the documents again and reports how
// many students were updated, which could not be saved (with the server's
// reason) and which counts were refused, and names the rows without a UPN,
// the UPNs of no student, those more than one student holds and those given
// on more than one row (none of those rows is sent). The
// progress window's Cancel stops it between records.
void ImportAttendance();

}  // namespace roster
