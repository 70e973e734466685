/*
 * Plays the user on message windows and checks the answer, the layout, and what happens to the
 * other windows and to the keyboard meanwhile. ShowMessageWindow returns only once the message is
 * answered, so the user's steps are queued first and run from the message's own loop; checks on a
 * message that is up therefore sit inside those steps. MessageWindowTest opens the main window and
 * builds the message window for it. SystemMessageTest builds neither, so the same calls reach the
 * system's message box, whose log is then read.
 */
#include "kit/message_window.h"

#include <chrono>
#include <string>
#include <vector>

#include "kit/window_utils.h"
#include "kit_fixture.h"
#include "platform/gadget.h"
#include "platform/requester.h"
#include "platform/window.h"

using namespace core;
using kit_test::Rgb;
using kit_test::Twice;
using kit_test::WhenShown;

namespace {

constexpr int kEsc = '\x1b';

// Joins title and body with the separator that SplitMessageText looks for. The cast is needed
// because kEsc is an int.
std::string Titled(std::string_view title, std::string_view body) {
  return std::string(title) + static_cast<char>(kEsc) + std::string(body);
}

// Shows a message and acts as the user once it is shown.
std::int32_t Answer(std::string_view text, std::int32_t flags, std::function<void()> user,
                    ContactFields contact = ContactFields::kNone, std::int32_t icon = 0) {
  // Must be queued before the next line, which blocks until the message is answered. Note the
  // order of the arguments: Answer takes the contact fields before the icon, ShowMessageWindow the
  // icon first.
  WhenShown(ids::kRequesterWindow, std::move(user));
  return ShowMessageWindow(text, flags, icon, contact);
}

// Only builds the click; it happens when the result is called. Passed to Answer it waits for the
// message, while Click(...)() inside a running step clicks at once.
std::function<void()> Click(int gadget) {
  return [gadget] { EXPECT_TRUE(plat::test::ClickGadget(gadget)); };
}

// Return pressed as an answer: in the message once it has the keyboard, or,
// when it leaves the keyboard with the window below, alone after a pause in
// the typing.
void PressReturnOnceItTakesKeys() {
  if (core::MessageLeavesKeyboardBelow()) {
    // A Return too soon after the last key would count as typing and answer nothing, so this tries
    // again every 10 ms until the pause is long enough.
    if (plat::MillisecondsSinceTyping() < core::kMessageAnswerPauseMs) {
      plat::test::RunLater(10, PressReturnOnceItTakesKeys);
      return;
    }
    // No window is named: the key goes wherever the keyboard is, which is the window below, and
    // must still answer the message.
    EXPECT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
    return;
  }
  // The message can be shown before it is the active window; the key waits until it is.
  if (plat::ActiveWindow() != ids::kRequesterWindow) {
    plat::test::RunLater(10, PressReturnOnceItTakesKeys);
    return;
  }
  EXPECT_TRUE(plat::test::PressKey(ids::kRequesterWindow, plat::Key::kReturn));
}

std::function<void()> PressReturn() {
  return [] { PressReturnOnceItTakesKeys(); };
}

// What a message showed, copied while it was up, so that it can be compared after the answer has
// hidden the window.
struct Shown {
  std::string caption;
  std::int32_t icon = 0;
  bool ok = false, cancel = false, yes = false, no = false, help = false;
};

// To be called from a step run while the message is up; afterwards the window is hidden.
Shown ReadShown() {
  Shown s;
  s.caption = WindowBannerTable[ids::kRequesterWindow].caption;
  s.icon = WindowBannerTable[ids::kRequesterWindow].icon;
  s.ok = plat::test::IsGadgetShown(ids::kMessageOkButton);
  s.cancel = plat::test::IsGadgetShown(ids::kMessageCancelButton);
  s.yes = plat::test::IsGadgetShown(ids::kMessageYesButton);
  s.no = plat::test::IsGadgetShown(ids::kMessageNoButton);
  s.help = plat::test::IsGadgetShown(ids::kMessageHelpButton);
  return s;
}

void OpenPlainWindow(int window, std::string_view title = "Veltrano") {
  plat::OpenWindow(window, 0, 0, 300, 200, title, 0);
}

}  // namespace

class MessageWindowTest : public KitTest {
 protected:
  void SetUp() override {
    // Comes first because ResetKit sets MainWindowTitle, which the main window is opened with
    // below.
    KitTest::SetUp();
    // The message window belongs to the main window, which it disables.
    OpenPlainWindow(ids::kMainWindow, MainWindowTitle);
    BuildRequesterWindow(ids::kMainWindow);
  }
};

TEST_F(MessageWindowTest, KindFlagsChooseCaptionIconAndButtons) {
  struct Case {
    std::string text;
    std::int32_t flags;
    std::string caption;
    std::int32_t icon;
    bool ok, cancel, yes, no, help;
    std::int32_t returnAnswer;
  };
  // The button set is a whole value, not a set of bits: 2 adds Cancel to Ok, 3 gives Yes, No and
  // Cancel, 4 gives Yes and No, while 1, 5, 6 and 7 show Ok alone. 16384 adds Help to it. The last
  // column is the answer to Return: 0 for Ok, 6 for Yes, also where Cancel is shown.
  const std::vector<Case> cases = {
      {Titled("Nothing selected!", "You should select an item first."), 48, "Nothing selected!", ids::kIconWarning,
       true, false, false, false, false, MessageAnswer::kOk},
      {"The file could not be read.", 16, "Error", ids::kIconError, true, false, false, false, false, 0},
      {"Saved.", 80, "Information", ids::kIconInformation, true, false, false, false, false, 0},
      {"Keep the changes?", 3 + 32, "Question", ids::kIconQuestion, false, true, true, true, false, 6},
      {"Continue?", 2, "Information", ids::kIconInformation, true, true, false, false, false, 0},
      {"Delete it?", 4, "Information", ids::kIconInformation, false, false, true, true, false, 6},
      {"One", 1, "Information", ids::kIconInformation, true, false, false, false, false, 0},
      {"Five", 5, "Information", ids::kIconInformation, true, false, false, false, false, 0},
      {"Six", 6, "Information", ids::kIconInformation, true, false, false, false, false, 0},
      {"Seven", 7, "Information", ids::kIconInformation, true, false, false, false, false, 0},
      {"Need help?", 16384, "Information", ids::kIconInformation, true, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Shown shown;
    const std::int32_t answer = Answer(c.text, c.flags, [&] {
      // Read before Return is pressed, since the answer hides the window.
      shown = ReadShown();
      PressReturn()();
    });
    EXPECT_EQ(answer, c.returnAnswer);
    EXPECT_EQ(shown.caption, c.caption);
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.ok, c.ok);
    EXPECT_EQ(shown.cancel, c.cancel);
    EXPECT_EQ(shown.yes, c.yes);
    EXPECT_EQ(shown.no, c.no);
    EXPECT_EQ(shown.help, c.help);
    // The window is hidden but not closed; the next case shows it again.
    EXPECT_TRUE(plat::IsWindowHidden(ids::kRequesterWindow));
  }
}

TEST_F(MessageWindowTest, ButtonsSitRightAlignedOnOneRow) {
  // The row is filled from the right edge at 752 in steps of 94. Cancel stands at 662, No at 662 -
  // 94 = 568 and Yes at 568 - 94 = 474. With Ok and Cancel only, Ok takes the place at 568.
  Answer("Keep the changes?", 3, [] {
    EXPECT_TRUE(plat::IsWindowDisabled(ids::kMainWindow));
    EXPECT_FALSE(plat::IsWindowDisabled(ids::kRequesterWindow));
    const int y = plat::GadgetY(ids::kMessageCancelButton);
    EXPECT_EQ(plat::GadgetX(ids::kMessageCancelButton) + plat::GadgetWidth(ids::kMessageCancelButton), 752);
    EXPECT_EQ(plat::GadgetX(ids::kMessageNoButton), 568);
    EXPECT_EQ(plat::GadgetX(ids::kMessageYesButton), 474);
    EXPECT_EQ(plat::GadgetY(ids::kMessageYesButton), y);
    EXPECT_EQ(plat::WindowHeight(ids::kRequesterWindow), y + 29);
    // The button that Return would press has the focus from the start: Yes here, Ok in the message
    // below.
    EXPECT_EQ(plat::ActiveGadget(ids::kRequesterWindow), ids::kMessageYesButton);
    Click(ids::kMessageCancelButton)();
  });
  Answer("Continue?", 2 + 16384, [] {
    EXPECT_EQ(plat::GadgetX(ids::kMessageCancelButton), 662);
    EXPECT_EQ(plat::GadgetX(ids::kMessageOkButton), 568);
    // Help stays apart at the left edge and takes no place in the right-aligned row.
    EXPECT_EQ(plat::GadgetX(ids::kMessageHelpButton), 4);
    EXPECT_EQ(plat::ActiveGadget(ids::kRequesterWindow), ids::kMessageOkButton);
    Click(ids::kMessageOkButton)();
  });
  EXPECT_FALSE(plat::IsWindowDisabled(ids::kMainWindow));
}

TEST_F(MessageWindowTest, EachButtonGivesItsAnswer) {
  struct Case {
    std::int32_t flags;
    int button;
    std::int32_t answer;
  };
  // Ok answers 0 and Help 1, so an answer of 0 is a real choice and not a sign that nothing was
  // pressed.
  for (const Case& c : {Case{2, ids::kMessageOkButton, 0}, Case{2, ids::kMessageCancelButton, 2},
                        Case{3, ids::kMessageYesButton, 6}, Case{3, ids::kMessageNoButton, 7},
                        Case{3, ids::kMessageCancelButton, 2}, Case{16384, ids::kMessageHelpButton, 1}})
    EXPECT_EQ(Answer("Question", c.flags, Click(c.button)), c.answer) << c.button;
}

TEST_F(MessageWindowTest, ASecondClickOnOkDoesNotAnswerTheNextQuestion) {
  // Both clicks reach the queue before the first message closes.
  const auto doubleClick = [] {
    EXPECT_TRUE(plat::test::ClickGadget(ids::kMessageOkButton));
    EXPECT_TRUE(plat::test::ClickGadget(ids::kMessageOkButton));
  };
  EXPECT_EQ(Answer("Saved.", 0, doubleClick), 0);
  // This question shows no Ok button at all; the next test takes a message that does.
  EXPECT_EQ(Answer("Delete it?", 3, Click(ids::kMessageYesButton)), 6);
}

// A quick second click or Return on a message reaches the queue before the
// message closes; the next message, though it shows that button too, is
// answered only by what the user does once it is shown.
TEST_F(MessageWindowTest, InputQueuedForTheLastMessageNeverAnswersTheNext) {
  struct Case {
    const char* name;
    std::function<void()> first;  // the user on the first message
  };
  const Case cases[] = {{"double click", Twice(Click(ids::kMessageOkButton))}, {"double Return", Twice(PressReturn())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Answer("Saved.", 0, c.first), MessageAnswer::kOk);
    // Cancel is clicked on purpose: a leftover click or Return would answer kOk, so the two cannot
    // be confused.
    EXPECT_EQ(Answer("Delete every report of 7B?", MessageFlags::kOkCancel, Click(ids::kMessageCancelButton)),
              MessageAnswer::kCancel);
  }

  // The same when the next message is the one a nested message covered.
  std::int32_t inner = -1;
  // The timer goes on ticking while the nested message waits, and its events still reach this
  // handler. Without the flag, set before the message is shown, each tick would open one more.
  bool shown = false;
  SetMainWindowTimerHandler([&](int, int) {
    if (shown) return;
    shown = true;
    WhenShown(ids::kRequesterWindow, Twice(Click(ids::kMessageOkButton)));
    // inner changes only when the nested message has returned, so a value other than -1 tells the
    // outer steps that it is over.
    inner = ShowMessageWindow("Your reports were saved.");
  });
  const std::int32_t outer = Answer("Delete every report of 7B?", MessageFlags::kOkCancel, [&] {
    // Started from the outer message's step, so the nested message cannot come up before the outer
    // one is shown.
    plat::AddWindowTimer(ids::kMainWindow, 2, 10);
    // Looks on through both loops, but clicks only after the nested message has gone, when the
    // Cancel button belongs to the outer message again.
    kit_test::WhenTrue([&] { return inner != -1; }, Click(ids::kMessageCancelButton));
  });
  plat::RemoveWindowTimer(ids::kMainWindow, 2);
  EXPECT_EQ(inner, MessageAnswer::kOk);
  EXPECT_EQ(outer, MessageAnswer::kCancel);
}

TEST_F(MessageWindowTest, ClosingAnyWindowAnswersCancelAndLeavesItOpen) {
  // The close box of the main window is pressed, not that of the message. The press counts as
  // Cancel for the waiting message, though flags 4 show no Cancel button, and the main window
  // stays open.
  EXPECT_EQ(Answer("Exit without saving?", 4, [] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kMainWindow)); }),
            MessageAnswer::kCancel);
  EXPECT_TRUE(plat::IsWindow(ids::kMainWindow));
  EXPECT_EQ(Answer("Again?", 4, [] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kRequesterWindow)); }),
            MessageAnswer::kCancel);
}

TEST_F(MessageWindowTest, DontShowAgainBoxAddsToTheAnswer) {
  int box = 0;
  // The star stands before the whole text, title included; it asks for the box and is taken off
  // before the title is shown.
  const std::int32_t ticked = Answer("*" + Titled("Tip", "Drag students to sort them."), 4, [&] {
    box = MessageCheckBoxGadget();
    ASSERT_NE(box, 0);
    EXPECT_EQ(plat::GetGadgetText(box), "Don't show me this again.");
    EXPECT_EQ(WindowBannerTable[ids::kRequesterWindow].caption, "Tip");  // no "*" shown
    // The box has a row of its own, which moves the buttons down by 29 pixels.
    EXPECT_EQ(plat::GadgetY(ids::kMessageNoButton), plat::GadgetY(box) + 29);
    plat::SetActiveGadget(box);  // the user tabs to the box and ticks it
    EXPECT_TRUE(plat::test::PressKey(ids::kRequesterWindow, plat::Key::kSpace));
    Click(ids::kMessageNoButton)();
  });
  // The tick is added to the button's answer: 7 for No + 32768 = 32775. A caller has to take it
  // off before comparing with a button.
  EXPECT_EQ(ticked, 7 + 32768);
  // The box lasts for one message only. Its number is no longer a gadget after the answer, and
  // MessageCheckBoxGadget gives 0.
  EXPECT_FALSE(plat::IsGadget(box));
  EXPECT_EQ(MessageCheckBoxGadget(), 0);

  // A box that is shown but left unticked adds nothing to the answer.
  EXPECT_EQ(Answer("*Drag students to sort them.", 0, Click(ids::kMessageOkButton)), 0);
  EXPECT_EQ(Answer("No box here.", 0,
                   [] {
                     EXPECT_EQ(MessageCheckBoxGadget(), 0);
                     Click(ids::kMessageOkButton)();
                   }),
            0);
}

// The caller keeps the choice; the window only has to carry the tick to the
// answer, also when a message shown meanwhile took the window over.
TEST_F(MessageWindowTest, TickedBoxOutlivesAMessageShownMeanwhile) {
  std::int32_t innerAnswer = -1;
  bool innerHadNoBox = false;
  bool shown = false;
  SetMainWindowTimerHandler([&](int, int) {
    if (shown) return;
    shown = true;
    WhenShown(ids::kRequesterWindow, [&] {
      // The nested text has no star, so the outer message's box must not show in it, although both
      // use the same window.
      innerHadNoBox = MessageCheckBoxGadget() == 0;
      Click(ids::kMessageOkButton)();
    });
    innerAnswer = ShowMessageWindow("Your reports were saved.");
  });
  const std::int32_t outer = Answer("*" + Titled("Tip", "Drag students to sort them."), 4, [&] {
    plat::SetActiveGadget(MessageCheckBoxGadget());
    // The box is ticked before the timer starts, so the tick is already there when the nested
    // message takes the window over.
    EXPECT_TRUE(plat::test::PressKey(ids::kRequesterWindow, plat::Key::kSpace));
    plat::AddWindowTimer(ids::kMainWindow, 2, 10);
    kit_test::WhenTrue([&] { return innerAnswer != -1; }, [&] {
      EXPECT_TRUE(shown);
      // The box is asked for again instead of keeping its earlier number, so the test holds even
      // if the window builds a new one.
      ASSERT_NE(MessageCheckBoxGadget(), 0);
      EXPECT_EQ(plat::GetGadgetState(MessageCheckBoxGadget()), 1);
      Click(ids::kMessageNoButton)();
    });
  });
  plat::RemoveWindowTimer(ids::kMainWindow, 2);
  EXPECT_TRUE(innerHadNoBox);
  EXPECT_EQ(innerAnswer, MessageAnswer::kOk);
  EXPECT_EQ(outer, MessageAnswer::kNo + MessageAnswer::kDontShowAgain);
}

TEST_F(MessageWindowTest, LongTextScrollsInsideAWindowThatStopsGrowing) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Line " + std::to_string(i) + "\r";
  int height = 0;
  Answer(text, 0, [&] {
    // The visible area stops at 594 while the canvas inside it grows with the text; the difference
    // is what scrolls.
    EXPECT_EQ(plat::GadgetHeight(WindowBannerTable[ids::kRequesterWindow].contentGadget), 594);
    EXPECT_GT(plat::GadgetHeight(ids::kMessageTextCanvas), 594);
    height = plat::WindowHeight(ids::kRequesterWindow);
    Click(ids::kMessageOkButton)();
  });
  // Twice the text must give the same window height, which shows that the limit holds and not just
  // that one text happened to fit.
  Answer(text + text, 0, [&] {
    EXPECT_EQ(plat::WindowHeight(ids::kRequesterWindow), height);
    Click(ids::kMessageOkButton)();
  });
  Answer("Short.", 0, [&] {
    // 50 + 24 = 74: the height is worked out for each message, so nothing of the long ones before
    // it is left.
    EXPECT_EQ(plat::GadgetHeight(WindowBannerTable[ids::kRequesterWindow].contentGadget), 50 + 24);
    Click(ids::kMessageOkButton)();
  });
}

TEST_F(MessageWindowTest, EveryWindowGetsBackItsOwnEnabledState) {
  OpenPlainWindow(24);  // a dialog that blocks the main window
  OpenPlainWindow(30);
  OpenPlainWindow(ids::kClueWindow);
  // The main window is now disabled before any message is shown. This is the state the message has
  // to bring back, instead of enabling every window when it closes.
  AttachDialogToOwner(24, ids::kMainWindow, true);
  ASSERT_TRUE(plat::IsWindowDisabled(ids::kMainWindow));

  Answer("Saved.", 0, [] {
    EXPECT_TRUE(plat::IsWindowDisabled(24));
    EXPECT_TRUE(plat::IsWindowDisabled(30));
    // The clue window is left out of the blocking; the ordinary windows 24 and 30 are not.
    EXPECT_FALSE(plat::IsWindowDisabled(ids::kClueWindow));
    Click(ids::kMessageOkButton)();
  });
  EXPECT_TRUE(plat::IsWindowDisabled(ids::kMainWindow)) << "still blocked by its dialog";
  // The title is empty as long as the dialog blocks the main window, and returns when the dialog
  // is closed below.
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), "");
  EXPECT_FALSE(plat::IsWindowDisabled(24));
  EXPECT_FALSE(plat::IsWindowDisabled(30));

  CloseDialogWindow(24);
  EXPECT_FALSE(plat::IsWindowDisabled(ids::kMainWindow));
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), MainWindowTitle);
}

// Keys typed into the main window just before a message came up are held
// for it, not taken as an answer or dropped; the message hands the keyboard
// back to the main window before it goes.
TEST_F(MessageWindowTest, KeysTypedBeforeTheMessageAreHeldForTheirWindow) {
  // Stands for the place the user types in; the keyboard flag lets it receive key events.
  const int canvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, 200, 100, plat::GadgetFlag::kKeyboard);
  plat::SetActiveGadget(canvas);
  plat::ActivateWindow(ids::kMainWindow);
  // Lets the activation finish, then empties the queue, so that the events counted at the end are
  // those of the keys pressed below.
  plat::test::Pump(20);
  plat::test::TakeAllEvents();
  // Has to start before the message, as it records windows that are hidden while still active. The
  // empty list at the end shows that the keyboard was handed back first.
  plat::test::WatchActiveWindowsHidden();
  for (const int key : {int{'O'}, plat::Key::kSpace, plat::Key::kReturn}) ASSERT_TRUE(plat::test::PressKeyboardKey(key));
  // Come up while the user types, the message leaves the keyboard where it
  // is: the space and Return typed on go to the window typed in, and answer
  // nothing. Then Return pressed alone, a second after the last key,
  // answers it.
  const auto start = std::chrono::steady_clock::now();
  bool typedOn = false;
  EXPECT_EQ(Answer("Network system message:\x1bRequest failed.", MessageFlags::kWarning,
                   [&] {
                     // Typed with the message already up. The message must neither take these keys
                     // nor become the active window.
                     typedOn = plat::test::PressKeyboardKey(plat::Key::kSpace) &&
                               plat::test::PressKeyboardKey(plat::Key::kReturn) &&
                               plat::ActiveWindow() == ids::kMainWindow;
                     // This last Return answers the message and is not held. The 13 events counted
                     // below come from the five keys before it: 5 * 2 for down and up, plus 3
                     // characters.
                     PressReturnOnceItTakesKeys();
                   }),
            MessageAnswer::kOk);
  EXPECT_TRUE(typedOn);
  // The last Return had to wait for the full pause after the typing, so a message answered sooner
  // was answered by a typed key.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(core::kMessageAnswerPauseMs));
  // Down and up of each key, the characters of "O" and the spaces.
  EXPECT_EQ(plat::HeldEventCount(), 13);
  EXPECT_EQ(plat::ActiveWindow(), ids::kMainWindow);
  EXPECT_EQ(plat::ActiveGadget(), canvas);
  EXPECT_EQ(plat::test::ActiveWindowsHidden(), std::vector<int>{});
}

// A message that comes up while the user types in the main window: Return
// and Escape within the typing go to the window typed in and answer
// nothing, however long the message has been up; pressed alone (no key in
// the pause before) they answer it, and reach no window. A question is
// answered by the mouse only.
TEST_F(MessageWindowTest, OnlyReturnOrEscapePressedAloneAnswersAMessageThatLeavesTheKeyboardBelow) {
  const int canvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, 200, 100, plat::GadgetFlag::kKeyboard);
  struct Row {
    const char* what;
    std::int32_t flags;
    int key;
    std::int32_t answer;  // -1: still up after the key alone (the No button then answers)
  };
  // With Ok alone Escape answers Ok, as there is no Cancel to choose; with both buttons it answers
  // Cancel. The two question rows expect no answer from either key.
  const std::vector<Row> rows = {
      {"Return on Ok", MessageFlags::kWarning, plat::Key::kReturn, MessageAnswer::kOk},
      {"Escape on Ok", MessageFlags::kWarning, plat::Key::kEscape, MessageAnswer::kOk},
      {"Escape on Ok and Cancel", MessageFlags::kOkCancel, plat::Key::kEscape, MessageAnswer::kCancel},
      {"Return on Ok and Cancel", MessageFlags::kOkCancel, plat::Key::kReturn, MessageAnswer::kOk},
      {"Return on a question", MessageFlags::kQuestion | MessageFlags::kYesNo, plat::Key::kReturn, -1},
      {"Escape on a question", MessageFlags::kQuestion | MessageFlags::kYesNo, plat::Key::kEscape, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plat::SetActiveGadget(canvas);
    plat::ActivateWindow(ids::kMainWindow);
    plat::test::Pump(20);
    // Events left by the row before would turn up in keysDown at the end of this one.
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    // A key just before the message makes it come up during typing, which is what leaves the
    // keyboard with the main window.
    ASSERT_TRUE(plat::test::PressKeyboardKey('O'));
    bool upAfterTyping = false;
    bool upAfterTheKeyAlone = false;
    const std::int32_t answer = Answer("Request failed.", row.flags, [&] {
      // Typed on with the message up: the key is part of the typing.
      EXPECT_TRUE(plat::test::PressKeyboardKey(row.key));
      // The K right after the key puts it in the middle of the typing.
      EXPECT_TRUE(plat::test::PressKeyboardKey('K'));
      // Gives the message's loop time to take both keys; a key wrongly taken as an answer would
      // have hidden the window by then.
      plat::test::RunLater(20, [&] {
        upAfterTyping = !plat::IsWindowHidden(ids::kRequesterWindow);
        // Stands in for the pause, so that the rows need not wait for it in real time.
        plat::test::ForgetTyping();  // a pause: the next key comes alone
        EXPECT_TRUE(plat::test::PressKeyboardKey(row.key));
        plat::test::RunLater(20, [&] {
          upAfterTheKeyAlone = !plat::IsWindowHidden(ids::kRequesterWindow);
          // Only the question rows get here with the message still up; the click ends the wait.
          if (upAfterTheKeyAlone) Click(ids::kMessageNoButton)();
        });
      });
    });
    // When the key alone answered, Answer returns before the second look has run. That look refers
    // to variables of this pass of the loop, so it must not run later.
    plat::test::CancelRunLater();  // the look after the key alone, when it answered
    EXPECT_TRUE(upAfterTyping);
    EXPECT_EQ(answer, row.answer < 0 ? MessageAnswer::kNo : row.answer);
    // Stays false when the key answered, either because the look was cancelled or because it found
    // the window hidden.
    EXPECT_EQ(upAfterTheKeyAlone, row.answer < 0);
    std::vector<int> keysDown;
    // The held keys go back into the queue first; only then can the loop below take them, up to
    // the first empty event.
    plat::PutBackHeldEvents();
    for (plat::Event e = plat::TakeEvent(); e; e = plat::TakeEvent())
      if (e.kind == plat::EventKind::kGadget && e.gadget == canvas && e.type == plat::GadgetEventType::kKeyDown)
        keysDown.push_back(e.key);
    // The row's key was pressed twice but is expected once: the second press, made alone, belonged
    // to the message.
    EXPECT_EQ(keysDown, (std::vector<int>{'O', row.key, 'K'})) << "the typing, in order, without the key alone";
  }
}

TEST_F(MessageWindowTest, TimerEventsGoToTheMainWindowsHandler) {
  std::vector<std::pair<int, int>> timers;
  SetMainWindowTimerHandler([&](int window, int timer) { timers.emplace_back(window, timer); });
  plat::AddWindowTimer(ids::kMainWindow, 1, 10);
  Answer("Waiting.", 0, [] {
    // The message stays up for 80 ms against a timer of 10 ms, so ticks fall due while its loop is
    // the one running.
    plat::test::RunLater(80, [] { Click(ids::kMessageOkButton)(); });
  });
  plat::RemoveWindowTimer(ids::kMainWindow, 1);
  // Stops the test here if no tick came, since front() needs at least one entry.
  ASSERT_FALSE(timers.empty());
  EXPECT_EQ(timers.front(), std::make_pair(ids::kMainWindow, 1));
}

TEST_F(MessageWindowTest, TutorialPlayerStaysUsableWhileAMessageWaits) {
  plat::OpenWindow(ids::kTutorialPlayerWindow, 0, 0, 400, 40, "Veltrano", 0);
  plat::ButtonGadget(ids::kTutorialPlayPauseButton, 0, 0, 90, 25, "Play", plat::GadgetFlag::kToggle);
  plat::ButtonGadget(ids::kTutorialPreviousButton, 94, 0, 90, 25, "Prev.");
  plat::ButtonGadget(ids::kTutorialNextButton, 188, 0, 90, 25, "Next");
  plat::ButtonGadget(ids::kTutorialStopButton, 282, 0, 90, 25, "Stop tutorial");
  std::vector<std::string> calls;
  // The three services write into one list, so the order between them is checked as well as the
  // calls themselves.
  SetTutorialPlayerServices({
      [&](int step, int delta) { calls.push_back("clue " + std::to_string(step) + " " + std::to_string(delta)); },
      [&] { calls.push_back("stop"); },
      [&](bool playing) { calls.push_back(playing ? "playing" : "paused"); },
  });
  Answer("Welcome.", 0, [&] {
    EXPECT_FALSE(plat::IsWindowDisabled(ids::kTutorialPlayerWindow));
    EXPECT_TRUE(plat::test::ClickGadget(ids::kTutorialNextButton));
    // Each click gets 5 ms to be handled before the next step looks at its effect.
    plat::test::RunLater(5, [&] {
      EXPECT_TRUE(plat::test::ClickGadget(ids::kTutorialPlayPauseButton));
      plat::test::RunLater(5, [&] {
        EXPECT_EQ(plat::GetGadgetState(ids::kTutorialPlayPauseButton), 1);
        EXPECT_TRUE(plat::test::ClickGadget(ids::kTutorialStopButton));
        plat::test::RunLater(5, [&] {
          // Stopping also releases the Play button, which was still down.
          EXPECT_EQ(plat::GetGadgetState(ids::kTutorialPlayPauseButton), 0);
          Click(ids::kMessageOkButton)();
        });
      });
    });
  });
  // Stop is clicked while the tutorial plays, so it reports the pause first and then the stop.
  EXPECT_EQ(calls, (std::vector<std::string>{"clue -1 1", "clue -1 1", "playing", "paused", "stop"}));
}

TEST_F(MessageWindowTest, AMessageShownWhileAnotherWaitsGivesItBack) {
  // The teacher was last in window 30: the outer message leaves it the keys.
  OpenPlainWindow(30);
  // Window 30 has to be the active one before the message comes up; this decides where the outer
  // message leaves the keyboard.
  plat::ActivateWindow(30);
  plat::test::Pump(20);
  std::string innerCaption;
  std::int32_t innerAnswer = -1;
  bool done = false;
  SetMainWindowTimerHandler([&](int, int) {
    if (done) return;
    done = true;
    WhenShown(ids::kRequesterWindow, [&] {
      innerCaption = WindowBannerTable[ids::kRequesterWindow].caption;
      Click(ids::kMessageOkButton)();
    });
    innerAnswer = ShowMessageWindow(Titled("Auto save", "Your reports were saved."));
  });
  // The nested message is opened from the timer's handler, while the outer one waits in its loop.
  plat::AddWindowTimer(ids::kMainWindow, 2, 10);
  const std::int32_t outer = Answer(Titled("Sure?", "Delete the layout?"), 4, [&] {
    kit_test::WhenTrue([&] { return innerAnswer != -1; }, [&] {
      EXPECT_TRUE(done);
      // The window is shared, so the nested message replaced the caption; the outer message has to
      // put its own back along with its buttons.
      EXPECT_EQ(WindowBannerTable[ids::kRequesterWindow].caption, "Sure?");
      EXPECT_FALSE(plat::IsWindowHidden(ids::kRequesterWindow));
      EXPECT_TRUE(core::MessageLeavesKeyboardBelow()) << "the outer message leaves the keyboard in window 30";
      EXPECT_FALSE(plat::IsWindowDisabled(30)) << "the window typed in takes the keys typed on";
      // That Yes can be clicked, and answers 6 below, shows that the outer buttons work again
      // after the nested message had Ok alone.
      Click(ids::kMessageYesButton)();
    });
  });
  plat::RemoveWindowTimer(ids::kMainWindow, 2);
  EXPECT_EQ(innerCaption, "Auto save");
  EXPECT_EQ(innerAnswer, 0);
  EXPECT_EQ(outer, 6);
  EXPECT_FALSE(plat::IsWindowDisabled(30));
  EXPECT_TRUE(plat::IsWindowHidden(ids::kRequesterWindow));
}

TEST_F(MessageWindowTest, ContactFieldsShowByModeAndKeepTheirText) {
  Answer("Who is your data protection officer?", 0,
         [] {
           EXPECT_TRUE(plat::test::IsGadgetShown(ids::kMessageFullNameField));
           EXPECT_TRUE(plat::test::IsGadgetShown(ids::kMessagePositionCombo));
           EXPECT_FALSE(plat::test::IsGadgetShown(ids::kMessageEmailField));
           EXPECT_EQ(plat::GetGadgetText(ids::kMessagePositionCombo), "Head Teacher");
           EXPECT_TRUE(plat::test::TypeText(ids::kMessageFullNameField, "Ann Smith"));
           Click(ids::kMessageOkButton)();
         },
         ContactFields::kNameAndPosition);
  // Read after the answer: the fields keep their text when the window is hidden, and this is how
  // the input can be fetched.
  EXPECT_EQ(plat::GetGadgetText(ids::kMessageFullNameField), "Ann Smith");

  Answer("Your contact details", 0,
         [] {
           EXPECT_TRUE(plat::test::IsGadgetShown(ids::kMessageEmailField));
           EXPECT_FALSE(plat::test::IsGadgetShown(ids::kMessagePositionCombo));
           // The name typed into the first message is still there, though this one shows a
           // different set of fields.
           EXPECT_EQ(plat::GetGadgetText(ids::kMessageFullNameField), "Ann Smith");
           Click(ids::kMessageOkButton)();
         },
         ContactFields::kNameAndEmail);
  // With no contact mode given, the fields of the message before must be hidden again.
  Answer("Plain", 0, [] {
    EXPECT_FALSE(plat::test::IsGadgetShown(ids::kMessageFullNameField));
    EXPECT_FALSE(plat::test::IsGadgetShown(ids::kMessageEmailField));
    Click(ids::kMessageOkButton)();
  });
}

TEST_F(MessageWindowTest, IconArgumentReplacesTheKindsIconWhenItExists) {
  // The flags ask for the question icon, so finding kImageOk shows that the argument wins over the
  // kind.
  Answer("Delete?", 4 + 32, [] { EXPECT_EQ(WindowBannerTable[0].icon, ids::kImageOk); Click(ids::kMessageNoButton)(); },
         ContactFields::kNone, ids::kImageOk);
  // An icon number without a picture is passed over, and the question icon of flag 32 stays.
  Answer("Delete?", 4 + 32,
         [] { EXPECT_EQ(WindowBannerTable[0].icon, ids::kIconQuestion); Click(ids::kMessageNoButton)(); },
         ContactFields::kNone, 250 + 5 * ids::kOverlayStep);
}

// Before window 0 exists the system's message box answers, with its own
// answers; the wrappers are seen through what it was asked.
class SystemMessageTest : public KitTest {};

TEST_F(SystemMessageTest, UsedBeforeTheMessageWindowExists) {
  // The answer is set beforehand, because the call below returns only when the box has been
  // answered.
  plat::test::AnswerNextMessage(plat::kAnswerOk);
  // The result is 1, the box's own value for OK, where the message window would give 0. Title,
  // body and third part are split as usual; the last two are joined by an empty line.
  EXPECT_EQ(ShowMessageWindow(Titled("Font error", "Unable to load.") + "\x1b" + "More.", 16), 1);
  plat::test::AnswerNextMessage(plat::kAnswerOk);
  ShowMessageWindow("*Body only\r\nsecond line", 0);
  const auto log = plat::test::RequesterLog();
  // Checked before the entries are read, as log[1] needs both calls to have been logged.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].title, "Font error");
  EXPECT_EQ(log[0].text, "Unable to load.\n\nMore.");
  EXPECT_EQ(log[0].flags, 16u);
  EXPECT_EQ(log[1].title, "Veltrano");
  // The system's box has no tick box, so the star stays in the text. Return and line feed together
  // become one line break, and a text without a title gets the program's title.
  EXPECT_EQ(log[1].text, "*Body only\nsecond line");
}

TEST_F(SystemMessageTest, WrappersComposeTheirMessages) {
  struct Case {
    std::function<void()> call;
    std::string title;
    std::string text;
    unsigned flags;
  };
  const std::string tip = "\n\nTip: You can usually select more than one item by using the CTRL and/or SHIFT keys "
                          "whilst clicking.";
  const std::vector<Case> cases = {
      {[] { ShowWarningMessage("Careful."); }, "Veltrano", "Careful.", 48},
      {[] { ShowWarningMessage("Careful.", 0, 16 + 2); }, "Veltrano", "Careful.", 48 + 2},
      {[] { ShowErrorMessage("Broken."); }, "Veltrano", "Broken.", 16},
      {[] { AskYesNo("Add another?", 0, 32); }, "Veltrano", "Add another?", 32 + 4},
      {[] { AskYesNoCancel("Save?"); }, "Veltrano", "Save?", 3},
      {[] { ShowClickOkMessage("Layout exported."); }, "Veltrano", "Layout exported.\n\nClick OK to continue...", 64},
      {[] { ConfirmAction("delete all favourites"); }, "Sure?", "Are you sure you want to delete all favourites?",
       32 + 4},
      {[] { ShowNothingSelected(false); }, "Nothing selected!", "You should select an item first.", 48},
      {[] { ShowNothingSelected(true); }, "Nothing selected!", "You should select an item first." + tip, 48},
  };
  for (const Case& c : cases) {
    // Each case expects exactly one entry, so the log must be empty before the call.
    plat::test::ClearRequesterLog();
    plat::test::AnswerNextMessage(plat::kAnswerOk);
    c.call();
    const auto log = plat::test::RequesterLog();
    ASSERT_EQ(log.size(), 1u) << c.text;
    EXPECT_EQ(log[0].title, c.title);
    EXPECT_EQ(log[0].text, c.text);
    EXPECT_EQ(log[0].flags, c.flags) << c.text;
  }
}

TEST_F(SystemMessageTest, ConfirmActionIsTrueOnlyForYes) {
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  // The lead of the question is passed here and left out below; this test looks at the answers
  // only, the wording is checked in the table above.
  EXPECT_TRUE(ConfirmAction("restore the text", 0, "Are you sure you want to"));
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  EXPECT_FALSE(ConfirmAction("restore the text"));
}

TEST_F(SystemMessageTest, ErrorDetailFollowsOnlyOnline) {
  struct Case {
    std::string serverError;
    std::int32_t offline;
    std::string text;
  };
  const std::string lead = "Unable to delete image.\n\nThere is an error message that might help discover what the "
                           "problem is:\n\n";
  // The leading ERROR: and the blanks around the text are cut off, so "ERROR:  Image in use " is
  // shown as "Image in use". The last row has an error text but is offline, and the detail is left
  // out together with its introduction.
  for (const Case& c : {Case{"", 0, "Unable to delete image."},
                        Case{"ERROR:  Image in use ", 0, lead + "Image in use"},
                        Case{"Timed out", 0, lead + "Timed out"},
                        Case{"Timed out", 1, "Unable to delete image."}}) {
    LastServerError = c.serverError;
    OfflineMode = c.offline;
    plat::test::ClearRequesterLog();
    plat::test::AnswerNextMessage(plat::kAnswerOk);
    ShowErrorWithDetail("Unable to delete image.");
    const auto log = plat::test::RequesterLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, c.text);
    EXPECT_EQ(log[0].flags, 16u);
  }
}
