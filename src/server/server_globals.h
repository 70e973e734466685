#pragma once
// The globals of the server client, in one place. They belong to the window
// thread; the values a request thread touches are ServerChoice and core's
// RequestAbortFlag (transport.h) and the request block.
// The values of the current log-in shared with the rest of the program
// (AccountCode, LoginUsername, LoginPassword, CurrentUserId,
// UserIsAdministrator, OfflineMode, ServerUnreachable) are core's
// (core/records.h).

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/program_values.h"
#include "core/record_list.h"

namespace server {

// The reason of the last failed request: the server's 'status' text, a
// transport failure or one of the fixed texts; never a secret. It is core's,
// which the message window adds to failure messages.
using core::LastServerError;

// --- Log-in --------------------------------------------------------------------
extern std::string LoginFullName;               // the chosen user's full name
extern std::filesystem::path LocalSyncFilePath;  // the school folder's "local.txt"
extern std::int32_t CurrentCustomerId;          // 'customer' of the log-in reply
extern std::int32_t LoginCompleted;             // 1 once the log-in has succeeded
extern std::int32_t LoginAttemptCount;          // failed log-in attempts of this run
extern std::int32_t LoginServerNotReached;      // 1: the last log-in got no answer of the server
extern std::string LatestVersionText;           // the newest version the server offers
extern std::int32_t UpdateOnExit;               // 1: the new program is fetched at the end of the run
extern std::int32_t BetasAllowed;               // 1: the release offered is a beta release
extern core::DateValue ServerDate;              // 'serverdate' of the log-in reply
extern core::DateValue GdprBackupDate;          // 'gdprbackup'
extern core::DateValue GdprContactDate;         // 'gdprdate'
extern std::int32_t HebrewOption;               // 'hebrew'

// Working offline: a log-in accepted in offline mode (core::OfflineMode 1,
// set by the log-in window's "Offline mode", or by the teacher's Yes to
// working offline when the server could not be reached) has completed. From
// then until the program ends nothing is asked of the report server: the
// callers read their local copies and keep their changes queued, and the
// request layer refuses at once any request that still comes. The log-in's
// own 'validate' request (sent in offline mode too) comes before it.
bool WorkingOffline();

// --- Report texts ------------------------------------------------------------------
// The paragraphs a whole list of the server lacked while a change of theirs
// still waited to be saved: kept, and sent at the next save as new texts of
// their students and subjects (the server no longer holds them to change).
// An id leaves the set when a list holds it again or its text is saved.
extern std::set<std::int32_t> ParagraphsNoLongerListed;

// --- Update check ----------------------------------------------------------------
// A release newer than the running program, oldest first.
struct RevisionRecord {
  std::int32_t id = 0;
  std::string version;
  std::uint8_t forced = 0;  // must be installed
  std::uint8_t beta = 0;    // a beta release
};
// A change note of a release. changetype_id: 1 feature added, 2 improvement,
// 3 amendment, 4 issue resolved.
struct ChangeNoteRecord {
  std::int32_t liverevision_id = 0;
  std::int32_t changetype_id = 0;
  std::string description;
};
extern std::vector<RevisionRecord> RevisionList;
extern std::vector<ChangeNoteRecord> ChangeNoteList;

// --- Remembered accounts ("licenses.txt") ------------------------------------------
struct RememberedAccountRecord {
  std::string code;
  core::DateValue lastUsed = 0;
};
extern std::vector<RememberedAccountRecord> RememberedAccountList;

// --- Lists, images, support packages, referrals ------------------------------------
// The school folder's "images" folder: the local copies of single images
// ("<id>.json"). Set by every image list download.
extern std::filesystem::path ImagesFolder;

// 30 minutes after the start of the last 'getstatus' request; the windows
// that show the paragraph statuses force a new download once it has passed.
extern core::DateValue NextStatusRefreshTime;

// One support package the server names, with the dates of its copy.
struct SupportFileRecord {
  std::int32_t id = 0;
  std::string name;        // file name without extension
  std::string ext;         // extension
  std::int32_t required = 0;
  core::DateValue updated = 0;     // the package's date on the server
  core::DateValue downloaded = 0;  // the date of the copy held; 0 for none
};
extern core::RecordList<SupportFileRecord> SupportFileList;

// The referring school's own details ('getreferrals').
extern std::string ReferrerName;
extern std::string ReferrerEmail;
extern std::string ReferralCode;
extern std::string ReferrerAccountName;
extern std::string ReferrerSortCode;
extern std::string ReferrerAccountNumber;

}  // namespace server
