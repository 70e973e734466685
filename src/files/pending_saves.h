#pragma once
// The pending saves stack: PendingSaveList on disk between runs, as
// "istack.txt" in the account folder with the previous stack kept as
// "istack.bak". These files hold teachers' unsent report texts, so they are
// replaced atomically, a damaged "istack.txt" is never copied over the good
// "istack.bak", and the loader falls back to "istack.bak" when "istack.txt"
// is missing or damaged.
//
// The stack is an ini-style file with an empty line before every group but
// the first; groups "1", "2", ... hold one entry each, with the keys id, user,
// report, student, subject, state, assessment, assesstext, words, text,
// grade, original, ograde, scaler, oscaler, checksum, date, status, updated,
// invalid, and "sent" only for an entry with a send whose answer never came
// (texts in the plain EncodedServerValue form, "updated" as it is).
// Before the first group stands "version = 2", and the file's last line is
// "end = N C": N the number of groups, C the CRC-32 of every byte before that
// line in eight lower-case hexadecimal digits, so that a cut or damaged
// stack is told from a whole one. Readers that do not know these two keys
// pass over them. A stack of an earlier version has neither; it is taken when
// nothing stands before its first group and its last line is complete.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace core {

std::filesystem::path PendingSavesPath();        // AccountFolder + "istack.txt"
std::filesystem::path PendingSavesBackupPath();  // AccountFolder + "istack.bak"

// A stack file as its reader finds it.
struct PendingSavesFile {
  enum class State {
    kWhole,    // as written, or a complete stack of an earlier version
    kCut,      // ends early (a write cut short): `entries` holds the entries before the cut
    kDamaged,  // empty, NUL bytes, or its check fails: nothing in it is trusted
  };
  State state = State::kDamaged;
  std::vector<PendingSaveRecord> entries;
  int undecodable = 0;  // entries left out because a text of theirs did not decode
};
PendingSavesFile ReadPendingSavesFile(std::string_view bytes);

// The bytes of a stack holding `entries` as they are.
std::string PendingSavesFileText(const std::vector<const PendingSaveRecord*>& entries);

// Reads the stack into PendingSaveList (replacing it) and copies each entry's
// state, words, assessment and assessment text into the first matching
// record of ParagraphStatusList. A damaged or cut stack is reported; then
// the backup's entries are read, and a cut stack's whole entries take the
// place of the backup's entries of the same paragraphs. Without a readable
// stack or backup the list is left as it was. An entry whose texts do not
// decode is left out and the loss reported, so that a damaged text is never
// sent over the server's copy. Always gives 0.
std::int32_t LoadPendingSaves();

// Writes PendingSaveList to the stack after keeping the previous stack as
// "istack.bak" (only when it is whole): every entry with a user and a status
// below 2, an entry with status 1 (failed) being set back to 0 in the list
// itself. Gives the number of entries the stack holds; when the stack cannot
// be written the failure is reported to the user and the previous stack
// stays in place.
std::int32_t StorePendingSaves();

// The same write while a save is still going: the entries in the list keep
// their status (one at 1 is stored as 0, as above). False when the stack
// could not be written; the failure is reported only when `report` is true.
bool WritePendingSaves(bool report);

}  // namespace core
