#pragma once
// The wait for files still being written into the data folders in the
// background (the offline paragraph copies, files/offline_cache.h), which
// SetServerDataFolder and SetUpAccountFolders call before the folders change.

#include <functional>

namespace core {

// Installed by the program's wiring; empty, nothing is waited for.
inline std::function<void()> FinishDataFolderWrites;

}  // namespace core
