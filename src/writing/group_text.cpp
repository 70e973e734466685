#include "writing/group_text.h"

#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "platform/status_bar.h"
#include "server/paragraph_download.h"
#include "writing/ai_chat.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/writer_box.h"

namespace writing {

namespace {

constexpr int kGroupStatusBar = 0;
constexpr int kGroupStatusProgressField = 2;
constexpr int kInternetStatusBar = 8;
constexpr std::int32_t kImageAi = 218;
constexpr std::string_view kStandInForename = kMadeUpForename;
constexpr std::string_view kStandInSurname = kMadeUpSurname;
constexpr std::string_view kRewritePrompt =
    "rewrite the text below with different text that has the same meaning whilst using easy to understand words\r";

void MoveProgress(int value) {
  if (plat::IsStatusBar(kGroupStatusBar)) plat::SetStatusBarProgress(kGroupStatusBar, kGroupStatusProgressField, value);
}

// Expects bare LF line ends: a CR already before an LF is kept and another is added, so "a\r\nb"
// would become "a\r\r\nb".
std::string LfAsCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// A lone CR counts as a line end too: "a\r\nb\rc" becomes "a\nb\nc".
std::string CrLfAsLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Passes over the LF of a pair, which would otherwise give a second line end; the bound test
      // covers a CR that is the last character.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// While it lives, the current-student context is a stand-in that names no
// student: a name, a gender and an empty record of its own. The AI service
// is asked about the stand-in only; its name and pronouns in the answer turn
// back into placeholders, which each student's report fills in.
class StandInStudent {
 public:
  StandInStudent()
      : forename_(std::exchange(core::CurrentStudentForename, std::string(kStandInForename))),
        surname_(std::exchange(core::CurrentStudentSurname, std::string(kStandInSurname))),
        knownAs_(std::exchange(core::CurrentStudentKnownAs, std::string(kStandInForename))),
        upn_(std::exchange(core::CurrentStudentUpn, std::string())),
        gender_(std::exchange(core::CurrentStudentGender, core::GenderBoy)),
        dateOfBirth_(std::exchange(CurrentStudentDateOfBirth, 0)),
        attendance_(std::exchange(CurrentStudentAttendance, AttendanceFigures{})) {}
  // Runs on every way out of the scope, an exception included, so the real student's details come
  // back before the loop goes on to the next student.
  ~StandInStudent() {
    core::CurrentStudentForename = std::move(forename_);
    core::CurrentStudentSurname = std::move(surname_);
    core::CurrentStudentKnownAs = std::move(knownAs_);
    core::CurrentStudentUpn = std::move(upn_);
    core::CurrentStudentGender = gender_;
    CurrentStudentDateOfBirth = dateOfBirth_;
    CurrentStudentAttendance = attendance_;
  }
  // A copy's destructor would write the saved values back a second time, perhaps over a context
  // that had changed since.
  StandInStudent(const StandInStudent&) = delete;
  StandInStudent& operator=(const StandInStudent&) = delete;

 private:
  std::string forename_;
  std::string surname_;
  std::string knownAs_;
  std::string upn_;
  std::int32_t gender_;
  core::DateValue dateOfBirth_;
  AttendanceFigures attendance_;
};

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The pending save of this teacher, period, student and subject that may
// still take changes; one already sent or failed is marked invalid.
core::PendingSaveRecord* OpenPendingSave(std::int32_t studentId, std::int32_t subjectId) {
  for (std::size_t i = 0; i < core::PendingSaveList.size(); ++i) {
    core::PendingSaveRecord& entry = core::PendingSaveList[i];
    if (entry.invalid != 0 || entry.user != core::CurrentUserId || entry.report != core::CurrentReportId ||
        entry.student != studentId || entry.subject != subjectId)
      continue;
    // The search goes on after marking, because a later entry with the same key may still be open:
    // with statuses 1 and 0 the first is marked invalid and the second returned.
    if (entry.status != 0) {
      entry.invalid = 1;
      continue;
    }
    return &entry;
  }
  return nullptr;
}

// Seeds the new entry with the stored paragraph, so that the group text is added to what the
// student already has. Without a document or a matching paragraph the entry stays as Add made it.
// The caller fills in the user, report, student and subject in either case.
core::PendingSaveRecord& NewPendingSave(const core::StudentRecord& student, std::int32_t subjectId) {
  core::PendingSaveRecord& entry = core::PendingSaveList.Add();
  if (student.documentId == 0) return entry;
  for (const auto& [key, paragraph] : std::as_const(core::ParagraphMap)) {
    if (paragraph.report_id != core::CurrentReportId || paragraph.student_id != student.id ||
        paragraph.subject_id != subjectId)
      continue;
    // The map's key is the paragraph id as text, so "4512" gives 4512; atoi gives 0 for a key that
    // does not start with a number.
    entry.id = std::atoi(key.c_str());
    entry.text = paragraph.body;
    entry.grade = paragraph.grade;
    entry.original = paragraph.original;
    entry.ograde = paragraph.ograde;
    entry.checksum = paragraph.checksum;
    entry.state = paragraph.state_id;
    entry.assessment = paragraph.assessment_id;
    entry.assesstext = paragraph.assesstext;
    entry.words = paragraph.words;
    entry.scaler = paragraph.scaler;
    entry.oscaler = paragraph.oscaler;
    entry.document = student.documentId;
    core::ParagraphStatusRecord* row = core::ParagraphStatusList.FindKeep([&](const core::ParagraphStatusRecord& r) {
      return r.report_id == core::CurrentReportId && r.student_id == student.id && r.subject_id == subjectId;
    });
    if (row == nullptr) {
      core::ParagraphStatusRecord added;
      added.id = entry.id;
      added.report_id = core::CurrentReportId;
      added.student_id = student.id;
      added.subject_id = subjectId;
      // Points at the list's own element, not at the local record, so the values written below
      // reach the list.
      row = &core::ParagraphStatusList.Add(added);
    }
    row->state_id = paragraph.state_id;
    row->assessment_id = paragraph.assessment_id;
    row->assesstext = paragraph.assesstext;
    row->words = paragraph.words;
    break;
  }
  return entry;
}

}  // namespace

std::string AppendGroupText(std::string_view text, std::string_view groupText) {
  std::string out(text);
  // "Good work." and "Well done." become "Good work. Well done."; no space is added when either
  // text is empty or white space already stands at the join.
  if (!out.empty() && !groupText.empty() && !IsWhite(out.back()) && !IsWhite(groupText.front())) out += ' ';
  out += groupText;
  return out;
}

bool LayoutWritesSubject(std::string_view sectionList, std::int32_t advanced, std::int32_t subjectId) {
  if (advanced != 0) {
    for (std::string_view section : core::ActiveSections(sectionList)) {
      if (core::SectionNumber(section, 1) == 6 && core::SectionNumber(section, 3) == subjectId) return true;
    }
    return false;
  }
  // The first character is no part of the sections, so a shorter list holds none; the test also
  // keeps substr(1) from throwing on an empty list.
  if (sectionList.size() < 2) return false;
  for (std::string_view section : core::ActiveSections(sectionList.substr(1))) {
    const std::string_view kind = core::SectionField(section, 1);
    // The length test comes first: it keeps kind[0] from being read in an empty field and a longer
    // kind that merely begins with S from matching.
    if (kind.size() == 1 && (kind[0] == 'S' || kind[0] == 's') && core::SectionNumber(section, 2) == subjectId)
      return true;
  }
  return false;
}

GroupTextOutcome DistributeGroupText(const std::function<void()>& leaveGroupWritingMode,
                                     const std::function<void()>& fillPendingUploadList) {
  GroupTextOutcome outcome;
  AiTokenCounts tokens;
  const WriterBox* groupBox = WriterBoxList.FindKeep([](const WriterBox& b) { return b.type == BoxReportText; });
  WriterBox group;
  // Works on a copy, so that nothing done to the box list during the downloads and requests
  // changes the text or values being handed out.
  if (groupBox != nullptr) group = *groupBox;
  const std::int32_t subjectId = GroupSubjectId;
  // The answer is used only in the school's current period: elsewhere the
  // service is not asked (each request is charged).
  const bool aiWanted = GroupAiRewrite == 1 && core::CurrentReportId == core::SchoolDetails.report;

  const std::int32_t count = core::StudentArrayCount;
  // No pupil's name goes to the service or into another pupil's report: the
  // names of every pupil chosen and of the current one, in any case, become
  // the made-up pupil's and then the name placeholders, which each report
  // fills in with its own pupil's.
  std::vector<PupilNames> names;
  for (std::int32_t index = 0; index < count; ++index) {
    const core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(index)];
    // The same test as in the main loop below, but without the layout check: the names of students
    // later passed over for their layout are taken out as well.
    if (student.selected != 0 || student.id == core::CurrentStudentId)
      names.push_back({student.forename, student.knownas, student.surname});
  }
  // Added from the globals too, which covers a current student who has no row in the array.
  names.push_back({core::CurrentStudentForename, core::CurrentStudentKnownAs, core::CurrentStudentSurname});
  // The order matters: pupils' names first become the made-up ones, and only then can the made-up
  // names become placeholders.
  const std::string groupText = MadeUpNamesAsPlaceholders(PupilNamesAsMadeUp(group.text, names));
  for (std::int32_t index = 0; index < count; ++index) {
    // Index 2 of 8 shows 25. The last student stays below 100, and the bar is set back to 0 at the
    // end of the run.
    MoveProgress(count > 0 ? index * 100 / count : 0);
    const core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(index)];
    if (student.selected == 0 && student.id != core::CurrentStudentId) continue;
    // The student's own profile goes before the general layout; when both are 0 there is no layout
    // and the student is passed over.
    const std::int32_t layoutId = student.profile_id != 0 ? student.profile_id : student.layoutId;
    const core::LayoutRecord* layout =
        layoutId == 0 ? nullptr : core::LayoutList.FindKeep([layoutId](const core::LayoutRecord& l) { return l.id == layoutId; });
    if (layout == nullptr || !LayoutWritesSubject(layout->sectionlist, layout->advanced, subjectId)) continue;

    // Comes before the pending save is looked for, since NewPendingSave copies from ParagraphMap
    // as it stands at that moment. The result is not looked at: the run goes on with what the map
    // holds.
    if (student.documentId != 0 && core::OfflineMode.load() == 0 &&
        core::DocumentMap.contains(core::DocumentKey(core::CurrentReportId, student.id))) {
      core::ShowProgressStep("Loading document from the Internet.", 1);
      (void)server::DownloadDocument(core::LoginUsername, core::LoginPassword, 0, student.documentId, student.id,
                                     student.effectiveFormId != 0 ? student.effectiveFormId : student.form_id,
                                     core::CurrentReportId, layoutId, student.year_id, kInternetStatusBar);
      core::ShowProgressStep("");
    }

    // An entry still open keeps its text, so a second run before sending adds to the first: "A"
    // becomes "A B", not "B".
    core::PendingSaveRecord* found = OpenPendingSave(student.id, subjectId);
    core::PendingSaveRecord& entry = found != nullptr ? *found : NewPendingSave(student, subjectId);
    // These four are the key OpenPendingSave searches by; a new entry without them would not be
    // found by a later run.
    entry.user = core::CurrentUserId;
    entry.report = core::CurrentReportId;
    entry.student = student.id;
    entry.subject = subjectId;
    // State, assessment and words are the group box's and replace those copied from the stored
    // paragraph; the grade is left as the student's own.
    entry.state = group.state;
    entry.assessment = group.assessment;
    entry.assesstext = group.assesstext;
    entry.words = group.words;

    // The fallback when no AI text arrives: the student still gets the group text, with its
    // placeholders.
    std::string workText = groupText;
    // Once an error is recorded, the remaining students get the plain group text and no more
    // requests are made.
    if (aiWanted && outcome.aiError.empty() && !groupText.empty()) {
      // The service is told about the stand-in, never about the student.
      const StandInStudent standIn;
      const std::string prompt = std::string(kRewritePrompt) +
                                 ResolvePronounPlaceholders(LfAsCrLf(groupText), 1, core::SecondBrandActive != 0);
      // Counted before the answer is known, so a failed request is included.
      ++outcome.aiRequests;
      const AiChatResult answer = SendAiChatRequest(prompt, 1);
      if (answer.reply.empty()) {
        outcome.aiError = answer.failure;
      } else {
        const AiReplyReading reading = ReadAiReply(answer.reply, tokens);
        // A reading can carry both a failure and text: the text is then still used for this
        // student, while the failure stops the requests for the next ones.
        if (!reading.failure.empty()) outcome.aiError = reading.failure;
        // The stand-in's names and pronouns become placeholders again.
        if (reading.hasText) workText = TemplatiseText(CrLfAsLf(reading.text), 1);
      }
    }
    entry.text = AppendGroupText(entry.text, workText);
    entry.date = core::NowDateValue();
    ++outcome.queued;
  }

  if (tokens.total > 0) (void)ReportAiTokenUsage(core::LoginUsername, core::LoginPassword, tokens.total, 0);
  if (!outcome.aiError.empty()) {
    core::ShowMessageWindow("AI\x1bSome actions may not have used AI due to an error.\r\r" + outcome.aiError,
                            core::MessageFlags::kError, kImageAi);
  }
  // Shown after an error as well, since requests answered before the failure have used tokens.
  if (tokens.prompt != 0 || tokens.completion != 0) {
    core::ShowClickOkMessage("AI\x1b" + AiCostText(tokens), kImageAi);
  }
  // Both steps are optional: calling an empty std::function would throw. The list is refreshed
  // last, when every entry has its final text.
  if (leaveGroupWritingMode) leaveGroupWritingMode();
  if (outcome.queued > 0 && fillPendingUploadList) fillPendingUploadList();
  MoveProgress(0);
  return outcome;
}

}  // namespace writing
