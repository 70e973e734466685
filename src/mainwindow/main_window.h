#pragma once
// Building the main window (window 7): the gadget tree of containers and
// splitters with the toolbars, the student panel, the report editor area and
// the statement panels, then the toolbars and pop-up menus.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/program_values.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"

namespace mainwindow {

// The values the main window is built from.
struct MainWindowSetup {
  std::string programTitle;
  std::string programVersion;  // e.g. "2024.3.1": edition "2024", release "3.1"
  std::string latestVersion;   // the server's latest version (Update button)
  std::string loginUsername;
  std::string userGroups;  // CurrentUserGroups: "|"-separated groups, each "name,..."
  MenuConditions conditions;
};

// The services of other parts of the program the construction calls.
struct MainWindowServices {
  // Creates an image button (toggle: a toggle button; icon 0 picks one from
  // the caption; pressedCaption: the pressed face's caption). Without it the
  // window gets plain buttons.
  std::function<int(int gadget, int x, int y, int w, int h, std::string_view caption, bool toggle, int icon,
                    std::string_view pressedCaption)>
      imageButton;
  // Step 3: pending saves, current report period, form combos, student panel
  // layout and the student working array.
  std::function<void()> prepareStudentPanel;
  // Step 6: the layouts of the statement search panel and the statement panel.
  std::function<void()> layoutStatementPanels;
  // Event procedures of the student list's and the statements list's scroll bars.
  std::function<void(const plat::Event&)> studentListScrolled;
  std::function<void(const plat::Event&)> statementListScrolled;
};

// The services the program's main window is built with (set by WireProgram).
MainWindowServices& MainWindowHooks();

// The title: program, " - ", the edition, " Edition (release ", the release,
// ")", " - Logged in as " and the user, and " (OFFLINE MODE)" when offline.
std::string MakeMainWindowTitle(std::string_view programTitle, std::string_view programVersion,
                                std::string_view username, bool offline);
using core::MainWindowTitle;

// The caption of group slot button i (0 to 9): the first comma-separated
// field of the (i + 1)-th "|"-separated group; empty when there is none.
std::string GroupSlotCaption(std::string_view userGroups, int slot);

// Opens window 7 (hidden, centred, 1020 x 700), creates its gadgets, fills
// the toolbars and builds the pop-up menus. False when the window cannot be
// opened.
bool BuildMainWindow(const MainWindowSetup& setup, const MainWindowServices& services = {});

// --- The end of start-up (after the window and its menus exist) -----------

// Status bar 0 of window 7: word count (130), empty (100), progress bar (the
// rest), auto-save text (180), connection image (30) and text (80).
void CreateMainStatusBar();

// Replaces window 7's keyboard shortcuts by the main window's table.
void AddMainWindowShortcuts();

// Splitter 2 := the toolbar strip height setting; splitter 5 := the window's
// inner height - 290; splitters 6 and 41 := 286.
void SetStartingSplitterPositions();

// Checks item 100 + HighQualityPreviewEnabled of menu 2 and item 102 +
// HighQualityPdfEnabled of menu 4, unchecking the others of each group.
void SetQualityRadioMarks();

// Timers 0 (RenderUpdateInterval), 1 (ToolbarUpdateInterval) and 2 (1 s).
void StartMainWindowTimers();

// --- Student panel and statement search panel ----------------------------

// Lays out the student panel inside container 7 (toolbar, combos beside each
// other from 564 pixels wide, else the form choice on a second row; list and
// scroll bar) and repaints the student toolbar. `redrawList` runs last.
void LayoutStudentPanel(const std::function<void()>& redrawList = {});

// Lays out the statement search panel (container 42).
void LayoutStatementSearchPanel();

// Rebuilds group buttons 21 to 30 from core::CurrentUserGroups, dropping its
// empty entries: button pressedIndex is pressed when press is 1 and left as
// it is when press is 0; the other buttons are released, unused ones hidden.
void RefreshGroupButtons(int pressedIndex, int press);
// Replaces entry index (0 to 9) of core::CurrentUserGroups; the text then
// holds ten entries, each followed by "|".
void SetGroupListEntry(int index, std::string_view entry);
// The index 0 to 9 of the first group button that is down, -1 when none.
int PressedGroupButtonIndex();

// --- Size handling and the main window's timers -----------------------------

// Size event of window 7 (and once at start-up): when the client size
// changed, splitter 2 fills the window above the status bar and keeps the
// toolbar strip's height.
void HandleMainWindowSize();

// The word count of status field 0: with the subject option, current + "/" +
// sum + " words" ("/1 word" for a sum of 1); without, the sum and " words"
// ("1 word"). Counts carry "," thousands separators.
std::string WordCountText(bool showSubjectCount, std::int32_t sum, std::int32_t current);
// Writes the word count into status field 0 when the option or a count
// differs from what was shown last.
void ShowWordCount(bool showSubjectCount, std::int32_t sum, std::int32_t current);

// One timer event of the main window (also of the modal windows' own loops):
// 0 a drawing step and the editor's scroll request, 1 the toolbar repaint
// and the custom surface zoom, 2 the slate check, the Update blink and the
// word count, 4 the next clue of the tutorial; others nothing.
void HandleMainWindowTimer(int timer);

// Keeps the clue window (52) at its offset from window 7's client origin and
// the tutorial player (53) at window 7's top right.
void PositionTutorialWindows();
inline int ClueWindowOffsetX = 0;
inline int ClueWindowOffsetY = 0;

// The word counts of status field 0 from the report's boxes: the sum over
// the report-text boxes that are not skipped, and the count of the last
// active one (0 when none).
struct WordCounts {
  std::int32_t sum = 0;
  std::int32_t current = 0;
};

// The blink of the Update button while a newer version waits (once a
// second): alternates icon 47 and the icon value of 47 with the information
// overlay. Does nothing unless a newer version waits.
void BlinkUpdateButton(const VersionTexts& versions);
inline std::int32_t UpdateBlinkPhase = 0;

}  // namespace mainwindow
