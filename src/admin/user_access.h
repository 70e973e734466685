#pragma once
// Which forms the signed-in teacher may write reports for.

#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace admin {

// True when the signed-in user may write the reports of the form: always for
// the administrator and for the school's head and deputy; otherwise when the
// user's access text names the form or holds "*". The current part of the
// access text applies while the school's current report period is shown, the
// past part for any other period. Names compare without regard to case and
// without the "!" of a hidden form: hiding a form keeps its teachers.
bool UserMayEditForm(std::string_view formName);

// The access text (one part: the current or the past list) with each entry
// that names the form oldName, compared as UserMayEditForm compares, naming
// newName (without a hiding "!") instead; a leading "*" of the entry (the
// form's class teacher) and every other entry stay as they were. The text
// unchanged when no entry names the form.
std::string RenameFormInAccess(std::string_view access, std::string_view oldName, std::string_view newName);

// The teachers whose current or past access names the form oldName, with
// both parts rewritten by RenameFormInAccess: what a renamed form must send
// so that its teachers keep reaching its students. None when the names
// differ only in case or in the hiding "!".
std::vector<core::UserRecord> TeachersWithRenamedForm(std::string_view oldName, std::string_view newName);

}  // namespace admin
