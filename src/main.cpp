// The program's entry.
#include "app/startup.h"
#include "platform/font.h"

namespace {

// The font configuration loads on its own thread from the program's first
// step, while the rest of the program is set up before main.
[[gnu::constructor(101)]] void LoadFontConfigurationEarly() { plat::StartFontConfiguration(); }

}  // namespace

int main(int argc, char** argv) { return mainwindow::ProgramMain(argc, argv); }
