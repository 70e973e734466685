#pragma once
// A colleague's copy of the program, as it ships (the built `veltrano`
// file), on a computer of her own: its own data folder and a virtual X
// display of its own (Xvfb), signed in from the command line against the
// local report server, and driven by real pointer and key events
// (xdotool), as she would. The server's log is the witness of what it did.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_folder.h"
#include "support/command_output.h"
#include "support/report_server.h"
#include "support/spawned_child.h"
#include "support/virtual_display.h"

namespace editor_test {

class ShippedColleague {
 public:
  // Its files under `folder`.
  ShippedColleague(const reportserver::ReportServer& server, std::filesystem::path folder)
      : server_(server), root_(std::move(folder)) {}
  ~ShippedColleague() {
    program_.reset();  // before the display it shows on
    display_.reset();
  }

  // Why the copy cannot run here (a tool or the program missing); empty
  // when it can.
  static std::string Missing() {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (reportserver::CommandOutput(std::string("command -v ") + tool).empty())
        return std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
    if (!std::filesystem::exists(Program())) return Program().string() + " is not built";
    return {};
  }

  // Starts the display and the copy signed in as `login`; returns once its
  // main window is up and it has asked for the report of `firstPupil`, the
  // first of its list, which it opens as it starts. Empty, or what failed.
  std::string SignIn(const std::string& login, const std::string& password, long long firstPupil) {
    std::filesystem::create_directories(root_);
    int ready[2];
    if (::pipe(ready) != 0) return "no pipe for Xvfb";
    display_ = std::make_unique<reportserver::SpawnedChild>(reportserver::XvfbArguments(ready[1], "1500x1200x24"),
                                                            std::vector<std::string>{}, root_ / "xvfb.log");
    ::close(ready[1]);
    const std::string number = reportserver::ReadDisplayNumber(ready[0]);
    if (number.empty()) return "Xvfb named no display" + Logs();
    display_name_ = ":" + number;
    const std::filesystem::path data = root_ / "data";
    const std::filesystem::path account = data / "veltrano" / server_.AccountCode() / login;
    std::filesystem::create_directories(account);
    std::filesystem::create_directories(root_ / "home");
    mainwindow_test::WriteBytes(data / "veltrano/proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + server_.BaseUrl() +
                                                                 "\r\nCaFile = " + server_.CaFile().string() + "\r\n");
    mainwindow_test::WriteBytes(account / "personal.txt",
                                "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
    const std::size_t asked = DocumentRequests(firstPupil);
    const mode_t mask = ::umask(022);
    // No session bus: the bus library would fork a launcher from one of the
    // program's threads.
    program_ = std::make_unique<reportserver::SpawnedChild>(
        std::vector<std::string>{Program().string(), "-path", data.string(), "-licence", server_.AccountCode(),
                                 "-username", login, "-password", password},
        std::vector<std::string>{"DISPLAY=" + display_name_, "QT_QPA_PLATFORM=xcb",
                                 "HOME=" + (root_ / "home").string(),
                                 "XDG_CONFIG_HOME=" + (root_ / "home/.config").string(),
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-session-bus").string()},
        root_ / "program.log");
    ::umask(mask);
    if (!program_->started()) return "the program did not start" + Logs();
    if (!Await([&] { return !(main_ = WindowNamed("Logged in as")).empty(); }, 120))
      return Ended("its main window");
    if (!Await([&] { return DocumentRequests(firstPupil) > asked; }, 60)) return Ended("the first pupil's report");
    const std::string geometry = XDo("getwindowgeometry --shell " + main_);
    left_ = ShellNumber(geometry, "X");
    top_ = ShellNumber(geometry, "Y");
    return {};
  }

  // A click on the pupil's row (`listed` rows from the top of the pupil
  // list) puts the caret in her report's first text; the text is typed
  // there and the toolbar's Save clicked. Returns once the program has
  // asked for her report and taken the keyboard. Empty, or what failed.
  std::string TypeAndSave(int listed, long long pupil, const std::string& text) {
    const std::size_t asked = DocumentRequests(pupil);
    ClickAt(kPupilX, kFirstPupilY + kPupilRowHeight * listed);
    std::string focused;
    if (!Await([&] { return (focused = XDo("getwindowfocus -f 2>/dev/null")) == main_ + "\n"; }, 20))
      return Ended("the keyboard (it goes to " + focused + ")");
    if (!Await([&] { return DocumentRequests(pupil) > asked; }, 30)) return Ended("the pupil's report");
    XDo("type --delay 20 '" + text + "'");
    ClickAt(kSaveX, kToolbarY);
    return {};
  }

  // The copy's logs, for a failure's message.
  std::string Logs() const {
    std::string all;
    for (const char* name : {"program.log", "xvfb.log"}) {
      const std::filesystem::path file = root_ / name;
      if (!std::filesystem::exists(file)) continue;
      std::string text = mainwindow_test::ReadBytes(file);
      if (text.size() > 8000) text = "..." + text.substr(text.size() - 8000);
      all += std::string("\n--- ") + name + " ---\n" + text;
    }
    return all;
  }

 private:
  static std::filesystem::path Program() { return std::filesystem::path(VELTRANO_BINARY_DIR) / "src/veltrano"; }
  // The main window's points from its top left corner: the pupil list's
  // rows and the toolbar's Save.
  static constexpr int kPupilX = 90;
  static constexpr int kFirstPupilY = 205;
  static constexpr int kPupilRowHeight = 27;
  static constexpr int kSaveX = 230;
  static constexpr int kToolbarY = 32;

  static int ShellNumber(const std::string& lines, const std::string& name) {
    const std::size_t at = lines.find(name + "=");
    return at == std::string::npos ? 0 : std::atoi(lines.c_str() + at + name.size() + 1);
  }
  std::size_t DocumentRequests(long long pupil) const {
    std::size_t count = 0;
    for (const reportserver::LoggedRequest& request : server_.RequestsFor("downloaddocument")) {
      const reportserver::Json student = request.body.value("student", reportserver::Json());
      if (student == reportserver::Json(std::to_string(pupil)) || student == reportserver::Json(pupil)) ++count;
    }
    return count;
  }
  // Waits until `done` holds or the program has ended, up to `seconds`.
  bool Await(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (!program_->Running() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  std::string Ended(const std::string& what) {
    return (program_->Running() ? "waited in vain for " : "the program " + program_->how() + " before ") + what +
           Logs();
  }
  void ClickAt(int x, int y) const {
    XDo("mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y) + " click 1");
  }
  std::string XDo(const std::string& arguments) const {
    return reportserver::CommandOutput("DISPLAY=" + display_name_ + " xdotool " + arguments);
  }
  // The first visible window whose title matches `name`.
  std::string WindowNamed(const std::string& name) const {
    return reportserver::FirstWindowNumber(XDo("search --onlyvisible --name '" + name + "' 2>/dev/null"));
  }

  const reportserver::ReportServer& server_;
  std::filesystem::path root_;
  std::unique_ptr<reportserver::SpawnedChild> display_;
  std::unique_ptr<reportserver::SpawnedChild> program_;
  std::string display_name_;
  std::string main_;
  int left_ = 0;
  int top_ = 0;
};

}  // namespace editor_test
