// The main window tests run against real windows on Qt's offscreen display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  plat::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
