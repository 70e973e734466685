#include "files/pending_saves.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"

namespace core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersionKey = "version";
constexpr std::string_view kVersion = "2";
constexpr std::string_view kEndPrefix = "end = ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::uint32_t Crc32Of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      BufferChecksum({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
}

std::string Hex8(std::uint32_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 15];
  return out;
}

// Eight lower-case hexadecimal digits.
std::optional<std::uint32_t> ParseHex8(std::string_view digits) {
  if (digits.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The end line of a stack: where it starts and what it says.
struct EndLine {
  std::size_t start = 0;
  std::size_t groups = 0;
  std::uint32_t crc = 0;
};

// The end line when the bytes end with one ("end = N C" and CR LF).
std::optional<EndLine> FindEndLine(std::string_view bytes) {
  if (!bytes.ends_with("\r\n")) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 2);
  const std::size_t newline = body.rfind('\n');
  EndLine end;
  end.start = newline == std::string_view::npos ? 0 : newline + 1;
  std::string_view line = body.substr(end.start);
  if (!line.starts_with(kEndPrefix)) return std::nullopt;
  line.remove_prefix(kEndPrefix.size());
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos || blank > 9 || line.size() - blank - 1 != 8) return std::nullopt;
  for (char c : line.substr(0, blank)) {
    if (c < '0' || c > '9') return std::nullopt;
    end.groups = end.groups * 10 + static_cast<std::size_t>(c - '0');
  }
  const std::optional<std::uint32_t> crc = ParseHex8(line.substr(blank + 1));
  if (!crc) return std::nullopt;
  end.crc = *crc;
  return end;
}

// True when the first line with text is a group line (or there is none), as
// in every stack of an earlier version.
bool StartsWithGroup(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos || bytes[first] == '[';
}

// The key of an entry's n-th newest text sent without an answer: "sent",
// "sent2", "sent3", ...
std::string SentKey(std::size_t n) { return n == 1 ? std::string("sent") : "sent" + std::to_string(n); }

// Decodes the encoded keys of one group; false when one of them does not decode.
bool DecodeText(const PrefsGroup& group, const char* key, std::string& out) {
  auto decoded = TryDecodeServerValue(group.Text(key));
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

std::optional<PendingSaveRecord> ReadEntry(const PrefsGroup& group) {
  PendingSaveRecord e;
  e.id = group.Number("id");
  e.user = group.Number("user");
  e.report = group.Number("report");
  e.student = group.Number("student");
  e.subject = group.Number("subject");
  e.state = group.Number("state");
  e.assessment = group.Number("assessment");
  e.words = group.Number("words");
  if (!DecodeText(group, "assesstext", e.assesstext) || !DecodeText(group, "text", e.text) ||
      !DecodeText(group, "grade", e.grade) || !DecodeText(group, "original", e.original) ||
      !DecodeText(group, "ograde", e.ograde)) {
    return std::nullopt;
  }
  e.scaler = group.Number("scaler");
  e.oscaler = group.Number("oscaler");
  e.checksum = group.Number("checksum", TextChecksum(e.original));
  e.date = group.Number64("date");
  e.status = group.Number("status");
  e.updated = group.Text("updated");
  e.invalid = group.Number("invalid");
  // Newest first in the file, oldest first in the entry.
  for (std::size_t n = kSentTextsKept; n >= 1; --n) {
    const std::optional<std::string> sent = group.Value(SentKey(n));
    if (!sent) continue;
    std::optional<std::string> decoded = TryDecodeServerValue(*sent);
    if (!decoded) return std::nullopt;
    e.sent.push_back(std::move(*decoded));
  }
  return e;
}

void WriteEntry(PrefsFile& file, const std::string& group, const PendingSaveRecord& e) {
  file.SetNumber(group, "id", e.id);
  file.SetNumber(group, "user", e.user);
  file.SetNumber(group, "report", e.report);
  file.SetNumber(group, "student", e.student);
  file.SetNumber(group, "subject", e.subject);
  file.SetNumber(group, "state", e.state);
  file.SetNumber(group, "assessment", e.assessment);
  file.SetText(group, "assesstext", EncodeServerValue(e.assesstext));
  file.SetNumber(group, "words", e.words);
  file.SetText(group, "text", EncodeServerValue(e.text));
  file.SetText(group, "grade", EncodeServerValue(e.grade));
  file.SetText(group, "original", EncodeServerValue(e.original));
  file.SetText(group, "ograde", EncodeServerValue(e.ograde));
  file.SetNumber(group, "scaler", e.scaler);
  file.SetNumber(group, "oscaler", e.oscaler);
  file.SetNumber(group, "checksum", e.checksum);
  file.SetText(group, "date", std::to_string(e.date));
  file.SetNumber(group, "status", e.status);
  file.SetText(group, "updated", e.updated);
  file.SetNumber(group, "invalid", e.invalid);
  // The newest under "sent", the key an earlier reader takes as the text sent.
  const std::size_t kept = std::min(e.sent.size(), kSentTextsKept);
  for (std::size_t n = 1; n <= kept; ++n)
    file.SetText(group, SentKey(n), EncodeServerValue(e.sent[e.sent.size() - n]));
}

// The stack file at `path` as read; none when there is no file.
std::optional<PendingSavesFile> ReadStackAt(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return PendingSavesFile{};
  return ReadPendingSavesFile(*bytes);
}

bool SameParagraph(const PendingSaveRecord& a, const PendingSaveRecord& b) {
  return a.user == b.user && a.report == b.report && a.student == b.student && a.subject == b.subject;
}

// --- The journal -------------------------------------------------------------

constexpr std::string_view kJournalStack = "stack ";
constexpr std::string_view kJournalSent = "sent ";
constexpr std::string_view kJournalLeft = "left ";

// What this run knows of the stack on disk: when `known`, the list's
// stackGroup numbers are the groups of the stack at `path`, whose check is
// `check`, and the journal after it is begun or not yet.
struct DiskStack {
  bool known = false;
  fs::path path;
  std::uint32_t check = 0;
  bool journalBegun = false;
  bool journalBroken = false;  // a note failed: only a whole write may follow
};
DiskStack disk;

// The journal, open while a save notes its changes; its lines written but
// not yet known to be on disk wait in it.
AppendedFile journalFile;

// How a note waits for the disk: not at all, before it returns, or at the
// next FlushPendingSaveNotes.
enum class NoteFlush { kNone, kNow, kLater };

std::string JournalLine(std::string_view what) {
  std::string line(what);
  line.append(" ").append(Hex8(Crc32Of(what))).append("\r\n");
  return line;
}

// A group number, 1 to 999999999; 0 when the digits are not one.
std::int32_t GroupNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  std::int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One line's <what>, when its check holds.
std::optional<std::string_view> CheckedWhat(std::string_view line) {
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> crc = ParseHex8(line.substr(blank + 1));
  const std::string_view what = line.substr(0, blank);
  if (!crc || Crc32Of(what) != *crc) return std::nullopt;
  return what;
}

// A change line's <what>; none when it is not one that can be read.
// `known` is false for a whole line of a kind this reader does not know.
std::optional<PendingSavesJournal::Change> ReadChange(std::string_view what, bool& known) {
  PendingSavesJournal::Change change;
  known = true;
  if (what.starts_with(kJournalLeft)) {
    change.left = true;
    change.group = GroupNumber(what.substr(kJournalLeft.size()));
    if (change.group == 0) return std::nullopt;
    return change;
  }
  if (what.starts_with(kJournalSent)) {
    what.remove_prefix(kJournalSent.size());
    const std::size_t blank = what.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    change.group = GroupNumber(what.substr(0, blank));
    std::optional<std::string> text = TryDecodeServerValue(std::string(what.substr(blank + 1)));
    if (change.group == 0 || !text) return std::nullopt;
    change.sent = std::move(*text);
    return change;
  }
  known = false;
  return std::nullopt;
}

void RemoveJournal() {
  journalFile.Close();
  std::error_code ec;
  fs::remove(AccountFolder / "istack.jnl", ec);
}

// Adds a line to the journal after the stack on disk (beginning the journal
// with its first line); false when it cannot.
bool NoteInJournal(std::string_view what, NoteFlush flush) {
  if (!disk.known || disk.journalBroken || disk.path != AccountFolder / "istack.txt") return false;
  const fs::path journal = AccountFolder / "istack.jnl";
  bool noted;
  if (disk.journalBegun) {
    if (flush == NoteFlush::kLater || journalFile.Open()) {
      noted = journalFile.Append(journal, JournalLine(what));
      if (noted && flush == NoteFlush::kNow) noted = journalFile.Flush();
    } else {
      noted = AppendToFile(journal, JournalLine(what), flush == NoteFlush::kNow);
    }
  } else {
    journalFile.Close();
    noted = WriteFileAtomically(journal, JournalLine(std::string(kJournalStack) + Hex8(disk.check)) + JournalLine(what));
    disk.journalBegun = noted;
  }
  if (!noted) {
    // The lines before stay whole; what they hold reaches the disk as far as it can.
    disk.journalBroken = true;
    (void)journalFile.Flush();
  }
  return noted;
}

// The journal file as read, nullopt when there is none.
std::optional<PendingSavesJournal> ReadJournalAt(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kPendingSavesJournalLimit) return PendingSavesJournal{};
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return PendingSavesJournal{};
  return ReadPendingSavesJournal(*bytes);
}

// Applies a journal's changes to the entries of the stack it follows.
void ApplyJournal(const PendingSavesJournal& journal, std::vector<PendingSaveRecord>& entries) {
  std::vector<bool> left(entries.size(), false);
  for (const PendingSavesJournal::Change& change : journal.changes) {
    // The entries stand in group order; a group without an entry had a
    // text that did not decode.
    const auto found = std::lower_bound(entries.begin(), entries.end(), change.group,
                                        [](const PendingSaveRecord& e, std::int32_t g) { return e.stackGroup < g; });
    if (found == entries.end() || found->stackGroup != change.group) continue;
    if (change.left) {
      left[static_cast<std::size_t>(found - entries.begin())] = true;
    } else {
      AddSentText(found->sent, change.sent);
    }
  }
  std::vector<PendingSaveRecord> kept;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!left[i]) kept.push_back(std::move(entries[i]));
  entries = std::move(kept);
}

}  // namespace

fs::path PendingSavesPath() { return AccountFolder / "istack.txt"; }
fs::path PendingSavesBackupPath() { return AccountFolder / "istack.bak"; }
fs::path PendingSavesJournalPath() { return AccountFolder / "istack.jnl"; }

PendingSavesJournal ReadPendingSavesJournal(std::string_view bytes) {
  using State = PendingSavesJournal::State;
  PendingSavesJournal result;
  if (bytes.size() > kPendingSavesJournalLimit) return result;
  bool first = true;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) {
      // A last line without its end: the append in flight when the program
      // ended. Without its first line the journal follows no stack.
      if (!first) result.state = State::kCut;
      return result;
    }
    // A whole line that fails its check is damage: an append cut short
    // never ends with a line end.
    const std::optional<std::string_view> what = CheckedWhat(bytes.substr(at, end - at));
    if (!what) return result;
    at = end + 2;
    if (first) {
      first = false;
      const std::optional<std::uint32_t> check =
          what->starts_with(kJournalStack) ? ParseHex8(what->substr(kJournalStack.size())) : std::nullopt;
      if (!check) return result;
      result.stackCheck = *check;
      continue;
    }
    bool known = true;
    std::optional<PendingSavesJournal::Change> change = ReadChange(*what, known);
    if (change) {
      result.changes.push_back(std::move(*change));
    } else if (known) {
      return result;  // a whole line that says nothing readable: damaged
    }
  }
  if (!first) result.state = State::kWhole;
  return result;
}

PendingSavesFile ReadPendingSavesFile(std::string_view bytes) {
  PendingSavesFile result;
  if (bytes.empty() || bytes.find('\0') != std::string_view::npos) return result;
  const PrefsFile file = PrefsFile::Parse(bytes);
  std::span<const PrefsGroup> groups = file.NamedGroups();
  if (const std::optional<EndLine> end = FindEndLine(bytes)) {
    if (Crc32Of(bytes.substr(0, end->start)) != end->crc || end->groups != groups.size()) return result;
    result.state = PendingSavesFile::State::kWhole;
    result.check = end->crc;
  } else if (!StartsWithGroup(bytes) || (bytes.back() != '\n' && bytes.back() != '\r')) {
    // A stack of this version without its end line, or one of an earlier
    // version whose last line is cut: its last entry may be incomplete.
    result.state = PendingSavesFile::State::kCut;
    if (!groups.empty()) groups = groups.first(groups.size() - 1);
  } else {
    result.state = PendingSavesFile::State::kWhole;
  }
  std::int32_t number = 0;
  for (const PrefsGroup& group : groups) {
    ++number;
    if (std::optional<PendingSaveRecord> entry = ReadEntry(group)) {
      entry->stackGroup = number;
      result.entries.push_back(std::move(*entry));
    } else {
      ++result.undecodable;
    }
  }
  return result;
}

std::string PendingSavesFileText(const std::vector<const PendingSaveRecord*>& entries) {
  PrefsFile file;
  file.SetText("", kVersionKey, kVersion);
  std::size_t count = 0;
  for (const PendingSaveRecord* e : entries) WriteEntry(file, std::to_string(++count), *e);
  std::string text = file.Serialise(/*group_separator=*/true);
  const std::uint32_t crc = Crc32Of(text);
  text.append(kEndPrefix).append(std::to_string(count)).append(" ").append(Hex8(crc)).append("\r\n");
  return text;
}

std::int32_t LoadPendingSaves() {
  using State = PendingSavesFile::State;
  disk = DiskStack{};
  journalFile.Close();
  const std::optional<PendingSavesFile> stack = ReadStackAt(PendingSavesPath());
  std::vector<PendingSaveRecord> entries;
  int undecodable = 0;
  bool fold = false;  // a journal is to be folded into the stack
  if (stack && stack->state == State::kWhole) {
    entries = stack->entries;
    undecodable = stack->undecodable;
    const fs::path journalPath = PendingSavesJournalPath();
    const std::optional<PendingSavesJournal> journal = ReadJournalAt(journalPath);
    fold = journal.has_value();
    if (journal && journal->stackCheck && journal->stackCheck == stack->check) {
      ApplyJournal(*journal, entries);
      // A last line cut short is the note the program was writing when it
      // ended: dropped without a word (see the header).
      if (journal->state == PendingSavesJournal::State::kDamaged) {
        ReportFileFailure("The record of sent report texts \"" + journalPath.string() +
                          "\" is damaged. What it held before that was kept; a text it may have recorded as "
                          "saved is sent again, and the server then finds it already stored.");
      }
    } else if (journal && !journal->stackCheck) {
      ReportFileFailure("The record of sent report texts \"" + journalPath.string() +
                        "\" is damaged and was not read; a text it may have recorded as saved is sent again, "
                        "and the server then finds it already stored.");
    }
    // Otherwise the journal follows an earlier stack: a write of the stack
    // ended before it removed the journal, whose changes the stack holds.
    if (!fold && stack->check) {
      disk.known = true;
      disk.path = PendingSavesPath();
      disk.check = *stack->check;
    }
  } else {
    std::optional<PendingSavesFile> backup = ReadStackAt(PendingSavesBackupPath());
    if (backup && backup->state != State::kWhole) backup.reset();
    if (stack) {
      ReportFileFailure("The list of unsent report texts \"" + PendingSavesPath().string() + "\" is damaged. " +
                        (stack->state == State::kCut ? "Its whole entries were kept, and the others " : "The texts ") +
                        (backup ? "were read from its backup copy." : "could not be read: it has no backup copy."));
    }
    if (!backup && !(stack && stack->state == State::kCut)) return 0;
    if (stack && stack->state == State::kCut) {
      entries = stack->entries;
      undecodable += stack->undecodable;
    }
    if (backup) {
      undecodable += backup->undecodable;
      const std::size_t newer = entries.size();
      for (PendingSaveRecord& e : backup->entries) {
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(newer);
        if (std::none_of(entries.begin(), end, [&](const PendingSaveRecord& n) { return SameParagraph(n, e); })) {
          entries.push_back(std::move(e));
        }
      }
    }
  }

  PendingSaveList.Clear();
  for (PendingSaveRecord& entry : entries) {
    const PendingSaveRecord& e = PendingSaveList.Add(std::move(entry));
    ParagraphStatusRecord* status = ParagraphStatusList.FindKeep([&](const ParagraphStatusRecord& s) {
      return s.student_id == e.student && s.subject_id == e.subject && s.report_id == e.report;
    });
    if (status) {
      status->state_id = e.state;
      status->words = e.words;
      status->assessment_id = e.assessment;
      status->assesstext = e.assesstext;
    }
  }
  if (undecodable > 0) {
    ReportFileFailure(std::to_string(undecodable) +
                      " unsent report text(s) in the list of unsent texts were damaged and could not be read.");
  }
  if (fold) (void)WritePendingSaves(true);
  return 0;
}

bool WritePendingSaves(bool report) {
  const fs::path stack_path = PendingSavesPath();
  const fs::path backup_path = PendingSavesBackupPath();

  std::vector<PendingSaveRecord> failed;  // copies of the entries at 1, stored as 0
  failed.reserve(PendingSaveList.size());  // no reallocation: `stored` points into it
  std::vector<const PendingSaveRecord*> stored;
  std::vector<PendingSaveRecord*> groups;  // the list's entries of the groups, in order
  for (PendingSaveRecord& e : PendingSaveList) {
    if (e.user == 0 || e.status >= 2) continue;
    groups.push_back(&e);
    if (e.status == 1) {
      failed.push_back(e);
      failed.back().status = 0;
      stored.push_back(&failed.back());
    } else {
      stored.push_back(&e);
    }
  }
  const std::string text = PendingSavesFileText(stored);
  // The stack on disk now holds the list: its journal is folded in.
  const auto inPlace = [&] {
    for (PendingSaveRecord& e : PendingSaveList) e.stackGroup = 0;
    std::int32_t number = 0;
    for (PendingSaveRecord* e : groups) e->stackGroup = ++number;
    RemoveJournal();
    disk = DiskStack{};
    disk.known = true;
    disk.path = stack_path;
    disk.check = FindEndLine(text)->crc;
    return true;
  };

  // The previous stack becomes the backup, unless it is damaged: a damaged
  // stack never replaces a good backup. A stack that already holds these
  // very entries stays as it is, and so does its backup (choosing another
  // pupil with nothing typed writes nothing).
  std::error_code ec;
  if (fs::exists(stack_path, ec)) {
    const std::optional<std::string> bytes = ReadWholeFile(stack_path);
    if (bytes && *bytes == text) return inPlace();
    if (bytes && ReadPendingSavesFile(*bytes).state == PendingSavesFile::State::kWhole &&
        !WriteFileAtomically(backup_path, *bytes) && report) {
      ReportFileFailure("The backup of the unsent report texts could not be made. " + LastFileError());
    }
  }
  if (WriteFileAtomically(stack_path, text)) return inPlace();
  if (report) ReportFileFailure("The unsent report texts could not be saved. " + LastFileError());
  return false;
}

void AddSentText(std::vector<std::string>& sent, std::string text) {
  // The first text stays first even when it goes again: it is the one the
  // server most likely holds (the later sends of a run go against the copy
  // the change started from, and the server refuses them once it holds it).
  if (!sent.empty() && sent.front() == text) {
    sent.erase(std::remove(sent.begin() + 1, sent.end(), text), sent.end());
  } else {
    std::erase(sent, text);
  }
  sent.push_back(std::move(text));
  if (sent.size() > kSentTextsKept)
    sent.erase(sent.begin() + 1, sent.end() - static_cast<std::ptrdiff_t>(kSentTextsKept - 1));
}

bool NotePendingSaveSent(const PendingSaveRecord& entry) {
  if (entry.stackGroup <= 0 || entry.sent.empty()) return false;
  return NoteInJournal(std::string(kJournalSent) + std::to_string(entry.stackGroup) + " " +
                           EncodeServerValue(entry.sent.back()),
                       NoteFlush::kNone);
}

bool NotePendingSaveLeft(std::int32_t stackGroup, bool flushLater) {
  if (stackGroup <= 0) return false;
  return NoteInJournal(std::string(kJournalLeft) + std::to_string(stackGroup),
                       flushLater ? NoteFlush::kLater : NoteFlush::kNow);
}

bool FlushPendingSaveNotes() {
  if (journalFile.Flush()) return true;
  disk.journalBroken = true;
  return false;
}

std::int32_t StorePendingSaves() {
  std::int32_t count = 0;
  for (PendingSaveRecord& e : PendingSaveList) {
    if (e.user == 0) continue;
    if (e.status == 1) e.status = 0;
    if (e.status < 2) ++count;
  }
  (void)WritePendingSaves(true);
  return count;
}

}  // namespace core
