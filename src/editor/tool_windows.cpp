/*
 * Wires the menu items and gadgets of two core windows to the routines that do their work. Each
 * routine first tests the reasons to refuse, shows a warning and stops if one applies, and
 * otherwise hands over to a callback in Services(). The callbacks are optional: with none set, the
 * click ends quietly.
 */
#include "editor/tool_windows.h"

#include "core/ids.h"
#include "core/records.h"
#include "kit/help_links.h"
#include "kit/local_restore_window.h"
#include "kit/message_window.h"
#include "kit/save_list_window.h"
#include "core/report_selection.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/event.h"

namespace mainwindow {

namespace {

bool DoubleClicked() {
  return CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kLeftDoubleClick);
}

void SaveFromSaveList() {
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage("Tandemloom restriction:\x1bYou cannot save whilst in Tandemloom.");
    return;
  }
  if (Services().saveParagraphsToServer) Services().saveParagraphsToServer(true);
}

}  // namespace

void RestoreItemFromBackup() {
  // An empty copy comes with the warning to show. This test runs first, so with nothing restorable
  // selected in a past period the teacher sees the selection's warning, not the period's.
  const core::BackupRestoreChoice choice = core::ChooseSelectedBackupToRestore();
  if (!choice.copy) {
    core::ShowWarningMessage(choice.warning);
    return;
  }
  // The window stays open when the teacher turns to a past period, whose
  // report is read-only (the restore itself refuses it too).
  if (!core::ShowingCurrentReportPeriod()) {
    core::ShowWarningMessage("You can only restore from the main report period (not from past reports).");
    return;
  }
  if (Services().restoreBackupCopy) Services().restoreBackupCopy(*choice.copy);
}

void ConnectToolWindows() {
  using namespace ids;
  SetMenuHandler(kMenuSaveList, [] { core::OpenSaveListWindow(kMainWindow); });
  SetMenuHandler(kMenuLocalRestore, [] { core::OpenLocalRestoreWindow(kMainWindow); });
  for (int help : {core::ids::kSaveListHelpButton, core::ids::kLocalRestoreHelpButton})
    SetGadgetHandler(help, [] {
      if (LeftClicked()) core::OpenHelpTopic("");
    });
  SetGadgetHandler(core::ids::kSaveListSaveButton, [] {
    if (LeftClicked()) SaveFromSaveList();
  });
  SetGadgetHandler(core::ids::kLocalRestoreButton, [] {
    if (LeftClicked()) RestoreItemFromBackup();
  });
  SetGadgetHandler(core::ids::kLocalRestoreTree, [] {
    // A single click on the tree has no effect here, so a row can be selected without starting a
    // restore.
    if (DoubleClicked()) RestoreItemFromBackup();
  });
}

}  // namespace mainwindow
