/*
 * Creates administration windows hidden, with a title banner whose height is added to the inner
 * height the caller asks for. RaiseBannerWindow builds a list window through the caller's callback
 * on first use, and later only changes its owner. The gadget helpers take y from the banner's
 * foot. The window number also indexes the shared banner table, so it must be a valid position
 * there.
 */
#include "admin/dialog_frame.h"

#include <string>

#include "core/program_values.h"
#include "core/terminology.h"
#include "kit/image_button.h"
#include "kit/window_utils.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

bool OpenBannerDialog(int window, int width, int height, bool resizable, int owner, std::string_view caption,
                      int icon) {
  using plat::WindowFlag;
  const bool owned = plat::IsWindow(owner);
  // The window stays hidden while its gadgets are added; the caller shows it once it is filled.
  // Without an existing owner it is centred on the screen instead.
  unsigned flags = WindowFlag::kHidden | WindowFlag::kSystemMenu | WindowFlag::kCloseBox |
                   (owned ? WindowFlag::kCentreOwner : WindowFlag::kCentreScreen);
  if (resizable) flags |= WindowFlag::kSizeBox;
  if (plat::OpenWindow(window, 0, 0, width, kBannerFoot + height, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return false;
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.bannerHeight = kBannerFoot;
  SetDialogBanner(window, caption, icon);
  return true;
}

bool RaiseBannerWindow(int window, int& lastOwner, int owner, const std::function<void(int owner)>& build) {
  if (owner == 0) owner = lastOwner;
  if (!plat::IsWindow(window)) {
    plat::GadgetListScope keep;
    build(owner);
    // The callback returns nothing, so the window's existence is the test of success. A failed
    // build leaves lastOwner unchanged.
    if (!plat::IsWindow(window)) return false;
  } else if (owner != lastOwner) {
    core::SetWindowOwner(window, owner);
  }
  lastOwner = owner;
  plat::SetWindowData(window, owner);
  return true;
}

void DialogButton(int gadget, int x, int y, std::string_view caption, int flags, int icon) {
  core::CreateImageButton(gadget, x, kBannerFoot + y, core::kButtonWidth, core::kButtonHeight, caption, flags, icon);
}

void DialogLabel(int x, int y, std::string_view text) {
  // The label takes any free number, which is not kept, so its text cannot be changed later
  // through this helper.
  plat::TextGadget(plat::kAnyNumber, x, kBannerFoot + y, 90, 25, core::ApplyTerminology(text),
                   plat::GadgetFlag::kRight);
}

void DialogHintLine(int gadget, int x, int y, int width) {
  plat::TextGadget(gadget, x, kBannerFoot + y, width, 25, "", plat::GadgetFlag::kCentre);
  plat::SetGadgetColour(gadget, plat::ColourKind::kFront, plat::RgbColour(160, 0, 0));
}

void SetDialogBanner(int window, std::string_view caption, int icon) {
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = core::ApplyTerminology(caption);
  banner.icon = icon;
  core::PaintWindowBanner(window);
}

}  // namespace admin
