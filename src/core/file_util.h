#pragma once
// Small file helpers shared by every local file of the program: whole-file reads,
// crash-safe replacement of a file, private folders, the report of a failed
// write, and the rule that turns outside text into a folder name.
//
// Everything the program keeps under its data folder is its user's alone: the
// files are written readable and writable by their owner only (0600) and the
// folders made enterable by their owner only (0700). A file the user asks for
// in a folder of the user's choosing (an exported PDF, favourites, a layout,
// a log) is the user's document: it is made as any program makes a new file,
// with the mode 0666 less the user's file-creation mask (umask), so that on a
// shared drive colleagues may read it when the user's mask lets them.
//
// Each kind has its one helper: WriteFileAtomically for the data folder,
// WriteUserFile for the user's folders.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The whole contents of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file at `path` with `data` so that a crash, a full disk or a
// failed write leaves either the old file or the new one, never a torn one:
// the data goes to a temporary file in the same folder, is flushed to disk,
// and is then renamed over the old file. The new file gets `permissions` when
// given, else owner read and write only (a file an earlier version wrote
// readable by others loses that with its next write). Returns false (and
// leaves the old file untouched and LastFileError() set) when anything fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::optional<std::filesystem::perms> permissions = std::nullopt);

// Appends `data` to the existing file at `path` (one the helpers above made,
// so owner-only), and with `flush` waits until it is on disk. For a journal
// beside a file written whole: a write cut short leaves a cut last line,
// which its reader must tell apart. False (LastFileError() set) when the file
// cannot be opened or the write or flush failed.
bool AppendToFile(const std::filesystem::path& path, std::string_view data, bool flush);

// AppendToFile whose wait for the disk comes later, so that the caller can
// do other work meanwhile (a journal's flush while the next request is on
// its way). Append writes at the end of the file and keeps it open for the
// appends that follow; Flush waits until everything appended is on disk.
// What Append wrote is in the file at once for every reader, and survives
// the end of the process; only a crash of the whole system can lose what
// was not yet flushed.
class AppendedFile {
 public:
  AppendedFile() = default;
  ~AppendedFile() { Close(); }
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;

  // Appends `data` to the existing file at `path`; a file of another path
  // still open is flushed and closed first. False (LastFileError() set, the
  // file closed) when the file cannot be opened, the write failed or that
  // flush failed.
  bool Append(const std::filesystem::path& path, std::string_view data);
  // True when nothing waits or what waited is on disk; false (LastFileError()
  // set, the file closed) when the flush failed.
  bool Flush();
  // Closes the file without waiting: what it waited for is on disk by other
  // means, or no longer needed.
  void Close();
  bool Open() const { return fd_ >= 0; }
  bool Waiting() const { return waiting_; }

 private:
  int fd_ = -1;
  bool waiting_ = false;  // appended since the last flush
  std::filesystem::path path_;
};

// Makes the new contents of a file at the path it is given (a new, empty file
// beside the file to replace, already made with the right permissions), for a
// writer that writes a file itself (the PDF writer). False when it failed; the
// file it leaves is then removed.
using FileWriter = std::function<bool(const std::filesystem::path& newFile)>;

// WriteFileAtomically for contents that `write` makes: owner read and write only.
// `write` is not called when the new file cannot be made beside `path`.
bool WriteFileAtomically(const std::filesystem::path& path, const FileWriter& write);

// Writes a file into a folder the user chose: replaced as WriteFileAtomically
// replaces a file, but made with the mode 0666 less the user's file-creation
// mask, also over a file that had other permissions. False (with
// LastFileError() set, the old file untouched) when anything fails; `write` is
// not called when the new file cannot be made beside `path`.
bool WriteUserFile(const std::filesystem::path& path, std::string_view data);
bool WriteUserFile(const std::filesystem::path& path, const FileWriter& write);

// WriteUserFile for a run of many files in the user's folders (one export
// file per pupil): each file's new contents are written through `write` on
// the caller's thread, then flushed to disk and renamed over their path on a
// thread of its own, in the order the files came, while the caller goes on
// to the next file. A file is thus never seen half-written under its name,
// and the caller does not wait for the disk. The folders' entries are
// flushed once, by Finish. At most kUserFilesWaiting files wait for their
// flush at a time (Write waits for room beyond that).
class UserFilesInOrder {
 public:
  static constexpr std::size_t kUserFilesWaiting = 16;

  UserFilesInOrder();
  ~UserFilesInOrder();  // Finish()
  UserFilesInOrder(const UserFilesInOrder&) = delete;
  UserFilesInOrder& operator=(const UserFilesInOrder&) = delete;

  // Makes the new contents of `path` beside it and hands them over to be put
  // in place. False (LastFileError() set, nothing left behind) when they
  // could not be made; `write` is not called when the new file cannot be made.
  bool Write(const std::filesystem::path& path, const FileWriter& write);

  struct Outcome {
    std::vector<std::filesystem::path> placed;  // in the order written
    std::size_t failed = 0;                     // written, but not put in place
    std::string lastError;                      // why the last of those failed
  };
  // Waits until every file handed over is in place or has failed; what
  // became of the files handed over since the last call.
  Outcome Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The two halves of WriteFileAtomically, for callers that must do something
// between writing the new contents and putting them in place (the rotation of
// the restore copies). WriteTemporaryBeside gives the temporary file's path,
// or nullopt on failure; ReplaceWithTemporary renames it over `path` and
// removes it when that fails; DiscardTemporary removes it unused.
std::optional<std::filesystem::path> WriteTemporaryBeside(
    const std::filesystem::path& path, std::string_view data,
    std::optional<std::filesystem::perms> permissions = std::nullopt);
bool ReplaceWithTemporary(const std::filesystem::path& temporary, const std::filesystem::path& path);
void DiscardTemporary(const std::filesystem::path& temporary);

// True for the names WriteTemporaryBeside gives its temporary files, so that
// folder listings can leave out what an interrupted write left behind.
bool IsTemporaryFileName(std::string_view file_name);

// Removes, in `folder` and the folders below it (links are not followed), the
// temporary files of writes whose process has ended: a write killed before
// its rename leaves the old file in place, so they are never needed. Files of
// a process that still runs (another copy of the program) stay. Gives the
// number removed.
int RemoveInterruptedWrites(const std::filesystem::path& folder);

// Makes `folder` and every missing folder above it, each enterable by its
// owner only; an existing `folder` of this user loses the permissions of
// group and others. True when it is a folder afterwards.
bool CreatePrivateFolder(const std::filesystem::path& folder);

// A description of the last failure of the helpers above on this thread.
const std::string& LastFileError();

// A failed write of a file that holds the user's work is told to the user. The
// window kit installs a handler that shows it; until then it goes to stderr.
using FileFailureHandler = std::function<void(const std::string& message)>;
void SetFileFailureHandler(FileFailureHandler handler);
bool FileFailureHandlerSet();
void ReportFileFailure(const std::string& message);

// The folder name made from a text that comes from outside (a login name, an
// account code), one name per text: a plain text (1 to 255 of the ASCII
// letters and digits, "_" and "-") is its own name; in any other text every
// byte outside those becomes "%" and two upper-case hexadecimal digits, and
// the empty text becomes "%"; a name that would be longer than 255 bytes
// becomes "%%" and the SHA-256 of the text in 64 lower-case digits. So a plain
// name never holds "%", no two texts share a name, and no name is empty, "."
// or "..", holds a separator or exceeds a file name's length. Empty (no
// name) when the text needs its SHA-256 and libcrypto cannot be loaded.
std::string SafeFolderName(std::string_view text);

// The folder name an earlier version made of the text: the plain characters
// kept and the others dropped, "x" and the hexadecimal of the bytes when none
// was kept, empty for the empty text. Only for finding an existing folder.
std::string EarlierFolderName(std::string_view text);

// Test hook: the n-th low-level write from now on (1 = the next one) writes half
// of its bytes and then fails, as a crash or a full disk would; 0 switches it off.
// kOfThisThread counts only the writes of the calling thread, so that a writer
// thread of its own (the offline copies) cannot take the failure meant for it.
enum class FailingWrites { kOfAnyThread, kOfThisThread };
void FailNthFileWriteForTesting(int n, FailingWrites which = FailingWrites::kOfAnyThread);

// Test hook for a process that is to end while it writes, as a kill ends
// it: the n-th low-level write from now on (1 = the next one) ends the
// process with SIGKILL, before any of its bytes or after half of them
// (`afterHalf`); 0 switches it off.
void KillAtNthFileWriteForTesting(int n, bool afterHalf);

}  // namespace core
