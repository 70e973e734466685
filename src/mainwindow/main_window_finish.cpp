/*
 * Finishes start-up once the window and its menus exist: the status bar, keyboard shortcuts,
 * splitter positions, quality check marks and timers. The functions do not call each other; they
 * share only the main window's gadget numbers and core::Settings, which they read and never
 * change.
 */
#include <initializer_list>

#include "core/personal_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace mainwindow {

using namespace ids;

void CreateMainStatusBar() {
  // Without a status bar there is nothing to add fields to. The order of the widths fixes the
  // field numbers that kStatusProgress and kStatusWordCount refer to. The fixed fields take 520
  // pixels, so a bar 1020 wide leaves about 500 for progress.
  if (plat::CreateStatusBar(kMainStatusBar, kMainWindow) < 0) return;
  // The progress field takes the width the others leave.
  for (int width : {130, 100, plat::kStatusFieldRest, 180, 30, 80}) plat::AddStatusBarField(kMainStatusBar, width);
  plat::SetStatusBarProgress(kMainStatusBar, kStatusProgress, 0);
}

void AddMainWindowShortcuts() {
  using plat::Key;
  using plat::Modifier;
  struct Shortcut {
    int key, modifiers, menu;
  };
  constexpr Shortcut kShortcuts[] = {
      {'D', Modifier::kControl, kMenuEnableAdvanced}, {'L', Modifier::kControl, kMenuLegalNotice},
      {Key::kF1, 0, kMenuInstructions},               {Key::kF5, 0, kMenuRefreshAutoPageBreaks},
      {'V', Modifier::kAlt, kMenuPasteFromWord},      {'X', Modifier::kControl, kMenuCut},
      {'C', Modifier::kControl, kMenuCopy},           {'V', Modifier::kControl, kMenuSmartPaste},
      {'Z', Modifier::kControl, kMenuUndo},           {'Y', Modifier::kControl, kMenuRedo},
      {'A', Modifier::kControl, kMenuSelectAllTaken},
  };
  // Cleared first so that no earlier shortcut survives beside the table. A new editing key belongs
  // in the table and, if it counts as typing, in the list below too.
  plat::RemoveAllKeyboardShortcuts(kMainWindow);
  for (const auto& s : kShortcuts) plat::AddKeyboardShortcut(kMainWindow, s.key, s.modifiers, s.menu);
  // The editing keys are typing: pressed during a wait or under a message,
  // they are held with the keys around them and done in their turn.
  plat::SetTypingMenuItems(kMainWindow,
                           {kMenuCut, kMenuCopy, kMenuSmartPaste, kMenuPasteFromWord, kMenuUndo, kMenuRedo});
}

void SetStartingSplitterPositions() {
  plat::SetGadgetState(kToolbarSplitter, core::Settings.ToolbarHeightSetting);
  // A splitter's state is the position of its divider, so the height of the lower panels is
  // subtracted: 700 - 290 puts it at 410.
  plat::SetGadgetState(kPanelsSplitter, plat::WindowHeight(kMainWindow) - kBankPanelsHeight);
  plat::SetGadgetState(kSidesSplitter, kStudentSideWidth);
  plat::SetGadgetState(kBankSplitter, kSearchPanelWidth);
}

void SetQualityRadioMarks() {
  const auto& s = core::Settings;
  // The menu items of a group must be numbered consecutively. A setting of 1 checks the second
  // item and unchecks the first; a value outside the range leaves the whole group unchecked.
  for (int i = 0; i <= 1; ++i)
    plat::SetMenuItemChecked(kPrintMenu, kMenuPreviewQualityLow + i, i == s.HighQualityPreviewEnabled);
  for (int i = 0; i <= 2; ++i)
    plat::SetMenuItemChecked(kBackupMenu, kMenuPdfQualityLow + i, i == s.HighQualityPdfEnabled);
}

void StartMainWindowTimers() {
  // The intervals are read here once. DrawWriterBoxSteps reads RenderUpdateInterval afresh for its
  // time budget, so a changed setting reaches that budget without restarting the timer.
  plat::AddWindowTimer(kMainWindow, kRenderTimer, core::Settings.RenderUpdateInterval);
  plat::AddWindowTimer(kMainWindow, kToolbarTimer, core::Settings.ToolbarUpdateInterval);
  plat::AddWindowTimer(kMainWindow, kSecondTimer, kSecondTimerInterval);
}

}  // namespace mainwindow
