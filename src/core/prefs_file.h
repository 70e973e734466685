#pragma once
// Ini-style preference files, the format of every local settings file of the
// program ("personal.txt", "proxy.txt", "istack.txt", the offline paragraph
// files, the restore copies, ...).
//
// On disk: UTF-8 that begins with a byte-order mark and an empty line; a group
// is a line "[name]"; a value is a line "key = value"; lines end with CR LF;
// with the group-separator option an empty line stands before every group but
// the first; keys before the first group belong to no group. A file without a
// byte-order mark is read as Windows-1252 (the ANSI code page of the program's
// Windows installations). Keys and group names are matched without regard to
// ASCII case. Numbers are signed decimal; a missing key, or a value that is not
// a number, reads as the caller's default.
//
// A PrefsFile is the whole file in memory: reads and writes change the
// document, Save writes it back whole (atomically, see WriteFileAtomically), so
// keys the program does not know, and the order of the keys, survive.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// One group of a preference file: its name and its lines in file order.
class PrefsGroup {
 public:
  const std::string& Name() const { return name_; }
  std::optional<std::string> Value(std::string_view key) const;
  std::string Text(std::string_view key, std::string_view default_text = {}) const;
  std::int32_t Number(std::string_view key, std::int32_t default_value = 0) const;
  // A number that may exceed 32 bits (date values).
  std::int64_t Number64(std::string_view key, std::int64_t default_value = 0) const;
  // The keys and values in file order.
  std::vector<std::pair<std::string, std::string>> Entries() const;

 private:
  friend class PrefsFile;
  struct Line {
    std::string key;    // empty for a line that is not "key = value"
    std::string value;  // the value, or the whole line when it has no "="
  };
  std::string name_;
  std::vector<Line> lines_;
};

class PrefsFile {
 public:
  // How Load found the file.
  enum class Status { kMissing, kLoaded, kUnreadable };

  PrefsFile() = default;

  // Parses the bytes of a preference file.
  static PrefsFile Parse(std::string_view bytes);

  // Reads the file at `path`. A missing file, or one that cannot be read or
  // holds no text (zero bytes in it, as a file cut by a crash may hold), gives
  // an empty document; `status` tells which.
  static PrefsFile Load(const std::filesystem::path& path, Status* status = nullptr);

  // The file's bytes: byte-order mark, empty line, then the groups.
  std::string Serialise(bool group_separator = false) const;

  // Writes the document to `path` atomically; false when that fails
  // (LastFileError() tells why). See WriteFileAtomically for `permissions`.
  bool Save(const std::filesystem::path& path, bool group_separator = false,
            std::optional<std::filesystem::perms> permissions = std::nullopt) const;

  // Reading. The group "" is the part before the first group.
  std::optional<std::string> Value(std::string_view group, std::string_view key) const;
  std::string Text(std::string_view group, std::string_view key,
                   std::string_view default_text = {}) const;
  std::int32_t Number(std::string_view group, std::string_view key,
                      std::int32_t default_value = 0) const;

  // Writing: an existing key keeps its place and takes the new value; a new key
  // goes to the end of its group; a missing group is added at the end of the
  // file (the group "" always stands first). Line breaks in a value would end
  // its line, so they are written as spaces.
  void SetText(std::string_view group, std::string_view key, std::string_view value);
  void SetNumber(std::string_view group, std::string_view key, std::int32_t value);

  bool HasGroup(std::string_view group) const;
  // Removes a group whole, with its keys.
  void RemoveGroup(std::string_view group);
  // The named groups in file order (two groups of one name are both there).
  std::span<const PrefsGroup> NamedGroups() const;
  // The keys and values of a group in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view group) const;

 private:
  const PrefsGroup* FindGroup(std::string_view name) const;
  PrefsGroup& GroupForWriting(std::string_view name);

  // groups_[0] is always the part before the first named group.
  std::vector<PrefsGroup> groups_{PrefsGroup{}};
};

}  // namespace core
