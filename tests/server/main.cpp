// The server client's tests: the platform's HTTP client and the request
// wait take the toolkit's event queue, so an application object runs.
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
