#pragma once
// The pending saves stack: PendingSaveList on disk between runs, as
// "istack.txt" in the account folder with the previous stack kept as
// "istack.bak". These files hold teachers' unsent report texts, so they are
// replaced atomically, a damaged "istack.txt" is never copied over the good
// "istack.bak", and the loader falls back to "istack.bak" when "istack.txt"
// is missing or unreadable.
//
// The stack is an ini-style file with an empty line before every group but
// the first; groups "1", "2", ... hold one entry each, with the keys id, user,
// report, student, subject, state, assessment, assesstext, words, text,
// grade, original, ograde, scaler, oscaler, checksum, date, status, updated,
// invalid (texts in the plain EncodedServerValue form, "updated" as it is).

#include <cstdint>
#include <filesystem>

namespace core {

std::filesystem::path PendingSavesPath();        // AccountFolder + "istack.txt"
std::filesystem::path PendingSavesBackupPath();  // AccountFolder + "istack.bak"

// Reads the stack into PendingSaveList (replacing it) and copies each entry's
// state, words, assessment and assessment text into the first matching
// record of ParagraphStatusList. Without a readable, non-empty stack the list
// is left as it was. An entry whose texts do not decode is left out and the
// loss reported, so that a damaged text is never sent over the server's copy.
// Always gives 0.
std::int32_t LoadPendingSaves();

// Writes PendingSaveList to the stack after keeping the previous stack as
// "istack.bak": every entry with a user and a status below 2, an entry with
// status 1 (failed) being set back to 0 in the list itself. Gives the number
// of entries the stack holds; when the stack cannot be written the failure
// is reported to the user and the previous stack stays in place.
std::int32_t StorePendingSaves();

}  // namespace core
