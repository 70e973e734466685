#pragma once
// The copy-program window (window 2): where to copy a program that was
// started from a place where it should not stay. Four large choices and a
// strip with help and support buttons; it runs a loop of its own until the
// user chooses or closes it.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

// The answers of OpenCopyProgramWindow.
struct CopyChoice {
  static constexpr std::int32_t kClosed = 0;
  static constexpr std::int32_t kDesktop = 1;
  static constexpr std::int32_t kMemoryStick = 2;
  static constexpr std::int32_t kFolder = 3;
  static constexpr std::int32_t kContinue = 4;
};

// The caption of the "continue" choice for a banner text: "... CD-ROM..."
// when it contains "cdrom", "... Welcome Pack..." when it contains
// "welcome" (either in any case), else "... Downloads folder...".
std::string ContinueRunningCaption(std::string_view bannerText);

// Shows window 2 with the banner text as its heading and returns the choice
// (CopyChoice); the window is freed before it returns.
std::int32_t OpenCopyProgramWindow(std::string_view bannerText);

}  // namespace mainwindow
