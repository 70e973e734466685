#pragma once
// Image buttons: a button whose face is a picture drawn by the program (an
// icon and the caption in the program's own fonts). Without an icon the
// factory picks one from the caption, so every "Ok", "Cancel" or "Help"
// button of every window looks alike. Toggle buttons get a second face for
// their pressed state, its caption in dark red.
//
// Captions: lines separated by CR; a chr(27) separates a first line (in the
// caption font) from the lines after it (in the smaller font 104); the
// school's terminology is applied before drawing.
//
// Window thread only (faces drawn beside are drawn on a thread of their own).

#include <string_view>

namespace core {

// The usual dialog button and the step from one button to the next on a row.
inline constexpr int kButtonWidth = 90;
inline constexpr int kButtonHeight = 25;
inline constexpr int kButtonStep = 94;

// Button kinds (the flags argument).
inline constexpr int kPushButton = 0;
inline constexpr int kToggleButton = 4099;

// The icon for a caption, chosen by the whole caption in lower case (before
// terminology): "ok", "yes", "continue" and "next" give the ok image, and so
// on; 0 when the caption names no icon.
int IconForCaption(std::string_view caption);

// Creates the image button `gadget` (or a free number for plat::kAnyNumber)
// at x, y in the current gadget list. icon 0 picks the icon from the
// caption; captionColour 0x00BBGGRR (0 black); pressedIcon and
// pressedCaption (defaults: the icon and the caption) make the pressed face
// of a toggle; large selects the large caption font and layout. Returns the
// gadget number, or -1.
int CreateImageButton(int gadget, int x, int y, int width, int height, std::string_view caption,
                      int flags = kPushButton, int icon = 0, int captionColour = 0, int pressedIcon = 0,
                      std::string_view pressedCaption = {}, bool large = false);

// Image buttons made between the two draw their faces on a thread of their
// own, in the order they were made, while the window's other gadgets are
// made: each button is made at once with blank faces, which the second call
// (before the window is shown) fills, drawing itself those the thread has not
// begun and waiting for the thread's last. A button made again meanwhile
// keeps its new faces.
void StartButtonFacesBeside();
void FinishButtonFacesBeside();

// Draws one face of an image button into an image of the button's size:
// active for a push button and the pressed face of a toggle (full strength),
// not active for the released face of a toggle (fainter).
void DrawButtonCaptionImage(int image, std::string_view caption, int icon, int captionColour, bool active,
                            bool large);

}  // namespace core
