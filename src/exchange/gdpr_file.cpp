/*
 * Collects a school's local copies and packs them into one ZIP file. Folder scans turn file names
 * into record ids and the ids back into entry names, while a filter takes secret lines out of the
 * school details. The writer needs Create first, then AddBytes or AddFile per entry, then Finish.
 * It writes through libarchive to a ".part" file that gets its real name at the end; a failed data
 * write sets broken_, after which further entries are refused and Finish fails.
 */
#include "exchange/gdpr_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <system_error>

#include "core/archive_library.h"
#include "core/unicode_text.h"
#include "server/list_downloads.h"
#include "server/list_readers.h"

namespace exchange {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// The members and settings lines of the school details that hold secrets.
constexpr std::array<std::string_view, 2> kSecretDetailKeys = {"openaiorg", "openaikey"};

bool IsSecretKey(std::string_view key) {
  const std::string lower = core::ToLowerText(core::TrimBlanks(key));
  return std::find(kSecretDetailKeys.begin(), kSecretDetailKeys.end(), lower) != kSecretDetailKeys.end();
}

// The settings text without its secret lines, each taken out with its line
// end; every other byte stays. A line ends at CR, LF or CR LF: the program
// writes CR, but a text edited or imported elsewhere may hold LF alone.
std::string SettingsWithoutSecrets(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const std::size_t brk = text.find_first_of("\r\n");
    const std::string_view body = text.substr(0, brk);
    std::size_t end = text.size();
    if (brk != std::string_view::npos) {
      end = brk + 1;
      // CR LF counts as one line end. In "a=1\r\nb=2" the CR is at 3, end becomes 4 and the LF
      // moves it to 5, where the next line starts.
      if (text[brk] == '\r' && end < text.size() && text[end] == '\n') ++end;
    }
    const std::size_t equals = body.find('=');
    // A line without "=" names no key and is kept. The first "=" ends the key, so a value may hold
    // more of them.
    if (equals == std::string_view::npos || !IsSecretKey(body.substr(0, equals))) kept += text.substr(0, end);
    text.remove_prefix(end);
  }
  return kept;
}

std::vector<GdprSourceFile> NumberedFiles(const fs::path& folder, std::string_view extension,
                                          std::string (*entryName)(std::int32_t)) {
  std::vector<GdprSourceFile> files;
  std::error_code ec;
  // A failed check on one item just skips it, since increment resets ec before the loop tests it
  // again. A folder that cannot be opened gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::optional<std::int32_t> id = RecordIdOfFileName(it->path().filename().string(), extension);
    if (id) files.push_back({*id, it->path(), entryName(*id)});
  }
  std::sort(files.begin(), files.end(), [](const GdprSourceFile& a, const GdprSourceFile& b) { return a.id < b.id; });
  return files;
}

}  // namespace

std::string DocumentsEntryName(std::int32_t reportId) {
  return std::string(kGdprDocumentsPrefix) + std::to_string(reportId) + ".json";
}
std::string ParagraphEntryName(std::int32_t paragraphId) {
  return std::string(kGdprParagraphPrefix) + std::to_string(paragraphId) + ".txt";
}
std::string ImageEntryName(std::int32_t imageId) {
  return std::string(kGdprImagePrefix) + std::to_string(imageId) + ".json";
}

std::optional<std::int32_t> RecordIdOfFileName(std::string_view fileName, std::string_view extension) {
  // Using <= demands at least one character before the extension, so ".txt" alone is refused. With
  // an empty extension, as for folder names, it refuses the empty name.
  if (fileName.size() <= extension.size() ||
      core::ToLowerText(fileName.substr(fileName.size() - extension.size())) != core::ToLowerText(extension))
    return std::nullopt;
  const std::string_view digits = fileName.substr(0, fileName.size() - extension.size());
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the name:
    // "2147483647" passes and "2147483648" is refused.
    if (value > INT32_MAX) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> ReportIdsOfCopy(const fs::path& reportsCopy) {
  std::vector<std::int32_t> ids;
  const std::optional<server::Json> root = server::LoadJsonFile(reportsCopy);
  if (!root || !root->is_object()) return ids;
  const server::Json* reports = server::FindListArray(*root, "reports");
  if (reports == nullptr) return ids;
  for (const server::Json& report : *reports) {
    if (!report.is_object()) continue;
    for (const auto& [name, value] : report.items()) {
      if (core::ToLowerText(name) != "id") continue;
      const std::int32_t id = server::ReplyInt32(value);
      if (id > 0) ids.push_back(id);
      break;
    }
  }
  return ids;
}

std::vector<GdprSourceFile> ParagraphFilesOfPeriod(const fs::path& periodFolder) {
  std::vector<std::pair<std::int32_t, fs::path>> students;
  std::error_code ec;
  for (fs::directory_iterator it(periodFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    const std::optional<std::int32_t> id = RecordIdOfFileName(it->path().filename().string(), "");
    if (id) students.emplace_back(*id, it->path());
  }
  // Ordered by student first, so paragraph ids rise only within one student: 20.txt of student 3
  // comes before 4.txt of student 5.
  std::sort(students.begin(), students.end());
  std::vector<GdprSourceFile> files;
  for (const auto& [student, folder] : students) {
    std::vector<GdprSourceFile> own = NumberedFiles(folder, ".txt", ParagraphEntryName);
    files.insert(files.end(), own.begin(), own.end());
  }
  return files;
}

std::vector<GdprSourceFile> ImageFilesInFolder(const fs::path& imagesFolder) {
  return NumberedFiles(imagesFolder, ".json", ImageEntryName);
}

std::optional<std::string> DetailsWithoutSecrets(std::string_view detailsReply) {
  server::Json root = server::Json::parse(detailsReply, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  // Names are gathered here and erased after the loop, because erasing a member during the walk
  // would invalidate its iterator.
  std::vector<std::string> secrets;
  for (auto& [name, value] : root.items()) {
    if (IsSecretKey(name)) {
      secrets.push_back(name);
    } else if (core::ToLowerText(name) == "variables" && value.is_string()) {
      value = SettingsWithoutSecrets(value.get<std::string>());
    }
  }
  for (const std::string& name : secrets) root.erase(name);
  return root.dump(1, '\t');
}

// --- The archive ------------------------------------------------------------------

GdprArchiveWriter::~GdprArchiveWriter() { Abandon(); }

bool GdprArchiveWriter::Create(const fs::path& file, std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  Abandon();
  std::string why;
  const core::ArchiveApi* const api = core::Archive(&why);
  if (api == nullptr) return fail("The archive cannot be started. " + why);
  file_ = file;
  part_ = file;
  part_ += ".part";
  // The mode given to open applies to a newly created file alone, so fchmod sets it again for a
  // ".part" left from before. O_TRUNC empties such a leftover.
  fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Cleared so that Abandon will not delete a file this writer never opened.
    part_.clear();
    return fail("The file cannot be created.");
  }
  ::fchmod(fd_, 0600);
  archive_ = api->archive_write_new();
  // The chain stops at the first failure, and its order matters: libarchive takes the format and
  // options before the archive is opened on the descriptor.
  broken_ = archive_ == nullptr || api->archive_write_set_format_zip(archive_) != ARCHIVE_OK ||
            api->archive_write_set_options(archive_, "zip:compression=deflate,zip:compression-level=6") !=
                ARCHIVE_OK ||
            api->archive_write_open_fd(archive_, fd_) != ARCHIVE_OK;
  failed_ = written_ = 0;
  if (broken_) {
    Abandon();
    return fail("The archive cannot be started.");
  }
  return true;
}

bool GdprArchiveWriter::BeginEntry(std::string_view entry, std::int64_t size) {
  // Entry names are made here, but a name with a folder part is refused all
  // the same: the file holds bare names only.
  if (archive_ == nullptr || broken_ || entry.empty() || entry.find_first_of("/\\") != std::string_view::npos)
    return false;
  // archive_ is set only after Create has obtained this table, so no null test is made here.
  const core::ArchiveApi* const api = core::Archive();
  archive_entry* header = api->archive_entry_new();
  const std::string name(entry);
  api->archive_entry_set_pathname(header, name.c_str());
  api->archive_entry_set_filetype(header, AE_IFREG);
  api->archive_entry_set_perm(header, 0600);
  // The size goes into the header before the data, so the caller must then write exactly this many
  // bytes.
  api->archive_entry_set_size(header, static_cast<la_int64_t>(size));
  api->archive_entry_set_mtime(header, std::time(nullptr), 0);
  const int result = api->archive_write_header(archive_, header);
  api->archive_entry_free(header);
  // A fatal result ends the archive; a lesser one costs this entry alone.
  if (result == ARCHIVE_FATAL) broken_ = true;
  return result == ARCHIVE_OK;
}

bool GdprArchiveWriter::AddBytes(std::string_view entry, std::string_view bytes) {
  bool ok = BeginEntry(entry, static_cast<std::int64_t>(bytes.size()));
  if (ok && !bytes.empty()) {
    const la_ssize_t wrote = core::Archive()->archive_write_data(archive_, bytes.data(), bytes.size());
    ok = wrote == static_cast<la_ssize_t>(bytes.size());
    if (!ok) broken_ = true;
  }
  if (ok) {
    ++written_;
  } else {
    ++failed_;
  }
  return ok;
}

bool GdprArchiveWriter::AddFile(const fs::path& source, std::string_view entry) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  if (in < 0 || ::fstat(in, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    if (in >= 0) ::close(in);
    ++failed_;
    return false;
  }
  bool ok = BeginEntry(entry, static_cast<std::int64_t>(facts.st_size));
  // Counts down the size promised in the header. A file of 150,000 bytes, read in full chunks,
  // goes in pieces of 65,536, 65,536 and 18,928; bytes appended after fstat are left out.
  std::int64_t left = facts.st_size;
  std::vector<char> chunk(kCopyChunk);
  while (ok && left > 0) {
    const ssize_t got = ::read(in, chunk.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyChunk)));
    if (got <= 0) {
      // The file became shorter while it was copied: the entry is broken.
      ok = false;
      broken_ = true;
      break;
    }
    const la_ssize_t wrote = core::Archive()->archive_write_data(archive_, chunk.data(), static_cast<std::size_t>(got));
    if (wrote != got) {
      ok = false;
      broken_ = true;
    }
    left -= got;
  }
  ::close(in);
  if (ok) {
    ++written_;
  } else {
    ++failed_;
  }
  return ok;
}

bool GdprArchiveWriter::Close() {
  if (archive_ == nullptr) return false;
  const core::ArchiveApi* const api = core::Archive();
  // Closing the archive writes the ZIP's directory, so it must come before fsync and close. Later
  // steps run even when an earlier one fails, so that both the archive and the descriptor are
  // released.
  const bool closed = api->archive_write_close(archive_) == ARCHIVE_OK;
  api->archive_write_free(archive_);
  archive_ = nullptr;
  const bool synced = ::fsync(fd_) == 0;
  const bool shut = ::close(fd_) == 0;
  fd_ = -1;
  return closed && synced && shut && !broken_;
}

bool GdprArchiveWriter::Finish() {
  if (archive_ == nullptr) return false;
  if (!Close()) {
    Abandon();
    return false;
  }
  std::error_code ec;
  fs::rename(part_, file_, ec);
  if (ec) {
    Abandon();
    return false;
  }
  // The temporary name is gone now; forgetting it keeps the destructor from removing a later file
  // of that name.
  part_.clear();
  return true;
}

// Each step tests its own state, so the call can be repeated. The entry counters are kept and can
// still be read afterwards.
void GdprArchiveWriter::Abandon() {
  if (archive_ != nullptr) Close();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!part_.empty()) {
    std::error_code ec;
    fs::remove(part_, ec);
    part_.clear();
  }
}

}  // namespace exchange
