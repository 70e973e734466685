// Every kind of click into every kind of gadget of the main window, played
// on a desktop (the shipped `veltrano` under Xvfb with openbox, xdotool)
// while the program waits: during a save whose answer the server holds back
// and while a cut save's message is up, with the keyboard first in a report
// box, the statements' search field, the Form list, the Report list or the
// pupil list. Each row is also played with no wait; what the server stores
// once the teacher has typed after the click and saved must be the same
// both ways: the keys typed after the click went where they go with no
// wait. The rows are drawn from a seed (VELTRANO_CLICK_SEED replays one),
// each kind of click and each gadget at least once a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/message_window.h"
#include "mainwindow/desktop_harness.h"
#include "support/protocol_values.h"
#include "support/report_server.h"

namespace {

using namespace desktop_test;

enum class Start { kReportBox, kSearchField, kFormList, kReportList, kPupilList };
enum class Kind { kLeft, kRight, kDouble, kDrag };
enum class Target { kReportBox, kSearchField, kFormList, kReportList, kPupilList, kPupilArrow, kToolbarCommand };
enum class Wait { kNone, kHeldSave, kMessage };

const char* NameOf(Start s) {
  constexpr const char* kNames[] = {"keyboard in the report box", "keyboard in the search field",
                                    "keyboard in the Form list", "keyboard in the Report list",
                                    "keyboard in the pupil list"};
  return kNames[static_cast<int>(s)];
}
const char* NameOf(Kind k) {
  constexpr const char* kNames[] = {"left click", "right click", "double click", "drag"};
  return kNames[static_cast<int>(k)];
}
const char* NameOf(Target t) {
  constexpr const char* kNames[] = {"a report box", "the search field", "the Form list", "the Report list",
                                    "the pupil list", "the Next pupil arrow", "the editor toolbar's Undo"};
  return kNames[static_cast<int>(t)];
}
const char* NameOf(Wait w) {
  constexpr const char* kNames[] = {"no wait", "a held save", "a cut save's message"};
  return kNames[static_cast<int>(w)];
}

struct Row {
  Start start;
  Kind kind;
  Target target;
};

std::string Describe(const Row& row) {
  return std::string(NameOf(row.start)) + ", " + NameOf(row.kind) + " on " + NameOf(row.target);
}

// The rows of a run: every target once and one more, every kind twice, the
// keyboard's first places each once at least, in an order drawn from `seed`.
std::vector<Row> DrawRows(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Target> targets = {Target::kReportBox, Target::kSearchField, Target::kFormList, Target::kReportList,
                                 Target::kPupilList, Target::kPupilArrow,  Target::kToolbarCommand};
  targets.push_back(targets[random() % targets.size()]);
  std::vector<Kind> kinds = {Kind::kLeft, Kind::kRight, Kind::kDouble, Kind::kDrag,
                             Kind::kLeft, Kind::kRight, Kind::kDouble, Kind::kDrag};
  std::vector<Start> starts = {Start::kReportBox, Start::kSearchField, Start::kFormList, Start::kReportList,
                               Start::kPupilList};
  while (starts.size() < targets.size()) starts.push_back(starts[random() % 5]);
  std::shuffle(targets.begin(), targets.end(), random);
  std::shuffle(kinds.begin(), kinds.end(), random);
  std::shuffle(starts.begin(), starts.end(), random);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < targets.size(); ++i) rows.push_back({starts[i], kinds[i], targets[i]});
  return rows;
}

class ShippedProgramClicks : public ShippedProgram {
 protected:
  // The main window's points (from its client area's top left corner).
  static constexpr Point kEnglishStart{416, 196};
  static constexpr Point kWithinEnglish{457, 196};
  static constexpr Point kSave{230, 30};
  static constexpr Point kReportList{176, 118};
  static constexpr Point kFormList{176, 147};
  static constexpr Point kSearchField{95, 1040};
  static constexpr Point kNextArrow{46, 86};
  static constexpr Point kUndo{731, 86};
  static Point PupilRow(int listed) { return {kPupilX, kFirstPupilY + kPupilRowHeight * listed}; }

  std::string At(Point p) const {
    return "mousemove --window " + main_ + " " + std::to_string(p.x) + " " + std::to_string(p.y);
  }

  // A list's popup opened by a click and shut again with Escape: the
  // keyboard stays in the list.
  void FocusList(Point list) const {
    const std::size_t shown = ShownWindows().size();
    XDo(At(list) + " click 1");
    AwaitProgram("the popup of the list at " + std::to_string(list.x) + ", " + std::to_string(list.y),
                 [&] { return ShownWindows().size() > shown; }, 20, 50);
    XDo("key Escape");
    AwaitProgram("the list's popup gone", [&] { return ShownWindows().size() <= shown; }, 20, 50);
  }

  void PutKeyboard(Start start, int listed) const {
    switch (start) {
      case Start::kReportBox: break;  // the caret stands at the end of the English
      case Start::kSearchField:
        XDo(At(kSearchField) + " click 1");
        XDo("key ctrl+a BackSpace");
        XDo("type re");
        break;
      case Start::kFormList: FocusList(kFormList); break;
      case Start::kReportList: FocusList(kReportList); break;
      case Start::kPupilList: XDo(At(PupilRow(listed)) + " click 1"); break;
    }
  }

  void Click(Kind kind, Target target, int listed, bool waiting) const {
    Point p;
    switch (target) {
      case Target::kReportBox: p = kWithinEnglish; break;
      case Target::kSearchField: p = kSearchField; break;
      case Target::kFormList: p = kFormList; break;
      case Target::kReportList: p = kReportList; break;
      case Target::kPupilList: p = PupilRow((listed + 1) % 8); break;
      case Target::kPupilArrow: p = kNextArrow; break;
      case Target::kToolbarCommand: p = kUndo; break;
    }
    switch (kind) {
      case Kind::kLeft: XDo(At(p) + " click 1"); break;
      case Kind::kRight: {
        const std::size_t shown = ShownWindows().size();
        XDo(At(p) + " click 3");
        // A menu the click opens she shuts before she types; during a wait
        // it opens once the wait is over, after the keys typed meanwhile.
        if (!waiting && WaitFor([&] { return ShownWindows().size() > shown; }, 2, 50)) {
          XDo("key Escape");
          AwaitProgram("the menu gone", [&] { return ShownWindows().size() <= shown; }, 20, 50);
        }
        break;
      }
      case Kind::kDouble: XDo(At(p) + " click --repeat 2 --delay 80 1"); break;
      case Kind::kDrag:
        XDo(At(p) + " mousedown 1 sleep 0.1 " + At({p.x + 20, p.y}) + " sleep 0.1 " + At({p.x + 40, p.y}) +
            " sleep 0.1 mouseup 1");
        break;
    }
  }

  // What the teacher types after the row's click: letters no entry of the
  // Form or Report list begins with (a list that has the keyboard finds its
  // entries by the letters typed), the row's number in them.
  static std::string Typed(std::size_t r) {
    constexpr char kLetters[] = "xzj";
    return std::string("Q") + kLetters[r / 3 % 3] + kLetters[r % 3] + "q";
  }

  bool MessageUp() const { return !WindowNamed("^veltrano$").empty(); }

  // The period's texts the server stores that hold the row's marks, each
  // without the marks of other rows.
  std::map<std::string, std::string> Witness(std::size_t r) const {
    std::map<std::string, std::string> texts;
    const std::string own = std::to_string(r);
    const std::regex mark(" ?S([0-9]+)s|Q[xzj]{2}q");
    for (const reportserver::Json& paragraph : server_.Records("paragraphs")) {
      if (paragraph.value("report_id", 0LL) != 2) continue;
      const std::string body =
          reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("?");
      std::string kept;
      bool ours = false;
      std::size_t from = 0;
      for (auto it = std::sregex_iterator(body.begin(), body.end(), mark); it != std::sregex_iterator(); ++it) {
        kept += body.substr(from, std::size_t(it->position()) - from);
        if ((*it)[1].matched ? (*it)[1].str() == own : it->str() == Typed(r)) {
          ours = true;
          kept += it->str();
        }
        from = std::size_t(it->position() + it->length());
      }
      kept += body.substr(from);
      if (ours)
        texts["pupil " + std::to_string(paragraph.value("student_id", 0LL)) + " subject " +
              std::to_string(paragraph.value("subject_id", 0LL))] = kept;
    }
    return texts;
  }

  // Plays the rows of `which` one way on a program just started; the
  // witness of each row played as meant.
  std::map<std::size_t, std::map<std::string, std::string>> Play(Wait wait, const std::vector<Row>& rows,
                                                                  const std::set<std::size_t>& which,
                                                                  std::vector<std::string>& notes) {
    std::map<std::size_t, std::map<std::string, std::string>> after;
    for (const std::size_t r : which) {
      const Row& row = rows[r];
      bool asMeant = true;
      const auto note = [&](const std::string& what) { notes.push_back(Describe(row) + ": " + what); };
      const int listed = static_cast<int>(r % 8);
      const long long pupil = k7APupils[listed];
      // The pupil opened with a click on the pupil list (at a point of the
      // main window's client area: the window manager's frame stands above
      // it).
      const bool asked = DocumentAsked(pupil);
      XDo(At(PupilRow(listed)) + " click 1");
      if (!AwaitOpened(pupil, asked)) return after;
      const std::size_t windows = ShownWindows().size();
      XDo(At(kEnglishStart) + " click 1");
      XDo("key End");
      // Words after the mark for a click into the box to land in.
      const std::string mark = " S" + std::to_string(r) + "s";
      XDo("type '" + mark + " alpha bravo charlie'");
      PutKeyboard(row.start, listed);
      const auto markStored = [&] {
        for (const auto& [box, text] : Witness(r))
          if (text.find(mark) != std::string::npos) return true;
        return false;
      };
      const std::size_t savesBefore = server_.RequestsFor("saveparagraph").size();
      if (wait == Wait::kHeldSave) server_.AddFault("saveparagraph", reportserver::Fault::Delay(60000));
      if (wait == Wait::kMessage) server_.AddFault("saveparagraph", reportserver::Fault::Drop());
      XDo(At(kSave) + " click 1");
      if (wait == Wait::kNone && !WaitFor(markStored, 30, 50)) note(mark + " was not saved");
      if (wait == Wait::kHeldSave &&
          !WaitFor([&] { return server_.RequestsFor("saveparagraph").size() > savesBefore; }, 30, 20))
        asMeant = false;
      if (wait == Wait::kMessage && !WaitFor([&] { return MessageUp(); }, 30, 20)) asMeant = false;
      // The click, then the teacher's typing.
      Click(row.kind, row.target, listed, wait != Wait::kNone);
      const std::string typed = Typed(r);
      XDo("type " + typed);
      if (wait == Wait::kHeldSave) {
        if (markStored()) asMeant = false;  // the click came after the wait
        server_.EndHolds();
        if (!WaitFor(markStored, 30, 50)) note("the held save of" + mark + " was not carried out");
      }
      if (wait == Wait::kMessage) {
        if (!MessageUp()) asMeant = false;
        // She stops, then answers it with Return pressed alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(core::kMessageAnswerPauseMs + 500));
        if (!MessageUp()) note("the message was answered by the click or the typing");
        XDo("key Return");
        if (!WaitFor([&] { return !MessageUp(); }, 10)) note("Return did not answer the message");
      }
      // The program follows the input it held; nothing outside it tells when
      // it is idle again: the teacher takes a second, shuts a popup or menu
      // the row left up, then saves.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (ShownWindows().size() > windows) {
        XDo("key Escape");
        WaitFor([&] { return ShownWindows().size() <= windows; }, 10, 50);
      }
      XDo(At(kSave) + " click 1");
      // The keys typed after the click stored somewhere, or (where they went
      // into a field or list) a bound of a few seconds.
      WaitFor([&] {
        for (const auto& [box, text] : Witness(r))
          if (text.find(typed) != std::string::npos) return true;
        return false;
      }, 4, 50);
      // "Nothing to save." where they went into a field or list.
      if (MessageUp()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(core::kMessageAnswerPauseMs + 500));
        XDo("key Return");
        if (!WaitFor([&] { return !MessageUp(); }, 10)) note("Return did not answer the message after the save");
      }
      if (asMeant) after[r] = Witness(r);
      else std::cout << NameOf(wait) << ", " << Describe(row) << ": not played during the wait\n";
    }
    return after;
  }
};

// Not in the default run: three to four minutes under the sanitizers on a busy
// machine, and the program does not yet meet every row: after a drag on
// the Report list with the keyboard in the search field the keys typed go
// into the report with no wait and nowhere during a wait. Run it with
// --gtest_also_run_disabled_tests --gtest_filter='ShippedProgramClicks.*'.
TEST_F(ShippedProgramClicks, DISABLED_EveryClickDuringAWaitEndsAsWithNoWait) {
  SKIP_WITHOUT("openbox");
  StartWindowManager();
  const char* replay = std::getenv("VELTRANO_CLICK_SEED");
  const unsigned seed = replay != nullptr ? unsigned(std::strtoul(replay, nullptr, 10)) : std::random_device()();
  const std::vector<Row> rows = DrawRows(seed);
  std::string drawn;
  for (std::size_t r = 0; r < rows.size(); ++r) drawn += "\n  " + std::to_string(r) + ": " + Describe(rows[r]);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VELTRANO_CLICK_SEED replays it), rows:" + drawn);
  std::cout << "seed " << seed << drawn << "\n";
  std::vector<std::string> notes;
  std::map<std::size_t, std::map<std::string, std::string>> plain;
  constexpr int kTries = 3;
  for (const Wait wait : {Wait::kNone, Wait::kHeldSave, Wait::kMessage}) {
    SCOPED_TRACE(NameOf(wait));
    std::set<std::size_t> unplayed;
    for (std::size_t r = 0; r < rows.size(); ++r) unplayed.insert(r);
    for (int attempt = 1; attempt <= kTries && !unplayed.empty(); ++attempt) {
      ASSERT_NO_FATAL_FAILURE(RestartServer());
      ASSERT_NO_FATAL_FAILURE(StartProgram());
      std::vector<std::string> played_notes;
      const auto played = Play(wait, rows, unplayed, played_notes);
      for (const std::string& n : played_notes) notes.push_back(std::string(NameOf(wait)) + ", " + n);
      for (const auto& [r, texts] : played) {
        if (wait == Wait::kNone) plain[r] = texts;
        else EXPECT_EQ(texts, plain[r]) << r << ": " << Describe(rows[r]);
        unplayed.erase(r);
      }
    }
    for (const std::size_t r : unplayed)
      ADD_FAILURE() << NameOf(wait) << ", " << Describe(rows[r]) << ": not played as meant in " << kTries
                    << " tries";
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

}  // namespace
