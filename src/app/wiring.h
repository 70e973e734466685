#pragma once
// The program's composition: the one place where the services of every
// subsystem are joined to the hooks through which lower subsystems call
// them (a lower library never includes a higher one). ProgramMain calls
// WireProgram before the start-up; the tests that start the program call it
// the same way, so the program under test is the program that ships.
//
// Window thread only.

#include <string_view>
#include <vector>

namespace mainwindow {

// Assigns every hook whose service exists. Calling it again puts the
// program's own services back (tests replace some on purpose).
void WireProgram();

// One hook of the program: where it is declared, its name as the code
// reaches it, and whether it holds a service now.
struct HookState {
  std::string_view header;  // the header under src/ that declares it
  std::string_view name;    // e.g. "server::ListHooks().imageFromBase64"
  bool set = false;
  // Empty on purpose: its caller then uses its own default (the window kit's
  // procedure, the system's folders, the font folders ...), so an empty
  // hook is not missing work.
  bool fallsBack = false;
};

// Every hook of the program, in the order of WireProgram's list, with its
// state now. Kept beside WireProgram so that the two are read together.
std::vector<HookState> ProgramHooks();

}  // namespace mainwindow
