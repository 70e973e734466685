// Opening Admin > Images as the administrator waits for it: the sample
// school's administrator, signed in to the local report server with the
// program as it is joined together (WireProgram, the main window built as
// the start-up builds it), chooses Images in the Admin menu (through the
// platform's test driver); the time runs from the menu choice to the moment
// the list holds every one of the school's images, the program's own main
// loop running in between (events, idle work, the drawing timer). The
// school has 200 images more than the sample's 3, and the server answers
// each image download 100 ms late (its Delay fault), as a slow school
// server does. Before each round the pictures made and their local copies
// are thrown away, so that none of the 203 is held here: a fresh data
// folder, as on a teacher's first opening on a new computer.
//
// The reference, in the same round: a bare libcurl client (curl_reference.h)
// downloading one image from the same server ('downloadimage'), which takes
// the server's 100 ms and the transfer. The list must not wait for any
// picture: the goal is a filled list in at most half the time of one
// picture's download, in every round (GOAL line, the worst round against
// its own reference). After the rounds one more opening is followed until
// every row gives its picture's size, the pictures fetched one at a time
// after the list showed; its time is printed beside 203 times the
// reference's download.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "admin/ids.h"
#include "admin/images_window.h"
#include "app/run_main_window.h"
#include "app/wiring.h"
#include "core/builtin_secrets.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/temp_folder.h"
#include "curl_reference.h"
#include "files/connection_settings.h"
#include "layouts/image_store.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/application.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "program_loop.h"
#include "ratio.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "support/report_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kAdmin = "brookfield";
constexpr const char* kAdminPassword = "Brookfield#Office1";
constexpr const char* kAccount = "brookfield";
constexpr int kAddedImages = 200;
constexpr int kDelayMs = 100;
constexpr double kGoal = 0.5;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A small picture of its own for each image, as PNG or JPEG in Base64.
std::string MadeGraphic(int n) {
  const int picture = plat::CreateImage(plat::kNewImage, 24 + n % 17, 16 + n % 13, 24,
                                        plat::RGB(40 + n % 200, 90, 200 - n % 150));
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::Box(4, 4, 10, 8, plat::RGB(250, 240, 30));
    plat::StopDrawing();
  }
  std::string graphic = layouts::EncodeSmallestImage(picture);
  plat::FreeImage(picture);
  return graphic;
}

// The sample school with 200 images more, its administrator signed in and
// the main window standing, as after the start-up.
struct Program {
  core_test::TempFolder data;
  reportserver::ReportServer server;
  bool ready = false;
  std::string why;
  std::int32_t someImage = 0;

  Program() {
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = data.path() / "certificates";
    if (!server.Start(options, &why)) return;
    for (int n = 1; n <= kAddedImages; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "Picture %03d", n);
      const long long id = server.AddRecord(
          "images", {{"name", name}, {"imagetype_id", n % 4}, {"graphic", MadeGraphic(n)}, {"user_id", 1},
                     {"resizex", 0}, {"resizey", 0}, {"offsetx", 0}, {"offsety", 0}});
      if (id <= 0) {
        why = "an image could not be added: " + server.LastError();
        return;
      }
      someImage = static_cast<std::int32_t>(id);
    }
    server.AddFault("downloadimage", reportserver::Fault::Delay(kDelayMs).Always());
    why = bench::StartSignedIn(server, data.path(), kAccount, kAdmin, kAdminPassword);
    if (!why.empty()) return;
    RunLoopFor(500);
    ready = ListedImages() == kAddedImages + 3;
    if (!ready) why = "the school's image list holds " + std::to_string(ListedImages()) + " images";
  }

  static int ListedImages() {
    int n = 0;
    while (n < core::ImageTableSize && core::ImageTable[static_cast<std::size_t>(n)].id != 0) ++n;
    return n;
  }

  template <class Done>
  static bool RunLoopUntil(Done done, int limitMs) {
    return bench::RunLoopUntil(done, limitMs);
  }
  static void RunLoopFor(int ms) {
    RunLoopUntil([] { return false; }, ms);
  }

  // No picture held: the window closed, the fetching ended, every picture
  // made thrown away and the local copies removed.
  void Forget() {
    using admin::ids::kImagesWindow;
    if (plat::IsWindow(kImagesWindow) && !plat::IsWindowHidden(kImagesWindow)) {
      plat::test::CloseWindowBox(kImagesWindow);
      RunLoopFor(20);
    }
    admin::EndListedPictures();
    for (core::ImageRecord& image : core::ImageTable) {
      if (image.id == 0) break;
      if (layouts::IsValidPicture(image.picture)) plat::FreeImage(image.picture);
      image.picture = 0;
    }
    std::error_code ignored;
    fs::remove_all(server::ImagesFolder, ignored);
    server.ClearRequests();
  }

  // The menu's Images until the list holds every image; its time in ms, or
  // a negative time when it did not within 60 s.
  double OpenImages() {
    const Clock::time_point start = Clock::now();
    if (!plat::test::ChooseMenuItem(mainwindow::ids::kAdminMenu, mainwindow::ids::kMenuImages,
                                    mainwindow::ids::kMainWindow))
      return -1;
    const bool filled = RunLoopUntil(
        [] {
          return plat::IsWindow(admin::ids::kImagesWindow) && !plat::IsWindowHidden(admin::ids::kImagesWindow) &&
                 plat::IsGadget(admin::ids::kImagesList) &&
                 plat::CountGadgetItems(admin::ids::kImagesList) == kAddedImages + 3;
        },
        60000);
    return filled ? MillisecondsSince(start) : -1;
  }

  // The reference: one image downloaded by a bare client; its time in ms,
  // or a negative time when no picture came.
  double DownloadOneImage() {
    // One client for every round, its connection kept, as the program keeps its own.
    static bench::BareHttpsClient client(server.BaseUrl(), server.CaFile().string());
    const std::string body = server::RequestBodyText(
        server::CredentialBody(kAdmin, kAdminPassword, {{"image", server::NumberText(someImage)}}));
    const Clock::time_point start = Clock::now();
    const std::string& reply = client.Post("downloadimage", body);
    const double ms = MillisecondsSince(start);
    return reply.find("\"graphic\"") == std::string::npos ? -1 : ms;
  }
};

Program& TheProgram() {
  static Program program;
  return program;
}

std::vector<double> OursMs;
std::vector<double> ReferenceMs;

void BM_ImagesListFilled(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.ready) {
    state.SkipWithError(("the program could not be started: " + program.why).c_str());
    return;
  }
  for (auto _ : state) {
    program.Forget();
    const double reference = program.DownloadOneImage();
    if (reference <= 0) {
      state.SkipWithError("the reference could not download an image from the server");
      return;
    }
    const std::size_t downloadsBefore = program.server.RequestsFor("downloadimage").size();
    const double ours = program.OpenImages();
    if (ours <= 0) {
      state.SkipWithError("the list was not filled within 60 s");
      return;
    }
    const std::size_t downloads = program.server.RequestsFor("downloadimage").size() - downloadsBefore;
    state.SetIterationTime(ours / 1000.0);
    OursMs.push_back(ours);
    ReferenceMs.push_back(reference);
    std::printf("round %zu: list filled %.1f ms, one image downloaded by libcurl %.1f ms, ratio %.3f "
                "(%zu downloads answered meanwhile; load average %s)\n",
                OursMs.size(), ours, reference, ours / reference, downloads, bench::LoadAverage().c_str());
  }
}
BENCHMARK(BM_ImagesListFilled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One more opening, followed until every row gives its size.
void EverySizeShown(Program& program) {
  program.Forget();
  const Clock::time_point start = Clock::now();
  if (program.OpenImages() <= 0) return;
  const bool done = Program::RunLoopUntil([] { return !admin::ListedPicturesFetching(); }, 120000);
  const double ms = MillisecondsSince(start);
  int sized = 0;
  for (int row = 0; row < plat::CountGadgetItems(admin::ids::kImagesList); ++row)
    if (plat::GetGadgetItemText(admin::ids::kImagesList, row, 2) != admin::kNotDownloadedText) ++sized;
  std::printf("every size shown: %s after %.0f ms, %d of %d rows sized, %zu downloads (203 downloads of the "
              "reference's median one after another: %.0f ms)\n",
              done ? "done" : "NOT done", ms, sized, kAddedImages + 3,
              program.server.RequestsFor("downloadimage").size(),
              (kAddedImages + 3) * ReferenceMs[ReferenceMs.size() / 2]);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application application(argc, argv);
  if (const int failed = bench::RunChecked(argc, argv); failed != 0) return failed;
  if (OursMs.empty()) return 0;
  std::vector<double> ratios;
  std::string each;
  for (std::size_t i = 0; i < OursMs.size(); ++i) {
    ratios.push_back(OursMs[i] / ReferenceMs[i]);
    char text[16];
    std::snprintf(text, sizeof text, " %.3f", ratios.back());
    each += text;
  }
  const double worst = *std::max_element(ratios.begin(), ratios.end());
  std::printf("RATIO list filled / one image downloaded by libcurl = %.3f (median of %zu rounds:%s)\n", Median(ratios),
              ratios.size(), each.c_str());
  std::printf("TIME list filled: median %.1f ms, worst %.1f ms; one image downloaded: median %.1f ms\n",
              Median(OursMs), *std::max_element(OursMs.begin(), OursMs.end()), Median(ReferenceMs));
  std::printf("GOAL list filled / one image downloaded at most %.2f in every round: worst %.3f: %s\n", kGoal, worst,
              worst <= kGoal ? "met" : "NOT met");
  EverySizeShown(TheProgram());
  std::fflush(stdout);
  return 0;
}
