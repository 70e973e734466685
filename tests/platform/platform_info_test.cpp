#include "platform/platform_info.h"

#include <gtest/gtest.h>

TEST(PlatformInfo, NamesTheToolkit) {
  EXPECT_EQ(plat::ToolkitName().rfind("Qt 6", 0), 0u);
}
