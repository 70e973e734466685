#pragma once
// The hooks that WireProgram leaves empty because the service behind them is
// not built yet, each with the work that fills it. The wiring test compares
// this list with the hooks that are empty after WireProgram: the work that
// builds a service assigns its hook in wiring.cpp and takes its line off
// here. The list only shrinks; it is empty when the program is complete.
// (Hooks that are empty on purpose, because their caller then uses its own
// default, are marked fallsBack in ProgramHooks and are not listed here.)

#include <array>
#include <string_view>

namespace mainwindow {

struct StillEmptyHook {
  std::string_view name;  // as ProgramHooks names it
  std::string_view work;  // the open work that fills it
};

// Every hook is filled now; a hook added later without its service goes
// here with the work that fills it.
inline constexpr std::array<StillEmptyHook, 0> kHooksStillEmpty{};

}  // namespace mainwindow
