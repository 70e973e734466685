#pragma once
// The Local restore information window (window 48): a tree of every local
// restore copy kept in BackupsFolder, by report period, student and subject,
// each copy shown by its age and size. Built once, then hidden and shown
// again; its buttons and tree are handled by the main event loop.
//
// Window thread only.

#include "files/local_backups.h"

namespace core {

// Rebuilds the tree (gadget 745) and LocalBackupEntryList when the tree
// exists: folder rows in green, subject rows in dark blue, every copy's row
// carrying its LocalBackupEntryList index as item data (-1 for the others);
// every row expanded.
void FillLocalBackupsTree();

// Opens window 48 owned by `owner` (0: the owner of the last call), or, when
// it exists, gives it that owner; then fills the tree and shows the window.
void OpenLocalRestoreWindow(int owner);

// The checks of restoring the copy selected in the tree (ChooseBackupToRestore
// with the selected row's item data), and the copy when they pass.
BackupRestoreChoice ChooseSelectedBackupToRestore();

}  // namespace core
