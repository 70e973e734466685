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

// The title: program, " - ", the edition, " Edition (release ", the release,
// ")", " - Logged in as " and the user, and " (OFFLINE MODE)" when offline.
std::string MakeMainWindowTitle(std::string_view programTitle, std::string_view programVersion,
                                std::string_view username, bool offline);
inline std::string MainWindowTitle;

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

// 1 while writer boxes are drawn for the editor on screen.
inline std::int32_t EditorScreenMode = 0;

}  // namespace mainwindow
