#pragma once
// The offline paragraph cache: one small ini-style file per paragraph of
// ParagraphMap, OfflineDataFolder + report id + student id + paragraph id +
// ".txt", which offline mode reads back instead of downloading the document.

#include <cstdint>
#include <functional>

namespace core {

// Shows the cache writer's progress (0 to 99) on field 0 of a status bar and
// takes one window event with a wait of at most 1 ms. Installed by the window
// side; without it no progress is shown.
using StatusBarProgressHandler = std::function<void(std::int32_t status_bar, std::int32_t value)>;
inline StatusBarProgressHandler ShowStatusBarProgress;

// Writes the file of every paragraph whose `cached` flag is 0 and sets the
// flag once its file is written. An existing file is updated: keys it holds
// keep their places and keys unknown here survive. A paragraph whose file
// cannot be written stays uncached (so it is written again next time) and the
// failure is reported once per run of this operation. `status_bar` is the
// status bar that shows the progress, 0 for none. Gives the progress counter,
// which counts down from 99 by one per file written.
std::int32_t SaveOfflineParagraphCache(std::int32_t status_bar = 0);

}  // namespace core
