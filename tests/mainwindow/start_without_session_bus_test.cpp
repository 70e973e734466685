// The program as it ships, started on a desktop whose environment names no
// session bus (DBUS_SESSION_BUS_ADDRESS unset, and no bus in the runtime
// folder), a first copy and then a second beside it: each shows its window
// within a bound instead of hanging in the toolkit's accessibility bridge.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_folder.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/virtual_display.h"

// A namespace of its own: the unity build puts the tests side by side.
namespace start_without_session_bus_test {

namespace fs = std::filesystem;
using reportserver::CommandOutput;

const fs::path kProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";

// Starts `arguments` with the environment `environment` only, its output in
// `log`; -1 when it could not start. A descriptor without FD_CLOEXEC stays
// open in it.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const fs::path& log) {
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment)
    if (!e.empty()) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ends the children it holds, last started first.
struct Children {
  std::vector<pid_t> pids;
  ~Children() {
    for (auto it = pids.rbegin(); it != pids.rend(); ++it) {
      ::kill(*it, SIGTERM);
      reportserver::AwaitOrKillChild(*it);
    }
  }
};

// "NAME=value" as this process has it; empty when it has none.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(name) + "=" + value : std::string();
}

// Whether the process shows a window on the display. xdotool may print a
// warning line of its own among the window numbers: only a number is one.
bool ShowsAWindow(const std::string& display, pid_t pid) {
  const std::string out = CommandOutput(display + " xdotool search --onlyvisible --pid " + std::to_string(pid));
  std::size_t from = 0;
  while (from < out.size()) {
    const std::size_t end = std::min(out.find('\n', from), out.size());
    const std::string line = out.substr(from, end - from);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return true;
    from = end + 1;
  }
  return false;
}

TEST(StartWithoutSessionBus, EachCopyShowsItsWindow) {
  const std::string tools = CommandOutput("command -v Xvfb; command -v xdotool");
  if (tools.find("Xvfb") == std::string::npos || tools.find("xdotool") == std::string::npos)
    GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh installs them)";
  ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
  mainwindow_test::TempFolder root;
  Children children;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  children.pids.push_back(Spawn(reportserver::XvfbArguments(ready[1], "1280x1024x24"), {Variable("PATH")},
                                root / "xvfb.log"));
  ::close(ready[1]);
  const std::string number = reportserver::ReadDisplayNumber(ready[0]);
  if (number.empty()) GTEST_SKIP() << "no X server starts here (Xvfb named no display)";
  const std::string display = "DISPLAY=:" + number;
  fs::create_directories(root / "home");
  fs::create_directories(root / "runtime");
  ::chmod((root / "runtime").c_str(), 0700);
  // Only what a desktop session without a bus gives: no bus address at all.
  const std::vector<std::string> environment = {display,
                                                "QT_QPA_PLATFORM=xcb",
                                                Variable("PATH"),
                                                Variable("ASAN_OPTIONS"),
                                                Variable("UBSAN_OPTIONS"),
                                                "HOME=" + (root / "home").string(),
                                                "XDG_CONFIG_HOME=" + (root / "home/.config").string(),
                                                "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
  for (int copy = 1; copy <= 2; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy));
    const fs::path log = root / ("program" + std::to_string(copy) + ".log");
    const pid_t pid = Spawn({kProgram.string(), "-path", (root / "data").string()}, environment, log);
    ASSERT_GT(pid, 0);
    children.pids.push_back(pid);
    // Its window, drawn on the display: found by the process that shows it.
    constexpr auto kBound = std::chrono::seconds(60);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!ShowsAWindow(display, pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(ShowsAWindow(display, pid)) << "waited 60 s for a window of the program's copy " << copy
                                            << "; its output:\n"
                                            << mainwindow_test::ReadBytes(log);
  }
}

}  // namespace start_without_session_bus_test
