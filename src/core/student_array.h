#pragma once
// The working array of the current report period's students (StudentArray,
// StudentArrayCount in records.h), the order of StudentList, the links from
// students to their documents, and the per-subject writing statuses of the
// Student Manager.
//
// The array holds, in StudentList order, the students the signed-in teacher
// can write for in the current report period, narrowed by the main window's
// form combo; at most StudentArrayLimit (3000) of them. Each entry is a copy
// of the student's record with the working values of the period: the form
// and layout its report uses, its document state, attendance and assessment
// texts, and ready-made names.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/records.h"

namespace core {

// The Student Manager's columns: per subject, its cleaned name, "~", the
// subject id and "|", ordered by cleaned name.
extern std::string ManagerSubjectColumns;

// The letters kept in a student's sort key (either case).
inline constexpr std::string_view SortKeyLetters =
    "abcdefghijklmnopqrstuvwxyzàèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ";

// The form a student's report of the current report period belongs to: in
// any period but the school's current one, the form her document of that
// period names (when it names one); else her own form. A past report thus
// keeps the form she was in then after she has moved on.
std::int32_t PeriodFormId(const StudentRecord& student, const DocumentRecord* document);

// The layout of that report: in the school's current period her own layout,
// in another her document's (her own without a document); when that is 0,
// the layout of her PeriodFormId for the current period's season
// (CurrentReportLayoutId). 0 when there is none. The student list and the
// report editor both take it.
std::int32_t PeriodLayoutId(const StudentRecord& student, const DocumentRecord* document);

// Rebuilds StudentArray and StudentArrayCount from StudentList and
// DocumentMap for CurrentReportId; when the current student is not among the
// entries, the first entry's student (or none) becomes current and its
// report is opened with the user name and password. Then sets the student
// list's scroll range, redraws it, and refreshes the statuses and the
// assessment grid of the current student.
void BuildStudentArray(const std::string& user, const std::string& password);

// Sets every student's sortKey for the "SortStudents" mode (0 to 13) and
// sorts StudentList by it without regard to case: the name's letters in the
// mode's name order, after a prefix chosen by half the mode (1-4 the
// document's app1-app4, 5 the form's name, 6 year and form names).
void BuildStudentSortKeys();

// Sets every student's documentId to its document in CurrentReportId, 0 when
// it has none (or no period is current).
void LinkStudentsToDocuments();

// The values of one subject's paragraph of a student in the current report
// period.
struct PeriodParagraphValues {
  std::int32_t state = 0;  // the paragraph's state_id
  std::int32_t words = 0;
  std::int32_t assessment = 0;  // judgement: 1 below, 2 at, 3 above, else none
  std::string assesstext;
};

// The paragraphs of CurrentReportId as the grids of the Student Manager and
// the assessment window see them: for each student and subject, the values
// of the first source that has the paragraph: the server's statuses
// (ParagraphStatusList), then the changes waiting to be sent that no newer
// change replaced (PendingSaveList), then the paragraphs in memory
// (ParagraphMap). Read once when made.
class CurrentPeriodParagraphs {
 public:
  CurrentPeriodParagraphs();
  // Null when no source has the paragraph.
  const PeriodParagraphValues* Find(std::int32_t studentId, std::int32_t subjectId) const;

 private:
  std::unordered_map<std::uint64_t, PeriodParagraphValues> fromServer_;
  std::unordered_map<std::uint64_t, PeriodParagraphValues> pending_;
  std::unordered_map<std::uint64_t, PeriodParagraphValues> loaded_;
};

// What a grid shows of a paragraph (null: none), put after "|" subject id ",".
using SubjectGridCell = std::function<std::string(const PeriodParagraphValues* paragraph)>;

// Rebuilds the row texts of a grid of students by subjects: for each entry
// of StudentArray, in `row`, "|" subject id "," and the cell's text for each
// report-text or grid section of its layout (its own layout, else its
// form's for the current period's season), in section order, then a
// closing "|". Sections switched off and subjects SubjectList does not know
// are left out; a student without a known layout gets "|". Returns the
// columns: for each subject met, its title, "~", the id and "|", ordered by
// the name without a leading "!" or ";" and cut before "[" (without regard
// to case); the title is that name, or its part after the first ">".
std::string BuildSubjectGridRows(std::string StudentRecord::*row, const SubjectGridCell& cell);

// Rebuilds ManagerSubjectColumns and each entry's statusText ("|" subject id
// "," state + 1 (2 for a paragraph no source has) "," words, per report-text
// or grid section of its layout, then a closing "|"; BuildSubjectGridRows),
// sets the grid's scroll ranges and redraws the Student Manager for studentId. Only in the
// school's current report period and while the Student Manager is open.
void UpdateStudentStatuses(std::int32_t studentId);

}  // namespace core
