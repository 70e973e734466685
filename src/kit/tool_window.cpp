/*
 * Builds and reopens the kit's tool windows from a description of their look. A window that exists
 * is only given its new owner; otherwise it is built hidden, and showing it is left to the caller.
 */
#include "kit/tool_window.h"

#include "core/program_values.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/window.h"

namespace core {

namespace {

void BuildToolWindow(const ToolWindowLook& look, int owner, const std::function<void()>& addContent) {
  plat::GadgetListScope keep;
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         plat::WindowFlag::kSizeBox | plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(look.window, 0, 0, look.width, look.height, ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  const int bar =
      plat::ContainerGadget(plat::kAnyNumber, 0, look.height - kToolWindowBarHeight, look.width, kToolWindowBarHeight);
  plat::OpenGadgetList(bar);
  int x = 4;
  // With a step of 94 the buttons start at x 4, 98, 192, leaving 4 pixels between them.
  for (const ToolWindowButton& button : look.buttons) {
    CreateImageButton(button.gadget, x, 4, 90, 25, button.caption, kPushButton, button.icon);
    x += 94;
  }
  // Closes the bar's gadget list before addContent runs, so that the content is not created inside
  // the bar.
  plat::CloseGadgetList();
  WindowBannerEntry& banner = WindowBannerTable[look.window];
  banner.caption = std::string(look.caption);
  banner.icon = look.icon;
  banner.buttonBar = bar;
  PaintWindowBanner(look.window);
  addContent();
}

}  // namespace

bool OpenToolWindow(const ToolWindowLook& look, int owner, int& lastOwner, const std::function<void()>& addContent) {
  if (owner == 0) owner = lastOwner;
  if (plat::IsWindow(look.window)) {
    if (owner != lastOwner) SetWindowOwner(look.window, owner);
  } else {
    BuildToolWindow(look, owner, addContent);
    // The builder returns nothing, so its success is read from the window's existence. On failure
    // lastOwner keeps its old value.
    if (!plat::IsWindow(look.window)) return false;
  }
  lastOwner = owner;
  plat::SetWindowData(look.window, owner);
  return true;
}

}  // namespace core
