// Clicks the user makes while a loop holds input (a wait, a message that
// leaves the keyboard below): where the keyboard goes with them, and each
// press and release done once.
#include <string>
#include <vector>

#include "ui_fixture.h"

using namespace plat;

namespace {

constexpr int kClicksWin = 3;

// Takes what is queued, as a wait's loop does: holds what is to be held.
void TakeAsAWaitDoes() {
  for (const Event& e : test::TakeAllEvents())
    if (IsEventToHold(e)) HoldEvent(e);
}

int CountOfType(const std::vector<Event>& events, int gadget, GadgetEventType type) {
  int n = 0;
  for (const Event& e : events) n += e.kind == EventKind::kGadget && e.gadget == gadget && e.type == type;
  return n;
}

}  // namespace

// The keyboard in a field, a list or a canvas as the wait begins, then a
// click: into a canvas that takes the keyboard, the keys typed after it are
// the canvas's, held and done there once the held click has given it the
// keyboard; those typed before it stay where they were typed. A click on
// what takes no text (a button, a canvas without the keyboard) leaves the
// keyboard where it was.
TEST_F(UiTest, TheKeysAfterAClickDuringAWaitGoWhereTheClickPutsTheKeyboard) {
  OpenWindow(kClicksWin, 0, 0, 400, 300, "t", 0);
  const int field = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  const int list = ListViewGadget(kAnyNumber, 0, 30, 100, 60);
  AddGadgetItem(list, -1, "one");
  const int box = CanvasGadget(kAnyNumber, 110, 0, 100, 50, GadgetFlag::kKeyboard);
  const int other = CanvasGadget(kAnyNumber, 110, 60, 100, 50, GadgetFlag::kKeyboard);
  const int toolbar = CanvasGadget(kAnyNumber, 110, 120, 100, 30);
  const int button = ButtonGadget(kAnyNumber, 220, 0, 80, 20, "Ok");
  struct Row {
    const char* start;
    int first;
    int clicked;
    int keysGoTo;  // the gadget whose typing events the key after the click makes, once taken
  };
  const std::vector<Row> rows = {
      {"field, click into a box", field, box, box},
      {"list, click into a box", list, box, box},
      {"box, click into another", box, other, other},
      {"field, click on a button", field, button, field},
      {"box, click on a toolbar", box, toolbar, box},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    SetGadgetText(field, "");
    SetActiveGadget(row.first);
    ActivateWindow(kClicksWin);
    test::Pump(10);
    test::TakeAllEvents();
    {
      const InputHold hold;
      ASSERT_TRUE(test::DesktopClick(row.clicked));
      TakeAsAWaitDoes();
      ASSERT_TRUE(test::PressKeyboardKey('Q'));
      TakeAsAWaitDoes();
    }
    EXPECT_EQ(GetGadgetText(field), row.keysGoTo == field ? "q" : "") << "the field took the key at once";
    PutBackHeldEvents();
    std::vector<Event> taken;
    for (Event e = TakeEvent(); e; e = TakeEvent()) taken.push_back(e);
    if (row.keysGoTo != field) EXPECT_EQ(CountOfType(taken, row.keysGoTo, GadgetEventType::kKeyDown), 1);
    EXPECT_EQ(ActiveGadget(), row.keysGoTo);
  }
}

// A press held as a window is disabled (a message or dialog takes over)
// whose release is already queued: the release and the click come once.
TEST_F(UiTest, APressHeldAsItsWindowIsDisabledIsReleasedOnce) {
  OpenWindow(kClicksWin, 0, 0, 300, 200, "t", 0);
  const int box = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  for (const bool releasedBefore : {true, false}) {
    SCOPED_TRACE(releasedBefore ? "released before the window was disabled" : "released after");
    test::TakeAllEvents();
    std::vector<Event> taken;
    {
      const InputHold hold;
      ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftDown, 20, 20));
      TakeAsAWaitDoes();
      if (releasedBefore) ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftUp, 20, 20));
      DisableWindow(kClicksWin, true);
      TakeAsAWaitDoes();
      DisableWindow(kClicksWin, false);
    }
    PutBackHeldEvents();
    for (Event e = TakeEvent(); e; e = TakeEvent()) taken.push_back(e);
    EXPECT_EQ(CountOfType(taken, box, GadgetEventType::kLeftButtonDown), 1);
    EXPECT_EQ(CountOfType(taken, box, GadgetEventType::kLeftButtonUp), 1);
    EXPECT_EQ(CountOfType(taken, box, GadgetEventType::kLeftClick), 1);
  }
}

// Right clicks, double clicks and drags on a canvas, and clicks on a
// toolbar canvas, are held in their turn like a left click.
TEST_F(UiTest, EveryKindOfClickOnACanvasIsHeld) {
  OpenWindow(kClicksWin, 0, 0, 300, 200, "t", 0);
  const int box = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  const int toolbar = CanvasGadget(kAnyNumber, 0, 60, 100, 30);
  test::TakeAllEvents();
  ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kRightDown, 10, 10));
  ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kRightUp, 10, 10));
  ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftDoubleClick, 10, 10));
  ASSERT_TRUE(test::DragOnCanvas(box, 5, 5, 60, 20));
  ASSERT_TRUE(test::CanvasMouse(toolbar, test::MouseAction::kLeftDown, 10, 10));
  ASSERT_TRUE(test::CanvasMouse(toolbar, test::MouseAction::kLeftUp, 10, 10));
  std::vector<std::string> dropped;
  for (const Event& e : test::TakeAllEvents()) {
    if (e.kind != EventKind::kGadget) continue;
    const bool press = e.type != GadgetEventType::kMouseMove && e.type != GadgetEventType::kMouseEnter &&
                       e.type != GadgetEventType::kMouseLeave && e.type != GadgetEventType::kFocus &&
                       e.type != GadgetEventType::kLostFocus;
    if (press && !IsEventToHold(e))
      dropped.push_back(std::to_string(e.gadget) + " " + std::to_string(static_cast<int>(e.type)));
  }
  EXPECT_TRUE(dropped.empty()) << testing::PrintToString(dropped);
}

// A click held whole, then a second press still queued as the window is
// disabled (a double click as a message takes over): each press is followed
// by one release and one click, the second press's after it, not before.
TEST_F(UiTest, ASecondPressQueuedAsItsWindowIsDisabledIsReleasedAfterIt) {
  OpenWindow(kClicksWin, 0, 0, 300, 200, "t", 0);
  const int box = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  test::TakeAllEvents();
  std::vector<Event> taken;
  {
    const InputHold hold;
    ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftDown, 20, 20));
    ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftUp, 20, 20));
    TakeAsAWaitDoes();
    ASSERT_TRUE(test::CanvasMouse(box, test::MouseAction::kLeftDown, 30, 20));
    DisableWindow(kClicksWin, true);
    TakeAsAWaitDoes();
    DisableWindow(kClicksWin, false);
  }
  PutBackHeldEvents();
  for (Event e = TakeEvent(); e; e = TakeEvent())
    if (e.kind == EventKind::kGadget && e.gadget == box &&
        (e.type == GadgetEventType::kLeftButtonDown || e.type == GadgetEventType::kLeftButtonUp ||
         e.type == GadgetEventType::kLeftClick))
      taken.push_back(e);
  std::string order;
  for (const Event& e : taken)
    order += e.type == GadgetEventType::kLeftButtonDown ? "D" : e.type == GadgetEventType::kLeftButtonUp ? "U" : "C";
  // D: press, U: release, C: click; the first click as it was held, then
  // the second press with its release and click.
  ASSERT_GE(order.size(), 3u) << order;
  const std::string one = order.substr(0, 3);
  EXPECT_EQ(order, one + one);
}
