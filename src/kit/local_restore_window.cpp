/*
 * Runs the window that lists local backup copies in a tree and turns the selected row into a
 * restore choice. Opening goes through the shared tool window code, which is handed the callback
 * that makes the tree; the tree is then refilled and the window shown, so each opening lists the
 * backups afresh. The item data stored on each row during filling is what the restore choice later
 * reads back.
 */
#include "kit/local_restore_window.h"

#include "core/ids.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 600;

int LocalRestoreOwner = 0;

void AddLocalBackupsTree() {
  plat::TreeGadget(ids::kLocalRestoreTree, 0, kDefaultBannerHeight, kWidth,
                   kHeight - kDefaultBannerHeight - kToolWindowBarHeight,
                   plat::GadgetFlag::kLines | plat::GadgetFlag::kExpandButtons | plat::GadgetFlag::kAlwaysShowSelection);
}

}  // namespace

void FillLocalBackupsTree() {
  if (!plat::IsGadget(ids::kLocalRestoreTree)) return;
  const std::vector<LocalBackupTreeRow> rows = BuildLocalBackupsTree();
  plat::ClearGadgetItems(ids::kLocalRestoreTree);
  for (const LocalBackupTreeRow& row : rows) {
    // The row's colour and entry number are attached through the item number returned here.
    const int item = plat::AddGadgetItem(ids::kLocalRestoreTree, -1, row.text, -1, row.level);
    plat::SetGadgetItemColour(ids::kLocalRestoreTree, item, plat::ColourKind::kFront,
                              plat::RgbColour(row.red, row.green, row.blue));
    plat::SetGadgetItemData(ids::kLocalRestoreTree, item, row.entry);
  }
  // Expanding comes last because a row needs its children before it can open.
  plat::ExpandAllGadgetItems(ids::kLocalRestoreTree);
}

void OpenLocalRestoreWindow(int owner) {
  const ToolWindowLook look{ids::kLocalRestoreWindow,
                            kWidth,
                            kHeight,
                            "Local restore information",
                            ids::kImageBackup,
                            {{ids::kLocalRestoreHelpButton, "Help", 0},
                             {ids::kLocalRestoreButton, "Restore", ids::kImageRefresh}}};
  if (!OpenToolWindow(look, owner, LocalRestoreOwner, AddLocalBackupsTree)) return;
  FillLocalBackupsTree();
  plat::HideWindow(ids::kLocalRestoreWindow, false);
}

BackupRestoreChoice ChooseSelectedBackupToRestore() {
  const int row = plat::IsGadget(ids::kLocalRestoreTree) ? plat::GetGadgetState(ids::kLocalRestoreTree) : -1;
  // No tree or no selection is passed on as nullopt, whereas a folder or subject row passes its
  // stored -1.
  if (row < 0) return ChooseBackupToRestore(std::nullopt);
  return ChooseBackupToRestore(static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kLocalRestoreTree, row)));
}

}  // namespace core
