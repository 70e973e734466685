#pragma once
// The events of the Images window (21) and the image edit window (22): the
// list's Refresh, Add, Edit, Delete and "Save As...", the picking of an image
// for another window (Ok and Cancel), the edit window's Load and Ok that
// uploads a changed image, and the pictures dropped on the list, on the edit
// window's picture and on the School Details logo box.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

// Whether the edit window's Ok adds a new image (1) or updates one (0).
inline std::int32_t ImageEditAdding = 0;
// The picture file loaded last: where the next file chooser starts.
inline std::string LastImageFile;

// The name "Save As..." offers for an image: its name without the extension
// (and without a trailing "."), trimmed, with ".png".
std::string SaveAsFileName(std::string_view imageName);

// A window that wants an image (12 School Details, 24 teacher, 27 form, 38
// student) opens the Images window to pick one of the kind; the asking window
// is disabled until the pick ends. On Ok the chosen id becomes the data of
// the window's select button and its picture box shows the image. Refused
// with a message while another window is picking.
void PickImageFor(int requesterWindow, int kind);

// Sets the handlers of both windows and of their file drops.
void ConnectImagesWindows();

}  // namespace mainwindow
