#include "layouts/image_store.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/base64.h"
#include "core/file_util.h"
#include "core/json_values.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "platform/image.h"
#include "server/image_list.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"

namespace layouts {

int ImageFromBase64(int picture, std::string_view text) {
  const std::string_view trimmed = core::TrimBlanks(text);
  if (trimmed.empty()) return 0;
  const std::optional<core::ByteBlock> block = core::Base64DecodeToNewBlock(trimmed);
  if (!block) return 0;
  const int made = plat::DecodeImage(
      picture, std::string_view(reinterpret_cast<const char*>(block->data()), block->size()));
  return made == plat::kNoImage ? 0 : made;
}

bool IsValidPicture(int picture) { return picture != 0 && plat::IsImage(picture); }

int FindImageIndexByName(std::string_view name) {
  const std::string wanted = core::ToLowerText(core::TrimBlanks(name));
  if (wanted.empty()) return -1;
  for (int i = 0; i < core::ImageTableSize; ++i) {
    const std::string& candidate = core::ImageTable[static_cast<std::size_t>(i)].name;
    if (candidate.empty()) continue;
    if (core::ToLowerText(core::TrimBlanks(candidate)) == wanted) return i;
  }
  return -1;
}

int FindImageIndexById(std::int32_t id) {
  if (id == 0) return -1;
  for (int i = 0; i < core::ImageTableSize; ++i) {
    if (core::ImageTable[static_cast<std::size_t>(i)].id == id) return i;
  }
  return -1;
}

int FindImageIndexByHandle(int picture) {
  if (picture == 0) return -1;
  for (int i = 0; i < core::ImageTableSize; ++i) {
    if (core::ImageTable[static_cast<std::size_t>(i)].picture == picture) return i;
  }
  return -1;
}

int FetchImageById(const std::string& username, const std::string& password, std::int32_t id, int statusBar,
                   int showProgress) {
  if (id == 0) return 0;
  server::LastServerError.clear();
  int index = -1;
  for (int i = 0; i < core::ImageTableSize; ++i) {
    const std::int32_t recordId = core::ImageTable[static_cast<std::size_t>(i)].id;
    if (recordId == 0) return 0;  // the end of the used part
    if (recordId == id) {
      index = i;
      break;
    }
  }
  if (index < 0) return 0;
  core::ImageRecord& entry = core::ImageTable[static_cast<std::size_t>(index)];
  if (IsValidPicture(entry.picture)) return entry.picture;
  if (!entry.graphic.empty()) {
    entry.picture = ImageFromBase64(plat::kNewImage, entry.graphic);
    if (IsValidPicture(entry.picture)) return entry.picture;
  }
  int picture = 0;
  // The local copy kept from an earlier download.
  std::error_code ec;
  const std::filesystem::path copy = server::ImageCopyPath(id);
  if (std::filesystem::is_directory(server::ImagesFolder, ec) && std::filesystem::file_size(copy, ec) > 0 && !ec) {
    const std::optional<std::string> text = core::ReadWholeFile(copy);
    const server::Json document =
        text ? core::ParseJsonText(*text) : server::Json(server::Json::value_t::discarded);
    // The list just read is newer than the copy: the copy gives only the
    // picture, and only when it is the picture the list names.
    const core::ImageRecord listed = entry;
    picture = server::StoreDownloadedImage(index, id, document.is_discarded() ? nullptr : &document, false);
    if (picture != 0 && listed.crc != 0 && entry.crc != listed.crc) {
      plat::FreeImage(picture);
      picture = 0;
      entry = listed;
    } else if (picture != 0) {
      entry.offsetx = listed.offsetx;
      entry.offsety = listed.offsety;
      entry.resizex = listed.resizex;
      entry.resizey = listed.resizey;
    }
  }
  if (picture == 0 && core::OfflineMode.load() == 0 && !core::FailedImageSet.contains(std::to_string(id))) {
    // The wait window shows only when the server is slow to answer.
    std::optional<server::WaitStepWhenSlow> step;
    if (showProgress != 0) step.emplace("Downloading image: " + entry.name, true);
    server::ServerRequestBlock block;
    block.Command = "downloadimage";
    block.Body = server::RequestBodyText(
        server::CredentialBody(username, password, {{"image", server::NumberText(id)}}));
    if (!server::RunRequestAndWait(block, server::kGeneralChannel, statusBar)) {
      server::LastServerError = server::kThreadFailedText;
    } else if (!block.Error.empty()) {
      server::LastServerError = block.Error;
    } else if (block.Reply.empty() || block.Reply == "*") {
      server::LastServerError = server::kNoReplyText;
    } else {
      const server::Json document = core::ParseJsonText(block.Reply);
      picture = server::StoreDownloadedImage(index, id, document.is_discarded() ? nullptr : &document, true);
      // A graphic that arrived intact but is no picture is told once: its id
      // is now in the failed set, so it is not downloaded again.
      if (picture == 0 && core::FailedImageSet.contains(std::to_string(id))) {
        server::ShowWarningMessage("The picture of the image '" + entry.name + "' cannot be read.");
      }
    }
  }
  if (picture == 0 && !server::LastServerError.empty()) server::ShowHttpStatusMessage(server::LastServerError);
  return picture;
}

std::string EncodeSmallestImage(int picture) {
  if (!plat::IsImage(picture)) return {};
  auto jpeg = plat::EncodeImage(picture, plat::ImageFormat::kJpeg, {.quality = 9, .depth = 24});
  auto png = plat::EncodeImage(picture, plat::ImageFormat::kPng, {.quality = 7, .depth = 8});
  const std::vector<std::uint8_t>* kept = nullptr;
  if (jpeg && png) {
    kept = jpeg->size() < png->size() ? &*jpeg : &*png;
  } else if (jpeg) {
    kept = &*jpeg;
  } else if (png) {
    kept = &*png;
  }
  return kept == nullptr ? std::string() : core::Base64EncodeBlock(*kept);
}

}  // namespace layouts
