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
#include "layouts/writer_box_drawing.h"
#include "server/image_list.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/transport.h"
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

namespace {

// The table index of the image with the id within the used part of the
// table; -1 for none.
int ListedIndexOf(std::int32_t id) {
  if (id == 0) return -1;
  for (int i = 0; i < core::ImageTableSize; ++i) {
    const std::int32_t recordId = core::ImageTable[static_cast<std::size_t>(i)].id;
    if (recordId == 0) return -1;  // the end of the used part
    if (recordId == id) return i;
  }
  return -1;
}

// The request of one image's download.
void FillDownloadRequest(server::ServerRequestBlock& block, const std::string& username, const std::string& password,
                         std::int32_t id) {
  block.Command = "downloadimage";
  block.Body =
      server::RequestBodyText(server::CredentialBody(username, password, {{"image", server::NumberText(id)}}));
}

std::string UnreadablePictureText(const core::ImageRecord& entry) {
  return "The picture of the image '" + entry.name + "' cannot be read.";
}

// A download's answer taken into the table entry of the id: the picture, or
// 0 with what went wrong in `failure` (shown there when `untold` is null)
// and, in `serverFailed`, whether the request itself failed (no answer, an
// HTTP error) rather than the reply or its picture.
int TakeDownloadReply(const server::ServerRequestBlock& block, int index, std::int32_t id, std::string& failure,
                      bool& serverFailed, std::string* untold) {
  serverFailed = false;
  if (!block.Error.empty()) {
    failure = block.Error;
    serverFailed = true;
    return 0;
  }
  if (block.Reply.empty() || block.Reply == "*") {
    failure = std::string(server::kNoReplyText);
    serverFailed = true;
    return 0;
  }
  const server::Json document = core::ParseJsonText(block.Reply);
  const int picture =
      server::StoreDownloadedImage(index, id, document.is_discarded() ? nullptr : &document, true, untold);
  // A graphic that arrived intact but is no picture is told once: its id is
  // now in the failed set, so it is not downloaded again.
  if (picture == 0 && core::FailedImageSet.contains(std::to_string(id))) {
    const std::string text = UnreadablePictureText(core::ImageTable[static_cast<std::size_t>(index)]);
    if (untold != nullptr) {
      *untold = text;
    } else {
      server::ShowWarningMessage(text);
    }
  }
  return picture;
}

}  // namespace

int PictureHeldLocally(std::int32_t id) {
  const int index = ListedIndexOf(id);
  if (index < 0) return 0;
  core::ImageRecord& entry = core::ImageTable[static_cast<std::size_t>(index)];
  if (IsValidPicture(entry.picture)) return entry.picture;
  if (!entry.graphic.empty()) {
    WaitUntilNoDrawingThreadDraws();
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
  return picture;
}

int FetchImageById(const std::string& username, const std::string& password, std::int32_t id, int statusBar,
                   int showProgress) {
  if (id == 0) return 0;
  server::LastServerError.clear();
  const int index = ListedIndexOf(id);
  if (index < 0) return 0;
  int picture = PictureHeldLocally(id);
  if (picture == 0 && core::OfflineMode.load() == 0 && !core::FailedImageSet.contains(std::to_string(id))) {
    // The wait window shows only when the server is slow to answer.
    std::optional<server::WaitStepWhenSlow> step;
    if (showProgress != 0)
      step.emplace("Downloading image: " + core::ImageTable[static_cast<std::size_t>(index)].name, true);
    server::ServerRequestBlock block;
    FillDownloadRequest(block, username, password, id);
    if (!server::RunRequestAndWait(block, server::kGeneralChannel, statusBar)) {
      server::LastServerError = server::kThreadFailedText;
    } else {
      std::string failure;
      bool serverFailed = false;
      picture = TakeDownloadReply(block, index, id, failure, serverFailed, nullptr);
      if (serverFailed) server::LastServerError = failure;
    }
  }
  // A wait the teacher ended (Exit in a run, Cancel) is no failure of the network to tell.
  if (picture == 0 && !server::LastServerError.empty() && server::RequestAbortFlag.load() == 0)
    server::ShowHttpStatusMessage(server::LastServerError);
  return picture;
}

ImageDownload::ImageDownload() = default;

ImageDownload::~ImageDownload() {
  // A request still on its way writes into its block when it ends: the
  // block is left to it.
  if (block_ && started_ && block_->Done.load() == 0) static_cast<void>(block_.release());
}

bool ImageDownload::Start(const std::string& username, const std::string& password, std::int32_t id) {
  Drop();
  if (id == 0 || core::OfflineMode.load() != 0) return false;
  auto block = std::make_unique<server::ServerRequestBlock>();
  FillDownloadRequest(*block, username, password, id);
  if (!server::StartRequestAhead(*block)) return false;
  block_ = std::move(block);
  id_ = id;
  started_ = true;
  return true;
}

bool ImageDownload::Answered() const { return started_ && block_->Done.load() != 0; }

ImageDownload::Outcome ImageDownload::Take() {
  Outcome outcome;
  outcome.id = id_;
  if (!started_) return outcome;
  server::AwaitRequest(*block_);
  const int index = ListedIndexOf(id_);
  if (index >= 0 && IsValidPicture(core::ImageTable[static_cast<std::size_t>(index)].picture)) {
    // Made meanwhile (asked for by a window): windows may show that picture,
    // which stays.
    outcome.picture = core::ImageTable[static_cast<std::size_t>(index)].picture;
  } else if (index >= 0) {
    outcome.picture = TakeDownloadReply(*block_, index, id_, outcome.failure, outcome.serverFailed, &outcome.failure);
  }
  block_.reset();
  started_ = false;
  id_ = 0;
  return outcome;
}

void ImageDownload::Drop() {
  if (!started_) return;
  server::AwaitRequest(*block_);
  block_.reset();
  started_ = false;
  id_ = 0;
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
