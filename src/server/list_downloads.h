#pragma once
// The downloads of the school's lists, their local copies and sync stamps.
//
// Every list follows one pattern: the server is asked when the list's stamp
// on the server (core::SchoolListStamps) differs from the one stored in
// group "Sync" of the school folder's "local.txt", when the local copy is
// missing or cannot be trusted, or when the download is forced, and never
// in offline mode; otherwise the local copy is read. A reply is taken only
// when it is a JSON object that the server did not refuse and that holds the
// list: it then replaces the list, becomes the local copy (the whole reply,
// indented) and, once the copy is written, its stamp is stored. A refused,
// failed or malformed reply keeps the previous list, copy and stamp, and
// says why. The readers of the lists are in list_readers.h, image_list.h,
// report_period_lists.h and support_packages.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/list_readers.h"
#include "server/request.h"

namespace server {

// The warning for a local copy that cannot be read.
inline constexpr std::string_view kCannotOpenCopyText = "Cannot open JSON data.";

// --- Local copies -------------------------------------------------------------------

// The parsed file when it exists, is longer than 0 bytes and is JSON.
std::optional<Json> LoadJsonFile(const std::filesystem::path& path);
bool IsUsableJsonFile(const std::filesystem::path& path);
// Writes a reply as an indented JSON file, replacing the old one whole;
// false when that failed (the old file is then untouched).
bool SaveJsonCopy(const std::filesystem::path& path, const Json& document);
// The local copy of a school list: the school folder + command + ".json".
std::filesystem::path ListCopyPath(std::string_view command);

// Whether a document holds the school's details: an object with the
// school's choice of enciphering texts ('encrypt2'), which every details
// reply carries. A reply without it (a bare {"status":"ok"}) is no details.
bool HoldsSchoolDetails(const Json& document);

// --- Sync stamps ----------------------------------------------------------------------

// force when it is not 0; otherwise 1 when the stamp stored under key differs
// from stamp: the stored value is trimmed, cut to its first 19 characters
// and lower-cased, the given one trimmed and lower-cased.
std::int32_t IsSyncStampStale(std::int32_t force, std::string_view key, std::string_view stamp);
// Stores the stamp (and " ; " + extra when extra is not empty) under key.
bool WriteSyncStamp(std::string_view key, std::string_view stamp, std::string_view extra);

// --- Asking the server ------------------------------------------------------------------

// How a failed request is told: shown to the user (the downloads), or only
// left in LastServerError (the backup permission, the referrals).
enum class FailureDisplay { kShow, kQuiet };

// Sends a command with a body on channel 0 and waits. The reply object when
// the server answered with a JSON object whose 'status' is "ok" or absent;
// otherwise none, with the reason in LastServerError and, with kShow, told:
// a request thread that cannot start and a reply that is not JSON or not an
// object as warnings, a transport failure or a refusal as a network message,
// no reply at all silently. notReached, when given, tells whether the
// request failed before the server answered (no request thread, a transport
// failure, no reply). With statusRefuses false the reply object is given
// whatever its 'status' says, for the caller to read.
std::optional<Json> RequestReplyObject(std::string_view command, const RequestMembers& body, int statusBar,
                                       FailureDisplay display, bool* notReached = nullptr,
                                       bool statusRefuses = true);

// --- The downloads ------------------------------------------------------------------------
// Each takes the account code, the user name and the password as typed, a
// status bar whose field 0 shows the progress (0: none) and a force switch
// (1 asks the server whatever the stamp).

// 1 when school details were read (from the server or the local copy). A
// reply without the details (HoldsSchoolDetails) is a failed download: it
// reads and stores nothing; a local copy without them is not used.
// Sets the school folder and "local.txt" from the account code.
std::int32_t DownloadSchoolDetails(std::string_view account, std::string_view user, std::string_view password,
                                   int statusBar, std::int32_t force);
// The number of records read; 0 when nothing was read. DownloadUsers also
// sets the school folder.
std::int32_t DownloadUsers(std::string_view account, std::string_view user, std::string_view password,
                           int statusBar, std::int32_t force);
std::int32_t DownloadForms(std::string_view account, std::string_view user, std::string_view password,
                           int statusBar, std::int32_t force);
std::int32_t DownloadProfiles(std::string_view account, std::string_view user, std::string_view password,
                              int statusBar, std::int32_t force);
std::int32_t DownloadStudents(std::string_view account, std::string_view user, std::string_view password,
                              int statusBar, std::int32_t force);
std::int32_t DownloadSubjects(std::string_view account, std::string_view user, std::string_view password,
                              int statusBar, std::int32_t force);
std::int32_t DownloadReports(std::string_view account, std::string_view user, std::string_view password,
                             int statusBar, std::int32_t force);
std::int32_t DownloadImages(std::string_view account, std::string_view user, std::string_view password,
                            int statusBar, std::int32_t force);

// Brings every list up to date again for the signed-in user: the school
// details always, the others when their stamp changed; then refills the
// administration windows' lists, the student array and the open report.
void RefreshAllLists();

// Before an output run (printing, PDF and rich-text files, e-mail, the
// preview): the school details asked for again; when a list's stamp in
// them moved, those lists and the current period's documents list are
// read, then the administration windows' lists and the student array
// refilled (the open report is left to the run). Nothing is told: false,
// with the lists as they were, offline or when the details could not be
// had.
bool RefreshListsForOutput();

// Puts the downloads, the support package refresh and the sending of the
// data-protection contact into the log-in's steps (LoginStepsInForce);
// called once at start-up.
void InstallLoginSteps();

// Empty hooks: called once a students or documents reply was read.
std::int32_t NoteStudentsCacheSaved(std::int32_t unused);
std::int32_t NoteDocumentsCacheSaved(std::int32_t unused);

}  // namespace server
