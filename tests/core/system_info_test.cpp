/*
 * Checks the name given to an operating system from its kernel name and release, and the text and
 * sizes derived from display facts. Those facts come through a replaceable source, which the last
 * test installs and then takes away again.
 */
#include "core/system_info.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, NamesTheSystemByKernelRelease) {
  // The Darwin major number picks the name: 8 gives 10.4 and 21 gives 12. A release beyond the
  // known ones gets an "Unknown version" text, an unlisted system an empty one.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Linux", "2.6.32-754.el6.x86_64", "Linux 2.6"},
      {"Linux", "2.4.20", "Linux 2.4"},
      {"Linux", "6.1.0-18-amd64", "Unknown version of Linux"},
      {"Darwin", "21.6.0", "MacOS 12 (Monterey)"},
      {"Darwin", "8.11.1", "Mac OS X 10.4 (Tiger)"},
      {"Darwin", "1.3.1", "Mac OS X 10.0 (Cheetah)"},
      {"Darwin", "23.0.0", "Unknown version of MacOS"},
      {"FreeBSD", "14.0", ""},
  };
  for (const auto& [sysname, release, name] : cases) {
    EXPECT_EQ(core::OsVersionNameFor(sysname, release), name) << release;
  }
  EXPECT_FALSE(core::OsVersionName().empty());
}

TEST(SystemInfo, DisplayModesText) {
  // A rate of 0 leaves the Hz part out.
  const core::DisplayMode one[] = {{1920, 1080, 0}};
  EXPECT_EQ(core::DisplayModesText(one), "1920x1080");
  const core::DisplayMode two[] = {{1920, 1080, 60}, {1280, 1024, 75}};
  EXPECT_EQ(core::DisplayModesText(two), "1920x1080 60Hz, 1280x1024 75Hz");
  EXPECT_EQ(core::DisplayModesText(std::span<const core::DisplayMode>()), "");
}

TEST(SystemInfo, DisplayFactsComeFromTheWindowLayer) {
  EXPECT_EQ(core::DisplayModesText(), "");
  // 40 * 72 / 96 = 30; at 120 dots per inch the same 40 gives 24.
  EXPECT_DOUBLE_EQ(core::GetDesktopDpi(40), 30);  // 96 dots per inch until told
  core::SetDisplayInfoSource({[] { return std::vector<core::DisplayMode>{{2560, 1440, 144}}; },
                              [] { return 120.0; }});
  EXPECT_EQ(core::DisplayModesText(), "2560x1440 144Hz");
  EXPECT_DOUBLE_EQ(core::GetDesktopDpi(40), 24);
  core::SetDisplayInfoSource({});
  EXPECT_DOUBLE_EQ(core::GetDesktopDpi(40, 96), 30);
  EXPECT_DOUBLE_EQ(core::GetDesktopDpi(40, 120), 24);
}

}  // namespace
