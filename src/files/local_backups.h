#pragma once
// Local restore copies of report texts: before a changed text is sent, a copy
// is kept in BackupsFolder + report id + student id + subject id + "." + a
// three-digit number, "000" the newest to "020" the oldest, so that a teacher
// can go back to an earlier version without the server. Each copy is an
// ini-style file without groups: id, report, student, subject, state,
// assessment, assesstext, words, text, grade, scaler (texts in the plain
// EncodedServerValue form).
//
// This is the data side of the Local restore window (window 48) and of the
// editor's "Local restore" sub-menu; the window side shows what it builds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/records.h"

namespace core {

inline constexpr int LocalBackupCopies = 21;  // "000" to "020"

// The newest-first copy of a pending change, written by the paragraph saving
// step for every change with save state 0: a new copy is made only when the
// newest copy cannot be read or differs in text, grade, state, assessment,
// scaler or assessment text. Making one writes it first, then moves each
// copy one number up ("020" drops out) and puts the new one in as "000", so a
// failed write leaves the copies as they were. False, after reporting the
// failure, when the copy could not be made.
bool WriteLocalBackup(const PendingSaveRecord& change);

// One copy of a writer box's subject.
struct ItemBackupRecord {
  DateValue date = 0;      // the file's modification date
  std::string extension;   // "000" to "020"
  std::filesystem::path path;
};
inline std::vector<ItemBackupRecord> ItemBackupList;

// The subject whose copies ListItemBackups lists when called without one.
inline std::int32_t BackupSubjectId = 0;

// Fills ItemBackupList with the copies of the subject of the current student
// in the current report period, newest ("000") first.
void ListItemBackups(std::int32_t subject_id = BackupSubjectId);

// The rows of the Local restore window's tree, in order: report periods
// (level 0, green), students (level 1, green), subjects (level 2, dark blue)
// and copies (level 3, the copy's age and size; `entry` is its index in
// LocalBackupEntryList, the row's item data). -1 for rows without a copy.
struct LocalBackupTreeRow {
  int level = 0;
  std::string text;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int32_t entry = -1;
};

// One text per copy shown: report folder name "|" student folder name "|"
// subject id text "|" the copy's full path.
inline std::vector<std::string> LocalBackupEntryList;

// Rebuilds LocalBackupEntryList and gives the tree's rows; a missing
// BackupsFolder gives no rows.
std::vector<LocalBackupTreeRow> BuildLocalBackupsTree();

// What restoring a copy puts into the writer box of its subject.
struct LocalBackupCopy {
  std::int32_t subject_id = 0;
  std::string text;
  std::string grade;
  std::string assesstext;
  std::int32_t state = 0;
  std::int32_t assessment = 0;
  std::int32_t words = 0;
};

// Checks the tree row chosen for a restore and reads its copy. `item_data` is
// the row's item data (nullopt when no row is selected). Gives the copy, or
// the warning to show instead ("You must first select an item to restore.",
// "Select an actual date to restore.", the report period and student checks,
// "Unable to load backup.  File corrupted?").
struct BackupRestoreChoice {
  std::optional<LocalBackupCopy> copy;
  std::string warning;
};
BackupRestoreChoice ChooseBackupToRestore(std::optional<std::int32_t> item_data);

// Reads the copy a local backup file holds (its subject left 0); nullopt
// when the file cannot be read or a text in it does not decode.
std::optional<LocalBackupCopy> ReadLocalBackupCopy(const std::filesystem::path& path);

}  // namespace core
