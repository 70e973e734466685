#pragma once
// The self-update mode: a program started under a name that begins with
// "update" is the new release that the previous run downloaded. It copies
// itself over the installed program and starts that.
//
// Parameter 1 names the installed program; parameters 2 and later are passed
// on to it when it starts. Only the program's own file is replaced: the
// target must be an existing regular executable of this user whose own name
// is one of the brands' (a link is never followed: a link named like the
// program is refused, whatever it names). The new file is written beside it
// under a private name and then renamed over it, so a failed write never
// leaves half a program, and a password among the parameters is never
// passed on (the user logs in again). When done, successful or not, the
// temporary folder the update was downloaded into is removed.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// What the self-update needs of the system; the defaults use the platform
// layer, tests replace them.
struct SelfUpdateServices {
  // Waits while the program being replaced ends.
  std::function<void(int milliseconds)> wait;
  // The folder requester: the chosen folder, "" when cancelled.
  std::function<std::string(std::string_view title, std::string_view startFolder)> askFolder;
  // Starts a program with its arguments (no shell); false when it did not start.
  std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& arguments)> startProgram;
};
SelfUpdateServices DefaultSelfUpdateServices();

struct SelfUpdateResult {
  bool started = false;              // the updated program runs; this process ends now
  std::string failure;               // the reason when it did not
  std::filesystem::path written;     // the file that was written
};

// The failure texts.
inline constexpr std::string_view kUpdateTargetMissing = "Unable to find original program to update!\r\r";
inline constexpr std::string_view kUpdateSelfMissing = "Unable to find this update program!";
inline constexpr std::string_view kUpdateNoMemory = "Unable to allocate memory to finish update!";
inline constexpr std::string_view kUpdateReadFailed = "Unable to read update data!";
inline constexpr std::string_view kUpdateWriteFailed = "Unable to write update data!";
inline constexpr std::string_view kUpdateStartFailed = "Cannot start updated program.";
inline constexpr std::string_view kUpdateWriteProtectedTitle = "Write protected!  Choose somewhere else...";
inline constexpr std::string_view kUpdateProblemTitle = "There was a problem automatically updating.";
// How long the program being replaced is given to end.
inline constexpr int kSelfUpdateWait = 1000;  // ms

// Runs the self-update with this program's own file and its parameters.
SelfUpdateResult RunSelfUpdate(const std::filesystem::path& ownFile, const std::vector<std::string>& parameters,
                               const SelfUpdateServices& services);

// The warning of a failed self-update (no window of the program exists in
// this mode): the system's message box titled kUpdateProblemTitle.
void ShowSelfUpdateProblem(std::string_view reason);

}  // namespace mainwindow
