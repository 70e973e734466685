#pragma once
// Where the program keeps its data: the install kind found from the
// program's own path, the folder rule of an ordinary installation (with the
// copy of data left by an earlier choice), the command line, and the
// completed data folder (the chosen base, then the program title).
//
// The program runs from anywhere: an installation folder, a memory stick, a
// read-only medium, or a folder inside a cloud-synchronised tree. On this
// system the drive roots of the original are mount points: the root of a
// removable volume is a memory stick, the root file system a laptop's own
// disk, any other mount point a network drive. The user's Documents,
// application-data, home and temporary folders come from the platform layer
// (core::UserFolders).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_folders.h"

namespace mainwindow {

// Where the program runs from.
struct InstallKinds {
  static constexpr std::int32_t kOrdinary = 0;
  static constexpr std::int32_t kMemoryStick = 1;
  static constexpr std::int32_t kLaptop = 2;
  static constexpr std::int32_t kFolder = 3;
  static constexpr std::int32_t kNetwork = 4;
  static constexpr std::int32_t kCdrom = 5;
  static constexpr std::int32_t kFirstCloud = 6;  // 6 to 15: the cloud folders in marker order
  static constexpr std::int32_t kLastCloud = 15;
};

// The label of an install kind ("Memory stick", ..., "Box"); empty for 0 and
// any other value.
std::string_view InstallKindLabel(std::int32_t kind);
// The text of the log-in window: the label and " install detected." (kinds
// 1 to 5) or " cloud storage detected." (above 5); empty for no label.
std::string InstallKindTextFor(std::int32_t kind);

// What the choice reads of the system.
struct FolderSystem {
  core::UserFolderSet folders;                         // Documents, application data, home, temporary
  std::vector<std::filesystem::path> removableRoots;   // mount points of memory sticks
  // True for a mount point (a drive's root). Default: the folder's device
  // differs from its parent's, or the folder is "/".
  std::function<bool(const std::filesystem::path&)> isMountPoint;
};
// The system's folders (core::UserFolders as the platform filled them) and
// removable volumes.
FolderSystem SystemFolderSystem();

// Stage 1: the install kind from the program's full path, and for a
// cloud-synchronised tree, a "reports" folder or a drive root the base
// folder it brings (created when missing, a failure not reported). Without
// `makeFolders` (a data folder named on the command line takes the base's
// place) nothing is created: a "Documents" folder that is not there counts
// as one that could be made when its folder may be written in.
struct InstallPlace {
  std::int32_t kind = InstallKinds::kOrdinary;
  std::filesystem::path base;  // empty: the folder rule decides
};
InstallPlace DetectInstallPlace(const std::filesystem::path& programPath, const FolderSystem& system,
                                bool makeFolders = true);

// Stage 2: the folder rule for `title`: the first writable place that
// already holds remembered log-ins (Documents, then application data);
// else the first writable new place (application data, then Documents),
// into which the data of an earlier place (application data or home, from
// the new place's rank on) is copied when it holds remembered log-ins and
// the new one does not; else the home folder, else the temporary folder.
std::filesystem::path ChooseDataFolderBase(std::string_view title, const FolderSystem& system);

// Stage 3: the command line.
struct CommandLineValues {
  std::optional<std::filesystem::path> base;  // "-documents", "-temp", "-path X": the later wins
  std::optional<std::string> accountCode;     // "-licence X", upper case
  std::optional<std::string> username;        // "-username X", upper case
  std::optional<std::string> password;        // "-password X", as given
  // A switch outside the table ("Unknown command:") or a parameter without
  // "-" ("Unknown parameter:") stops the reading; the title and the
  // parameter as given.
  std::string errorTitle;
  std::string errorParameter;
};
inline constexpr std::string_view kUnknownCommandTitle = "Unknown command:";
inline constexpr std::string_view kUnknownParameterTitle = "Unknown parameter:";
CommandLineValues ReadCommandLine(const std::vector<std::string>& parameters, const FolderSystem& system);

// The parameters from `first` on without a "-password" switch and its value:
// what a program started again by this one is given (the user logs in again).
std::vector<std::string> ParametersWithoutPassword(const std::vector<std::string>& parameters, std::size_t first = 0);

// Overwrites with zero bytes, in the process's own argument memory, the value
// after every "-password" switch, so that the process list (and
// /proc/PID/cmdline) no longer shows it once the command line has been read.
void WipePasswordArguments(int argc, char** argv);

// The data folder of a base and a title: base / title. Created when missing;
// nullopt when it is neither there nor creatable.
std::optional<std::filesystem::path> CompleteDataFolder(const std::filesystem::path& base, std::string_view title);
// The message of a data folder that cannot be created.
inline constexpr std::string_view kCannotCreateCacheFolder = "Cannot create cache folder:\r";

}  // namespace mainwindow
