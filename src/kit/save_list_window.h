#pragma once
// The Save list window (window 47): one row per unsent text of
// PendingSaveList, so that a teacher sees what has not reached the server
// yet. Built once, then hidden and shown again; its buttons and list are
// handled by the main event loop.
//
// Window thread only.

#include <cstdint>
#include <string>

#include "core/records.h"

namespace core {

// The save state of a queued text: 0 "Not saved", 1 "Error", 2 "Saved",
// anything else "- - -".
std::string SaveStateText(std::int32_t status);
// The assessment level: 1 "Below", 2 "At", 3 "Above", anything else "- - -".
std::string AssessmentLevelText(std::int32_t assessment);

// The eleven columns of an entry's row, joined by line feeds: the teacher's
// login, the report period, the student, the subject, the writing state, the
// assessment level, the assessment text (escaped as in a request), the word
// count, the age of the change, the save state and the age of `updated`.
std::string PendingUploadRowText(const PendingSaveRecord& entry);

// Refills the list (gadget 742) when it exists: one row per entry of
// PendingSaveList in list order, in dark blue, each carrying the entry's id.
void FillPendingUploadList();

// Opens window 47 owned by `owner` (0: the owner of the last call), or, when
// it exists, gives it that owner; then fills the list and shows the window.
void OpenSaveListWindow(int owner);

}  // namespace core
