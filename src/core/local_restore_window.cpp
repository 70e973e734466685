/*
 * Builds and shows the tool window that lists the local backups as a tree, and turns the selected
 * row into a restore choice. The window is made hidden on first use; later calls reuse it, refill
 * the tree and show it again. Filling stores an entry number as the data of each row, and choosing
 * reads that number back, so the two must agree on its meaning. LocalRestoreOwner keeps the owner
 * from one call to the next.
 */
#include "core/local_restore_window.h"

#include "core/ids.h"
#include "core/image_button.h"
#include "core/program_values.h"
#include "core/window_banner.h"
#include "core/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 600;
constexpr int kButtonBarHeight = 33;

// The owner given last, 0 until there is one; a call to OpenLocalRestoreWindow with owner 0 falls
// back to it.
int LocalRestoreOwner = 0;

// Gives no result: when the window cannot be opened it returns early, and the caller finds out
// with plat::IsWindow. The window stays hidden so that it is not seen before its tree is filled.
void BuildLocalRestoreWindow(int owner) {
  plat::GadgetListScope keep;
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         plat::WindowFlag::kSizeBox | plat::WindowFlag::kToolWindow |
                         (plat::IsWindow(owner) ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(ids::kLocalRestoreWindow, 0, 0, kWidth, kHeight, ProgramTitle, flags,
                       plat::IsWindow(owner) ? owner : plat::kNoOwner) < 0)
    return;
  // The bar takes the bottom strip, from 600 - 33 = 567 down. The buttons made before
  // CloseGadgetList belong to it, so their positions count from its corner: the second starts at 4
  // + 90 + 4 = 98.
  const int bar = plat::ContainerGadget(plat::kAnyNumber, 0, kHeight - kButtonBarHeight, kWidth, kButtonBarHeight);
  plat::OpenGadgetList(bar);
  CreateImageButton(ids::kLocalRestoreHelpButton, 4, 4, 90, 25, "Help");
  CreateImageButton(ids::kLocalRestoreButton, 98, 4, 90, 25, "Restore", kPushButton, ids::kImageRefresh);
  plat::CloseGadgetList();
  // The painter is given just the window's number, so the caption, icon and bar have to be in the
  // table before it is called.
  WindowBannerEntry& banner = WindowBannerTable[ids::kLocalRestoreWindow];
  banner.caption = "Local restore information";
  banner.icon = ids::kImageBackup;
  banner.buttonBar = bar;
  PaintWindowBanner(ids::kLocalRestoreWindow);

  plat::TreeGadget(ids::kLocalRestoreTree, 0, kDefaultBannerHeight, kWidth,
                   kHeight - kDefaultBannerHeight - kButtonBarHeight,
                   plat::GadgetFlag::kLines | plat::GadgetFlag::kExpandButtons | plat::GadgetFlag::kAlwaysShowSelection);
}

}  // namespace

void FillLocalBackupsTree() {
  // Without the window there is no tree, and the call does nothing.
  if (!plat::IsGadget(ids::kLocalRestoreTree)) return;
  const std::vector<LocalBackupTreeRow> rows = BuildLocalBackupsTree();
  plat::ClearGadgetItems(ids::kLocalRestoreTree);
  for (const LocalBackupTreeRow& row : rows) {
    const int item = plat::AddGadgetItem(ids::kLocalRestoreTree, -1, row.text, -1, row.level);
    plat::SetGadgetItemColour(ids::kLocalRestoreTree, item, plat::ColourKind::kFront,
                              plat::RgbColour(row.red, row.green, row.blue));
    // The entry travels with the row because a row's position in the tree need not equal its entry
    // number.
    plat::SetGadgetItemData(ids::kLocalRestoreTree, item, row.entry);
  }
  plat::ExpandAllGadgetItems(ids::kLocalRestoreTree);
}

void OpenLocalRestoreWindow(int owner) {
  if (owner == 0) owner = LocalRestoreOwner;
  if (plat::IsWindow(ids::kLocalRestoreWindow)) {
    // An open window is handed to another owner only when the owner really changes.
    if (owner != LocalRestoreOwner) {
      SetWindowOwner(ids::kLocalRestoreWindow, owner);
      LocalRestoreOwner = owner;
    }
  } else {
    LocalRestoreOwner = owner;
    BuildLocalRestoreWindow(owner);
    // After a failed build there is nothing to fill or show.
    if (!plat::IsWindow(ids::kLocalRestoreWindow)) return;
  }
  plat::SetWindowData(ids::kLocalRestoreWindow, owner);
  // Filled before it is shown, on reuse as well, so the list is current each time the window is
  // opened.
  FillLocalBackupsTree();
  plat::HideWindow(ids::kLocalRestoreWindow, false);
}

BackupRestoreChoice ChooseSelectedBackupToRestore() {
  // A missing tree counts as no selection: any negative row asks for a choice with std::nullopt
  // instead of an entry.
  const int row = plat::IsGadget(ids::kLocalRestoreTree) ? plat::GetGadgetState(ids::kLocalRestoreTree) : -1;
  if (row < 0) return ChooseBackupToRestore(std::nullopt);
  return ChooseBackupToRestore(static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kLocalRestoreTree, row)));
}

}  // namespace core
