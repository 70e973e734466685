#pragma once
// Window, gadget, status bar and image numbers the server client names. The
// windows themselves are built by the window kit and the log-in window.

namespace server {

// The wait window "Internet access" (window 6) and its status bar, whose
// field 0 shows the progress of requests.
inline constexpr int kInternetAccessWindow = 6;
inline constexpr int kWaitStepLineGadget = 107;
inline constexpr int kWaitCancelButton = 108;
inline constexpr int kWaitWindowStatusBar = 8;

// Images of the wait window's banner.
inline constexpr int kInternetAccessImage = 79;
inline constexpr int kOfflineCacheImage = 95;

// Images of the data-protection messages of the log-in.
inline constexpr int kGdprQuestionImage = 214;
inline constexpr int kGdprNoticeImage = 215;

// The log-in window's user list marks the user to select with this icon.
inline constexpr int kSelectedLoginIcon = 99;

}  // namespace server
