// The start-up as far as the log-in window: how long from the process's
// start (a fresh run of the child program, startup_child/, for each run) and
// from the start-up's first step until the log-in window's first paint, and
// its stages (the packed text resources with the dictionary, the icons, the
// fonts). The reference is a minimal Qt window of the log-in window's size
// started the same way, timed to its first paint: from the same child
// program (which loads every library the program loads) and from a program
// that links Qt's widgets alone, which also shows the least window with text.
// The dictionary index is built on its own thread while the start-up goes
// on; the indexing alone is measured by bench_dictionary_index.
#include <benchmark/benchmark.h>
#include <spawn.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "core/resource_store.h"
#include "mainwindow/ids.h"
#include "platform/application.h"
#include "platform/font.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "ratio.h"
#include "startup_child/startup_child.h"
#include "writing/spelling.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using bench::startup::BenchFolder;
using bench::startup::kChildSwitch;
using bench::startup::kFolderVariable;
using bench::startup::kMinimalWindowSwitch;
using bench::startup::Options;

// Closing the log-in window asks the unreachable server for a newer version,
// which says it could not be reached: the message is answered while the
// start-up runs.
bool gDismissMessages = false;
void DismissMessages() {
  if (!gDismissMessages) return;
  if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow))
    plat::test::ClickGadget(core::ids::kMessageOkButton);
  plat::test::RunLater(5, DismissMessages);
}

// From the start-up's first step to the log-in window's first paint; the
// window is then closed and the time after it is not counted.
void BM_StartUpToLoginWindow(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double seconds = -1;
    plat::test::WhenWindowPainted(mainwindow::ids::kTeacherLoginWindow, [&] {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      plat::test::RunLater(0, [] {
        plat::test::CloseWindowBox(mainwindow::ids::kTeacherLoginWindow);
        gDismissMessages = true;
        plat::test::RunLater(1, DismissMessages);
      });
    });
    mainwindow::StartUp(Options());
    gDismissMessages = false;
    if (seconds < 0) {
      state.SkipWithError("the log-in window was not shown");
      return;
    }
    state.SetIterationTime(seconds);
    for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
  }
}
BENCHMARK(BM_StartUpToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh run of the child program (or `program`) started with the switch;
// the time until it ends (it ends itself at the moment measured).
void TimeChildProcess(benchmark::State& state, const char* childSwitch,
                      const char* program = VELTRANO_STARTUP_CHILD_PROGRAM) {
  ::setenv(kFolderVariable, BenchFolder().c_str(), 1);
  std::string self = program;
  std::string child = childSwitch;
  char* argv[] = {self.data(), child.data(), nullptr};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("the program could not be started");
      return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the window was not shown");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

// From the process's start to the log-in window on the screen: a fresh
// process each run (Qt's start, the packed store, the whole first half of
// the start-up), timed until that process ends at the window's first paint,
// as the reference ends at its window's.
void BM_ProcessStartToLoginWindow(benchmark::State& state) { TimeChildProcess(state, kChildSwitch); }
BENCHMARK(BM_ProcessStartToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference: a fresh process that opens one empty Qt window and ends at
// its first paint.
void BM_ProcessStartToMinimalWindow(benchmark::State& state) { TimeChildProcess(state, kMinimalWindowSwitch); }
BENCHMARK(BM_ProcessStartToMinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same window from a program that links Qt's widgets alone: the
// difference to the one above is what loading the program's libraries costs.
void BM_ProcessStartToQtOnlyWindow(benchmark::State& state) {
  TimeChildProcess(state, kMinimalWindowSwitch, VELTRANO_MINIMAL_WINDOW_PROGRAM);
}
BENCHMARK(BM_ProcessStartToQtOnlyWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The least a log-in window shows (a caption, a line edit and a button) from
// the program that links Qt's widgets alone: what showing any text costs the
// toolkit beyond the empty window (the font configuration, the font list and
// the fonts themselves), beside which the log-in window's own cost shows.
void BM_ProcessStartToQtTextWindow(benchmark::State& state) {
  TimeChildProcess(state, "--text-window", VELTRANO_MINIMAL_WINDOW_PROGRAM);
}
BENCHMARK(BM_ProcessStartToQtTextWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// "Version", "translate.txt", "dictionary.dat" (unpacked and its index
// started, as the start-up does; the index is then waited for untimed before
// the next round), "names.dat" and the built-in subjects.
void BM_StartUpTextResources(benchmark::State& state) {
  for (auto _ : state) {
    if (mainwindow::LoadTextResources(core::ProgramResourceStore())) state.SkipWithError("resources missing");
    mainwindow::StartDictionaryIndexing();
    state.PauseTiming();
    writing::WaitForDictionary(std::chrono::seconds(60));
    state.ResumeTiming();
  }
  state.counters["index_ready"] = writing::DictionaryReady() ? 1 : 0;
}
BENCHMARK(BM_StartUpTextResources)->Unit(benchmark::kMillisecond);

// The dictionary's own time: the packed entry unpacked, the worker started,
// and the wait until the whole index is published.
void BM_StartUpDictionaryUntilReady(benchmark::State& state) {
  for (auto _ : state) {
    auto block = core::LoadPackEntry(core::ProgramResourceStore(), "dictionary.dat");
    if (!block) {
      state.SkipWithError("dictionary.dat missing");
      return;
    }
    writing::StartDictionaryThread(std::move(*block));
    writing::WaitForDictionary(std::chrono::seconds(60));
  }
}
BENCHMARK(BM_StartUpDictionaryUntilReady)->Unit(benchmark::kMillisecond);

// The 268 icons decoded and the pictures made from them.
void BM_StartUpIcons(benchmark::State& state) {
  for (auto _ : state) {
    if (mainwindow::LoadIconImages(core::ProgramResourceStore(), false)) state.SkipWithError("icons missing");
  }
}
BENCHMARK(BM_StartUpIcons)->Unit(benchmark::kMillisecond);

// The twelve interface fonts.
void BM_StartUpFonts(benchmark::State& state) {
  for (auto _ : state) {
    if (mainwindow::LoadInterfaceFonts()) state.SkipWithError("a font failed");
  }
}
BENCHMARK(BM_StartUpFonts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app(argc, argv);
  const int result = bench::RunWithRatios(argc, argv,
                       {{"BM_ProcessStartToLoginWindow", "BM_ProcessStartToMinimalWindow"},
                        {"BM_ProcessStartToLoginWindow", "BM_ProcessStartToQtOnlyWindow"},
                        {"BM_ProcessStartToMinimalWindow", "BM_ProcessStartToQtOnlyWindow"},
                        {"BM_ProcessStartToQtTextWindow", "BM_ProcessStartToQtOnlyWindow"},
                        {"BM_ProcessStartToLoginWindow", "BM_ProcessStartToQtTextWindow"}});
  std::error_code ec;
  fs::remove_all(BenchFolder(), ec);
  return result;
}
