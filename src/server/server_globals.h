#pragma once
// The globals of the server client, in one place. They belong to the window
// thread; the values a request thread touches are the atomics of
// transport.h (ServerChoice, RequestAbortFlag) and the request block.
// The values of the current log-in shared with the rest of the program
// (AccountCode, LoginUsername, LoginPassword, CurrentUserId,
// UserIsAdministrator, OfflineMode, ServerUnreachable) are core's
// (core/records.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/program_values.h"

namespace server {

// The reason of the last failed request (core/program_values.h).
using core::LastServerError;

// --- Log-in --------------------------------------------------------------------
extern std::string LoginFullName;               // the chosen user's full name
extern std::filesystem::path LocalSyncFilePath;  // the school folder's "local.txt"
extern std::int32_t CurrentCustomerId;          // 'customer' of the log-in reply
extern std::int32_t LoginCompleted;             // 1 once the log-in has succeeded
extern std::int32_t LoginAttemptCount;          // failed log-in attempts of this run
extern std::string LatestVersionText;           // the newest version the server offers
extern std::int32_t UpdateOnExit;               // 1: the new program is fetched at the end of the run
extern std::int32_t BetasAllowed;               // 1: the release offered is a beta release
extern core::DateValue ServerDate;              // 'serverdate' of the log-in reply
extern core::DateValue GdprBackupDate;          // 'gdprbackup'
extern core::DateValue GdprContactDate;         // 'gdprdate'
extern std::int32_t HebrewOption;               // 'hebrew'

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

}  // namespace server
