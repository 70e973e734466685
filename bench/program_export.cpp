// The program's own export of a year group, as the teacher waits for it:
// Backups > Report as PDF > all listed pupils (the menu's command, chosen
// through the platform's test driver in the program as WireProgram joins it,
// its questions answered as they come up), for a made school of 300 pupils
// whose reports run to two pages each (a heading and eleven subjects of
// about 100 words; the local report server's MakeYearGroup). The school is
// served by the local report server over TLS on loopback and the program is
// signed in to it as the school's administrator, so every pupil's report is
// downloaded ('downloaddocument') during the run as it is when a teacher
// exports. Before every timed export of ours the reports' download stamps
// are cleared, so that each one downloads every pupil's report again as a
// teacher's first export of the session does; the server's log shows the
// requests it answered, and a run that did not download every report is
// not counted. One untimed export comes first, as soffice is started once
// before its runs: it writes the offline copies of the downloaded texts, as
// a computer the teacher has worked on holds them. Two runs: one PDF file per pupil, and one combined file with
// a bookmark per pupil; each on 1, 2 and all drawing threads and on the
// program's default (the threads the program's settings give the output:
// threaded drawing on, RenderThreads n; "all" is every processor this
// process may run on, so `taskset -c 2,3` makes it 2; the default is what
// a new teacher's settings give on this computer). At the default the same
// export runs once more from memory, right after the downloaded one: what
// the downloads cost. The time runs from the menu choice to the end of the
// command. The server runs in this process; the real times are compared.
//
// The reference, in the same run: LibreOffice (Debian's soffice) converting
// the same number of two-page documents to PDF: for each pupil a flat ODF
// text document (.fodt) holding the same report texts under the same
// headings in Arial 10 on A4, the texts taken from the same server records.
//  - Per pupil on n threads: n soffice processes side by side, each with a
//    profile of its own (soffice runs one instance per profile) and an equal
//    share of the 300 files, converted in as few calls as soffice takes (it
//    converts no more than about 250 files a call: two calls of 150 on one
//    process, one call each on two or more). One call per file would charge
//    LibreOffice its start-up 300 times, which no one converting a year group
//    would do; the start-ups that are left are part of the wait. Each profile
//    is made (and soffice started once) before the timing, so its first-start
//    set-up is not counted.
//  - Combined: one soffice call converting one document that holds the 300
//    reports, each starting on a new page. LibreOffice lays one document out
//    in one process, so more processes cannot help it; it is timed once per
//    round and stands beside each of our thread counts.
// A reference that cannot run (no soffice, or its warm-up conversion
// failing) fails the benchmark before any timing: a FAILED line with the
// reason and exit 1, as does a round in which LibreOffice's conversion
// failed; only --no-reference times the program's exports alone. A run of
// ours that fails fails the benchmark the same way, at once: a message of
// the program's that is no question of the export (it is closed, so the
// command ends), a file not written, a report not downloaded, or an export
// still running after 15 minutes.
//
// Rounds (three unless --rounds=N says otherwise): in each, every run of
// ours is followed at once by LibreOffice's run of the same kind, so that
// both meet the same load on a shared machine; each line shows the two
// times, their ratio and the load average. At the end RATIO lines give the
// medians of the rounds' ratios against their goals: ours / LibreOffice
// (at most 0.20 per pupil and 0.50 combined on 2 cores), downloaded / from
// memory (at most 1.15), each thread count against the next smaller one
// where this machine has the cores to draw on more (more threads never
// slower: at most 1.00; a count above the cores draws on all of them, as
// the all-cores run does, and gets no verdict), one thread against all (on 6
// or more cores at least 2.5) and the default against the fastest (within
// 5 %; only where the two draw on different numbers of cores). Everything is written under one temporary folder, removed at the
// end with the local server's data folder.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/run_main_window.h"
#include "app/wiring.h"
#include "core/builtin_secrets.h"
#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/temp_folder.h"
#include "editor/output_commands.h"
#include "files/connection_settings.h"
#include "files/offline_cache.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "layouts/page_output.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "pdf/pdf_writer.h"
#include "platform/application.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/school_lists.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "quiet_sign_in.h"
#include "support/protocol_values.h"
#include "support/report_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPupils = 300;
constexpr const char* kAdministrator = "brookfield";
constexpr const char* kAdministratorPassword = "Brookfield#Office1";

// The processors this process may run on.
int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, CPU_COUNT(&set));
}

// The run's own temporary folder.
const fs::path& RunFolder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("veltrano-bench-program-export-" + std::to_string(::getpid()));
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// A fresh empty folder under the run's folder.
fs::path EmptyFolder(const std::string& name) {
  const fs::path folder = RunFolder() / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

// Runs the command (no shell) with its output discarded; its exit status,
// or -1 when it could not start.
int RunQuietly(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lists of commands: the lists run side by side, the commands of each one
// after another.
using SofficeCalls = std::vector<std::vector<std::vector<std::string>>>;

// Runs the lists; true when every command succeeded.
bool RunSideBySide(const SofficeCalls& lists) {
  std::vector<std::thread> runs;
  std::vector<int> results(lists.size(), -1);
  for (std::size_t i = 0; i < lists.size(); ++i)
    runs.emplace_back([&, i] {
      results[i] = 0;
      for (const std::vector<std::string>& command : lists[i])
        if (RunQuietly(command) != 0) results[i] = -1;
    });
  for (std::thread& run : runs) run.join();
  return std::all_of(results.begin(), results.end(), [](int r) { return r == 0; });
}

// The pages of a PDF file as pdfinfo counts them; -1 without pdfinfo.
int PdfPages(const fs::path& file) {
  const std::string command = "pdfinfo '" + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  const std::size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

std::vector<fs::path> FilesIn(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// ---------------------------------------------------------------------------
// The program, signed in to the made school.

class SignedInProgram {
 public:
  SignedInProgram() {
    core::SetServerDataFolder(data_.path());
    core::Connection = core::ConnectionSettingsValues{};
    core::Connection.ProxyEnabled = 0;
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = data_.path() / "certificates";
    options.made_pupils = kPupils;
    std::string why;
    if (!server_.Start(options, &why)) {
      failure_ = "the local report server did not start: " + why;
      return;
    }
    core::Connection.ServerAddress = server_.BaseUrl();
    core::Connection.CaFile = server_.CaFile().string();
    core::ProxySettingsFile = data_.path() / "proxy.txt";
    core::Settings = core::PersonalSettings{};
    core::SettingsFilePath = data_.path() / "personal.txt";
    core::ProgramTitle = "Veltrano";
    core::ProgramVersion = "2025.0300";
    core::MainBrandActive = 1;
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
    server::GdprContactDate = core::MakeDate(2024, 9, 2);
    server::ListHooks() = server::ServerListHooks{};
    server_test::ClearSchoolLists();
    if (!bench::SignInQuietly(kAdministrator, kAdministrator, kAdministratorPassword)) {
      failure_ = "the made school could not be signed in to: " + server::LastServerError;
      return;
    }
    bench::UseAccountQuietly(kAdministrator, kAdministrator, data_.path() / "statements");
    core::Settings.OpenPdfAfterCreation = 0;
    fs::create_directories(core::StatementsFolder);
    // The main window as the program builds it, with the program's services.
    mainwindow::ClearLoopHandlers();
    mainwindow::WireProgram();
    pdf::PdfInitWriter();
    if (!mainwindow::BuildMainWindowForUser() || !mainwindow::FinishMainWindowStartUp()) {
      failure_ = "the main window could not be built";
      return;
    }
    // Every form's pupils in the list, and the first one chosen.
    plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, 0);
    RunWaitingEvents();
    if (core::StudentArrayCount != kPupils) {
      failure_ = "the pupil list shows " + std::to_string(core::StudentArrayCount) + " pupils, not " +
                 std::to_string(kPupils);
      return;
    }
    mainwindow::SelectStudentsByClick(core::StudentArray[0].id, false, false);
    mainwindow::LoadCurrentStudentDocument(false);
  }

  ~SignedInProgram() {
    // The offline copies still on their way are written before the data folder goes, as at the program's end.
    core::FinishOfflineCopies();
    plat::test::CancelRunLater();
    for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    mainwindow::ClearLoopHandlers();
    mainwindow::Services() = {};
    core::SelectionHooks = {};
    server::UiHooks() = server::ServerUiHooks{};
    server_.Stop();
  }

  const std::string& failure() const { return failure_; }
  const reportserver::ReportServer& server() const { return server_; }
  void ClearServerLog() { server_.ClearRequests(); }

  static void RunWaitingEvents() {
    for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
  }

  // Backups > Report as PDF > all listed, into the folder: per pupil or
  // combined. The files written.
  static std::vector<std::string> ExportAllListed(bool combined, const fs::path& folder) {
    unexpected_.clear();
    plat::test::AnswerNextPath(folder.string());
    answers_ = {{"Single PDF?", combined ? core::ids::kMessageYesButton : core::ids::kMessageNoButton},
                {"Change PDF filename?", core::ids::kMessageNoButton}};
    AnswerMessages();
    plat::test::ChooseMenuItem(mainwindow::ids::kBackupMenu, mainwindow::ids::kMenuPdfAllListed,
                               mainwindow::ids::kMainWindow);
    RunWaitingEvents();
    plat::test::CancelRunLater();
    plat::test::ClearRequesterAnswers();
    return mainwindow::LastPdfFiles;
  }

  // The first message of the last export that was no question of the
  // export's (a failure of ours, such as "Unable to save the PDF file!"):
  // its title and text; empty when none came.
  static const std::string& UnexpectedMessage() { return unexpected_; }

 private:
  struct Answer {
    std::string title;
    int button;
  };
  // Answers the program's questions by their titles as they come up (the
  // message window's own loop runs the driver's timer), every 5 ms. Any
  // other message is noted and closed with its Ok (or Cancel, or No), so
  // that the command ends and the run fails rather than waits for ever.
  static void AnswerMessages() {
    plat::test::RunLater(5, [] {
      const bool shown =
          plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow);
      if (shown && core::MessageNumberShown() != answered_) {
        const std::string& title = core::WindowBannerTable[core::ids::kRequesterWindow].caption;
        answered_ = core::MessageNumberShown();
        int button = 0;
        for (const Answer& answer : answers_)
          if (answer.title == title) button = answer.button;
        if (button == 0) {
          if (unexpected_.empty()) {
            std::string text = core::MessageTextShown();
            for (char& c : text)
              if (static_cast<unsigned char>(c) < 32) c = ' ';  // the title and line breaks
            unexpected_ = "\"" + title + "\": " + text;
          }
          for (const int way : {core::ids::kMessageOkButton, core::ids::kMessageCancelButton,
                                core::ids::kMessageNoButton})
            if (button == 0 && plat::IsGadget(way) && !plat::IsGadgetHidden(way)) button = way;
        }
        if (button != 0) plat::test::ClickGadget(button);
        else plat::test::CloseWindowBox(core::ids::kRequesterWindow);
      }
      AnswerMessages();
    });
  }

  static inline std::vector<Answer> answers_;
  static inline std::uint64_t answered_ = 0;
  static inline std::string unexpected_;
  core_test::TempFolder data_;
  reportserver::ReportServer server_;
  std::string failure_;
};

std::unique_ptr<SignedInProgram>& Program() {
  static std::unique_ptr<SignedInProgram> program;
  return program;
}

void UseThreads(int threads) {
  layouts::OutputDrawingThreads = 0;  // the settings decide, as in the program
  core::Settings.RenderThreadedEnabled = 1;
  core::Settings.RenderThreadCount = threads;
}

// The thread count a new teacher's settings give the output on this
// computer (the start-up's defaults).
int DefaultThreads() {
  const core::PersonalSettings kept = core::Settings;
  core::AssignSettingDefaults(plat::ProcessorCount());
  const int threads = core::Settings.RenderThreadCount;
  core::Settings = kept;
  return threads;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One timed export of ours: its real time, or a negative time (with the
// reason printed) when it wrote the wrong files or did not download every
// report it was meant to.
struct OursRun {
  std::string failure;  // why the run is not counted; empty when it is
  double seconds = -1;
  std::size_t downloads = 0;  // 'downloaddocument' requests the server answered during the run
  std::size_t requests = 0;   // every request it answered
  int pages = 0;
};

// The longest one export of ours may take before the benchmark fails: an
// export that waits for something that never comes ends the run instead of
// holding it for ever.
constexpr int kExportMinutes = 15;
std::atomic<long long> ExportDeadline{0};  // steady-clock milliseconds; 0 while no export runs

long long SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Watches the exports from a thread of its own: one past its deadline
// fails the benchmark at once (its folders are removed; the command itself
// cannot be stopped).
void StartExportWatch() {
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const long long deadline = ExportDeadline.load();
      if (deadline == 0 || SteadyMilliseconds() < deadline) continue;
      std::printf("FAILED an export of ours did not end within %d minutes\n", kExportMinutes);
      std::fflush(stdout);
      std::error_code ignored;
      fs::remove_all(RunFolder(), ignored);
      std::_Exit(1);
    }
  }).detach();
}

// `download`: every report comes from the server, as on a teacher's first
// export of the session (the download stamps cleared); otherwise from
// memory, as fetched by the run before.
OursRun ExportOnce(SignedInProgram& program, bool combined, int threads, bool download, bool countPages) {
  UseThreads(threads);
  const fs::path folder = EmptyFolder(combined ? "ours-combined" : "ours-per-pupil");
  if (download) {
    for (auto& [key, document] : core::DocumentMap) document.downloadStamp = 0;
  }
  program.ClearServerLog();
  const auto start = std::chrono::steady_clock::now();
  ExportDeadline = SteadyMilliseconds() + kExportMinutes * 60'000LL;
  const std::vector<std::string> files = SignedInProgram::ExportAllListed(combined, folder);
  ExportDeadline = 0;
  OursRun run;
  const double seconds = SecondsSince(start);
  run.requests = program.server().Requests().size();
  run.downloads = program.server().RequestsFor("downloaddocument").size();
  const std::size_t expected = combined ? 1 : kPupils;
  if (!SignedInProgram::UnexpectedMessage().empty()) {
    run.failure = "the program said " + SignedInProgram::UnexpectedMessage();
    return run;
  }
  if (files.size() != expected) {
    run.failure = std::to_string(files.size()) + " files written, " + std::to_string(expected) + " expected";
    return run;
  }
  for (const std::string& file : files) {
    std::error_code error;
    if (fs::file_size(file, error) == 0 || error) {
      run.failure = "the file " + file + " was not written";
      return run;
    }
  }
  // Each pupil once, and the pupil shown again at the end.
  if (download && run.downloads < static_cast<std::size_t>(kPupils)) {
    run.failure = "only " + std::to_string(run.downloads) + " of " + std::to_string(kPupils) + " reports downloaded";
    return run;
  }
  if (countPages) {
    if (combined) {
      run.pages = PdfPages(files.front());
    } else {
      for (const std::string& file : files) run.pages += PdfPages(file);
    }
  }
  run.seconds = seconds;
  return run;
}

// ---------------------------------------------------------------------------
// The reference: LibreOffice.

std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::string Decoded(const reportserver::Json& value) {
  return reportserver::DecodeServerValue(value.get<std::string>()).value_or("");
}

// The body of one pupil's report: the school, the pupil and period, then each
// subject's heading and report text (placeholders filled in as the program
// fills them for a boy or a girl).
struct ReferenceReports {
  std::vector<std::string> bodies;  // one per pupil, in id order
};

ReferenceReports MakeReferenceReports(const reportserver::ReportServer& server) {
  using reportserver::Json;
  std::map<long long, std::string> subjects;
  for (const Json& subject : server.Records("subjects")) subjects[subject["id"].get<long long>()] = subject["name"];
  std::map<long long, std::vector<const Json*>> texts;
  const std::vector<Json> paragraphs = server.Records("paragraphs");
  for (const Json& p : paragraphs) texts[p["student_id"].get<long long>()].push_back(&p);
  ReferenceReports reports;
  for (const Json& student : server.Records("students")) {
    const std::string forename = Decoded(student["knownas"]);
    const bool girl = student["gender"] == 1;
    std::string body = "<text:p text:style-name=\"Title\">Brookfield Community School</text:p>\n";
    body += "<text:p text:style-name=\"Name\">" + XmlText(forename + " " + Decoded(student["surname"])) +
            "</text:p>\n<text:p text:style-name=\"Name\">Summer report 2025</text:p>\n";
    for (const Json* p : texts[student["id"].get<long long>()]) {
      std::string text = Decoded((*p)["body"]);
      ReplaceAll(text, "[forename]", forename);
      ReplaceAll(text, "[he/she]", girl ? "she" : "he");
      ReplaceAll(text, "[He/She]", girl ? "She" : "He");
      ReplaceAll(text, "[his/her]", girl ? "her" : "his");
      body += "<text:p text:style-name=\"Subject\">" + XmlText(subjects[(*p)["subject_id"].get<long long>()]) +
              "</text:p>\n<text:p text:style-name=\"Report\">" + XmlText(text) + "</text:p>\n";
    }
    reports.bodies.push_back(std::move(body));
  }
  return reports;
}

// A flat ODF text document: A4, Arial 10 for the texts, 11 bold for the
// subjects; each report starts on a page of its own.
std::string FlatOdfDocument(const std::vector<std::string>& bodies) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
      "<office:font-face-decls><style:font-face style:name=\"Arial\" svg:font-family=\"Arial\"/>"
      "</office:font-face-decls>\n"
      "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
      "style:font-name=\"Arial\" fo:font-size=\"10pt\"/></style:default-style></office:styles>\n"
      "<office:automatic-styles>\n"
      "<style:page-layout style:name=\"A4\"><style:page-layout-properties fo:page-width=\"21cm\" "
      "fo:page-height=\"29.7cm\" fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" fo:margin-left=\"1.5cm\" "
      "fo:margin-right=\"1.5cm\"/></style:page-layout>\n"
      "<style:style style:name=\"Title\" style:family=\"paragraph\" style:master-page-name=\"Report\">"
      "<style:paragraph-properties fo:break-before=\"page\" fo:text-align=\"center\" fo:margin-bottom=\"0.3cm\"/>"
      "<style:text-properties fo:font-size=\"16pt\" fo:font-weight=\"bold\"/></style:style>\n"
      "<style:style style:name=\"Name\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"center\" fo:margin-bottom=\"0.2cm\"/><style:text-properties fo:font-size=\"12pt\"/>"
      "</style:style>\n"
      "<style:style style:name=\"Subject\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:margin-top=\"0.4cm\" fo:margin-bottom=\"0.1cm\" fo:keep-with-next=\"always\"/><style:text-properties "
      "fo:font-size=\"11pt\" fo:font-weight=\"bold\"/></style:style>\n"
      "<style:style style:name=\"Report\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"justify\" fo:line-height=\"130%\"/></style:style>\n"
      "</office:automatic-styles>\n"
      "<office:master-styles><style:master-page style:name=\"Report\" style:page-layout-name=\"A4\"/>"
      "</office:master-styles>\n"
      "<office:body><office:text>\n";
  for (const std::string& body : bodies) document += body;
  document += "</office:text></office:body></office:document>\n";
  return document;
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// The documents and the soffice profiles, made once before the timing.
struct LibreOffice {
  std::string failure;  // why the reference is skipped
  std::vector<fs::path> perPupil;
  fs::path combined;
  int pagesPerDocument = 0;
  int profiles = 0;

  static std::string Profile(int i) { return "-env:UserInstallation=file://" + (RunFolder() / ("lo-profile-" + std::to_string(i))).string(); }

  static std::vector<std::string> Convert(int profile, const fs::path& outdir, const std::vector<fs::path>& files) {
    std::vector<std::string> command = {"soffice", Profile(profile), "--headless", "--norestore",
                                        "--convert-to", "pdf", "--outdir", outdir.string()};
    for (const fs::path& file : files) command.push_back(file.string());
    return command;
  }

  // The calls converting the files, one after another with the profile:
  // soffice converts no more than about 250 files a call (it drops the rest
  // and still exits with 0), so a share of more than 200 takes several calls
  // of equal size.
  static std::vector<std::vector<std::string>> ConvertInCalls(int profile, const fs::path& outdir,
                                                              const std::vector<fs::path>& files) {
    constexpr std::size_t kMostPerCall = 200;
    const std::size_t calls = (files.size() + kMostPerCall - 1) / kMostPerCall;
    std::vector<std::vector<std::string>> commands;
    for (std::size_t c = 0; c < calls; ++c) {
      const std::size_t from = files.size() * c / calls;
      const std::size_t to = files.size() * (c + 1) / calls;
      commands.push_back(Convert(profile, outdir, std::vector<fs::path>(files.begin() + static_cast<std::ptrdiff_t>(from),
                                                                        files.begin() + static_cast<std::ptrdiff_t>(to))));
    }
    return commands;
  }

  void Prepare(const reportserver::ReportServer& server, int maxProcesses) {
    if (RunQuietly({"soffice", "--version"}) != 0) {
      failure = "LibreOffice (soffice) is not installed: the reference is skipped "
                "(apt-get install libreoffice-writer-nogui)";
      return;
    }
    const ReferenceReports reports = MakeReferenceReports(server);
    const fs::path sources = EmptyFolder("lo-documents");
    for (std::size_t i = 0; i < reports.bodies.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "pupil%03zu.fodt", i + 1);
      perPupil.push_back(sources / name);
      WriteText(perPupil.back(), FlatOdfDocument({reports.bodies[i]}));
    }
    combined = EmptyFolder("lo-combined-document") / "year-group.fodt";
    WriteText(combined, FlatOdfDocument(reports.bodies));
    // Each profile made and soffice started once, untimed; the first
    // document's pages counted.
    SofficeCalls warmUps;
    const fs::path warm = EmptyFolder("lo-warm-up");
    for (int i = 0; i < maxProcesses; ++i) warmUps.push_back({Convert(i, warm / std::to_string(i), {perPupil.front()})});
    if (!RunSideBySide(warmUps)) {
      failure = "soffice could not convert a document";
      return;
    }
    profiles = maxProcesses;
    pagesPerDocument = PdfPages(warm / "0" / "pupil001.pdf");
  }
};

LibreOffice& Reference() {
  static LibreOffice reference;
  return reference;
}

// LibreOffice's per-pupil conversion on `processes` processes, or the
// combined document on one: its real time, negative when a call failed or
// files are missing.
double LibreOfficeOnce(bool combined, int processes) {
  const LibreOffice& lo = Reference();
  const fs::path out = EmptyFolder(combined ? "lo-combined" : "lo-per-pupil");
  SofficeCalls calls;
  if (combined) {
    calls.push_back({LibreOffice::Convert(0, out, {lo.combined})});
  } else {
    for (int p = 0; p < processes; ++p) {
      std::vector<fs::path> share;
      for (std::size_t i = static_cast<std::size_t>(p); i < lo.perPupil.size(); i += static_cast<std::size_t>(processes))
        share.push_back(lo.perPupil[i]);
      calls.push_back(LibreOffice::ConvertInCalls(p, out, share));
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const bool converted = RunSideBySide(calls);
  const double seconds = SecondsSince(start);
  const std::size_t written = FilesIn(out, ".pdf").size();
  const std::size_t expected = combined ? 1 : lo.perPupil.size();
  if (!converted || written != expected) {
    std::printf("  ! soffice wrote %zu of %zu files\n", written, expected);
    return -1;
  }
  return seconds;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figures of every round, by name.
std::map<std::string, std::vector<double>> Figures;

void Note(const std::string& name, double value) {
  if (value > 0) Figures[name].push_back(value);
}

// Prints the median of a ratio's rounds and each round's, against its goal
// (goal <= 0: none).
void PrintRatio(const std::string& name, double goal) {
  const auto found = Figures.find(name);
  if (found == Figures.end()) return;
  std::string each;
  for (const double r : found->second) {
    char text[16];
    std::snprintf(text, sizeof text, " %.2f", r);
    each += text;
  }
  const double median = Median(found->second);
  if (goal > 0) {
    std::printf("RATIO %s = %.2f (rounds:%s) goal at most %.2f: %s\n", name.c_str(), median, each.c_str(), goal,
                median <= goal ? "met" : "NOT met");
  } else {
    std::printf("RATIO %s = %.2f (rounds:%s)\n", name.c_str(), median, each.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application application(argc, argv);
  // --rounds=N; for a look at one case: --threads=N (that count only),
  // --kind=PerPupil or --kind=Combined, --no-reference.
  int rounds = 3;
  int onlyThreads = 0;
  std::string onlyKind;
  bool withReference = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with("--rounds=")) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (arg.starts_with("--threads=")) onlyThreads = std::max(1, std::atoi(argv[i] + 10));
    if (arg.starts_with("--kind=")) onlyKind = std::string(arg.substr(7));
    if (arg == "--no-reference") withReference = false;
  }
  const int all = AvailableCores();
  const int defaults = DefaultThreads();
  // 1, 2, every processor and the program's default, each once.
  std::vector<int> counts = {1, 2, all, defaults};
  if (onlyThreads > 0) counts = {onlyThreads};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  // A failure of ours: the reason, the folders removed, exit 1.
  const auto fail = [](const std::string& reason) {
    std::printf("FAILED %s\n", reason.c_str());
    std::fflush(stdout);
    Program().reset();
    std::error_code ignored;
    fs::remove_all(RunFolder(), ignored);
    return 1;
  };
  StartExportWatch();
  Program() = std::make_unique<SignedInProgram>();
  SignedInProgram& program = *Program();
  if (!program.failure().empty()) return fail("the program could not be set up: " + program.failure());
  if (withReference) {
    Reference().Prepare(program.server(), all);
  } else {
    Reference().failure = "the reference is left out (--no-reference)";
  }
  const bool reference = Reference().failure.empty();
  if (!reference && withReference) return fail("the reference could not run: " + Reference().failure);
  if (!reference) std::printf("%s\n", Reference().failure.c_str());
  int referenceFailures = 0;
  std::printf("cores available: %d; the program's default threads: %d; load average at the start: %s\n", all,
              defaults, LoadAverage().c_str());
  // The output draws on no more threads than there are cores: runs asked
  // for more are the all-cores run over again, and their ratio against it
  // is noise, so no verdict is given on it.
  for (const int threads : counts) {
    if (threads > all)
      std::printf("(%d threads draw on %d here, as the %d-thread run does: no verdict on their ratio)\n", threads,
                  all, all);
  }
  std::printf("every timed export of ours downloads each pupil's report (stamps cleared; the server's count shown)\n");
  std::fflush(stdout);

  // One export before the timing, as soffice is started once before its
  // runs: the offline copies of the texts it downloads are written then, as
  // on a computer the teacher has worked on before, so that no timed run
  // pays for writing 3,300 files the first time.
  if (const OursRun first = ExportOnce(program, false, defaults, true, false); !first.failure.empty())
    return fail("the export before the timing: " + first.failure);
  core::FinishOfflineCopies();

  const auto name = [&](int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads") + (threads == defaults ? " (default)" : "");
  };
  const auto key = [&](const char* kind, int threads) { return std::string(kind) + "_" + std::to_string(threads); };
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n", round);
    for (const bool combined : {false, true}) {
      const char* kind = combined ? "Combined" : "PerPupil";
      if (!onlyKind.empty() && onlyKind != kind) continue;
      for (const int threads : counts) {
        // Ours, then LibreOffice at once, so that both meet the same load.
        const OursRun ours = ExportOnce(program, combined, threads, true, round == 1);
        if (!ours.failure.empty()) return fail(std::string(kind) + " on " + name(threads) + ": " + ours.failure);
        const int processes = combined ? 1 : std::min(threads, all);
        const double lo = reference ? LibreOfficeOnce(combined, processes) : -1;
        if (reference && lo <= 0) ++referenceFailures;
        std::printf("  %-8s %-20s ours %7.3f s (%zu downloads, %zu requests%s)", kind, name(threads).c_str(),
                    ours.seconds, ours.downloads, ours.requests,
                    round == 1 ? (", " + std::to_string(ours.pages) + " pages").c_str() : "");
        if (lo > 0) {
          std::printf("  LibreOffice %d process%s %7.3f s  ratio %.2f", processes, processes == 1 ? "" : "es", lo,
                      ours.seconds / lo);
        }
        std::printf("  load %s\n", LoadAverage().c_str());
        std::fflush(stdout);
        Note(key(kind, threads), ours.seconds);
        if (ours.seconds > 0 && lo > 0) Note(std::string(kind) + " " + name(threads) + " / LibreOffice", ours.seconds / lo);
        if (threads == defaults) {
          // The same export again from memory: what downloading costs.
          const OursRun memory = ExportOnce(program, combined, threads, false, false);
          if (!memory.failure.empty())
            return fail(std::string(kind) + " on " + name(threads) + " from memory: " + memory.failure);
          std::printf("  %-8s %-20s from memory %7.3f s (%zu downloads)  downloaded / from memory %.2f  load %s\n",
                      kind, name(threads).c_str(), memory.seconds, memory.downloads, ours.seconds / memory.seconds,
                      LoadAverage().c_str());
          if (ours.seconds > 0 && memory.seconds > 0)
            Note(std::string(kind) + " downloaded / from memory", ours.seconds / memory.seconds);
        }
      }
      // The thread sweep of the round.
      const auto time = [&](int threads) {
        const auto found = Figures.find(key(kind, threads));
        return found == Figures.end() || found->second.size() < static_cast<std::size_t>(round) ? -1.0
                                                                                                 : found->second.back();
      };
      double fastest = -1;
      int fastestThreads = 0;
      for (const int threads : counts) {
        if (time(threads) > 0 && (fastest < 0 || time(threads) < fastest)) {
          fastest = time(threads);
          fastestThreads = threads;
        }
      }
      // Only where this machine has the cores to draw on more threads.
      for (std::size_t i = 1; i < counts.size(); ++i) {
        if (time(counts[i]) > 0 && time(counts[i - 1]) > 0 && std::min(counts[i - 1], all) < std::min(counts[i], all))
          Note(std::string(kind) + " " + name(counts[i]) + " / " + name(counts[i - 1]), time(counts[i]) / time(counts[i - 1]));
      }
      if (all > 2 && time(all) > 0 && time(1) > 0) Note(std::string(kind) + " 1 thread / " + name(all), time(1) / time(all));
      // The default against the fastest only where they draw on different
      // numbers of cores here (else the same run twice).
      if (time(defaults) > 0 && fastest > 0 && std::min(defaults, all) != std::min(fastestThreads, all))
        Note(std::string(kind) + " default / fastest", time(defaults) / fastest);
    }
  }

  std::printf("\nmedians of %d rounds (load average at the end: %s)\n", rounds, LoadAverage().c_str());
  for (const bool combined : {false, true}) {
    const char* kind = combined ? "Combined" : "PerPupil";
    if (!onlyKind.empty() && onlyKind != kind) continue;
    for (const int threads : counts) {
      const std::vector<double>& times = Figures[key(kind, threads)];
      std::printf("TIME %s %s: %.3f s\n", kind, name(threads).c_str(), Median(times));
    }
    for (const int threads : counts) {
      // The goals are set on 2 cores: per pupil 0.20, combined 0.50.
      PrintRatio(std::string(kind) + " " + name(threads) + " / LibreOffice",
                 all == 2 && threads == 2 ? (combined ? 0.50 : 0.20) : 0);
    }
    PrintRatio(std::string(kind) + " downloaded / from memory", 1.15);
    for (std::size_t i = 1; i < counts.size(); ++i)
      PrintRatio(std::string(kind) + " " + name(counts[i]) + " / " + name(counts[i - 1]), 1.00);
    // On 6 or more cores every thread at least 2.5 times as fast as one.
    if (all > 2) PrintRatio(std::string(kind) + " 1 thread / " + name(all), 0);
    if (all >= 6) std::printf("  (goal: 1 thread / %d threads at least 2.50)\n", all);
    PrintRatio(std::string(kind) + " default / fastest", 1.05);
  }
  Program().reset();
  std::error_code ignored;
  fs::remove_all(RunFolder(), ignored);
  if (referenceFailures > 0) {
    std::printf("FAILED LibreOffice's conversion failed in %d run%s: those rounds have no ratio\n", referenceFailures,
                referenceFailures == 1 ? "" : "s");
    return 1;
  }
  return 0;
}
