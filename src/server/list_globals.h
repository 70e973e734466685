#pragma once
// The globals of the list downloads, the image list, the support package
// register and the referrals. They belong to the window thread.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/date_text.h"
#include "core/record_list.h"

namespace server {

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
