/*
 * Puts the global lists, maps and selection values of core into a known state, so that a test sees
 * only what it adds itself. A fixture calls the reset first, then fills the lists through the Add
 * functions, which take the few fields tests vary and leave the rest at their defaults. Each Add
 * function returns a reference to the stored record, through which a test sets further fields.
 */
#pragma once
// Test helpers: resets the school's lists and the current selection, and
// builds small records.

#include <string>

#include "core/records.h"
#include "core/selection_services.h"

namespace core::testing {

// Settings is not touched here, so a test that depends on the sort mode must set it.
inline void ResetSchoolState() {
  StudentList.Clear();
  SubjectList.Clear();
  FormList.Clear();
  ReportList.Clear();
  LayoutList.Clear();
  UserList.Clear();
  ParagraphStatusList.Clear();
  PendingSaveList.Clear();
  DocumentMap.clear();
  ParagraphMap.clear();
  SchoolDetails = SchoolDetailsRecord{};
  SchoolListStamps = SchoolListStampsRecord{};
  AiActionTable = {};
  GradeScaleTable = {};
  UserSubjectsText.clear();
  CurrentReportId = 0;
  CurrentReportLayoutId = 0;
  CurrentStudentId = 0;
  // Old entries stay in StudentArray, so read it only up to this count.
  StudentArrayCount = 0;
  // Hooks may hold a fixture's this pointer; install new ones after this call, or they are lost.
  SelectionHooks = SelectionServices{};
}

inline FormRecord& AddForm(std::int32_t id, std::string name, std::int32_t layout = 0, std::int32_t year = 0) {
  FormRecord f;
  f.id = id;
  f.name = std::move(name);
  f.profile_id = layout;
  f.year = year;
  return FormList.Add(std::move(f));
}

inline StudentRecord& AddStudent(std::int32_t id, std::string knownas, std::string surname,
                                 std::int32_t formId = 0) {
  StudentRecord s;
  s.id = id;
  s.knownas = std::move(knownas);
  s.forename = s.knownas;
  s.surname = std::move(surname);
  s.form_id = formId;
  return StudentList.Add(std::move(s));
}

inline ReportRecord& AddReport(std::int32_t id, std::string name, std::int32_t season = 0) {
  ReportRecord r;
  r.id = id;
  r.name = std::move(name);
  r.layout_id = season;
  return ReportList.Add(std::move(r));
}

inline LayoutRecord& AddLayout(std::int32_t id, std::string name, std::string sections = {},
                               std::int32_t advanced = 1) {
  LayoutRecord l;
  l.id = id;
  l.name = std::move(name);
  l.sectionlist = std::move(sections);
  l.advanced = advanced;
  return LayoutList.Add(std::move(l));
}

inline SubjectRecord& AddSubject(std::int32_t id, std::string name, std::string bank = {}) {
  SubjectRecord s;
  s.id = id;
  s.name = std::move(name);
  s.bank = std::move(bank);
  return SubjectList.Add(std::move(s));
}

// The key is the report and student, so a second document for the same pair replaces the first,
// whatever its documentId.
inline DocumentRecord& AddDocument(std::int32_t reportId, std::int32_t studentId, std::int32_t documentId,
                                   std::int32_t formId = 0) {
  DocumentRecord d;
  d.id = documentId;
  d.report_id = reportId;
  d.student_id = studentId;
  d.form_id = formId;
  return DocumentMap[DocumentKey(reportId, studentId)] = d;
}

}  // namespace core::testing
