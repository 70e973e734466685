// The raw edit window: a report text edited as it is stored, the box
// following the typing live, and Cancel putting the box back.
#include <gtest/gtest.h>

#include <string>

#include "core/ids.h"
#include "core/records.h"
#include "kit/kit_fixture.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/ids.h"
#include "writing/writer_box.h"

namespace writing {
namespace {

constexpr int kRawEditIcon = 131;

// Fixture with a single report box as the whole of WriterBoxList, so each test can compare what
// the edit returned with what happened to the box itself.
class RawEditWindow : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plat::OpenWindow(core::ids::kMainWindow, 0, 0, 600, 400, core::MainWindowTitle, 0);
    WriterBoxList.Clear();
    core::SchoolDetails.report = core::CurrentReportId = 4;  // the school's current period
    WriterBox box;
    box.type = BoxReportText;
    box.text = "First line\nsecond";
    box.active = 1;
    WriterBoxList.Add(box);
    // The hooks are global, so they are emptied first and only measureEditedBox is set. That
    // lambda holds the fixture's this pointer, which is why TearDown empties the hooks again
    // before the fixture goes away.
    EditorHooks() = ReportEditorHooks{};
    EditorHooks().measureEditedBox = [this](WriterBox&) { ++refreshes; };
  }
  void TearDown() override {
    plat::RemoveWindowTimer(core::ids::kMainWindow, ids::kMainDrawingTimer);
    EditorHooks() = ReportEditorHooks{};
    WriterBoxList.Clear();
    KitTest::TearDown();
  }

  static WriterBox& Box() { return WriterBoxList[0]; }

  // The user's actions are handed over before the editor opens, because EditTextInLargeEditor
  // returns only once the window has been closed. The default box is looked up afresh at each
  // call; nullptr edits the same starting text with no box attached.
  std::string Edit(std::function<void()> user, WriterBox* box = &Box()) {
    kit_test::WhenShown(ids::kRawEditWindow, std::move(user));
    return EditTextInLargeEditor(Box().text, box, "Raw Edit", kRawEditIcon, "Raw_Edit");
  }

  int refreshes = 0;
};

TEST_F(RawEditWindow, OkGivesTheTextWithLineFeeds) {
  std::string shown;
  const std::string result = Edit([&] {
    shown = plat::GetGadgetText(ids::kRawEditEditor);
    EXPECT_EQ(core::WindowBannerTable[ids::kRawEditWindow].caption, "Raw Edit");
    EXPECT_EQ(core::WindowBannerTable[ids::kRawEditWindow].icon, kRawEditIcon);
    EXPECT_TRUE(plat::IsWindowDisabled(core::ids::kMainWindow));
    // Three kinds of line end in one text: the pair "\r\n" has to become one "\n", not two, and
    // the lone "\r" becomes one as well.
    plat::SetGadgetText(ids::kRawEditEditor, "a\r\nb\rc\nd");
    EXPECT_TRUE(plat::test::ClickGadget(ids::kRawEditOkButton));
  });
  EXPECT_EQ(shown, "First line\nsecond");
  EXPECT_EQ(result, "a\nb\nc\nd");
  EXPECT_FALSE(plat::IsWindowDisabled(core::ids::kMainWindow));
  // The window is hidden on closing, so its gadgets can still be read after Edit has returned, as
  // the resizing test does.
  EXPECT_TRUE(plat::IsWindowHidden(ids::kRawEditWindow));
}

TEST_F(RawEditWindow, TheBoxFollowsTheTypingAndCancelPutsItBack) {
  plat::AddWindowTimer(core::ids::kMainWindow, ids::kMainDrawingTimer, 10);
  std::string followed;
  const std::string result = Edit([&] {
    EXPECT_TRUE(plat::test::TypeText(ids::kRawEditEditor, "[b]"));
    // Cancel waits until the typing has reached the box. Clicked straight away, it could close the
    // window before there was anything to put back, and the test would pass without proving the
    // restore. The box text is copied before the click because Cancel overwrites it.
    kit_test::WhenTrue([] { return Box().text.find("[b]") != std::string::npos; },
                       [&] {
                         followed = Box().text;
                         EXPECT_TRUE(plat::test::ClickGadget(ids::kRawEditCancelButton));
                       });
  });
  EXPECT_NE(followed.find("[b]"), std::string::npos) << "the box follows the typing";
  // A lower bound, since the box may follow the typing in more than one step before Cancel
  // restores it.
  EXPECT_GE(refreshes, 2) << "refreshed when it followed and when it was put back";
  EXPECT_EQ(result, "First line\nsecond");
  EXPECT_EQ(Box().text, "First line\nsecond");
}

TEST_F(RawEditWindow, ClosingKeepsTheTextAndALockedBoxIsNotFollowed) {
  Box().locked = 1;
  plat::AddWindowTimer(core::ids::kMainWindow, ids::kMainDrawingTimer, 10);
  int ticks = 0;
  core::SetMainWindowTimerHandler([&](int, int) { ++ticks; });
  const std::string result = Edit([&] {
    EXPECT_TRUE(plat::test::TypeText(ids::kRawEditEditor, "more"));
    // Three timer ticks pass with the typed text in the editor before the window is closed, so an
    // unchanged box means it was left alone and not merely that there was no time to follow.
    kit_test::WhenTrue([&] { return ticks >= 3; },
                       [] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kRawEditWindow)); });
  });
  EXPECT_GE(ticks, 3) << "the main window's timer keeps running";
  EXPECT_EQ(result, "First line\nsecond");
  EXPECT_EQ(Box().text, "First line\nsecond");
  // Closing must not refresh a locked box either: nothing was changed in it, so nothing is put
  // back.
  EXPECT_EQ(refreshes, 0);
}

TEST_F(RawEditWindow, WithoutABoxOnlyTheTextIsEdited) {
  const std::string result = Edit(
      [] {
        plat::SetGadgetText(ids::kRawEditEditor, "new text");
        EXPECT_TRUE(plat::test::ClickGadget(ids::kRawEditOkButton));
      },
      nullptr);
  EXPECT_EQ(result, "new text");
  // The starting text came from this box, yet without a box pointer the new text reaches the
  // caller only as the return value.
  EXPECT_EQ(Box().text, "First line\nsecond");
}

TEST_F(RawEditWindow, ResizingLaysTheWindowOut) {
  Edit([] {
    plat::ResizeWindow(ids::kRawEditWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 900, 400);
    // Ok is clicked a little later so that the new size can be handled while the window is still
    // open.
    plat::test::RunLater(30, [] { EXPECT_TRUE(plat::test::ClickGadget(ids::kRawEditOkButton)); });
  });
  // The expected layout follows from the new size of 900 by 400: the editor keeps 8 off the width
  // and 114 off the height (286), and the buttons hang on the right edge, Cancel at 806 and Ok at
  // 712.
  EXPECT_EQ(plat::GadgetWidth(ids::kRawEditEditor), 892);
  EXPECT_EQ(plat::GadgetHeight(ids::kRawEditEditor), 400 - 114);
  EXPECT_EQ(plat::GadgetX(ids::kRawEditCancelButton), 900 - 94);
  EXPECT_EQ(plat::GadgetX(ids::kRawEditOkButton), 900 - 188);
}

// A quick second click reaches the queue before the window closes; the next
// edit is ended only by what the user does once the window is shown again.
TEST_F(RawEditWindow, InputQueuedForTheLastShowingNeverEndsTheNext) {
  // The gadget number is captured by value, as the returned function runs long after this call has
  // ended.
  const auto click = [](int gadget) { return [gadget] { EXPECT_TRUE(plat::test::ClickGadget(gadget)); }; };
  struct Case {
    const char* name;
    std::function<void()> first;  // the user on the first showing
  };
  const Case cases[] = {
      {"double click on Ok", kit_test::Twice(click(ids::kRawEditOkButton))},
      {"double click on Cancel", kit_test::Twice(click(ids::kRawEditCancelButton))},
      {"close box twice", kit_test::Twice([] { EXPECT_TRUE(plat::test::CloseWindowBox(ids::kRawEditWindow)); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One expectation serves all three cases: the text is not touched in the first showing, so Ok,
    // Cancel and the close box each give back the original.
    EXPECT_EQ(Edit(c.first), "First line\nsecond");
    // The second showing has to return the text set here. Ended by a click left over from the
    // first, it would return the original text instead.
    const std::string second = Edit([] {
      plat::SetGadgetText(ids::kRawEditEditor, "[b]Reading[/b] has come on well.");
      EXPECT_TRUE(plat::test::ClickGadget(ids::kRawEditOkButton));
    });
    EXPECT_EQ(second, "[b]Reading[/b] has come on well.");
  }
}

}  // namespace
}  // namespace writing
