#pragma once
// The window kit's tool windows that show a list or tree under their banner
// (the Save list and the Local restore information): hidden at first,
// resizable, titled with the program title, centred on their owner, with a
// 33-pixel bar of 90 x 25 image buttons at their foot. Each is built once and
// then only shown again, and keeps the owner of its last opening.
//
// Window thread only.

#include <functional>
#include <string_view>
#include <vector>

namespace core {

inline constexpr int kToolWindowBarHeight = 33;

struct ToolWindowButton {
  int gadget;
  std::string_view caption;
  int icon;  // 0: chosen from the caption
};

struct ToolWindowLook {
  int window;
  int width;   // inner size
  int height;
  std::string_view caption;  // the banner's
  int icon;
  std::vector<ToolWindowButton> buttons;  // from x 4, every 94 pixels
};

// Opens the window for `owner` (0: the owner of its last opening, kept in
// lastOwner): an existing window gets that owner; a missing one is built and
// `addContent` adds its gadgets between the banner and the button bar. The
// window's data becomes the owner. False when the window could not be opened.
bool OpenToolWindow(const ToolWindowLook& look, int owner, int& lastOwner, const std::function<void()>& addContent);

}  // namespace core
