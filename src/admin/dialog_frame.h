#pragma once
// The frame of the administration's list windows and edit dialogs: a
// window hidden at first, centred on its owner, with the title banner across
// its top and the gadgets standing under it (their y counted from the
// banner's foot), built once and afterwards only shown again.
//
// Window thread only.

#include <functional>
#include <string_view>

#include "kit/window_banner.h"

namespace admin {

inline constexpr int kBannerFoot = core::kTitleBannerHeight;

// Opens the window (inner size width x banner + height) with its banner
// caption and icon; false when it could not be made.
bool OpenBannerDialog(int window, int width, int height, bool resizable, int owner, std::string_view caption,
                      int icon);

// A list window shown again for owner (0: the owner of its last opening,
// kept in lastOwner): built by build(owner) when it does not exist, else
// given the owner; the owner becomes its window data. False when it could
// not be made.
bool RaiseBannerWindow(int window, int& lastOwner, int owner, const std::function<void(int owner)>& build);

// A 90 x 25 image button at (x, y under the banner).
void DialogButton(int gadget, int x, int y, std::string_view caption, int flags = 0, int icon = 0);
// A right-aligned 90 x 25 label at (x, y under the banner).
void DialogLabel(int x, int y, std::string_view text);
// A centred dark red hint line, empty at first.
void DialogHintLine(int gadget, int x, int y, int width);

// Sets the banner's caption (the school's word for form applied) and icon
// and paints it.
void SetDialogBanner(int window, std::string_view caption, int icon);

}  // namespace admin
