#include "platform/platform_info.h"

#include <gtest/gtest.h>

TEST(PlatformInfo, NamesTheToolkit) {
  EXPECT_EQ(plat::ToolkitName().rfind("Qt 6", 0), 0u);
}

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/application.h"

// Qt takes the user's locale when the application starts; numbers must still
// be written with a decimal point, or "[attended%]" shows "91,8" and reading
// it back fails.
TEST(PlatformInfo, NumbersKeepTheDecimalPointUnderACommaLocale) {
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("veltrano-locale-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string make = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef cannot make a German locale here";
  }
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 91.8);
  EXPECT_STREQ(text, "91,8");  // the locale really uses a comma

  plat::KeepNumbersLocaleFree();
  std::snprintf(text, sizeof text, "%.1f", 91.8);
  EXPECT_STREQ(text, "91.8");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
}
