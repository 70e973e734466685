/*
 * Routes files dropped on a gadget to the code registered for it, and turns dropped pictures into
 * images on the server. A drop is matched first against the handler map, then against a fixed
 * table of picture targets, whose drop kind leads to an action in a second map. For a picture
 * target the files are decoded, encoded again and compared by name and checksum with ImageTable,
 * so that only new or changed ones are sent. The image list is then downloaded, and the id passed
 * to the action is read from the refreshed table. Actions and handlers must be registered before a
 * drop arrives, or the gadget refuses it.
 */
#include "layouts/picture_drops.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "core/checksum.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "layouts/image_store.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"

namespace layouts {

namespace {

constexpr int kDropStatusBar = core::ids::kInternetAccessStatusBar;
// A picture file bigger than this is no picture the school would print.
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;

// DispatchFileDrop acts on the first row whose gadget matches, so a gadget may stand here once
// only. The array size is fixed: a row added without raising it does not compile, and a size too
// large leaves zeroed rows that would match gadget 0.
constexpr std::array<PictureDropTarget, 6> kTargets = {{
    {18, kDropStudentList, 3, DropRight::kStudentEditor},
    {489, kDropImagesList, 0, DropRight::kAdministrator},
    {530, kDropSignature, 2, DropRight::kAdministrator},
    {792, kDropPortrait, 3, DropRight::kStudentEditor},
    {285, kDropSchoolLogo, 0, DropRight::kAdministrator},
    {559, kDropFormPhoto, 0, DropRight::kAdministrator},
}};

// Built on the first call, so a registration may run at any point of program start without
// depending on the order in which globals are set up.
std::map<int, std::function<void(std::int32_t)>>& DropActions() {
  static std::map<int, std::function<void(std::int32_t)>> actions;
  return actions;
}

std::map<int, std::function<void(const std::vector<std::string>&)>>& FileHandlers() {
  static std::map<int, std::function<void(const std::vector<std::string>&)>> handlers;
  return handlers;
}

// Shows the warning itself when it refuses, so the caller adds none and asks only when the drop
// would otherwise go ahead. The student right is one bit: rights of 6 (binary 110) pass, rights of
// 5 (binary 101) do not.
bool MayDrop(DropRight right) {
  if (core::UserIsAdministrator != 0) return true;
  if (right == DropRight::kStudentEditor && (core::CurrentUserStudentRights & 2) != 0) return true;
  core::ShowWarningMessage(right == DropRight::kStudentEditor
                               ? "Only the Administrator or a teacher who may edit [students] can add their pictures."
                               : "Only the Administrator can add images.");
  return false;
}

// The picture file's contents; nullopt for a missing, empty or oversized file.
std::optional<std::string> ReadPictureFile(const std::string& path) {
  // With an error code the file system calls report trouble instead of throwing, so an unreadable
  // path is skipped like a missing file.
  std::error_code error;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // The limit is inclusive: a file of exactly 67108864 bytes is still read.
  if (error || size == 0 || size > kLargestPictureFile) return std::nullopt;
  return core::ReadWholeFile(file);
}

}  // namespace

std::span<const PictureDropTarget> PictureDropTargets() { return kTargets; }

// Registering a kind again replaces its action; an empty function switches the target off, as
// DispatchFileDrop tests for one.
void SetPictureDropAction(int dropKind, std::function<void(std::int32_t)> action) {
  DropActions()[dropKind] = std::move(action);
}

void SetFileDropHandler(int gadget, std::function<void(const std::vector<std::string>&)> handler) {
  FileHandlers()[gadget] = std::move(handler);
}

// "a.png", an empty line and " b.png" give two paths. The end test comes after the line is taken,
// since the last path has no line feed behind it.
std::vector<std::string> DroppedPaths(std::string_view files) {
  std::vector<std::string> paths;
  while (true) {
    const std::size_t end = files.find('\n');
    const std::string_view line = core::TrimBlanks(files.substr(0, end));
    if (!line.empty()) paths.emplace_back(line);
    if (end == std::string_view::npos) break;
    files.remove_prefix(end + 1);
  }
  return paths;
}

bool DispatchFileDrop(int gadget, std::string_view files) {
  if (const auto handler = FileHandlers().find(gadget); handler != FileHandlers().end() && handler->second) {
    // Called through a copy, so that a handler which registers another one for its own gadget does
    // not destroy the function that is running.
    const std::function<void(const std::vector<std::string>&)> handle = handler->second;
    handle(DroppedPaths(files));
    return true;
  }
  for (const PictureDropTarget& target : kTargets) {
    if (target.gadget != gadget) continue;
    const auto action = DropActions().find(target.dropKind);
    // Tested before the right, so a target without an action reports false and shows no warning.
    if (action == DropActions().end() || !action->second) return false;
    // A refused drop still counts as handled: the user has had the warning.
    if (!MayDrop(target.right)) return true;
    if (target.dropKind == kDropStudentList && core::CurrentStudentId == 0) {
      // Nothing is sent: the picture would be nobody's portrait.
      core::ShowWarningMessage("Please choose a [student] first: a picture dropped on the report becomes the "
                               "portrait of the [student] whose report is shown.");
      return true;
    }
    // Copied before the upload, so a change to the map while it runs cannot invalidate the action.
    const std::function<void(std::int32_t)> act = action->second;
    const ImageDropResult result =
        HandleImageFileDrop(core::LoginUsername, core::LoginPassword, files, target.imageKind);
    if (result.firstImageId != 0) act(result.firstImageId);
    return true;
  }
  return false;
}

ImageDropResult HandleImageFileDrop(const std::string& username, const std::string& password,
                                    std::string_view files, int imageKind) {
  ImageDropResult result;
  if (core::CurrentReportId != core::SchoolDetails.report) {
    core::ShowWarningMessage("Past reports restriction:\x1bYou cannot drag 'n' drop to past reports.");
    return result;
  }
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage("Tandemloom restriction:\x1bYou cannot drag 'n' drop in Tandemloom.");
    return result;
  }
  std::string firstName;
  bool firstIsHere = false;  // the first picture was uploaded or found identical in this drop
  for (const std::string& path : DroppedPaths(files)) {
    const std::optional<std::string> bytes = ReadPictureFile(path);
    if (!bytes) continue;
    const int picture = plat::DecodeImage(plat::kNewImage, *bytes);
    if (picture == plat::kNoImage) continue;
    const std::string graphic = EncodeSmallestImage(picture);
    // Freed before the result is looked at, so both outcomes release the decoded image.
    plat::FreeImage(picture);
    if (graphic.empty()) continue;
    // Taken over the encoded graphic, not the file's bytes, and sent with the upload, so it must
    // be compared with checksums made the same way.
    const std::int32_t crc = core::TextChecksum(graphic);
    const std::string name = std::filesystem::path(path).filename().string();
    // The first usable picture counts, not the first path: of "notes.txt", "a.png" and "b.png" it
    // is "a.png" when the text file does not decode.
    const bool first = firstName.empty();
    if (first) firstName = name;

    const int index = FindImageIndexByName(name);
    const core::ImageRecord* known = index >= 0 ? &core::ImageTable[static_cast<std::size_t>(index)] : nullptr;
    if (known != nullptr && known->crc == crc) {
      if (first) firstIsHere = true;
      continue;
    }
    // Both counters are still 0 only before the first upload, so a drop of nothing but known
    // pictures never shows progress.
    if (result.uploaded + result.failed == 0) core::ShowProgressStep("Adding image(s) online", 1);
    const std::int32_t sent =
        known != nullptr
            ? server::UploadReplacementImage(username, password, known->id, name, graphic, crc, imageKind, kDropStatusBar)
            : server::UploadNewImageGraphic(username, password, name, graphic, crc, imageKind, kDropStatusBar);
    if (sent != 0) {
      ++result.uploaded;
      if (first) firstIsHere = true;
    } else {
      ++result.failed;
    }
  }
  if (result.failed > 0) {
    // Told before the download, whose reply would replace the server's reason.
    core::ShowProgressStep("");
    core::ShowErrorWithDetail("Unable to add image.");
  }
  if (result.uploaded + result.failed > 0) {
    if (result.uploaded > 0) server::DownloadImages(core::AccountCode, username, password, kDropStatusBar, 1);
    core::ShowProgressStep("");
    server::CallListHook(server::ListHooks().fillImagesList, -2);
  }
  if (firstIsHere) {
    // Looked up by name only after the download, since the upload's return value is used merely as
    // success or failure. If the name is not in the table, the id stays 0 and no action runs.
    const int index = FindImageIndexByName(firstName);
    if (index >= 0) result.firstImageId = core::ImageTable[static_cast<std::size_t>(index)].id;
  }
  return result;
}

}  // namespace layouts
