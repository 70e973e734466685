#include "writing/paragraph_queue.h"

#include "core/records.h"
#include "core/unicode_text.h"
#include "kit/message_window.h"
#include "server/paragraph_saving.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"

namespace writing {

void QueueChangedParagraphs() {
  if (core::GroupWritingMode != 0) return;
  bool queued = false;
  for (WriterBox& box : WriterBoxList) {
    if (box.type != BoxReportText && box.type != BoxGrid) continue;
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
  server::FinishQueueing(queued);
}

bool RestoreBackupCopy(const core::LocalBackupCopy& copy) {
  WriterBox* target = nullptr;
  for (WriterBox& box : WriterBoxList)
    if (box.subject == copy.subject_id && (box.type == BoxReportText || box.type == BoxGrid)) {
      target = &box;
      break;
    }
  if (target == nullptr || target->locked != 0) return false;
  const bool reportText = target->type == BoxReportText;
  if (!core::ConfirmAction(reportText ? "restore the text" : "restore the grid")) return false;
  PushUndoSnapshot(core::CurrentStudentId, target->subject, target->text, target->caret, true);
  target->text = copy.text.empty() ? target->default_copy : copy.text;
  target->grade = copy.grade;
  target->state = copy.state;
  target->assessment = copy.assessment;
  target->assesstext = copy.assesstext;
  target->words = copy.words;
  if (reportText) {
    std::int32_t end = 0;
    core::ForEachCodePoint(target->text, [&end](char32_t) { ++end; });
    target->caret = target->selection_start = target->selection_end = end;
  }
  for (WriterBox& box : WriterBoxList) {
    if (box.subject != copy.subject_id) continue;
    box.grade = copy.grade;
    box.drawn = 0;
  }
  return true;
}

}  // namespace writing
