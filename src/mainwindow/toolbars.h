#pragma once
// The main window's three toolbars drawn on canvases: the main toolbar
// (canvas 4, icons with captions), the student toolbar (canvas 8) and the
// report editor toolbar (canvas 19), both icons only. A click posts a menu
// event to the main window or opens a pop-up menu under the button.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/menus.h"
#include "platform/event.h"

namespace mainwindow {

struct ToolbarButton {
  std::int32_t shown = 1;
  std::int32_t image = 0;  // icon list place (low 12 bits)
  std::int32_t iconX = 0, iconY = 0, iconSize = 0;
  std::int32_t paintedBack = 0;
  std::int32_t greyed = 0;
  std::int32_t cacheSource = 0;
  std::int32_t cacheImage = 0;  // scaled copy of the icon (0 none), owned by the button
  std::int32_t cacheSize = 0;
  std::int32_t command = -1;  // -1 nothing, below 4096 a pop-up menu, 4096 + n menu event n
  std::string name;
  std::int32_t textColour = 0;
  std::int32_t backColour = 0;
  std::int32_t left = 0, right = 0;
  std::string tooltip;
  // Why the button is greyed, when it says so: its tip while greyed, and
  // told by a click on it. Empty: the usual tip, and a click does nothing.
  std::string greyedReason;
};

// One toolbar: its buttons and what its last paint and tooltip were.
struct Toolbar {
  int canvas = 0;
  bool captions = false;  // the main toolbar draws captions under the icons
  std::vector<ToolbarButton> buttons;
  int lastWidth = -1, lastHeight = -1, lastHovered = 0;
  std::string lastTooltip;
  int pressed = 0;  // the button the left button went down on (1-based), 0 none
};

inline Toolbar MainToolbarButtons{4, true, {}, -1, -1, 0, {}};
inline Toolbar StudentToolbarButtons{8, false, {}, -1, -1, 0, {}};
inline Toolbar EditorToolbarButtons{19, false, {}, -1, -1, 0, {}};

// Cleared while pages are drawn for printing, preview, PDF or e-mail.
inline bool ScreenDrawingNormal = true;

// The program's version texts: the Update button shows when the latest is greater.
struct VersionTexts {
  std::string program;
  std::string latest;
};

// True when the latest version text is greater than the program's, compared
// character by character by their codes.
bool NewerVersionWaiting(const VersionTexts& versions);

void AddToolbarButton(Toolbar& bar, int image, std::string_view name, int command, std::string_view tooltip,
                      int textColour, int backColour);
void AddMainToolbarButton(int image, std::string_view name, int command, std::string_view tooltip,
                          int textColour, int backColour);
void AddStudentToolbarButton(int image, std::string_view name, int command, std::string_view tooltip,
                             int textColour, int backColour);
void AddEditorToolbarButton(int image, std::string_view name, int command, std::string_view tooltip,
                            int textColour, int backColour);

void BuildMainToolbar(const MenuConditions& conditions, const VersionTexts& versions);
void BuildStudentToolbar();
void SetEditorToolbarTips(const MenuConditions& conditions);
// Frees the cached icons and empties the three lists.
void ClearToolbars();

// hovered: 1-based button number (0 none, negative: the last paint's);
// force draws even when nothing changed.
int PaintToolbar(Toolbar& bar, int hovered, bool force);
int PaintMainToolbar(int hovered, bool force);
int PaintStudentToolbar(int hovered, bool force);
int PaintEditorToolbar(int hovered, bool force);

void SetToolbarButton(Toolbar& bar, std::string_view name, int image, int greyed);
void SetMainToolbarButton(std::string_view name, int image, int greyed);
void SetStudentToolbarButton(std::string_view name, int image, int greyed);
void SetEditorToolbarButton(std::string_view name, int image, int greyed);
void SetMainToolbarButtonState(std::string_view name, int shown);
// Sets the reason a main toolbar button gives while it is greyed ("" none).
void SetMainToolbarGreyedReason(std::string_view name, std::string_view reason);
// Greys (1) or restores (0) the buttons group writing does not allow.
void SetToolbarButtonsEnabled(int greyed);

int StudentToolbarTipX(std::string_view name);
int StudentToolbarTipY();
int EditorToolbarTipX(std::string_view name);
int EditorToolbarTipY();

// The toolbar whose canvas this is, or nullptr.
Toolbar* ToolbarOfCanvas(int canvas);
// The 1-based number of the button at x (strictly inside), 0 when none.
int ToolbarButtonAt(const Toolbar& bar, int x);

// What a click on a toolbar did.
struct ToolbarAction {
  int menuEvent = -1;  // the menu event posted to window 7, -1 none
  int popupMenu = -1;  // the pop-up menu shown, -1 none
  int popupX = 0, popupY = 0;  // its top-left corner, screen coordinates
};
// Handles a gadget event of canvas 4, 8 or 19 (leave, move, left click). The
// toolbars never take the keyboard focus: after a click on a button the keys
// still go to the report box, list or field that had them.
ToolbarAction HandleToolbarEvent(const plat::Event& event);

// The largest size the main toolbar was painted at after a splitter event.
inline int ToolbarPaintedWidth = 0;
inline int ToolbarPaintedHeight = 0;
// Any event of splitter 2: canvas 4 takes the size of container 3 and is
// painted again when it grew beyond the largest size so far.
void HandleToolbarAreaResize();

}  // namespace mainwindow
