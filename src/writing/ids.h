#pragma once
// Window and gadget numbers of the report writing subsystem's own windows.

namespace writing::ids {

// The raw edit window (window 67): a report text edited as it is stored.
inline constexpr int kRawEditWindow = 67;
inline constexpr int kRawEditEditor = 201;
inline constexpr int kRawEditHelpButton = 202;
inline constexpr int kRawEditOkButton = 203;
inline constexpr int kRawEditCancelButton = 204;

// The main window's drawing timer (core::ids::kMainWindow), whose ticks the
// raw edit window's loop follows.
inline constexpr int kMainDrawingTimer = 0;

}  // namespace writing::ids
