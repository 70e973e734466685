// The server client's tests: the platform's HTTP client and the request
// wait take the toolkit's event queue, so an application object runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  plat::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
