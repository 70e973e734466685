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
#include <string>
#include <string_view>

namespace core {

// The Student Manager's columns: per subject, its cleaned name, "~", the
// subject id and "|", ordered by cleaned name.
extern std::string ManagerSubjectColumns;

// The letters kept in a student's sort key (either case).
inline constexpr std::string_view SortKeyLetters =
    "abcdefghijklmnopqrstuvwxyzàèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ";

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

// Rebuilds ManagerSubjectColumns and each entry's statusText ("|" subject id
// "," state "," words, per report-text or grid section of its layout, then a
// closing "|"), and redraws the Student Manager for studentId. Only in the
// school's current report period and while the Student Manager is open.
void UpdateStudentStatuses(std::int32_t studentId);

}  // namespace core
