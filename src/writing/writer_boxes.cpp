/*
 * Builds the list of boxes that the report editor shows for the current student, and later brings
 * their texts up to date or marks them for redrawing. BuildWriterBoxes empties WriterBoxList,
 * publishes the student's values, finds the layout and hands its sections in order to a
 * BoxBuilder, which completes the pages with headers, footers and gaps and fills the paragraph
 * boxes. Those values come from a change waiting to be sent or else from the paragraph in memory.
 * RefreshWriterBoxTexts rereads texts into the boxes already there, so the list and its order
 * stay. Drawing threads share the boxes, so a build waits for them first, while the refresh and
 * the drawn-flag functions pass over a busy box.
 */
#include "writing/writer_boxes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/date_text.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/section_list.h"
#include "core/selection_services.h"
#include "core/server_value.h"
#include "core/student_array.h"
#include "core/subject_list.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace writing {

// One set of hooks for the whole program, made on first use. A hook may still be empty, so callers
// here test it before calling.
ReportEditorHooks& EditorHooks() {
  static ReportEditorHooks hooks;
  return hooks;
}

namespace {

// Counts characters rather than bytes, because carets and selections are in code points: "é" in
// UTF-8 takes two bytes but counts as 1.
std::int32_t CodePointCount(std::string_view text) {
  std::int32_t count = 0;
  core::ForEachCodePoint(text, [&count](char32_t) { ++count; });
  return count;
}

// A height from a section list, kept within what a report can use: at most
// ten A4 pages, or a thousand lines.
std::int32_t SectionHeight(std::int32_t height) {
  constexpr std::int32_t kTallest = 29700;
  constexpr std::int32_t kMostLines = 1000;
  // Negative heights are counts of lines, so the two limits guard different units: 40000 becomes
  // 29700, -5000 becomes -1000, and 0 stays 0.
  return std::clamp(height, -kMostLines, kTallest);
}

const core::SubjectRecord* FindSubject(std::int32_t id) {
  return core::SubjectList.FindKeep([id](const core::SubjectRecord& s) { return s.id == id; });
}

// A title's or sub-heading's text: the subject's name without the mark of
// the school's own subjects, the strand alone for a sub-subject, through the
// label map. `raw` receives the name before the last two steps.
std::string HeadingText(std::int32_t subjectId, std::string* raw = nullptr) {
  // For "Science>Physics" the result is built from "Physics", while `raw` keeps "Science>Physics",
  // which the caller needs for the subject name and the lock lookup. Only the part up to the first
  // ">" goes.
  std::string text = core::SubjectNameByIdMarkOptional(subjectId, true);
  if (raw != nullptr) *raw = text;
  if (const std::size_t gt = text.find('>'); gt != std::string::npos) text.erase(0, gt + 1);
  return core::MapLabelText(text);
}

// "7A (Smith)" is shown as "7A": the part before the first "(", then the
// part between the first ")" and the next one, each trimmed.
std::string ShownFormName(std::string_view name) {
  // Text after the closing bracket is joined on without a blank: "7A (Smith) B" gives "7AB". A
  // name without "(" is taken whole, since find then returns npos.
  std::string shown(core::TrimBlanks(name.substr(0, name.find('('))));
  shown += core::TrimBlanks(core::GetTextField(name, 2, ")"));
  return shown;
}

void AppendName(std::string& names, int& count, std::string_view name) {
  if (!names.empty()) names += ", ";
  names += name;
  ++count;
}

// The class teachers of a form: its tutors (the users whose form it is),
// then the users whose access list names it with a leading "*".
void SetClassTeachers(std::int32_t formId, const std::string& formName) {
  ClassTeacherName.clear();
  ClassTeachersPlural.clear();
  int count = 0;
  for (const core::UserRecord& user : core::UserList) {
    if (user.id != 0 && user.id == core::SchoolDetails.headteacher) HeadTeacherName = user.fullname;
    if (user.id != 0 && user.id == core::SchoolDetails.deputyhead) DeputyHeadName = user.fullname;
    if (formId != 0 && user.form_id == formId) AppendName(ClassTeacherName, count, user.fullname);
  }
  // Both sides are lowered and stripped of spaces before they are compared, so form "7 A" gives
  // the key "*7a" and matches an access list "8B, *7A". A form without a name leaves just "*", and
  // the access lists are then not searched.
  std::string key = "*" + core::ToLowerText(formName);
  std::erase(key, ' ');
  if (key != "*") {
    for (const core::UserRecord& user : core::UserList) {
      if (user.access.find('*') == std::string::npos) continue;
      std::string access = core::ToLowerText(user.access);
      std::erase(access, ' ');
      std::string_view rest = access;
      for (;;) {
        const std::size_t comma = rest.find(',');
        // Whole entries are compared, so "*7a" does not match "*7ab". Leaving the loop at the
        // first match keeps a user whose list repeats the entry from being added again here.
        if (rest.substr(0, comma) == key) {
          AppendName(ClassTeacherName, count, user.fullname);
          break;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
  }
  // Turns the last separator into a word: "A, B, C" becomes "A, B and C". The plural ending is set
  // only for two or more names and was cleared at the start.
  if (count > 1) {
    const std::size_t last = ClassTeacherName.rfind(", ");
    ClassTeacherName.replace(last, 2, " and ");
    ClassTeachersPlural = "s";
  }
}

// The paragraph values of a report-text or grid box: the change waiting to
// be sent, else the paragraph in memory.
// The values of a change waiting to be sent become the box's current and
// saved values.
void TakePendingValues(WriterBox& box, const core::PendingSaveRecord& p) {
  // Current and saved values are set together, so the box does not look edited after taking them.
  // The paragraph id is left as it was; in a new box it therefore stays 0.
  box.text = box.saved_text = p.text;
  box.state = box.saved_state = p.state;
  box.assessment = box.saved_assessment = p.assessment;
  box.assesstext = box.saved_assesstext = p.assesstext;
  box.words = p.words;
  box.grade = box.saved_grade = p.grade;
  box.scaler = box.saved_scaler = p.scaler;
}

// The change waiting to be sent for a subject of the student, if any.
const core::PendingSaveRecord* FindPending(std::int32_t studentId, std::int32_t subjectId) {
  // The report is part of the match because a student can have changes waiting for the same
  // subject in different reports. Records flagged invalid are passed over.
  return core::PendingSaveList.FindKeep([&](const core::PendingSaveRecord& p) {
    return p.invalid == 0 && p.student == studentId && p.subject == subjectId && p.report == core::CurrentReportId;
  });
}

// The student's paragraphs of the current report by subject: for each
// subject the first that a walk of ParagraphMap meets (the first in key
// order), looked up in the table's filing of the student's paragraphs, so
// that the paragraphs of other students held cost nothing.
using ParagraphEntry = core::ParagraphTable::Entry;
using StudentParagraphs = std::unordered_map<std::int32_t, const ParagraphEntry*>;

StudentParagraphs ParagraphsOfStudent(std::int32_t studentId) {
  StudentParagraphs found;
  for (const ParagraphEntry* entry : core::ParagraphMap.OfStudent(core::CurrentReportId, studentId)) {
    // try_emplace leaves an entry already filed for the subject in place, which is what makes the
    // first one win. The map holds pointers to the table's entries, so it serves one build and
    // must not outlive a change to the table.
    found.try_emplace(entry->second.subject_id, entry);
  }
  return found;
}

// A waiting change goes before the paragraph in memory, so that unsent work is what the user sees.
// When neither exists the box keeps what the caller gave it, which is why FillParagraphBox sets
// the states to 1 beforehand.
void FillParagraphValues(WriterBox& box, std::int32_t studentId, const StudentParagraphs& paragraphs) {
  if (const core::PendingSaveRecord* pending = FindPending(studentId, box.subject)) {
    TakePendingValues(box, *pending);
    return;
  }
  if (const auto found = paragraphs.find(box.subject); found != paragraphs.end()) {
    const auto& [key, p] = *found->second;
    box.text = box.saved_text = p.body;
    box.grade = box.saved_grade = p.grade;
    box.state = box.saved_state = p.state_id;
    box.assessment = box.saved_assessment = p.assessment_id;
    box.assesstext = box.saved_assesstext = p.assesstext;
    box.words = p.words;
    box.scaler = box.saved_scaler = p.scaler;
    box.paragraph_id = core::ReadWholeNumber(key);
    return;
  }
}

// The state of one build while it walks the section list.
class BoxBuilder {
 public:
  // The student's paragraphs are filed once here, so each paragraph box later costs a single
  // lookup by subject.
  BoxBuilder(std::int32_t studentId, bool locksApply)
      : studentId_(studentId), locksApply_(locksApply), paragraphs_(ParagraphsOfStudent(studentId)) {}

  // Adds the section's box, preceded by the margin boxes needed to keep pages complete. The
  // sections Title, Header, Report text give Header, Title, Footer, Page gap, Header, Report text,
  // and Finish adds the last Footer. Sections must come in layout order, as each call depends on
  // the flags left by the one before.
  void AddSection(std::string_view section) {
    const std::int32_t type = core::SectionNumber(section, 1);
    if (type < BoxTitle || type > BoxGrid) return;  // no section type
    // A header while a page is still open means that a new page starts, so the open one is closed
    // first. Setting footerPlaced_ makes the next step add the gap between the two pages.
    if (type == BoxHeader && headerOpen_) {
      AddMarginBox(BoxFooter, core::SchoolDetails.bottom);
      footerPlaced_ = true;
    }
    // The gap is held back until something follows the footer, so a report does not end in a gap.
    // A layout that has its own page gap there does not get a second one.
    if (type != BoxFooter) {
      if (footerPlaced_ && type != BoxPageGap) AddMarginBox(BoxPageGap, PageGapHeight);
      footerPlaced_ = false;
    }
    // Content, and even a lone footer, needs a header above it. A page gap lies between pages and
    // so opens none.
    if (!headerOpen_ && type != BoxHeader && type != BoxPageGap) {
      AddMarginBox(BoxHeader, core::SchoolDetails.top);
      headerOpen_ = true;
    }
    WriterBox box;
    box.type = type;
    FillSection(box, section);
    WriterBoxList.Add(std::move(box));
  }

  // After the last section: the open page gets its footer.
  void Finish() {
    // A list that ended with a footer section has headerOpen_ at false and gets no second footer.
    if (!WriterBoxList.empty() && headerOpen_) AddMarginBox(BoxFooter, core::SchoolDetails.bottom);
  }

 private:
  static void AddMarginBox(std::int32_t type, std::int32_t height) {
    WriterBox box;
    box.type = type;
    box.height = box.max_height = height;
    WriterBoxList.Add(std::move(box));
  }

  void FillSection(WriterBox& box, std::string_view section) {
    const auto field = [section](int n) { return core::SectionField(section, n); };
    const auto number = [section](int n) { return core::SectionNumber(section, n); };
    switch (box.type) {
      case BoxHeader:
        box.height = box.max_height = core::SchoolDetails.top;
        headerOpen_ = true;
        footerPlaced_ = false;
        break;
      case BoxFooter:
        // Closes the page: the next section that is neither a header nor a page gap will be given
        // a header by AddSection.
        box.height = box.max_height = core::SchoolDetails.bottom;
        footerPlaced_ = true;
        headerOpen_ = false;
        break;
      case BoxSubjectStart:
      case BoxBlankLine:
      case BoxSubjectEnd:
        box.border = number(2);
        break;
      case BoxTitle:
      case BoxSubHeading: {
        box.border = number(2);
        box.subject = number(3);
        std::string raw;
        box.text = HeadingText(box.subject, &raw);
        box.subject_name = raw;
        if (box.type == BoxTitle) {
          // A title decides for the sections below it, up to the next title: its name becomes
          // their heading, and they are locked when the subject is not among the user's own. A
          // sub-heading changes neither. The unmapped name is used because the set is keyed by
          // subject names, not by labels.
          heading_ = raw;
          lockFlag_ = core::UserSubjectSet.contains(core::NormaliseSubjectNameKey(raw)) ? 0 : 1;
        }
        break;
      }
      case BoxPreText:
      case BoxPostText:
        box.border = number(2);
        box.text = core::DecodeServerValue(field(3));
        box.subject = number(4);
        box.subject_name = core::SubjectNameByIdMarkOptional(box.subject, true);
        if (locksApply_) box.locked = lockFlag_;
        break;
      case BoxCustomSurface:
        box.border = number(2);
        box.height = SectionHeight(number(3));
        box.text = core::DecodeServerValue(field(4));
        break;
      case BoxPageGap:
        box.height = box.max_height = PageGapHeight;
        break;
      case BoxReportText:
      case BoxGrid:
        FillParagraphBox(box, section);
        break;
      default:
        break;
    }
  }

  void FillParagraphBox(WriterBox& box, std::string_view section) {
    const auto field = [section](int n) { return core::SectionField(section, n); };
    const auto number = [section](int n) { return core::SectionNumber(section, n); };
    // The defaults for a subject without a paragraph; FillParagraphValues overwrites them when it
    // finds values. They must therefore be set before that call.
    box.state = 1;
    box.border = number(2);
    box.subject = number(3);
    box.subject_name = core::SubjectNameByIdMarkOptional(box.subject, true);
    if (const core::SubjectRecord* subject = FindSubject(box.subject)) {
      box.subject_title = subject->bank;
      box.language = subject->language;
      box.country = subject->country;
    }
    if (box.type == BoxReportText) {
      // A report text may grow between its two limits and starts at the lower one. A grid, in the
      // other branch, has one height that serves as all three.
      box.min_height = SectionHeight(number(4));
      box.height = box.min_height;
      box.max_height = SectionHeight(number(5));
      box.default_text = core::DecodeServerValue(field(6));
      box.min_words = number(7);
      box.max_words = number(8);
    } else {
      box.min_height = box.height = box.max_height = SectionHeight(number(4));
      box.grid_spec = core::DecodeServerValue(field(5));
      box.default_text = core::DecodeServerValue(field(6));
    }
    box.saved_state = 1;
    FillParagraphValues(box, studentId_, paragraphs_);
    // A paragraph of blanks only counts as empty and shows the section's default text. saved_text
    // keeps what was loaded, and default_copy records that the text came from the default, so the
    // two cases can be told apart.
    if (core::TrimBlanks(box.text).empty()) {
      box.text = box.default_copy = box.default_text;
    } else {
      box.default_copy.clear();
    }
    if (locksApply_) box.locked = lockFlag_;
    box.heading = heading_;
    box.active = 0;
    // The caret starts after the last character. It has to be counted after the default text was
    // put in, or it would stand at the end of the old text.
    box.caret = CodePointCount(box.text);
    box.selection_start = box.selection_end = 0;
  }

  std::int32_t studentId_;
  bool locksApply_;
  // Filled in the constructor and only read afterwards.
  StudentParagraphs paragraphs_;
  // True from a header until its footer, that is, while a page is open.
  bool headerOpen_ = false;
  // True while the last box is a footer whose following page gap has not been added yet.
  bool footerPlaced_ = false;
  // 0 until the first title, so sections above it are not locked.
  std::int32_t lockFlag_ = 0;
  std::string heading_;
};

// Group writing has a fixed page with a single text box instead of a student's layout. The boxes
// have no subject and stay unlocked, and no paragraph is looked up.
void BuildGroupWritingBoxes() {
  const auto add = [](std::int32_t type, std::int32_t border, std::string text) {
    WriterBox box;
    box.type = type;
    box.border = border;
    box.text = std::move(text);
    WriterBoxList.Add(std::move(box));
  };
  add(BoxHeader, 0, {});
  add(BoxSubjectStart, 1, {});
  add(BoxTitle, 1, "Tandemloom: " + GroupWritingSubjectName);
  add(BoxReportText, 1, GroupText);
  add(BoxSubjectEnd, 1, {});
  add(BoxPreText, 0, kGroupWritingHint);
  add(BoxFooter, 0, {});
}

// The student's values that the placeholders and the renderer read.
void PublishStudentValues(const core::StudentRecord& s, const core::DocumentRecord* document) {
  core::CurrentStudentForename = s.forename;
  core::CurrentStudentUpn = s.upn;
  core::CurrentStudentKnownAs = s.knownas.empty() ? s.forename : s.knownas;
  core::CurrentStudentSurname = s.surname;
  core::CurrentStudentGender = s.gender;
  // A report of a past period shows the student as she was then: the form
  // and year of her document of that period.
  std::int32_t formId = core::PeriodFormId(s, document);
  // The document's own form stands in when no form is found for the period.
  if (formId == 0 && document != nullptr) formId = document->form_id;
  const bool pastPeriod = core::CurrentReportId != core::SchoolDetails.report;
  // With a past report open and a document of year 9, a student now in year 11 is shown in year 9.
  // A document whose year is 0 does not count, and the student's present year is used.
  const std::int32_t yearId = pastPeriod && document != nullptr && document->year > 0 ? document->year : s.year_id;
  core::CurrentStudentYearName = yearId > 0 ? core::YearNameById(yearId - 3) : core::FormYearNameById(formId);
  core::CurrentReportName = core::ReportNameById(core::CurrentReportId);
  const std::string formName = core::FormNameById(formId);
  core::CurrentStudentFormName = ShownFormName(formName);
  // Gets the full form name, not the shortened one just shown, because the access lists are
  // compared with the whole name: "7A (Smith)" is looked for as "*7a(smith)".
  SetClassTeachers(formId, formName);
  // The period's document as last read (its download may be newer than
  // the student list's copy of its figures).
  CurrentStudentAttendance = document != nullptr ? AttendanceFromCounts(document->attended, document->late,
                                                                        document->unauthorised, document->total)
                                                 : AttendanceFromCounts(s.attended, s.late, s.unauthorised, s.total);
  CurrentStudentDateOfBirth = s.dob == -1 ? 0 : s.dob;
  EditorBuildDate = core::NowDateValue();
  SessionsWord = core::SchoolDetails.sessions != 0 ? "sessions" : "days";
}

}  // namespace

void BuildWriterBoxes() {
  // Must come before the list is cleared: a drawing thread holds the address of the box it draws,
  // and clearing would free it under the thread.
  if (EditorHooks().waitForDrawingThreads) EditorHooks().waitForDrawingThreads();
  // Cleared before any of the checks below, so when the report, student or layout is missing the
  // editor is left with an empty list and not with the previous student's boxes.
  WriterBoxList.Clear();
  if (core::GroupWritingMode != 0) {
    BuildGroupWritingBoxes();
    return;
  }
  if (core::CurrentReportId == 0) return;
  const std::int32_t studentId = core::CurrentStudentId;
  const auto documentIt = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, studentId));
  const core::DocumentRecord* document = documentIt == core::DocumentMap.end() ? nullptr : &documentIt->second;
  const core::StudentRecord* student =
      core::StudentList.FindKeep([studentId](const core::StudentRecord& s) { return s.id == studentId; });
  if (student == nullptr) return;

  // Done before the layout is looked up, so the placeholders have this student's values even when
  // there is no layout to build from.
  PublishStudentValues(*student, document);

  const std::int32_t layoutId = core::PeriodLayoutId(*student, document);
  const core::LayoutRecord* layout =
      core::LayoutList.FindKeep([layoutId](const core::LayoutRecord& l) { return l.id == layoutId; });
  if (layoutId == 0 || layout == nullptr) return;

  // The page size is written only when the orientation differs from the last one built, and the
  // remembered value must change together with it.
  if (layout->orientation != LastLayoutOrientation) {
    LastLayoutOrientation = layout->orientation;
    PageWidth = LastLayoutOrientation != 0 ? 2970 : 2100;
    PageHeight = LastLayoutOrientation != 0 ? 2100 : 2970;
  }

  // Locks by subject do not apply when the document's form is the user's own form. Without a
  // document they apply.
  const bool locksApply = !(document != nullptr && document->form_id == core::CurrentUserFormId);
  std::string sections = layout->sectionlist;
  if (layout->advanced == 0) {
    // A layout that is not advanced stores a short form which the hook expands into full sections.
    // With no hook set the section text is empty.
    const auto& expand = core::SelectionHooks.expandLayoutSectionList;
    sections = expand ? expand(layout->sectionlist) : std::string();
  }
  BoxBuilder builder(studentId, locksApply);
  for (std::string_view section : core::ActiveSections(sections)) builder.AddSection(section);
  builder.Finish();

  // A subject's grade, held by its report text, shows in each of its boxes.
  for (const WriterBox& text : WriterBoxList) {
    if (text.type != BoxReportText) continue;
    for (WriterBox& box : WriterBoxList) {
      // If subject 12's report text has the grade "B,2", the title, pre-text and grid of subject
      // 12 get "B,2" too, replacing a grade the grid had loaded. Had a subject two report texts,
      // the first would decide, since it overwrites the second before that one's turn.
      if (box.subject == text.subject) box.grade = text.grade;
    }
  }
  WriterBoxList.SetCurrentIndex(std::nullopt);
}

// Rereads headings, subject details and paragraph values without rebuilding, so boxes keep their
// place, number and geometry. A field that differs clears the drawn flag, and unchanged boxes need
// no new drawing.
void RefreshWriterBoxTexts() {
  for (WriterBox& box : WriterBoxList) {
    if (box.busy.load() != 0) continue;
    if (box.type == BoxTitle || box.type == BoxSubHeading) {
      const std::string text = HeadingText(box.subject);
      if (text != box.text) {
        box.text = text;
        box.drawn = 0;
      }
      continue;
    }
    if (box.type != BoxReportText && box.type != BoxGrid) continue;
    if (const core::SubjectRecord* subject = FindSubject(box.subject)) {
      if (subject->bank != box.subject_title || subject->language != box.language ||
          subject->country != box.country) {
        box.subject_title = subject->bank;
        box.language = subject->language;
        box.country = subject->country;
        box.drawn = 0;
      }
    }
    // Back to the saved values of a box without a paragraph, so that nothing from an earlier load
    // remains if neither lookup below finds one.
    box.saved_text.clear();
    box.saved_grade.clear();
    box.saved_state = 1;
    box.saved_assessment = 0;
    box.saved_assesstext.clear();
    box.saved_scaler = 0;
    // The table is keyed by the id written as text. Id 0 stands for a paragraph not yet on the
    // server and is ruled out before the result is used.
    const auto paragraph = core::ParagraphMap.find(std::to_string(box.paragraph_id));
    if (box.paragraph_id != 0 && paragraph != core::ParagraphMap.end()) {
      const core::ParagraphRecord& p = paragraph->second;
      // Compares before it assigns: grade "B" over "B" leaves the drawing valid, "A" over "B" asks
      // for a new one.
      const auto take = [&box](auto& field, const auto& value) {
        if (field != value) {
          field = value;
          box.drawn = 0;
        }
      };
      take(box.text, p.body);
      take(box.grade, p.grade);
      take(box.state, p.state_id);
      take(box.assessment, p.assessment_id);
      take(box.assesstext, p.assesstext);
      take(box.scaler, p.scaler);
      // Copied after the values above were taken, so current and saved agree.
      box.saved_text = box.text;
      box.saved_grade = box.grade;
      box.saved_state = box.state;
      box.saved_assessment = box.assessment;
      box.saved_assesstext = box.assesstext;
      box.saved_scaler = box.scaler;
      box.words = p.words;
      continue;
    }
    if (const core::PendingSaveRecord* pending = FindPending(core::CurrentStudentId, box.subject)) {
      TakePendingValues(box, *pending);
    }
  }
}

// A box that a drawing thread still draws is left alone: its thread sets
// the flag when it ends.
void ClearAllDrawnFlags() {
  for (WriterBox& box : WriterBoxList) {
    if (box.busy.load() == 0) box.drawn = 0;
  }
}

void ClearDrawnFlagOfType(std::int32_t type) {
  for (WriterBox& box : WriterBoxList) {
    if (box.type == type && box.busy.load() == 0) box.drawn = 0;
  }
}

void RefitBoxesOfType(std::int32_t type) {
  const auto& fit = EditorHooks().fitWriterBoxHeight;
  // Without the editor's hook there is nothing to fit with, and the heights stay.
  if (!fit) return;
  // Fitting moves the boxes below, never adds or removes one.
  for (WriterBox& box : WriterBoxList) {
    if (box.type == type) fit(box);
  }
}

// Locked report texts keep their drawing, unlike with ClearDrawnFlagOfType, which goes by type
// alone.
void ClearReportBoxDrawnFlags() {
  for (WriterBox& box : WriterBoxList) {
    if (box.type == BoxReportText && box.locked == 0 && box.busy.load() == 0) box.drawn = 0;
  }
}

}  // namespace writing
