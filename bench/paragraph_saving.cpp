// Saving report texts: 300 changed paragraphs saved to the local report
// server by SaveParagraphsToServer (restore copies, the requests on the
// transport the program chooses, the replies applied, the stack written),
// beside a bare HTTPS client (libcurl, one kept connection, the certificate
// checked against the test authority) sending the same 300 'saveparagraph'
// bodies to the same server and, with the same durability as ours, appending
// one line per confirmed text to a file and flushing it to disk; and 5000
// snapshots pushed into a full undo list, beside a reference that follows
// the two sorts per push literally. Each RATIO line is ours / reference,
// round by round in the same run (twelve rounds unless told otherwise). The
// texts are the same in every round: only our first round makes their 300
// restore copies, later rounds find them made. Our connections opened per
// round are counted (new_connections: 0 while the kept one serves). The load average and the processors the
// run may use are printed first (`taskset -c 2,3` chooses them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/builtin_secrets.h"
#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/temp_folder.h"
#include "curl_reference.h"
#include "files/connection_settings.h"
#include "platform/application.h"
#include "ratio.h"
#include "server/list_downloads.h"
#include "server/login.h"
#include "server/paragraph_saving.h"
#include "server/remembered_accounts.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "quiet_sign_in.h"
#include "support/report_server.h"
#include "writing/text_journals.h"

namespace {

constexpr int kStudents = 30;
constexpr int kSubjects = 10;  // 300 paragraphs
constexpr std::int32_t kReport = 2;

// The sample school's server with its administrator signed in.
struct SignedIn {
  core_test::TempFolder data;
  reportserver::ReportServer server;
  bool ready = false;

  SignedIn() {
    core::SetServerDataFolder(data.path());
    core::Connection = core::ConnectionSettingsValues{};
    core::Connection.ProxyEnabled = 0;
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = data.path() / "certificates";
    if (!server.Start(options)) return;
    core::Connection.ServerAddress = server.BaseUrl();
    core::Connection.CaFile = server.CaFile().string();
    core::ProxySettingsFile = data.path() / "proxy.txt";
    core::Settings = core::PersonalSettings{};
    core::SettingsFilePath = data.path() / "personal.txt";
    core::ProgramTitle = "Veltrano";
    core::ProgramVersion = "2025.0300";
    core::MainBrandActive = 1;
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
    ready = bench::SignInQuietly("brookfield", "brookfield", "Brookfield#Office1");
    core::SetUpAccountFolders("brookfield", "brookfield");
    core::CurrentReportId = kReport;
    server::SavingHooks() = {};
    server::SavingHooks().askParagraphConflict = [](std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                                    const std::string&) { return int(server::kDecideLater); };
  }

  // The server as seeded, without the paragraphs of the last run.
  void ClearParagraphs() {
    server.Mutate([](reportserver::School& school) { school.List("paragraphs").clear(); });
    core::ParagraphMap.clear();
  }
};

SignedIn& Session() {
  static SignedIn session;
  return session;
}

std::string TextOf(int student, int subject) {
  return "Report text of student " + std::to_string(student) + " in subject " + std::to_string(subject) +
         ": a steady term with good progress, careful work and a cheerful manner in every lesson.";
}

void QueueAll() {
  core::PendingSaveList.Clear();
  for (int student = 1; student <= kStudents; ++student) {
    for (int subject = 1; subject <= kSubjects; ++subject) {
      core::PendingSaveRecord entry;
      entry.report = kReport;
      entry.student = student;
      entry.subject = subject;
      entry.user = core::CurrentUserId;
      entry.document = 30 + student;
      entry.state = 2;
      entry.words = 20;
      entry.text = TextOf(student, subject);
      core::PendingSaveList.Add(entry);
    }
  }
}

void SaveOurs() { server::SaveParagraphsToServer(core::LoginUsername, core::LoginPassword, false); }

// The body of the request that saves one paragraph, as the program writes it.
std::string SaveBody(int student, int subject) {
  const std::string text = TextOf(student, subject);
  server::RequestMembers members;
  members["newcheck"] = server::NumberText(core::TextChecksum(text));
  members["body"] = core::EncodeServerValue(text);
  members["report"] = server::NumberText(kReport);
  members["state"] = "2";
  members["assessment"] = "0";
  members["assesstext"] = "";
  members["words"] = "20";
  members["scaler"] = "0";
  members["grade"] = "";
  members["document"] = server::NumberText(30 + student);
  members["subject"] = server::NumberText(subject);
  members["student"] = server::NumberText(student);
  members["oldcheck"] = "0";
  return server::RequestBodyText(server::CredentialBody(core::LoginUsername, core::LoginPassword, members));
}

void BM_Save300Paragraphs(benchmark::State& state) {
  SignedIn& session = Session();
  if (!session.ready) {
    state.SkipWithError("the local report server could not be signed in to");
    return;
  }
  double left = 0;
  double saved = 0;
  double connections = 0;
  for (auto _ : state) {
    session.ClearParagraphs();
    QueueAll();
    const std::size_t connectionsBefore = session.server.ConnectionsUsed();
    const auto t0 = std::chrono::steady_clock::now();
    SaveOurs();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    connections += static_cast<double>(session.server.ConnectionsUsed() - connectionsBefore);
    left += static_cast<double>(core::PendingSaveList.size());
    saved += static_cast<double>(session.server.Records("paragraphs").size());
  }
  state.counters["new_connections"] = connections / static_cast<double>(state.iterations());
  state.counters["left_unsent"] = left;
  state.counters["saved"] = saved / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Save300Paragraphs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same 300 bodies, made before the clock starts, sent by the bare
// client on its kept connection; each reply only has to arrive.
void BM_Save300ParagraphsBareCurl(benchmark::State& state) {
  SignedIn& session = Session();
  if (!session.ready) {
    state.SkipWithError("the local report server could not be signed in to");
    return;
  }
  std::vector<std::string> bodies;
  for (int student = 1; student <= kStudents; ++student)
    for (int subject = 1; subject <= kSubjects; ++subject) bodies.push_back(SaveBody(student, subject));
  bench::BareHttpsClient client(session.server.BaseUrl(), session.server.CaFile().string());
  const std::filesystem::path journal = session.data.path() / "confirmed.txt";
  double saved = 0;
  for (auto _ : state) {
    session.ClearParagraphs();
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
      state.SkipWithError("the file of confirmed texts could not be made");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    int confirmed = 0;
    for (const std::string& body : bodies) {
      benchmark::DoNotOptimize(client.Post("saveparagraph", body).size());
      const std::string line = "left " + std::to_string(++confirmed) + "\r\n";
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::fdatasync(fd) != 0) {
        state.SkipWithError("the file of confirmed texts could not be written");
        break;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ::close(fd);
    saved += static_cast<double>(session.server.Records("paragraphs").size());
  }
  state.counters["connections"] = static_cast<double>(client.Connections());
  state.counters["saved"] = saved / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Save300ParagraphsBareCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- Undo list ---------------------------------------------------------------

constexpr int kPushes = 5000;

std::string SnapshotText(int i) { return "Snapshot text number " + std::to_string(i) + " of a report paragraph."; }

void FillUndoList() {
  writing::UndoList = {};
  writing::RedoList = {};
  core::CurrentReportId = kReport;
  for (int i = 0; i <= static_cast<int>(writing::SnapshotLimit); ++i)
    writing::PushUndoSnapshot(1 + i % 30, 1 + i % 10, SnapshotText(-i), i, false);
}

// The push as the two sorts per push describe it, on a plain vector.
struct ReferenceSnapshot {
  std::string sortKey;
  std::int32_t report, student, subject, cursor;
  std::string text;
};

void ReferencePush(std::vector<ReferenceSnapshot>& list, std::int64_t& counter, std::int32_t student,
                   std::int32_t subject, const std::string& text, std::int32_t cursor) {
  const auto ascending = [](const ReferenceSnapshot& a, const ReferenceSnapshot& b) { return a.sortKey < b.sortKey; };
  if (list.size() > writing::SnapshotLimit) {
    std::sort(list.begin(), list.end(), ascending);
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - writing::SnapshotLimit));
  }
  std::sort(list.begin(), list.end(), [](const ReferenceSnapshot& a, const ReferenceSnapshot& b) {
    return a.sortKey > b.sortKey;
  });
  for (const ReferenceSnapshot& s : list) {
    if (s.report == kReport && s.student == student && s.subject == subject) {
      if (s.text == text) return;
      break;
    }
  }
  list.push_back({writing::SnapshotSortKey(1734200000, ++counter), kReport, student, subject, cursor, text});
}

void BM_Push5000Snapshots(benchmark::State& state) {
  for (auto _ : state) {
    FillUndoList();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPushes; ++i) writing::PushUndoSnapshot(1 + i % 30, 1 + i % 10, SnapshotText(i), i, true);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["held"] = static_cast<double>(writing::UndoList.entries.size());
}
BENCHMARK(BM_Push5000Snapshots)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Push5000SnapshotsLiterally(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<ReferenceSnapshot> list;
    std::int64_t counter = 0;
    for (int i = 0; i <= static_cast<int>(writing::SnapshotLimit); ++i)
      ReferencePush(list, counter, 1 + i % 30, 1 + i % 10, SnapshotText(-i), i);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPushes; ++i) ReferencePush(list, counter, 1 + i % 30, 1 + i % 10, SnapshotText(i), i);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_Push5000SnapshotsLiterally)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The program always runs with its application object: without one the
  // platform's HTTP client cannot start and the requests would move on to
  // the fallback transport.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  std::printf("load average: %s; processors this run may use: %d\n", load.c_str(), processors);
  plat::Application application(argc, argv);
  // Twelve rounds unless told otherwise: a round of the saves waits on the
  // disk, which a shared machine's load makes noisy, and the median of more
  // rounds holds still.
  std::vector<char*> arguments(argv, argv + argc);
  static char rounds[] = "--benchmark_repetitions=12";
  if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_repetitions");
      }))
    arguments.push_back(rounds);
  argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  argv = arguments.data();
  return bench::RunWithRatios(argc, argv,
                              {{"BM_Save300Paragraphs", "BM_Save300ParagraphsBareCurl"},
                               {"BM_Push5000Snapshots", "BM_Push5000SnapshotsLiterally"}});
}
