// The toolbar tour in the program as it is joined together, signed in as the
// sample school's form tutor: Help > Show tutorial shows the first clue with
// its player, Next and Prev. walk the steps that apply to her (round the
// ends), Play moves the tour on the main window's timer every 2 seconds,
// and Stop tutorial hides the clue and says how to show it again.
#include "mainwindow/tutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/user_actions.h"
#include "core/ids.h"
#include "core/records.h"
#include "editor/editor_driving.h"
#include "kit/modal_loop.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using mainwindow_test::DispatchWaitingEvents;
using mainwindow_test::user::Click;
using mainwindow_test::user::Shown;
namespace ids = mainwindow::ids;

class TutorialTest : public mainwindow_test::SignedInTest {
 protected:
  void TearDown() override {
    plat::test::CancelRunLater();
    core::TutorialPlaying = 0;
    core::ToolbarTourStep = 0;
    mainwindow::ShowTutorialOption = 0;
    core::SetTutorialPlayerServices({});
    SignedInTest::TearDown();
  }
  // The steps shown by clicking a player button again and again.
  std::vector<int> StepsAfterClicks(int button, int clicks) {
    std::vector<int> steps;
    for (int i = 0; i < clicks; ++i) {
      Click(button);
      steps.push_back(core::ToolbarTourStep);
    }
    return steps;
  }
  mainwindow_test::Messages messages_;
};

TEST_F(TutorialTest, TheTourWalksTheStepsThatApplyAndPlaysOnTheTimer) {
  core::SchoolDetails.assessment = 0;
  Start();
  messages_.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, ids::kMenuShowTutorial, ids::kMainWindow));
  DispatchWaitingEvents();
  // The tour starts after its step 0: for her, at the pupil list's Previous
  // button (the assessment and administration steps do not apply).
  ASSERT_TRUE(Shown(ids::kClueWindow));
  ASSERT_TRUE(Shown(ids::kTutorialPlayerWindow));
  EXPECT_EQ(core::ToolbarTourStep, 3);
  EXPECT_EQ(mainwindow::ClueWindowOffsetX, mainwindow::StudentToolbarTipX("Previous"));
  EXPECT_EQ(mainwindow::ClueWindowOffsetY, mainwindow::StudentToolbarTipY());
  EXPECT_GT(mainwindow::ToolbarButtonX("Help"), mainwindow::ToolbarButtonX("Save"));
  // A button the toolbar does not have: its left end.
  EXPECT_EQ(mainwindow::ToolbarButtonX("Admin"), mainwindow::ToolbarButtonX("no such button"));

  // Without the assessment setting, and not the administrator: steps 1 and 2
  // are passed over, forwards and back, and the tour goes round its ends.
  EXPECT_EQ(StepsAfterClicks(core::ids::kTutorialNextButton, 10),
            (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 0, 3}));
  EXPECT_EQ(mainwindow::ClueWindowOffsetX, mainwindow::StudentToolbarTipX("Previous"));
  EXPECT_EQ(StepsAfterClicks(core::ids::kTutorialPreviousButton, 3), (std::vector<int>{0, 11, 10}));
  // The Help step points at the main toolbar's Help button.
  Click(core::ids::kTutorialNextButton);
  Click(core::ids::kTutorialNextButton);
  ASSERT_EQ(core::ToolbarTourStep, 0);
  EXPECT_EQ(mainwindow::ClueWindowOffsetX, mainwindow::ToolbarButtonX("Help"));
  EXPECT_EQ(mainwindow::ClueWindowOffsetY, mainwindow::ToolbarClueY());
  Click(core::ids::kTutorialPreviousButton);

  // Play shows the next clue at once, then one every 2 seconds.
  Click(core::ids::kTutorialPlayPauseButton);
  EXPECT_EQ(core::TutorialPlaying, 1);
  EXPECT_EQ(core::ToolbarTourStep, 0);
  EXPECT_TRUE(plat::test::WindowTimerRunning(ids::kMainWindow, core::ids::kTutorialTimer));
  for (int waited = 0; waited < 5000 && core::ToolbarTourStep == 0; waited += 50) {
    plat::test::Pump(50);
    DispatchWaitingEvents();
  }
  EXPECT_EQ(core::ToolbarTourStep, 3);
  // Next while playing pauses and moves exactly one step.
  Click(core::ids::kTutorialNextButton);
  EXPECT_EQ(core::TutorialPlaying, 0);
  EXPECT_EQ(core::ToolbarTourStep, 4);
  EXPECT_FALSE(plat::test::WindowTimerRunning(ids::kMainWindow, core::ids::kTutorialTimer));
  EXPECT_EQ(plat::GetGadgetState(core::ids::kTutorialPlayPauseButton), 0);

  Click(core::ids::kTutorialStopButton);
  for (int waited = 0; waited < 2000 && messages_.texts.empty(); waited += 50) plat::test::Pump(50);
  EXPECT_TRUE(messages_.Saw("You can show the tutorial again by clicking the toolbar 'Help' icon"))
      << ::testing::PrintToString(messages_.texts);
  EXPECT_EQ(mainwindow::ShowTutorialOption, 0);
  EXPECT_FALSE(Shown(ids::kClueWindow));
  EXPECT_FALSE(Shown(ids::kTutorialPlayerWindow));
}

TEST_F(TutorialTest, TheBubbleGrowsWithItsTextAndTheAdministratorsTourShowsEveryStep) {
  core::SchoolDetails.assessment = 1;
  core::UserIsAdministrator = 1;
  Start();
  mainwindow::ShowToolbarClue(0, 1);
  EXPECT_EQ(core::ToolbarTourStep, 0);
  mainwindow::ShowToolbarClue(-1, 1);
  EXPECT_EQ(core::ToolbarTourStep, 1);
  mainwindow::ShowToolbarClue(-1, 1);
  EXPECT_EQ(core::ToolbarTourStep, 2);
  // A start on an empty index moves forward to the next step.
  mainwindow::ShowToolbarClue(50, 1);
  EXPECT_EQ(core::ToolbarTourStep, 0);

  mainwindow::ShowClue(10, 10, "Short.", "", 0, false);
  const int shortBottom = mainwindow::ClueBubbleBottom();
  EXPECT_GT(shortBottom, 102);
  EXPECT_LT(shortBottom, 102 + 40);
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "A clue that says a great deal more. ";
  mainwindow::ShowClue(10, 10, longText, "Title", 0, false);
  EXPECT_GT(mainwindow::ClueBubbleBottom(), shortBottom + 200);
  core::UserIsAdministrator = 0;
  core::SchoolDetails.assessment = 0;
}

}  // namespace
