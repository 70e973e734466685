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
// The reference does the same work with plain tools, in the same run: the
// very requests the program sent for that pupil (their bodies taken from
// the server's log of the round) sent by a bare HTTPS client (libcurl, one
// kept connection, the certificate verified against the test authority)
// to the same server, then the texts of every box the program drew laid
// out and drawn with QTextLayout into images of the boxes' canvas sizes, on
// one thread. It leaves out what the program needs and a bare client does
// not (reading the replies into the school's lists, building the report's
// boxes, the frames and grids drawn beside the text, the list redrawn), so
// a ratio near 1 means the program adds next to nothing to the wire and the
// text drawing.
//
// Goal: under 150 ms from the click to the last box drawn.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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
#include "curl_reference.h"
#include "files/connection_settings.h"
#include "layouts/fonts.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/application.h"
#include "platform/event.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "qt_text_reference.h"
#include "ratio.h"
#include "server/list_downloads.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "quiet_sign_in.h"
#include "support/report_server.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace {

constexpr const char* kTutor = "hwright";
constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";
constexpr const char* kAccount = "brookfield";

using Clock = std::chrono::steady_clock;

// The sample school's server, its form tutor signed in and the main window
// standing, as after the start-up.
struct Program {
  core_test::TempFolder data;
  reportserver::ReportServer server;
  bool ready = false;
  std::string why;

  Program() {
    core::SetServerDataFolder(data.path());
    core::Connection = core::ConnectionSettingsValues{};
    core::Connection.ProxyEnabled = 0;
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = data.path() / "certificates";
    if (!server.Start(options, &why)) return;
    core::Connection.ServerAddress = server.BaseUrl();
    core::Connection.CaFile = server.CaFile().string();
    core::ProxySettingsFile = data.path() / "proxy.txt";
    // The defaults the start-up gives a new teacher on this computer.
    core::AssignSettingDefaults(plat::ProcessorCount());
    core::SettingsFilePath = data.path() / "personal.txt";
    core::ProgramTitle = "Veltrano";
    core::ProgramVersion = "2025.0300";
    core::MainBrandActive = 1;
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
    server::ServerChoice.store(0);

    // The log-in with quiet windows, as the tests sign in.
    if (!bench::SignInQuietly(kAccount, kTutor, kTutorPassword,
                              [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })) {
      why = "the log-in failed: " + server::LastServerError;
      return;
    }

    // The main window as the program builds it, with the program's services.
    bench::UseAccountQuietly(kAccount, kTutor, data.path() / "statements");
    std::filesystem::create_directories(core::StatementsFolder);
    mainwindow::ClearLoopHandlers();
    mainwindow::WireProgram();
    mainwindow::QuitRequested = 0;
    if (!mainwindow::BuildMainWindowForUser() || !mainwindow::FinishMainWindowStartUp()) {
      why = "the main window could not be built";
      return;
    }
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

  // The program's main loop (mainwindow::MainEventLoop's pass) until `done`
  // or the time limit.
  template <class Done>
  static bool RunLoopUntil(Done done, int limitMs) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
      if (Clock::now() - start > std::chrono::milliseconds(limitMs)) return false;
      const plat::Event event = plat::TakeEvent();
      if (!event) {
        mainwindow::DoIdleWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        mainwindow::DispatchEvent(event);
      }
    }
    return true;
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

// What the reference does for one pupil: the requests and the texts drawn.
struct SameWork {
  std::vector<std::pair<std::string, std::string>> requests;  // command, body
  struct Text {
    std::string text;
    int width = 0;
    int height = 0;
  };
  std::vector<Text> texts;
  double scale = 0.5;
};

SameWork WorkOfTheRound(const Program& program) {
  SameWork work;
  for (const reportserver::LoggedRequest& request : program.server.Requests())
    work.requests.emplace_back(request.command, request.raw_body);
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.canvas == 0 || box.text.empty()) continue;
    if (box.type == writing::BoxReportText) work.scale = box.scale;
    work.texts.push_back({box.text, plat::GadgetWidth(box.canvas), plat::GadgetHeight(box.canvas)});
  }
  return work;
}

void DoTheSameWork(bench::BareHttpsClient& client, const SameWork& work) {
  for (const auto& [command, body] : work.requests) benchmark::DoNotOptimize(client.Post(command, body).size());
  QFont font(QString::fromStdString(plat::FamilyForFace("Arial")));
  font.setPixelSize(
      std::max(1, static_cast<int>(std::lround(layouts::ScaledFontSize(layouts::kReportFontSlot, 0) * work.scale))));
  for (const SameWork::Text& text : work.texts)
    bench::DrawWithQtTextLayout(text.text, font, std::max(text.width - 8, 1), std::max(text.width, 1), 4);
}

// One round: a click on the next pupil, the program against its reference.
SameWork LastWork;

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
    std::fprintf(stderr, "TMARK %lld click\n", (long long)std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count());
    const bool drawn = program.ChooseRow(row);
    std::fprintf(stderr, "TMARK %lld drawn\n", (long long)std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!drawn) {
      state.SkipWithError("the report was not drawn within 30 s");
      return;
    }
    LastWork = WorkOfTheRound(program);
    requests += static_cast<double>(LastWork.requests.size());
    boxes += static_cast<double>(LastWork.texts.size());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["requests"] = requests / n;
  state.counters["text_boxes"] = boxes / n;
}
BENCHMARK(BM_ChoosePupilUntilDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ChoosePupilReference(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.ready) {
    state.SkipWithError(("the program could not be started: " + program.why).c_str());
    return;
  }
  if (LastWork.requests.empty()) {
    // The program's round has not run yet: one unmeasured choice shows the work.
    if (!program.ChooseRow(program.NextRow())) {
      state.SkipWithError("the report was not drawn within 30 s");
      return;
    }
    LastWork = WorkOfTheRound(program);
  }
  // One client for the whole run: its connection is made once and kept.
  static bench::BareHttpsClient client(program.server.BaseUrl(), program.server.CaFile().string());
  if (client.Connections() == 0) DoTheSameWork(client, LastWork);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DoTheSameWork(client, LastWork);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["connections"] = static_cast<double>(client.Connections());
  state.counters["requests"] = static_cast<double>(LastWork.requests.size());
}
BENCHMARK(BM_ChoosePupilReference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application application(argc, argv);
  return bench::RunWithRatios(argc, argv, {{"BM_ChoosePupilUntilDrawn", "BM_ChoosePupilReference"}});
}
