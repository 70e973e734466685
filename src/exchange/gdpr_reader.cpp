/*
 * Unpacks a GDPR data file into memory within fixed bounds and turns its entries into JSON
 * documents or key and value pairs. OpenFile and OpenMemory differ in the callback that hands
 * their source to libarchive and in where the packed size comes from; GdprArchiveLoader::Open
 * tries the central directory first, then the entries in sequence, and Load does the reading for
 * both. Trouble after opening is kept as data: a state on the entry, or a damage text on the
 * archive beside whatever was read before it. ParseJsonEntry translates those entry states before
 * it parses.
 */
#include "exchange/gdpr_reader.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "core/archive_library.h"
#include "core/json_values.h"
#include "core/unicode_text.h"

namespace exchange {

namespace {

std::string LowerTrimmed(std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); }

// Frees the reading handle however a load ends.
struct ReadHandle {
  const core::ArchiveApi* api = nullptr;
  archive* handle = nullptr;
  ~ReadHandle() {
    if (handle != nullptr) api->archive_read_free(handle);
  }
};

}  // namespace

// Walks the entries of an opened archive into memory.
struct GdprArchiveLoader {
  // packed: the size of the file, which bounds what it may unpack to.
  static GdprArchive Load(const core::ArchiveApi& api, archive* a, std::size_t packed) {
    GdprArchive result;
    // The division comes first so that packed * kMaxExpansion cannot overflow. A 1 MB file may
    // unpack to 50 + 16 = 66 MB; from about 20.2 MB packed, the full 1024 MB applies. A size of 0
    // still leaves the 16 MB allowance.
    const std::size_t bound =
        packed > (kMaxArchiveBytes - kExpansionAllowance) / kMaxExpansion
            ? kMaxArchiveBytes
            : std::min(kMaxArchiveBytes, packed * kMaxExpansion + kExpansionAllowance);
    std::size_t total = 0;
    std::array<char, 65536> chunk{};
    const auto last = [&result] {
      return result.entries_.empty() ? std::string("the start of the file")
                                     : "the entry '" + result.entries_.back().name + "'";
    };
    for (;;) {
      archive_entry* header = nullptr;
      const int next = api.archive_read_next_header(a, &header);
      if (next == ARCHIVE_EOF) break;
      if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
        result.damage_ = "The file is damaged after " + last() + ".";
        break;  // what was read before stays; later entries are missing
      }
      // Tested once a further header has been found, so an archive of exactly kMaxEntries entries
      // still reaches its end without damage.
      if (result.entries_.size() >= kMaxEntries) {
        result.damage_ = "The file holds more than " + std::to_string(kMaxEntries) + " entries.";
        break;
      }
      GdprEntry entry;
      const char* name = api.archive_entry_pathname(header);
      entry.name = name != nullptr ? name : "";
      bool overTotal = false;
      for (;;) {
        const la_ssize_t got = api.archive_read_data(a, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
          entry.state = GdprEntryState::kUnreadable;
          break;
        }
        const std::size_t size = entry.bytes.size() + static_cast<std::size_t>(got);
        // Both limits are tested before the chunk is appended, the archive's first. With a bound
        // of 16 MB, an entry that grows past 16 MB ends the whole reading and never gets as far as
        // kTooLarge at 64 MB.
        if (total + size > bound) {
          overTotal = true;
          break;
        }
        if (size > kMaxEntryBytes) {
          entry.state = GdprEntryState::kTooLarge;
          api.archive_read_data_skip(a);
          break;
        }
        entry.bytes.append(chunk.data(), static_cast<std::size_t>(got));
      }
      if (overTotal) {
        // The entry that passes the bound is not kept; its name survives in this text alone. The
        // shift turns bytes into MB.
        result.damage_ = "The file unpacks to more than " + std::to_string(bound >> 20) +
                         " MB, more than a GDPR data file of its size holds (at the entry '" + entry.name + "').";
        break;
      }
      if (entry.state != GdprEntryState::kRead) {
        // Keeps the rule that bytes are held for kRead entries only. Clearing alone would leave
        // the string's capacity, up to 64 MB and more, with the entry.
        entry.bytes.clear();
        entry.bytes.shrink_to_fit();
      }
      total += entry.bytes.size();
      result.entries_.push_back(std::move(entry));
    }
    return result;
  }

  static std::string Reason(const core::ArchiveApi& api, archive* a, std::string_view fallback) {
    const char* text = api.archive_error_string(a);
    return text != nullptr && *text != 0 ? std::string(text) : std::string(fallback);
  }

  // Reads the archive by its central directory; a file without one (cut
  // short, or no ZIP archive) is read again entry by entry from its start, to
  // tell a damaged GDPR data file from a file of another kind.
  template <class OpenFn>
  static std::optional<GdprArchive> Open(OpenFn open, std::size_t packed, std::string* error) {
    try {
      std::string libraryError;
      const core::ArchiveApi* api = core::Archive(&libraryError);
      if (api == nullptr) {
        if (error != nullptr) *error = libraryError;
        return std::nullopt;
      }
      // Declared outside the block because the reason is copied from the first handle, which is
      // freed at the block's end, before the second attempt opens the source again.
      std::string whole;
      {
        ReadHandle reading{api, api->archive_read_new()};
        if (reading.handle == nullptr || api->archive_read_support_format_zip_seekable(reading.handle) != ARCHIVE_OK) {
          if (error != nullptr) *error = "Cannot read ZIP archives.";
          return std::nullopt;
        }
        if (open(*api, reading.handle) == ARCHIVE_OK) return Load(*api, reading.handle, packed);
        whole = Reason(*api, reading.handle, "Cannot open the file.");
      }
      ReadHandle streaming{api, api->archive_read_new()};
      if (streaming.handle != nullptr &&
          api->archive_read_support_format_zip_streamable(streaming.handle) == ARCHIVE_OK &&
          open(*api, streaming.handle) == ARCHIVE_OK) {
        GdprArchive cut = Load(*api, streaming.handle, packed);
        if (!cut.entries_.empty()) {
          const GdprEntry& reached = cut.entries_.back();
          // Reaching this point means the central directory could not be used, so even a pass that
          // met no error is reported as cut short. The texts for a passed bound stay as they are.
          // The prefix must match the wording in Load.
          if (cut.damage_.empty() || cut.damage_.starts_with("The file is damaged"))
            cut.damage_ = reached.state == GdprEntryState::kUnreadable
                              ? "The file is cut short or damaged in the entry '" + reached.name + "'."
                              : "The file is cut short after the entry '" + reached.name + "'.";
          return cut;
        }
      }
      if (error != nullptr) *error = whole;
      return std::nullopt;
    } catch (const std::exception& e) {  // memory: the file is refused whole
      if (error != nullptr) *error = e.what();
      return std::nullopt;
    }
  }
};

std::optional<GdprArchive> GdprArchive::OpenFile(const std::filesystem::path& path, std::string* error) {
  const std::string name = path.string();
  std::error_code ec;
  // A size that cannot be read counts as 0, which leaves Load the allowance alone as its bound; a
  // file that cannot be opened is reported by the open itself.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return GdprArchiveLoader::Open(
      [&name](const core::ArchiveApi& api, archive* a) { return api.archive_read_open_filename(a, name.c_str(), 65536); },
      ec ? 0 : static_cast<std::size_t>(size), error);
}

// The bytes are not copied as a whole, so they must last until this returns; the entries own what
// was unpacked.
std::optional<GdprArchive> GdprArchive::OpenMemory(std::string_view bytes, std::string* error) {
  return GdprArchiveLoader::Open(
      [bytes](const core::ArchiveApi& api, archive* a) {
        return api.archive_read_open_memory(a, bytes.data(), bytes.size());
      },
      bytes.size(), error);
}

int GdprArchive::FindEntry(std::string_view name) const {
  const std::string wanted = LowerTrimmed(name);
  // Names may repeat in a ZIP archive; the first match wins. Positions start at 1 so that 0 can
  // mean none.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (LowerTrimmed(entries_[i].name) == wanted) return static_cast<int>(i + 1);
  return 0;
}

JsonEntry ParseJsonEntry(const GdprEntry& entry) {
  JsonEntry result;
  if (entry.state == GdprEntryState::kTooLarge) {
    result.state = JsonEntryState::kTooLarge;
    return result;
  }
  if (entry.state == GdprEntryState::kUnreadable) {
    result.state = JsonEntryState::kUnreadable;
    return result;
  }
  nlohmann::json document = core::ParseJsonText(entry.bytes);
  if (document.is_discarded()) {
    result.state = JsonEntryState::kNotJson;
    return result;
  }
  // A bare value such as 5 or "text" is valid JSON but ends here, while an empty object or array
  // passes as kRead.
  if (!document.is_object() && !document.is_array()) {
    result.state = JsonEntryState::kNoValue;
    return result;
  }
  result.state = JsonEntryState::kRead;
  result.document = std::move(document);
  return result;
}

JsonEntry ReadJsonEntry(const GdprArchive& archive, std::string_view name) {
  const int position = archive.FindEntry(name);
  if (position == 0) return {};
  return ParseJsonEntry(archive.Entry(position));
}

bool IsParagraphEntry(std::string_view name) { return LowerTrimmed(name).starts_with("paragraph"); }

std::vector<std::pair<std::string, std::string>> ReadParagraphLines(std::string_view bytes) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    // Steps over one character only. After CR LF the LF then gives an empty line, which has no "="
    // and is dropped. The first "=" splits, so "Id = 5" gives id and 5, and "Text=a=b" gives text
    // and a=b.
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key = LowerTrimmed(line.substr(0, eq));
    if (key.empty()) continue;
    lines.emplace_back(std::move(key), std::string(core::TrimBlanks(line.substr(eq + 1))));
  }
  return lines;
}

}  // namespace exchange
