#pragma once
// The offline paragraph cache: one small ini-style file per paragraph of
// ParagraphMap, OfflineDataFolder + report id + student id + paragraph id +
// ".txt", which offline mode reads back instead of downloading the document.
//
// The files are written by a writer of their own on a thread of its own, one
// after another in the order they were handed over, so that the window thread
// never waits for their flushes to the disk. Whatever reads, copies or removes
// them first calls FinishOfflineCopies.

#include <cstdint>
#include <functional>

namespace core {

// Shows the cache writer's progress (0 to 99) on field 0 of a status bar and
// takes one window event with a wait of at most 1 ms. Installed by the window
// side; without it no progress is shown.
using StatusBarProgressHandler = std::function<void(std::int32_t status_bar, std::int32_t value)>;
inline StatusBarProgressHandler ShowStatusBarProgress;

// Hands the file of every paragraph whose `cached` flag is 0 to the writer and
// sets the flag. An existing file is updated: keys it holds keep their places
// and keys unknown here survive; a file that already holds the same bytes is
// left as it is. Each job names its file by its full path, so a later change
// of the data folder never sends it elsewhere. A paragraph whose file cannot
// be written is marked uncached again (so it is written again next time) and
// the failure is reported on this thread, once for the files that failed
// since the last report, here or in FinishOfflineCopies. `status_bar` is the
// status bar that shows the progress, 0 for none. Gives the progress counter,
// which counts down from 99 by one per file handed over.
std::int32_t SaveOfflineParagraphCache(std::int32_t status_bar = 0);

// Waits until every file handed to the writer is written (or has failed), then
// marks the paragraphs whose files failed uncached and reports the failures.
// Call on the window thread.
void FinishOfflineCopies();

// Test hook: the writer takes no file until the next FinishOfflineCopies, as a
// slow disk would keep it busy.
void HoldOfflineCopiesForTesting();

}  // namespace core
