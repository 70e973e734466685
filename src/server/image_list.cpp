/*
 * Fills ImageTable from the image list and stores single downloaded images in it, with a picture
 * made from each graphic. ReadImageList replaces the used run, which ends at the first entry with
 * id 0, and sorts it by name. StoreDownloadedImage then fills one entry, from a server reply or
 * from the local copy at ImageCopyPath. Both call the waitForImageReaders hook before they change
 * the table, because they free pictures that it holds.
 */
#include "server/image_list.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/checksum.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "platform/image.h"
#include "server/list_downloads.h"
#include "server/server_globals.h"
#include "server/list_hooks.h"
#include "server/request.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

constexpr std::string_view kImageNotDownloadedText = "Unable to download image.";
constexpr std::string_view kImageChecksumText = "Image incorrectly downloaded, please try again later.";

// Sets the caller's handle to 0 as well, so a second call on the same entry does nothing.
void FreePicture(std::int32_t& picture) {
  if (picture != 0 && plat::IsImage(picture)) plat::FreeImage(picture);
  picture = 0;
}

// The number of entries of the used run from index 0.
int UsedImageEntries() {
  int used = 0;
  while (used < core::ImageTableSize && core::ImageTable[used].id != 0) ++used;
  return used;
}

}  // namespace

std::optional<std::int32_t> ReadImageList(const Json& root) {
  const Json* array = FindListArray(root, "images");
  if (array == nullptr) return std::nullopt;
  CallListHook(ListHooks().waitForImageReaders);
  // Counted before anything is cleared, since clearing sets the ids to 0 that mark the end of the
  // run.
  const int used = UsedImageEntries();
  for (int i = 0; i < used; ++i) {
    FreePicture(core::ImageTable[i].picture);
    core::ImageTable[i] = core::ImageRecord{};
  }
  int filled = 0;
  for (const Json& element : *array) {
    if (filled >= core::ImageTableSize) break;
    if (!element.is_object()) continue;
    core::ImageRecord image = ReadImageElement(element);
    if (image.id <= 0) continue;
    // Skipped elements leave no gap: ids 5, 0, 7 fill indexes 0 and 1, so the run does not end
    // early.
    core::ImageTable[filled++] = std::move(image);
  }
  if (filled > 1) {
    // Each name is lower-cased once here instead of at every comparison. The stable sort keeps
    // equal names in the reply's order: "logo", "Badge", "LOGO" become "Badge", "logo", "LOGO".
    std::vector<std::pair<std::string, core::ImageRecord>> keyed;
    keyed.reserve(filled);
    for (int i = 0; i < filled; ++i) {
      keyed.emplace_back(core::ToLowerText(core::ImageTable[i].name), std::move(core::ImageTable[i]));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < filled; ++i) core::ImageTable[i] = std::move(keyed[i].second);
  }
  NoteImagesDownloaded(-1);
  return filled;
}

std::filesystem::path ImageCopyPath(std::int32_t imageId) {
  if (imageId <= 0) return {};
  return ImagesFolder / (std::to_string(imageId) + ".json");
}

int StoreDownloadedImage(int tableIndex, std::int32_t imageId, const Json* document, bool fromServer,
                         std::string* untold) {
  const auto tell = [untold](std::string_view text) {
    if (untold != nullptr) {
      *untold = std::string(text);
    } else {
      ShowWarningMessage(text);
    }
  };
  if (document == nullptr) {
    tell(kCannotOpenCopyText);
    return 0;
  }
  if (!document->is_object()) {
    if (fromServer) tell(kNotAnObjectText);
    return 0;
  }
  // The reply must name the image asked for: an id that is missing, empty
  // or another image's would store a picture under the wrong id.
  const Json* idMember = FindMember(*document, "id");
  const std::string idText = idMember != nullptr ? ReplyText(*idMember) : std::string();
  // The empty text is tested first, so idMember is not null by the time it is dereferenced.
  if (idText.empty() || imageId <= 0 || ReplyInt32(*idMember) != imageId || tableIndex < 0 ||
      tableIndex >= core::ImageTableSize) {
    if (fromServer) tell(kImageNotDownloadedText);
    return 0;
  }
  CallListHook(ListHooks().waitForImageReaders);
  core::ImageRecord& entry = core::ImageTable[tableIndex];
  // An entry that held another image loses its picture at once; for the same image the old picture
  // stays until a new one has been made.
  if (entry.id != imageId) FreePicture(entry.picture);

  bool graphicFound = false;
  bool badStatus = false;
  // Members may come in any order, so the checksum is compared after the loop, once both crc and
  // graphic have been read.
  for (auto it = document->begin(); it != document->end(); ++it) {
    const std::string key = core::ToLowerText(it.key());
    const Json& value = it.value();
    if (key == "crc") {
      entry.crc = ReplyInt32(value);
    } else if (key == "offsetx") {
      entry.offsetx = ReplyInt32(value);
    } else if (key == "offsety") {
      entry.offsety = ReplyInt32(value);
    } else if (key == "resizex") {
      entry.resizex = ReplyInt32(value);
    } else if (key == "resizey") {
      entry.resizey = ReplyInt32(value);
    } else if (key == "graphic") {
      entry.id = imageId;
      entry.graphic = ReplyText(value);
      graphicFound = true;
    } else if (key == "status") {
      // A reply without a status member does not count as bad.
      if (ReplyText(value) != "ok") badStatus = true;
    }
  }
  if (!graphicFound) return 0;

  int picture = 0;
  // The checksum covers the graphic's text as received, before it is decoded.
  if (entry.crc == core::TextChecksum(entry.graphic)) {
    const auto& make = ListHooks().imageFromBase64;
    const int made = make ? make(entry.graphic) : 0;
    if (made != 0 && plat::IsImage(made)) {
      FreePicture(entry.picture);
      entry.picture = made;
      picture = made;
    } else {
      // Reached when the checksum matched but no picture could be made from the text.
      core::FailedImageSet.insert(std::to_string(imageId));
    }
  } else if (fromServer) {
    tell(kImageChecksumText);
  }

  // A local copy being read is not written back, and a reply that gave no picture is not kept.
  if (picture != 0 && fromServer && !badStatus) {
    core::CreatePrivateFolder(ImagesFolder);
    SaveJsonCopy(ImageCopyPath(imageId), *document);
  }
  return picture;
}

std::int32_t NoteImagesDownloaded(std::int32_t) { return 0; }

}  // namespace server
