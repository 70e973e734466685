#pragma once
// The Preview window (50): the composed pages of the current student's
// report (PageImageList) one at a time, a page selector, Help, Print and
// Exit. Built once, then only shown and hidden; while it is open its owner
// is disabled. Its buttons and the page keys are handled by the main loop.
//
// Window thread only.

#include <cstdint>

namespace layouts {

// Opens (building it the first time) the Preview window for `owner` (0: the
// owner of its last opening), taking the top and height of window `follow`
// when that is not 0 and exists; renders the pages and shows the first.
void OpenPreviewWindow(int follow, int owner);
// The window's size handler: places the gadgets and refreshes the view.
void ResizePreviewWindow();
// Fits the page canvas to the window and shows the page chosen in the
// selector.
void RefreshPreviewView();
// Draws page image n (0 the first) on the canvas and sets the banner's
// title "Preview " n + 1 "/" count.
void ShowPreviewPage(std::int32_t n);
// The page selector's event: shows the page chosen.
void OnPreviewPageSelected();
// Hides the window, enables its owner again and frees the page images.
void ClosePreviewWindow();
// The owner of the window's last opening (0 before the first).
int PreviewWindowOwner();

}  // namespace layouts
