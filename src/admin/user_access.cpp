/*
 * Decides whether the signed-in teacher may write for a form, and rewrites teachers' access texts
 * when a form is renamed. An access text is a list of form names separated by commas, and names
 * are compared by the key AccessKey makes of them. The permission check reads the signed-in user,
 * the school's details and UserList; the renaming works on copies and leaves UserList alone, so
 * the caller has to send or store the result.
 */
#include "admin/user_access.h"

#include "core/records.h"
#include "core/report_selection.h"
#include "core/unicode_text.h"

namespace admin {
namespace {

// A form's name as access lists name it: trimmed, in lower case, without the
// "!" that hides the form (hiding a form keeps its teachers).
std::string AccessKey(std::string_view name) {
  // " !3A " and "3a" both give the key "3a". The second trim handles blanks after the "!".
  name = core::TrimBlanks(name);
  if (core::IsHiddenName(name)) name = core::TrimBlanks(name.substr(1));
  return core::ToLowerText(name);
}

// An access entry's form name: trimmed, without its leading "*" (the mark
// of the form's class teacher).
std::string_view EntryFormName(std::string_view entry) {
  // Returns a part of the entry itself, not a copy: RenameFormInAccess works out the name's
  // position from the two data pointers.
  entry = core::TrimBlanks(entry);
  if (entry.starts_with('*')) entry = core::TrimBlanks(entry.substr(1));
  return entry;
}

bool AccessTextNamesForm(std::string_view access, std::string_view formName) {
  const std::string wanted = AccessKey(formName);
  while (true) {
    const std::size_t comma = access.find(',');
    const std::string_view item = core::TrimBlanks(access.substr(0, comma));
    if (item == "*" || (!item.empty() && AccessKey(item) == wanted)) return true;
    if (comma == std::string_view::npos) return false;
    access.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string RenameFormInAccess(std::string_view access, std::string_view oldName, std::string_view newName) {
  const std::string wanted = AccessKey(oldName);
  std::string renamed(core::TrimBlanks(newName));
  if (core::IsHiddenName(renamed)) renamed = std::string(core::TrimBlanks(renamed.substr(1)));
  std::string out;
  bool first = true;
  while (true) {
    const std::size_t comma = access.find(',');
    const std::string_view entry = access.substr(0, comma);
    if (!first) out += ',';
    first = false;
    const std::string_view name = EntryFormName(entry);
    // The entry "*" alone has an empty name and is copied unchanged, as are empty entries. An
    // empty oldName matches nothing.
    if (!wanted.empty() && !name.empty() && AccessKey(name) == wanted) {
      // The blanks around the name and its class-teacher mark are kept.
      const auto before = static_cast<std::size_t>(name.data() - entry.data());
      // With newName "4A", the entry " *3A " has its name at offset 2: " *", "4A" and " " are
      // joined to " *4A ".
      out.append(entry.substr(0, before));
      out.append(renamed);
      out.append(entry.substr(before + name.size()));
    } else {
      out.append(entry);
    }
    if (comma == std::string_view::npos) break;
    access.remove_prefix(comma + 1);
  }
  return out;
}

std::vector<core::UserRecord> TeachersWithRenamedForm(std::string_view oldName, std::string_view newName) {
  std::vector<core::UserRecord> changed;
  // Equal keys mean the old entries still match the form, so no teacher needs an update.
  if (AccessKey(oldName) == AccessKey(newName)) return changed;
  for (const core::UserRecord& teacher : core::UserList) {
    core::UserRecord renamed = teacher;
    renamed.access = RenameFormInAccess(teacher.access, oldName, newName);
    renamed.pastAccess = RenameFormInAccess(teacher.pastAccess, oldName, newName);
    if (renamed.access != teacher.access || renamed.pastAccess != teacher.pastAccess) changed.push_back(renamed);
  }
  return changed;
}

bool UserMayEditForm(std::string_view formName) {
  if (core::UserIsAdministrator == 1) return true;
  const std::int32_t user = core::CurrentUserId;
  // Must come before the next test: a head or deputy id of 0 would otherwise match a user id of 0.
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
