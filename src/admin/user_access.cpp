#include "admin/user_access.h"

#include "core/records.h"
#include "core/report_selection.h"
#include "core/unicode_text.h"

namespace admin {
namespace {

bool AccessTextNamesForm(std::string_view access, std::string_view formName) {
  const std::string wanted = core::ToLowerText(core::TrimBlanks(formName));
  while (true) {
    const std::size_t comma = access.find(',');
    const std::string_view item = core::TrimBlanks(access.substr(0, comma));
    if (item == "*" || (!item.empty() && core::ToLowerText(item) == wanted)) return true;
    if (comma == std::string_view::npos) return false;
    access.remove_prefix(comma + 1);
  }
}

}  // namespace

bool UserMayEditForm(std::string_view formName) {
  if (core::UserIsAdministrator == 1) return true;
  const std::int32_t user = core::CurrentUserId;
  if (user == 0) return false;
  if (user == core::SchoolDetails.headteacher || user == core::SchoolDetails.deputyhead) return true;
  const bool currentPeriod = core::ShowingCurrentReportPeriod();
  for (const core::UserRecord& record : core::UserList) {
    if (record.id != user) continue;
    return AccessTextNamesForm(currentPeriod ? record.access : record.pastAccess, formName);
  }
  return false;
}

}  // namespace admin
