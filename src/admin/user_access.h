#pragma once
// Which forms the signed-in teacher may write reports for.

#include <string_view>

namespace admin {

// True when the signed-in user may write the reports of the form: always for
// the administrator and for the school's head and deputy; otherwise when the
// user's access text names the form or holds "*". The current part of the
// access text applies while the school's current report period is shown, the
// past part for any other period. Names compare without regard to case.
bool UserMayEditForm(std::string_view formName);

}  // namespace admin
