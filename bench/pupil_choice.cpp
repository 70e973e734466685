// Choosing a pupil online: the form tutor of the sample school, signed in to
// the local report server with the program as it is joined together
// (WireProgram, the main window built as the start-up builds it), clicks a
// pupil's row in the main window's student list (mouse events through the
// platform's test driver); the time runs from the click to the moment the
// last box of the pupil's report is drawn, the program's own main loop
// running in between (events dispatched, idle work, the drawing timer's
// steps on the drawing threads). Each round is a pupil whose report this
// run has not fetched yet (the documents' download stamps are cleared
// between rounds, so that the report comes from the server as it does the
// first time a teacher opens it), the pupils taken in turn.
//
// Each round's time is printed with the machine's load average beside it,
// and at the end the median and the worst of the rounds against the goal,
// which every round must meet, the first click of the run included.
//
// Goal: under 150 ms from the click to the last box drawn, every click.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_main_window.h"
#include "app/wiring.h"
#include "core/builtin_secrets.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/temp_folder.h"
#include "files/connection_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/application.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "server/list_downloads.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "program_loop.h"
#include "ratio.h"
#include "support/report_server.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace {

constexpr const char* kTutor = "hwright";
constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";
constexpr const char* kAccount = "brookfield";

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 150;

// The sample school's server, its form tutor signed in and the main window
// standing, as after the start-up.
struct Program {
  core_test::TempFolder data;
  reportserver::ReportServer server;
  bool ready = false;
  std::string why;

  Program() {
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = data.path() / "certificates";
    if (!server.Start(options, &why)) return;
    why = bench::StartSignedIn(server, data.path(), kAccount, kTutor, kTutorPassword);
    if (!why.empty()) return;
    RunLoopUntil([] { return ReportDrawn(); }, 30000);
    ready = core::StudentArrayCount >= 2;
    if (!ready) why = "fewer than two pupils listed";
  }

  // Every box of the report on screen drawn, none still on a thread.
  static bool ReportDrawn() {
    if (writing::WriterBoxList.empty()) return false;
    return std::all_of(writing::WriterBoxList.begin(), writing::WriterBoxList.end(), [](const writing::WriterBox& b) {
      return b.canvas == 0 || (b.drawn != 0 && b.busy.load() == 0);
    });
  }

  template <class Done>
  static bool RunLoopUntil(Done done, int limitMs) {
    return bench::RunLoopUntil(done, limitMs);
  }

  // The canvas y of the middle of the row of student index i.
  static int RowY(int i) {
    using namespace mainwindow::ids;
    const int header = plat::GadgetWidth(kStudentListCanvas) < kStudentNarrowWidth ? kStudentHeaderHeightNarrow
                                                                                  : kStudentHeaderHeight;
    return header + kStudentRowHeight * i + kStudentRowHeight / 2;
  }

  // The next pupil in turn that is not the one on screen, as a pupil whose
  // report this run has not fetched yet.
  int NextRow() {
    static int turn = 0;
    int row = 0;
    do {
      row = turn++ % core::StudentArrayCount;
    } while (core::StudentArray[static_cast<std::size_t>(row)].id == core::CurrentStudentId);
    for (auto& [key, document] : core::DocumentMap) document.downloadStamp = 0;
    server.ClearRequests();
    return row;
  }

  // The teacher moves to the row and clicks it; the loop runs until the
  // pupil's report is drawn. False when it was not within 30 s.
  bool ChooseRow(int row) {
    using mainwindow::ids::kStudentListCanvas;
    using plat::test::MouseAction;
    const std::int32_t id = core::StudentArray[static_cast<std::size_t>(row)].id;
    const int y = RowY(row);
    for (MouseAction action : {MouseAction::kMove, MouseAction::kLeftDown, MouseAction::kLeftUp})
      if (!plat::test::CanvasMouse(kStudentListCanvas, action, 60, y)) return false;
    return RunLoopUntil([id] { return core::CurrentStudentId == id && writing::LastLoadedStudentId == id && ReportDrawn(); },
                        30000);
  }
};

Program& TheProgram() {
  static Program program;
  return program;
}

// Every round's time from the click to the last box drawn, in milliseconds.
std::vector<double> RoundTimes;

// The requests the program sent and the text boxes it drew in a round.
int RequestsOfTheRound(const Program& program) { return static_cast<int>(program.server.Requests().size()); }
int TextBoxesShown() {
  return static_cast<int>(std::count_if(writing::WriterBoxList.begin(), writing::WriterBoxList.end(),
                                        [](const writing::WriterBox& b) { return b.canvas != 0 && !b.text.empty(); }));
}

// One round: a click on the next pupil.

void BM_ChoosePupilUntilDrawn(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.ready) {
    state.SkipWithError(("the program could not be started: " + program.why).c_str());
    return;
  }
  double requests = 0;
  double boxes = 0;
  for (auto _ : state) {
    const int row = program.NextRow();
    const Clock::time_point start = Clock::now();
    const bool drawn = program.ChooseRow(row);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!drawn) {
      state.SkipWithError("the report was not drawn within 30 s");
      return;
    }
    RoundTimes.push_back(seconds * 1000.0);
    // What the round asked the server for.
    std::string sent;
    for (const reportserver::LoggedRequest& request : program.server.Requests()) sent += " " + request.command;
    std::printf("round %zu: %.1f ms, pupil %d, requests:%s (load average %s)\n", RoundTimes.size(), seconds * 1000.0,
                row + 1, sent.c_str(), bench::LoadAverage().c_str());
    requests += RequestsOfTheRound(program);
    boxes += TextBoxesShown();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["requests"] = requests / n;
  state.counters["text_boxes"] = boxes / n;
}
BENCHMARK(BM_ChoosePupilUntilDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application application(argc, argv);
  if (const int failed = bench::RunChecked(argc, argv); failed != 0) return failed;
  if (RoundTimes.empty()) return 0;
  std::vector<double> sorted = RoundTimes;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  std::printf("GOAL click to last box drawn, every click: median %.1f ms of %zu rounds, first %.1f ms, worst %.1f ms "
              "(goal at most %.0f ms each): %s\n",
              median, n, RoundTimes.front(), sorted.back(), kGoalMs, sorted.back() <= kGoalMs ? "met" : "NOT met");
  return 0;
}
