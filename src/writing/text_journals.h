#pragma once
// Undo and redo of report texts: two lists of snapshots of a box's text and
// caret, kept per student and subject, newest by sort key first, and
// carried between runs in the journals "undo.txt" and "redo.txt" of the
// account folder.
//
// A journal is a preference file that tells, before its first group, how
// many snapshots it holds ("snapshots = n"), then has one group per snapshot
// ("1", "2", ... n) holding the keys time, elapsed, report, student, subject,
// text (the plain EncodedServerValue form) and cursor, in that order.
// Readers take every group whatever its name, in file order; a missing
// number other than the cursor reads as 0. A group without its text or its
// cursor (the last key written: the file was cut inside that group), with a
// text that does not decode, or with a number that is none or does not fit
// its field is damaged: it is left out, and the loaders report how many
// were. The count tells a journal cut between two groups from a whole one:
// the groups after the last one found (by its number), and a last group
// whose last line was cut before its line end, are damaged too. A journal of
// an earlier version, without the count, is read as it was written.
// Journals are written atomically, so a failed write leaves the previous
// journal whole.
//
// Window thread only.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace writing {

struct TextSnapshot {
  std::int64_t time = 0;     // core::DateValue when it was made
  std::int64_t elapsed = 0;  // the millisecond counter then (orders snapshots within a second)
  std::int32_t report = 0;
  std::int32_t student = 0;
  std::int32_t subject = 0;
  std::string text;
  std::int32_t cursor = 0;
  std::string sortKey;  // time as "%yyyy%mm%dd%hh%ii%ss" "." elapsed in 8 hex digits; rebuilt on loading
};

// The sort key of a snapshot made at `time` with the counter at `elapsed`.
std::string SnapshotSortKey(std::int64_t time, std::int64_t elapsed);

inline constexpr std::size_t SnapshotLimit = 2000;
// The most snapshots a journal gives, its newest: a list holds SnapshotLimit
// snapshots and the one pushed after trimming to them.
inline constexpr std::size_t JournalSnapshotLimit = SnapshotLimit + 1;

// One list of snapshots. `sorted` is false after loading, until the first
// push or take puts the list in sort-key order (oldest first).
struct SnapshotList {
  std::deque<TextSnapshot> entries;
  bool sorted = true;
};
inline SnapshotList UndoList;
inline SnapshotList RedoList;

// Records a box's text before a change: nothing is added when the newest
// snapshot of that box in the current report period holds the same text.
// A list over SnapshotLimit first loses its oldest snapshots. clearRedo
// drops the redo snapshots of that box in the current report period.
void PushUndoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text, std::int32_t cursor,
                      bool clearRedo);
void PushRedoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text, std::int32_t cursor);

// Undo and Redo of a box: the newest snapshot of the student's subject in
// the current report period is taken off its list after the box's present
// text and caret were pushed onto the other list. nullopt when there is
// none (nothing is pushed then).
std::optional<TextSnapshot> TakeUndoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text,
                                             std::int32_t cursor);
std::optional<TextSnapshot> TakeRedoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text,
                                             std::int32_t cursor);

// The bytes of a journal holding the list's snapshots in list order, and
// the whole snapshots a journal's bytes hold: in file order, or, when it
// holds more than JournalSnapshotLimit, the newest of them in sort-key order.
// `damaged`, when given, receives the number of damaged groups left out.
std::string JournalText(const SnapshotList& list);
std::deque<TextSnapshot> ReadJournalText(std::string_view bytes, std::size_t* damaged = nullptr);

// The most bytes of a journal read: far more than a full list takes (2,001
// snapshots of 8 KiB). Of a longer journal only its part before the first
// group and its last JournalBytesRead bytes are read, which hold its newest
// snapshots, and the loader says so.
inline constexpr std::size_t JournalBytesRead = std::size_t{16} << 20;

std::filesystem::path UndoJournalPath();  // AccountFolder + "undo.txt"
std::filesystem::path RedoJournalPath();  // AccountFolder + "redo.txt"

// Loads a journal into its list: a missing or empty journal leaves the list
// as it is; otherwise the list holds what the journal holds. Damaged
// snapshots are reported (core::ReportFileFailure).
void LoadUndoJournal();
void LoadRedoJournal();
// Writes a list to its journal; a failed write is reported and leaves the
// previous journal in place.
bool WriteUndoJournal();
bool WriteRedoJournal();

}  // namespace writing
