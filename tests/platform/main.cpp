// The platform tests run against real windows on Qt's offscreen display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"
#include "test_screen.h"

int main(int argc, char** argv) {
  test_screen::UseTestScreen();
  testing::InitGoogleTest(&argc, argv);
  plat::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
