#pragma once
// The title banner across the top of every numbered window: a strip with a
// gradient from black to a colour taken from the window's icon, the icon at
// the left and the caption in white. The same entry names the gadgets that
// fill the rest of the window (a content gadget under the banner, a button
// bar and a status bar at the bottom), which the painter keeps laid out.
//
// A window builder opens its window, sets the entry's caption and icon (and
// its content gadget, button bar and status bar where it has them), then
// calls PaintWindowBanner; again after every size change or a change of the
// caption or icon.
//
// Window thread only (StartWindowBanner draws on a thread of its own).

#include <array>
#include <cstdint>
#include <string>

namespace core {

struct WindowBannerEntry {
  std::int32_t icon = 0;          // icon value; 0: the window has no banner
  std::int32_t rightImage = 0;    // icon value drawn at the right end when not 0
  std::int32_t bannerCanvas = 0;  // the banner's canvas, made by the first paint
  std::string caption;            // may carry terminology placeholders
  std::int32_t bannerHeight = 0;  // pixels; 0 means 48
  std::int32_t bannerColour = 0x808080;  // the gradient's end colour (0x00BBGGRR)
  std::int32_t contentGadget = 0;  // resized to fill the window under the banner
  std::int32_t statusBar = 0;      // its height is left free at the bottom
  std::int32_t buttonBar = 0;      // kept at the bottom, over the status bar, full width
  std::int32_t paintedIcon = 0;
  std::string paintedCaption;
  std::int32_t paintedWidth = 0;
  std::int32_t paintedBannerHeight = 0;
  std::int32_t repaint = 0;
};

inline constexpr int kWindowBannerCount = 69;  // windows 0 to 68
inline constexpr int kDefaultBannerHeight = 48;
// The banner of a window whose gadgets all stand under it, from y 33 down.
inline constexpr int kTitleBannerHeight = 33;
inline constexpr std::int32_t kGreyBannerColour = 0x808080;

extern std::array<WindowBannerEntry, kWindowBannerCount> WindowBannerTable;

// Lays out and, when needed, draws the banner of window 0 to 68.
void PaintWindowBanner(int window);

// PaintWindowBanner in two halves, for a window whose banner is drawn while
// the window is built: the first lays the banner out and draws its picture
// on a thread of its own, the second waits for the picture and puts it on the
// banner. The window's building ends with the second (before the window is
// shown); PaintWindowBanner and ReleaseWindowBanner of the window call it
// when it has not been called yet. One window's banner at a time.
void StartWindowBanner(int window);
void FinishWindowBanner(int window);

// Frees the banner's gadgets (canvas, content gadget, button bar, status bar)
// and clears the entry.
void ReleaseWindowBanner(int window);

// The banner colour found in a picture: scanning from the right edge to
// column 10 and from the bottom row up, the colour of the first run of more
// than ten pixels that each have ten pixels of their colour to their left;
// else the first coloured pixel met (red differing from green and from
// blue); else grey (0x808080).
std::int32_t SampleBannerColour(int picture);

}  // namespace core
