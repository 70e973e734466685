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
  for (char c : line.substr(blank + 1)) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    end.crc = end.crc * 16 + digit;
  }
  return end;
}

// True when the first line with text is a group line (or there is none), as
// in every stack of an earlier version.
bool StartsWithGroup(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos || bytes[first] == '[';
}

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
  if (const std::optional<std::string> sent = group.Value("sent")) {
    std::optional<std::string> decoded = TryDecodeServerValue(*sent);
    if (!decoded) return std::nullopt;
    e.sent = std::move(decoded);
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
  if (e.sent) file.SetText(group, "sent", EncodeServerValue(*e.sent));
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

}  // namespace

fs::path PendingSavesPath() { return AccountFolder / "istack.txt"; }
fs::path PendingSavesBackupPath() { return AccountFolder / "istack.bak"; }

PendingSavesFile ReadPendingSavesFile(std::string_view bytes) {
  PendingSavesFile result;
  if (bytes.empty() || bytes.find('\0') != std::string_view::npos) return result;
  const PrefsFile file = PrefsFile::Parse(bytes);
  std::span<const PrefsGroup> groups = file.NamedGroups();
  if (const std::optional<EndLine> end = FindEndLine(bytes)) {
    if (Crc32Of(bytes.substr(0, end->start)) != end->crc || end->groups != groups.size()) return result;
    result.state = PendingSavesFile::State::kWhole;
  } else if (!StartsWithGroup(bytes) || (bytes.back() != '\n' && bytes.back() != '\r')) {
    // A stack of this version without its end line, or one of an earlier
    // version whose last line is cut: its last entry may be incomplete.
    result.state = PendingSavesFile::State::kCut;
    if (!groups.empty()) groups = groups.first(groups.size() - 1);
  } else {
    result.state = PendingSavesFile::State::kWhole;
  }
  for (const PrefsGroup& group : groups) {
    if (std::optional<PendingSaveRecord> entry = ReadEntry(group)) {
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
  const std::optional<PendingSavesFile> stack = ReadStackAt(PendingSavesPath());
  std::vector<PendingSaveRecord> entries;
  int undecodable = 0;
  if (stack && stack->state == State::kWhole) {
    entries = stack->entries;
    undecodable = stack->undecodable;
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
  return 0;
}

bool WritePendingSaves(bool report) {
  const fs::path stack_path = PendingSavesPath();
  const fs::path backup_path = PendingSavesBackupPath();

  std::vector<PendingSaveRecord> failed;  // copies of the entries at 1, stored as 0
  failed.reserve(PendingSaveList.size());  // no reallocation: `stored` points into it
  std::vector<const PendingSaveRecord*> stored;
  for (const PendingSaveRecord& e : PendingSaveList) {
    if (e.user == 0 || e.status >= 2) continue;
    if (e.status == 1) {
      failed.push_back(e);
      failed.back().status = 0;
      stored.push_back(&failed.back());
    } else {
      stored.push_back(&e);
    }
  }
  const std::string text = PendingSavesFileText(stored);

  // The previous stack becomes the backup, unless it is damaged: a damaged
  // stack never replaces a good backup. A stack that already holds these
  // very entries stays as it is, and so does its backup (choosing another
  // pupil with nothing typed writes nothing).
  std::error_code ec;
  if (fs::exists(stack_path, ec)) {
    const std::optional<std::string> bytes = ReadWholeFile(stack_path);
    if (bytes && *bytes == text) return true;
    if (bytes && ReadPendingSavesFile(*bytes).state == PendingSavesFile::State::kWhole &&
        !WriteFileAtomically(backup_path, *bytes) && report) {
      ReportFileFailure("The backup of the unsent report texts could not be made. " + LastFileError());
    }
  }
  if (WriteFileAtomically(stack_path, text)) return true;
  if (report) ReportFileFailure("The unsent report texts could not be saved. " + LastFileError());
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
