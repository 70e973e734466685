/*
 * Plays the user against a blocking text input window. Ask registers the user's part with
 * WhenShown and then calls AskForTextInput, whose result comes back once that part, or a click it
 * scheduled, has answered the window. The cases cover the exchange between bars in stored text and
 * line breaks in the editor, the ways of leaving without a change, what goes on in the main window
 * meanwhile, the layout after a resize, and clicks left over from an earlier showing.
 */
#include "kit/text_input_window.h"

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/gadget.h"
#include "platform/window.h"

using namespace core;
using kit_test::WhenShown;

namespace {

constexpr int kEditIcon = 131 + 4 * ids::kOverlayStep;

// The user's part has to be registered before the call, because nothing after AskForTextInput runs
// until the window is answered. So each callback must end the input itself or schedule something
// that does.
std::string Ask(std::string_view text, std::function<void()> user) {
  WhenShown(ids::kTextInputWindow, std::move(user));
  return AskForTextInput(text, "Edit text field", kEditIcon);
}

// Gives the click back as a function instead of making it, so that a case can run it at once with
// a trailing (), delay it with RunLater or repeat it with Twice. The gadget number is captured by
// value and stays valid after this call returns.
std::function<void()> ClickInputButton(int gadget) {
  return [gadget] { EXPECT_TRUE(plat::test::ClickGadget(gadget)); };
}

}  // namespace

class TextInputTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plat::OpenWindow(ids::kMainWindow, 0, 0, 600, 400, MainWindowTitle, 0);
    // A second open window, so that a case can see it disabled while the input is shown and
    // enabled again afterwards.
    plat::OpenWindow(ids::kCustomSurfaceEditWindow, 0, 0, 500, 400, "Veltrano", 0, ids::kMainWindow);
  }
};

TEST_F(TextInputTest, BarsBecomeLinesAndComeBackAsBars) {
  std::string shown;
  // The banner and the disabled state can only be checked from inside the callback, while the
  // input is open; the editor's text is carried out through shown.
  const std::string result = Ask("Head|Teacher", [&] {
    shown = plat::GetGadgetText(ids::kTextInputEditor);
    EXPECT_EQ(WindowBannerTable[ids::kTextInputWindow].caption, "Edit text field");
    EXPECT_EQ(WindowBannerTable[ids::kTextInputWindow].icon, kEditIcon);
    EXPECT_TRUE(plat::IsWindowDisabled(ids::kCustomSurfaceEditWindow));
    ClickInputButton(ids::kTextInputOkButton)();
  });
  EXPECT_EQ(shown, "Head\nTeacher");
  EXPECT_EQ(result, "Head|Teacher");
  EXPECT_FALSE(plat::IsWindowDisabled(ids::kCustomSurfaceEditWindow));
  EXPECT_TRUE(plat::IsWindowHidden(ids::kTextInputWindow));
}

TEST_F(TextInputTest, OkTurnsEveryLineBreakIntoABar) {
  const std::string result = Ask("", [] {
    // Holds one break of each form and one at the very end: \r\n counts as a single break, so four
    // breaks give four bars, the last one trailing.
    plat::SetGadgetText(ids::kTextInputEditor, "a\r\nb\rc\nd\n");
    ClickInputButton(ids::kTextInputOkButton)();
  });
  EXPECT_EQ(result, "a|b|c|d|");

  const std::string typed = Ask("Mrs", [] {
    EXPECT_TRUE(plat::test::TypeText(ids::kTextInputEditor, " Jones"));
    ClickInputButton(ids::kTextInputOkButton)();
  });
  // Looks for the name alone, so the check holds wherever the caret stood when the text was typed.
  EXPECT_NE(typed.find("Jones"), std::string::npos);
}

TEST_F(TextInputTest, CancelAndClosingKeepThePassedText) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"Cancel", ClickInputButton(ids::kTextInputCancelButton)},
      {"close box", [] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kTextInputWindow)); }},
      {"main window closed", [] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kMainWindow)); }},
  };
  for (const Case& c : cases) {
    const std::string result = Ask("Class|list", [&] {
      // The editor is changed before leaving; otherwise a result taken from the editor would look
      // the same as the passed text.
      plat::SetGadgetText(ids::kTextInputEditor, "changed");
      c.leave();
    });
    EXPECT_EQ(result, "Class|list") << c.name;
  }
  EXPECT_TRUE(plat::IsWindow(ids::kMainWindow)) << "the program goes on";
  for (const plat::Event& e : plat::test::TakeAllEvents())
    EXPECT_NE(e.kind, plat::EventKind::kClose) << "the close was used up by the input";
}

TEST_F(TextInputTest, TimersKeepRunningAndTheMainWindowKeepsItsLayout) {
  std::vector<int> timers;
  int sizes = 0;
  SetMainWindowTimerHandler([&](int window, int timer) {
    if (window == ids::kMainWindow) timers.push_back(timer);
  });
  SetMainWindowSizeHandler([&] { ++sizes; });
  plat::AddWindowTimer(ids::kMainWindow, 0, 10);
  Ask("x", [] {
    plat::ResizeWindow(ids::kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 700, 450);
    // Ok is delayed so that the resize and some timer ticks are handled while the input is still
    // open.
    plat::test::RunLater(80, ClickInputButton(ids::kTextInputOkButton));
  });
  plat::RemoveWindowTimer(ids::kMainWindow, 0);
  EXPECT_FALSE(timers.empty());
  EXPECT_GE(sizes, 1);
}

TEST_F(TextInputTest, ResizingLaysTheWindowOutAgain) {
  Ask("x", [] {
    plat::ResizeWindow(ids::kTextInputWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 900, 400);
    plat::test::RunLater(30, ClickInputButton(ids::kTextInputOkButton));
  });
  // The editor is 8 narrower than the window, 900 - 8 = 892, and Ok stands 94 to the left of
  // Cancel, at 712 against 806.
  EXPECT_EQ(plat::GadgetWidth(ids::kTextInputEditor), 892);
  EXPECT_EQ(plat::GadgetHeight(ids::kTextInputEditor), 400 - 114);
  EXPECT_EQ(plat::GadgetX(ids::kTextInputCancelButton), 900 - 94);
  EXPECT_EQ(plat::GadgetX(ids::kTextInputOkButton), 900 - 188);
  const int bar = WindowBannerTable[ids::kTextInputWindow].buttonBar;
  EXPECT_EQ(plat::GadgetY(bar) + plat::GadgetHeight(bar), 400);
  EXPECT_EQ(plat::GadgetWidth(WindowBannerTable[ids::kTextInputWindow].bannerCanvas), 900);
}

TEST_F(TextInputTest, HelpOpensTheHelpHomePageAndTheInputGoesOn) {
  std::vector<std::string> opened;
  SetShellOpener([&](std::string_view target) {
    opened.emplace_back(target);
    return true;
  });
  const std::string result = Ask("x", [] {
    ClickInputButton(ids::kTextInputHelpButton)();
    // Ok comes after the Help click, so the result "x" arrives only if Help left the input open.
    plat::test::RunLater(20, ClickInputButton(ids::kTextInputOkButton));
  });
  EXPECT_EQ(result, "x");
  EXPECT_EQ(opened, std::vector<std::string>{std::string(kMainHelpSite)});
}

// A quick second click reaches the queue before the window closes; the next
// text asked for is answered only by what the user does once it is shown.
TEST_F(TextInputTest, InputQueuedForTheLastShowingNeverAnswersTheNext) {
  struct Case {
    const char* name;
    std::function<void()> first;  // the user on the first showing
    std::string firstResult;
  };
  // Ok returns the editor's text, hence "Form 7B"; the other two leave without it and give back
  // the passed "Form 7A".
  const Case cases[] = {
      {"double click on Ok", kit_test::Twice([] {
         plat::SetGadgetText(ids::kTextInputEditor, "Form 7B");
         ClickInputButton(ids::kTextInputOkButton)();
       }),
       "Form 7B"},
      {"double click on Cancel", kit_test::Twice(ClickInputButton(ids::kTextInputCancelButton)), "Form 7A"},
      {"close box twice", kit_test::Twice([] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kTextInputWindow)); }),
       "Form 7A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask("Form 7A", c.first), c.firstResult);
    // Only this callback can produce "Mr|Patel". A leftover Ok or Cancel taken by the second
    // showing would return "Mrs|Jones" instead.
    const std::string second = Ask("Mrs|Jones", [] {
      plat::SetGadgetText(ids::kTextInputEditor, "Mr\nPatel");
      ClickInputButton(ids::kTextInputOkButton)();
    });
    EXPECT_EQ(second, "Mr|Patel");
  }
}
