// The program as it ships, the built `veltrano` file, run as a teacher runs
// it: under a virtual X display (Xvfb), against the local report server,
// signed in from the command line as the tutor of 7A, and driven by real
// pointer and key events (xdotool). Backups > Report as PDF > All listed
// pupils writes one PDF file for the form into the folder typed into the
// folder chooser, which poppler's pdfinfo then reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_folder.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/report_server.h"

namespace {

namespace fs = std::filesystem;
using reportserver::CommandOutput;
using Clock = std::chrono::steady_clock;

const fs::path kProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";
// The Backups button of the main toolbar, from the main window's top left
// corner (the toolbar's layout is the same on every start).
constexpr int kBackupsX = 421;
constexpr int kBackupsY = 32;

bool HaveTool(const std::string& tool) { return !CommandOutput("command -v " + tool).empty(); }

// A child process with its own environment, its output going to a file;
// ended (killed when it will not end) with the object.
class Child {
 public:
  // The program is looked for on the PATH; a descriptor of this process
  // without FD_CLOEXEC stays open in the child.
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const fs::path& log) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& own : environment) replaced |= own.rfind(name + "=", 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      reportserver::AwaitOrKillChild(pid_);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Waits until `done` holds, up to `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// The value of a "name: value" line of pdfinfo; empty when there is none.
std::string Field(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
  return from == std::string::npos ? std::string() : info.substr(from, info.find('\n', from) - from);
}

// The number of a "NAME=number" line of xdotool's --shell output.
int ShellNumber(const std::string& lines, const std::string& name) {
  const std::size_t at = lines.find(name + "=");
  return at == std::string::npos ? 0 : std::atoi(lines.c_str() + at + name.size() + 1);
}

class ShippedProgram : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "pdfinfo", "qpdf"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    std::string error;
    ASSERT_TRUE(server_.Start(reportserver::SeedSchoolOptions(), &error)) << error;
    StartDisplay();
  }

  // Xvfb on the first free display; it names the display once it listens.
  void StartDisplay() {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    display_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]),
                                                                "-screen", "0", "1500x1200x24", "-nolisten", "tcp"},
                                       std::vector<std::string>{}, root_ / "xvfb.log");
    ::close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
      char buffer[16];
      const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ready[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
    display_name_ = ":" + number.substr(0, number.find('\n'));
  }

  // xdotool on the virtual display; what it prints.
  std::string XDo(const std::string& arguments) const {
    return CommandOutput("DISPLAY=" + display_name_ + " xdotool " + arguments);
  }
  // The first visible window whose title matches `name`; empty when none.
  std::string WindowNamed(const std::string& name) const {
    // xdotool may print a warning line of its own (a window property it
    // could not read) among the window numbers: only a number is a window.
    const std::string out = XDo("search --onlyvisible --name '" + name + "' 2>/dev/null");
    std::size_t from = 0;
    while (from < out.size()) {
      const std::size_t end = std::min(out.find('\n', from), out.size());
      const std::string line = out.substr(from, end - from);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
      from = end + 1;
    }
    return {};
  }

  reportserver::ReportServer server_;
  mainwindow_test::TempFolder root_;
  std::unique_ptr<Child> display_;
  std::string display_name_;
};

// The tutor of 7A exports her form as one PDF file: a run of pages per pupil,
// a bookmark each, in the folder she typed into the chooser; the file
// follows her file-creation mask.
TEST_F(ShippedProgram, Form7AExportedAsOnePdfThroughTheBackupsMenu) {
  const fs::path data = root_ / "data";
  const fs::path account = data / "veltrano/brookfield/hwright";
  const fs::path out = root_ / "out";
  fs::create_directories(account);
  fs::create_directories(out);
  fs::create_directories(root_ / "home");
  mainwindow_test::WriteBytes(data / "veltrano/proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + server_.BaseUrl() +
                                                               "\r\nCaFile = " + server_.CaFile().string() + "\r\n");
  mainwindow_test::WriteBytes(account / "personal.txt",
                              "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");

  const mode_t mask = ::umask(022);
  Child program({kProgram.string(), "-path", data.string(), "-licence", "brookfield", "-username", "hwright",
                 "-password", "Bl\xC3\xA5" "b\xC3\xA6r-7A"},
                // No session bus: without one, the bus library would fork a
                // launcher from one of the program's threads, and a child of a
                // process with other threads can hang before it runs anything.
                {"DISPLAY=" + display_name_, "QT_QPA_PLATFORM=xcb", "HOME=" + (root_ / "home").string(),
                 "XDG_CONFIG_HOME=" + (root_ / "home/.config").string(),
                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-session-bus").string()},
                root_ / "program.log");
  ::umask(mask);
  ASSERT_TRUE(program.started());
  const auto log = [&] { return mainwindow_test::ReadBytes(root_ / "program.log"); };

  std::string main;
  ASSERT_TRUE(WaitFor([&] { return !(main = WindowNamed("Logged in as")).empty(); }, 120)) << log();
  // The log-in went through the HTTP module installed with the program
  // (lib/veltrano beside its folder, as `cmake --install` lays it out).
  const std::string maps = mainwindow_test::ReadBytes("/proc/" + std::to_string(program.pid()) + "/maps");
  EXPECT_NE(maps.find(fs::canonical(fs::path(VELTRANO_BINARY_DIR) / "lib/veltrano/libveltrano-http.so").string()),
            std::string::npos)
      << maps;
  // The pupil list and the first report are drawn before the teacher acts.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const std::string geometry = XDo("getwindowgeometry --shell " + main);
  const int left = ShellNumber(geometry, "X");
  const int top = ShellNumber(geometry, "Y");

  // Backups, then Report as PDF > All listed pupils with the keys; a
  // program too busy to take them gets its menus closed and a second try.
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    if (attempt > 0) XDo("key Escape Escape Escape");
    XDo("mousemove " + std::to_string(left + kBackupsX) + " " + std::to_string(top + kBackupsY) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    XDo("key Down Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XDo("key Right");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XDo("key Down Return");
    // "Single PDF?" in the program's message window.
    asked = WaitFor([&] { return !WindowNamed("^veltrano$").empty(); }, 20);
  }
  ASSERT_TRUE(asked) << log();
  // Yes is its default button.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  XDo("key Return");
  // The folder chooser takes the folder typed into it.
  ASSERT_TRUE(WaitFor([&] { return !WindowNamed("Find Directory").empty(); }, 30)) << log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  XDo("type --delay 20 '" + out.string() + "'");
  XDo("key Return");

  const fs::path file = out / "Summer report 2025.pdf";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(file); }, 180)) << log();

  const std::string info = CommandOutput("pdfinfo '" + file.string() + "'");
  EXPECT_EQ(Field(info, "Producer"), "Veltrano PDF writer 1.0") << info;
  EXPECT_EQ(Field(info, "Pages"), "24") << info;  // eight pupils, three pages each
  EXPECT_NE(Field(info, "Page size").find("(A4)"), std::string::npos) << info;
  // A bookmark for each pupil of 7A, in the list's order.
  const std::string outlines = CommandOutput("qpdf --json --json-key=outlines '" + file.string() + "'");
  std::size_t at = 0;
  for (const char* pupil : {"Chowdhury, Rahim", "Delacroix, Sasha", "Hartley, Amelia", "Kowalczyk, Isla",
                            "Lindgren, Freya", "Marchetti, Theo", "Nwosu, Oliver", "O'Donnell, Grace"}) {
    at = outlines.find(std::string("\"title\": \"") + pupil + "\"", at);
    ASSERT_NE(at, std::string::npos) << pupil << "\n" << outlines;
  }
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

}  // namespace
