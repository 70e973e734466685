#pragma once
// Clipboard, shell and facts about the computer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Clipboard.
void SetClipboardText(std::string_view text);
std::string GetClipboardText();
// Puts image object `image` on the clipboard; false when there is no such image.
bool SetClipboardImage(int image);
void ClearClipboard();

// Shell. Opening returns false when the system could not do it.
bool OpenUrl(std::string_view url);
bool OpenDocument(std::string_view path);  // a file or folder, with its usual program
// Starts a program with its own argument vector (never through a shell);
// does not wait for it.
bool RunProgram(std::string_view program, const std::vector<std::string>& arguments,
                std::string_view workingFolder = {});
// A short sound. This platform has no tone generator: the frequency and
// length are advisory and the system's beep sounds.
void Beep(int frequencyHz = 750, int durationMs = 100);

// The program.
std::string ProgramFilePath();
// The command-line arguments after the program's name.
std::vector<std::string> ProgramArguments();

// User folders (absolute paths, with no trailing separator).
enum class UserFolderKind { kDocuments, kAppData, kHome, kTemp, kDesktop };
std::string UserFolder(UserFolderKind kind);

int ProcessorCount();
// Logical dots per inch of the primary screen (96 on a standard screen).
int LogicalDpi();

struct ScreenInfo {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz
  int depth = 0;        // bits per pixel
};
std::vector<ScreenInfo> Screens();

// "Debian GNU/Linux 12 (bookworm)" and the like.
std::string OsVersionName();

// Mounted removable volumes (memory sticks): where they are mounted, their
// label and size.
struct DriveInfo {
  std::string path;
  std::string label;
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;
};
std::vector<DriveInfo> RemovableDrives();

}  // namespace plat
