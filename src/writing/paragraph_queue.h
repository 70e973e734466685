#pragma once
// The report editor's side of saving: which changes of the open report's
// boxes are the signed-in teacher's edits, and queueing those into the list
// of texts to send.
//
// A box is queued only after a command of the teacher changed its text,
// grade, state, assessment or size; drawing, loading or viewing a report
// never makes a change. Every command that changes a box asks BoxEditable
// first and reports its change with MarkBoxEdited.
//
// Window thread only.

#include <cstdint>
#include <string_view>

#include "files/local_backups.h"
#include "writing/writer_box.h"

namespace writing {

// The guard of every command that changes a box: false while the box is
// locked for the signed-in teacher, while the report shown is not of the
// school's current report period, or while a drawing thread draws the box
// (one left to its thread after the drawing time-out).
bool BoxEditable(const WriterBox& box);

// Records that a command of the teacher changed the box (a Report Text or
// Grid box; others are ignored), so that the next QueueChangedParagraphs
// looks at it.
void MarkBoxEdited(const WriterBox& box);

// The writing state a box shows: 3 (finished) stays; any other state is 1
// while the text is empty or still the section's untouched default text,
// else 2. It only reads the box, so a drawing thread may call it too.
std::int32_t WritingStateOf(const WriterBox& box);

// Gives every box of the subject the grade (a subject's grade shows in each
// of its boxes) and marks those of its Report Text and Grid boxes whose
// grade it changed as edited. False, and nothing changes, when one of the
// subject's boxes is drawn by a thread or one of its Report Text or Grid
// boxes may not be changed (BoxEditable).
bool SetSubjectGrade(std::int32_t subject, std::string_view grade);

// Queues every Report Text and Grid box that a command changed (MarkBoxEdited)
// since its values were loaded or last queued, when its text (the section's
// untouched default text counting as empty), grade, state, assessment,
// assessment text or scaler now differs from its saved copy; before the
// comparison a state other than 3 follows the text (WritingStateOf). The
// saved copies then become the box's values. A box still drawn by a thread
// keeps its mark and is queued by a later call; a locked box is never
// queued. Nothing happens in group writing. The queue is written to the
// stack in every other case.
void QueueChangedParagraphs();

// Puts a restore copy into the first Report Text or Grid box of its
// subject, after asking; the box then counts as edited and is queued like
// any edit. The box's text before is kept for Undo; a report text's caret
// goes to its end (the caller forgets the drawn word areas). False when
// there is no such box, when it may not be changed (BoxEditable: locked, a
// past report period, still drawn by a thread) or when the teacher said No.
bool RestoreBackupCopy(const core::LocalBackupCopy& copy);

}  // namespace writing
