#pragma once
// The screen the window tests run on: Qt's offscreen display with one screen
// of 1600 x 1000 pixels at 96 dots per inch (tests/data/test-screen.json), a
// desktop on which the program's windows fit; Qt's own offscreen screen is
// 800 x 600, smaller than the main window. A platform or configuration named
// in QT_QPA_PLATFORM other than plain "offscreen" is kept.

#include <cstdlib>
#include <string_view>

namespace test_screen {

inline constexpr int kWidth = 1600;
inline constexpr int kHeight = 1000;

// Before the application is made.
inline void UseTestScreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::string_view(platform) != "offscreen") return;
  setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELTRANO_SOURCE_DIR "/tests/data/test-screen.json", 1);
}

}  // namespace test_screen
