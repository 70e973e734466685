/*
 * Turns the kernel's name and release into a version name, lists screens as text and converts
 * pixel lengths to points. The screen facts come from one process-wide DisplayInfoSource behind a
 * mutex; readers copy it under the lock and call its functions afterwards. The overloads that take
 * their inputs as arguments do the work, and the shorter ones fetch those inputs from the system
 * or the installed source.
 */
#include "core/system_info.h"

#include <sys/utsname.h>

#include <array>
#include <charconv>
#include <mutex>
#include <utility>

namespace core {

namespace {

constexpr double kDefaultDpi = 96;

// The leading "major.minor" numbers of a release text; -1 where missing.
std::pair<int, int> MajorMinor(std::string_view release) {
  // from_chars leaves its target untouched on failure, so the -1 survives where a number is
  // missing. "2.6.32" gives {2, 6} and "2" gives {2, -1}.
  int major = -1;
  int minor = -1;
  const char* end = release.data() + release.size();
  auto [p, ec] = std::from_chars(release.data(), end, major);
  if (ec != std::errc()) return {-1, -1};
  if (p < end && *p == '.') std::from_chars(p + 1, end, minor);
  return {major, minor};
}

std::string LinuxName(std::string_view release) {
  const auto [major, minor] = MajorMinor(release);
  if (major == 2 && (minor == 2 || minor == 4 || minor == 6)) {
    return "Linux 2." + std::to_string(minor);
  }
  return "Unknown version of Linux";
}

// macOS by its Darwin kernel version (Darwin 1.3 and 1.4 were Mac OS X 10.0).
std::string MacName(std::string_view release) {
  static constexpr std::array<const char*, 17> kByDarwin = {
      "Mac OS X 10.1 (Puma)",         "Mac OS X 10.2 (Jaguar)",       "Mac OS X 10.3 (Panther)",
      "Mac OS X 10.4 (Tiger)",        "Mac OS X 10.5 (Leopard)",      "Mac OS X 10.6 (Snow Leopard)",
      "Mac OS X 10.7 (Lion)",         "Mac OS X 10.8 (Mountain Lion)", "Mac OS X 10.9 (Mavericks)",
      "Mac OS X 10.10 (Yosemite)",    "Mac OS X 10.11 (El Capitan)",  "MacOS 10.12 (Sierra)",
      "MacOS 10.13 (High Sierra)",    "MacOS 10.14 (Mojave)",         "MacOS 10.15 (Catalina)",
      "MacOS 11 (Big Sur)",           "MacOS 12 (Monterey)"};
  const auto [major, minor] = MajorMinor(release);
  if (major == 1 && (minor == 3 || minor == 4)) return "Mac OS X 10.0 (Cheetah)";
  // The index is the Darwin major number less 5, so the table may have no gaps. Darwin 21 reads
  // entry 16, MacOS 12; 22 is past the 17 entries and falls through.
  if (major >= 5 && major < 5 + static_cast<int>(kByDarwin.size())) return kByDarwin[major - 5];
  return "Unknown version of MacOS";
}

struct DisplayInfoSlot {
  std::mutex lock;
  DisplayInfoSource source;
};

DisplayInfoSlot& DisplayInfo() {
  static DisplayInfoSlot slot;
  return slot;
}

DisplayInfoSource CurrentDisplayInfo() {
  DisplayInfoSlot& slot = DisplayInfo();
  // The lock covers only the copy. The functions in it run unlocked, so a slow one holds nobody up
  // and one that calls SetDisplayInfoSource does not deadlock.
  std::lock_guard guard(slot.lock);
  return slot.source;
}

}  // namespace

std::string OsVersionNameFor(std::string_view sysname, std::string_view release) {
  if (sysname == "Linux") return LinuxName(release);
  if (sysname == "Darwin") return MacName(release);
  return {};
}

std::string OsVersionName() {
  utsname info{};
  if (uname(&info) != 0) return {};
  return OsVersionNameFor(info.sysname, info.release);
}

DisplayInfoSource DisplayInfoSourceInForce() { return CurrentDisplayInfo(); }

void SetDisplayInfoSource(DisplayInfoSource source) {
  DisplayInfoSlot& slot = DisplayInfo();
  std::lock_guard guard(slot.lock);
  slot.source = std::move(source);
}

std::string DisplayModesText(std::span<const DisplayMode> screens) {
  std::string out;
  for (const DisplayMode& m : screens) {
    if (!out.empty()) out += ", ";
    out += std::to_string(m.width) + "x" + std::to_string(m.height);
    if (m.refreshHz != 0) {
      out += ' ';
      out += std::to_string(m.refreshHz);
      out += "Hz";
    }
  }
  return out;
}

std::string DisplayModesText() {
  const DisplayInfoSource source = CurrentDisplayInfo();
  // Calling an empty std::function throws, so a source without a screens function has to be caught
  // here.
  if (!source.screens) return {};
  // The vector is a temporary that lives until the end of this statement, long enough for the
  // span; the result owns its text.
  return DisplayModesText(source.screens());
}

double GetDesktopDpi(double value, double verticalDpi) {
  // Written as a negation so that NaN, as well as zero and negative values, falls back to the
  // default. At 96 dots per inch, 16 px gives 12 points.
  if (!(verticalDpi > 0)) verticalDpi = kDefaultDpi;
  return value * 72 / verticalDpi;
}

double GetDesktopDpi(double value) {
  const DisplayInfoSource source = CurrentDisplayInfo();
  return GetDesktopDpi(value, source.verticalDpi ? source.verticalDpi() : kDefaultDpi);
}

}  // namespace core
