/*
 * Holds the values of the log-in, the update check and the downloaded lists that the server
 * client's functions share, each starting empty or at zero until a log-in or a download fills it.
 */
#include "server/server_globals.h"

#include "core/records.h"

namespace server {

std::string LoginFullName;
std::set<std::int32_t> ParagraphsNoLongerListed;
std::filesystem::path LocalSyncFilePath;
std::int32_t CurrentCustomerId = 0;
std::int32_t LoginCompleted = 0;
std::int32_t LoginAttemptCount = 0;
std::int32_t LoginServerNotReached = 0;
std::string LatestVersionText;
std::int32_t UpdateOnExit = 0;
std::int32_t BetasAllowed = 0;
core::DateValue ServerDate = 0;
core::DateValue GdprBackupDate = 0;
core::DateValue GdprContactDate = 0;
std::int32_t HebrewOption = 0;

// Both conditions are needed: while an offline log-in is still running LoginCompleted is 0, so
// this is false and its own request can pass.
bool WorkingOffline() { return core::OfflineMode.load() == 1 && LoginCompleted == 1; }

std::vector<RevisionRecord> RevisionList;
std::vector<ChangeNoteRecord> ChangeNoteList;

std::vector<RememberedAccountRecord> RememberedAccountList;

std::filesystem::path ImagesFolder;
core::DateValue NextStatusRefreshTime = 0;
core::RecordList<SupportFileRecord> SupportFileList;

std::string ReferrerName;
std::string ReferrerEmail;
std::string ReferralCode;
std::string ReferrerAccountName;
std::string ReferrerSortCode;
std::string ReferrerAccountNumber;

}  // namespace server
