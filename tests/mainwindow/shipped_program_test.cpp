// The program as it ships, the built `veltrano` file, run as a teacher runs
// it: under a virtual X display (Xvfb), against the local report server,
// signed in from the command line as the tutor of 7A, and driven by real
// pointer and key events (xdotool). Backups > Report as PDF > All listed
// pupils writes one PDF file for the form into the folder typed into the
// folder chooser, which poppler's pdfinfo then reads; keys typed into a
// report box reach the text the server stores as the desktop sends them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/temp_folder.h"
#include "kit/message_window.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/protocol_values.h"
#include "support/report_server.h"
#include "support/school.h"
#include "support/spawned_child.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using reportserver::CommandOutput;
using Clock = std::chrono::steady_clock;

const fs::path kProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";
const fs::path kPlainTextBox = fs::path(VELTRANO_BINARY_DIR) / "tests/mainwindow/plain_text_box";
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

bool HaveTool(const std::string& tool) { return !CommandOutput("command -v " + tool).empty(); }

using Child = reportserver::SpawnedChild;

// Waits until `done` holds, up to `seconds`, looking every `everyMs`.
bool WaitFor(const std::function<bool()>& done, int seconds, int everyMs = 200) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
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
Changed WhereChanged(const Screen& a, const Screen& b) {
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

// The tutor of 7A exports her form as one PDF file: a run of pages per pupil,
// a bookmark each, in the folder she typed into the chooser; the file
// follows her file-creation mask.
TEST_F(ShippedProgram, Form7AExportedAsOnePdfThroughTheBackupsMenu) {
  SKIP_WITHOUT("pdfinfo", "qpdf");
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The log-in went through the HTTP module installed with the program
  // (lib/veltrano beside its folder, as `cmake --install` lays it out).
  const std::string maps = mainwindow_test::ReadBytes("/proc/" + std::to_string(program_->pid()) + "/maps");
  EXPECT_NE(maps.find(fs::canonical(fs::path(VELTRANO_BINARY_DIR) / "lib/veltrano/libveltrano-http.so").string()),
            std::string::npos)
      << maps;

  // Backups, then Report as PDF > All listed pupils with the keys, each key
  // once the menu it goes to is up; a program that did not take them gets
  // its menus closed and a second try.
  // The menus and the message window are windows of their own, titled as
  // the program is: the windows that come up beyond those shown before.
  const std::set<std::string> before = ShownWindows();
  std::set<std::string> menus;
  const auto added = [&] {
    std::set<std::string> windows;
    for (const std::string& window : ShownWindows())
      if (before.count(window) == 0) windows.insert(window);
    return windows;
  };
  std::string question;
  for (int attempt = 0; attempt < 3 && question.empty(); ++attempt) {
    if (attempt > 0) {
      XDo("key Escape Escape Escape");
      WaitFor([&] { return added().empty(); }, 10);
    }
    ClickAt(kBackupsX, kToolbarY);
    if (!WaitFor([&] { return (menus = added()).size() == 1; }, 20)) continue;
    XDo("key Down Down Right");
    if (!WaitFor([&] { return (menus = added()).size() == 2; }, 20)) continue;
    XDo("key Down Return");
    // "Single PDF?" in the program's message window, once the menus are gone.
    WaitFor(
        [&] {
          const std::set<std::string> now = added();
          question = now.size() == 1 && menus.count(*now.begin()) == 0 ? *now.begin() : "";
          return !question.empty();
        },
        20);
  }
  ASSERT_FALSE(question.empty()) << "no \"Single PDF?\" question" << Logs();
  // A question is answered with the mouse: a click on Yes, the third button
  // from the right of the message window's bottom row (Yes, No, Cancel); a
  // click the program had not yet taken is made again.
  const int height = ShellNumber(XDo("getwindowgeometry --shell " + question), "HEIGHT");
  std::string chooser;
  for (int attempt = 0; attempt < 3 && chooser.empty(); ++attempt) {
    XDo("mousemove --window " + question + " " + std::to_string(kMessageLastButtonX - 2 * kMessageButtonStep) + " " +
        std::to_string(height - kMessageButtonsFromBottom) + " click 1");
    WaitFor([&] { return !(chooser = WindowNamed("Find Directory")).empty(); }, 10);
  }
  // The folder chooser takes the folder typed into it once it has the
  // keyboard.
  ASSERT_FALSE(chooser.empty()) << "no folder chooser after Yes" << Logs();
  ASSERT_TRUE(AwaitFocus(chooser, "the folder chooser"));
  XDo("type --delay 20 '" + out.string() + "'");
  XDo("key Return");

  const fs::path file = out / "Summer report 2025.pdf";
  ASSERT_TRUE(AwaitProgram("the PDF file written", [&] { return fs::exists(file); }, 180));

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

// The text the server stores for a pupil's English in the current report
// period; empty while there is none.
std::string StoredEnglish(const reportserver::ReportServer& server, long long pupil) {
  for (const reportserver::Json& paragraph : server.Records("paragraphs"))
    if (paragraph.value("student_id", 0LL) == pupil && paragraph.value("subject_id", 0LL) == 1 &&
        paragraph.value("report_id", 0LL) == 2)
      return reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("?");
  return {};
}

// Selections made with the keys as the desktop sends them, Shift a key of
// its own (pressed with each arrow, or held down over several). Each row is
// typed into the English box of a pupil of 7A, where the caret stands once
// the teacher clicks the pupil in the list; one Save sends them all, and the
// texts the server stores are the witness. Shift+Right from the start and
// Shift+Left from the end select every character they pass, also inside a
// word; Shift+Left after Shift+End gives back the last character only;
// Ctrl+C copies a selection made with the keys.
TEST_F(ShippedProgram, ShiftWithTheArrowsGrowsTheSelectionOfAReportBox) {
  struct Row {
    const char* name;
    long long pupil;                // the pupil's id; the rows follow the list's order
    std::vector<std::string> keys;  // xdotool's commands, in order
    const char* stored;
  };
  const Row rows[] = {
      {"Shift pressed with each Right", 4,
       {"type abcdef", "key Home", "key shift+Right shift+Right shift+Right", "type Z"}, "Zdef"},
      {"Shift held over three Rights", 7,
       {"type abcdef", "key Home", "keydown Shift_L", "key Right Right Right", "keyup Shift_L", "type Z"}, "Zdef"},
      {"Shift pressed with each Left", 1, {"type abcdef", "key End", "key shift+Left shift+Left", "type Y"}, "abcdY"},
      {"Shift held over two Lefts", 3,
       {"type abcdef", "key End", "keydown Shift_L", "key Left Left", "keyup Shift_L", "type Y"}, "abcdY"},
      {"inside a word", 5,
       {"type 'Reads well'", "key Home Right Right", "key shift+Right shift+Right shift+Right", "type Z"}, "ReZ well"},
      {"Shift+End, then Shift+Left", 6, {"type abcdef", "key Home", "key shift+End shift+Left", "type X"}, "Xf"},
      {"Ctrl+C, then Ctrl+V at the end", 2,
       {"type abcdef", "key Home", "key shift+Right shift+Right", "key ctrl+c", "key End", "key ctrl+v"}, "abcdefab"},
  };
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  int listed = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(OpenPupil(listed++, row.pupil));
    // A text the pupil already has goes first (Shift+End alone selects
    // rightly).
    XDo("key Home shift+End Delete");
    for (const std::string& keys : row.keys) XDo(keys);
  }
  ClickAt(kSaveX, kToolbarY);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The program may save on its own while the teacher types: the witness
    // is the text she means stored, up to a bound.
    std::string stored;
    WaitFor([&] { return (stored = StoredEnglish(server_, row.pupil)) == row.stored; }, 20, 50);
    EXPECT_EQ(stored, row.stored);
  }
}

// Clicks, keys and a message's coming up, played through the program on a
// desktop whose window manager activates each new window, as a teacher plays
// them: with nothing waiting, during a save whose answer the server holds
// back, and while a save cut by the connection brings up "Request failed.".
// Each row opens a pupil of 7A of its own, types a word at the end of the
// first line of the English report and clicks Save, then plays its input in
// one of the three ways; once the program is idle again the teacher types on
// where the caret stands and saves. The English and French texts the server
// then stores for the row's pupils are the witness: each row ends with the
// same texts in all three ways. While the message comes up it answers no
// key: it is still up once the row's input is played, and the Return typed
// after that answers it. The row that moves the Report and Form lists is
// witnessed by what the lists and the pupil list show afterwards.
class ShippedProgramOnADesktop : public ShippedProgram {
 protected:
  enum class Wait { kNone, kHeldAnswer, kMessage };

  struct Row {
    const char* name;
    int listed;  // the row's pupil in the pupil list
    long long pupil;
    long long other;  // the pupil the input opens; 0 when none
    // xdotool's commands; "MAIN" stands for the main window's number.
    std::vector<std::string> input;
    bool asTheMessageShows = false;  // played once the message is up
    // Typing longer than a message keeps the keyboard from it (a few
    // seconds) is played with no wait and during the held save only.
    bool throughAMessage = true;
    // The row moves the Report and Form lists: its witness is what the
    // lists and the pupil list show afterwards (a past period takes no
    // typing).
    bool listChoices = false;
  };

  // The main window's points (from its client area's top left corner).
  static std::string PupilRow(int listed) {
    return "mousemove --window MAIN 90 " + std::to_string(205 + 27 * listed) + " click 1";
  }
  static constexpr const char* kEnglishStart = "mousemove --window MAIN 416 196 click 1";
  static constexpr const char* kWithinEnglish = "mousemove --window MAIN 457 196 click 1";
  static constexpr const char* kFrenchWord = "mousemove --window MAIN 931 864 click 1";
  static constexpr const char* kSave = "mousemove --window MAIN 230 30 click 1";
  // A list's entry chosen as a teacher does: a click opens it, the first
  // letters of the entry find it, Return takes it ("@list X Y letters", see
  // Do).
  static constexpr const char* kPastPeriod = "@list 176 118 Autumn";
  static constexpr const char* kForm7B = "@list 176 147 7B";
  static constexpr const char* kThisPeriod = "@list 176 118 Summer";
  static constexpr const char* kForm7A = "@list 176 147 7A";

  static std::vector<Row> Rows() {
    std::string burst;
    for (int word = 0; burst.size() < 1500; ++word) burst += " w" + std::to_string(word);
    return {
        {"a click within the box, then typing", 3, 3, 0, {kWithinEnglish, "type ' Mx'"}, true},
        {"a click on another pupil, then typing", 4, 5, 4, {PupilRow(0), "type ' Pz'"}, true},
        {"typing through the message's coming up, then a stop", 5, 6, 0,
         {"type --delay 25 ' one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
          "fifteen sixteen seventeen eighteen nineteen twenty'"}},
        {"typing begun just after a message shows", 7, 8, 0, {"type ' just after'"}, true},
        {"editing keys and Return through the message's coming up", 1, 7, 0,
         {"type --delay 25 ' one two three four five six seven eight nine ten eleven twelve'",
          "key --delay 25 ctrl+z", "type --delay 25 ' again'",
          "key --delay 25 shift+Left shift+Left shift+Left ctrl+c End ctrl+v Return",
          "type --delay 25 ' last'"},
         false},
        {"a long burst", 6, 2, 0, {"type --delay 2 '" + burst + "'"}, false, false},
        // A message that has taken the keyboard keeps the lists shut, with
        // or without a wait, so the row is played with no wait and during
        // the held save.
        {"Report then Form choices, the form without documents in the period left", 1, 7, 0,
         {kPastPeriod, "key Return", kForm7B, "key Return"}, false, false, true},
        // Last: the French box becomes the subject each pupil opens at.
        {"a click into another box, then typing", 2, 1, 0, {kFrenchWord, "type ' Fx'"}, true},
    };
  }

  // The English and French texts the server stores for a pupil in the
  // current report period.
  std::map<std::string, std::string> Stored(const Row& row) const {
    std::map<std::string, std::string> texts;
    for (const reportserver::Json& paragraph : server_.Records("paragraphs")) {
      const long long pupil = paragraph.value("student_id", 0LL);
      const long long subject = paragraph.value("subject_id", 0LL);
      if (paragraph.value("report_id", 0LL) != 2 || (pupil != row.pupil && pupil != row.other) ||
          (subject != 1 && subject != 6))
        continue;
      texts[std::to_string(pupil) + (subject == 1 ? " English" : " French")] =
          reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("?");
    }
    return texts;
  }

  // Plays one of xdotool's commands. "@list X Y letters" clicks the list at
  // (X, Y) and types the letters once its popup is up; while the program
  // holds the teacher's input (`held`) no popup comes, and she types them
  // at her own pace.
  void Do(const std::string& command, bool held = false) const {
    std::string line = command;
    for (std::size_t at = line.find("MAIN"); at != std::string::npos; at = line.find("MAIN", at))
      line.replace(at, 4, main_);
    if (line.starts_with("@list ")) {
      std::istringstream in(line.substr(6));
      std::string x, y, letters;
      in >> x >> y >> letters;
      const std::size_t shown = ShownWindows().size();
      XDo("mousemove --window " + main_ + " " + x + " " + y + " click 1");
      if (held) std::this_thread::sleep_for(std::chrono::milliseconds(600));
      else AwaitProgram("the popup of the list at " + x + ", " + y, [&] { return ShownWindows().size() > shown; }, 20, 50);
      line = "type " + letters;
    }
    XDo(line);
  }

  // xdotool's commands from one shell: no pause between them but the tenth
  // of a second she takes, however busy the machine (xdotool's `type` takes
  // the rest of its line, so each command is a run of its own).
  void DoAll(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) const {
    std::string script;
    for (auto it = from; it != to; ++it) {
      std::string line = *it;
      for (std::size_t at = line.find("MAIN"); at != std::string::npos; at = line.find("MAIN", at))
        line.replace(at, 4, main_);
      script += (script.empty() ? "" : "; sleep 0.1; ") + std::string("xdotool ") + line;
    }
    CommandOutput("export DISPLAY=" + display_name_ + "; " + script);
  }

  bool MessageUp() const { return !WindowNamed("^veltrano$").empty(); }

  // A fingerprint of the main window's Report and Form lists and pupil
  // list as the screen shows them.
  std::string ListsShown() const {
    const std::string ppm = GrabScreen();
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    if (!(in >> magic >> width >> height >> depth) || magic != "P6") return "no picture";
    in.get();
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    std::string region;
    for (int y = top_ + 105; y < std::min(top_ + 500, height); ++y)
      region += ppm.substr(start + (std::size_t(y) * std::size_t(width) + std::size_t(std::max(left_, 0))) * 3, 200 * 3);
    return std::to_string(std::hash<std::string>{}(region));
  }

  // The lists' fingerprint once it differs from `other` and is the same in
  // two looks in a row; empty when that does not come within a minute.
  std::string ListsSettledOtherThan(const std::string& other) const {
    std::string shown = ListsShown();
    std::string previous;
    const bool settled = WaitFor(
        [&] {
          if (shown == other) return (shown = ListsShown()), false;
          previous = std::exchange(shown, ListsShown());
          return previous == shown;
        },
        60, 0);
    return settled ? shown : std::string();
  }

  // Takes the period-2 documents of 7B off the server: the form the list
  // row chooses has none in the period the teacher leaves.
  void Take7BDocumentsAway() {
    server_.Mutate([](reportserver::School& school) {
      long long form7B = 0;
      for (const reportserver::Json& form : school.List("forms"))
        if (form.value("name", std::string()) == "7B") form7B = form.value("id", 0LL);
      std::set<long long> pupils;
      for (const reportserver::Json& pupil : school.List("students"))
        if (pupil.value("form_id", 0LL) == form7B) pupils.insert(pupil.value("id", 0LL));
      std::erase_if(school.List("documents"), [&](const reportserver::Json& d) {
        return d.value("report_id", 0LL) == 2 && pupils.count(d.value("student_id", 0LL)) != 0;
      });
      school.BumpStamp("documents");
    });
  }

  // Plays every row one way; the stored texts after each row.
  std::vector<std::map<std::string, std::string>> Play(Wait wait, std::vector<std::string>& notes,
                                                        std::set<std::size_t>& late) {
    std::vector<std::map<std::string, std::string>> after;
    const std::vector<Row> rows = Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      const auto note = [&](const std::string& what) { notes.push_back(std::string(row.name) + ": " + what); };
      if (wait == Wait::kMessage && !row.throughAMessage) {
        after.emplace_back();
        continue;
      }
      const bool asked = DocumentAsked(row.pupil);
      Do(PupilRow(row.listed));
      // A program that has ended or stopped taking input plays no more rows.
      if (!AwaitOpened(row.pupil, asked)) return after;
      Do(kEnglishStart);
      Do("key End");
      const std::string mark = " S" + std::to_string(r);
      Do("type '" + mark + "'");
      const std::size_t savesBefore = server_.RequestsFor("saveparagraph").size();
      const auto markStored = [&] {
        return Stored(row)[std::to_string(row.pupil) + " English"].find(mark) != std::string::npos;
      };
      // The server holds the save until the row's input is in (a minute at
      // most).
      if (wait == Wait::kHeldAnswer) server_.AddFault("saveparagraph", reportserver::Fault::Delay(60000));
      // A row played through the message's coming up has the save cut while
      // the typing is under way, as a slow network cuts it; the others meet
      // the message as soon as it can come.
      if (wait == Wait::kMessage)
        server_.AddFault("saveparagraph", row.asTheMessageShows ? reportserver::Fault::Drop()
                                                                : reportserver::Fault::Drop().After(1200));
      // A row whose input begins with a click once the message is up has the
      // pointer on the click's point as Save is clicked, as the teacher's
      // hand goes there: the click alone is left for the message's first
      // quarter second, which a busy machine could not fit a move into.
      // The desktop's list of the windows it manages, watched from before
      // Save (xprop writes a line for each change as it comes): the line
      // after the first tells the message has come.
      const bool asItShows = wait == Wait::kMessage && row.asTheMessageShows;
      const fs::path spyLog = root_ / ("windows-" + std::to_string(r) + ".log");
      std::unique_ptr<Child> spy;
      const auto listed = [&] {
        std::vector<std::size_t> counts;  // the windows in each line
        std::istringstream in(mainwindow_test::ReadBytes(spyLog));
        for (std::string line; std::getline(in, line);) {
          std::size_t count = 0;
          for (std::size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2)) ++count;
          counts.push_back(count);
        }
        return counts;
      };
      if (asItShows) {
        spy = std::make_unique<Child>(
            std::vector<std::string>{"stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_CLIENT_LIST"},
            std::vector<std::string>{"DISPLAY=" + display_name_}, spyLog);
        if (!WaitFor([&] { return !listed().empty(); }, 20, 5)) note("the desktop's windows could not be watched");
      }
      std::vector<std::string> input = row.input;
      const std::string click = " click 1";
      if (asItShows && input.front().starts_with("mousemove") &&
          input.front().ends_with(click)) {
        Do(std::string(kSave) + " " + input.front().substr(0, input.front().size() - click.size()));
        input.front() = "click 1";
      } else {
        Do(kSave);
      }
      if (wait == Wait::kNone) {
        if (!WaitFor(markStored, 30, 50)) note(mark + " was not saved");
      } else if (wait == Wait::kMessage && row.asTheMessageShows) {
        // The input's first key or click as soon as the message is seen,
        // the rest in one run of xdotool. When the machine was too busy to
        // play the first within the message's first quarter second (from
        // the desktop's taking the message's window on), the row cannot say
        // how the program met it: it is played again.
        // A click is played by an xdotool started beforehand, reading its
        // commands from a pipe: it clicks as soon as the command is written.
        std::unique_ptr<FILE, int (*)(FILE*)> hand(
            input.front() == "click 1" ? ::popen(("DISPLAY=" + display_name_ + " xdotool - >/dev/null 2>&1").c_str(), "w")
                                       : nullptr,
            ::pclose);
        const bool seen = WaitFor(
            [&] {
              const std::vector<std::size_t> counts = listed();
              return counts.size() > 1 && counts.back() > counts.front();
            },
            20, 2);
        const auto pollBefore = Clock::now();
        if (!seen) note("no message came up");
        if (input.front().rfind("type '", 0) == 0 && input.front().size() > 8) {
          const std::string text = input.front().substr(6);
          input.front() = "type '" + text.substr(1);
          input.insert(input.begin(), "type '" + text.substr(0, 1) + "'");
        }
        if (hand) {
          std::fputs((input.front() + "\n").c_str(), hand.get());
          hand.reset();  // once xdotool has played it and ended
        } else {
          Do(input.front());
        }
        if (Clock::now() - pollBefore > std::chrono::milliseconds(230)) late.insert(r);
        spy.reset();
        if (input.size() > 1) DoAll(input.begin() + 1, input.end());
      } else if (!WaitFor([&] { return server_.RequestsFor("saveparagraph").size() > savesBefore; }, 30, 20)) {
        // The input comes while the server holds the save.
        note("the save did not reach the server");
      }
      const std::string listsBefore = row.listChoices ? ListsShown() : "";
      if (wait == Wait::kMessage && !row.asTheMessageShows) {
        DoAll(row.input.begin(), row.input.end());
      } else if (wait != Wait::kMessage) {
        for (const std::string& command : row.input) {
          Do(command, wait == Wait::kHeldAnswer);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }
      if (wait == Wait::kHeldAnswer) {
        if (markStored()) note("the input outlasted the wait");
        server_.EndHolds();
      }
      if (wait == Wait::kMessage) {
        if (!WaitFor([&] { return MessageUp(); }, 20) && !late.count(r)) note("no message");
        // She stops, then answers it with Return (pressed alone, after the
        // pause that tells an answer from typing).
        std::this_thread::sleep_for(std::chrono::milliseconds(core::kMessageAnswerPauseMs + 500));
        if (!MessageUp() && !late.count(r)) note("the message was answered by the typing");
        Do("key Return");
        if (!WaitFor([&] { return !MessageUp(); }, 10)) note("Return did not answer the message");
      }
      // The held save ends: the server carries it out.
      if (wait == Wait::kHeldAnswer && !WaitFor(markStored, 30, 50))
        note("the held save of" + mark + " was not carried out");
      // The program follows the input it held; nothing outside it tells when
      // it is idle again, so the teacher waits a second, as the rows were
      // first played.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (row.listChoices) {
        // The pointer off the lists, and what they show once the program
        // has followed them: a picture other than the one before, the same
        // in two looks in a row.
        Do("mousemove --window MAIN 700 700");
        const std::string shown = ListsSettledOtherThan(listsBefore);
        if (shown.empty()) note("the lists show what they showed before, or do not settle");
        std::map<std::string, std::string> texts = Stored(row);
        texts["lists shown"] = shown;
        after.push_back(texts);
        // Back to this period's 7A for the rows that follow: the Form list's
        // popup comes up once the program has followed the period chosen,
        // and goes once it has taken the form.
        const std::size_t windows = ShownWindows().size();
        for (const char* back : {kThisPeriod, "key Return", kForm7A, "key Return"}) Do(back);
        AwaitProgram("the Form list's popup gone", [&] { return ShownWindows().size() <= windows; }, 20, 50);
        Do("mousemove --window MAIN 700 700");
        if (ListsSettledOtherThan(shown).empty()) note("the lists do not come back from 7B");
        continue;
      }
      // The teacher types on where the caret stands, and saves.
      const std::string on = " G" + std::to_string(r);
      Do("type '" + on + "'");
      Do(kSave);
      std::map<std::string, std::string> texts;
      const bool stored = WaitFor(
          [&] {
            texts = Stored(row);
            for (const auto& [box, text] : texts)
              if (text.find(on) != std::string::npos) return true;
            return false;
          },
          30, 50);
      if (!stored) note(on + " is nowhere");
      after.push_back(Stored(row));
    }
    return after;
  }
};

TEST_F(ShippedProgramOnADesktop, ClicksKeysAndMessagesThroughWaitsEndAsWithNoWait) {
  SKIP_WITHOUT("openbox");
  StartWindowManager();
  std::vector<std::string> notes;
  std::vector<std::map<std::string, std::string>> plain;
  const std::vector<Row> rows = Rows();
  // A row meant for the message's first quarter second that a busy machine
  // could not play in time says nothing of how the program met it: the way
  // is played again (a fresh server and program), up to kTries times in
  // all, until each row has been played as meant once; a row never played
  // so fails the table.
  constexpr int kTries = 3;
  for (const Wait wait : {Wait::kNone, Wait::kHeldAnswer, Wait::kMessage}) {
    const char* way = wait == Wait::kNone ? "no wait" : wait == Wait::kHeldAnswer ? "a held save" : "a cut save's message";
    SCOPED_TRACE(way);
    std::set<std::size_t> unplayed;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (wait != Wait::kMessage || rows[r].throughAMessage) unplayed.insert(r);
    for (int attempt = 1; attempt <= kTries && !unplayed.empty(); ++attempt) {
      program_.reset();
      fs::remove_all(root_ / "data");
      server_.Stop();
      std::string error;
      ASSERT_TRUE(server_.Start(reportserver::SeedSchoolOptions(), &error)) << error;
      Take7BDocumentsAway();
      ASSERT_NO_FATAL_FAILURE(StartProgram());
      std::vector<std::string> played_notes;
      std::set<std::size_t> late;
      const auto played = Play(wait, played_notes, late);
      for (const std::string& n : played_notes) notes.push_back(std::string(way) + ", " + n);
      ASSERT_EQ(played.size(), rows.size()) << "the rows stopped at \"" << rows[played.size()].name << "\""
                                            << testing::PrintToString(notes);
      if (wait == Wait::kNone) {
        plain = played;
        break;
      }
      for (auto r = unplayed.begin(); r != unplayed.end();) {
        if (late.count(*r)) {
          std::cout << way << ", try " << attempt << ", " << rows[*r].name
                    << ": not played within the message's first quarter second\n";
          ++r;
          continue;
        }
        EXPECT_EQ(played[*r], plain[*r]) << rows[*r].name;
        r = unplayed.erase(r);
      }
    }
    if (wait != Wait::kNone)
      for (const std::size_t r : unplayed)
        ADD_FAILURE() << way << ", " << rows[r].name << ": not played as meant in " << kTries << " tries";
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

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

// A teacher's keys in a report box do what the same keys do in a plain text
// box of her desktop. Each row's keys go into an empty box, first into the
// desktop's own box (the oracle), then, once it is closed, into the English
// box of a pupil of 7A in the shipped program, which Save sends; then "Z" is
// typed, so that the text the server stores shows where the selection and
// the caret stood. The selection has an anchor: Shift with a key moves the
// caret's end, and the selection shrinks when the caret comes back; Copy
// and Cut with nothing selected change nothing; a cut, a paste, a delete or
// a character typed over a selection is an undo step of its own.
TEST_F(ShippedProgram, KeysInAReportBoxEditAsInADesktopTextBox) {
  ASSERT_TRUE(fs::exists(kPlainTextBox)) << kPlainTextBox;
  const std::string left6 = "key Left Left Left Left Left Left";
  const std::string shiftLeft3 = "key shift+Left shift+Left shift+Left";
  const std::string shiftRight3 = "key shift+Right shift+Right shift+Right";
  const std::string alike = "mmmmmmmmmm";
  struct Row {
    const char* name;
    std::vector<std::string> keys;  // xdotool's commands, in order
    const char* desktop;            // the text, "Z" typed after the keys
  };
  const Row rows[] = {
      // A selection made with Shift and the arrows.
      {"Shift+Right x3 from the start", {"type abcdef", "key Home", shiftRight3}, "Zdef"},
      {"Shift+Left x2 from the end", {"type abcdef", "key shift+Left shift+Left"}, "abcdZ"},
      {"Shift+End, then Shift+Left", {"type abcdef", "key Home", "key shift+End shift+Left"}, "Zf"},
      {"turning back once", {"type ' Q_abcdef'", left6, shiftRight3, "key shift+Left"}, " Q_Zcdef"},
      {"turning back to the anchor", {"type ' Q_abcdef'", left6, shiftRight3, shiftLeft3}, " Q_Zabcdef"},
      {"turning back from the end", {"type ' Q_abcdef'", "key End", shiftLeft3, "key shift+Right"}, " Q_abcdZ"},
      {"past the anchor", {"type abcdef", "key Left Left Left", "key shift+Left", "key shift+Right shift+Right"}, "abcZef"},
      {"Shift+Up, then Shift+Down", {"type abcdefgh", "key Return", "type ab", "key shift+Up", "key shift+Down"}, "abcdefgh\nabZ"},
      {"Shift+Home, then Shift+Right", {"type Q_abcdef", "key shift+Home", "key shift+Right"}, "QZ"},
      {"Shift+Left x6, Shift+Right x2, Ctrl+X",
       {"type 'A good life.'", shiftLeft3 + " shift+Left shift+Left shift+Left", "key shift+Right shift+Right",
        "key ctrl+x"},
       "A good lZ"},
      // A press sets the anchor; Shift with a key or a press extends a
      // selection from it (ten characters alike, which a press finds on
      // the screen).
      {"a drag, then Shift+Left", {"type " + alike, "@drag 2 6", "key shift+Left"}, "mmZmmmmm"},
      {"a click, then a Shift+click", {"type " + alike, "@click 2", "@shift+click 6"}, "mmZmmmm"},
      {"a drag, then a Shift+click before its anchor", {"type " + alike, "@drag 4 7", "@shift+click 1"},
       "mZmmmmmm"},
      {"Shift+Right, then a Shift+click", {"type " + alike, "@click 3", "key shift+Right", "@shift+click 8"},
       "mmmZmm"},
      {"a backward drag, then Shift+End", {"type " + alike, "@drag 6 3", "key shift+End"}, "mmmmmmZ"},
      // Copy and Cut take the selection as it stands.
      {"Ctrl+C, then Ctrl+V at the end", {"type abcdef", "key Home", "key shift+Right shift+Right", "key ctrl+c",
                                         "key End", "key ctrl+v"},
       "abcdefabZ"},
      {"Ctrl+C of nothing after typing over a selection",
       {"type ' Q_abcdef'", "key shift+Left shift+Left", "key ctrl+c", "key End", shiftLeft3, "type Y", "key ctrl+c",
        "key ctrl+v"},
       " Q_abcYefZ"},
      {"Ctrl+X of nothing after a Backspace over a selection",
       {"type ' Q_abcdef'", "key shift+Left shift+Left", "key ctrl+c", "key End", shiftLeft3, "key BackSpace",
        "key ctrl+x", "key ctrl+v"},
       " Q_abcefZ"},
      // Ctrl+Z right after a change gives back the text before it; Ctrl+Y
      // the text after it.
      {"Ctrl+Z after a cut",
       {"type ' Great work'", "key shift+Left shift+Left shift+Left shift+Left", "key ctrl+x", "key ctrl+z",
        "key End"},
       " Great workZ"},
      {"Ctrl+Z, Ctrl+Y after a cut",
       {"type ' Great work'", "key shift+Left shift+Left shift+Left shift+Left", "key ctrl+x", "key ctrl+z",
        "key ctrl+y", "key End"},
       " Great Z"},
      {"Ctrl+Z after Delete over a selection",
       {"type abcdef", "key shift+Left shift+Left", "key Delete", "key ctrl+z", "key End"},
       "abcdefZ"},
      {"Ctrl+Z, Ctrl+Y after a Backspace over a selection",
       {"type abcdef", "key shift+Left shift+Left", "key BackSpace", "key ctrl+z", "key ctrl+y", "key End"},
       "abcdZ"},
      {"Ctrl+Z after typing over a selection",
       {"type abcdef", "key shift+Left shift+Left", "type x", "key ctrl+z", "key End"},
       "abcdefZ"},
  };
  // Plays a row's commands; "@click n", "@shift+click n" and "@drag n m"
  // press on the characters at those caret positions, `at` giving a point
  // on each.
  const auto play = [&](const Row& row, const std::function<Point(int)>& at) {
    for (const std::string& keys : row.keys) {
      if (keys.starts_with("@")) {
        std::istringstream in(keys.substr(1));
        std::string what;
        int from = 0, to = 0;
        in >> what >> from >> to;
        const Point p = at(from);
        const std::string move = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
        if (what == "click") XDo(move + " click 1");
        if (what == "shift+click") XDo("keydown Shift_L " + move + " click 1 keyup Shift_L");
        if (what == "drag") {
          const Point q = at(to);
          XDo(move + " mousedown 1");
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          XDo("mousemove " + std::to_string((p.x + q.x) / 2) + " " + std::to_string(q.y));
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          XDo("mousemove " + std::to_string(q.x) + " " + std::to_string(q.y));
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          XDo("mouseup 1");
        }
      } else {
        XDo(keys);
      }
      // The teacher's pace between two of her commands.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    XDo("type Z");
  };

  std::vector<std::string> expected;
  {
    PlainTextBox oracle(*this, root_.path());
    ASSERT_TRUE(oracle.Shown()) << mainwindow_test::ReadBytes(root_ / "box.log");
    oracle.Focus();
    for (const Row& row : rows) {
      XDo("key ctrl+a BackSpace");
      play(row, [&](int position) { return PlainTextBox::PointOf(oracle.State(), position); });
      const std::string state = oracle.State();
      expected.push_back(PlainTextBox::TextOf(state));
      // The rows as they were first tried on a desktop: what its box shows
      // must be the same (else the box took no keys, or the row means
      // something else there).
      EXPECT_EQ(expected.back(), row.desktop) << row.name << "; the box: " << state;
    }
  }
  // The rows where the report box fell out with the desktop, for the
  // message.
  std::string differing;
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const int listed = static_cast<int>(i % std::size(k7APupils));
    ASSERT_TRUE(OpenPupil(listed, k7APupils[listed]));
    XDo("key Home shift+End Delete");
    // The characters of a row pressed with the mouse are all alike: ten more
    // typed after them show where they stand and how wide each is.
    Changed typed;
    const auto at = [&](int position) {
      if (typed.right < typed.left) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Screen before, after;
        EXPECT_TRUE(before.Read(GrabScreen()));
        XDo("type " + alike);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_TRUE(after.Read(GrabScreen()));
        XDo("key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        typed = WhereChanged(before, after);
      }
      const double width = (typed.right - typed.left + 1) / 10.0;
      return Point{static_cast<int>(typed.left - (10 - position) * width + width / 2), (typed.top + typed.bottom) / 2};
    };
    play(rows[i], at);
    ClickAt(kSaveX, kToolbarY);
    // The program may save on its own while the teacher types: the witness
    // is the text she means stored, up to a bound.
    std::string stored;
    WaitFor([&] { return (stored = StoredEnglish(server_, k7APupils[listed])) == expected[i]; }, 20, 50);
    EXPECT_EQ(stored, expected[i]);
    if (stored != expected[i]) differing += std::string("\n") + rows[i].name + ": \"" + stored + "\"";
  }
  EXPECT_EQ(differing, "");
}

}  // namespace
