// A report box of the shipped program edited on a desktop as a teacher
// edits it, with real key and pointer events (xdotool): Up and Down keep the
// column of their first press as the desktop's own text box does; each
// style, colour and formatting command of the editor's toolbar is an undo
// step of its own; a window that disables the main window stays above it
// when the teacher clicks the greyed main window. The texts the server
// stores on Save are the witness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/desktop_harness.h"

namespace {

using namespace desktop_test;

// The editor toolbar's buttons, from the main window's top left corner, as
// the program lays them out in its first window on a 1500x1200 screen.
constexpr int kEditorToolbarY = 86;
constexpr int kMoreX = 468;
constexpr int kBoldX = 514;
constexpr int kItalicX = 542;
constexpr int kUnderlineX = 571;
constexpr int kStrikeX = 600;
constexpr int kColourX = 629;
// The Spellchecker and View buttons of the main toolbar.
constexpr int kSpellcheckerX = 334;
constexpr int kViewX = 471;

// The seed of a table's rows: VELTRANO_DESKTOP_SEED replays one; otherwise
// each run draws its own. Printed, so that a failing run can be replayed.
std::uint32_t TableSeed() {
  const char* given = std::getenv("VELTRANO_DESKTOP_SEED");
  const std::uint32_t seed =
      given != nullptr ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::cout << "seed " << seed << " (VELTRANO_DESKTOP_SEED=" << seed << " replays it)" << std::endl;
  return seed;
}

class ReportBoxOnADesktop : public ShippedProgram {
 protected:
  // The text the server stores for the pupil's English in the current
  // report period; empty while there is none.
  std::string English(long long pupil) const {
    for (const reportserver::Json& paragraph : server_.Records("paragraphs"))
      if (paragraph.value("student_id", 0LL) == pupil && paragraph.value("subject_id", 0LL) == 1 &&
          paragraph.value("report_id", 0LL) == 2)
        return reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("?");
    return {};
  }

  // Save, then the pupil's English as the server stores it once it is
  // `expected` (what it is at the bound otherwise: the program may save on
  // its own, so the witness is the text meant).
  std::string SavedEnglish(long long pupil, const std::string& expected) const {
    ClickAt(kSaveX, kToolbarY);
    std::string stored;
    WaitFor([&] { return (stored = English(pupil)) == expected; }, 20, 50);
    return stored;
  }

  // The pupil's English once Save has stored a text other than `before`
  // and it stays so across two looks; `before` at the bound.
  std::string SavedEnglishOtherThan(long long pupil, const std::string& before) const {
    ClickAt(kSaveX, kToolbarY);
    std::optional<std::string> stored, previous;
    WaitFor(
        [&] {
          previous = std::exchange(stored, English(pupil));
          return *stored != before && stored == previous;
        },
        20, 250);
    return *stored;
  }

  // A click on one of the editor toolbar's buttons.
  void ClickEditorButton(int x) const { ClickAt(x, kEditorToolbarY); }

  // A popup menu opened by a click at (x, y) of the main window; `keys`
  // are pressed once it is up. False when no popup came.
  bool ChooseFromPopup(int x, int y, const std::string& keys) const {
    const std::size_t shown = ShownWindows().size();
    ClickAt(x, y);
    if (!AwaitProgram("a popup menu", [&] { return ShownWindows().size() > shown; }, 20, 50)) return false;
    XDo("key " + keys);
    return AwaitProgram("the popup menu gone", [&] { return ShownWindows().size() <= shown; }, 20, 50);
  }

  // The teacher's pace between two of her commands.
  static void Pace() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
};

// The same on a desktop with a window manager, a CTest entry of its own.
class DisablingWindowOnADesktop : public ReportBoxOnADesktop {};

// Up and Down, with and without Shift, over lines of unlike lengths: the
// caret goes to the column of the run's first press on every line long
// enough for it, and to a shorter line's end otherwise, as in the desktop's
// own text box. The lines are of one letter, so that a column is the same
// number of characters in both boxes; "Z" typed after the keys shows where
// the caret and the selection stood.
TEST_F(ReportBoxOnADesktop, UpAndDownKeepTheColumnOfTheFirstPressAsADesktopTextBox) {
  ASSERT_TRUE(fs::exists(kPlainTextBox)) << kPlainTextBox;
  const std::uint32_t seed = TableSeed();
  std::mt19937 draw(seed);
  const auto number = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(draw); };
  struct Row {
    std::vector<int> lengths;  // of the lines, the caret on the last
    int column = 0;            // the caret's column on the last line
    std::vector<std::string> presses;
    std::string expected;  // as the lines' lengths and the keys tell
    std::string Describe() const {
      std::string text = "lines";
      for (int length : lengths) text += " " + std::to_string(length);
      text += ", column " + std::to_string(column) + ",";
      for (const std::string& press : presses) text += " " + press;
      return text;
    }
  };
  // The first rows as the issue saw them (Up then Down, with and without
  // Shift, from the end of a long line past a short one); the rest drawn.
  std::vector<Row> rows = {{{10, 2, 10}, 7, {"Up", "Up", "Down", "Down"}, {}},
                           {{10, 2, 10}, 7, {"shift+Up", "shift+Up", "shift+Down", "shift+Down"}, {}},
                           {{1, 9}, 9, {"Up", "Down"}, {}},
                           {{1, 9}, 9, {"shift+Up", "shift+Down"}, {}}};
  for (int r = 0; r < 6; ++r) {
    Row row;
    const int lines = number(3, 5);
    for (int l = 0; l < lines; ++l) row.lengths.push_back(number(0, 14));
    row.lengths.back() = number(4, 14);
    row.column = number(2, row.lengths.back());
    int line = lines - 1;
    const int presses = number(2, 6);
    for (int p = 0; p < presses; ++p) {
      const bool up = line == lines - 1 || (line > 0 && number(0, 2) > 0);
      line += up ? -1 : 1;
      row.presses.push_back(std::string(number(0, 1) == 1 ? "shift+" : "") + (up ? "Up" : "Down"));
    }
    rows.push_back(row);
  }
  // What the keys do in a desktop text box, from the lengths: a position is
  // a line and a column; the column kept is the run's first.
  for (Row& row : rows) {
    std::vector<int> starts;
    std::string text;
    for (std::size_t l = 0; l < row.lengths.size(); ++l) {
      if (l > 0) text += "\n";
      starts.push_back(static_cast<int>(text.size()));
      text += std::string(std::size_t(row.lengths[l]), 'm');
    }
    int line = static_cast<int>(row.lengths.size()) - 1;
    int caret = starts.back() + row.column;
    int anchor = caret;
    for (const std::string& press : row.presses) {
      line += press.ends_with("Up") ? -1 : 1;
      caret = starts[std::size_t(line)] + std::min(row.column, row.lengths[std::size_t(line)]);
      if (!press.starts_with("shift+")) anchor = caret;
    }
    const int from = std::min(anchor, caret), to = std::max(anchor, caret);
    row.expected = text.substr(0, std::size_t(from)) + "Z" + text.substr(std::size_t(to));
  }
  const auto play = [&](const Row& row) {
    for (std::size_t l = 0; l < row.lengths.size(); ++l) {
      if (l > 0) XDo("key Return");
      if (row.lengths[l] > 0) XDo("type " + std::string(std::size_t(row.lengths[l]), 'm'));
    }
    for (int k = row.column; k < row.lengths.back(); ++k) XDo("key Left");
    Pace();
    for (const std::string& press : row.presses) {
      XDo("key " + press);
      Pace();
    }
    XDo("type Z");
  };

  // The desktop's own box first: it must do what the rows expect, else the
  // rows mean something else on this desktop.
  {
    PlainTextBox oracle(*this, root_.path());
    ASSERT_TRUE(oracle.Shown()) << mainwindow_test::ReadBytes(root_ / "box.log");
    oracle.Focus();
    for (const Row& row : rows) {
      XDo("key ctrl+a BackSpace");
      play(row);
      EXPECT_EQ(PlainTextBox::TextOf(oracle.State()), row.expected) << "the desktop's box, seed " << seed << ", "
                                                                    << row.Describe();
    }
  }
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::string differing;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int listed = static_cast<int>(i % std::size(k7APupils));
    ASSERT_TRUE(OpenPupil(listed, k7APupils[listed])) << rows[i].Describe();
    XDo("key Home shift+End Delete");
    play(rows[i]);
    const std::string stored = SavedEnglish(k7APupils[listed], rows[i].expected);
    if (stored != rows[i].expected)
      differing += "\n" + rows[i].Describe() + ": \"" + stored + "\", the desktop's box \"" + rows[i].expected + "\"";
  }
  EXPECT_EQ(differing, "") << "seed " << seed;
}


// Each style, colour and formatting command of the editor's toolbar is an
// undo step of its own: a few words typed (the last one still being typed,
// no space after it), some of their last characters selected, the command;
// Ctrl+Z gives back the text and its styles as they stood before it, the
// words typed just before kept, and Ctrl+Y the text after it. Clear
// formatting meets the text the Bold row left.
TEST_F(ReportBoxOnADesktop, CtrlZAfterEachFormattingCommandGivesBackTheTextBeforeIt) {
  const std::uint32_t seed = TableSeed();
  std::mt19937 draw(seed);
  const auto number = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(draw); };
  const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  std::string typed;
  for (int w = number(2, 4); w > 0; --w) typed += std::string(typed.empty() ? "" : " ") + words[number(0, 7)];
  const int selected = number(1, static_cast<int>(typed.size() - typed.rfind(' ')) + 2);
  struct Command {
    const char* name;
    int x;                  // its button on the editor's toolbar
    const char* menuKeys;   // the keys that choose it from the button's menu; none when the button is the command
  };
  const Command commands[] = {
      {"Bold", kBoldX, nullptr},          {"Italic", kItalicX, nullptr},
      {"Underline", kUnderlineX, nullptr}, {"Strike", kStrikeX, nullptr},
      {"Black", kColourX, "Down Return"},  {"Red", kColourX, "Down Down Return"},
      {"Green", kColourX, "Down Down Down Return"}, {"Blue", kColourX, "Down Down Down Down Return"},
      {"Purple", kColourX, "Down Down Down Down Down Return"},
      {"Pink", kColourX, "Down Down Down Down Down Down Return"},
      {"Clear formatting", kMoreX, "Up Return"},
  };
  const std::string selectKeys = [&] {
    std::string keys = "key";
    for (int k = 0; k < selected; ++k) keys += " shift+Left";
    return keys;
  }();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::string bolded;  // the text the Bold row left
  std::string differing;
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    const Command& command = commands[i];
    const std::string row = std::string(command.name) + " over the last " + std::to_string(selected) +
                            " characters of \"" + typed + "\", seed " + std::to_string(seed);
    SCOPED_TRACE(row);
    const int listed = static_cast<int>(i % std::size(k7APupils));
    const long long pupil = k7APupils[listed];
    // A row after which nothing at all is stored (the machine too busy for
    // the typing or the Save to be taken as played) is played again, three
    // times at most.
    const bool clearing = command.x == kMoreX;
    const std::string before = clearing ? bolded : typed;
    std::string after;
    for (int attempt = 1; attempt <= 3 && after.empty(); ++attempt) {
      if (attempt > 1) std::cout << row << ": nothing stored, played again" << std::endl;
      ASSERT_TRUE(OpenPupil(listed, pupil));
      XDo("key Home shift+End Delete");
      XDo("type '" + typed + "'");
      Pace();
      XDo(selectKeys);
      Pace();
      if (clearing) {
        // The text of the Bold row, its selection still on.
        ClickEditorButton(kBoldX);
        Pace();
      }
      if (command.menuKeys == nullptr) ClickEditorButton(command.x);
      else ASSERT_TRUE(ChooseFromPopup(command.x, kEditorToolbarY, command.menuKeys));
      after = SavedEnglishOtherThan(pupil, before);
    }
    if (after == before || after.empty()) {
      differing += "\n" + row + ": the command changed nothing (\"" + after + "\")";
      continue;
    }
    if (command.x == kBoldX) bolded = after;
    XDo("key ctrl+z");
    const std::string undone = SavedEnglish(pupil, before);
    if (undone != before) differing += "\n" + row + ": Ctrl+Z left \"" + undone + "\", before it \"" + before + "\"";
    XDo("key ctrl+y");
    const std::string redone = SavedEnglish(pupil, after);
    if (redone != after) differing += "\n" + row + ": Ctrl+Y left \"" + redone + "\", after it \"" + after + "\"";
  }
  EXPECT_EQ(differing, "");
}

// A window that disables the main window stays above it when the teacher
// clicks the greyed main window (the desktop's window manager raises the
// window clicked): the Spellchecker.
TEST_F(DisablingWindowOnADesktop, TheSpellcheckerStaysAboveTheMainWindowThroughClicksOnIt) {
  SKIP_WITHOUT("openbox", "xprop");
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The desktop's windows from the bottom up.
  const auto stacking = [&] {
    std::vector<std::string> windows;
    const std::string line =
        CommandOutput("DISPLAY=" + display_name_ + " xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
    for (std::size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2))
      windows.push_back(std::to_string(std::strtoull(line.c_str() + at, nullptr, 16)));
    return windows;
  };
  const auto above = [&](const std::string& window) {
    const std::vector<std::string> order = stacking();
    const auto own = std::find(order.begin(), order.end(), window);
    const auto main = std::find(order.begin(), order.end(), main_);
    return own != order.end() && main != order.end() && own > main;
  };
  const std::set<std::string> before = ShownWindows();
  std::string spellchecker;
  ClickAt(kSpellcheckerX, kToolbarY);
  ASSERT_TRUE(AwaitProgram(
      "the Spellchecker",
      [&] {
        for (const std::string& w : ShownWindows())
          if (before.count(w) == 0) spellchecker = w;
        return !spellchecker.empty();
      },
      30, 100));
  ASSERT_TRUE(AwaitFocus(spellchecker, "the Spellchecker"));
  // Clicks on the greyed main window (its report, its pupil list, its
  // toolbar), each followed by looks: the Spellchecker is above it in three
  // looks in a row once the desktop has taken the click.
  for (const Point p : {Point{700, 400}, Point{kPupilX, kFirstPupilY}, Point{900, kToolbarY}}) {
    ClickAt(p.x, p.y);
    int looks = 0;
    ASSERT_TRUE(WaitFor([&] { return above(spellchecker) ? ++looks >= 3 : (looks = 0, false); }, 10, 300))
        << "the Spellchecker went behind the main window after a click at " << p.x << ", " << p.y
        << "; the desktop's windows from the bottom up: " << testing::PrintToString(stacking());
  }
}

}  // namespace
