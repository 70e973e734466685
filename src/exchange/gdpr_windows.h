#pragma once
// The GDPR export window (10), whose log shows the steps of an export, and
// the GDPR information window (13): the school's data-protection officer,
// the request to forget the school's personal data and the date of the last
// full export. This file builds and fills them; the export's run and the
// buttons of both are gdpr_windows_events.
//
// Window thread only.

#include <string>
#include <string_view>

#include "core/date_text.h"

namespace exchange {

// --- The export window ---------------------------------------------------------

// Builds window 10 for the owner (0: the main window), or gives the existing
// one that owner; empties its log either way. False when it cannot be made.
bool PrepareGdprExportWindow(int owner);
// Adds a line at the top of the log; the marks below apply to it.
void AddGdprLogLine(std::string_view text);
// Marks the top line with the tick (done) or the cross (failed).
void MarkGdprLogLine(bool done);
// Changes the text of the top line.
void SetGdprLogLineText(std::string_view text);

// Where the GDPR file choosers start: the file chosen last, else `name`
// in the user's Documents folder (her home folder without one), never the
// program's own data folder.
std::string GdprChooserStart(const std::string& last, std::string_view name);

// Whether a full download is offered: no full export yet (a year before
// 2008), or the server's date past the last export plus 89 days.
bool GdprFullDownloadAllowed(core::DateValue lastExport, core::DateValue serverDate);
// The warning shown when it is not.
std::string GdprNinetyDaysText(core::DateValue lastExport);

// --- The information window ------------------------------------------------------

// Builds window 13 for the owner (0: the owner of its last opening) or
// refreshes its fields, and shows it.
void OpenGdprInformationWindow(int owner);
// The "Exported:" field's text for the school's last full export.
std::string GdprExportedText(core::DateValue lastExport);
// A date field of the officer or the request to forget: "- - -" before 2018.
std::string GdprContactDateText(core::DateValue date);
// The first (0) or second (1) "|"-separated field of a name and position.
std::string GdprNameField(std::string_view nameAndPosition, int field);

}  // namespace exchange
