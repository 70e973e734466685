// The start-up benchmark's child program: one run of the program's start-up
// that ends the moment the log-in window is first painted, or the minimal Qt
// window that is its reference. It links what the program links and no
// benchmark library, so that both load exactly the program's libraries.
#include <fstream>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "app/startup_resources.h"
#include "core/resource_store.h"
#include "mainwindow/ids.h"
#include "minimal_window/minimal_window.h"
#include "platform/application.h"
#include "platform/font.h"
#include "platform/test_driver.h"
#include "startup_child/startup_child.h"

namespace {

static_assert(bench::kMinimalWindowWidth == mainwindow::ids::kLoginWidth &&
                  bench::kMinimalWindowHeight == mainwindow::ids::kLoginHeight,
              "the reference window has the log-in window's size");

using bench::startup::kChildSwitch;
using bench::startup::kMinimalWindowSwitch;

// As the program does (src/main.cpp): the font configuration starts loading
// before main. Not in the runs of the minimal window, whose process loads no
// fonts.
[[gnu::constructor(101)]] void LoadFontConfigurationEarly() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string program, first;
  std::getline(cmdline, program, '\0');
  std::getline(cmdline, first, '\0');
  if (first == kChildSwitch) plat::StartFontConfiguration();
}

int RunChild(int argc, char** argv) {
  // As the program does (ProgramMain): the packed resources are unpacked
  // while the toolkit starts.
  mainwindow::StartUnpackingResources(core::ProgramResourceStore(), false);
  plat::Application app(argc, argv);
  plat::test::WhenWindowPainted(mainwindow::ids::kTeacherLoginWindow, [] { ::_exit(0); });
  mainwindow::StartUp(bench::startup::Options());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc > 1 && std::string_view(argv[1]) == kChildSwitch) return RunChild(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == kMinimalWindowSwitch) return bench::RunMinimalWindow(argc, argv);
  return 2;
}
