#pragma once
// The reading side of the GDPR data file: a ZIP archive of the school's
// cached server replies and offline report texts, read whole into memory
// with libarchive (core/archive_library.h). Nothing is ever extracted to
// disk: an entry's name is only compared, never used as a path.
//
// Sizes are bounded for the largest school the program serves (5,000
// pupils, 50 report periods; the README gives the reckoning): an entry larger
// than kMaxEntryBytes is kept by its name with no bytes and the state
// kTooLarge; the size an entry's header claims is never trusted. The whole
// file unpacks to at most kMaxArchiveBytes, and to at most kMaxExpansion
// times its own size (plus kExpansionAllowance): past either bound, or past
// kMaxEntries entries, reading stops and the archive says so in Damage(). An
// entry whose bytes do not unpack is kept as kUnreadable.
//
// The archive is read by its central directory, so that a file cut short
// (even between two entries) is told apart from a whole one: such a file is
// read as far as it goes and Damage() names the last entry reached.
// No exception leaves a reader.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

inline constexpr std::size_t kMaxEntryBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxArchiveBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxEntries = 1'000'000;
inline constexpr std::size_t kMaxExpansion = 50;
inline constexpr std::size_t kExpansionAllowance = std::size_t{16} << 20;

enum class GdprEntryState { kRead, kTooLarge, kUnreadable };

struct GdprEntry {
  std::string name;   // as stored in the archive
  std::string bytes;  // the unpacked bytes (kRead only)
  GdprEntryState state = GdprEntryState::kRead;
};

class GdprArchive {
 public:
  // The archive of a file, or of bytes in memory; none, with the reason in
  // error, when it cannot be opened or holds no readable ZIP data.
  static std::optional<GdprArchive> OpenFile(const std::filesystem::path& path, std::string* error = nullptr);
  static std::optional<GdprArchive> OpenMemory(std::string_view bytes, std::string* error = nullptr);

  // The 1-based position of the first entry whose name, trimmed of blanks
  // and in lower case, equals name trimmed and in lower case; 0 for none.
  int FindEntry(std::string_view name) const;
  // The entry at a 1-based position (FindEntry's answer, not 0).
  const GdprEntry& Entry(int position) const { return entries_[static_cast<std::size_t>(position - 1)]; }
  const std::vector<GdprEntry>& Entries() const { return entries_; }
  // Why the file was not read whole (cut short, damaged between entries,
  // past a bound), naming the entry where reading stopped; empty for a
  // file read to its end.
  const std::string& Damage() const { return damage_; }

 private:
  std::vector<GdprEntry> entries_;
  std::string damage_;
  friend struct GdprArchiveLoader;
};

// What reading one JSON entry gave, in the order it is judged.
enum class JsonEntryState { kMissing, kTooLarge, kUnreadable, kNotJson, kNoValue, kRead };
struct JsonEntry {
  JsonEntryState state = JsonEntryState::kMissing;
  nlohmann::json document;  // an object or array (kRead)
};
// The entry named `name`, parsed. kNoValue: it parses, but to no object or array.
JsonEntry ReadJsonEntry(const GdprArchive& archive, std::string_view name);
// The same for the entry's bytes.
JsonEntry ParseJsonEntry(const GdprEntry& entry);

// Whether an entry is a report text: its name, trimmed and in lower case,
// begins with "paragraph".
bool IsParagraphEntry(std::string_view name);

// The "key = value" lines of an offline report text file, in order: LF and
// CR LF end lines, the last line counts without a line end, a line without
// "=" is skipped; key (lower case) and value are trimmed of blanks.
std::vector<std::pair<std::string, std::string>> ReadParagraphLines(std::string_view bytes);

}  // namespace exchange
