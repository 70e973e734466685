#pragma once
// The Forms window (26: the school's forms with their year, the layouts of
// the three seasons, the next form and the matched text) and the form
// editor (27: one form, with its photo), built on first use and afterwards
// only filled and shown again. Every text with "[form]" shows the school's
// word for form. Their events are forms_windows_events.h.
//
// Window thread only.

#include <cstdint>
#include <string>

namespace admin {

// Queues the open report's changed paragraphs (form data may change), then
// builds or re-shows window 26 and fills its list.
void OpenFormsWindow(int owner);

// Refills the forms list when it exists: the visible forms, and the hidden
// ones (dark red, without their "!") while Unhide is down; a layout or next
// form that is missing or hidden is shown in dark red.
void FillFormsListGadget();

// The form with the id in the editor (edit mode), or a new form when no form
// has the id (add mode). With an owner: refused with "Cannot open window as
// it's already in use." while the editor is open, else the owner is
// disabled until the editor closes; owner 0 reuses the last owner.
void OpenFormEditor(const std::string& username, const std::string& password, std::int32_t formId, int owner);

// The form list's row of a form: seven columns separated by line feeds.
std::string FormsListRow(std::int32_t formIndex);

}  // namespace admin
