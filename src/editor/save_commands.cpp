// The commands that save, refresh, step through the students of the list and
// quit, and the Save list's Delete. Group writing blocks saving, refreshing
// and changing student: its one text must first be finished or abandoned.

#include "editor/save_commands.h"

#include <algorithm>
#include <string>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/number_text.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "files/pending_saves.h"
#include "kit/message_window.h"
#include "kit/save_list_window.h"
#include "kit/window_utils.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/menus.h"
#include "mainwindow/startup_state.h"
#include "platform/event.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "server/list_downloads.h"
#include "writing/student_document.h"

namespace mainwindow {

using namespace ids;

namespace {

constexpr std::int64_t kRefreshPause = 5 * 60;  // seconds between two refreshes
constexpr std::int32_t kAnswerYes = 6;

bool BlockedByGroupWriting(std::string_view what) {
  if (core::GroupWritingMode == 0) return false;
  core::ShowWarningMessage("Tandemloom restriction:\x1bYou cannot " + std::string(what) + " in Tandemloom.");
  return true;
}

void QueueChanges() {
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
}

void SaveCommand() {
  if (BlockedByGroupWriting("save whilst")) return;
  if (Services().saveParagraphsToServer) Services().saveParagraphsToServer(true);
  core::UpdateStudentStatuses(-1);
  if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(-1);
}

void RefreshCommand() {
  if (BlockedByGroupWriting("refresh data whilst")) return;
  const std::int64_t remaining = NextRefreshTime - core::NowDateValue();
  if (remaining > 0) {
    core::ShowClickOkMessage("Refreshing too soon!\x1bYou have to wait for " +
                                 core::FormatDuration(static_cast<std::int32_t>(remaining), "", true) +
                                 " before you can refresh again.",
                             kImageClock);
    return;
  }
  QueueChanges();
  NextRefreshTime = core::NowDateValue() + kRefreshPause;
  server::RefreshAllLists();
}

// The index of the current student in StudentArray, -1 when not listed.
int CurrentStudentIndex() {
  for (int i = 0; i < core::StudentArrayCount && i < core::StudentArraySize; ++i)
    if (core::StudentArray[static_cast<std::size_t>(i)].id == core::CurrentStudentId) return i;
  return -1;
}

void StepStudent(int step) {
  if (BlockedByGroupWriting("change [student]s")) return;
  const int count = std::min(core::StudentArrayCount, core::StudentArrayLimit);
  if (count <= 1) return;
  QueueChanges();
  int index = CurrentStudentIndex();
  // A student no longer listed: Next starts at the first, Previous at the last.
  if (index < 0) index = step > 0 ? 0 : count - 1;
  else index = (index + step + count) % count;
  core::CurrentStudentId = core::StudentArray[static_cast<std::size_t>(index)].id;
  const std::int32_t shown = writing::LoadStudentDocument(core::LoginUsername, core::LoginPassword, 0, 1);
  if (Services().drawStudentManagerList) Services().drawStudentManagerList(shown);
  if (Services().drawAssessmentGrid) Services().drawAssessmentGrid(shown);
}

void ExitWithoutSavingCommand() {
  if (core::AskYesNo("Exit without saving?\x1b"
                     "Are you sure you want to exit without saving any edited report text?\r\r"
                     "(This will lose any report text changes since you last saved)",
                     0, core::MessageFlags::kQuestion) != kAnswerYes)
    return;
  // The shutdown keeps the unsent texts from before this run and drops
  // only this run's changes.
  QuitRequested = 1;
  ExitWithoutSaving = 1;
}

void ShowSaveListMenu() {
  if (plat::IsMenu(kSaveListMenu)) plat::FreeMenu(kSaveListMenu);
  if (plat::CreatePopupMenu(kSaveListMenu) < 0) return;
  plat::AddMenuItem(kMenuDeleteSaveListItems, "Delete");
  plat::ShowPopupMenu(kSaveListMenu, core::ids::kSaveListWindow);
}

}  // namespace

void DeleteSelectedSaveListItems() {
  const int list = core::ids::kSaveListList;
  if (core::CountListItemsInState(list) == 0) return;
  if (!core::ConfirmAction("want to delete the selected items (no undo)")) return;
  // Rows stand in queue order, so a row's position is its entry's place.
  const int rows = plat::CountGadgetItems(list);
  for (int row = rows - 1; row >= 0; --row) {
    if ((plat::GetGadgetItemState(list, row) & plat::ItemState::kSelected) == 0) continue;
    plat::RemoveGadgetItem(list, row);
    if (static_cast<std::size_t>(row) < core::PendingSaveList.size())
      core::PendingSaveList.Remove(static_cast<std::size_t>(row));
  }
  core::StorePendingSaves();
  core::FillPendingUploadList();
}

void ConnectSaveCommands() {
  SetMenuHandler(kMenuSave, SaveCommand);
  SetMenuHandler(kMenuRefreshSettings, RefreshCommand);
  SetMenuHandler(kMenuPreviousStudent, [] { StepStudent(-1); });
  SetMenuHandler(kMenuNextStudent, [] { StepStudent(+1); });
  SetMenuHandler(kMenuExitWithoutSaving, ExitWithoutSavingCommand);
  SetMenuHandler(kMenuDeleteSaveListItems, DeleteSelectedSaveListItems);
  SetGadgetHandler(core::ids::kSaveListList, [] {
    if (CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kRightClick)) ShowSaveListMenu();
  });
}

}  // namespace mainwindow
