// The edit-conflict window on its own: each conflict is answered by what the
// teacher does while it is shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/ids.h"
#include "kit/kit_fixture.h"
#include "kit/message_window.h"
#include "kit/text_input_window.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/paragraph_saving.h"

namespace {

class EditConflictWindow : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plat::OpenWindow(core::ids::kMainWindow, 0, 0, 600, 400, core::MainWindowTitle, 0);
    core::BuildRequesterWindow(core::ids::kMainWindow);
  }

  static int Ask(const std::string& yours, const std::string& theirs, std::function<void()> teacher) {
    kit_test::WhenShown(server::kEditConflictWindow, std::move(teacher));
    return server::AskParagraphConflict(1, 1, 2, yours, theirs, core::ids::kMainWindow);
  }

  static std::function<void()> Click(int gadget) {
    return [gadget] { EXPECT_TRUE(plat::test::ClickGadget(gadget)); };
  }
};

// Saving several paragraphs can bring up one conflict after another. A quick
// second click on an answer reaches the queue before the window closes: it
// must not choose, unseen, whose text the next paragraph keeps.
TEST_F(EditConflictWindow, InputQueuedForTheLastConflictNeverAnswersTheNext) {
  struct Case {
    const char* name;
    std::function<void()> first;  // the teacher on the first conflict
    int firstAnswer;
    int secondButton;  // the teacher's choice on the next conflict
    int secondAnswer;
  };
  const Case cases[] = {
      {"double click on Use other teacher's text", kit_test::Twice(Click(server::kConflictUseOthersButton)),
       server::kUseOtherText, server::kConflictDecideLaterButton, server::kDecideLater},
      {"double click on Use your text", kit_test::Twice(Click(server::kConflictUseYoursButton)), server::kUseYourText,
       server::kConflictUseOthersButton, server::kUseOtherText},
      {"double click on Decide later", kit_test::Twice(Click(server::kConflictDecideLaterButton)), server::kDecideLater,
       server::kConflictUseYoursButton, server::kUseYourText},
      {"close box twice", kit_test::Twice([] { EXPECT_TRUE(plat::test::CloseWindowBox(server::kEditConflictWindow)); }),
       server::kDecideLater, server::kConflictUseOthersButton, server::kUseOtherText},
  };
  std::string shownTheirs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask("Reads widely.", "Reads well.", c.first), c.firstAnswer);
    shownTheirs.clear();
    const int second =
        Ask("Works hard in French.", "A steady term in French.", [&shownTheirs, button = c.secondButton] {
          shownTheirs = plat::GetGadgetText(server::kConflictOtherText);
          EXPECT_TRUE(plat::test::ClickGadget(button));
        });
    EXPECT_EQ(shownTheirs, "A steady term in French.");
    EXPECT_EQ(second, c.secondAnswer);
    EXPECT_TRUE(plat::IsWindowHidden(server::kEditConflictWindow));
    EXPECT_FALSE(plat::IsWindowDisabled(core::ids::kMainWindow));
  }
}

// Escape decides later, the answer that loses no text, wherever the keyboard
// focus is in the window; a second quick Escape does not answer the next
// conflict.
TEST_F(EditConflictWindow, EscapeDecidesLater) {
  for (int focus : {server::kConflictUseOthersButton, server::kConflictOtherText}) {
    SCOPED_TRACE(focus);
    const int answer = Ask("Reads widely.", "Reads well.", [focus] {
      plat::SetActiveGadget(focus);
      EXPECT_TRUE(plat::test::PressKeyboardKey(plat::Key::kEscape));
      EXPECT_TRUE(plat::test::PressKeyboardKey(plat::Key::kEscape));
      // Keys that answered nothing would leave the window waiting for ever:
      // long after, the teacher takes her own text, which fails the case.
      plat::test::RunLater(10000, [] {
        if (!plat::IsWindowHidden(server::kEditConflictWindow))
          plat::test::ClickGadget(server::kConflictUseYoursButton);
      });
    });
    plat::test::CancelRunLater();
    EXPECT_EQ(answer, server::kDecideLater);
    EXPECT_TRUE(plat::IsWindowHidden(server::kEditConflictWindow));
    EXPECT_FALSE(plat::IsWindowDisabled(core::ids::kMainWindow));
    EXPECT_EQ(Ask("Works hard in French.", "A steady term in French.", Click(server::kConflictUseOthersButton)),
              server::kUseOtherText);
  }
}

// A message may follow at once (the save run's "Not sent" warning after the
// last conflict). A message answers Cancel to closing any window; a close
// still queued for a window that its own loop has already shut is not the
// teacher's answer to the message.
TEST_F(EditConflictWindow, ACloseQueuedForAShutWindowDoesNotAnswerTheMessageAfterIt) {
  const auto closeTwice = [](int window) {
    return kit_test::Twice([window] { EXPECT_TRUE(plat::test::CloseWindowBox(window)); });
  };
  struct Case {
    const char* name;
    std::function<void()> shut;  // shows the window, which the teacher closes twice
  };
  const Case cases[] = {
      {"edit conflict",
       [&] {
         EXPECT_EQ(Ask("Reads widely.", "Reads well.", closeTwice(server::kEditConflictWindow)), server::kDecideLater);
       }},
      {"text input",
       [&] {
         kit_test::WhenShown(core::ids::kTextInputWindow, closeTwice(core::ids::kTextInputWindow));
         EXPECT_EQ(core::AskForTextInput("Form 7A", "Edit text field", 0), "Form 7A");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.shut();
    kit_test::WhenShown(core::ids::kRequesterWindow, Click(core::ids::kMessageYesButton));
    EXPECT_EQ(core::AskYesNo("Exit without saving?"), core::MessageAnswer::kYes);
  }
}

}  // namespace
