/*
 * Works out where the program runs from and where its data goes, and handles the command line that
 * can override this. DetectInstallPlace yields an install kind and sometimes a base folder;
 * ChooseDataFolderBase supplies a base by rule, ReadCommandLine may name one, and
 * CompleteDataFolder turns a base into the final folder. The system's folders and drives are
 * passed in as a FolderSystem, so the decisions depend on what the caller gives.
 * WipePasswordArguments destroys text in argv, so the parameters must be copied and read before it
 * runs.
 */
#include "app/data_folder_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "core/file_util.h"
#include "core/unicode_text.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace mainwindow {

namespace {

// Markers are in lower case, since they are sought in the lower-cased path, and have a slash at
// both ends so that only whole folder names match: "/sync/" is not found in "/mysync/". The kind
// is also the index of the label.
struct CloudMarker {
  std::string_view marker;
  std::int32_t kind;
};
// In the order they are tried: the longer Dropbox marker first.
constexpr std::array<CloudMarker, 10> kCloudFolderMarkers{{
    {"/dropbox (personal)/", 6},
    {"/dropbox/", 7},
    {"/google drive/", 8},
    {"/onedrive/", 9},
    {"/icloud drive/", 10},
    {"/hightail/", 12},
    {"/magic briefcase/", 11},
    {"/my elephantdrive/", 13},
    {"/sync/", 14},
    {"/box sync/", 15},
}};

// Indexed by install kind, so the order must not change: 12 gives "HighTail". Kind 0 has an empty
// label, which is why an ordinary installation shows no text.
constexpr std::array<std::string_view, 16> kInstallKindLabels{
    "",        "Memory stick",       "Laptop",         "Folder",          "Network",      "CDROM",
    "Dropbox (Personal)", "Dropbox", "Google Drive",   "Microsoft OneDrive", "Apple iCloud", "SugarSync",
    "HighTail", "ElephantDrive",     "Sync",           "Box"};

// A folder as text with "/" between its parts and one "/" at the end.
std::string FolderText(const fs::path& folder) {
  std::string text = folder.generic_string();
  if (text.empty() || text.back() != '/') text.push_back('/');
  return text;
}

// Compares the text only, without touching the disk: "/media/a/../b" and "/media/b/" are the same,
// but links are not followed.
bool SameFolder(const fs::path& a, const fs::path& b) {
  return FolderText(a.lexically_normal()) == FolderText(b.lexically_normal());
}

// Creates one folder level; true when it is a folder afterwards.
bool MakeFolder(const fs::path& folder) {
  std::error_code ec;
  // The error is not looked at, because a folder that already exists is fine; the check that
  // follows decides.
  fs::create_directory(folder, ec);
  return fs::is_directory(folder, ec);
}

// Whether a "Documents" folder is there or could be made; made only when
// `make` is set (otherwise a folder that may be written in could take it).
bool DocumentsFolderUsable(const fs::path& folder, bool make) {
  if (make) return MakeFolder(folder);
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  // A file of that name makes the folder unusable. When nothing is there, the right to write in
  // the parent stands for being able to create it.
  return !fs::exists(folder, ec) && ::access(folder.parent_path().c_str(), W_OK) == 0;
}

// A folder is a mount point when its device number differs from its parent's. "/" has no parent to
// compare with, so it is answered first; a folder that cannot be examined counts as no mount
// point.
bool DefaultIsMountPoint(const fs::path& folder) {
  if (folder == folder.root_path()) return true;
  struct stat own {}, parent {};
  if (::stat(folder.c_str(), &own) != 0) return false;
  if (::stat(folder.parent_path().c_str(), &parent) != 0) return false;
  return own.st_dev != parent.st_dev;
}

// A place F is writable for the title when F + title can be made and
// written in; a standard folder that does not exist yet (a fresh account's
// application-data folder) is made first.
bool WritablePlace(const fs::path& place, std::string_view title) {
  if (place.empty()) return false;
  std::error_code ec;
  fs::create_directories(place, ec);
  return core::EnsureWritableFolder(place, title);
}

}  // namespace

std::string_view InstallKindLabel(std::int32_t kind) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kInstallKindLabels.size())) return {};
  return kInstallKindLabels[static_cast<std::size_t>(kind)];
}

std::string InstallKindTextFor(std::int32_t kind) {
  const std::string_view label = InstallKindLabel(kind);
  if (label.empty()) return {};
  // For example, 4 gives "Network install detected." and 7 gives "Dropbox cloud storage detected."
  return std::string(label) + (kind > InstallKinds::kCdrom ? " cloud storage detected." : " install detected.");
}

FolderSystem SystemFolderSystem() {
  FolderSystem system;
  system.folders = core::UserFolders;
  for (const plat::DriveInfo& drive : plat::RemovableDrives()) system.removableRoots.emplace_back(drive.path);
  system.isMountPoint = DefaultIsMountPoint;
  return system;
}

// The first rule that fits decides: a cloud folder anywhere in the path, then a program folder
// named "reports", then the root of a drive. If none fits, the kind stays ordinary and the base
// empty.
InstallPlace DetectInstallPlace(const fs::path& programPath, const FolderSystem& system, bool makeFolders) {
  InstallPlace place;
  const std::string path = programPath.generic_string();
  const std::string lower = core::ToLowerText(path);

  for (const CloudMarker& cloud : kCloudFolderMarkers) {
    const std::size_t at = lower.find(cloud.marker);
    if (at == std::string::npos) continue;
    place.kind = cloud.kind;
    // The position is found in lower case but the original path is cut, which keeps its spelling.
    // For "/home/user/Dropbox/Apps/prog" the marker is at 10 and 9 long, so the first 19
    // characters give the base "/home/user/Dropbox/Documents".
    place.base = fs::path(path.substr(0, at + cloud.marker.size())) / "Documents";
    if (makeFolders) MakeFolder(place.base);
    return place;
  }

  const fs::path folder = programPath.parent_path();
  const std::string folderText = FolderText(folder);
  const std::string folderLower = core::ToLowerText(folderText);
  // FolderText has added the closing slash, so ".../Reports" matches but ".../MyReports" does not.
  // If its "Documents" cannot be used, the place is returned as ordinary and the drive rules are
  // not tried.
  if (folderLower.size() >= 9 && folderLower.compare(folderLower.size() - 9, 9, "/reports/") == 0) {
    const fs::path base = folder / "Documents";
    if (DocumentsFolderUsable(base, makeFolders)) {
      place.kind = InstallKinds::kFolder;
      place.base = base;
    }
    return place;
  }

  bool removable = false;
  // The program must lie in the root of the stick itself; a folder further down does not count.
  for (const fs::path& root : system.removableRoots) removable = removable || SameFolder(root, folder);
  const bool root = removable || (system.isMountPoint ? system.isMountPoint(folder) : DefaultIsMountPoint(folder));
  if (!root) return place;
  const fs::path base = folder / "Documents";
  // A drive root where "Documents" is neither there nor possible is taken for a read-only medium.
  // The base stays empty, so the folder rule decides.
  if (!DocumentsFolderUsable(base, makeFolders)) {
    place.kind = InstallKinds::kCdrom;
    return place;
  }
  place.base = base;
  // Removable is tested first because a stick is a mount point too and would otherwise be called a
  // network drive.
  if (removable) place.kind = InstallKinds::kMemoryStick;
  else if (folder == folder.root_path()) place.kind = InstallKinds::kLaptop;
  else place.kind = InstallKinds::kNetwork;
  return place;
}

fs::path ChooseDataFolderBase(std::string_view title, const FolderSystem& system) {
  // The first pass looks for the log-ins file before calling WritablePlace, since that call
  // creates folders; a place without data is left as it was.
  const core::UserFolderSet& f = system.folders;

  // Existing data.
  for (const fs::path& place : {f.documents, f.app_data})
    if (!place.empty() && core::HasRememberedLoginsFile(place, title) && WritablePlace(place, title)) return place;

  // A new place, and the data of an earlier one copied into it.
  const std::array<fs::path, 2> newPlaces{f.app_data, f.documents};
  for (std::size_t choice = 0; choice < newPlaces.size(); ++choice) {
    const fs::path& place = newPlaces[choice];
    if (!WritablePlace(place, title)) continue;
    // A place that already has log-ins is returned without copying, so older data never overwrites
    // it.
    if (!core::HasRememberedLoginsFile(place, title)) {
      std::vector<fs::path> earlier;
      // Documents is reached only when application data could not be written in, but its files may
      // still be readable, so they are tried before those in home.
      if (choice == 1) earlier.push_back(f.app_data);
      earlier.push_back(f.home);
      for (const fs::path& old : earlier) {
        if (old.empty() || SameFolder(old, place) || !core::HasRememberedLoginsFile(old, title)) continue;
        std::error_code ec;
        fs::copy(old / title, place / title,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        // Only the first earlier place with log-ins is copied; going on would let home's files
        // replace the newer ones.
        break;
      }
    }
    return place;
  }

  if (!f.home.empty()) return f.home;
  return f.temp;
}

CommandLineValues ReadCommandLine(const std::vector<std::string>& parameters, const FolderSystem& system) {
  CommandLineValues values;
  // Moves the index on, so a value is not read again as a switch, even if it begins with "-". A
  // switch at the very end gets an empty value, which is still set rather than nullopt.
  auto next = [&](std::size_t& i) { return i + 1 < parameters.size() ? parameters[++i] : std::string(); };
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    const std::string_view trimmed = core::TrimBlanks(parameter);
    // A blank parameter is an error as well. Values read before the error stay in the result.
    if (trimmed.empty() || trimmed.front() != '-') {
      values.errorTitle = kUnknownParameterTitle;
      values.errorParameter = parameter;
      break;
    }
    const std::string word = core::ToLowerText(trimmed.substr(1));
    if (word == "licence") {
      values.accountCode = core::ToUpperText(next(i));
    } else if (word == "username") {
      values.username = core::ToUpperText(next(i));
    } else if (word == "password") {
      values.password = next(i);
    } else if (word == "documents") {
      values.base = system.folders.documents;
    } else if (word == "temp") {
      values.base = system.folders.temp;
    } else if (word == "path") {
      values.base = fs::path(next(i));
    } else {
      values.errorTitle = kUnknownCommandTitle;
      values.errorParameter = parameter;
      break;
    }
  }
  return values;
}

std::vector<std::string> ParametersWithoutPassword(const std::vector<std::string>& parameters, std::size_t first) {
  std::vector<std::string> kept;
  for (std::size_t i = first; i < parameters.size(); ++i) {
    // Trims and lower-cases as ReadCommandLine does, so any spelling accepted there is dropped
    // here: {"-temp", "-Password", "x", "-documents"} becomes {"-temp", "-documents"}.
    if (core::ToLowerText(core::TrimBlanks(parameters[i])) == "-password") {
      ++i;  // and its value
      continue;
    }
    kept.push_back(parameters[i]);
  }
  return kept;
}

void WipePasswordArguments(int argc, char** argv) {
  // Starts after the program name and stops one short of the end, since a last "-password" has no
  // value to wipe.
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == nullptr || core::ToLowerText(core::TrimBlanks(argv[i])) != "-password") continue;
    ++i;
    if (argv[i] != nullptr) {
      // volatile: the stores must stay although nothing in the program reads them again
      volatile char* value = argv[i];
      // Runs up to the terminating zero and so never writes beyond the argument's own text.
      for (std::size_t k = 0; value[k] != '\0'; ++k) value[k] = '\0';
    }
  }
}

std::optional<fs::path> CompleteDataFolder(const fs::path& base, std::string_view title) {
  std::error_code ec;
  // A relative base, such as one given with "-path data", is resolved against the current
  // directory, so the result is a full path.
  const fs::path folder = fs::absolute(base, ec) / std::string(title);
  if (ec) return std::nullopt;
  if (!core::CreatePrivateFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace mainwindow
