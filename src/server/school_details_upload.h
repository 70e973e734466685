#pragma once
// The "updatedetails" requests that send the school details back: the full
// upload of the contact members with the settings text 'vars', and the
// requests that carry one member each (grade scales, AI actions, GDPR
// contacts, the GDPR backup date, the school's banks, the visible built-in
// subjects). They follow the senders of uploads.h: 1 when the server
// answered 'status' "ok", else 0 with the reason in LastServerError.
//
// A member or settings line whose encoded value failed to decode when the
// details were read (core::SchoolDetailsUndecodable) is left out while its
// value is still empty, so the server keeps the value it holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_text.h"

namespace server {

// One line of the settings text: the key, "=", the value and CR, with every
// "=" and CR removed from the key and the value.
std::string EncodeVarsLine(std::string_view key, std::string_view value);

// The settings text of SchoolDetails, in the order the server expects.
std::string SchoolSettingsText();
// The grade scales text: for each of the 49 scales "1" or "0", the title,
// "=", the grades and CR.
std::string GradeScalesText();
// The AI actions text: for each action whose trimmed name is not empty, "1"
// or "0", the trimmed name and CR.
std::string AiActionsText();
// The visible-subjects text: for each built-in subject whose name or bank
// differs from its template's, the id without its minus sign, TAB, the name,
// TAB, the bank, joined by CR.
std::string VisibleSubjectsText();

std::int32_t UpdateSchoolDetails(std::string_view user, std::string_view password, int statusBar);
std::int32_t UpdateGradeLists(std::string_view user, std::string_view password, int statusBar);
std::int32_t UpdateAiActions(std::string_view user, std::string_view password, int statusBar);
// name and deleteName: name and position joined by "|".
std::int32_t UpdateGdprContacts(std::string_view user, std::string_view password, core::DateValue date,
                                std::string_view name, core::DateValue deleteDate, std::string_view deleteName,
                                int statusBar);
// Sets GdprBackupDate to now and sends it.
std::int32_t UpdateGdprBackupDate(std::string_view user, std::string_view password, int statusBar);
std::int32_t UpdateBanksSetting(std::string_view user, std::string_view password, int statusBar);
std::int32_t UpdateVisibleSubjects(std::string_view user, std::string_view password, std::string_view text,
                                   int statusBar);
// Stores VisibleSubjectsText() as the school's visible-subjects text and
// sends it (no status bar).
std::int32_t SendVisibleSubjectsList(std::string_view user, std::string_view password);

}  // namespace server
