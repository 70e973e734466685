/*
 * Writes results and judgements from a prepared CSV table into the boxes of each matched student's
 * report. ReadAssessmentRecords gives every record one slot per row of kAssessmentTagTable, and a
 * box finds its slot by reducing its subject's name to a tag and looking up the row that serves
 * it. ImportAssessment works through shared editor state: it sets CurrentStudentId, loads that
 * student's document, changes the boxes in WriterBoxList and queues them before the next student
 * is loaded. The save to the server comes once, after the student open before has been loaded
 * again.
 */
#include "roster/assessment_import.h"

#include <algorithm>

#include "core/program_values.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/unicode_text.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "layouts/writer_box_drawing.h"
#include "roster/attendance_import.h"
#include "roster/csv_table.h"
#include "server/paragraph_saving.h"
#include "writing/editor_hooks.h"
#include "writing/paragraph_queue.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace roster {

// A row's position here is also its index in AssessmentRecord::subjects, so both sides of the
// import depend on the same order. The tags are compared with what SubjectTagOf returns: they must
// be lower case, without blanks or opening brackets, and a tag ending in "level" or ">" could
// hardly ever match. A tag listed in two rows would be served by the first.
const std::array<AssessmentTagRow, kAssessmentTagRows> kAssessmentTagTable = {{
    {"literacy|english", "resultenglish", "english_judgement"},
    {"literacy>reading|english>reading", "resultreading", "reading_judgement"},
    {"literacy>writing|english>writing", "resultwriting", "writing_judgement"},
    {"literacy>speakingandlistening|literacy>speaking&listening|english>speakingandlistening|"
     "english>speaking&listening",
     "resultsl", "sl_judgement"},
    {"math|maths|mathematics", "resultmaths", "maths_judgement"},
    {"science", "resultscience", "science_judgement"},
    {"ict|computing", "resultict", "ict_judgement"},
    {"spag", "resultspag", "spag_judgement"},
    {"re|religiouseducation", "resultre", "re_judgement"},
    {"art|artanddesign|art&design", "resultad", "ad_judgement"},
    {"citizenship", "resultcit", "cit_judgement"},
    {"dt|designtechnology|designandtechnology|design&technology", "resultdt", "dt_judgement"},
    {"geography", "resultgeog", "geog_judgement"},
    {"history", "resulthist", "hist_judgement"},
    {"mfl|modernforeignlanguages|french|german|spanish", "resultmfl", "mfl_judgement"},
    {"music", "resultmus", "mus_judgement"},
    {"pe|physicaleducation", "resultpe", "pe_judgement"},
    {"pshe|phse", "resultpshe", "pshe_judgement"},
}};

namespace {

std::string JudgementWord(std::string_view cell) { return core::ToLowerText(core::TrimBlanks(cell)); }

// Compares whole entries between the bars, so "re" is not found inside "literacy>reading". For
// "maths" in "math|maths|mathematics" the first pass compares "math" (0 to 4), then start becomes
// 5 and "maths" (5 to 10) matches. After the last entry start is one past the size, which ends the
// loop.
bool TagListHolds(std::string_view tags, std::string_view tag) {
  for (std::size_t start = 0; start <= tags.size();) {
    const std::size_t bar = tags.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? tags.size() : bar;
    if (tags.substr(start, end - start) == tag) return true;
    start = end + 1;
  }
  return false;
}

// The ids of the listed students whose UPN is the record's, in list order.
std::vector<std::int32_t> ListedStudentsWithUpn(std::string_view upn) {
  std::vector<std::int32_t> ids;
  // The count is capped at the array's limit, so the index cannot run past it.
  const int count = std::min(core::StudentArrayCount, core::StudentArrayLimit);
  for (int i = 0; i < count; ++i) {
    const core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(i)];
    // The student's stored UPN is normalised here, but the argument is not: callers must pass a
    // value already made by core::UpnKey.
    if (core::UpnKey(student.upn) == upn) ids.push_back(student.id);
  }
  return ids;
}

// Gives every report-text and grid box of the open report the record's
// values for its subject, whether pagination split it or left it off the
// page; each changed box counts as edited, so that queueing sends it.
void ApplyRecordToOpenReport(const AssessmentRecord& record) {
  for (writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type != writing::BoxReportText && box.type != writing::BoxGrid) continue;
    const core::SubjectRecord* subject =
        core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == box.subject; });
    if (subject == nullptr) continue;
    const std::string tag = SubjectTagOf(subject->name);
    if (tag.empty()) continue;
    const std::optional<std::size_t> row = AssessmentTagRowOf(tag);
    if (!row) continue;
    const AssessmentValues& values = record.subjects[*row];
    // A subject for which the file gave neither value is left before the box is examined further.
    if (!values.result && !values.judgement) continue;
    if (!writing::BoxEditable(box)) continue;
    // Only a real difference marks the box, so importing the same values a second time leaves it
    // unmarked and adds no edit of its own to the queue.
    if (ApplyAssessmentValues(values, box)) {
      box.drawn = 0;
      writing::MarkBoxEdited(box);
    }
  }
}

// Brings the editor layout and the grid up to date with the student just imported. Both hooks are
// optional and are tested before the call.
void ShowImportedStudent(std::int32_t studentId) {
  if (writing::EditorHooks().layoutReportEditor) writing::EditorHooks().layoutReportEditor(1);
  if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(studentId);
}

}  // namespace

// The order of the cuts matters: the bracketed part has to go before "level" can be seen at the
// end. "Science Level [A]" becomes "sciencelevel[a]", then "sciencelevel", then "science".
// Likewise "Maths > Level" passes through "maths>" to "maths". A name made only of such parts
// gives an empty tag, which callers have to expect.
std::string SubjectTagOf(std::string_view subjectName) {
  std::string tag;
  for (char c : core::ToLowerText(subjectName))
    if (c != ' ' && c != '\t') tag += c;
  // Without a bracket find returns npos, and substr then keeps the whole text.
  tag = tag.substr(0, tag.find('['));
  tag = tag.substr(0, tag.find('('));
  if (tag.ends_with("level")) tag.resize(tag.size() - 5);
  if (tag.ends_with(">")) tag.pop_back();
  return tag;
}

std::optional<std::size_t> AssessmentTagRowOf(std::string_view tag) {
  // An empty tag means the name had nothing usable left, so it is refused before the table is
  // searched.
  if (tag.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kAssessmentTagTable.size(); ++i)
    if (TagListHolds(kAssessmentTagTable[i].tags, tag)) return i;
  return std::nullopt;
}

std::optional<std::string> ReadAssessmentResult(std::string_view cell) {
  const std::string_view trimmed = core::TrimBlanks(cell);
  if (trimmed.empty()) return std::nullopt;
  // The empty string is a value that ApplyAssessmentValues writes, unlike nullopt, which it skips.
  // The lower-cased copy serves this test only; a real result keeps its own case.
  if (core::ToLowerText(trimmed) == "null") return std::string();
  return std::string(trimmed);
}

std::optional<std::int32_t> ReadAssessmentJudgement(std::string_view cell) {
  const std::string judgement = JudgementWord(cell);
  if (judgement == "below") return 1;
  if (judgement == "at") return 2;
  if (judgement == "above") return 3;
  // Zero is returned as a value, so it overwrites an earlier judgement, while an unknown word
  // falls through to nullopt and changes nothing.
  if (judgement == "null") return 0;
  return std::nullopt;
}

std::vector<AssessmentRecord> ReadAssessmentRecords(std::string_view prepared, std::vector<int>* withoutUpn) {
  std::vector<AssessmentRecord> records;
  if (prepared.empty()) return records;
  const CsvTable table(prepared);
  // Which columns the file has is looked up once, before the records are read; column 0 stands for
  // a header that is not there. Such a column leaves its optional unset, the same outcome as an
  // empty cell.
  std::array<bool, kAssessmentTagRows> results{};
  std::array<bool, kAssessmentTagRows> judgements{};
  for (std::size_t row = 0; row < kAssessmentTagRows; ++row) {
    results[row] = table.ColumnOf(kAssessmentTagTable[row].result) != 0;
    judgements[row] = table.ColumnOf(kAssessmentTagTable[row].judgement) != 0;
  }
  for (int i = 1; i <= table.RecordCount(); ++i) {
    // Tested before the UPN, so an empty record is not reported as a row without one.
    if (table.FieldByHeader(i, "*").empty()) continue;
    AssessmentRecord record;
    record.upn = core::UpnKey(table.FieldByHeader(i, kUpnHeaders));
    if (record.upn.empty()) {
      if (withoutUpn != nullptr) withoutUpn->push_back(i);
      continue;
    }
    for (std::size_t row = 0; row < kAssessmentTagRows; ++row) {
      AssessmentValues& values = record.subjects[row];
      if (results[row]) values.result = ReadAssessmentResult(table.FieldByHeader(i, kAssessmentTagTable[row].result));
      if (judgements[row])
        values.judgement = ReadAssessmentJudgement(table.FieldByHeader(i, kAssessmentTagTable[row].judgement));
    }
    records.push_back(std::move(record));
  }
  return records;
}

bool ApplyAssessmentValues(const AssessmentValues& values, writing::WriterBox& box) {
  bool changed = false;
  // An unset optional never touches the box. A set one is compared first, so the return value
  // tells of a change and not merely of a value being present.
  if (values.result && box.assesstext != *values.result) {
    box.assesstext = *values.result;
    changed = true;
  }
  if (values.judgement && box.assessment != *values.judgement) {
    box.assessment = *values.judgement;
    changed = true;
  }
  return changed;
}

void ImportAssessment() {
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage(
        "Import CSV.\x1b"
        "Assessment data cannot be imported while writing for a group: nothing would be saved. "
        "Leave group writing first.");
    return;
  }
  const std::string title = core::ProgramTitle;
  if (core::AskYesNo("Import CSV.\x1b"
                     "Your CSV file should contain headers for: ~small \r\r"
                     "UPN, Results and Judgements for each subject.  "
                     "The UPN is used to match the assessment data with [student]s. ~red \r\r"
                     "Important: Make sure all teachers writing reports for these [students] have saved and exited " +
                         title + " before importing assessment data. ~black ~normal \r\r" +
                         "Do you have this ready and have the teachers exited " + title + "?",
                     0, core::MessageFlags::kQuestion) != core::MessageAnswer::kYes)
    return;
  const std::string prepared = ChooseImportTable(
      "CSV import:", "UPN, resultmaths and maths_judgement");
  // Empty covers a cancelled file dialog as well as a refused file; nothing in the editor has been
  // touched yet.
  if (prepared.empty()) return;
  std::vector<int> withoutUpn;
  const std::vector<AssessmentRecord> records = ReadAssessmentRecords(prepared, &withoutUpn);
  const std::string& user = core::LoginUsername;
  const std::string& password = core::LoginPassword;
  const std::int32_t savedStudentId = core::CurrentStudentId;
  // The open report's own unsaved changes go with the import's.
  writing::QueueChangedParagraphs();
  UpnRows upns;
  upns.WithoutUpn(std::move(withoutUpn));
  // Every row is counted before the first is applied. Counting during the loop below would let the
  // first of two rows with the same UPN through.
  for (const AssessmentRecord& record : records) upns.Read(record.upn);
  int students = 0;
  for (const AssessmentRecord& record : records) {
    if (upns.OnMoreThanOneRow(record.upn)) continue;
    // A UPN that two pupils of the account hold does not tell whose results these are.
    if (HoldersOfUpn(record.upn) > 1) {
      upns.HeldTwice(record.upn);
      continue;
    }
    const std::vector<std::int32_t> ids = ListedStudentsWithUpn(record.upn);
    // A pupil of the account not listed (another form chosen) is left as he
    // is, but not named as a UPN of no pupil.
    if (ids.empty() && StudentWithUpn(record.upn) == nullptr) upns.NoStudent(record.upn);
    // Counts the listed students whose report is opened, also when the record changes none of
    // their boxes.
    students += static_cast<int>(ids.size());
    for (const std::int32_t studentId : ids) {
      // LoadStudentDocument is given no student id, so the current student has to be set before
      // it. The changes are then queued before the next turn loads another report over these
      // boxes.
      core::CurrentStudentId = studentId;
      writing::LoadStudentDocument(user, password, 0);
      ApplyRecordToOpenReport(record);
      writing::QueueChangedParagraphs();
      ShowImportedStudent(studentId);
    }
  }
  // Put back before the load below, which opens the report of whoever is current.
  core::CurrentStudentId = savedStudentId;
  layouts::EditorDrawingMode = 1;
  writing::LoadStudentDocument(user, password, 0);
  writing::ClearAllDrawnFlags();
  // One save for the whole import, placed after the loop because by then each student's changes
  // are in the queue.
  server::SaveParagraphsToServer(user, password, false);
  core::UpdateStudentStatuses(core::CurrentStudentId);
  if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(core::CurrentStudentId);
  core::ShowClickOkMessage("CSV import:\x1b" "Completed!\r\rRead for " + std::to_string(students) + " [student]" +
                           (students == 1 ? "" : "s") + "." + upns.Named());
}

}  // namespace roster
