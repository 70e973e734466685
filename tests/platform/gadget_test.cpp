#include <cstdint>

#include "ui_fixture.h"
#include "platform/font.h"

using namespace plat;

namespace {
constexpr int kGadgetWin = 29;
constexpr int kOther = 30;

class GadgetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(OpenWindow(kGadgetWin, 0, 0, 640, 480, "gadgets", 0), kGadgetWin);
  }
};
}  // namespace

TEST_F(GadgetTest, CurrentGadgetListCanBeSwitchedAndRestored) {
  const int container = ContainerGadget(100, 10, 10, 200, 200, GadgetFlag::kFlat);
  ASSERT_TRUE(OpenGadgetList(container));
  const int inner = ButtonGadget(101, 5, 5, 50, 20, "in");
  {
    GadgetListScope keep;
    OpenWindow(kOther, 0, 0, 100, 100, "other", WindowFlag::kHidden | WindowFlag::kNoGadgetList);
    EXPECT_EQ(CurrentGadgetList().gadget, container);  // kNoGadgetList kept the list
    UseGadgetList(kOther);
    EXPECT_EQ(GadgetWindow(ButtonGadget(102, 0, 0, 10, 10, "o")), kOther);
  }
  EXPECT_EQ(CurrentGadgetList().gadget, container);
  const int second = ButtonGadget(103, 60, 5, 50, 20, "in 2");
  CloseGadgetList();
  const int outside = ButtonGadget(104, 300, 10, 50, 20, "out");
  EXPECT_EQ(GadgetWindow(inner), kGadgetWin);
  EXPECT_EQ(GadgetWindow(second), kGadgetWin);
  EXPECT_EQ(GadgetWindow(outside), kGadgetWin);
  FreeGadget(container);
  EXPECT_FALSE(IsGadget(inner));
  EXPECT_FALSE(IsGadget(second));
  EXPECT_TRUE(IsGadget(outside));
  EXPECT_FALSE(OpenGadgetList(outside));  // a button holds no gadgets

  // Without any window there is no gadget list.
  FreeWindow(kGadgetWin);
  FreeWindow(kOther);
  EXPECT_EQ(ButtonGadget(105, 0, 0, 10, 10, "x"), -1);
}

// A list opened inside a scope is closed with it: a CloseGadgetList after
// the scope closes the list opened before it, however often the scope ran
// (a canvas placed in a scroll area for every box of every report).
TEST_F(GadgetTest, ScopeClosesTheListsOpenedInsideIt) {
  const int outer = ContainerGadget(120, 0, 0, 300, 300, GadgetFlag::kFlat);
  const int area = ScrollAreaGadget(121, 0, 0, 200, 200, 400, 400, 10, GadgetFlag::kFlat);
  ASSERT_TRUE(OpenGadgetList(outer));
  const std::size_t opened = OpenGadgetListCount();
  for (int i = 0; i < 50; ++i) {
    GadgetListScope scope;
    ASSERT_TRUE(OpenGadgetList(area));
    CanvasGadget(kAnyNumber, 0, i * 5, 50, 5);
  }
  EXPECT_EQ(OpenGadgetListCount(), opened);
  EXPECT_EQ(CurrentGadgetList().gadget, outer);
  CloseGadgetList();
  EXPECT_EQ(CurrentGadgetList().gadget, -1);  // back in the window itself
  EXPECT_EQ(GadgetWindow(ButtonGadget(122, 0, 0, 10, 10, "w")), kGadgetWin);
}

TEST_F(GadgetTest, GeometryLeavesUnchangedCoordinates) {
  const int g = ButtonGadget(110, 10, 20, 90, 25, "Ok");
  ResizeGadget(g, kLeaveUnchanged, 40, kLeaveUnchanged, kLeaveUnchanged);
  EXPECT_EQ((std::vector<int>{GadgetX(g), GadgetY(g), GadgetWidth(g), GadgetHeight(g)}),
            (std::vector<int>{10, 40, 90, 25}));
  ResizeGadget(g, 0, 0, 0, 0);  // collapsed
  EXPECT_EQ(GadgetWidth(g), 0);
  HideGadget(g, true);
  EXPECT_TRUE(IsGadgetHidden(g));
  EXPECT_FALSE(test::ClickGadget(g));
  HideGadget(g, false);
  DisableGadget(g, true);
  EXPECT_TRUE(IsGadgetDisabled(g));
  EXPECT_GT(GadgetRequiredWidth(ButtonGadget(111, 0, 0, 10, 10, "A much longer caption")), 60);
}

TEST_F(GadgetTest, OptionsFormOneGroupPerRun) {
  const int a = OptionGadget(120, 0, 0, 20, 20, "");
  const int b = OptionGadget(121, 0, 25, 20, 20, "");
  TextGadget(122, 30, 0, 50, 20, "splits the run");
  const int c = OptionGadget(123, 0, 50, 20, 20, "");
  const int d = OptionGadget(124, 0, 75, 20, 20, "");
  test::ClickGadget(a);
  test::ClickGadget(c);
  EXPECT_EQ(GetGadgetState(a), 1);
  EXPECT_EQ(GetGadgetState(c), 1);
  test::ClickGadget(b);
  EXPECT_EQ(GetGadgetState(a), 0);
  EXPECT_EQ(GetGadgetState(b), 1);
  EXPECT_EQ(GetGadgetState(c), 1);
  EXPECT_EQ(GetGadgetState(d), 0);
  EXPECT_EQ(GadgetTypes(Events(), b), std::vector<GadgetEventType>{GadgetEventType::kLeftClick});
}

TEST_F(GadgetTest, TogglesAndImageButtonsKeepState) {
  const int toggle = ButtonGadget(130, 0, 0, 90, 25, "Options", GadgetFlag::kToggle);
  const int image = ButtonImageGadget(131, 100, 0, 25, 25, 74, GadgetFlag::kToggle, 75);
  test::ClickGadget(toggle);
  test::ClickGadget(image);
  EXPECT_EQ(GetGadgetState(toggle), 1);
  EXPECT_EQ(GetGadgetState(image), 1);
  EXPECT_EQ(GetGadgetAttribute(image, GadgetAttribute::kPressedImage), 75);
  SetGadgetState(toggle, 0);
  EXPECT_EQ(GetGadgetState(toggle), 0);
  SetGadgetText(toggle, "Generate\rPassword");
  EXPECT_EQ(GetGadgetText(toggle), "Generate\nPassword");
}

TEST_F(GadgetTest, TextFieldsPasswordNumericAndFocusEvents) {
  const int field = StringGadget(140, 0, 0, 100, 20, "secret", GadgetFlag::kPassword);
  const int digits = StringGadget(141, 0, 30, 100, 20, "", GadgetFlag::kNumeric);
  const int readOnly = StringGadget(142, 0, 60, 100, 20, "fixed", GadgetFlag::kReadOnly);
  SetGadgetPasswordStyle(field, false);
  EXPECT_EQ(GetGadgetText(field), "secret");
  test::TypeText(digits, "4a2");
  EXPECT_EQ(GetGadgetText(digits), "42");
  test::TypeText(readOnly, "x");
  EXPECT_EQ(GetGadgetText(readOnly), "fixed");
  SetActiveGadget(field);
  EXPECT_EQ(ActiveGadget(kGadgetWin), field);
  Events();
  SetActiveGadget(digits);
  auto events = Events();
  EXPECT_EQ(GadgetTypes(events, field), std::vector<GadgetEventType>{GadgetEventType::kLostFocus});
  EXPECT_EQ(GadgetTypes(events, digits), std::vector<GadgetEventType>{GadgetEventType::kFocus});
}

// A field the program fills shows its text from the start, so a key typed
// once the program gives it the keyboard goes before the text; filled while
// the user types in it, its caret stays after the text; a field the user
// clicks into past its text (the driver's typing) takes the keys at its end.
TEST_F(GadgetTest, AFilledFieldShowsItsStartAndTypingGoesWhereTheCaretIs) {
  const int subject = StringGadget(143, 0, 0, 60, 20, "");
  const int other = StringGadget(144, 0, 30, 60, 20, "");
  SetGadgetText(subject, "School report for Rahim");
  SetActiveGadget(subject);
  ASSERT_TRUE(test::PressKey(kGadgetWin, 'X'));
  EXPECT_EQ(GetGadgetText(subject), "xSchool report for Rahim");
  SetGadgetText(subject, "typed");
  ASSERT_TRUE(test::PressKey(kGadgetWin, 'Y'));
  EXPECT_EQ(GetGadgetText(subject), "typedy");
  SetGadgetText(other, "Dear parent");
  ASSERT_TRUE(test::TypeText(other, ","));
  EXPECT_EQ(GetGadgetText(other), "Dear parent,");
}

TEST_F(GadgetTest, CombosHoldItemsDataAndTypedText) {
  const int combo = ComboBoxGadget(150, 0, 0, 150, 25);
  const int editable = ComboBoxGadget(151, 0, 30, 150, 25, GadgetFlag::kEditable);
  for (const char* name : {"- - -", "Summer", "Spring"}) AddGadgetItem(combo, -1, name);
  SetGadgetItemData(combo, 2, 1234567890123LL);
  EXPECT_EQ(GetGadgetState(combo), -1);
  SetGadgetText(combo, "spring");  // selects the item, ignoring case
  EXPECT_EQ(GetGadgetState(combo), 2);
  EXPECT_EQ(GetGadgetItemData(combo, GetGadgetState(combo)), 1234567890123LL);
  EXPECT_EQ(FindGadgetItemByData(combo, 1234567890123LL), 2);
  ASSERT_TRUE(test::ClickGadgetItem(combo, 1));
  EXPECT_EQ(GetGadgetText(combo), "Summer");
  EXPECT_EQ(GadgetTypes(Events(), combo), std::vector<GadgetEventType>{GadgetEventType::kChange});

  AddGadgetItem(editable, -1, "ABC01");
  test::TypeText(editable, "XYZ");
  EXPECT_EQ(GetGadgetText(editable), "XYZ");
  EXPECT_EQ(GetGadgetState(editable), -1);
}

TEST_F(GadgetTest, RangesOfSpinsTrackBarsScrollBarsAndProgress) {
  const int spin = SpinGadget(160, 0, 0, 90, 25, 0, 65535);
  const int scroll = ScrollBarGadget(161, 0, 30, 20, 200, 0, 100, 10, GadgetFlag::kVertical);
  const int progress = ProgressBarGadget(162, 30, 30, 200, 20, 0, 100);
  const int track = TrackBarGadget(163, 30, 60, 200, 30, 60, 160, GadgetFlag::kTicks);
  SetGadgetState(spin, 70000);
  EXPECT_EQ(GetGadgetState(spin), 65535);
  SetGadgetText(spin, "8080");
  EXPECT_EQ(GetGadgetState(spin), 8080);
  EXPECT_EQ(GetGadgetText(spin), "8080");

  // Positions end at maximum - page + 1.
  SetGadgetState(scroll, 100);
  EXPECT_EQ(GetGadgetState(scroll), 91);
  SetGadgetAttribute(scroll, GadgetAttribute::kPageLength, 1);
  SetGadgetState(scroll, 100);
  EXPECT_EQ(GetGadgetState(scroll), 100);
  SetGadgetAttribute(scroll, GadgetAttribute::kMaximum, 5);
  EXPECT_EQ(GetGadgetState(scroll), 5);
  EXPECT_EQ(GetGadgetAttribute(scroll, GadgetAttribute::kMaximum), 5);

  SetGadgetState(progress, 40);
  EXPECT_EQ(GetGadgetState(progress), 40);
  SetGadgetState(track, 80);
  EXPECT_EQ(GetGadgetState(track), 80);
  for (auto& e : GadgetEvents(Events())) EXPECT_NE(e.type, GadgetEventType::kChange);

  ASSERT_TRUE(test::ChangeGadgetState(scroll, 3));
  ASSERT_TRUE(test::ChangeGadgetState(spin, 99));
  auto events = Events();
  EXPECT_EQ(GadgetTypes(events, scroll), std::vector<GadgetEventType>{GadgetEventType::kChange});
  EXPECT_EQ(GadgetTypes(events, spin), std::vector<GadgetEventType>{GadgetEventType::kChange});

  // The arrows report their direction after the change; at the end of the
  // range the arrow is disabled and reports nothing.
  using T = GadgetEventType;
  ASSERT_TRUE(test::StepSpinGadget(spin, 2));
  ASSERT_TRUE(test::StepSpinGadget(spin, -1));
  EXPECT_EQ(GetGadgetState(spin), 100);
  EXPECT_EQ(GadgetTypes(Events(), spin),
            (std::vector<T>{T::kChange, T::kSpinUp, T::kChange, T::kSpinUp, T::kChange, T::kSpinDown}));
  SetGadgetState(spin, 65535);
  ASSERT_TRUE(test::StepSpinGadget(spin, 1));
  EXPECT_TRUE(GadgetTypes(Events(), spin).empty());
  EXPECT_FALSE(test::StepSpinGadget(scroll, 1));  // not a spin field
}

TEST_F(GadgetTest, ScrollAreaInnerSizeAndPosition) {
  const int area = ScrollAreaGadget(170, 0, 0, 300, 200, 756, 400, 30, GadgetFlag::kFlat);
  ASSERT_TRUE(OpenGadgetList(area));
  const int canvas = CanvasGadget(kAnyNumber, 0, 350, 700, 40);
  CloseGadgetList();
  EXPECT_EQ(GetGadgetAttribute(area, GadgetAttribute::kInnerWidth), 756);
  EXPECT_EQ(GetGadgetAttribute(area, GadgetAttribute::kScrollStep), 30);
  SetGadgetAttribute(area, GadgetAttribute::kInnerHeight, 1000);
  const int shownAt = GadgetScreenY(canvas);
  SetGadgetAttribute(area, GadgetAttribute::kScrollY, 250);
  EXPECT_EQ(GetGadgetAttribute(area, GadgetAttribute::kScrollY), 250);
  EXPECT_EQ(GadgetY(canvas), 350);  // positions stay inner-area coordinates
  // The view moves with the scroll bar: the canvas is shown 250 pixels higher.
  EXPECT_EQ(GadgetScreenY(canvas), shownAt - 250);
  SetGadgetAttribute(area, GadgetAttribute::kInnerHeight, 300);  // the position can go no further than 100
  EXPECT_EQ(GetGadgetAttribute(area, GadgetAttribute::kScrollY), 300 - GetGadgetAttribute(area, GadgetAttribute::kVisibleHeight));
  EXPECT_EQ(GadgetScreenY(canvas), shownAt - GetGadgetAttribute(area, GadgetAttribute::kScrollY));
  EXPECT_LE(GetGadgetAttribute(area, GadgetAttribute::kVisibleHeight), 200);
}

TEST_F(GadgetTest, SplittersHoldTwoGadgetsAndSwapThem) {
  const int left = ContainerGadget(180, 0, 0, 10, 10);
  const int right = ContainerGadget(181, 0, 0, 10, 10);
  const int spare = ContainerGadget(182, 0, 0, 10, 10);
  const int splitter = SplitterGadget(183, 0, 0, 600, 400, left, right, GadgetFlag::kVertical | GadgetFlag::kFirstFixed);
  ASSERT_EQ(splitter, 183);
  SetGadgetAttribute(splitter, GadgetAttribute::kFirstMinimumSize, 5);
  SetGadgetAttribute(splitter, GadgetAttribute::kSecondMinimumSize, 100);
  SetGadgetState(splitter, 250);
  EXPECT_EQ(GetGadgetState(splitter), 250);
  EXPECT_EQ(GadgetWidth(left), 250);
  SetGadgetState(splitter, 590);  // the second part keeps its minimum
  EXPECT_LE(GetGadgetState(splitter), 600 - 100);

  // The first part keeps its size when the splitter grows.
  SetGadgetState(splitter, 200);
  ResizeGadget(splitter, kLeaveUnchanged, kLeaveUnchanged, 800, kLeaveUnchanged);
  EXPECT_EQ(GetGadgetState(splitter), 200);

  // Swap the parts through a spare gadget, as a layout switch does.
  SetGadgetAttribute(splitter, GadgetAttribute::kFirstGadget, spare);
  SetGadgetAttribute(splitter, GadgetAttribute::kSecondGadget, left);
  SetGadgetAttribute(splitter, GadgetAttribute::kFirstGadget, right);
  EXPECT_EQ(GetGadgetAttribute(splitter, GadgetAttribute::kFirstGadget), right);
  EXPECT_EQ(GetGadgetAttribute(splitter, GadgetAttribute::kSecondGadget), left);
  EXPECT_TRUE(IsGadgetHidden(spare));
  EXPECT_FALSE(IsGadgetHidden(left));
  EXPECT_TRUE(GadgetEvents(Events()).empty());

  ASSERT_TRUE(test::ChangeGadgetState(splitter, 300));
  EXPECT_EQ(GadgetTypes(Events(), splitter), std::vector<GadgetEventType>{GadgetEventType::kChange});
  // Two parts that are one gadget, or a missing gadget, make no splitter.
  EXPECT_EQ(SplitterGadget(184, 0, 0, 10, 10, spare, spare), -1);
  EXPECT_EQ(SplitterGadget(184, 0, 0, 10, 10, spare, 9999), -1);
}

TEST_F(GadgetTest, PanelTabsHoldGadgets) {
  const int panel = PanelGadget(190, 0, 0, 400, 300);
  AddGadgetItem(panel, -1, "General");
  AddGadgetItem(panel, -1, "Fonts");
  ASSERT_TRUE(OpenGadgetList(panel, 1));
  const int inTab = StringGadget(191, 10, 10, 100, 20, "");
  CloseGadgetList();
  EXPECT_EQ(GadgetWindow(inTab), kGadgetWin);
  SetGadgetState(panel, 1);
  EXPECT_EQ(GetGadgetText(panel), "Fonts");
  EXPECT_EQ(GetGadgetItemText(panel, 0), "General");
  EXPECT_GT(GetGadgetAttribute(panel, GadgetAttribute::kTabHeight), 10);
  RemoveGadgetItem(panel, 1);
  EXPECT_FALSE(IsGadget(inTab));
  EXPECT_EQ(CountGadgetItems(panel), 1);
}

struct DateCase {
  const char* mask;
  const char* text;
  std::int64_t value;
};

TEST_F(GadgetTest, DateFieldsMayStayEmpty) {
  const DateCase cases[] = {
      {"%dd/%mm/%yyyy", "", 0},
      {"%dd/%mm/%yyyy", "   ", 0},
      {"%dd/%mm/%yyyy", "02/01/1970", 86400},
      {"%dd/%mm/%yyyy", "29/02/2024", 1709164800},
      {"%dd/%mm/%yyyy", "29/02/2023", -1},
      {"%dd/%mm/%yyyy", "31/04/2024", -1},
      {"%dd/%mm/%yyyy", "1/2/2024", -1},
      {"%dd/%mm/%yyyy", "01/02/2024x", -1},
      {"%yyyy-%mm-%dd", "2024-09-01", 1725148800},
  };
  for (const auto& c : cases) {
    const int date = DateGadget(kAnyNumber, 0, 0, 100, 20, c.mask);
    SetGadgetText(date, c.text);
    EXPECT_EQ(GetGadgetDate(date), c.value) << c.mask << " " << c.text;
    if (c.value > 0) {
      SetGadgetDate(date, c.value);
      EXPECT_EQ(GetGadgetText(date), c.text);
    }
    FreeGadget(date);
  }
  // A year of eight digits is shown whole; a date past the calendar's last
  // year shows nothing.
  const int date = DateGadget(kAnyNumber, 0, 0, 100, 20, "%dd/%mm/%yyyy");
  SetGadgetDate(date, 315507352780800);
  EXPECT_EQ(GetGadgetText(date), "01/01/10000000");
  SetGadgetDate(date, INT64_MAX);
  EXPECT_EQ(GetGadgetText(date), "");
  FreeGadget(date);
}

TEST_F(GadgetTest, DataColoursFontsAndTips) {
  const int label = TextGadget(200, 0, 0, 100, 20, "grey", GadgetFlag::kCentre);
  SetGadgetData(label, -7);
  EXPECT_EQ(GetGadgetData(label), -7);
  EXPECT_EQ(GetGadgetColour(label, ColourKind::kFront), kNoColour);
  SetGadgetColour(label, ColourKind::kFront, 0x808080);
  EXPECT_EQ(GetGadgetColour(label, ColourKind::kFront), 0x808080);
  SetGadgetFont(label, 106);  // an empty slot gives the default font
  SetDefaultGadgetFont(106);
  EXPECT_GE(TextGadget(201, 0, 30, 100, 20, "x"), 0);
  SetDefaultGadgetFont(-1);
  SetGadgetToolTip(label, "Click 'Refresh' to see more accurate data.");
  EXPECT_EQ(GetGadgetToolTip(label), "Click 'Refresh' to see more accurate data.");
  EXPECT_EQ(GadgetType(label), GadgetKind::kText);
  EXPECT_EQ(GetGadgetText(label), "grey");
}

// A window's gadgets made in a font of their own (the log-in window's) take
// it, and the gadgets made after them, in a window opened after them too,
// still have the system's font.
TEST_F(GadgetTest, GadgetsMadeInAFontOfTheirOwnLeaveTheSystemFontToTheRest) {
  constexpr int kSlot = 107;
  ASSERT_TRUE(LoadFont(kSlot, "Times New Roman", 13, kFontBold).loaded);
  const int before = TextGadget(kAnyNumber, 0, 0, 100, 20, "before");
  const std::string systemFamily = test::GadgetFontFamily(before);
  ASSERT_NE(systemFamily, FontFamily(kSlot));
  SetDefaultGadgetFont(kSlot);
  const int made[] = {StringGadget(kAnyNumber, 0, 30, 100, 20, "text"),
                      ComboBoxGadget(kAnyNumber, 0, 60, 100, 20, GadgetFlag::kEditable),
                      ComboBoxGadget(kAnyNumber, 0, 90, 100, 20),
                      ListIconGadget(kAnyNumber, 0, 120, 100, 80, "Title", 80)};
  SetDefaultGadgetFont(-1);
  ASSERT_EQ(OpenWindow(kOther, 0, 0, 200, 100, "after", WindowFlag::kHidden), kOther);
  const int after[] = {TextGadget(kAnyNumber, 0, 0, 100, 20, "after"),
                       StringGadget(kAnyNumber, 0, 30, 100, 20, "after")};
  for (int gadget : made) EXPECT_EQ(test::GadgetFontFamily(gadget), FontFamily(kSlot)) << gadget;
  for (int gadget : after) EXPECT_EQ(test::GadgetFontFamily(gadget), systemFamily) << gadget;
  EXPECT_EQ(GetGadgetText(made[0]), "text");
  FreeFont(kSlot);
}

TEST_F(GadgetTest, ImageGadgetsWithoutImagesStayEmpty) {
  const int image = ImageGadget(210, 0, 0, 115, 141, 279);
  EXPECT_EQ(GetGadgetState(image), 279);
  SetGadgetImage(image, -1);
  EXPECT_EQ(GetGadgetState(image), -1);
}

TEST_F(GadgetTest, DropsOfFilesAndPrivateItems) {
  const int area = ContainerGadget(220, 0, 0, 200, 200);
  const int list = ListIconGadget(221, 210, 0, 200, 200, "Section", 180);
  const int palette = TreeGadget(222, 420, 0, 200, 200);
  EnableGadgetFileDrop(area);
  EnableGadgetPrivateDrop(list, 624);
  EnableGadgetDragSource(palette, 624);

  ASSERT_TRUE(test::DropFiles(area, {"/tmp/a picture.png", "/tmp/b.jpg"}));
  EXPECT_FALSE(test::DropFiles(list, {"/tmp/c.png"}));       // not a file target
  EXPECT_FALSE(test::DropPrivate(list, 603, palette));       // another private type
  ASSERT_TRUE(test::DropPrivate(list, 624, palette));
  EXPECT_FALSE(test::DropPrivate(area, 624, palette));
  std::vector<Event> drops;
  for (auto& e : Events())
    if (e.kind == EventKind::kDrop) drops.push_back(e);
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].gadget, area);
  EXPECT_EQ(drops[0].window, kGadgetWin);
  EXPECT_EQ(drops[0].dropType, DropType::kFiles);
  EXPECT_EQ(drops[0].dropFiles, "/tmp/a picture.png\n/tmp/b.jpg");
  EXPECT_EQ(drops[1].gadget, list);
  EXPECT_EQ(drops[1].dropType, DropType::kPrivate);
  EXPECT_EQ(drops[1].privateType, 624);
  EXPECT_EQ(drops[1].dropSource, palette);
}

TEST_F(GadgetTest, EditorsTakeTypedLinesAndReportChanges) {
  const int editor = EditorGadget(230, 0, 0, 300, 100, GadgetFlag::kWordWrap);
  const int readOnly = EditorGadget(231, 0, 110, 300, 100, GadgetFlag::kReadOnly);
  SetGadgetText(readOnly, "kept");
  Events();
  ASSERT_TRUE(test::TypeText(editor, "Dear\nparents"));
  test::TypeText(readOnly, "x");
  EXPECT_EQ(GetGadgetText(editor), "Dear\nparents");
  EXPECT_EQ(GetGadgetText(readOnly), "kept");
  auto events = Events();
  int changes = 0;
  for (auto t : GadgetTypes(events, editor)) changes += t == GadgetEventType::kChange;
  EXPECT_EQ(changes, 12);  // one per typed character
  for (auto t : GadgetTypes(events, readOnly)) EXPECT_NE(t, GadgetEventType::kChange);
}

// Whether a text shows whole in its box, and a smaller size of the font for
// one that does not: a word wider than a label stands out of it, words that
// wrap need the height of their lines, a caption needs its one line.
TEST_F(GadgetTest, TextsThatDoNotShowWholeAreFoundAndShrunkToFit) {
  constexpr int kBoldSlot = 140;
  ASSERT_TRUE(LoadFont(kBoldSlot, "Arial", 11, kFontBold).loaded);
  SetDefaultGadgetFont(kBoldSlot);
  const int wide = TextGadget(150, 4, 4, 90, 25, "Assessment:", GadgetFlag::kRight);
  const int tall = TextGadget(151, 4, 40, 90, 54, "School Name:", GadgetFlag::kRight);
  const int low = TextGadget(152, 4, 100, 90, 25, "Past Access:", GadgetFlag::kRight);
  const int fits = TextGadget(153, 4, 130, 90, 25, "Head:", GadgetFlag::kRight);
  const int box = CheckBoxGadget(154, 100, 4, 70, 25, "Pages 1+");
  const int field = EditorGadget(155, 100, 40, 200, 30, GadgetFlag::kWordWrap);
  SetGadgetText(field, "The quick brown fox jumps over the lazy dog.");
  const int hidden = TextGadget(156, 4, 160, 20, 25, "Hidden label");
  HideGadget(hidden, true);
  SetDefaultGadgetFont(-1);

  EXPECT_FALSE(GadgetTextFits(wide));
  EXPECT_TRUE(GadgetTextFits(tall));  // two lines in a box two lines high
  EXPECT_FALSE(GadgetTextFits(low));  // two lines in a box one line high
  EXPECT_TRUE(GadgetTextFits(fits));
  EXPECT_FALSE(GadgetTextFits(box));
  EXPECT_FALSE(GadgetTextFits(field));
  // Text fields are the user's to scroll; hidden gadgets show nothing.
  EXPECT_EQ(GadgetsWithCutText(kGadgetWin), (std::vector<int>{wide, low, box}));

  for (int gadget : {wide, low, box, field}) {
    EXPECT_TRUE(ShrinkGadgetTextToFit(gadget)) << gadget;
    EXPECT_TRUE(GadgetTextFits(gadget)) << gadget;
  }
  EXPECT_TRUE(GadgetsWithCutText(kGadgetWin).empty());
  EXPECT_TRUE(ShrinkGadgetTextToFit(fits));
  EXPECT_TRUE(GadgetTextFits(999));  // no gadget
}

// A list's headings: each needs its column's width, and every column must be
// in view or within reach of the list's sideways scrolling inside its window.
TEST_F(GadgetTest, ListHeadingsThatDoNotShowWholeAreFound) {
  const int narrow = ListIconGadget(160, 0, 0, 300, 100, "Last logged in", 30);
  const int scrolls = ListIconGadget(161, 0, 110, 200, 100, "Username", 150);
  AddGadgetColumn(scrolls, 1, "Last update", 150);
  const int beyond = ListIconGadget(162, 100, 220, 600, 100, "Username", 100);  // 40 past the window's edge
  const int hidden = ListIconGadget(163, 0, 330, 100, 100, "Last logged in", 30);
  HideGadget(hidden, true);

  EXPECT_FALSE(GadgetTextFits(narrow));
  EXPECT_TRUE(GadgetTextFits(scrolls));  // 300 wide in 200: the second column scrolls into view
  EXPECT_FALSE(GadgetTextFits(beyond));
  EXPECT_EQ(GadgetsWithCutText(kGadgetWin), (std::vector<int>{narrow, beyond}));
  // The list's font stays: its columns are the user's to widen and scroll.
  EXPECT_FALSE(ShrinkGadgetTextToFit(narrow));
  SetGadgetColumnWidth(narrow, 0, 150);
  EXPECT_TRUE(GadgetTextFits(narrow));
}
