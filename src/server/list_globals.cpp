/*
 * Gives the shared download, image, support package and referral globals their single definition,
 * with empty or zero starting values.
 */
#include "server/list_globals.h"

namespace server {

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
