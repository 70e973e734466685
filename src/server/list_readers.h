#pragma once
// The readers of the school's list replies: one JSON object per record, its
// members matched by key in lower case and in any order, unknown members
// ignored. Numbers are read from the member's value text (its leading signed
// digits, 0 when there are none, the low 32 bits kept), so a number sent as a
// JSON number or as a string of digits reads alike; encoded texts are read
// with the server value codec; dates with the server's date mask.
//
// The element readers are pure: an object in, a record out. The list readers
// take a whole reply (the server's or its local copy) and replace the list
// only when the reply holds the list's array; the downloads (list_downloads.h)
// decide where a reply comes from and run the follow-up steps.
//
// A member that failed to decode (an enciphered value under another key, a
// value damaged in transit) reads as the empty text and is noted, so that the
// senders never write the empty text back over the server's value.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace server {

using Json = nlohmann::json;

// --- Values of reply members ------------------------------------------------------

// The value text of a member as the readers take it: null "", a string itself,
// a number in decimal, true "1", false "0" (core::JsonValueText, without a
// copy through a text for strings).
std::string ReplyText(const Json& value);
// A whole number from the value text, its low 32 bits kept (an int32 field;
// a checksum sent unsigned): ReplyNumber, without the round trip through a
// text for JSON numbers.
std::int32_t ReplyInt32(const Json& value);
// A record's id, report period or student as a whole answer must give it: a
// whole number from 1 up to the int32 range, as a JSON number or as the
// text of its digits alone (no leading 0). nullopt for anything else (missing, null, 0, a
// word, a fraction, a negative number).
std::optional<std::int32_t> ReadRecordNumber(const Json* value);

// --- Fields that failed to decode ----------------------------------------------------
// Kept per list, record and member: the record key is the id in decimal, or
// the login in lower case for teachers ("users"); "referrer" names the
// referring school's own details.
void NoteUndecodedField(std::string_view list, std::string_view recordKey, std::string_view member);
bool IsUndecodedField(std::string_view list, std::string_view recordKey, std::string_view member);
// Forgets what was noted for a list (its reader replaces the list).
void ClearUndecodedFields(std::string_view list);

// The member names that failed to decode while one element was read.
using UndecodedMembers = std::vector<std::string_view>;

// --- Element readers ------------------------------------------------------------------
// Each reads the members of one element object into a new record (members
// the table does not name are ignored; missing ones keep the new record's
// value). An element that is not an object gives a new record.
core::UserRecord ReadUserElement(const Json& element, UndecodedMembers* undecoded = nullptr);
core::FormRecord ReadFormElement(const Json& element);
core::StudentRecord ReadStudentElement(const Json& element, UndecodedMembers* undecoded = nullptr);
// A layout starts advanced (1); an "advanced" value of 98 or more is decided
// from the section list (see DecideAdvancedFlag).
core::LayoutRecord ReadLayoutElement(const Json& element);
core::SubjectRecord ReadSubjectElement(const Json& element);
core::ReportRecord ReadReportElement(const Json& element);
core::ImageRecord ReadImageElement(const Json& element);
// The status of one paragraph; its report period is the one asked for.
core::ParagraphStatusRecord ReadStatusElement(const Json& element, std::int32_t reportId);
// Writes the members of a document element into an existing record (a
// member the element lacks leaves its field as it was).
void ReadDocumentMembers(const Json& element, core::DocumentRecord& document);

// One referred school ('getreferrals' member "referrals").
core::ReferralRecord ReadReferralElement(const Json& element);

// 0 (normal layout) when the section list, in lower case, begins with a
// border digit ("0", "1" or "2"), an optional "*" and "f", or with "f,";
// else 1 (advanced layout).
std::int32_t DecideAdvancedFlag(std::string_view sectionList);

// --- Finding the list in a reply -------------------------------------------------------
// The array a list reply holds in its member named lowerKey; null when the
// root is not an object or that member is missing or not an array.
const Json* FindListArray(const Json& root, std::string_view lowerKey);

// --- List readers -------------------------------------------------------------------------
// Each replaces its list with one record per element object of the reply's
// array ("users", "forms", ...; elements that are not objects are skipped)
// and returns the number of records read; nullopt, leaving the list as it
// was, when the reply holds no such array.

// Teachers, sorted by full name without regard to letter case. The signed-in
// teacher's record (CurrentUserId) also sets that teacher's settings
// (access, subjects, rights, form, full name, censor, favourites, user words,
// groups and the downloaded copies of the last three).
std::optional<std::int32_t> ReadUserList(const Json& root);
// Forms, sorted by name without regard to letter case.
std::optional<std::int32_t> ReadFormList(const Json& root);
// Students, in the reply's order.
std::optional<std::int32_t> ReadStudentList(const Json& root);
// Layouts, sorted by name without regard to letter case.
std::optional<std::int32_t> ReadLayoutList(const Json& root);
// Subjects: the built-in subjects first (AppendTemplateSubjects), then the
// school's, all sorted by name without regard to letter case. The count is
// of the school's subjects only.
std::optional<std::int32_t> ReadSubjectList(const Json& root);
// Report periods, in the reply's order.
std::optional<std::int32_t> ReadReportList(const Json& root);

}  // namespace server
