#include "files/emails_sent.h"

#include <optional>

#include "core/data_folders.h"
#include "core/file_util.h"

namespace core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSentWord = "sent";
constexpr std::string_view kNotKnownWord = "unknown";
constexpr std::string_view kEndWord = "end ";

// A whole number from 0 to 2147483647 in decimal digits, nothing else.
std::optional<std::int32_t> ReadNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// An id: a number from 1.
std::optional<std::int32_t> ReadId(std::string_view digits) {
  const std::optional<std::int32_t> value = ReadNumber(digits);
  return value && *value >= 1 ? value : std::nullopt;
}

// The next word of a line and the rest after one blank.
std::string_view TakeWord(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  return word;
}

// The record at `path` as read; none when there is no file.
std::optional<EmailsSentFile> ReadRecordAt(const fs::path& path) {
  std::error_code sizeError;
  const std::uintmax_t size = fs::file_size(path, sizeError);
  std::error_code ec;
  if (sizeError && !fs::exists(path, ec)) return std::nullopt;
  // A file too large or unreadable reads as damaged.
  const std::optional<std::string> bytes =
      !sizeError && size <= kEmailsSentFileLimit ? ReadWholeFile(path) : std::nullopt;
  return bytes ? ReadEmailsSentFile(*bytes) : EmailsSentFile{};
}

// Adds a report to a record: sent stays sent.
void Note(EmailsSentMap& sends, std::pair<std::int32_t, std::int32_t> key, EmailSentState state) {
  const auto [it, added] = sends.try_emplace(key, state);
  if (!added && state == EmailSentState::kSent) it->second = state;
}

}  // namespace

fs::path EmailsSentPath() { return AccountFolder / "emailed.txt"; }
fs::path EmailsSentBackupPath() { return AccountFolder / "emailed.bak"; }

EmailsSentFile ReadEmailsSentFile(std::string_view bytes) {
  EmailsSentFile result;
  if (bytes.size() > kEmailsSentFileLimit) return result;
  std::size_t lines = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t newline = bytes.find('\n', at);
    const bool ended = newline != std::string_view::npos;
    std::string_view line = bytes.substr(at, ended ? newline - at : std::string_view::npos);
    at = ended ? newline + 1 : bytes.size();
    const bool crlf = ended && line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    if (line.starts_with(kEndWord)) {
      // The end line counts the lines before it, and nothing follows it.
      const std::optional<std::int32_t> count = ReadNumber(line.substr(kEndWord.size()));
      const bool last = at == bytes.size();
      if (crlf && last && count.value_or(-1) == static_cast<std::int64_t>(lines)) result.whole = true;
      if (!crlf || !last) ++result.passedOver;
      if (last) break;
      ++lines;
      continue;
    }
    ++lines;
    std::string_view rest = line;
    const std::optional<std::int32_t> period = ReadNumber(TakeWord(rest));
    const std::optional<std::int32_t> student = ReadId(TakeWord(rest));
    if (!ended || !period || !student || (rest != kSentWord && rest != kNotKnownWord)) {
      ++result.passedOver;
      continue;
    }
    Note(result.sends, {*period, *student}, rest == kSentWord ? EmailSentState::kSent : EmailSentState::kNotKnown);
  }
  return result;
}

std::string EmailsSentFileText(const EmailsSentMap& sends) {
  std::string text;
  for (const auto& [key, state] : sends) {
    text.append(std::to_string(key.first)).append(" ").append(std::to_string(key.second)).append(" ");
    text.append(state == EmailSentState::kSent ? kSentWord : kNotKnownWord).append("\r\n");
  }
  text.append(kEndWord).append(std::to_string(sends.size())).append("\r\n");
  return text;
}

EmailsSentMap LoadEmailsSent() {
  if (AccountFolder.empty()) return {};
  const std::optional<EmailsSentFile> record = ReadRecordAt(EmailsSentPath());
  if (record && record->whole) return record->sends;
  std::optional<EmailsSentFile> backup = ReadRecordAt(EmailsSentBackupPath());
  if (backup && !backup->whole) backup.reset();
  EmailsSentMap sends;
  if (record) {
    sends = record->sends;
    ReportFileFailure("The record of the reports e-mailed \"" + EmailsSentPath().string() + "\" is damaged. " +
                      (backup ? "What could be read of it and of its backup copy was kept"
                              : "What could be read of it was kept (it has no backup copy)") +
                      ": Start may offer to send a report again that was sent before.");
  }
  if (backup) {
    for (const auto& [key, state] : backup->sends) Note(sends, key, state);
  }
  return sends;
}

std::string StoreEmailsSent(const EmailsSentMap& sends) {
  if (AccountFolder.empty()) return "The account has no folder on this computer.";
  const fs::path path = EmailsSentPath();
  const std::string text = EmailsSentFileText(sends);
  const auto holds = [&text](const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    const std::optional<std::string> bytes = ReadWholeFile(file);
    return bytes && *bytes == text;
  };
  // The backup is a copy of the record, made after it: it never keeps a
  // mark the record has left behind (a message on its way that the server
  // then refused), so that a damaged record is read with a backup that says
  // what the record last said.
  if (!holds(path) && !WriteFileAtomically(path, text)) {
    return "\"" + path.string() + "\" could not be written. " + LastFileError();
  }
  if (!holds(EmailsSentBackupPath()) && !WriteFileAtomically(EmailsSentBackupPath(), text)) {
    return "Its backup copy could not be made. " + LastFileError();
  }
  return {};
}

}  // namespace core
