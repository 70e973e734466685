#pragma once
// For programs without windows (benchmarks, command-line tools): fonts and
// printing need a running GUI application object even when nothing is shown.

namespace plat {

// Starts a windowless GUI application unless one is running already. Without
// a display it uses Qt's offscreen platform. It lives until the program ends.
void EnsureGuiApplication();

}  // namespace plat
