/*
 * Parses preference text into a list of groups, answers lookups from it and writes it back whole.
 * Parse fills the list line by line, with slot 0 holding what stands before the first group
 * header. Lookups go through FindGroup and then scan that group's lines, so the first match wins
 * for both reading and changing. The setters reach their group through GroupForWriting and touch
 * only memory until Save serialises the document. Empty lines are dropped in parsing, while lines
 * without a usable key are kept and written out again.
 */
#include "core/prefs_file.h"

#include <charconv>
#include <limits>

#include "core/code_page.h"
#include "core/file_util.h"

namespace core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Folds only A to Z, so bytes above 127, such as parts of UTF-8 letters, must match exactly. Equal
// lengths are checked first, which keeps b[i] in range.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

std::optional<std::string> PrefsGroup::Value(std::string_view key) const {
  for (const Line& line : lines_) {
    // An empty key marks a line kept as plain text, so such a line never matches, even when an
    // empty key is asked for.
    if (!line.key.empty() && EqualNoCase(line.key, key)) return line.value;
  }
  return std::nullopt;
}

std::string PrefsGroup::Text(std::string_view key, std::string_view default_text) const {
  auto value = Value(key);
  return value ? *value : std::string(default_text);
}

std::int64_t PrefsGroup::Number64(std::string_view key, std::int64_t default_value) const {
  auto value = Value(key);
  if (!value) return default_value;
  std::string_view digits = *value;
  // from_chars takes a minus sign but no plus, so "+5" is cut to "5" first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text must be a number: "12abc" stops at the "a", an empty value fails at once and
  // one past 64 bits is out of range, so all three give the default.
  if (error != std::errc() || end != digits.data() + digits.size()) return default_value;
  return number;
}

std::int32_t PrefsGroup::Number(std::string_view key, std::int32_t default_value) const {
  std::int64_t number = Number64(key, default_value);
  // A value such as 3000000000 fits 64 bits but not 32 and gives the default instead of wrapping.
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return default_value;
  }
  return static_cast<std::int32_t>(number);
}

std::vector<std::pair<std::string, std::string>> PrefsGroup::Entries() const {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const Line& line : lines_) {
    if (!line.key.empty()) entries.emplace_back(line.key, line.value);
  }
  return entries;
}

PrefsFile PrefsFile::Parse(std::string_view bytes) {
  // Declared outside the branch because text may view it until the loop ends.
  std::string converted;
  std::string_view text;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text = bytes.substr(kByteOrderMark.size());
  } else {
    converted = FromWindows1252(bytes);
    text = converted;
  }

  PrefsFile file;
  PrefsGroup* current = &file.groups_[0];
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view raw = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      std::size_t next = end + 1;
      if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
      text.remove_prefix(next);
    }
    std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      file.groups_.emplace_back();
      // Taken anew after each emplace_back, which may move the groups and leave the old pointer
      // dangling.
      current = &file.groups_.back();
      current->name_ = std::string(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c"; with nothing
    // before it, as in "= x", the whole line is kept without a key.
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) {
      current->lines_.push_back({{}, std::string(line)});
    } else {
      current->lines_.push_back(
          {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
    }
  }
  return file;
}

PrefsFile PrefsFile::Load(const std::filesystem::path& path, Status* status) {
  auto set_status = [status](Status s) {
    if (status) *status = s;
  };
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    set_status(Status::kMissing);
    return PrefsFile();
  }
  auto bytes = ReadWholeFile(path);
  if (!bytes || bytes->find('\0') != std::string::npos) {
    set_status(Status::kUnreadable);
    return PrefsFile();
  }
  set_status(Status::kLoaded);
  return Parse(*bytes);
}

std::string PrefsFile::Serialise(bool group_separator) const {
  std::string out(kByteOrderMark);
  out += kLineEnd;
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const PrefsGroup& group = groups_[i];
    if (i > 0) {
      // With the separator, groups A and B come out as [A], its lines, an empty line, [B]; i > 1
      // leaves out the one before A.
      if (group_separator && i > 1) out += kLineEnd;
      out += '[';
      out += group.name_;
      out += ']';
      out += kLineEnd;
    }
    for (const PrefsGroup::Line& line : group.lines_) {
      if (line.key.empty()) {
        out += line.value;
      } else {
        out += line.key;
        out += " = ";
        out += line.value;
      }
      out += kLineEnd;
    }
  }
  return out;
}

bool PrefsFile::Save(const std::filesystem::path& path, bool group_separator,
                     std::optional<std::filesystem::perms> permissions) const {
  return WriteFileAtomically(path, Serialise(group_separator), permissions);
}

// Of several groups with one name the first is found. Null means no such group; the empty name
// never gives null.
const PrefsGroup* PrefsFile::FindGroup(std::string_view name) const {
  if (name.empty()) return &groups_[0];
  for (std::size_t i = 1; i < groups_.size(); ++i) {
    if (EqualNoCase(groups_[i].name_, name)) return &groups_[i];
  }
  return nullptr;
}

// The reference holds only until a group is next added or removed, since either may move the
// others.
PrefsGroup& PrefsFile::GroupForWriting(std::string_view name) {
  if (const PrefsGroup* found = FindGroup(name)) return const_cast<PrefsGroup&>(*found);
  groups_.emplace_back();
  groups_.back().name_ = OneLine(name);
  return groups_.back();
}

std::optional<std::string> PrefsFile::Value(std::string_view group, std::string_view key) const {
  const PrefsGroup* g = FindGroup(group);
  return g ? g->Value(key) : std::nullopt;
}

std::string PrefsFile::Text(std::string_view group, std::string_view key,
                            std::string_view default_text) const {
  const PrefsGroup* g = FindGroup(group);
  return g ? g->Text(key, default_text) : std::string(default_text);
}

std::int32_t PrefsFile::Number(std::string_view group, std::string_view key,
                               std::int32_t default_value) const {
  const PrefsGroup* g = FindGroup(group);
  return g ? g->Number(key, default_value) : default_value;
}

void PrefsFile::SetText(std::string_view group, std::string_view key, std::string_view value) {
  PrefsGroup& g = GroupForWriting(group);
  for (PrefsGroup::Line& line : g.lines_) {
    if (!line.key.empty() && EqualNoCase(line.key, key)) {
      line.value = OneLine(value);
      return;
    }
  }
  g.lines_.push_back({OneLine(key), OneLine(value)});
}

void PrefsFile::SetNumber(std::string_view group, std::string_view key, std::int32_t value) {
  SetText(group, key, std::to_string(value));
}

bool PrefsFile::HasGroup(std::string_view group) const {
  return !group.empty() && FindGroup(group) != nullptr;
}

void PrefsFile::RemoveGroup(std::string_view group) {
  // Slot 0 is emptied, not erased, because FindGroup and NamedGroups rely on its being there.
  if (group.empty()) {
    groups_[0].lines_.clear();
    return;
  }
  for (std::size_t i = 1; i < groups_.size();) {
    if (EqualNoCase(groups_[i].name_, group)) {
      // The index stays put after an erase, since the next group has moved into its place; thus
      // every group of the name goes, not just the first.
      groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// The span views groups_ directly and is invalid once a group is added or removed.
std::span<const PrefsGroup> PrefsFile::NamedGroups() const {
  return std::span<const PrefsGroup>(groups_).subspan(1);
}

std::vector<std::pair<std::string, std::string>> PrefsFile::Entries(std::string_view group) const {
  const PrefsGroup* g = FindGroup(group);
  return g ? g->Entries() : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace core
