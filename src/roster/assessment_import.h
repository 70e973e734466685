#pragma once
// The assessment import of the Student Assessment window: the school's
// tracking export (a CSV file with a UPN and, per subject, a result and a
// judgement) written into the report paragraphs of the current report
// period. The import opens each matched student's report in the editor,
// puts the values into every report-text and grid box of each subject the
// file names, queues the changes, and ends with one save of all of them.
//
// The readers (SubjectTagOf, ReadAssessmentRecords ...) take any text;
// ImportAssessment runs on the window thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace writing {
struct WriterBox;
}

namespace roster {

// A subject's tag, made from its name: lower case, every blank removed, cut
// before the first "[" and then before the first "(", then a trailing
// "level" and then a trailing ">" removed ("English > Reading Level" gives
// "english>reading", "Maths (Set 1)" "maths").
std::string SubjectTagOf(std::string_view subjectName);

// One row of the tag table: the tags it serves ("a|b|c") and the normalised
// header names of its result and judgement columns.
struct AssessmentTagRow {
  std::string_view tags;
  std::string_view result;
  std::string_view judgement;
};
inline constexpr std::size_t kAssessmentTagRows = 18;
extern const std::array<AssessmentTagRow, kAssessmentTagRows> kAssessmentTagTable;
// The row of the table that serves the tag; nullopt for a tag it does not
// list (the subject then gets nothing from the file).
std::optional<std::size_t> AssessmentTagRowOf(std::string_view tag);

// A result cell: nullopt leaves the stored result (empty cell or missing
// column), "null" in any case clears it (""), any other text is the result,
// trimmed.
std::optional<std::string> ReadAssessmentResult(std::string_view cell);
// A judgement cell, in any case and trimmed: "below" 1, "at" 2, "above" 3,
// "null" 0 (none); anything else leaves the stored judgement (nullopt).
std::optional<std::int32_t> ReadAssessmentJudgement(std::string_view cell);

// What the file says of one subject row for one student.
struct AssessmentValues {
  std::optional<std::string> result;
  std::optional<std::int32_t> judgement;
};
// One usable record: the UPN (core::UpnKey: white space of every kind
// trimmed, upper case) and the values of each row of the tag table.
struct AssessmentRecord {
  std::string upn;
  std::array<AssessmentValues, kAssessmentTagRows> subjects;
};
// The records of a prepared table (attendance_import.h, PrepareImportTable)
// in file order; empty records and records without a UPN are left out.
// withoutUpn, when given, gets the numbers of the records without a UPN
// (counted from the first row after the header).
std::vector<AssessmentRecord> ReadAssessmentRecords(std::string_view prepared, std::vector<int>* withoutUpn = nullptr);

// Puts the values into a box's assessment text and judgement; true when
// either changed.
bool ApplyAssessmentValues(const AssessmentValues& values, writing::WriterBox& box);

// The Student Assessment window's "Import" button. Refused in group writing,
// where nothing could be saved. Asks, reads the chosen file and, for every
// student of the listed students (StudentArray) whose UPN a record names,
// opens the student's report and gives every report-text and grid box of
// each subject the record's values, also boxes that pagination split or
// left out of the page; the student open before is open again at the end and
// all changes go to the server in one save. A row without a UPN, a UPN
// given on more than one row and one that more than one pupil of the account
// holds are not imported; the closing message counts the students read and
// names those rows and UPNs and the ones of no listed student.
void ImportAssessment();

}  // namespace roster
