// The harness of the tests that run the program as it ships, the built
// `veltrano` file, under a virtual X display (Xvfb) with the local report
// server, driven by real pointer and key events (xdotool): the display, a
// window manager, the program signed in as the tutor of 7A, waits on what
// the program does that fail with its logs, and the desktop's own text box
// beside it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/temp_folder.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/protocol_values.h"
#include "support/report_server.h"
#include "support/school.h"
#include "support/spawned_child.h"
#include "support/virtual_display.h"

extern char** environ;

namespace desktop_test {

namespace fs = std::filesystem;
using reportserver::CommandOutput;
using Clock = std::chrono::steady_clock;

inline const fs::path kProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";
inline const fs::path kPlainTextBox = fs::path(VELTRANO_BINARY_DIR) / "tests/mainwindow/plain_text_box";
// The Backups and Save buttons of the main toolbar, from the main window's
// top left corner (the toolbar's layout is the same on every start).
constexpr int kBackupsX = 421;
constexpr int kSaveX = 230;
constexpr int kToolbarY = 32;
// The message window's buttons stand in a row along its bottom edge, the
// last (rightmost) one's middle kMessageLastButtonX from the window's left
// edge, each one kMessageButtonStep left of the next.
constexpr int kMessageLastButtonX = 707;
constexpr int kMessageButtonStep = 94;
constexpr int kMessageButtonsFromBottom = 17;
// The rows of the pupil list.
constexpr int kPupilX = 90;
constexpr int kFirstPupilY = 205;
constexpr int kPupilRowHeight = 27;
// The pupils of 7A in the list's order.
constexpr long long k7APupils[] = {4, 7, 1, 3, 5, 6, 2, 8};

inline bool HaveTool(const std::string& tool) { return !CommandOutput("command -v " + tool).empty(); }

using Child = reportserver::SpawnedChild;

// Waits until `done` holds, up to `seconds`, looking every `everyMs`.
inline bool WaitFor(const std::function<bool()>& done, int seconds, int everyMs = 200) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
  }
  return true;
}

// The value of a "name: value" line of pdfinfo; empty when there is none.
inline std::string Field(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
  return from == std::string::npos ? std::string() : info.substr(from, info.find('\n', from) - from);
}

// The number of a "NAME=number" line of xdotool's --shell output.
inline int ShellNumber(const std::string& lines, const std::string& name) {
  const std::size_t at = lines.find(name + "=");
  return at == std::string::npos ? 0 : std::atoi(lines.c_str() + at + name.size() + 1);
}

// Skips the test when one of the tools is missing.
#define SKIP_WITHOUT(...)                                                                             \
  for (const char* tool : {__VA_ARGS__})                                                              \
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)"

struct Point {
  int x = 0;
  int y = 0;
};

// A picture of the screen, as plain_text_box --grab writes it (PPM).
struct Screen {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB, row by row
  bool Read(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int depth = 0;
    if (!(in >> magic >> width >> height >> depth) || magic != "P6" || width <= 0 || height <= 0) return false;
    in.get();
    pixels = ppm.substr(static_cast<std::size_t>(in.tellg()));
    return pixels.size() >= std::size_t(width) * std::size_t(height) * 3;
  }
  bool Differs(const Screen& other, int x, int y) const {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return pixels.compare(at, 3, other.pixels, at, 3) != 0;
  }
};

// Where two pictures of the screen differ most: the band of rows around the
// row with the most changed pixels, and the changed columns in it.
struct Changed {
  int left = 0, right = -1, top = 0, bottom = -1;
};
inline Changed WhereChanged(const Screen& a, const Screen& b) {
  Changed c;
  if (a.width != b.width || a.height != b.height) return c;
  std::vector<int> perRow(std::size_t(a.height), 0);
  int most = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) perRow[std::size_t(y)] += a.Differs(b, x, y) ? 1 : 0;
    if (perRow[std::size_t(y)] > perRow[std::size_t(most)]) most = y;
  }
  if (perRow[std::size_t(most)] == 0) return c;
  c.top = c.bottom = most;
  while (c.top > 0 && perRow[std::size_t(c.top) - 1] > 0) --c.top;
  while (c.bottom + 1 < a.height && perRow[std::size_t(c.bottom) + 1] > 0) ++c.bottom;
  c.left = a.width;
  for (int y = c.top; y <= c.bottom; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.Differs(b, x, y)) {
        c.left = std::min(c.left, x);
        c.right = std::max(c.right, x);
      }
  return c;
}

class PlainTextBox;

class ShippedProgram : public testing::Test {
  friend class PlainTextBox;

 protected:
  void SetUp() override {
    SKIP_WITHOUT("Xvfb", "xdotool");
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    std::string error;
    ASSERT_TRUE(server_.Start(reportserver::SeedSchoolOptions(), &error)) << error;
    StartDisplay();
  }

  // Xvfb on the first free display (reportserver::XvfbArguments).
  void StartDisplay() {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    display_ = std::make_unique<Child>(reportserver::XvfbArguments(ready[1], "1500x1200x24"),
                                       std::vector<std::string>{}, root_ / "xvfb.log");
    ::close(ready[1]);
    const std::string number = reportserver::ReadDisplayNumber(ready[0]);
    if (number.empty()) GTEST_SKIP() << "no X server starts here (Xvfb named no display)";
    display_name_ = ":" + number;
  }

  // A window manager that activates each window it maps, as a teacher's
  // desktop does (openbox); returns once it manages the display.
  void StartWindowManager() {
    manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"},
                                       std::vector<std::string>{"DISPLAY=" + display_name_}, root_ / "openbox.log");
    ASSERT_TRUE(manager_->started());
    ASSERT_TRUE(WaitFor([&] { return XDo("get_desktop") == "0\n"; }, 20))
        << mainwindow_test::ReadBytes(root_ / "openbox.log");
  }

  // The program signed in from the command line as hwright, the tutor of 7A,
  // the school's server set and the first-run notices seen; returns once its
  // main window is up and drawn, its top left corner in left_ and top_.
  void StartProgram() {
    const fs::path data = root_ / "data";
    const fs::path account = data / "veltrano/brookfield/hwright";
    fs::create_directories(account);
    fs::create_directories(root_ / "home");
    mainwindow_test::WriteBytes(data / "veltrano/proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + server_.BaseUrl() +
                                                                 "\r\nCaFile = " + server_.CaFile().string() + "\r\n");
    mainwindow_test::WriteBytes(account / "personal.txt",
                                "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
    const mode_t mask = ::umask(022);
    program_ = std::make_unique<Child>(
        std::vector<std::string>{kProgram.string(), "-path", data.string(), "-licence", "brookfield", "-username",
                                 "hwright", "-password", "Bl\xC3\xA5" "b\xC3\xA6r-7A"},
        // No session bus: without one, the bus library would fork a launcher
        // from one of the program's threads, and a child of a process with
        // other threads can hang before it runs anything.
        std::vector<std::string>{"DISPLAY=" + display_name_, "QT_QPA_PLATFORM=xcb",
                                 "HOME=" + (root_ / "home").string(),
                                 "XDG_CONFIG_HOME=" + (root_ / "home/.config").string(),
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-session-bus").string()},
        root_ / "program.log");
    ::umask(mask);
    ASSERT_TRUE(program_->started());
    std::string main;
    ASSERT_TRUE(AwaitProgram("its main window", [&] { return !(main = WindowNamed("Logged in as")).empty(); }, 120));
    // The program opens the first pupil of the list as it starts: the
    // teacher acts once it has asked for the pupil's report.
    ASSERT_TRUE(AwaitProgram("the first pupil's report asked for", [&] { return DocumentAsked(k7APupils[0]); }, 60, 50));
    const std::string geometry = XDo("getwindowgeometry --shell " + main);
    left_ = ShellNumber(geometry, "X");
    top_ = ShellNumber(geometry, "Y");
    main_ = main;
  }

  // A fresh start for a table played again: the program ended, its data
  // folder gone, the report server started again with the seed school.
  void RestartServer() {
    program_.reset();
    fs::remove_all(root_ / "data");
    server_.Stop();
    std::string error;
    ASSERT_TRUE(server_.Start(reportserver::SeedSchoolOptions(), &error)) << error;
  }

  // The last part of each log the test's children write, for a failure's
  // message.
  std::string Logs() const {
    std::string all;
    for (const char* name : {"program.log", "box.log", "xvfb.log", "openbox.log"}) {
      const fs::path file = root_ / name;
      if (!fs::exists(file)) continue;
      std::string text = mainwindow_test::ReadBytes(file);
      if (text.size() > 8000) text = "..." + text.substr(text.size() - 8000);
      all += std::string("\n--- ") + name + " ---\n" + text;
    }
    return all;
  }

  // Waits until `done` holds, up to `seconds`, looking every `everyMs`; at
  // the bound, or as soon as the program has ended, the test fails saying
  // what it waited for (and what `instead` then tells), with the logs.
  bool AwaitProgram(const std::string& what, const std::function<bool()>& done, int seconds, int everyMs = 200,
                    const std::function<std::string()>& instead = {}) const {
    bool ended = false;
    if (WaitFor([&] { return done() || (ended = program_ != nullptr && !program_->Running()); }, seconds, everyMs) &&
        !ended)
      return true;
    ADD_FAILURE() << (ended ? "the program " + program_->how() + " while the test waited for "
                            : "waited " + std::to_string(seconds) + " s for ")
                  << what << (instead ? instead() : "") << Logs();
    return false;
  }

  // Whether the program has asked the server for the pupil's report in the
  // current period (it does so the first time the pupil is opened, and
  // holds the teacher's input while it waits for the answer).
  bool DocumentAsked(long long pupil) const {
    for (const reportserver::LoggedRequest& request : server_.RequestsFor("downloaddocument")) {
      const reportserver::Json student = request.body.value("student", reportserver::Json());
      if (student == reportserver::Json(std::to_string(pupil)) || student == reportserver::Json(pupil)) return true;
    }
    return false;
  }

  // A click on the pupil's row of the pupil list; returns once the program
  // has taken it (a pupil opened before is opened from memory, within the
  // click).
  bool OpenPupil(int listed, long long pupil) const {
    const bool asked = DocumentAsked(pupil);
    ClickAt(kPupilX, kFirstPupilY + kPupilRowHeight * listed);
    return AwaitOpened(pupil, asked);
  }
  // After a click on a pupil: the keyboard goes to the main window, and a
  // pupil not opened before (`asked` false) has had the report asked for.
  bool AwaitOpened(long long pupil, bool asked) const {
    return AwaitFocus(main_, "the main window") &&
           (asked || AwaitProgram("pupil " + std::to_string(pupil) + "'s report asked for",
                                  [&] { return DocumentAsked(pupil); }, 30, 50));
  }

  // Waits until the display's keyboard goes to `window` (a click asks for
  // it, the X server moves it a moment later).
  bool AwaitFocus(const std::string& window, const std::string& name) const {
    std::string focused;
    return AwaitProgram(
        "the keyboard to go to " + name + " (" + window + ")",
        [&] { return (focused = XDo("getwindowfocus -f 2>/dev/null")) == window + "\n"; }, 20, 50,
        [&] { return "; it goes to " + focused; });
  }

  // A picture of the whole screen.
  std::string GrabScreen() const {
    const fs::path file = root_ / "screen.ppm";
    fs::remove(file);
    CommandOutput("DISPLAY=" + display_name_ + " QT_QPA_PLATFORM=xcb '" + kPlainTextBox.string() + "' --grab '" +
                  file.string() + "' 2>/dev/null");
    return mainwindow_test::ReadBytes(file);
  }

  // The program's windows the screen shows.
  std::set<std::string> ShownWindows() const {
    std::set<std::string> windows;
    std::istringstream out(XDo("search --onlyvisible --pid " + std::to_string(program_->pid()) + " 2>/dev/null"));
    for (std::string line; std::getline(out, line);)
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) windows.insert(line);
    return windows;
  }

  // A click at a point of the main window.
  void ClickAt(int x, int y) const {
    XDo("mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y) + " click 1");
  }

  // xdotool on the virtual display; what it prints.
  std::string XDo(const std::string& arguments) const {
    return CommandOutput("DISPLAY=" + display_name_ + " xdotool " + arguments);
  }
  // The first visible window whose title matches `name`; empty when none.
  std::string WindowNamed(const std::string& name) const {
    return reportserver::FirstWindowNumber(XDo("search --onlyvisible --name '" + name + "' 2>/dev/null"));
  }

  reportserver::ReportServer server_;
  mainwindow_test::TempFolder root_;
  std::unique_ptr<Child> display_;
  std::string display_name_;
  std::unique_ptr<Child> manager_;  // ends before the display it manages
  std::string main_;                // the main window's X window number
  std::unique_ptr<Child> program_;  // ends before the display it shows on
  int left_ = 0;
  int top_ = 0;
};

// The desktop's own text box (tests/mainwindow/plain_text_box.cpp) on the
// test's display: the keys typed into it, its text and selection as it
// writes them after every change.
class PlainTextBox {
 public:
  PlainTextBox(const ShippedProgram& test, const fs::path& folder) : test_(test), state_(folder / "box.txt") {
    box_ = std::make_unique<Child>(
        std::vector<std::string>{kPlainTextBox.string(), state_.string(), std::to_string(kLeft),
                                 std::to_string(kTop)},
        std::vector<std::string>{"DISPLAY=" + test.display_name_, "QT_QPA_PLATFORM=xcb",
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-session-bus").string()},
        folder / "box.log");
  }
  bool Shown() const {
    return box_->started() && WaitFor([&] { return !test_.WindowNamed("^Plain text box$").empty(); }, 60) &&
           WaitFor([&] { return fs::exists(state_); }, 20);
  }
  // Focuses the box with a click in it.
  void Focus() const {
    test_.XDo("mousemove " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 100) + " click 1");
    test_.AwaitFocus(test_.WindowNamed("^Plain text box$"), "the desktop's text box");
  }
  // The box's state (as plain_text_box writes it) once it has taken every
  // key and click sent before: F5 pressed after them has been counted.
  std::string State() {
    test_.XDo("key F5");
    const std::string count = " " + std::to_string(++synced_) + "\n";
    std::string state;
    EXPECT_TRUE(WaitFor(
        [&] {
          state = mainwindow_test::ReadBytes(state_);
          const std::size_t line = state.find('\n');
          return line != std::string::npos && state.compare(state.rfind(' ', line), count.size(), count) == 0;
        },
        30))
        << state;
    return state;
  }
  static std::string TextOf(const std::string& state) {
    const std::size_t first = state.find('\n');
    const std::size_t second = first == std::string::npos ? first : state.find('\n', first + 1);
    return second == std::string::npos ? std::string() : state.substr(second + 1);
  }
  // A screen point on the character at a caret position, in its left part
  // (where a press puts the caret before it).
  static Point PointOf(const std::string& state, int position) {
    const std::size_t first = state.find('\n');
    std::vector<Point> points;
    std::istringstream line(state.substr(first + 1, state.find('\n', first + 1) - first - 1));
    std::string point;
    while (line >> point) points.push_back({std::atoi(point.c_str()), std::atoi(point.c_str() + point.find(',') + 1)});
    if (position + 1 >= static_cast<int>(points.size())) return {};
    const Point& at = points[std::size_t(position)];
    const Point& next = points[std::size_t(position) + 1];
    return {at.x + (next.x - at.x) * 3 / 10, at.y};
  }

 private:
  static constexpr int kLeft = 100;
  static constexpr int kTop = 100;
  const ShippedProgram& test_;
  fs::path state_;
  int synced_ = 0;
  std::unique_ptr<Child> box_;
};

}  // namespace desktop_test
