#pragma once
// The events of the Teachers window and the teacher editor
// (teachers_window.h): the list's Refresh, Add, Edit and Delete, the
// editor's generated password, signature, Ok and Cancel, and the signature
// pictures dropped on the editor's signature box.
//
// Only the administrator adds, changes or deletes teachers; the handlers
// check that before they send, and the server's refusal stands when it
// refuses all the same. A generated password is shown once, in its message,
// and kept nowhere else but the editor's password fields.
//
// Window thread only.

namespace admin {

// The editor for a new teacher, owned by the window given (23 the Teachers
// window, 12 School Details).
void OpenNewTeacherEditor(int owner);

// Sets the handlers of both windows and of the signature drop.
void ConnectTeachersWindows();

}  // namespace admin
