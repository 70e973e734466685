// The main of the benchmarks that bring none of their own: Google
// Benchmark's, except that a run that ended in an error (a reference that
// could not run, a result that was not reached) fails the program: a FAILED
// line with the reason, and exit 1.
#include <benchmark/benchmark.h>

#include "ratio.h"

int main(int argc, char** argv) { return bench::RunChecked(argc, argv); }
