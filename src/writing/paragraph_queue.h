#pragma once
// The report editor's side of saving: the changed Report Text and Grid boxes
// of the open report go into the queue of texts to send.
//
// Window thread only.

#include "files/local_backups.h"

namespace writing {

// Queues every Report Text and Grid box whose text (the section's untouched
// default text counting as empty), grade, state, assessment, assessment text
// or scaler differs from its saved copy; the saved copies then become the
// box's values. Nothing happens in group writing. The queue is written to
// the stack in every other case.
void QueueChangedParagraphs();

// Puts a restore copy into the first unlocked Report Text or Grid box of its
// subject, after asking; the box then counts as changed and is queued like
// any edit. The box's text before is kept for Undo; a report text's caret
// goes to its end (the caller forgets the drawn word areas). False when there
// is no such box or the teacher said No.
bool RestoreBackupCopy(const core::LocalBackupCopy& copy);

}  // namespace writing
