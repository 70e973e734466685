#pragma once
// The Teachers window (23), the list of the school's teachers, and the
// teacher editor (24), where the administrator adds a teacher or changes one.
// This file builds, fills and shows them and holds the rules the editor's Ok
// applies to usernames and passwords; their events are teachers_window_events.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace admin {

struct TeacherWindowServices {
  // Fills the editor's form combo and selects the form (0: none).
  std::function<void(std::int32_t formId)> fillFormCombo;
  // The form editor for a new form, owned by the teacher editor.
  std::function<void()> openNewFormEditor;
};
TeacherWindowServices& TeacherWindowHooks();

// Whether the editor's Ok adds a teacher (1) or changes one (0); set by
// whoever opens the editor.
inline std::int32_t TeacherEditorAdding = 0;
// The login of the teacher the editor shows, as the server knows it.
inline std::string EditedTeacherLogin;

// owner 0 keeps the last owner.
void OpenTeachersWindow(int owner);
// Refills the list from UserList (nothing while the window does not exist).
void FillTeachersList();

// A row of the Teachers list, its cells joined by line feeds. The signed-in
// teacher, the head and the deputy may write for every form, so their access
// cell shows "*" when their access names no "*"; the record keeps its text.
std::string TeachersListRow(const core::UserRecord& teacher);
// A version as the list shows it: "_1.2" is "1.2 (Legacy)".
std::string VersionShown(std::string_view version);

// Opens the editor on the teacher with the id, or for a new teacher when the
// id is not in UserList (callers pass -1). accountCode, when not empty, marks
// the school's administrator, whose username and password stay locked;
// lockUsername keeps an existing teacher's username locked. owner 0 keeps the
// last owner; with an owner the editor refuses to open while it is in use.
void OpenTeacherEditor(const std::string& username, const std::string& password, std::int32_t teacherId,
                       std::string_view accountCode, bool lockUsername, int owner);

// A username made from a full name: a leading title (Mrs, Miss, Mr, Ms,
// Auntie, Uncle, Dr) followed by a blank or "." is dropped, then every
// character but a letter or a digit; a shorter result is padded to five
// characters with digits drawn by randomDigit (0 to 9). Empty when nothing is
// left.
std::string UsernameFromFullName(std::string_view fullName, const std::function<int()>& randomDigit);
// The first username or password rule the editor's values break, as its
// warning; empty when they pass. The username length is checked only when
// adding; an empty password passes the password rules.
std::string TeacherCredentialsRefusal(std::string_view username, std::string_view password,
                                      std::string_view verification, bool adding);

}  // namespace admin
