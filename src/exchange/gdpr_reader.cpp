#include "exchange/gdpr_reader.h"

#include <array>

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
  static std::optional<GdprArchive> Load(const core::ArchiveApi& api, archive* a, std::string* error) {
    GdprArchive result;
    std::size_t total = 0;
    std::array<char, 65536> chunk{};
    for (;;) {
      archive_entry* header = nullptr;
      const int next = api.archive_read_next_header(a, &header);
      if (next == ARCHIVE_EOF) break;
      if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
        if (result.entries_.empty()) {
          if (error != nullptr) *error = Reason(api, a, "Not a GDPR data file.");
          return std::nullopt;
        }
        break;  // what was read before stays; later entries are missing
      }
      GdprEntry entry;
      const char* name = api.archive_entry_pathname(header);
      entry.name = name != nullptr ? name : "";
      if (result.entries_.size() >= kMaxEntries) break;
      const std::size_t room = std::min(kMaxEntryBytes, kMaxArchiveBytes - total);
      for (;;) {
        const la_ssize_t got = api.archive_read_data(a, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
          entry.state = GdprEntryState::kUnreadable;
          break;
        }
        if (entry.bytes.size() + static_cast<std::size_t>(got) > room) {
          entry.state = GdprEntryState::kTooLarge;
          api.archive_read_data_skip(a);
          break;
        }
        entry.bytes.append(chunk.data(), static_cast<std::size_t>(got));
      }
      if (entry.state != GdprEntryState::kRead) {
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

  template <class OpenFn>
  static std::optional<GdprArchive> Open(OpenFn open, std::string* error) {
    try {
      std::string libraryError;
      const core::ArchiveApi* api = core::Archive(&libraryError);
      if (api == nullptr) {
        if (error != nullptr) *error = libraryError;
        return std::nullopt;
      }
      ReadHandle reading{api, api->archive_read_new()};
      if (reading.handle == nullptr || api->archive_read_support_format_zip(reading.handle) != ARCHIVE_OK) {
        if (error != nullptr) *error = "Cannot read ZIP archives.";
        return std::nullopt;
      }
      if (open(*api, reading.handle) != ARCHIVE_OK) {
        if (error != nullptr) *error = Reason(*api, reading.handle, "Cannot open the file.");
        return std::nullopt;
      }
      return Load(*api, reading.handle, error);
    } catch (const std::exception& e) {  // memory: the file is refused whole
      if (error != nullptr) *error = e.what();
      return std::nullopt;
    }
  }
};

std::optional<GdprArchive> GdprArchive::OpenFile(const std::filesystem::path& path, std::string* error) {
  const std::string name = path.string();
  return GdprArchiveLoader::Open(
      [&name](const core::ArchiveApi& api, archive* a) { return api.archive_read_open_filename(a, name.c_str(), 65536); },
      error);
}

std::optional<GdprArchive> GdprArchive::OpenMemory(std::string_view bytes, std::string* error) {
  return GdprArchiveLoader::Open(
      [bytes](const core::ArchiveApi& api, archive* a) {
        return api.archive_read_open_memory(a, bytes.data(), bytes.size());
      },
      error);
}

int GdprArchive::FindEntry(std::string_view name) const {
  const std::string wanted = LowerTrimmed(name);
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
