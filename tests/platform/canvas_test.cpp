/*
 * Feeds simulated mouse, wheel and key input to a canvas gadget and compares the events that come
 * out, in their exact order. The fixture opens a window with one keyboard canvas; the test helpers
 * act on it, and the fixture then collects the canvas's events and leaves out those about the
 * pointer entering or leaving and about focus. Other tests cover cursor and tool tip, gadgets held
 * by a canvas, drawing from several threads and a window whose shape follows its canvas. Those on
 * drawing check the resulting pixels instead of events.
 */
#include <atomic>
#include <thread>

#include "platform/draw.h"
#include "platform/image.h"
#include "ui_fixture.h"

using namespace plat;
using T = plat::GadgetEventType;

namespace {
constexpr int kWin = 34;
constexpr int kCanvas = 700;

class CanvasTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    OpenWindow(kWin, 0, 0, 300, 200, "canvas", 0);
    ASSERT_EQ(CanvasGadget(kCanvas, 10, 10, 200, 100, GadgetFlag::kKeyboard), kCanvas);
  }
  // Gives only what arrived since the last call, so a test can read after each step and compare
  // with that step alone. Enter, leave and focus events are dropped because they would disturb the
  // exact sequences; events of other gadgets are passed over too.
  std::vector<Event> CanvasEvents() {
    std::vector<Event> out;
    for (auto& e : Events())
      if (e.kind == EventKind::kGadget && e.gadget == kCanvas && e.type != T::kMouseEnter &&
          e.type != T::kMouseLeave && e.type != T::kFocus && e.type != T::kLostFocus)
        out.push_back(e);
    return out;
  }
  static std::vector<T> Types(const std::vector<Event>& events) {
    std::vector<T> types;
    for (auto& e : events) types.push_back(e.type);
    return types;
  }
};
}  // namespace

TEST_F(CanvasTest, ClickArrivesAsDownMovesUpThenClick) {
  ASSERT_TRUE(test::DragOnCanvas(kCanvas, 10, 20, 50, 60, 2));
  auto events = CanvasEvents();
  // The drag's last argument, 2, is the number of moves between press and release; the second one
  // ends at the target point. The click follows the release.
  EXPECT_EQ(Types(events), (std::vector<T>{T::kLeftButtonDown, T::kMouseMove, T::kMouseMove, T::kLeftButtonUp,
                                           T::kLeftClick}));
  EXPECT_EQ(events[0].x, 10);
  EXPECT_EQ(events[0].y, 20);
  EXPECT_EQ(events[0].buttons, MouseButton::kLeft);
  EXPECT_EQ(events[1].buttons, MouseButton::kLeft);  // moves while held
  EXPECT_EQ(events[2].x, 50);
  // The buttons are those still held after the event, so the release itself already reports none.
  EXPECT_EQ(events[3].buttons, 0);
  EXPECT_EQ(events[4].window, kWin);
}

TEST_F(CanvasTest, ReleaseOutsideTheCanvasGivesNoClick) {
  test::CanvasMouse(kCanvas, test::MouseAction::kLeftDown, 5, 5);
  // The canvas is 200 wide, so 400 lies outside it, yet the move and the release still arrive,
  // with coordinates past the edge. Only the click is missing.
  test::CanvasMouse(kCanvas, test::MouseAction::kMove, 400, 5);  // the canvas keeps the mouse
  test::CanvasMouse(kCanvas, test::MouseAction::kLeftUp, 400, 5);
  auto events = CanvasEvents();
  EXPECT_EQ(Types(events), (std::vector<T>{T::kLeftButtonDown, T::kMouseMove, T::kLeftButtonUp}));
  EXPECT_EQ(events[1].x, 400);
}

TEST_F(CanvasTest, RightAndDoubleClicks) {
  test::CanvasMouse(kCanvas, test::MouseAction::kRightDown, 5, 5);
  test::CanvasMouse(kCanvas, test::MouseAction::kRightUp, 5, 5);
  EXPECT_EQ(Types(CanvasEvents()), (std::vector<T>{T::kRightButtonDown, T::kRightButtonUp, T::kRightClick}));

  test::CanvasMouse(kCanvas, test::MouseAction::kLeftDoubleClick, 5, 5);
  // The second press gives a button-down and then the double click, and its release gives a click
  // as well. A handler of single clicks therefore runs twice for one double click.
  EXPECT_EQ(Types(CanvasEvents()), (std::vector<T>{T::kLeftButtonDown, T::kLeftButtonUp, T::kLeftClick,
                                                   T::kLeftButtonDown, T::kLeftDoubleClick, T::kLeftButtonUp,
                                                   T::kLeftClick}));
}

TEST_F(CanvasTest, ModifiersWheelKeysAndCharacters) {
  test::CanvasMouse(kCanvas, test::MouseAction::kLeftDown, 1, 1, Modifier::kShift | Modifier::kControl);
  test::CanvasMouse(kCanvas, test::MouseAction::kLeftUp, 1, 1);
  auto events = CanvasEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].modifiers, Modifier::kShift | Modifier::kControl);

  test::CanvasWheel(kCanvas, 3, 4, -2);
  events = CanvasEvents();
  // The release and click of the step before went out with the previous read, so the wheel event
  // stands alone.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, T::kMouseWheel);
  EXPECT_EQ(events[0].wheelDelta, -2);

  SetActiveGadget(kCanvas);
  test::TypeText(kCanvas, "aZ");
  test::PressKey(kWin, Key::kLeft, Modifier::kShift);
  events = CanvasEvents();
  std::vector<std::pair<T, int>> seen;
  // An input event carries a character, the others a key. Typing 'a' therefore shows key 'A'
  // around character 'a', while for 'Z' the two are the same.
  for (auto& e : events) seen.emplace_back(e.type, e.type == T::kInput ? e.character : e.key);
  EXPECT_EQ(seen, (std::vector<std::pair<T, int>>{{T::kKeyDown, 'A'}, {T::kInput, 'a'}, {T::kKeyUp, 'A'},
                                                  {T::kKeyDown, 'Z'}, {T::kInput, 'Z'}, {T::kKeyUp, 'Z'},
                                                  {T::kKeyDown, Key::kLeft}, {T::kKeyUp, Key::kLeft}}));
  // Two letters of three events each come first, so index 6 is the arrow key going down.
  EXPECT_EQ(events[6].modifiers, Modifier::kShift);
}

TEST_F(CanvasTest, CursorShapesAndToolTips) {
  SetGadgetCursor(kCanvas, Cursor::kLeftRight);
  EXPECT_EQ(test::MouseCursorOf(kCanvas), static_cast<int>(Cursor::kLeftRight));
  SetGadgetToolTip(kCanvas, "Drag to resize");
  EXPECT_EQ(GetGadgetToolTip(kCanvas), "Drag to resize");
}

TEST_F(CanvasTest, CanvasHoldsGadgetsOnlyWhenAskedTo) {
  // The fixture's canvas was made without the container flag, so it refuses to take gadgets.
  EXPECT_FALSE(OpenGadgetList(kCanvas));
  const int holder = CanvasGadget(kAnyNumber, 0, 120, 100, 50, GadgetFlag::kContainer);
  ASSERT_TRUE(OpenGadgetList(holder));
  const int field = StringGadget(kAnyNumber, 5, 5, 60, 20, "in place");
  CloseGadgetList();
  // A gadget inside a canvas still counts as belonging to the window around it.
  EXPECT_EQ(GadgetWindow(field), kWin);
  EXPECT_EQ(GadgetX(field), 5);
  FreeGadget(holder);
  EXPECT_FALSE(IsGadget(field));  // freed with its holder
}

// Writer boxes are drawn on their canvases by several threads at once while
// the window thread goes on building gadgets.
TEST_F(CanvasTest, ThreadsDrawOnTheirOwnCanvases) {
  constexpr int kThreads = 4;
  std::vector<int> canvases;
  for (int i = 0; i < kThreads; ++i) canvases.push_back(CanvasGadget(kAnyNumber, i * 60, 120, 50, 40));
  // Gives each of the four threads a different colour, from (0, 200, 90) for 0 to (120, 80, 90)
  // for 3.
  const auto colourOf = [](int i) { return RGB(40 * i, 200 - 40 * i, 90); };
  std::vector<std::thread> threads;
  std::atomic<int> drawn{0};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // A thread that cannot start drawing leaves the counter short, which the check after the
      // joins reports.
      if (!StartDrawing(CanvasOutput(canvases[i]))) return;
      // Runs through the colours of the other threads too before ending on its own, so a last box
      // that is lost or lands on another canvas shows in the final pixel.
      for (int k = 0; k < 200; ++k) Box(0, 0, OutputWidth(), OutputHeight(), colourOf((i + k) % kThreads));
      Box(0, 0, OutputWidth(), OutputHeight(), colourOf(i));
      StopDrawing();
      ++drawn;
    });
  for (int k = 0; k < 100; ++k) FreeGadget(TextGadget(kAnyNumber, 0, 0, 10, 10, "busy"));
  // The joins come before the assertion: leaving the test while a thread is still joinable would
  // end the whole program.
  for (auto& t : threads) t.join();
  ASSERT_EQ(drawn, kThreads);
  test::Pump(10);  // the repaints asked for by the threads
  for (int i = 0; i < kThreads; ++i) {
    const int shot = GrabCanvasImage(canvases[i], kNewImage, 0, 0, 50, 40);
    // The mask keeps the three colour bytes and drops the top one, which the expected colour does
    // not set.
    EXPECT_EQ(ImagePixel(shot, 25, 20) & 0xFFFFFF, colourOf(i)) << "canvas " << i;
    FreeImage(shot);
  }
}

// A layered window: the pixels of its key colour are cut out of its shape,
// following what its canvas shows.
TEST_F(CanvasTest, KeyColourPixelsAreLeftOutOfTheWindow) {
  constexpr int kLayered = 52;
  const int key = RgbColour(40, 80, 255);
  OpenWindow(kLayered, 0, 0, 60, 40, "", WindowFlag::kHidden | WindowFlag::kBorderless | WindowFlag::kTopMost);
  SetWindowColour(kLayered, key);
  SetWindowTransparentColour(kLayered, key);
  EXPECT_EQ(GetWindowTransparentColour(kLayered), key);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 60, 40);
  // Fills the canvas with the key colour and then draws one box in another colour, so the box
  // alone should remain of the window. A failed assertion in here leaves only the lambda, not the
  // test.
  const auto draw = [&](int x, int y, int w, int h) {
    ASSERT_TRUE(StartDrawing(CanvasOutput(canvas)));
    Box(0, 0, 60, 40, RGB(40, 80, 255));
    Box(x, y, w, h, RGB(50, 150, 200));
    StopDrawing();
  };
  // The box covers 10 to 29 both ways: (15, 15) lies in it, while (5, 5) and (45, 35) keep the key
  // colour.
  draw(10, 10, 20, 20);
  EXPECT_FALSE(test::IsWindowPixelShown(kLayered, 5, 5));
  EXPECT_TRUE(test::IsWindowPixelShown(kLayered, 15, 15));
  EXPECT_FALSE(test::IsWindowPixelShown(kLayered, 45, 35));
  draw(30, 20, 30, 20);  // drawn again: the shape follows
  EXPECT_FALSE(test::IsWindowPixelShown(kLayered, 15, 15));
  EXPECT_TRUE(test::IsWindowPixelShown(kLayered, 45, 35));
  SetWindowTransparentColour(kLayered, kNoColour);
  EXPECT_EQ(GetWindowTransparentColour(kLayered), kNoColour);
  // The canvas still holds the key colour at this point; it shows again because no colour is cut
  // out any more.
  EXPECT_TRUE(test::IsWindowPixelShown(kLayered, 5, 5));
  // The window stays hidden throughout, so its shape is kept up to date without it being on
  // screen.
  EXPECT_TRUE(IsWindowHidden(kLayered));
}
