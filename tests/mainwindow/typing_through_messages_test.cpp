// The shipped program on a desktop (openbox), the teacher typing on in a
// pupil's English while a message of the program comes up at a moment she
// did not choose: "Request failed." when a save is cut by the connection,
// or the question "Do you want to carry on trying to send data ...?" when a
// save's reply comes back empty. Her keys come every 40 to 250 ms, now and
// then after a pause of up to 3 s; Save is clicked after one of the first
// keys and the server's answer comes after a time, both drawn from a seed.
// Every key reaches the report in its order (the texts the saves send are
// the witness), none answers the message or the question: the message is
// answered by Return pressed alone once she has stopped typing, the
// question with the mouse, and the server's log shows no second send before
// that click.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/message_window.h"
#include "mainwindow/desktop_harness.h"

// A namespace of its own: the unity build puts the tests side by side.
namespace typing_through_messages_test {

using namespace desktop_test;

// The message window's width; the wait's window, titled as the program
// too, is narrower.
constexpr int kMessageWidth = 756;

// One key of a row and the teacher's time before it.
struct Stroke {
  char typed;  // a letter or digit, ' ', '\b' (Backspace) or '\n' (Return)
  int gapMs;
};

struct Row {
  std::vector<Stroke> strokes;
  std::size_t saveAfter = 0;  // Save is clicked once this many keys are pressed
  int answerAfterMs = 0;      // the server holds the save this long, then fails it
  int clickAfterMs = 0;       // a question: her hand on Yes this long before she clicks
  bool question = false;
};

int Draw(std::mt19937& rng, int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }

// Two words of three to five letters and digits at 40 to 250 ms a key, a
// Backspace now and then within a word, a space before each, or before the
// second one time in four a Return, else one time in two a pause of up to
// 3 s. The key after a pause is a space: Return pressed after a long enough
// pause is an answer, not typing.
Row DrawRow(std::mt19937& rng) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  Row row;
  for (int w = 0; w < 2; ++w) {
    const bool line = w > 0 && Draw(rng, 0, 3) == 0;
    const bool pause = w > 0 && !line && Draw(rng, 0, 1) == 0;
    row.strokes.push_back({line ? '\n' : ' ', pause ? Draw(rng, 0, 3000) : Draw(rng, 40, 250)});
    const int letters = Draw(rng, 3, 5);
    for (int l = 0; l < letters; ++l) {
      row.strokes.push_back({kChars[Draw(rng, 0, 35)], Draw(rng, 40, 250)});
      if (l > 0 && Draw(rng, 0, 7) == 0) row.strokes.push_back({'\b', Draw(rng, 40, 250)});
    }
  }
  row.saveAfter = static_cast<std::size_t>(Draw(rng, 1, 3));  // after a key: there is a change to save
  // The message comes up anywhere in the rest of the typing (the program
  // takes a moment to show it, more on a busy machine).
  int rest = 0;
  for (std::size_t i = row.saveAfter; i < row.strokes.size(); ++i) rest += row.strokes[i].gapMs;
  row.answerAfterMs = Draw(rng, 0, std::max(0, rest / 3 - 100));
  row.clickAfterMs = Draw(rng, 300, 1000);
  row.question = Draw(rng, 0, 2) != 0;  // two in three: a message's answer pause takes longer
  return row;
}

// What the keys from `from` to `to` make of a text with the caret at its end.
std::string Applied(std::string text, const std::vector<Stroke>& strokes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < strokes.size(); ++i) {
    if (strokes[i].typed != '\b') text += strokes[i].typed;
    else if (!text.empty()) text.pop_back();
  }
  return text;
}

std::string KeyName(char c) {
  switch (c) {
    case ' ': return "space";
    case '\b': return "BackSpace";
    case '\n': return "Return";
    default: return std::string(1, c);
  }
}

// A text as a failure shows it: line breaks and Backspace written out.
std::string Shown(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? "\\n" : c == '\b' ? "<BS>" : std::string(1, c);
  return out;
}

std::string Describe(const Row& row) {
  std::ostringstream out;
  out << (row.question ? "question" : "message") << ", Save after " << row.saveAfter << " keys, answered after "
      << row.answerAfterMs << " ms; keys:";
  for (const Stroke& s : row.strokes) out << " +" << s.gapMs << "ms " << Shown(std::string(1, s.typed));
  return out.str();
}

// The line breaks of a text as the report box keeps them.
std::string PlainLines(std::string text) {
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
    if (at + 1 < text.size() && text[at + 1] == '\n') text.erase(at, 1);
    else text[at] = '\n';
  }
  return text;
}

class ShippedProgramTypingThroughMessages : public ShippedProgram {
 protected:
  // Watches, from a thread of its own, whether the program's message window
  // is on the screen: when it was first seen and when it was first seen gone
  // again.
  class MessageWatch {
   public:
    explicit MessageWatch(const ShippedProgramTypingThroughMessages& test) : test_(test) {
      thread_ = std::thread([this] {
        while (!stop_) {
          const std::string window = test_.MessageWindow();
          const auto now = Clock::now();
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!window.empty() && !upAt_) {
              upAt_ = now;
              window_ = window;
            }
            if (window.empty() && upAt_ && !goneAt_) goneAt_ = now;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
    }
    ~MessageWatch() {
      stop_ = true;
      thread_.join();
    }
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;
    std::optional<Clock::time_point> UpAt() const {
      std::lock_guard<std::mutex> lock(mutex_);
      return upAt_;
    }
    std::optional<Clock::time_point> GoneAt() const {
      std::lock_guard<std::mutex> lock(mutex_);
      return goneAt_;
    }
    std::string Window() const {
      std::lock_guard<std::mutex> lock(mutex_);
      return window_;
    }

   private:
    const ShippedProgramTypingThroughMessages& test_;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> upAt_;
    std::optional<Clock::time_point> goneAt_;
    std::string window_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
  };

  // The message window when the screen shows it; empty when not.
  std::string MessageWindow() const {
    std::istringstream out(XDo("search --onlyvisible --name '^veltrano$' getwindowgeometry %@ 2>/dev/null"));
    std::string window;
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("Window ", 0) == 0) window = line.substr(7);
      const std::size_t at = line.find("Geometry: ");
      if (at != std::string::npos && std::atoi(line.c_str() + at + 10) == kMessageWidth) return window;
    }
    return {};
  }

  std::vector<reportserver::LoggedRequest> Saves() const { return server_.RequestsFor("saveparagraph"); }

  static std::string SentText(const reportserver::LoggedRequest& request) {
    return PlainLines(
        reportserver::DecodeServerValue(request.body.value("body", std::string())).value_or("(undecodable)"));
  }

  // The pupil a save is for.
  static long long PupilOf(const reportserver::LoggedRequest& request) {
    const reportserver::Json student = request.body.value("student", reportserver::Json());
    if (student.is_string()) return std::atoll(student.get<std::string>().c_str());
    return student.is_number_integer() ? student.get<long long>() : 0;
  }

  std::string StoredEnglish(long long pupil) const {
    for (const reportserver::Json& paragraph : server_.Records("paragraphs"))
      if (paragraph.value("student_id", 0LL) == pupil && paragraph.value("subject_id", 0LL) == 1 &&
          paragraph.value("report_id", 0LL) == 2)
        return PlainLines(reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("?"));
    return {};
  }

  // How a row went.
  struct Played {
    bool asMeant = false;  // the message came up before her last key
    bool stopped = false;  // the program stopped taking input (the failure says how)
    std::vector<std::string> notes;
  };

  // Plays one row into the report box that has the keyboard, whose text is
  // `text` (then the text the keys make of it).
  Played Play(const Row& row, std::string& text) {
    Played played;
    const auto note = [&](const std::string& what) { played.notes.push_back(what); };
    const std::size_t sendsBefore = Saves().size();
    server_.ClearFaults();
    reportserver::Fault fault = row.question ? reportserver::Fault::Reply("") : reportserver::Fault::Drop();
    server_.AddFault("saveparagraph", fault.After(row.answerAfterMs));

    // Her keys and the click on Save, as one run of xdotool: the pace
    // between them is the row's own, however busy the machine.
    std::vector<std::string> hand{"xdotool"};
    long long lastKeyMs = 0;
    for (std::size_t i = 0; i < row.strokes.size(); ++i) {
      char seconds[16];
      std::snprintf(seconds, sizeof seconds, "%.3f", row.strokes[i].gapMs / 1000.0);
      hand.insert(hand.end(), {"sleep", seconds, "key", KeyName(row.strokes[i].typed)});
      lastKeyMs += row.strokes[i].gapMs;
      if (i + 1 == row.saveAfter)
        hand.insert(hand.end(), {"mousemove", "--window", main_, std::to_string(kSaveX), std::to_string(kToolbarY),
                                 "click", "1"});
    }
    const std::string before = text;
    text = Applied(text, row.strokes, 0, row.strokes.size());
    MessageWatch watch(*this);
    const auto start = Clock::now();
    {
      Child keys(hand, {"DISPLAY=" + display_name_}, root_ / "keys.log");
      if (!AwaitProgram("the row's keys played", [&] { return !keys.Running(); }, 60, 10)) {
        played.stopped = true;
        return played;
      }
    }
    const auto typed = Clock::now();
    if (!AwaitProgram("the save's message", [&] { return watch.UpAt().has_value(); }, 30, 20)) {
      played.stopped = true;
      return played;
    }
    // The last key went at its time or later: a message seen before then
    // was up while she typed.
    played.asMeant = *watch.UpAt() < start + std::chrono::milliseconds(lastKeyMs);
    const std::vector<reportserver::LoggedRequest> sent = Saves();
    if (sent.size() <= sendsBefore) {
      note("the save was not sent");
    } else {
      // The text as the keys before the click on Save made it, or as some
      // more of those after it did (a busy program takes a few before it).
      const std::string sentText = SentText(sent[sendsBefore]);
      bool keysInOrder = false;
      for (std::size_t k = row.saveAfter; k <= row.strokes.size() && !keysInOrder; ++k)
        keysInOrder = sentText == Applied(before, row.strokes, 0, k);
      if (!keysInOrder)
        note("the save sent \"" + Shown(sentText) + "\" where the keys before Save made \"" +
             Shown(Applied(before, row.strokes, 0, row.saveAfter)) + "\"");
    }
    const std::string message = watch.Window();
    if (!row.question) {
      // She stops, and once the pause that tells an answer from typing has
      // passed, presses Return to answer the message.
      std::this_thread::sleep_until(typed + std::chrono::milliseconds(core::kMessageAnswerPauseMs + 500));
      const auto answered = Clock::now();
      if (watch.GoneAt() && *watch.GoneAt() < answered) note("a typed key answered the message");
      XDo("key Return");
      if (!WaitFor([&] { return watch.GoneAt().has_value(); }, 10, 20)) {
        note("Return pressed alone did not answer the message");
        XDo("mousemove --window " + message + " " + std::to_string(kMessageLastButtonX) + " " +
            std::to_string(ShellNumber(XDo("getwindowgeometry --shell " + message), "HEIGHT") -
                           kMessageButtonsFromBottom) +
            " click 1");
      }
    } else {
      // The question waits for the mouse: her hand goes to Yes (the button
      // left of No) and clicks.
      const int height = ShellNumber(XDo("getwindowgeometry --shell " + message), "HEIGHT");
      const auto answered = Clock::now();
      const auto answeredOnServer = std::chrono::system_clock::now();
      char seconds[16];
      std::snprintf(seconds, sizeof seconds, "%.3f", row.clickAfterMs / 1000.0);
      // The pointer goes onto Yes again as she clicks: the desktop may still
      // place the window it has just shown while her hand rests on it.
      const std::string onYes = "mousemove --window " + message + " " +
                                std::to_string(kMessageLastButtonX - kMessageButtonStep) + " " +
                                std::to_string(height - kMessageButtonsFromBottom);
      XDo(onYes + " sleep " + seconds + " " + onYes + " click 1");
      if (!WaitFor([&] { return watch.GoneAt().has_value(); }, 10, 20))
        note("the click on Yes did not answer the question");
      else if (*watch.GoneAt() < answered)
        note("a typed key answered the question");
      const std::vector<reportserver::LoggedRequest> now = Saves();
      for (std::size_t i = sendsBefore + 1; i < now.size(); ++i)
        if (now[i].time < answeredOnServer) note("the text was sent again before the question was answered");
    }
    // The message gone, the keyboard comes back to the main window.
    played.stopped = !AwaitFocus(main_, "the main window");
    return played;
  }
};

// The seeded table. A row whose message came up only after its last key is
// played again (its keys stay in the text), up to three times in all; a row
// never played as meant fails the table.
TEST_F(ShippedProgramTypingThroughMessages, NoKeyAnswersAMessageOrQuestionAndEveryKeyReachesTheReport) {
  SKIP_WITHOUT("openbox");
  constexpr int kRows = 30;
  constexpr int kTries = 3;
  const unsigned seed = [] {
    if (const char* s = std::getenv("VELTRANO_TEST_SEED")) return static_cast<unsigned>(std::stoul(s));
    return static_cast<unsigned>(std::random_device{}());
  }();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VELTRANO_TEST_SEED=" + std::to_string(seed) + " plays it again)");
  std::mt19937 rng(seed);
  std::vector<Row> rows;
  for (int r = 0; r < kRows; ++r) rows.push_back(DrawRow(rng));

  StartWindowManager();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(OpenPupil(0, k7APupils[0]));
  XDo("key Home shift+End Delete");

  const auto started = Clock::now();
  std::string text;
  std::deque<std::pair<std::size_t, int>> queue;  // a row and its try
  for (std::size_t r = 0; r < rows.size(); ++r) queue.emplace_back(r, 1);
  std::vector<std::size_t> leftOut;
  int again = 0;
  while (!queue.empty()) {
    const auto [r, attempt] = queue.front();
    queue.pop_front();
    // A row played again has its message sooner: the server answers in
    // half the time, and the third time at once, after the first key.
    Row row = rows[r];
    row.answerAfterMs = attempt == 1 ? row.answerAfterMs : attempt == 2 ? row.answerAfterMs / 2 : 0;
    if (attempt == kTries) row.saveAfter = 1;
    SCOPED_TRACE("row " + std::to_string(r) + ", try " + std::to_string(attempt) + ": " + Describe(row));
    const Played played = Play(row, text);
    for (const std::string& n : played.notes) ADD_FAILURE() << n;
    if (played.stopped) break;
    if (played.asMeant) continue;
    std::printf("row %zu, try %d: the message came up after the last key; played again\n", r, attempt);
    if (attempt < kTries) {
      queue.emplace_back(r, attempt + 1);
      ++again;
    } else {
      leftOut.push_back(r);
    }
  }
  // One save more, which the server carries out: the report of the pupil
  // the saves were for holds every key.
  server_.ClearFaults();
  ClickAt(kSaveX, kToolbarY);
  const std::vector<reportserver::LoggedRequest> saves = Saves();
  ASSERT_FALSE(saves.empty());
  const long long pupil = PupilOf(saves.front());
  std::string stored;
  WaitFor([&] { return (stored = StoredEnglish(pupil)) == text; }, 30, 50);
  EXPECT_EQ(Shown(stored), Shown(text));
  EXPECT_TRUE(leftOut.empty()) << testing::PrintToString(leftOut) << " not played as meant in " << kTries
                               << " tries";
  std::printf("%d rows, %d played again, in %lld s\n", kRows, again,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));
}

}  // namespace typing_through_messages_test
