// The start-up benchmark's second reference: a program that links Qt's
// widgets and nothing else, opens one empty window and ends at its first
// paint. Beside the reference inside the benchmark (the same window from a
// copy of the benchmark, which loads every library the program loads) it
// shows what the program's own libraries cost before main.
#include "minimal_window.h"

#include <string_view>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--text-window") return bench::RunTextWindow(argc, argv);
  return bench::RunMinimalWindow(argc, argv);
}
