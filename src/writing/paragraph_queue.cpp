/*
 * Keeps track of which boxes a command changed and hands the real changes to the server side's
 * queue. A command checks BoxEditable, changes the box and calls MarkBoxEdited;
 * QueueChangedParagraphs later compares each marked box with its saved values and queues it if
 * they differ. The marks are ids in one shared set, and a box's busy flag holds back both editing
 * and queueing. SetSubjectGrade and RestoreBackupCopy are commands that follow this path.
 */
#include "writing/paragraph_queue.h"

#include <algorithm>
#include <set>

#include "core/records.h"
#include "core/report_selection.h"
#include "core/unicode_text.h"
#include "kit/message_window.h"
#include "server/paragraph_saving.h"
#include "writing/text_journals.h"

namespace writing {

namespace {

// The boxes (by id) that a command changed since they were loaded or last
// queued. Ids are never reused, so the marks of a replaced report name no
// box of the next one; QueueChangedParagraphs drops them.
std::set<std::int64_t> EditedBoxIds;

bool ParagraphBox(const WriterBox& box) { return box.type == BoxReportText || box.type == BoxGrid; }

bool Busy(const WriterBox& box) { return box.busy.load() != 0; }

// Forgets the marks of boxes that are no longer in the list.
void DropMarksOfGoneBoxes() {
  std::set<std::int64_t> present;
  for (const WriterBox& box : WriterBoxList)
    if (EditedBoxIds.contains(box.id.value())) present.insert(box.id.value());
  EditedBoxIds.swap(present);
}

}  // namespace

bool BoxEditable(const WriterBox& box) {
  return box.locked == 0 && core::ShowingCurrentReportPeriod() && !Busy(box);
}

void MarkBoxEdited(const WriterBox& box) {
  if (ParagraphBox(box)) EditedBoxIds.insert(box.id.value());
}

std::int32_t WritingStateOf(const WriterBox& box) {
  if (box.state == 3) return 3;
  return box.text.empty() || box.text == box.default_copy ? 1 : 2;
}

bool SetSubjectGrade(std::int32_t subject, std::string_view grade) {
  const auto ofSubject = [subject](const WriterBox& box) { return box.subject == subject; };
  // Checks every box of the subject before changing one, so a refusal cannot leave some boxes with
  // the new grade and others with the old.
  for (const WriterBox& box : WriterBoxList) {
    if (!ofSubject(box)) continue;
    if (Busy(box) || (ParagraphBox(box) && !BoxEditable(box))) return false;
  }
  for (WriterBox& box : WriterBoxList) {
    if (!ofSubject(box) || box.grade == grade) continue;
    box.grade = std::string(grade);
    box.drawn = 0;
    MarkBoxEdited(box);
  }
  return true;
}

void QueueChangedParagraphs() {
  // Returns before a mark is erased, so edits marked earlier remain for a call after group
  // writing.
  if (core::GroupWritingMode != 0) return;
  bool queued = false;
  for (WriterBox& box : WriterBoxList) {
    if (!ParagraphBox(box) || !EditedBoxIds.contains(box.id.value())) continue;
    // Its drawing thread still reads the box: the edit waits for a later call.
    if (Busy(box)) continue;
    // Erased before the tests below: a locked or unchanged box is not looked at again until a
    // command marks it anew.
    EditedBoxIds.erase(box.id.value());
    if (box.locked != 0) continue;
    // Must come before the comparison: typing into an untouched box moves its state from 1 to 2,
    // which then counts as a difference.
    box.state = WritingStateOf(box);
    std::string text = box.text == box.default_copy ? std::string() : box.text;
    const bool othersSame = box.state == box.saved_state && box.assessment == box.saved_assessment &&
                            box.assesstext == box.saved_assesstext && box.scaler == box.saved_scaler;
    if (othersSame && text == box.saved_text && box.grade == box.saved_grade) continue;
    server::ChangedParagraph change;
    change.paragraph_id = box.paragraph_id;
    change.subject = box.subject;
    change.text = text;
    change.grade = box.grade;
    change.state = box.state;
    change.assessment = box.assessment;
    change.assesstext = box.assesstext;
    change.words = box.words;
    change.scaler = box.scaler;
    change.onlyTextOrGrade = othersSame;
    if (server::QueueParagraphChange(change)) queued = true;
    box.saved_text = std::move(text);
    box.saved_grade = box.grade;
    box.saved_state = box.state;
    box.saved_assessment = box.assessment;
    box.saved_assesstext = box.assesstext;
    box.saved_scaler = box.scaler;
  }
  DropMarksOfGoneBoxes();
  server::FinishQueueing(queued);
}

bool RestoreBackupCopy(const core::LocalBackupCopy& copy) {
  // The subject's first paragraph box decides: if it may not be edited, no later box is tried.
  const auto target = [&copy]() -> WriterBox* {
    for (WriterBox& box : WriterBoxList)
      if (box.subject == copy.subject_id && ParagraphBox(box)) return BoxEditable(box) ? &box : nullptr;
    return nullptr;
  };
  const WriterBox* asked = target();
  if (asked == nullptr) return false;
  // The id is kept because the pointer may no longer be good after the question; a box with
  // another id is refused.
  const std::int64_t id = asked->id.value();
  if (!core::ConfirmAction(asked->type == BoxReportText ? "restore the text" : "restore the grid")) return false;
  // The question runs a loop of its own: the box is looked for again.
  WriterBox* box = target();
  // SetSubjectGrade stands last because it already changes boxes: it must run only once the box is
  // known to be the same one.
  if (box == nullptr || box->id.value() != id || !SetSubjectGrade(copy.subject_id, copy.grade)) return false;
  PushUndoSnapshot(core::CurrentStudentId, box->subject, box->text, box->caret, true);
  // The reverse of queueing, which stores untouched default text as empty.
  box->text = copy.text.empty() ? box->default_copy : copy.text;
  box->state = copy.state;
  box->assessment = copy.assessment;
  box->assesstext = copy.assesstext;
  box->words = copy.words;
  MarkBoxEdited(*box);
  if (box->type == BoxReportText) {
    std::int32_t end = 0;
    // The caret counts code points, not bytes: "é" takes two bytes but moves it by one.
    core::ForEachCodePoint(box->text, [&end](char32_t) { ++end; });
    box->caret = box->selection_start = box->selection_end = end;
  }
  return true;
}

}  // namespace writing
