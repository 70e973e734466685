#pragma once
// The events of the Forms window and the form editor (forms_windows.h):
// refresh, add, edit, hide instead of delete, delete (refused while a
// document of any report period uses the form, or when the server cannot
// tell), tidy (hides the forms without students), the editor's Ok, photo
// and new-layout buttons, and pictures dropped on the photo. Every change
// is sent by the administrator only and the forms are downloaded again.
//
// Window thread only.

#include <cstdint>
#include <functional>

namespace admin {

struct FormWindowServices {
  // The editor's next-form combo filled with the forms, selecting formId.
  std::function<void(std::int32_t formId)> fillNextFormCombo;
};
FormWindowServices& FormWindowHooks();

// The form editor's photo: the chosen image (0: none) shown and kept for Ok.
void TakeChosenFormPhoto(std::int32_t imageId);

}  // namespace admin

namespace mainwindow {

// 1 while the form editor adds a form, 0 while it edits one: set by every
// handler that opens the editor, read by its Ok.
inline std::int32_t FormEditorAdding = 0;

// The Forms command's window, opened for the main window.
void OpenFormsFromMenu();

// Sets the handlers of both windows' gadgets and the photo box's drop.
void ConnectFormsWindows();

}  // namespace mainwindow
