// The report editor's own events, driven as the user drives them: the mouse
// on a report box's canvas, keys and typing, the margin controls, heading and
// grid clicks, and the pop-up menus of a right click. The main window is the
// program's, with its composition (WireProgram); the report is a small one
// made here.
#include "editor/report_editor_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "app/wiring.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/editor_driving.h"
#include "editor/report_editor.h"
#include "files/local_backups.h"
#include "layouts/fonts.h"
#include "layouts/grid_cell_text.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/spelling.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using plat::Key;
using plat::Modifier;
using plat::test::MouseAction;
using writing::WriterBox;

constexpr std::int32_t kCurrentReport = 5;
constexpr std::int32_t kSubject = 11;

struct UndoCall {
  std::string text;
  std::int32_t caret;
};

class ReportEditorEvents : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(layouts::LoadInterfaceFonts());
    core::SchoolDetails = core::SchoolDetailsRecord{};
    ASSERT_TRUE(layouts::LoadSchoolFonts());
    core::SchoolDetails.report = kCurrentReport;
    core::CurrentReportId = kCurrentReport;
    core::Settings = core::PersonalSettings{};
    core::GroupWritingMode = 0;
    core::CurrentUserCensor = 0;
    core::CurrentStudentId = 7;
    core::CurrentStudentGender = core::GenderBoy;
    core::CurrentStudentKnownAs = "Sam";
    core::CurrentStudentForename = "Samuel";
    core::ParagraphStatusList.Clear();
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    writing::WriterBoxList.Clear();
    writing::ActiveSelectionText.clear();
    EditorMouseDragging = 0;
    ClearLoopHandlers();
    WireProgram();
    writing::EditorHooks().pushUndoSnapshot = [this](std::int32_t, std::int32_t, const std::string& text,
                                                     std::int32_t caret, std::int32_t) {
      undo_.push_back({text, caret});
    };
    MainWindowSetup setup;
    setup.programTitle = "Veltrano";
    setup.conditions.programTitle = "Veltrano";
    ASSERT_TRUE(BuildMainWindow(setup));
    plat::HideWindow(kMainWindow, false);
    for (int width : {1399, 1400}) {
      plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width, 900);
      plat::test::Pump(20);
      HandleMainWindowSize();
    }
    SetStartingSplitterPositions();
    plat::test::Pump(20);
    plat::test::ClearBeepLog();
    core::SetServerDataFolder(data_.path());
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    core::BackupsFolder = backups_.path();
  }
  void TearDown() override {
    layouts::WaitForDrawingThreads();
    ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 17, 19})
      if (plat::IsMenu(m)) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    ClearLoopHandlers();
    Services() = {};
    writing::EditorHooks() = {};
    core::CurrentStudentId = 0;
    core::CurrentUserCensor = 0;
  }

  static WriterBox& Add(std::int32_t type, std::string text = {}) {
    WriterBox box;
    box.type = type;
    box.text = std::move(text);
    box.subject = type == writing::BoxReportText || type == writing::BoxGrid ? kSubject : 0;
    if (type == writing::BoxHeader) box.height = box.max_height = 200;
    if (type == writing::BoxFooter) box.height = box.max_height = 300;
    return writing::WriterBoxList.Add(std::move(box));
  }

  // A page with a title, a sub-heading, a blank line and the report text.
  WriterBox& Report(std::string text) {
    Add(writing::BoxHeader);
    Add(writing::BoxTitle, "English");
    Add(writing::BoxSubHeading, "Reading");
    Add(writing::BoxBlankLine);
    WriterBox& box = Add(writing::BoxReportText, std::move(text));
    box.min_height = -3;
    box.subject_title = "English";
    Add(writing::BoxFooter);
    LayoutReportEditor(1);
    return Box();
  }

  // The report-text box, looked up afresh.
  static WriterBox& Box() {
    for (WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText) return box;
    throw std::logic_error("no report box");
  }

  static void RunWaitingEvents() {
    for (const plat::Event& e : plat::test::TakeAllEvents()) DispatchEvent(e);
  }

  // Canvas pixels of the middle of the cell of a caret position.
  static std::pair<int, int> PointOf(std::int32_t position) { return mainwindow_test::PointOfPosition(Box(), position); }

  static void Mouse(MouseAction action, std::int32_t position) {
    const auto [x, y] = PointOf(position);
    ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, action, x, y));
    RunWaitingEvents();
  }

  static void Drag(std::int32_t from, std::int32_t to) {
    Mouse(MouseAction::kLeftDown, from);
    Mouse(MouseAction::kMove, to);
    Mouse(MouseAction::kLeftUp, to);
  }

  static void RightClick(std::int32_t position) {
    Mouse(MouseAction::kRightDown, position);
    Mouse(MouseAction::kRightUp, position);
  }

  // Clicks the box at (x, y) in layout units with the modifiers.
  static void ClickAt(WriterBox& box, int x, int y, int modifiers = 0) {
    const int px = static_cast<int>(x * box.scale + 0.5);
    const int py = static_cast<int>(y * box.scale + 0.5);
    ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, MouseAction::kLeftDown, px, py, modifiers));
    ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, MouseAction::kLeftUp, px, py, modifiers));
    RunWaitingEvents();
  }

  static void Key(int key, int modifiers = 0) {
    plat::SetActiveGadget(Box().canvas);
    ASSERT_TRUE(plat::test::PressKey(kMainWindow, key, modifiers));
    RunWaitingEvents();
  }

  static void Type(std::string_view text) {
    ASSERT_TRUE(plat::test::TypeText(Box().canvas, text));
    RunWaitingEvents();
  }

  // Puts the caret of the report box at a position, the box active.
  static void Place(std::int32_t position) {
    WriterBox& box = Box();
    for (WriterBox& other : writing::WriterBoxList) other.active = 0;
    box.active = 1;
    box.caret = box.selection_start = box.selection_end = position;
    ActiveWriterBoxId = box.id.value();
    RecordBoxCells(box);
  }

  static std::string Selected() {
    const WriterBox& box = Box();
    const std::u32string text = core::ToUtf32(box.text);
    const auto lo = static_cast<std::size_t>(std::min(box.selection_start, box.selection_end));
    const auto hi = static_cast<std::size_t>(std::max(box.selection_start, box.selection_end));
    return core::FromUtf32(text.substr(lo, hi - lo));
  }

  // The texts of the menu's items: sub-menus as "<title>", separators as "-".
  static std::vector<std::string> MenuTexts(int depth = 0) {
    std::vector<std::string> texts;
    for (const plat::test::MenuItemInfo& item : plat::test::MenuItems(ids::kEditorPopupMenu)) {
      if (item.depth > depth) continue;
      if (item.item < 0 && item.text.empty()) texts.push_back("-");
      else if (item.item < 0) texts.push_back("<" + item.text + ">");
      else texts.push_back(item.text);
    }
    return texts;
  }

  std::vector<UndoCall> undo_;
  mainwindow_test::TempFolder data_;
  mainwindow_test::TempFolder backups_;
};

// ---------------------------------------------------------------------------
// The mouse.

TEST_F(ReportEditorEvents, APressInsideAHiddenTagSelectsItUntilTheRelease) {
  Report("Today [=he/she] read well.");  // the tag covers 6..15
  Mouse(MouseAction::kLeftDown, 7);     // inside the word the tag shows
  EXPECT_EQ(Selected(), "[=he/she]");
  EXPECT_EQ(writing::ActiveSelectionText, "[=he/she]");
  EXPECT_EQ(EditorMouseDragging, 1);
  EXPECT_EQ(Box().active, 1);
  Mouse(MouseAction::kLeftUp, 7);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(EditorMouseDragging, 0);
  EXPECT_EQ(CurrentWriterBox(), &Box());
  EXPECT_EQ(ActiveWriterBox(), &Box());

  // A drag over the whole tag keeps it selected.
  Drag(2, 17);
  EXPECT_EQ(Selected(), "day [=he/she] r");
  EXPECT_LT(Box().selection_start, Box().selection_end);
}

TEST_F(ReportEditorEvents, ABackwardDragKeepsThePressAsTheAnchor) {
  Report("One two three four.");
  Drag(13, 4);
  EXPECT_EQ(Box().selection_start, 13);
  EXPECT_EQ(Box().selection_end, 4);
  EXPECT_EQ(Box().caret, 4);
  EXPECT_EQ(writing::ActiveSelectionText, "two three");
}

TEST_F(ReportEditorEvents, ARightClickKeepsASelectionItFallsInAndOtherwiseSelectsTheTag) {
  Report("Today [=he/she] read well.");
  Drag(0, 5);
  RightClick(2);
  EXPECT_EQ(Selected(), "Today");
  EXPECT_EQ(MenuTexts().front(), "Copy");  // a word without alternatives, no dictionary yet
  RightClick(7);
  EXPECT_EQ(writing::ActiveSelectionText, "[=he/she]");
  const std::vector<std::string> menu = MenuTexts();
  ASSERT_GE(menu.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.begin() + 4),
            (std::vector<std::string>{"Auto", "Force 'he'", "-", "Copy"}));
}

TEST_F(ReportEditorEvents, ACensorGetsNoCaretInALockedBoxAndOthersCannotChangeIt) {
  WriterBox& box = Report("Locked text.");
  box.locked = 1;
  core::CurrentUserCensor = 1;
  Drag(0, 6);
  EXPECT_EQ(Box().active, 0);
  EXPECT_EQ(Selected(), "");
  RightClick(2);
  EXPECT_FALSE(plat::IsMenu(ids::kEditorPopupMenu));

  core::CurrentUserCensor = 0;
  Drag(0, 6);
  EXPECT_EQ(Box().active, 1);
  EXPECT_EQ(Selected(), "Locked");
  Type("x");
  Key(Key::kBack);
  EXPECT_EQ(Box().text, "Locked text.");
}

TEST_F(ReportEditorEvents, APastPeriodIsReadOnlyButSelectableAndItsMenuOnlyCopies) {
  Report("Monday was fine.");
  core::CurrentReportId = kCurrentReport - 1;
  Drag(0, 6);
  EXPECT_EQ(Selected(), "Monday");
  Type("x");
  Key(Key::kDelete);
  Key(Key::kReturn);
  EXPECT_EQ(Box().text, "Monday was fine.");
  Key(Key::kRight);  // the keyboard still reads the text
  EXPECT_EQ(Box().caret, 7);
  RightClick(2);
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Copy", "<Add favourite>"}));
}

TEST_F(ReportEditorEvents, TheWheelScrollsTheEditorAndTheEventsOfOtherCanvasesAreIgnored) {
  for (int i = 0; i < 8; ++i) Report("A page of text.");
  plat::SetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY, 400);
  const int before = plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY);
  ASSERT_TRUE(plat::test::CanvasWheel(writing::WriterBoxList[0].canvas, 5, 5, 2));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY), before - 100);

  // An event of a gadget no box owns changes nothing.
  CurrentWriterBoxId = 0;
  CurrentEvent = plat::Event{};
  CurrentEvent.kind = plat::EventKind::kGadget;
  CurrentEvent.gadget = kEditorArea;
  HandleEditorGadgetEvent();
  EXPECT_EQ(CurrentWriterBox(), nullptr);
}

// A box found by its id: a list built again never leaves the name on a
// freed box.
TEST_F(ReportEditorEvents, TheCurrentBoxIsLookedUpAfterARebuild) {
  Report("First report.");
  Drag(3, 3);
  ASSERT_NE(CurrentWriterBox(), nullptr);
  ASSERT_NE(ActiveWriterBox(), nullptr);
  layouts::WaitForDrawingThreads();
  Report("Second report.");
  EXPECT_EQ(CurrentWriterBox(), nullptr);
  EXPECT_EQ(ActiveWriterBox(), nullptr);
}

// ---------------------------------------------------------------------------
// Keys and typing.

TEST_F(ReportEditorEvents, BackspaceAfterAPlaceholderLeavesItsWordsLessTheLastLetter) {
  struct Case {
    std::string text;
    std::int32_t gender;
    std::string after;
  };
  const std::vector<Case> cases = {
      // The first gender group of a text reads as the student's name.
      {"Well done [he/she]", core::GenderBoy, "Well done Sa"},
      {"Of [his/her] work [=he/she]", core::GenderGirl, "Of [his/her] work sh"},
      {"Of [his/her] work [=he/she]", core::GenderNonBinary, "Of [his/her] work the"},
  };
  for (const Case& c : cases) {
    layouts::WaitForDrawingThreads();
    core::CurrentStudentGender = c.gender;
    Report(c.text);
    const auto end = static_cast<std::int32_t>(core::ToUtf32(c.text).size());
    Place(end);
    Key(Key::kBack);
    EXPECT_EQ(Box().text, c.after) << c.text;
  }
}

TEST_F(ReportEditorEvents, DeletionAtTheEndsAndInsideAHiddenTag) {
  Report("Ab [=he/she] cd");
  Place(0);
  Key(Key::kBack);
  EXPECT_EQ(Box().text, "Ab [=he/she] cd");
  Place(15);
  Key(Key::kDelete);
  EXPECT_EQ(Box().text, "Ab [=he/she] cd");
  // Delete before the tag: the tag gives way to its words less the first.
  Place(2);
  Key(Key::kRight);
  EXPECT_EQ(Box().caret, 3);
  Key(Key::kDelete);
  EXPECT_EQ(Box().text, "Ab e cd");
  EXPECT_EQ(Box().caret, 3);
  // A selection goes whole.
  Drag(0, 3);
  Key(Key::kDelete);
  EXPECT_EQ(Box().text, "e cd");
}

TEST_F(ReportEditorEvents, EnterContinuesABulletLine) {
  struct Case {
    std::string text;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"Aims:\n[bullet,3]Read more", "Aims:\n[bullet,3]Read more\n[bullet,3]"},
      {"Aims:\n[BULLET]Read more", "Aims:\n[BULLET]Read more\n[BULLET]"},
      {"[bullet]Read more", "[bullet]Read more\n"},  // on the first line no bullet follows
      {"Aims:\nRead more", "Aims:\nRead more\n"},
  };
  core::Settings.ShowCommands = 1;
  for (const Case& c : cases) {
    layouts::WaitForDrawingThreads();
    Report(c.text);
    Place(static_cast<std::int32_t>(core::ToUtf32(c.text).size()));
    Key(Key::kReturn);
    EXPECT_EQ(Box().text, c.after) << c.text;
  }
}

TEST_F(ReportEditorEvents, ABracketIsTypedOnlyWithAutoShowWhichThenShowsTheTags) {
  Report("Text");
  Place(4);
  Type("[");
  EXPECT_EQ(Box().text, "Text");
  core::Settings.AutoShowCommands = 1;
  Type("[b");
  EXPECT_EQ(core::Settings.ShowCommands, 1);
  EXPECT_TRUE(plat::IsMenuItemChecked(kViewMenu, kMenuShowCommands));
  Type("]");
  EXPECT_EQ(Box().text, "Text[b]");
  EXPECT_EQ(core::Settings.ShowCommands, 0);
  EXPECT_FALSE(plat::IsMenuItemChecked(kViewMenu, kMenuShowCommands));
}

TEST_F(ReportEditorEvents, ATypedPronounBecomesItsPlaceholderAndEachWordEndIsAnUndoStep) {
  Report("");
  Place(0);
  Type("he ");
  EXPECT_EQ(Box().text, "[=He/She] ");  // at the start of the text: capitalised
  Type("reads.");
  EXPECT_EQ(Box().text, "[=He/She] reads.");
  EXPECT_EQ(Box().change_count, 9);
  // The first change, then each word end, with the text before it.
  std::vector<std::string> texts;
  for (const UndoCall& call : undo_) texts.push_back(call.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "he", "[=He/She] reads"}));
}

// A character typed inside a hidden tag replaces the tag by the words it
// shows first; leaving the box converts the typed word but keeps the
// selection.
TEST_F(ReportEditorEvents, TypingInsideAHiddenTagAndLeavingTheBox) {
  Report("So [=he/she] is");
  Place(5);  // inside the tag
  Type("x");
  EXPECT_EQ(Box().text.find('['), std::string::npos) << Box().text;
  EXPECT_NE(Box().text.find('x'), std::string::npos) << Box().text;

  layouts::WaitForDrawingThreads();
  Report("Well he is");
  Place(7);
  Box().selection_start = 5;
  CurrentEvent = plat::Event{};
  CurrentEvent.kind = plat::EventKind::kGadget;
  CurrentEvent.gadget = Box().canvas;
  CurrentEvent.type = plat::GadgetEventType::kLostFocus;
  HandleEditorGadgetEvent();
  EXPECT_EQ(Box().text, "Well [=he/she] is");
  EXPECT_EQ(Box().selection_start, 5);
  EXPECT_EQ(Box().selection_end, 7);
}

// Shift with a key moves the caret and keeps the anchor: coming back
// shrinks the selection, and going past the anchor selects on its other
// side.
TEST_F(ReportEditorEvents, ShiftWithTheArrowsMovesTheCaretAndKeepsTheAnchor) {
  Report("abcdef");
  Place(2);
  Key(Key::kRight, Modifier::kShift);
  EXPECT_EQ(Selected(), "c");
  Key(Key::kLeft, Modifier::kShift);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Box().caret, 2);
  Key(Key::kLeft, Modifier::kShift);
  EXPECT_EQ(Selected(), "b");
  EXPECT_EQ(Box().caret, 1);
  Key(Key::kLeft);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Box().caret, 0);
  Key(Key::kEnd, Modifier::kShift);
  Key(Key::kHome, Modifier::kShift);
  EXPECT_EQ(Box().caret, 0);
  EXPECT_EQ(Selected(), "");
}

// A press sets the anchor and a drag moves the caret from it; Shift with a
// key or a press moves the caret of a mouse selection and keeps its anchor.
TEST_F(ReportEditorEvents, ShiftExtendsAMouseSelectionFromItsAnchor) {
  struct Case {
    const char* name;
    std::int32_t from, to;  // the drag
    std::vector<std::pair<int, int>> keys;  // then key and modifiers
    std::int32_t shiftPress;  // then a Shift+press there, -1 for none
    const char* selected;
  };
  const Case cases[] = {
      {"a forward drag, then Shift+Left", 2, 5, {{Key::kLeft, Modifier::kShift}}, -1, "cd"},
      {"a backward drag, then Shift+Right", 5, 2, {{Key::kRight, Modifier::kShift}}, -1, "de"},
      {"a drag, then Shift+End", 4, 2, {{Key::kEnd, Modifier::kShift}}, -1, "ef"},
      {"a drag, then a Shift+press before the anchor", 2, 5, {}, 0, "ab"},
      {"a drag, then a Shift+press past the caret", 2, 3, {}, 5, "cde"},
      {"a click, then a Shift+press", 1, 1, {}, 4, "bcd"},
      {"Shift+Right, then a Shift+press", 1, 1, {{Key::kRight, Modifier::kShift}}, 3, "bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layouts::WaitForDrawingThreads();
    Report("abcdef");
    Place(6);
    Drag(c.from, c.to);
    for (const auto& [key, modifiers] : c.keys) Key(key, modifiers);
    if (c.shiftPress >= 0) {
      const auto [x, y] = PointOf(c.shiftPress);
      ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, MouseAction::kLeftDown, x, y, Modifier::kShift));
      ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, MouseAction::kLeftUp, x, y, Modifier::kShift));
      RunWaitingEvents();
    }
    EXPECT_EQ(Selected(), c.selected);
  }
}

// Shift held over several arrows moves the one end again and again: the
// word conversion that runs before each move leaves the other end where it
// was (over a pronoun it moves with the words the placeholder takes), and
// Shift+Left after Shift+End gives back the last character. The selection
// is the one the copy command takes, and what is typed next replaces it.
TEST_F(ReportEditorEvents, ShiftWithTheArrowsGrowsTheSelectionOverSeveralKeys) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<int, int>> keys;  // key and modifiers
    const char* selected;
    const char* typed;  // the text after typing "Z"
  };
  const std::pair<int, int> home{Key::kHome, 0}, end{Key::kEnd, 0}, shiftRight{Key::kRight, Modifier::kShift},
      shiftLeft{Key::kLeft, Modifier::kShift};
  const Case cases[] = {
      {"from the start", "abcdef", {home, shiftRight, shiftRight, shiftRight}, "abc", "Zdef"},
      {"from the end", "abcdef", {end, shiftLeft, shiftLeft}, "ef", "abcdZ"},
      {"inside a word", "Reads well", {home, {Key::kRight, 0}, {Key::kRight, 0}, shiftRight, shiftRight, shiftRight},
       "ads", "ReZ well"},
      {"over a pronoun", "he is", {home, shiftRight, shiftRight}, "[=He/She] ", "Zis"},
      {"back from Shift+End", "abcdef", {home, {Key::kEnd, Modifier::kShift}, shiftLeft}, "abcde", "Zf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layouts::WaitForDrawingThreads();
    Report(c.text);
    Place(0);
    for (const auto& [key, modifiers] : c.keys) Key(key, modifiers);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(writing::ActiveSelectionText, c.selected);
    Type("Z");
    EXPECT_EQ(Box().text, c.typed);
  }

  // A move without Shift drops the selection the copy command takes.
  layouts::WaitForDrawingThreads();
  Report("abcdef");
  Place(2);
  Key(Key::kRight, Modifier::kShift);
  ASSERT_EQ(writing::ActiveSelectionText, "c");
  Key(Key::kLeft);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(writing::ActiveSelectionText, "");
}

// A character typed over a selection replaces it, a word end too (the word
// it ends is the one before the selection), and the text before it is an
// undo step of its own.
TEST_F(ReportEditorEvents, ACharacterTypedOverASelectionReplacesItInAnUndoStepOfItsOwn) {
  Report("abc def");
  Place(7);
  Type("s");
  for (int i = 0; i < 4; ++i) Key(Key::kLeft, Modifier::kShift);
  ASSERT_EQ(Selected(), "defs");
  Type(" ");
  EXPECT_EQ(Box().text, "abc  ");
  Key(Key::kLeft, Modifier::kShift);
  Type("x");
  EXPECT_EQ(Box().text, "abc x");
  std::vector<std::string> texts;
  for (const UndoCall& call : undo_) texts.push_back(call.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"abc def", "abc defs", "abc  "}));
}

// Home and End take the caret to the start and the end of the text; with
// Shift the selection runs from where the caret stood, without it nothing
// stays selected. What is typed next goes there.
TEST_F(ReportEditorEvents, HomeAndEndGoToTheEdgesOfTheText) {
  struct Case {
    int key;
    int modifiers;
    std::int32_t caret;
    const char* selected;
    const char* typed;  // the text after typing "X"
  };
  const Case cases[] = {
      {Key::kEnd, 0, 6, "", "abcdefX"},
      {Key::kEnd, Modifier::kShift, 6, "cdef", "abX"},
      {Key::kHome, 0, 0, "", "Xabcdef"},
      {Key::kHome, Modifier::kShift, 0, "ab", "Xcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.modifiers));
    layouts::WaitForDrawingThreads();
    Report("abcdef");
    Place(2);
    Key(c.key, c.modifiers);
    EXPECT_EQ(Box().caret, c.caret);
    EXPECT_EQ(Selected(), c.selected);
    Type("X");
    EXPECT_EQ(Box().text, c.typed);
  }
}

TEST_F(ReportEditorEvents, UpAndDownStopAtTheFirstAndLastLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
  Report(text);
  Place(3);
  Key(Key::kUp);
  EXPECT_EQ(Box().caret, 3);  // the first line keeps the caret
  Key(Key::kDown);
  const std::int32_t second = Box().caret;
  EXPECT_GT(second, 3);
  Key(Key::kUp);
  EXPECT_LT(Box().caret, second);
  EXPECT_LE(Box().caret, 3);
  for (int i = 0; i < 10; ++i) Key(Key::kDown);
  std::int32_t last = 0;
  for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) last = std::max(last, cell.character_position);
  EXPECT_EQ(Box().caret, last);
  Key(Key::kDown, Modifier::kShift);
  EXPECT_EQ(Box().caret, last);
}

TEST_F(ReportEditorEvents, ABoxCutAtItsLimitBeepsAtEveryAdditionButStillDeletes) {
  WriterBox& box = Report("Full text");
  core::SchoolDetails.forcedlimits = 1;
  Place(9);
  box.max_height = 100;
  box.cut = 1;
  plat::test::ClearBeepLog();
  Type("ab");
  Key(Key::kReturn);
  Key(Key::kTab);
  EXPECT_EQ(Box().text, "Full text");
  const std::vector<std::pair<int, int>> beeps(4, {2000, 100});
  EXPECT_EQ(plat::test::BeepLog(), beeps);
  Key(Key::kBack);
  EXPECT_EQ(Box().text, "Full tex");
  EXPECT_EQ(plat::test::BeepLog().size(), 4u);
}

TEST_F(ReportEditorEvents, AKeyRedrawsOnlyItsBox) {
  Report("Some text here.");
  Place(4);
  for (WriterBox& box : writing::WriterBoxList) box.drawn = 1;
  Key(Key::kRight);
  Type("x");
  for (const WriterBox& box : writing::WriterBoxList) EXPECT_EQ(box.drawn, &box == &Box() ? 0 : 1) << box.type;
  EXPECT_EQ(Box().text, "Some xtext here.");
}

// ---------------------------------------------------------------------------
// Clicks and margin controls.

class MarginControls : public ReportEditorEvents {
 protected:
  // The middle of the right margin's control rows.
  static int ButtonRow(const WriterBox& box) { return static_cast<int>((box.height - 37.5) / 2 + 12); }
  static int SizeRow(const WriterBox& box) { return static_cast<int>((box.height - 37.5) / 2 + 31); }
};

TEST_F(MarginControls, TheLeftMarginFinishesAndReopensAParagraph) {
  WriterBox& box = Report("Some words.");
  box.default_copy = "Pre-filled.";
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"Some words.", 2}, {"", 1}, {"Pre-filled.", 1}};
  for (const auto& [text, reopened] : cases) {
    Box().text = text;
    Box().state = 0;
    ClickAt(Box(), 5, 20);
    EXPECT_EQ(Box().state, 3) << text;
    ClickAt(Box(), 5, 20);
    EXPECT_EQ(Box().state, reopened) << text;
  }
  ASSERT_EQ(core::ParagraphStatusList.size(), 1u);
  EXPECT_EQ(core::ParagraphStatusList[0].state_id, 1);
  EXPECT_EQ(core::ParagraphStatusList[0].subject_id, kSubject);
  EXPECT_EQ(core::CurrentSubjectId, kSubject);

  // A past report period takes no margin action.
  core::CurrentReportId = kCurrentReport - 1;
  ClickAt(Box(), 5, 20);
  EXPECT_EQ(Box().state, 1);
}

TEST_F(MarginControls, WithAssessmentTrackingTheRightMarginCyclesTheAssessment) {
  WriterBox& box = Report("Text.");
  core::SchoolDetails.assessment = 1;
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    ClickAt(box, writing::PageWidth - 5, SizeRow(box));  // where the size button would be
    seen.push_back(Box().assessment);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 0, 1}));
  EXPECT_EQ(box.scaler, 0);
}

TEST_F(MarginControls, TheSizeButtonsStepWithinTheirBoundsAndTellTheStepByPitch) {
  WriterBox& box = Report("Text.");
  struct Case {
    std::int32_t before;
    bool larger;
    int modifiers;
    std::int32_t after;
    std::vector<std::pair<int, int>> beeps;
  };
  const std::vector<Case> cases = {
      {0, true, 0, 10, {{800, 100}}},
      {0, false, Modifier::kControl, -1, {{755, 100}}},
      {95, true, Modifier::kShift, 100, {{2000, 100}, {1000, 100}}},
      {-95, false, Modifier::kShift | Modifier::kControl, 0, {{500, 100}, {800, 100}}},
      {-95, false, Modifier::kShift, -100, {{2000, 100}, {1000, 100}}},
  };
  for (const Case& c : cases) {
    Box().scaler = c.before;
    plat::test::ClearBeepLog();
    ClickAt(box, c.larger ? writing::PageWidth - 5 : writing::PageWidth - 20, SizeRow(box), c.modifiers);
    EXPECT_EQ(Box().scaler, c.after) << c.before;
    EXPECT_EQ(plat::test::BeepLog(), c.beeps) << c.before;
  }
}

// A box that a drawing thread still draws (one left to it after the drawing
// time-out) takes no typing, key, margin click or size step and is not
// fitted: the thread reads its text, state, size and height.
TEST_F(MarginControls, ABoxItsDrawingThreadStillHoldsTakesNoChange) {
  Report("Some text here.");
  Place(4);
  Box().state = 2;
  Box().busy.store(1);
  Type("xyz");
  Key(Key::kReturn);
  Key(Key::kBack);
  ClickAt(Box(), 5, 20);                                   // the state control
  ClickAt(Box(), writing::PageWidth - 5, SizeRow(Box()));  // Larger
  StepTextSize(Box(), false, 0);
  Box().height = 1;
  FitWriterBoxHeight(Box());
  EXPECT_EQ(Box().height, 1);
  Box().busy.store(0);
  EXPECT_EQ(Box().text, "Some text here.");
  EXPECT_EQ(Box().state, 2);
  EXPECT_EQ(Box().scaler, 0);
  // Once its thread has ended the box is fitted again.
  FitWriterBoxHeight(Box());
  EXPECT_GT(Box().height, 1);
}

TEST_F(MarginControls, TheCopyButtonCopiesTheTextAsItReadsWithCrLf) {
  WriterBox& box = Report("[=he/she] reads.\nWell done.");
  plat::test::ClearBeepLog();
  ClickAt(box, writing::PageWidth - 10, ButtonRow(box));
  EXPECT_EQ(plat::GetClipboardText(), "he reads.\r\nWell done.");
  EXPECT_EQ(plat::test::BeepLog(), (std::vector<std::pair<int, int>>{{2000, 100}}));
}

TEST_F(MarginControls, TheAiButtonOffersTheSchoolsActionsOrNextStepsAndBeepsWhenThereAreNone) {
  WriterBox& box = Report("Reads well.");
  core::SchoolDetails.openaikey = "key";
  core::AiActionTable = {};
  core::AiActionTable[0] = {1, "Shorter"};
  core::AiActionTable[2] = {1, "Kinder"};
  core::AiActionTable[15] = {1, "Formal"};
  AiResultText = "old result";
  ClickAt(box, writing::PageWidth - 40, ButtonRow(box));
  std::vector<std::pair<int, std::string>> items;
  for (const auto& item : plat::test::MenuItems(ids::kAiActionsMenu)) items.emplace_back(item.item, item.text);
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{557, "Shorter"}, {558, "Kinder"}, {559, "Formal"}}));
  EXPECT_EQ(writing::ActiveSelectionText, "Reads well.");
  EXPECT_EQ(AiResultText, "");

  // An empty text: the next-steps words of the enabled entries below 11.
  Box().text.clear();
  ClickAt(Box(), writing::PageWidth - 40, ButtonRow(Box()));
  items.clear();
  for (const auto& item : plat::test::MenuItems(ids::kAiActionsMenu)) items.emplace_back(item.item, item.text);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first, 580);
  EXPECT_EQ(items[1].first, 581);

  core::AiActionTable = {};
  plat::test::ClearBeepLog();
  ClickAt(Box(), writing::PageWidth - 40, ButtonRow(Box()));
  EXPECT_EQ(plat::test::BeepLog(), (std::vector<std::pair<int, int>>{{2000, 100}}));
  core::SchoolDetails.openaikey.clear();
}

TEST_F(MarginControls, AHeadingClickActivatesItsReportTextWithTheCaretAtTheEnd) {
  Report("The text.");
  WriterBox* heading = nullptr;
  for (WriterBox& b : writing::WriterBoxList)
    if (b.type == writing::BoxTitle) heading = &b;
  ASSERT_NE(heading, nullptr);
  ASSERT_TRUE(plat::test::ClickGadget(heading->canvas));
  RunWaitingEvents();
  EXPECT_EQ(Box().active, 1);
  EXPECT_EQ(Box().caret, 9);
  EXPECT_EQ(Box().selection_start, 9);
  EXPECT_EQ(core::CurrentSubjectId, kSubject);
  EXPECT_EQ(StatementPanelSubjectKey, "English.Reading");
  EXPECT_EQ(CurrentWriterBox(), &Box());
}

TEST_F(MarginControls, AGridCellClickMarksItAndAClickOutsideTheCellsOpensNothing) {
  Add(writing::BoxHeader);
  WriterBox& grid = Add(writing::BoxGrid, "Effort\t~Good\t=Fair");
  grid.grid_spec = "0,3,1,100,20";  // 100 units above the row
  Add(writing::BoxFooter);
  LayoutReportEditor(1);
  WriterBox& box = writing::WriterBoxList[1];
  ASSERT_GT(box.height, 0);
  // The middle column lies in the middle of the page between the margins.
  ClickAt(box, writing::PageWidth / 2, box.height / 2);
  EXPECT_EQ(box.text, "Effort\t=Good\t~Fair");
  // Above the row: no cell.
  ClickAt(box, writing::PageWidth / 2, 30);
  EXPECT_EQ(box.text, "Effort\t=Good\t~Fair");
}

// ---------------------------------------------------------------------------
// The pop-up menus.

TEST_F(ReportEditorEvents, TheContextMenuOffersPronounFormsForTheSelectedPlaceholder) {
  struct Case {
    std::string text;
    std::int32_t gender;
    std::vector<std::string> head;
  };
  const std::vector<Case> cases = {
      {"So [=he/she] is", core::GenderNonBinary, {"Auto", "Force 'they'", "-", "Copy"}},
      {"So [=he/she] is", core::GenderGirl, {"Auto", "Force 'she'", "-", "Copy"}},
      {"So [*he/she] is", core::GenderBoy, {"Auto", "Force 'Sam'", "-", "Copy"}},
      {"So [his/her] is", core::GenderBoy, {"Change from His/Her/Their to His/Hers/Theirs", "-", "Copy"}},
      {"So [His/Hers] is", core::GenderBoy, {"Change from His/Hers/Theirs to His/Her/Their", "-", "Copy"}},
      {"So [his/her/their] is", core::GenderBoy, {"Copy"}},
      {"So Monday is", core::GenderBoy, {"Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "-", "Copy"}},
      {"So monday is", core::GenderBoy, {"Copy"}},
  };
  for (const Case& c : cases) {
    layouts::WaitForDrawingThreads();
    core::CurrentStudentGender = c.gender;
    Report(c.text);
    RightClick(4);  // a letter of the word, or inside the placeholder
    const std::vector<std::string> menu = MenuTexts();
    ASSERT_GE(menu.size(), c.head.size()) << c.text;
    EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.begin() + std::ptrdiff_t(c.head.size())), c.head)
        << c.text;
  }
}

TEST_F(ReportEditorEvents, TheContextMenuOfAnEditableBoxInOrder) {
  Report("Plain text.");
  core::GradeScaleTable = {};
  core::GradeScaleTable[0] = {1, "Effort", "A,B,C"};
  core::GradeScaleTable[1] = {1, "Comment", "$"};
  RightClick(2);
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Copy",
                                                  "PasteAI",
                                                  "-",
                                                  "Cut",
                                                  "Paste from Word",
                                                  "Paste from Word (no AI)",
                                                  "<Raw paste (Advanced)>",
                                                  "-",
                                                  "<Add favourite>",
                                                  "-",
                                                  "<Colour>",
                                                  "<Insert>",
                                                  "-",
                                                  "<Effort>",
                                                  "Comment",
                                                  "-",
                                                  "Undo",
                                                  "Redo",
                                                  "-",
                                                  "Bold",
                                                  "Italic",
                                                  "Underline",
                                                  "Strike",
                                                  "Clear formatting",
                                                  "-",
                                                  "Download restore",
                                                  "Reset"}));
  // The items carry their numbers; the special characters run from 211.
  std::vector<int> numbers;
  for (const auto& item : plat::test::MenuItems(ids::kEditorPopupMenu))
    if (item.item >= 0) numbers.push_back(item.item);
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), kMenuFirstCharacter), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), kMenuLastCharacter), numbers.end());
  EXPECT_EQ(plat::GetMenuItemText(ids::kEditorPopupMenu, kMenuFirstCharacter), "\u00C0");
  EXPECT_EQ(plat::GetMenuItemText(ids::kEditorPopupMenu, kMenuLastCharacter), "\u00B6");
  EXPECT_EQ(plat::GetMenuItemText(ids::kEditorPopupMenu, kMenuFirstGrade + 1), "A");
  EXPECT_EQ(plat::GetMenuItemText(ids::kEditorPopupMenu, kMenuFirstGrade + 3), "C");
  EXPECT_EQ(plat::GetMenuItemText(ids::kEditorPopupMenu, kMenuFirstGrade + 4), "Comment");
  core::GradeScaleTable = {};
  // Texts read from a recovery file add "Recover" before the restore items.
  RecoveryTextList = {core::RecoveryTextRecord{7, 11, "QW4gb2xkZXIgdGV4dC4"}};
  RightClick(2);
  const std::vector<std::string> withRecovery = MenuTexts();
  ASSERT_GE(withRecovery.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(withRecovery.end() - 3, withRecovery.end()),
            (std::vector<std::string>{"Recover", "Download restore", "Reset"}));
  RecoveryTextList.clear();
}

TEST_F(ReportEditorEvents, LocalBackupsAreMarkedLatestAndOldest) {
  core::CurrentReportId = kCurrentReport;
  const std::filesystem::path folder = backups_.path() / std::to_string(kCurrentReport) / "7";
  std::filesystem::create_directories(folder);
  auto write = [&](int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%d.%03d", kSubject, n);
    std::ofstream(folder / name) << "x";
  };
  auto captions = [] {
    std::vector<std::string> texts;
    for (int item = kMenuFirstLocalBackup; item < kMenuFirstLocalBackup + 21; ++item)
      if (plat::IsMenu(ids::kEditorPopupMenu) && !plat::GetMenuItemText(ids::kEditorPopupMenu, item).empty())
        texts.push_back(plat::GetMenuItemText(ids::kEditorPopupMenu, item));
    return texts;
  };
  Report("Text.");
  write(0);
  RightClick(2);
  std::vector<std::string> one = captions();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].find("(latest)"), std::string::npos);
  EXPECT_EQ(one[0].find("(oldest)"), std::string::npos);
  for (int n = 1; n <= 20; ++n) write(n);
  RightClick(2);
  const std::vector<std::string> all = captions();
  ASSERT_EQ(all.size(), 21u);
  EXPECT_TRUE(all.front().ends_with(" (latest)"));
  EXPECT_TRUE(all.back().ends_with(" (oldest)"));
  for (std::size_t i = 1; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].find('('), std::string::npos) << i;
}

TEST_F(ReportEditorEvents, GridAndHeadingBoxesOfferRestoreAndGrades) {
  core::GradeScaleTable = {};
  core::GradeScaleTable[3] = {1, ";Attitude", "Good,Poor"};
  Add(writing::BoxHeader);
  Add(writing::BoxSubHeading, "Sub");
  WriterBox& grid = Add(writing::BoxGrid, "a\tb");
  grid.grid_spec = "0,2,1,0,20";
  Add(writing::BoxFooter);
  LayoutReportEditor(1);
  ASSERT_TRUE(plat::test::RightClickGadget(writing::WriterBoxList[2].canvas));
  RunWaitingEvents();
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Download restore", "Reset"}));
  ASSERT_TRUE(plat::test::RightClickGadget(writing::WriterBoxList[1].canvas));
  RunWaitingEvents();
  EXPECT_EQ(MenuTexts(1), (std::vector<std::string>{"<Attitude>", "- - -", "Good", "Poor"}));
  core::GradeScaleTable = {};
}

// ---------------------------------------------------------------------------
// Marking a grid's cells.

TEST(GridCellText, AClickMarksLikeRadioButtonsAndStepsAlternatives) {
  struct Case {
    std::string text;
    int column;
    int row;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"Listening & attention\t~!7\t=!8\t~!9", 2, 1, "Listening & attention\t=!7\t~!8\t~!9"},
      {"Listening & attention\t=!7\t~!8\t~!9", 3, 1, "Listening & attention\t~!7\t=!8\t~!9"},
      {"Listening & attention\t~!7\t=!8\t~!9", 1, 1, "Listening & attention\t~!7\t=!8\t~!9"},
      {"Excellent/=Good/Satisfactory/Poor", 1, 1, "Excellent/Good/=Satisfactory/Poor"},
      {"Excellent/Good/Satisfactory/=Poor", 1, 1, "=Excellent/Good/Satisfactory/Poor"},
      {"Excellent/Good", 1, 1, "=Excellent/Good"},
      {"#500#Effort\t#0,90#<~A\t>=B", 2, 1, "#500#Effort\t#0,90#<=A\t>~B"},
      // A list of alternatives leaves the row's single choices alone.
      {"a/=b\t=c", 1, 1, "=a/b\t=c"},
      {"top\r\nx\t~y\t=z\r", 2, 2, "top\rx\t=y\t~z"},
      {"x\t\t", 5, 1, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(layouts::EditGridCellText(c.text, c.column, c.row), c.after) << c.text;
}

// ---------------------------------------------------------------------------
// Typing draws again only what a key changed: the canvas then shows what a
// drawing from scratch shows, and a change of the font, the width or the
// view draws the whole box again.

constexpr const char* kLongText =
    "[forename] has worked hard this term and [he/she] reads with growing confidence. Homework is always "
    "careful and [b]neat[/b], and the answers are checked before they are handed in. In lessons Sam listens "
    "well, asks good questions and helps others when they are stuck. Next term the aim is to write at "
    "greater length.";

// The drawing timer's steps until every box with a canvas is drawn, for
// half a minute at most.
void DrawBoxes() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    bool drawn = true;
    for (const WriterBox& box : writing::WriterBoxList)
      drawn = drawn && (box.canvas == 0 || (box.drawn != 0 && box.busy.load() == 0));
    if (drawn) return;
    layouts::DrawWriterBoxesThreaded();
  }
  ADD_FAILURE() << "the writer boxes were not drawn";
}

// The pixels a box's canvas shows.
std::vector<std::uint8_t> CanvasPixels(const WriterBox& box) {
  const int image = plat::GrabCanvasImage(box.canvas, plat::kNewImage, 0, 0, box.canvas_width, box.canvas_height);
  EXPECT_NE(image, plat::kNoImage);
  if (image == plat::kNoImage) return {};
  std::vector<std::uint8_t> pixels = plat::ReadImagePixels(image);
  plat::FreeImage(image);
  return pixels;
}

// Where each character of a box is drawn: its position and the top of its line.
std::vector<std::pair<std::int32_t, std::int32_t>> LineOfEachCharacter(WriterBox& box) {
  RecordBoxCells(box);
  std::vector<std::pair<std::int32_t, std::int32_t>> lines;
  for (const layouts::DrawnWordArea& area : layouts::DrawnWordAreaList) {
    if (!area.character.empty()) lines.emplace_back(area.character_position, area.y1);
  }
  return lines;
}

TEST_F(ReportEditorEvents, AParagraphTypedKeyByKeyShowsWhatADrawingFromScratchShows) {
  Report(kLongText);
  DrawBoxes();
  // The caret in the middle of the second sentence, then keys one at a time,
  // each drawn before the next: words with a pronoun converted, a line
  // break, deletions and a caret move.
  Place(133);
  writing::ClearAllDrawnFlags();
  DrawBoxes();
  const auto press = [](int key) {
    Key(key);
    DrawBoxes();
  };
  for (const char c : std::string(" he said so and his work")) {
    Type(std::string(1, c));
    DrawBoxes();
  }
  press(plat::Key::kReturn);
  for (const char c : std::string("Then")) {
    Type(std::string(1, c));
    DrawBoxes();
  }
  press(plat::Key::kBack);
  press(plat::Key::kBack);
  press(plat::Key::kLeft);
  ASSERT_NE(Box().text.find("[=he/she] said so"), std::string::npos) << Box().text;
  const std::vector<std::uint8_t> typed = CanvasPixels(Box());
  const auto typedLines = LineOfEachCharacter(Box());
  const std::string text = Box().text;
  const std::int32_t caret = Box().caret;

  // The same paragraph in a report built afresh.
  layouts::WaitForDrawingThreads();
  Report(text);
  Place(caret);
  DrawBoxes();
  EXPECT_EQ(LineOfEachCharacter(Box()), typedLines);
  const std::vector<std::uint8_t> fresh = CanvasPixels(Box());
  ASSERT_EQ(fresh.size(), typed.size());
  EXPECT_TRUE(fresh == typed) << "the canvas drawn key by key differs from the one drawn from scratch";
}

TEST_F(ReportEditorEvents, AKeyRepaintsOnlyWhatChangedAndAFontWidthOrViewChangeTheWholeBox) {
  struct Case {
    std::string what;
    std::function<void()> change;
    std::optional<bool> wholeBox;  // drawn whole, not only where lines changed (none: either)
    bool comparedAfresh = true;    // with a report built afresh in the same state
  };
  const auto loadReportFont = [](const char* spec) {
    core::SchoolDetails.fonts[core::school_font::reportf].spec = spec;
    ASSERT_TRUE(layouts::LoadSchoolFonts());
    writing::RefitBoxesOfType(writing::BoxReportText);
  };
  const std::vector<Case> cases = {
      {"a key typed at the end", [] { Type("s"); }, false},
      {"a word typed at the end", [] { Type(" and"); }, false},
      {"the caret moved", [] { Key(plat::Key::kHome, plat::Modifier::kControl); }, false},
      // Every line differs: all of them are painted again.
      {"the report font's size", [&] { loadReportFont("Arial,12"); }, std::nullopt},
      {"the report font's style", [&] { loadReportFont("Arial,10,i"); }, std::nullopt},
      {"the window's width",
       [] {
         plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1200, 900);
         plat::test::Pump(20);
         HandleMainWindowSize();
       },
       true, false},
      {"the zoom",
       [] {
         core::Settings.RenderScaleSetting = 5;
         LayoutReportEditor(1);
         writing::ClearAllDrawnFlags();
       },
       true},
      {"the pronoun marks switched off",
       [] {
         core::Settings.ShowPronouns = 0;
         writing::ClearAllDrawnFlags();
       },
       true},
      {"a selection", [] { Key(plat::Key::kLeft, plat::Modifier::kShift); }, true},
  };
  const std::string defaultFont = core::SchoolDetails.fonts[core::school_font::reportf].spec;
  const auto startAgain = [&](const std::string& text) {
    layouts::WaitForDrawingThreads();
    Report(text);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::Settings = core::PersonalSettings{};
    loadReportFont(defaultFont.c_str());
    plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1400, 900);
    plat::test::Pump(20);
    HandleMainWindowSize();
    startAgain(kLongText);
    mainwindow_test::ClickAfterText(Box());
    DrawBoxes();
    const std::uint64_t partsBefore = layouts::PartBoxDrawings();
    c.change();
    DrawBoxes();
    if (c.wholeBox) EXPECT_EQ(layouts::PartBoxDrawings() == partsBefore, *c.wholeBox);
    if (!c.comparedAfresh) continue;

    // The canvas shows what a drawing of the same box from scratch shows.
    const std::vector<std::uint8_t> shown = CanvasPixels(Box());
    const auto shownLines = LineOfEachCharacter(Box());
    const std::string text = Box().text;
    const std::int32_t caret = Box().caret;
    const std::int32_t start = Box().selection_start;
    const std::int32_t end = Box().selection_end;
    startAgain(text);
    Place(caret);
    Box().selection_start = start;
    Box().selection_end = end;
    DrawBoxes();
    EXPECT_EQ(LineOfEachCharacter(Box()), shownLines);
    EXPECT_TRUE(CanvasPixels(Box()) == shown) << "the canvas differs from one drawn from scratch";
  }
  loadReportFont(defaultFont.c_str());
}

// ---------------------------------------------------------------------------
// Where a click and a drag put the caret: at the character drawn under the
// pointer, at every zoom and window width, in styled, coloured, placeholder
// and misspelt words. The witness is the program's own drawing: the caret
// placed at each position is drawn on the box's canvas and found in its
// pixels. Up and Down keep the column of their first press.

class CaretPlacement : public ReportEditorEvents {
 protected:
  void SetUp() override {
    ReportEditorEvents::SetUp();
    // Every word of the lines below but "recieve" is spelt right.
    writing::ResetSpellingState();
    writing::PrepareDictionaryThread(mainwindow_test::DictionaryBlock(
        {"pat", "has", "worked", "hard", "this", "term", "and", "he", "reads", "with", "growing", "confidence",
         "homework", "is", "always", "neat", "careful", "will", "praise", "for", "it", "next", "aim", "to",
         "write", "at", "greater", "length", "the", "his", "work", "in", "class", "home", "care", "every", "week",
         "of"}));
    ASSERT_TRUE(writing::DictionaryReady());
  }
  void TearDown() override {
    writing::ResetSpellingState();
    ReportEditorEvents::TearDown();
  }

  // The pixels of rows top to bottom of the box's canvas, with the caret at
  // a position (none: the box inactive, no caret drawn).
  static std::vector<std::uint8_t> Drawn(std::int32_t caret, int top, int bottom) {
    WriterBox& box = Box();
    box.active = caret >= 0 ? 1 : 0;
    ActiveWriterBoxId = caret >= 0 ? box.id.value() : 0;
    box.caret = box.selection_start = box.selection_end = std::max(caret, 0);
    box.drawn = 0;
    DrawBoxes();
    const int image = plat::GrabCanvasImage(box.canvas, plat::kNewImage, 0, top, box.canvas_width, bottom - top);
    EXPECT_NE(image, plat::kNoImage);
    if (image == plat::kNoImage) return {};
    std::vector<std::uint8_t> pixels = plat::ReadImagePixels(image);
    plat::FreeImage(image);
    return pixels;
  }

  // Where the caret at a position is drawn: the middle of the columns where
  // the box's canvas differs from its drawing without a caret (`without`,
  // the whole canvas), in the text area; -1 when it is not found.
  static double CaretDrawnAt(std::int32_t caret, const std::vector<std::uint8_t>& without, int* row) {
    const WriterBox& box = Box();
    // Only the rows of the caret's line, as its characters' areas give them.
    int top = box.canvas_height, bottom = 0;
    for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList)
      if (cell.character_position == caret) {
        top = std::min(top, static_cast<int>(cell.y1 * box.scale) - 2);
        bottom = std::max(bottom, static_cast<int>(cell.y2 * box.scale) + 2);
      }
    top = std::max(top, 0);
    bottom = std::min(bottom, box.canvas_height);
    if (bottom <= top) return -1;
    const std::vector<std::uint8_t> with = Drawn(caret, top, bottom);
    const int w = box.canvas_width;
    if (with.size() != std::size_t(w) * std::size_t(bottom - top) * 4) return -1;
    // The margins hold the box's controls.
    const int from = static_cast<int>(core::SchoolDetails.left * box.scale);
    const int to = std::min(w, static_cast<int>((writing::PageWidth - core::SchoolDetails.right) * box.scale));
    int left = -1, right = -1, lowest = -1, highest = -1;
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* a = with.data() + std::size_t(y - top) * std::size_t(w) * 4;
      const std::uint8_t* b = without.data() + std::size_t(y) * std::size_t(w) * 4;
      for (int x = from; x < to; ++x) {
        if (a[4 * x] == b[4 * x] && a[4 * x + 1] == b[4 * x + 1] && a[4 * x + 2] == b[4 * x + 2]) continue;
        if (left < 0 || x < left) left = x;
        right = std::max(right, x);
        if (highest < 0) highest = y;
        lowest = y;
      }
    }
    if (left < 0) return -1;
    *row = (highest + lowest) / 2;
    return (left + right + 1) / 2.0;
  }

  // The top of the line a caret position is drawn on.
  static int LineOf(std::int32_t position) {
    int top = -1;
    for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList)
      if (cell.character_position == position && (top < 0 || !cell.character.empty())) top = cell.y1;
    return top;
  }

};

// Lines with a placeholder, a bold and an italic word, two colours, a word
// marked as misspelt and a tab, long enough to wrap.
constexpr const char* kStyledText =
    "[forename] has worked hard this term and [he/she] reads with growing [b]confidence[/b]. Homework is "
    "always [i]neat[/i] and [red]careful[/red], and [=he/she] will recieve praise for it. Next term the aim "
    "is to [blue]write at greater length[/blue] in his work in class.";

// The positions of the first, a middle and the last character of every word
// of the text shown (tags hidden): a press there must put the caret before
// that character.
std::vector<std::int32_t> WordPositions(const std::u32string& text) {
  std::vector<std::int32_t> positions;
  std::int32_t start = -1;
  bool inTag = false;
  for (std::int32_t p = 0; p <= static_cast<std::int32_t>(text.size()); ++p) {
    const char32_t c = p < static_cast<std::int32_t>(text.size()) ? text[std::size_t(p)] : U' ';
    if (c == U'[') inTag = true;
    const bool letter = !inTag && c != U' ' && c != U'.' && c != U',' && c != U'\n' && c != U']';
    if (c == U']') inTag = false;
    if (letter && start < 0) start = p;
    if (!letter && start >= 0) {
      const std::int32_t last = p - 1;
      positions.push_back(start);
      if (last - start >= 2) positions.push_back((start + last) / 2);
      if (last > start) positions.push_back(last);
      start = -1;
    }
  }
  return positions;
}

// Every zoom of View > Zoom, the window at two widths as the desktop sizes
// it with the report shown: a press a third of the way into a character
// drawn puts the caret before it, as the caret is then drawn there, and a
// drag from one such press to another selects what lies between.
TEST_F(CaretPlacement, APressPutsTheCaretAtTheCharacterDrawnUnderThePointer) {
  Report(kStyledText);
  DrawBoxes();
  const std::u32string text = core::ToUtf32(Box().text);
  const std::vector<std::int32_t> positions = WordPositions(text);
  std::string failed;
  int rows = 0;
  for (int width : {1200, 1600}) {
    ASSERT_TRUE(plat::test::DragWindowCorner(kMainWindow, width, 900));
    mainwindow_test::DispatchWaitingEvents();
    for (std::int32_t zoom = 0; zoom <= 8; ++zoom) {
      // The View menu's zoom, as the teacher chooses it.
      plat::PostMenuEvent(kMainWindow, kMenuZoomAuto + zoom);
      mainwindow_test::DispatchWaitingEvents();
      DrawBoxes();
      const std::string row = "width " + std::to_string(width) + ", zoom " + std::to_string(zoom) + " (scale " +
                              std::to_string(Box().scale) + "):";
      RecordBoxCells(Box());
      const std::vector<std::uint8_t> without = Drawn(-1, 0, Box().canvas_height);
      std::string missed;
      for (std::int32_t p : positions) {
        int y = 0, nextY = 0;
        RecordBoxCells(Box());
        const double here = CaretDrawnAt(p, without, &y);
        const double next = CaretDrawnAt(p + 1, without, &nextY);
        if (here < 0 || next <= here || y != nextY) continue;  // the line wraps after p
        ++rows;
        const int x = static_cast<int>(here + (next - here) / 3);
        Box().active = 0;
        ActiveWriterBoxId = 0;
        ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, MouseAction::kEnter, x, y));
        mainwindow_test::DispatchWaitingEvents();
        ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, MouseAction::kLeftDown, x, y));
        ASSERT_TRUE(plat::test::CanvasMouse(Box().canvas, MouseAction::kLeftUp, x, y));
        mainwindow_test::DispatchWaitingEvents();
        if (Box().caret != p) missed += " " + std::to_string(p) + "->" + std::to_string(Box().caret);
      }
      if (!missed.empty()) failed += "\n" + row + missed;
    }
  }
  EXPECT_EQ(failed, "") << "where a press put the caret elsewhere (position -> caret)";
  EXPECT_GT(rows, 1000);
}

// Up and Down keep the column of the first press, with and without Shift,
// as a desktop text box does: from any character of any word, a run of Up
// (or Down) presses that each went to another line is undone by as many
// Down (or Up) presses, the caret back where it was and, with Shift,
// nothing left selected, so that the next character typed replaces nothing.
// The lines are of different lengths, with styles, a placeholder and a
// hard line break; the caret passes the end of a short line on its way.
// (No word of the text is one that the word conversion before a caret move
// turns into a placeholder.)
TEST_F(CaretPlacement, UpAndDownComeBackToTheColumnOfTheFirstPress) {
  const std::string text =
      "Pat has worked hard this term and [he/she] reads with growing confidence, always neat.\nIt is [b]neat[/b].\n"
      "Next term the aim is to write at greater length in the work in [red]class[/red] and at home, with care "
      "and with confidence, every week of the term.";
  struct Run {
    const char* name;
    int first, then;  // the keys: `count` of the first, then as many of the other
    int count;
    int modifiers;
  };
  const Run runs[] = {
      {"Up, Down", plat::Key::kUp, plat::Key::kDown, 1, 0},
      {"Down, Up", plat::Key::kDown, plat::Key::kUp, 1, 0},
      {"Up x2, Down x2", plat::Key::kUp, plat::Key::kDown, 2, 0},
      {"Down x3, Up x3", plat::Key::kDown, plat::Key::kUp, 3, 0},
      {"Shift+Up, Shift+Down", plat::Key::kUp, plat::Key::kDown, 1, plat::Modifier::kShift},
      {"Shift+Down, Shift+Up", plat::Key::kDown, plat::Key::kUp, 1, plat::Modifier::kShift},
      {"Shift+Up x2, Shift+Down x2", plat::Key::kUp, plat::Key::kDown, 2, plat::Modifier::kShift},
  };
  std::string failed;
  int played = 0;
  for (std::int32_t zoom : {0, 3}) {
    core::Settings.RenderScaleSetting = zoom;
    layouts::WaitForDrawingThreads();
    writing::WriterBoxList.Clear();
    Report(text);
    DrawBoxes();
    for (const Run& run : runs) {
      for (std::int32_t p : WordPositions(core::ToUtf32(Box().text))) {
        Place(p);
        bool moved = true;  // each press of the first key went to another line
        for (int i = 0; i < run.count && moved; ++i) {
          const int line = LineOf(Box().caret);
          Key(run.first, run.modifiers);
          RecordBoxCells(Box());
          moved = LineOf(Box().caret) != line;
        }
        if (!moved) continue;
        for (int i = 0; i < run.count; ++i) Key(run.then, run.modifiers);
        ++played;
        const WriterBox& box = Box();
        if (box.caret != p || box.selection_start != box.selection_end)
          failed += "\nzoom " + std::to_string(zoom) + ", " + run.name + " from " + std::to_string(p) + ": caret " +
                    std::to_string(box.caret) + ", selected " + std::to_string(box.selection_start) + ".." +
                    std::to_string(box.selection_end);
      }
    }
  }
  EXPECT_EQ(failed, "");
  EXPECT_GT(played, 100);
}

}  // namespace
