/*
 * Checks the window that shows the steps of a run, and the wait that keeps the program answering
 * while a step is under way. The tests call ShowProgressStep and read back the step line, the
 * form's height and the flags. Clicks and keys are scheduled with RunLater before the wait or the
 * pump begins, so that they arrive while it runs. The step counters, the abort flag and the held
 * events are kept outside the fixture, so the order of the calls within a test decides what it
 * sees.
 */
#include "kit/progress_window.h"

#include <chrono>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"

using namespace core;

namespace {

std::string StepLine() { return plat::GetGadgetText(ids::kProgressStepText); }

// The status bar is taken off, so that 81 and 110 measure the form alone.
int FormHeight() {
  return plat::WindowHeight(ids::kInternetAccessWindow) - plat::StatusBarHeight(ids::kInternetAccessStatusBar);
}

}  // namespace

// Each test starts with the window built but still hidden; the first step of a run brings it up.
class ProgressWindowTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    BuildInternetAccessWindow();
  }
};

TEST_F(ProgressWindowTest, BuiltHiddenInTheShortForm) {
  EXPECT_TRUE(plat::IsWindowHidden(ids::kInternetAccessWindow));
  EXPECT_EQ(plat::WindowWidth(ids::kInternetAccessWindow), 700);
  EXPECT_EQ(FormHeight(), 81);
  EXPECT_EQ(StepLine(), "Internet");
  EXPECT_EQ(WindowBannerTable[ids::kInternetAccessWindow].caption, "Internet access");
  EXPECT_NE(WindowBannerTable[ids::kInternetAccessWindow].bannerCanvas, 0);
}

TEST_F(ProgressWindowTest, StepLinesCountTheStepsOfARun) {
  // A run of a single step gets no counter in front of its text, and without a cancel button the
  // form keeps its short height.
  ShowProgressStep("Checking for update", 1, false);
  EXPECT_EQ(StepLine(), "Checking for update...");
  EXPECT_FALSE(plat::IsWindowHidden(ids::kInternetAccessWindow));
  EXPECT_EQ(FormHeight(), 81);

  ShowProgressStep("Logging in", 11, true);
  EXPECT_EQ(StepLine(), "1/11 - Logging in...");
  EXPECT_EQ(FormHeight(), 110);
  EXPECT_TRUE(plat::test::IsGadgetShown(ids::kProgressCancelButton));
  // Given only a text, the call goes on with the current run: the counter moves from 1/11 to 2/11,
  // while the total and the cancel button stay.
  ShowProgressStep("Downloading latest teacher list");
  EXPECT_EQ(StepLine(), "2/11 - Downloading latest teacher list...");
  EXPECT_EQ(FormHeight(), 110) << "the form stays for the run";

  // The counter is put at the total by hand. The next step adds one and shows 12/11: the number is
  // neither held at the total nor started again.
  ProgressStepCount = 11;
  ShowProgressStep("One too many");
  EXPECT_EQ(StepLine(), "12/11 - One too many...");

  // An empty text hides the window and leaves the counters alone, so the step after it is 13 and
  // not 1.
  ShowProgressStep("");
  EXPECT_TRUE(plat::IsWindowHidden(ids::kInternetAccessWindow));
  ShowProgressStep("Going on");  // counting goes on from the kept counters
  EXPECT_EQ(StepLine(), "13/11 - Going on...");
  EXPECT_TRUE(plat::IsWindowHidden(ids::kInternetAccessWindow)) << "only a run's first step shows the window";
}

TEST_F(ProgressWindowTest, CancelShowsCancellingAndSetsTheAbortFlag) {
  ShowProgressStep("Loading document from the Internet", 1, true);
  // The click is due at 20, well inside the wait of 150, so it is the wait that has to act on it.
  plat::test::RunLater(20, [] { EXPECT_TRUE(plat::test::ClickGadget(ids::kProgressCancelButton)); });
  WaitWhileProcessingEvents(150);
  EXPECT_EQ(RequestAbortFlag.load(), 1);
  EXPECT_EQ(StepLine(), "Cancelling, please wait...");
  EXPECT_TRUE(plat::IsGadgetDisabled(ids::kProgressCancelButton));

  // A new run clears the flag and gives the button back.
  ShowProgressStep("Downloading latest student list", 1, true);
  EXPECT_EQ(RequestAbortFlag.load(), 0);
  EXPECT_FALSE(plat::IsGadgetDisabled(ids::kProgressCancelButton));
}

TEST_F(ProgressWindowTest, CancelWorksThroughItsCallbackInAnyLoop) {
  ShowProgressStep("Saving", 1, true);
  plat::test::RunLater(10, [] { plat::test::ClickGadget(ids::kProgressCancelButton); });
  plat::test::Pump(60);  // no loop takes the event: the button's own procedure acts
  EXPECT_EQ(RequestAbortFlag.load(), 1);
  EXPECT_EQ(StepLine(), "Cancelling, please wait...");
}

TEST_F(ProgressWindowTest, WaitsActOnTheirCancelButtonsAndHoldTheOtherCommands) {
  // These two windows are built by hand with the program's numbers for the buttons the wait acts
  // on. The button and the check box with free numbers are commands it must hold.
  plat::OpenWindow(ids::kPrintingWindow, 0, 0, 700, 110, "Veltrano", plat::WindowFlag::kHidden);
  plat::TextGadget(ids::kPrintingStepText, 4, 56, 692, 25, "Printing");
  plat::ButtonGadget(ids::kPrintingCancelButton, 602, 81, 90, 25, "Cancel");
  plat::OpenWindow(ids::kGdprExportWindow, 0, 0, 400, 300, "Veltrano", 0);
  plat::ButtonGadget(ids::kGdprExportHelpButton, 0, 0, 90, 25, "Help");
  plat::ButtonGadget(ids::kGdprExportCancelButton, 100, 0, 90, 25, "Cancel");
  const int other = plat::ButtonGadget(plat::kAnyNumber, 200, 0, 90, 25, "Other");
  plat::HideWindow(ids::kPrintingWindow, false);

  const int check = plat::CheckBoxGadget(plat::kAnyNumber, 300, 0, 90, 25, "Check");
  // Events left from opening the windows are dropped, so that the lists below contain only what
  // the scheduled clicks cause.
  plat::test::TakeAllEvents();
  // Commands for the wait and commands for the program are mixed on purpose, to show that holding
  // some and acting on others keeps the held ones in order.
  plat::test::RunLater(10, [&] {
    plat::test::ClickGadget(ids::kPrintingCancelButton);
    plat::test::ClickGadget(ids::kGdprExportHelpButton);
    plat::test::ClickGadget(other);
    plat::test::ClickGadget(ids::kGdprExportCancelButton);
    plat::PostMenuEvent(ids::kMainWindow, 5);
    plat::test::ClickGadget(check);
    plat::test::CloseWindowBox(ids::kGdprExportWindow);
  });
  WaitWhileProcessingEvents(100);
  EXPECT_EQ(PrintCancelled, 1);
  EXPECT_EQ(plat::GetGadgetText(ids::kPrintingStepText), "Cancelling, please wait...");
  EXPECT_TRUE(plat::IsGadgetDisabled(ids::kPrintingCancelButton));
  // The flags add up: the click on Help is still there after the click on Cancel.
  EXPECT_EQ(GdprExportClickFlags, GdprExportClick::kHelp | GdprExportClick::kCancel);
  // Cancelling the printing or the export leaves the abort flag of the progress window untouched.
  EXPECT_EQ(RequestAbortFlag.load(), 0);
  EXPECT_TRUE(plat::IsWindow(ids::kGdprExportWindow));
  // Held events are kept apart from the ordinary queue, so none of them shows up here before
  // PutBackHeldEvents.
  for (const plat::Event& e : plat::test::TakeAllEvents())
    EXPECT_TRUE(e.kind != plat::EventKind::kGadget && e.kind != plat::EventKind::kMenu &&
                e.kind != plat::EventKind::kClose)
        << "taken by the wait";
  // The other commands are held, in their order, for the program's loop;
  // the close box of a window is not one of them.
  plat::PutBackHeldEvents();
  std::vector<std::string> held;
  for (const plat::Event& e : plat::test::TakeAllEvents()) {
    // Only left clicks are noted, so other gadget events do not disturb the comparison. A click on
    // a button the wait should have taken would appear as "?" and fail it.
    if (e.kind == plat::EventKind::kMenu) held.push_back("menu " + std::to_string(e.menu));
    else if (e.kind == plat::EventKind::kGadget && e.type == plat::GadgetEventType::kLeftClick)
      held.push_back("click " + std::string(e.gadget == other ? "other" : e.gadget == check ? "check" : "?"));
    else if (e.kind == plat::EventKind::kClose) held.push_back("close");
  }
  EXPECT_EQ(held, (std::vector<std::string>{"click other", "menu 5", "click check"}));
}

TEST_F(ProgressWindowTest, AWaitLastsAtLeastItsTime) {
  plat::test::TakeAllEvents();
  const auto start = std::chrono::steady_clock::now();
  WaitWhileProcessingEvents(70);
  // The limit is 5 ms under the requested 70, which leaves room for the timer's rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(65));
  const auto again = std::chrono::steady_clock::now();
  WaitWhileProcessingEvents(0);  // still one wait
  EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(5));
}

TEST_F(ProgressWindowTest, ARunStartsItsProgressBarAtZero) {
  // The bar is moved to 40 first, so that the 0 found afterwards must come from the new run.
  SetProgressBar(40);
  EXPECT_EQ(plat::test::StatusBarFieldProgress(ids::kInternetAccessStatusBar, 0), 40);
  ShowProgressStep("Uploading", 2);
  EXPECT_EQ(plat::test::StatusBarFieldProgress(ids::kInternetAccessStatusBar, 0), 0) << "a run starts at 0";
}

// Keys typed while a step waits reach the window under the progress window,
// which never takes the keyboard: the wait holds them for the program's
// loop instead of dropping them.
TEST_F(ProgressWindowTest, KeysTypedDuringAStepAreHeldForTheWindowBeneath) {
  plat::OpenWindow(ids::kMainWindow, 0, 0, 400, 300, "Veltrano", 0);
  const int canvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, 200, 100, plat::GadgetFlag::kKeyboard);
  plat::SetActiveGadget(canvas);
  plat::ActivateWindow(ids::kMainWindow);
  // The pump lets the events of opening and activating arrive, so that the next line can drop them
  // and the nine counted later belong to the keys alone.
  plat::test::Pump(20);
  plat::test::TakeAllEvents();
  // Counts the key presses that could not be delivered. The scheduled calls change it by
  // reference, and all three fall due within the wait of 100.
  int unreached = 0;
  for (const int at : {0, 20, 40})
    plat::test::RunLater(at, [&] { unreached += plat::test::PressKeyboardKey('K') ? 0 : 1; });
  ShowProgressStep("Updating English for Amelia Hartley", 1);
  WaitWhileProcessingEvents(100);
  EXPECT_EQ(unreached, 0);
  EXPECT_EQ(plat::ActiveWindow(), ids::kMainWindow);
  // Nothing is left in the ordinary queue: the keys were moved to the held events.
  EXPECT_EQ(plat::PendingEventCount(), 0);
  ASSERT_EQ(plat::HeldEventCount(), 9);  // down, character, up of each key
  plat::PutBackHeldEvents();
  int characters = 0;
  for (const plat::Event& e : plat::test::TakeAllEvents()) {
    // Held events keep the gadget they were meant for, so the canvas gets them once they are put
    // back.
    EXPECT_EQ(e.gadget, canvas);
    characters += e.type == plat::GadgetEventType::kInput && e.character == 'k';
  }
  EXPECT_EQ(characters, 3);
  ShowProgressStep("");
}
