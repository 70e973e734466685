/*
 * Builds the student list for the current report period and the per-subject rows shown beside it.
 * BuildStudentArray filters StudentList into StudentArray, completes each entry from the period's
 * document, settles the selected student and then has the statuses rebuilt. The row builder walks
 * StudentArray, so the array must be filled first. The array takes over the order of StudentList,
 * so a new sort shows there after the next build. Windows are reached through SelectionHooks, and
 * each hook is tested before it is called.
 */
#include "core/student_array.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/section_list.h"
#include "core/selection_services.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"

namespace core {

// Column list from the last status build, one "title~id|" per subject, such as "Art~4|Maths~7|".
// It keeps its old value when UpdateStudentStatuses returns early.
std::string ManagerSubjectColumns;

namespace {

// Section types that carry a subject's paragraph.
constexpr std::int32_t kReportTextSection = 6;
constexpr std::int32_t kGridSection = 12;

// Negative: a before b; 0 equal; positive: after. Letters compare in lower case.
int CompareNoCase(std::string_view a, std::string_view b) {
  // Each text has its own index because two letters that compare equal can differ in their number
  // of UTF-8 bytes.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = ToLowerCodePoint(NextCodePoint(a, i));
    const char32_t cb = ToLowerCodePoint(NextCodePoint(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // All compared letters were equal, so the shorter text comes first: "Art" before "Art 2".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

const FormRecord* FindForm(std::int32_t formId) {
  return FormList.FindKeep([formId](const FormRecord& f) { return f.id == formId; });
}

// The form's layout for the current report period's season; 0 without the form.
std::int32_t FormSeasonLayout(std::int32_t formId) {
  const FormRecord* form = FindForm(formId);
  return form ? FormLayoutIdForSeason(*form, CurrentReportLayoutId) : 0;
}

// Points at the record inside DocumentMap, so a write through the result changes the stored
// document. Null when the student has none in the current period.
DocumentRecord* CurrentPeriodDocument(std::int32_t studentId) {
  const auto it = DocumentMap.find(DocumentKey(CurrentReportId, studentId));
  return it == DocumentMap.end() ? nullptr : &it->second;
}

// Without a document the counts become 0, so figures from another period do not stay in the
// record.
void CopyAttendance(const DocumentRecord* doc, StudentRecord& to) {
  to.attended = doc ? doc->attended : 0;
  to.late = doc ? doc->late : 0;
  to.unauthorised = doc ? doc->unauthorised : 0;
  to.total = doc ? doc->total : 0;
}

// The letters of the sort key in both cases, so that capitals of the
// accented letters are kept as well as those of a to z.
const std::string& SortKeyLettersBothCases() {
  static const std::string set = std::string(SortKeyLetters) + ToUpperText(SortKeyLetters);
  return set;
}

std::string SortKeyPrefix(const StudentRecord& s, std::int32_t mode) {
  // Modes come in pairs that share a prefix: 2 and 3 give app1, 8 and 9 app4, 10 and 11 the form,
  // 12 and 13 year and form. Modes 0 and 1 give none.
  const std::int32_t kind = mode / 2;
  if (kind >= 1 && kind <= 4) {
    const DocumentRecord* doc = CurrentPeriodDocument(s.id);
    if (!doc) return {};
    const std::string* apps[] = {&doc->app1, &doc->app2, &doc->app3, &doc->app4};
    return *apps[kind - 1];
  }
  if (kind == 5) return FormNameById(s.form_id);
  if (kind == 6) {
    // The student's own year goes before the form's year. Its name is looked up under an id lower
    // by 3, so year_id 10 asks for year 7.
    if (s.year_id > 0) return YearNameById(s.year_id - 3) + FormNameById(s.form_id);
    return FormYearNameById(s.form_id) + FormNameById(s.form_id);
  }
  return {};
}

// Packs both ids into one key, the student in the upper 32 bits: student 2 with subject 5 gives
// 8589934597. The casts to unsigned keep a negative subject id from spilling into the student's
// half.
std::uint64_t StatusKey(std::int32_t studentId, std::int32_t subjectId) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(studentId)) << 32) |
         static_cast<std::uint32_t>(subjectId);
}

// The subjects of the report-text and grid sections of a layout, in section
// order, entering each subject that SubjectList knows into `subjects`.
// Sections switched off ("*") and subjects that are not known are left out.
std::vector<std::int32_t> LayoutSectionSubjects(const LayoutRecord& layout,
                                                std::map<std::int32_t, std::string>& subjects) {
  std::string sections = layout.sectionlist;
  // Layouts with advanced at 0 have their section list expanded first; without the hook the stored
  // list is used as it is.
  if (layout.advanced == 0 && SelectionHooks.expandLayoutSectionList) {
    sections = SelectionHooks.expandLayoutSectionList(layout.sectionlist);
  }
  std::vector<std::int32_t> out;
  for (std::string_view section : ActiveSections(sections)) {
    const std::int32_t type = SectionNumber(section, 1);
    if (type != kReportTextSection && type != kGridSection) continue;
    const std::int32_t subjectId = SectionNumber(section, 3);
    // The map is shared by all layouts of one grid, so a subject found once is not searched for in
    // SubjectList again.
    bool counts = subjects.contains(subjectId);
    if (!counts) {
      const SubjectRecord* subject =
          SubjectList.FindKeep([subjectId](const SubjectRecord& s) { return s.id == subjectId; });
      if (subject) {
        subjects.emplace(subjectId, subject->name);
        counts = true;
      }
    }
    if (counts) out.push_back(subjectId);
  }
  return out;
}

// A subject's name as a grid column sorts by: without a leading "!" and
// without the ";" that keeps its heading out of the reports (a marker, not
// a word of the name), cut before the first "[".
std::string_view ColumnSortKey(std::string_view name) {
  // The "!" has to go first, since ";" is looked for at the start of what remains: "!;Art[2]"
  // gives "Art". The result is a view into the name and must not outlive it.
  if (IsHiddenName(name)) name.remove_prefix(1);
  if (name.starts_with(';')) name.remove_prefix(1);
  return name.substr(0, name.find('['));
}

// The column's title: its sort key, or the part after its first ">".
std::string_view ColumnTitle(std::string_view key) {
  // The part before ">" steers the order without being shown: "2>Art" sorts as "2>Art" and is
  // titled "Art".
  if (const std::size_t gt = key.find('>'); gt != std::string_view::npos) key.remove_prefix(gt + 1);
  return key;
}

}  // namespace

// In the school's own period the student's present form counts. In another period the document's
// form does, so a student since moved from form 3 to form 5 still belongs to form 3 there. A
// missing document or a form of 0 falls back to the present form.
std::int32_t PeriodFormId(const StudentRecord& student, const DocumentRecord* document) {
  const bool schoolPeriod = CurrentReportId == SchoolDetails.report;
  return document != nullptr && !schoolPeriod && document->form_id != 0 ? document->form_id : student.form_id;
}

// Outside the school's own period a document with layout 0 leads to the layout of the period's
// form, not to the student's own layout. The result is 0 when there is no form either.
std::int32_t PeriodLayoutId(const StudentRecord& student, const DocumentRecord* document) {
  const bool schoolPeriod = CurrentReportId == SchoolDetails.report;
  std::int32_t layoutId = document != nullptr && !schoolPeriod ? document->profile_id : student.profile_id;
  const std::int32_t formId = PeriodFormId(student, document);
  if (layoutId == 0 && formId > 0) layoutId = FormSeasonLayout(formId);
  return layoutId;
}

// Indexes the three sources once, so that a grid cell costs at most three lookups. try_emplace
// keeps the first entry for a student and subject. The period is read here, so a change of
// CurrentReportId needs a new object.
CurrentPeriodParagraphs::CurrentPeriodParagraphs() {
  for (const ParagraphStatusRecord& p : ParagraphStatusList) {
    if (p.report_id == CurrentReportId)
      fromServer_.try_emplace(StatusKey(p.student_id, p.subject_id),
                              PeriodParagraphValues{p.state_id, p.words, p.assessment_id, p.assesstext});
  }
  for (const PendingSaveRecord& p : PendingSaveList) {
    if (p.report == CurrentReportId && p.invalid == 0)
      pending_.try_emplace(StatusKey(p.student, p.subject),
                           PeriodParagraphValues{p.state, p.words, p.assessment, p.assesstext});
  }
  for (const auto& [id, p] : std::as_const(ParagraphMap)) {
    if (p.report_id == CurrentReportId)
      loaded_.try_emplace(StatusKey(p.student_id, p.subject_id),
                          PeriodParagraphValues{p.state_id, p.words, p.assessment_id, p.assesstext});
  }
}

// The first source that has the pair wins: server status, then pending saves, then loaded
// paragraphs. The pointer is valid as long as this object lives.
const PeriodParagraphValues* CurrentPeriodParagraphs::Find(std::int32_t studentId, std::int32_t subjectId) const {
  const std::uint64_t key = StatusKey(studentId, subjectId);
  for (const auto* index : {&fromServer_, &pending_, &loaded_}) {
    if (const auto it = index->find(key); it != index->end()) return &it->second;
  }
  return nullptr;
}

// The member pointer chooses which text of each entry is filled, and `cell` writes what follows
// the subject id. With the status cells, subject 7 at state 2 with 120 words and subject 9 without
// a paragraph give "|7,3,120|9,2,0|". A student without subjects gets "|".
std::string BuildSubjectGridRows(std::string StudentRecord::*row, const SubjectGridCell& cell) {
  std::map<std::int32_t, std::string> subjects;  // subject id to name
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> layoutSubjects;  // by layout id
  const CurrentPeriodParagraphs paragraphs;

  for (std::int32_t i = 0; i < StudentArrayCount; ++i) {
    StudentRecord& e = StudentArray[static_cast<std::size_t>(i)];
    std::string& text = e.*row;
    text.clear();
    std::int32_t layoutId = 0;
    if (e.profile_id > 0) {
      layoutId = e.profile_id;
    } else if (e.form_id > 0) {
      layoutId = FormSeasonLayout(e.form_id);
    }
    // Students sharing a layout share one subject list. Layout 0 or an unknown id is stored as an
    // empty list, so it is not looked up again.
    auto cached = layoutSubjects.find(layoutId);
    if (cached == layoutSubjects.end()) {
      const LayoutRecord* layout =
          layoutId == 0 ? nullptr
                        : LayoutList.FindKeep([layoutId](const LayoutRecord& l) { return l.id == layoutId; });
      std::vector<std::int32_t> sectionSubjects;
      if (layout) sectionSubjects = LayoutSectionSubjects(*layout, subjects);
      cached = layoutSubjects.emplace(layoutId, std::move(sectionSubjects)).first;
    }
    for (const std::int32_t subjectId : cached->second) {
      text.append("|").append(std::to_string(subjectId)).append(",");
      text.append(cell(paragraphs.Find(e.id, subjectId)));
    }
    text += "|";
  }

  // The keys are views into the names held by `subjects`, so that map must stay unchanged until
  // the list is built.
  std::vector<std::pair<std::string_view, std::int32_t>> columns;
  columns.reserve(subjects.size());
  for (const auto& [id, name] : subjects) columns.emplace_back(ColumnSortKey(name), id);
  // The map runs by id and the sort is stable, so equal keys stay in id order: "Art[1]" with id 4
  // comes before "Art[2]" with id 9.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
  std::string list;
  for (const auto& [key, id] : columns)
    list.append(ColumnTitle(key)).append("~").append(std::to_string(id)).append("|");
  return list;
}

// The user and password are used solely for the loadStudentDocument hook.
void BuildStudentArray(const std::string& user, const std::string& password) {
  StudentArrayCount = 0;
  bool currentListed = false;
  // Without a visible report the list stays empty, but the selection and the windows are still
  // brought up to date below.
  if (CountVisibleReports() > 0) {
    const std::optional<FormFilterChoice> filter =
        SelectionHooks.formFilter ? SelectionHooks.formFilter() : std::optional(FormFilterChoice{});
    // With nothing selected in the form combo, no student qualifies.
    const bool anyFilter = filter && filter->index >= 0;
    // Index 0 stands for all forms; a later entry with form id 0 stands for the students without a
    // form.
    const bool withoutFormChosen = anyFilter && filter->index > 0 && filter->formId == 0;
    const bool schoolPeriod = CurrentReportId == SchoolDetails.report;
    // The hook is asked once per form in each build. Without the hook the answer is no for every
    // form.
    std::unordered_map<std::int32_t, bool> mayEdit;  // by form id
    const auto userMayEdit = [&mayEdit](std::int32_t formId) {
      const auto [it, added] = mayEdit.try_emplace(formId, false);
      if (added) it->second = SelectionHooks.userMayEditForm && SelectionHooks.userMayEditForm(FormNameById(formId));
      return it->second;
    };

    for (std::size_t i = 0; anyFilter && i < StudentList.size() && StudentArrayCount < StudentArrayLimit; ++i) {
      StudentRecord& s = StudentList[i];
      if (s.deleted_id != 0) continue;
      DocumentRecord* doc = CurrentPeriodDocument(s.id);
      const std::int32_t effectiveForm = PeriodFormId(s, doc);
      // A student without a form is listed under that choice whatever the document or the rights.
      // The others need a document or the school's own period, a form that fits the filter, and
      // the right to edit it, which is tested last.
      const bool listed =
          (withoutFormChosen && s.form_id == 0) ||
          ((doc || schoolPeriod) && effectiveForm > 0 &&
           (filter->index == 0 || filter->formId == effectiveForm) && userMayEdit(effectiveForm));
      if (!listed) continue;

      StudentRecord& e = StudentArray[static_cast<std::size_t>(StudentArrayCount)];
      // The whole record is copied first; the period's values must be set after it or the copy
      // would overwrite them.
      e = s;
      e.listRecord = StudentList.WeakRef(i);
      e.effectiveFormId = effectiveForm;
      e.displayName = FormatFullName(s.knownas, s.surname, Settings.StudentSortMode);
      e.statusText.clear();
      e.assessmentText.clear();
      if (doc) {
        // Shifted by one so that 0 can mean no document: state 0 becomes 1.
        e.documentState = doc->state_id + 1;
        // This writes to DocumentMap itself. PeriodFormId and PeriodLayoutId read these values
        // once the school has moved on to another period.
        if (schoolPeriod) {
          // The school's current period follows the student's present values.
          doc->profile_id = s.profile_id;
          doc->year = s.year_id;
          doc->form_id = effectiveForm;
        }
        e.app1 = doc->app1;
        e.app2 = doc->app2;
        e.app3 = doc->app3;
        e.app4 = doc->app4;
      } else {
        e.documentState = 0;
        e.app1.clear();
        e.app2.clear();
        e.app3.clear();
        e.app4.clear();
      }
      CopyAttendance(doc, e);
      // The record in StudentList gets the same counts, so it agrees with its copy; students not
      // listed keep theirs.
      CopyAttendance(doc, s);
      e.layoutId = PeriodLayoutId(s, doc);
      e.formName = FormNameById(e.effectiveFormId);
      e.layoutName = LayoutNameById(e.layoutId);
      if (s.id == CurrentStudentId) currentListed = true;
      ++StudentArrayCount;
    }
  }

  // A selection that fell out of the list moves to the first student, or to 0 for an empty list,
  // and the document is loaded to match.
  if (!currentListed) {
    CurrentStudentId = StudentArrayCount > 0 ? StudentArray[0].id : 0;
    if (SelectionHooks.loadStudentDocument) SelectionHooks.loadStudentDocument(user, password, 0, 1);
  }
  // The maximum is the last index: 30 students give 29, and an empty list gives 0.
  if (SelectionHooks.setScrollBarMaximum) {
    SelectionHooks.setScrollBarMaximum(ids::kStudentListScrollBar, std::max(StudentArrayCount - 1, 0));
  }
  if (SelectionHooks.drawStudentList) SelectionHooks.drawStudentList();
  if (CurrentStudentId > 0) {
    UpdateStudentStatuses(CurrentStudentId);
    if (SelectionHooks.buildAssessmentGrid) SelectionHooks.buildAssessmentGrid(CurrentStudentId);
  }
}

void BuildStudentSortKeys() {
  const std::int32_t mode = Settings.StudentSortMode;
  // Per student: whether the key has no prefix, and the key in lower case.
  // Students without a prefix (no assessment text in the sorted column) come
  // first, so they are not scattered among the others by name.
  std::unordered_map<const StudentRecord*, std::pair<bool, std::string>> order;
  order.reserve(StudentList.size());
  for (StudentRecord& s : StudentList) {
    std::string prefix = SortKeyPrefix(s, mode);
    const bool withoutPrefix = prefix.empty();
    // The character filter applies to the name alone; the prefix goes in as it stands.
    s.sortKey = std::move(prefix) +
                FilterToCharacterSet(FormatFullName(s.knownas, s.surname, mode), SortKeyLettersBothCases());
    // The flag is false for a key without prefix, and false sorts before true, which puts those
    // students first.
    order.emplace(&s, std::make_pair(!withoutPrefix, ToLowerText(s.sortKey)));
  }
  // UTF-8 texts compare byte by byte in the order of their characters.
  StudentList.Sort([&order](const StudentRecord& a, const StudentRecord& b) {
    // Records are found by their address, so this relies on Sort not moving them while it
    // compares.
    return order.find(&a)->second < order.find(&b)->second;
  });
}

void LinkStudentsToDocuments() {
  for (StudentRecord& s : StudentList) {
    // Reset first, so that a student without a document in this period does not keep the id of
    // another period's document.
    s.documentId = 0;
    if (CurrentReportId == 0) continue;
    if (const DocumentRecord* doc = CurrentPeriodDocument(s.id)) s.documentId = doc->id;
  }
}

void UpdateStudentStatuses(std::int32_t studentId) {
  // Outside the school's own period, or with the student manager closed, the texts and columns
  // stay as last built.
  if (CurrentReportId != SchoolDetails.report) return;
  if (!SelectionHooks.studentManagerOpen || !SelectionHooks.studentManagerOpen()) return;
  // A paragraph none of the sources has is still empty (state 1).
  ManagerSubjectColumns = BuildSubjectGridRows(&StudentRecord::statusText, [](const PeriodParagraphValues* p) {
    // The state is written one higher, as in documentState: state 3 with 120 words gives "3+1",
    // that is "4,120".
    return p ? std::to_string(p->state + 1) + "," + std::to_string(p->words) : std::string("2,0");
  });
  // Each column ends in one "|", so the count of bars is the number of columns.
  const auto columns = std::count(ManagerSubjectColumns.begin(), ManagerSubjectColumns.end(), '|');

  if (SelectionHooks.setScrollBarMaximum) {
    SelectionHooks.setScrollBarMaximum(ids::kStudentManagerSubjectScrollBar,
                                       std::max(static_cast<std::int32_t>(columns) - 1, 0));
    SelectionHooks.setScrollBarMaximum(ids::kStudentManagerStudentScrollBar, std::max(StudentArrayCount - 1, 0));
  }
  if (SelectionHooks.drawStudentManagerList) SelectionHooks.drawStudentManagerList(studentId);
}

}  // namespace core
