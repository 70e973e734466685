#pragma once
// Window, gadget, status bar and image numbers the server client names. The
// windows themselves are built by the window kit and the log-in window, but
// for the referral window.

#include "core/ids.h"

namespace server {

// The "Commission based referral" window (window 40), built by the server
// client; the main event loop handles its buttons.
inline constexpr int kReferralWindow = 40;
inline constexpr int kReferralOfferLine1 = 178;
inline constexpr int kReferralOfferLine2 = 179;
inline constexpr int kReferrerNameField = 180;
inline constexpr int kReferrerEmailField = 181;
inline constexpr int kReferralCodeField = 182;
inline constexpr int kReferrerAccountNameField = 183;
inline constexpr int kReferrerSortCodeField = 184;
inline constexpr int kReferrerAccountNumberField = 185;
inline constexpr int kReferIndividualTeachersBox = 186;
inline constexpr int kReferralList = 187;
inline constexpr int kReferralHelpButton = 188;
inline constexpr int kReferralRefreshButton = 189;
inline constexpr int kReferralUpdateButton = 190;
inline constexpr int kReferralExitButton = 191;

// The edit-conflict window (window 9): a paragraph that another teacher
// changed while this one was editing it.
inline constexpr int kEditConflictWindow = 9;
inline constexpr int kConflictStudentText = 123;
inline constexpr int kConflictSubjectText = 124;
inline constexpr int kConflictYourLabel = 125;
inline constexpr int kConflictOtherLabel = 126;
inline constexpr int kConflictYourText = 127;
inline constexpr int kConflictOtherText = 128;
inline constexpr int kConflictUseYoursButton = 129;
inline constexpr int kConflictUseOthersButton = 130;
inline constexpr int kConflictHelpButton = 131;
inline constexpr int kConflictDecideLaterButton = 132;
// The Escape key of the window posts this menu event: "Decide later". No
// other window's menu or shortcut uses the number.
inline constexpr int kConflictEscapeMenu = 597;
inline constexpr int kConflictImage = 95;         // banner
inline constexpr int kConflictChoiceImage = core::ids::kImageUp;
inline constexpr int kDecideLaterImage = core::ids::kImageCancel;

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
