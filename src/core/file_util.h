#pragma once
// Small file helpers shared by every local file of the program: whole-file reads,
// crash-safe replacement of a file, the report of a failed write, and the rule
// that turns outside text into a folder name.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The whole contents of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file at `path` with `data` so that a crash, a full disk or a
// failed write leaves either the old file or the new one, never a torn one:
// the data goes to a temporary file in the same folder, is flushed to disk,
// and is then renamed over the old file. The new file gets `permissions` when
// given, else the permissions of the file it replaces, else the usual ones for
// a new file. Returns false (and leaves the old file untouched and
// LastFileError() set) when anything fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::optional<std::filesystem::perms> permissions = std::nullopt);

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

// A description of the last failure of the helpers above on this thread.
const std::string& LastFileError();

// A failed write of a file that holds the user's work is told to the user. The
// window kit installs a handler that shows it; until then it goes to stderr.
using FileFailureHandler = std::function<void(const std::string& message)>;
void SetFileFailureHandler(FileFailureHandler handler);
bool FileFailureHandlerSet();
void ReportFileFailure(const std::string& message);

// The folder name made from a text that comes from outside (a login name, an
// account code): letters and digits of ASCII, "_" and "-" are kept, every other
// character is dropped. A text that keeps nothing becomes "x" followed by the
// hexadecimal of its UTF-8 bytes, so that it can never name the parent folder
// and two such names stay apart. The empty text stays empty.
std::string SafeFolderName(std::string_view text);

// Test hook: the n-th low-level write from now on (1 = the next one) writes half
// of its bytes and then fails, as a crash or a full disk would; 0 switches it off.
void FailNthFileWriteForTesting(int n);

}  // namespace core
