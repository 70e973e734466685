#pragma once
// Texts about the system the program runs on, for the log-in request and the
// support request, and the px-to-points conversion of the font loader.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The name of the running operating system version ("Linux 2.6",
// "Unknown version of Linux", "MacOS 12 (Monterey)", ...), from uname.
std::string OsVersionName();

// The same for a kernel's name and release as uname gives them; the empty
// text for a system that matches no row.
std::string OsVersionNameFor(std::string_view sysname, std::string_view release);

// One screen attached to the desktop; refreshHz is 0 when unknown.
struct DisplayMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t refreshHz = 0;
};

// What only the window layer knows: the screens in the system's order and
// the desktop's vertical logical resolution in dots per inch. Start-up
// installs it once the window layer stands; until then there are no screens
// and 96 dots per inch.
struct DisplayInfoSource {
  std::function<std::vector<DisplayMode>()> screens;
  std::function<double()> verticalDpi;
};
void SetDisplayInfoSource(DisplayInfoSource source);
DisplayInfoSource DisplayInfoSourceInForce();

// "1920x1080 60Hz, 1280x1024 75Hz": one entry per screen joined by ", ", the
// rate only when known; empty when no screen is reported.
std::string DisplayModesText(std::span<const DisplayMode> screens);
std::string DisplayModesText();

// A length in screen px as points: value x 72 / the vertical dots per inch.
double GetDesktopDpi(double value, double verticalDpi);
double GetDesktopDpi(double value);

}  // namespace core
