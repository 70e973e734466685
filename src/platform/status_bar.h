#pragma once
// Status bars: numbered (their own numbers), one per window, along the
// bottom of the window's inner area.

#include <string_view>

namespace plat {

// Width of a field that takes the rest of the bar.
inline constexpr int kStatusFieldRest = -1;

struct StatusFieldFlag {
  static constexpr unsigned kCentre = 1u << 0;
  static constexpr unsigned kRight = 1u << 1;
  static constexpr unsigned kNoBorder = 1u << 2;
};

// Creates status bar `bar` (or a free number) on `window`; returns its number
// or -1.
int CreateStatusBar(int bar, int window);
bool IsStatusBar(int bar);
void FreeStatusBar(int bar);
// Appends a field of a fixed width or kStatusFieldRest; returns its index.
int AddStatusBarField(int bar, int width);
void SetStatusBarText(int bar, int field, std::string_view text, unsigned flags = 0);
// A 16x16 image (image number, -1 none) in the field.
void SetStatusBarImage(int bar, int field, int image);
// Shows a progress bar in the field (or updates it).
void SetStatusBarProgress(int bar, int field, int value, int minimum = 0, int maximum = 100);
int StatusBarHeight(int bar);

}  // namespace plat
