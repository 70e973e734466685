#include <chrono>

#include "platform/menu.h"
#include "ui_fixture.h"

using namespace plat;

namespace {
constexpr int kQueueWin = 3;
constexpr int kOtherWin = 4;
}  // namespace

// Every setter a handler may call on a gadget, on every kind that has it:
// none may raise an event, or handlers that rewrite their own gadgets would
// loop or lose the user's selection.
TEST_F(UiTest, ChangesFromCodeRaiseNoEvent) {
  ASSERT_EQ(OpenWindow(kQueueWin, 0, 0, 600, 400, "t", WindowFlag::kHidden), kQueueWin);
  const int string = StringGadget(10, 0, 0, 100, 20, "a");
  const int editor = EditorGadget(11, 0, 30, 100, 50);
  const int combo = ComboBoxGadget(12, 0, 90, 100, 20, GadgetFlag::kEditable);
  const int check = CheckBoxGadget(13, 0, 120, 100, 20, "c");
  const int toggle = ButtonGadget(14, 110, 0, 80, 20, "t", GadgetFlag::kToggle);
  const int spin = SpinGadget(15, 110, 30, 80, 20, 0, 100);
  const int track = TrackBarGadget(16, 110, 60, 80, 20, 0, 10);
  const int scroll = ScrollBarGadget(17, 110, 90, 80, 20, 0, 100, 10);
  const int list = ListViewGadget(18, 200, 0, 100, 100);
  const int icons = ListIconGadget(19, 300, 0, 200, 100, "Name", 100, GadgetFlag::kCheckBoxes);
  const int tree = TreeGadget(20, 300, 110, 200, 100);
  const int panel = PanelGadget(21, 0, 220, 200, 100);
  const int date = DateGadget(22, 0, 330, 100, 20, "%dd/%mm/%yyyy");
  const int option1 = OptionGadget(23, 210, 220, 20, 20, "");
  const int option2 = OptionGadget(24, 210, 250, 20, 20, "");

  for (int g : {combo, list, icons, tree}) {
    AddGadgetItem(g, -1, "one\nx");
    AddGadgetItem(g, -1, "two\ny");
  }
  AddGadgetItem(panel, -1, "Tab 1");
  AddGadgetItem(panel, -1, "Tab 2");

  SetGadgetText(string, "typed by code");
  SetGadgetText(editor, "line 1\r\nline 2");
  SetGadgetText(combo, "free text");
  SetGadgetState(combo, 1);
  SetGadgetState(check, 1);
  SetGadgetState(toggle, 1);
  SetGadgetState(spin, 42);
  SetGadgetState(track, 7);
  SetGadgetState(scroll, 50);
  SetGadgetState(list, 1);
  SetGadgetState(icons, 1);
  SetGadgetItemState(icons, 0, ItemState::kSelected | ItemState::kChecked);
  SetGadgetItemText(icons, 0, "renamed", 0);
  SetGadgetItemColour(icons, 1, ColourKind::kFront, RgbColour(255, 0, 0));
  SetGadgetState(tree, 1);
  SetGadgetState(panel, 1);
  SetGadgetDate(date, 86400 * 365);
  SetGadgetState(option2, 1);
  SetGadgetState(option1, 1);
  RemoveGadgetItem(list, 0);
  ClearGadgetItems(combo);

  EXPECT_TRUE(Events().empty());
  // The values did change.
  EXPECT_EQ(GetGadgetText(editor), "line 1\nline 2");
  EXPECT_EQ(GetGadgetState(spin), 42);
  EXPECT_EQ(GetGadgetState(scroll), 50);
  EXPECT_EQ(GetGadgetItemState(icons, 0), ItemState::kSelected | ItemState::kChecked);
  EXPECT_EQ(GetGadgetState(option1), 1);
  EXPECT_EQ(GetGadgetState(option2), 0);
  EXPECT_EQ(GetGadgetText(date), "01/01/1971");
}

TEST_F(UiTest, UserChangesRaiseEventsThatCarryTheirWindow) {
  OpenWindow(kQueueWin, 0, 0, 400, 300, "t", 0);
  const int field = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  const int button = ButtonGadget(kAnyNumber, 0, 30, 100, 20, "Ok");
  ASSERT_GE(field, kFirstFreeNumber);
  ASSERT_NE(field, button);

  ASSERT_TRUE(test::TypeText(field, "ab"));
  ASSERT_TRUE(test::ClickGadget(button));
  auto events = Events();
  std::vector<GadgetEventType> changes;
  for (auto& e : events) {
    EXPECT_EQ(e.window, kQueueWin);
    if (e.gadget == field && e.type == GadgetEventType::kChange) changes.push_back(e.type);
  }
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(GetGadgetText(field), "ab");
  auto clicks = GadgetTypes(events, button);
  EXPECT_EQ(clicks, std::vector<GadgetEventType>{GadgetEventType::kLeftClick});
}

TEST_F(UiTest, ThreeReadsOfTheQueue) {
  OpenWindow(kQueueWin, 0, 0, 200, 100, "t", WindowFlag::kHidden);
  EXPECT_FALSE(TakeEvent());

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitEvent(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

  PostMenuEvent(kQueueWin, 7, 262144, 5);
  Event e = TakeEvent();
  ASSERT_EQ(e.kind, EventKind::kMenu);
  EXPECT_EQ(e.window, kQueueWin);
  EXPECT_EQ(e.menu, 7);
  EXPECT_EQ(e.postedType, 262144);
  EXPECT_EQ(e.postedData, 5);
  EXPECT_FALSE(TakeEvent());  // consumed

  test::RunLater(20, [] { PostMenuEvent(kQueueWin, 8); });
  e = WaitEventForever();
  EXPECT_EQ(e.menu, 8);
}

TEST_F(UiTest, CloseBoxPostsCloseAndHidesNothing) {
  OpenWindow(kQueueWin, 0, 0, 200, 100, "t", WindowFlag::kCloseBox);
  ASSERT_TRUE(test::CloseWindowBox(kQueueWin));
  Event close{};
  for (auto& e : Events())
    if (e.kind == EventKind::kClose) close = e;
  EXPECT_EQ(close.kind, EventKind::kClose);
  EXPECT_EQ(close.window, kQueueWin);
  EXPECT_TRUE(IsWindow(kQueueWin));
  EXPECT_FALSE(IsWindowHidden(kQueueWin));
}

TEST_F(UiTest, TimersAreNumberedPerWindowAndDoNotPileUp) {
  OpenWindow(kQueueWin, 0, 0, 100, 100, "a", WindowFlag::kHidden);
  OpenWindow(kOtherWin, 0, 0, 100, 100, "b", WindowFlag::kHidden);
  ASSERT_TRUE(AddWindowTimer(kQueueWin, 0, 10));
  ASSERT_TRUE(AddWindowTimer(kOtherWin, 0, 15));
  EXPECT_FALSE(AddWindowTimer(99, 0, 10));

  // Let both fire several times without reading: each stays queued once.
  test::Pump(120);
  auto events = Events();
  int fromWin = 0, fromOther = 0;
  for (auto& e : events) {
    ASSERT_EQ(e.kind, EventKind::kTimer);
    EXPECT_EQ(e.timer, 0);
    (e.window == kQueueWin ? fromWin : fromOther)++;
  }
  EXPECT_EQ(fromWin, 1);
  EXPECT_EQ(fromOther, 1);

  RemoveWindowTimer(kQueueWin, 0);
  Event e = WaitEvent(30000);
  EXPECT_EQ(e.kind, EventKind::kTimer);
  EXPECT_EQ(e.window, kOtherWin);
  FreeWindow(kOtherWin);
  EXPECT_FALSE(WaitEvent(60));
}

// A request wait: its loop reads the shared queue in short waits, acts only
// on its own Cancel button and drops everything else that arrives meanwhile.
TEST_F(UiTest, NestedWaitActsOnlyOnItsCancelButton) {
  constexpr int kMainWin = 7, kWaitWin = 6, kCancel = 108, kOtherButton = 50;
  OpenWindow(kMainWin, 0, 0, 300, 200, "main", 0);
  ButtonGadget(kOtherButton, 0, 0, 80, 25, "Other");
  OpenWindow(kWaitWin, 0, 0, 300, 100, "wait", 0);
  ButtonGadget(kCancel, 0, 0, 80, 25, "Cancel");

  int callbackRuns = 0;
  BindGadgetCallback(kCancel, [&](const Event& e) {
    EXPECT_EQ(e.type, GadgetEventType::kLeftClick);  // a button reports only its use
    ++callbackRuns;
  });
  test::RunLater(10, [] { test::ClickGadget(kOtherButton); });
  test::RunLater(15, [] { PostMenuEvent(kMainWin, 32); });
  test::RunLater(30, [] { test::ClickGadget(kCancel); });

  bool cancelled = false;
  std::vector<Event> dropped;
  auto start = std::chrono::steady_clock::now();
  while (!cancelled && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    Event e = WaitEvent(10);
    if (!e) continue;
    if (e.kind == EventKind::kGadget && e.gadget == kCancel) {
      cancelled = true;
      DisableGadget(kCancel, true);
    } else {
      dropped.push_back(e);
    }
  }
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(callbackRuns, 1);  // the callback ran while the loop waited
  bool sawOther = false, sawMenu = false;
  for (auto& e : dropped) {
    sawOther |= e.gadget == kOtherButton;
    sawMenu |= e.kind == EventKind::kMenu && e.menu == 32;
  }
  EXPECT_TRUE(sawOther);
  EXPECT_TRUE(sawMenu);
  EXPECT_FALSE(test::ClickGadget(kCancel));  // disabled: the user cannot click it again
  EXPECT_TRUE(GadgetTypes(Events(), kCancel).empty());
}

// A loop nested inside a handler reads the same queue while the outer loop
// waits; each event goes to the loop that waits innermost when it comes.
TEST_F(UiTest, WaitsNestInsideHandlers) {
  OpenWindow(kQueueWin, 0, 0, 100, 100, "t", WindowFlag::kHidden);
  std::vector<int> order;
  test::RunLater(5, [&] {
    Event inner = WaitEvent(30000);  // a modal loop run from a callback
    order.push_back(inner.menu);
  });
  test::RunLater(20, [] { PostMenuEvent(kQueueWin, 1); });
  test::RunLater(60, [] { PostMenuEvent(kQueueWin, 2); });
  Event outer = WaitEvent(60000);
  order.push_back(outer.menu);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(UiTest, FreedGadgetsLeaveNoQueuedEvents) {
  OpenWindow(kQueueWin, 0, 0, 200, 100, "t", 0);
  const int button = ButtonGadget(kAnyNumber, 0, 0, 80, 25, "x");
  test::ClickGadget(button);
  FreeGadget(button);
  EXPECT_FALSE(IsGadget(button));
  EXPECT_EQ(GadgetType(button), GadgetKind::kNone);
  EXPECT_TRUE(GadgetTypes(Events(), button).empty());
}

// Typing that a loop holds goes back ahead of what waits in the queue, in
// the order typed; what belongs to a gadget or window freed meanwhile goes
// with it (a canvas's typing goes to the canvas then holding the keyboard),
// and DiscardEvents drops the rest.
TEST_F(UiTest, HeldTypingGoesBackFirstInOrder) {
  OpenWindow(kQueueWin, 0, 0, 300, 200, "t", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  const int field = StringGadget(kAnyNumber, 0, 60, 100, 20, "");
  const int list = ListViewGadget(kAnyNumber, 0, 90, 100, 60);
  const int button = ButtonGadget(kAnyNumber, 110, 0, 80, 20, "Ok");
  AddGadgetItem(list, -1, "one");
  SetActiveGadget(canvas);
  ASSERT_TRUE(test::PressKey(kQueueWin, 'A'));
  ASSERT_TRUE(test::TypeText(field, "b"));
  ASSERT_TRUE(test::ClickGadgetItem(list, 0));
  ASSERT_TRUE(test::ClickGadget(button));
  std::vector<Event> typing;
  for (const Event& e : Events()) {
    const bool fromTyping = (e.gadget == canvas && (e.type == GadgetEventType::kKeyDown ||
                                                    e.type == GadgetEventType::kKeyUp || e.type == GadgetEventType::kInput)) ||
                            (e.gadget == field && e.type == GadgetEventType::kChange);
    EXPECT_EQ(IsTypingEvent(e), fromTyping) << e.gadget << " " << static_cast<int>(e.type);
    if (IsTypingEvent(e)) {
      HoldEvent(e);
      typing.push_back(e);
    }
  }
  ASSERT_EQ(typing.size(), 4u);  // down, character, up; the field's change
  EXPECT_EQ(HeldEventCount(), 4);
  EXPECT_EQ(PendingEventCount(), 0);

  PostMenuEvent(kQueueWin, 9);  // came after the typing
  PutBackHeldEvents();
  EXPECT_EQ(HeldEventCount(), 0);
  for (const Event& held : typing) {
    const Event e = TakeEvent();
    EXPECT_EQ(e.gadget, held.gadget);
    EXPECT_EQ(e.type, held.type);
  }
  EXPECT_EQ(TakeEvent().menu, 9);

  // The typing on a canvas freed meanwhile goes to the canvas that holds
  // the keyboard when it is taken (the boxes of the report a held click
  // opened); the field's change goes with its field.
  for (const Event& held : typing) HoldEvent(held);
  FreeGadget(canvas);
  EXPECT_EQ(HeldEventCount(), 4);
  const int next = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  SetActiveGadget(next);
  FreeGadget(field);
  EXPECT_EQ(HeldEventCount(), 3);
  PutBackHeldEvents();
  for (std::size_t i = 0; i < 3; ++i) {
    const Event e = TakeEvent();
    EXPECT_EQ(e.gadget, next);
    EXPECT_EQ(e.type, typing[i].type);
  }
  for (const Event& held : typing) HoldEvent(held);
  DiscardEvents();
  EXPECT_EQ(HeldEventCount(), 0);
  HoldEvent(typing.back());
  FreeWindow(kQueueWin);
  EXPECT_EQ(HeldEventCount(), 0);
}

// The editing keys a window names are typing, and a combo box's choice is
// held with it; the held typing is bounded by the keys pressed (not their
// releases): past the bound the newest keys are refused, and the size, the
// choice and the keys held stay, in order.
TEST_F(UiTest, HeldTypingIsBoundedByKeysPressedAndRefusesTheNewestPastIt) {
  OpenWindow(kQueueWin, 0, 0, 300, 200, "t", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  const int combo = ComboBoxGadget(kAnyNumber, 0, 60, 100, 20);
  AddGadgetItem(combo, -1, "one");
  AddGadgetItem(combo, -1, "two");
  AddKeyboardShortcut(kQueueWin, 'Z', Modifier::kControl, 7);
  AddKeyboardShortcut(kQueueWin, 'D', Modifier::kControl, 8);
  SetTypingMenuItems(kQueueWin, {7});
  SetActiveGadget(canvas);
  ASSERT_TRUE(test::PressKey(kQueueWin, 'Z', Modifier::kControl));
  ASSERT_TRUE(test::PressKey(kQueueWin, 'D', Modifier::kControl));
  ASSERT_TRUE(test::ClickGadgetItem(combo, 1));
  std::vector<int> menus;
  Event choice;
  for (const Event& e : Events()) {
    if (e.kind == EventKind::kMenu) {
      menus.push_back(e.menu);
      EXPECT_EQ(IsTypingEvent(e), e.menu == 7) << e.menu;
      EXPECT_TRUE(IsEventToHold(e)) << e.menu << ": typing or a command, each held";
    }
    if (e.gadget == combo && e.type == GadgetEventType::kChange) choice = e;
  }
  EXPECT_EQ(menus, (std::vector<int>{7, 8}));
  ASSERT_TRUE(choice);
  EXPECT_FALSE(IsTypingEvent(choice));
  EXPECT_TRUE(IsEventToHold(choice));
  Event undo;
  undo.kind = EventKind::kMenu;
  undo.window = kQueueWin;
  undo.menu = 7;
  SetTypingMenuItems(kQueueWin, {});
  EXPECT_FALSE(IsTypingEvent(undo));

  Event size;
  size.kind = EventKind::kSize;
  size.window = kQueueWin;
  EXPECT_TRUE(HoldEvent(size));
  // Each key as a canvas reports it: down, character, up. The bound counts
  // the keys pressed: past it the newest keys are refused, their character
  // and release with them, and those held keep their order.
  constexpr int kTyped = kMostHeldKeys + 10;
  int refused = 0;
  for (int i = 0; i < kTyped; ++i) {
    Event key;
    key.kind = EventKind::kGadget;
    key.window = kQueueWin;
    key.gadget = canvas;
    key.character = i;
    for (const GadgetEventType type : {GadgetEventType::kKeyDown, GadgetEventType::kInput, GadgetEventType::kKeyUp}) {
      key.type = type;
      if (!HoldEvent(key)) ++refused;
    }
    if (i == 4) EXPECT_TRUE(HoldEvent(choice));
  }
  EXPECT_EQ(refused, 3 * 10);
  ASSERT_EQ(HeldEventCount(), 2 + 3 * kMostHeldKeys);
  PutBackHeldEvents();
  const std::vector<Event> back = Events();
  ASSERT_EQ(back.size(), static_cast<std::size_t>(2 + 3 * kMostHeldKeys));
  EXPECT_EQ(back[0].kind, EventKind::kSize);
  EXPECT_EQ(back[3 * 5 + 1].gadget, combo);
  int expected = 0;
  for (const Event& e : back) {
    if (e.gadget != canvas || e.type != GadgetEventType::kInput) continue;
    EXPECT_EQ(e.character, expected) << expected;
    if (e.character != expected) break;
    ++expected;
  }
  EXPECT_EQ(expected, kMostHeldKeys);
  // Once the held keys are put back, keys are held again.
  Event key;
  key.kind = EventKind::kGadget;
  key.window = kQueueWin;
  key.gadget = canvas;
  key.type = GadgetEventType::kKeyDown;
  EXPECT_TRUE(HoldEvent(key));
  DiscardEvents();
  FreeWindow(kQueueWin);
}

// Two choices held through one wait, the first of which refills the second
// list once it is done: the second is taken again by its item (text and
// data), wherever the refilled list holds it; an item the list no longer
// holds leaves the list as the refill made it.
TEST_F(UiTest, AHeldChoiceIsTakenAgainByItsItemAfterAnEarlierOneRefilledItsList) {
  OpenWindow(kQueueWin, 0, 0, 300, 200, "t", 0);
  const int periods = ComboBoxGadget(kAnyNumber, 0, 0, 100, 20);
  const int forms = ComboBoxGadget(kAnyNumber, 0, 30, 100, 20);
  const auto fill = [](int gadget, const std::vector<std::pair<std::string, int>>& items) {
    ClearGadgetItems(gadget);
    for (const auto& [text, data] : items) {
      AddGadgetItem(gadget, -1, text);
      SetGadgetItemData(gadget, CountGadgetItems(gadget) - 1, data);
    }
    SetGadgetState(gadget, 0);
  };
  for (const bool stillListed : {true, false}) {
    SCOPED_TRACE(stillListed ? "still listed" : "no longer listed");
    fill(periods, {{"Now", 1}, {"Past", 2}});
    fill(forms, {{"All forms", 0}, {"7A", 1}, {"7B", 2}});
    ASSERT_TRUE(test::ChangeGadgetState(periods, 1));
    ASSERT_TRUE(test::ChangeGadgetState(forms, 2));
    for (const Event& e : Events())
      if (IsEventToHold(e)) HoldEvent(e);
    ASSERT_EQ(HeldEventCount(), 2);
    PutBackHeldEvents();
    const Event first = TakeEvent();
    EXPECT_EQ(first.gadget, periods);
    EXPECT_EQ(GetGadgetState(periods), 1);
    // The first choice's handler refills the form list: another order, the
    // first item chosen.
    if (stillListed) fill(forms, {{"All forms", 0}, {"7B", 2}, {"7A", 1}});
    else fill(forms, {{"All forms", 0}, {"7A", 1}});
    const Event second = TakeEvent();
    EXPECT_EQ(second.gadget, forms);
    EXPECT_EQ(GetGadgetState(forms), stillListed ? 1 : 0);
    EXPECT_EQ(PendingEventCount(), 0);
  }
  FreeWindow(kQueueWin);
}

// A key held down types its auto-repeats into the canvas that took its
// press; held on after its press went elsewhere (a message it answered),
// it types nothing there.
TEST_F(UiTest, ACanvasTakesTheRepeatsOfAKeyOnlyAfterItsPress) {
  OpenWindow(kQueueWin, 0, 0, 300, 200, "t", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  ActivateWindow(kQueueWin);
  SetActiveGadget(canvas);
  const auto keysDown = [canvas] {
    int n = 0;
    for (const Event& e : Events()) n += e.gadget == canvas && e.type == GadgetEventType::kKeyDown;
    return n;
  };
  ASSERT_TRUE(test::HoldKeyboardKey(Key::kReturn, 2));
  EXPECT_EQ(keysDown(), 3);
  ASSERT_TRUE(test::HoldKeyboardKey(Key::kReturn, 2, false));
  EXPECT_EQ(keysDown(), 0);
  ASSERT_TRUE(test::HoldKeyboardKey(Key::kSpace, 1));
  EXPECT_EQ(keysDown(), 2);
  FreeWindow(kQueueWin);
}
