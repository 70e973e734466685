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
// invalid, then "sent", "sent2", ... "sent16" only for an entry with sends
// whose answer never came: "sent" the newest of those texts, "sent2" the
// one sent before it, and so on (texts in the plain EncodedServerValue
// form, "updated" as it is). A stack that holds only "sent" (as earlier
// stacks do) has one such text.
// Before the first group stands "version = 2", and the file's last line is
// "end = N C": N the number of groups, C the CRC-32 of every byte before that
// line in eight lower-case hexadecimal digits, so that a cut or damaged
// stack is told from a whole one. Readers that do not know these two keys
// pass over them. A stack of an earlier version has neither; it is taken when
// nothing stands before its first group and its last line is complete.
//
// While a save runs, the stack is not written whole for each text: what a
// text changes is appended to the journal "istack.jnl" beside it, a line
// each, and the journal is folded into the stack (and removed) when the
// stack is next written whole: at the end of the save, at the next start and
// at shutdown. Each line is "<what> <crc>" and CR LF, the CRC-32 of <what> in
// eight lower-case hexadecimal digits, so that a line cut short is told from
// a whole one. The first line is "stack C": C the check of the stack it
// follows (from its end line); a journal that follows another stack is left
// over from a write of the stack that ended before it could remove the
// journal, and is not read. Then:
//   "sent G T"  the entry of group G was sent with the text T (plain
//               EncodedServerValue form), which joins its texts sent
//               without an answer; written before the text goes, without
//               waiting for the disk
//   "left G"    the entry of group G left the queue (the server confirmed
//               it, or the teacher took the other teacher's text); in the
//               file before the next text is sent, and on disk before the
//               answer to that text is taken (the wait for the disk runs
//               while the next text is on its way)
// The journal is made as the stack is (owner-only, through a temporary file
// and a rename) and then only appended to. A last line without its line end
// is the append in flight when the program ended: it is dropped without a
// word. A "sent" line cut so was written before its text went, so that
// text never reached the server; a "left" line cut so leaves its entry
// queued, and its next send finds the server as the answer left it (holding
// the entry's text, stored again as a change of itself, or the other
// teacher's text, offered again).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace core {

std::filesystem::path PendingSavesPath();        // AccountFolder + "istack.txt"
std::filesystem::path PendingSavesBackupPath();  // AccountFolder + "istack.bak"
std::filesystem::path PendingSavesJournalPath();  // AccountFolder + "istack.jnl"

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
  std::optional<std::uint32_t> check;  // the end line's check, for a stack of this version
};
PendingSavesFile ReadPendingSavesFile(std::string_view bytes);

// A journal as its reader finds it. The reader takes at most
// kPendingSavesJournalLimit bytes.
inline constexpr std::size_t kPendingSavesJournalLimit = 64u << 20;
struct PendingSavesJournal {
  enum class State {
    kWhole,    // every line whole
    kCut,      // the last line has no line end (the append in flight when the program
               // ended): `changes` holds those before it
    kDamaged,  // a line fails its check, or the first line or the size is wrong:
               // `changes` holds the whole lines before the damage
  };
  State state = State::kDamaged;
  std::optional<std::uint32_t> stackCheck;  // the check of the stack it follows; none when unreadable
  struct Change {
    std::int32_t group = 0;  // 1 for the stack's first group
    bool left = false;       // "left", else "sent" with `sent`
    std::string sent;
  };
  std::vector<Change> changes;
};
PendingSavesJournal ReadPendingSavesJournal(std::string_view bytes);

// The bytes of a stack holding `entries` as they are.
std::string PendingSavesFileText(const std::vector<const PendingSaveRecord*>& entries);

// Reads the stack into PendingSaveList (replacing it), with the changes of
// its journal, and copies each entry's
// state, words, assessment and assessment text into the first matching
// record of ParagraphStatusList. A damaged or cut stack is reported; then
// the backup's entries are read, and a cut stack's whole entries take the
// place of the backup's entries of the same paragraphs. Without a readable
// stack or backup the list is left as it was. An entry whose texts do not
// decode is left out and the loss reported, so that a damaged text is never
// sent over the server's copy. A journal is folded into the stack, which is
// then written whole; its last line cut short is dropped, a damaged journal
// is reported, and what it held after the damage is not taken (a text it
// told of as confirmed is sent again, and the server then already holds
// it). Always gives 0.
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
// A written stack (or one found already holding these entries) takes in
// the journal, which is removed.
bool WritePendingSaves(bool report);

// Adds `text` to an entry's texts sent without an answer (its `sent`) as
// the newest: a text already there moves to the end (the first one, the
// text the server may hold, also stays first). Beyond kSentTextsKept the
// oldest but the first are dropped: the first since the last confirmed
// copy and the newest ones are kept.
void AddSentText(std::vector<std::string>& sent, std::string text);

// The journal's lines. Each gives false when the change could not be noted
// in the journal (the entry is not in the stack on disk, the stack was not
// written or read whole in this run, or the journal could not be written):
// the caller then writes the stack whole.
bool NotePendingSaveSent(const PendingSaveRecord& entry);  // the newest of its `sent` texts
// On disk on return; with `flushLater`, only written (in the file for every
// reader and past the end of the process), and on disk once
// FlushPendingSaveNotes gives true.
bool NotePendingSaveLeft(std::int32_t stackGroup, bool flushLater = false);

// Waits until the journal's lines written so far are on disk. False when
// that failed: the journal takes no further line, and the caller writes
// the stack whole (WritePendingSaves), which holds them all.
bool FlushPendingSaveNotes();

}  // namespace core
