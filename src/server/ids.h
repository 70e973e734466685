#pragma once
// Window, gadget, status bar and image numbers the server client names. The
// windows themselves are built by the window kit and the log-in window.

#include "core/ids.h"

namespace server {

// The wait window "Internet access" (window 6, built by the window kit) and
// its status bar, whose field 0 shows the progress of requests.
inline constexpr int kInternetAccessWindow = core::ids::kInternetAccessWindow;
inline constexpr int kWaitCancelButton = core::ids::kProgressCancelButton;
inline constexpr int kWaitWindowStatusBar = core::ids::kInternetAccessStatusBar;

// Images of the wait window's banner.
inline constexpr int kInternetAccessImage = core::ids::kImageInternet;
inline constexpr int kOfflineCacheImage = 95;

// Images of the data-protection messages of the log-in.
inline constexpr int kGdprQuestionImage = 214;
inline constexpr int kGdprNoticeImage = 215;

// The log-in window's user list marks the user to select with this icon.
inline constexpr int kSelectedLoginIcon = 99;

}  // namespace server
