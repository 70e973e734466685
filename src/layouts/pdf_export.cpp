#include "layouts/pdf_export.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/text_util.h"
#include "core/unicode_text.h"
#include "layouts/page_output.h"
#include "pdf/pdf_writer.h"
#include "platform/image.h"
#include "writing/writer_box.h"

namespace layouts {

namespace {

constexpr int kPdfJpegQuality = 9;
// Rows of a PNG picture compressed together on one thread.
constexpr int kPngPieceRows = 96;
// A picture compressed by one thread at once rather than in pieces.
constexpr std::size_t kWholePicture = static_cast<std::size_t>(-1);
// The cache's names of the two formats.
constexpr int kPdfPictureJpeg = 1;
constexpr int kPdfPicturePng = 2;

}  // namespace

PdfPagesAhead::PdfPagesAhead(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                             PdfPictureCache* pictures)
    : studentId_(studentId),
      jpeg_(jpeg != 0),
      portrait_(writing::PageHeight > writing::PageWidth),
      pageHeight_(writing::PageHeight),
      pictures_(pictures) {
  if (pictures_ == nullptr) {
    ownPictures_ = std::make_unique<PdfPictureCache>();
    pictures_ = ownPictures_.get();
  }
  // Every box placed is encoded once; a page listed twice places the same
  // picture again.
  std::vector<std::int32_t> slot(writing::WriterBoxList.size(), -1);
  for (const std::int32_t page : PageListEntries(pageList)) {
    Page entry;
    entry.page = page;
    for (std::size_t i = 0; i < writing::WriterBoxList.size(); ++i) {
      const writing::WriterBox& box = writing::WriterBoxList[i];
      if (box.page != page) continue;
      ++entry.boxesOnPage;
      if (!BoxOnPage(i, page)) continue;
      if (slot[i] < 0) {
        slot[i] = static_cast<std::int32_t>(images_.size());
        images_.push_back(box.box_image);
        found_.push_back(box.ink_image == box.box_image ? std::optional(box.ink) : std::nullopt);
      }
      entry.boxes.push_back(
          Placed{static_cast<std::size_t>(slot[i]), static_cast<double>(box.page_y), static_cast<double>(box.height)});
    }
    pages_.push_back(std::move(entry));
  }
  // The images are this object's from now on.
  for (std::size_t i = 0; i < slot.size(); ++i) {
    if (slot[i] >= 0) writing::WriterBoxList[i].box_image = 0;
  }
  encoded_.resize(images_.size());
  shared_.resize(images_.size());
  kept_.resize(images_.size());
  sizes_.resize(images_.size());
  ink_.resize(images_.size());
  for (std::size_t k = 0; k < images_.size(); ++k) {
    sizes_[k] = {plat::ImageWidth(images_[k]), plat::ImageHeight(images_[k])};
    kept_[k] = PdfPictureCache::Keeps(sizes_[k].first, sizes_[k].second);
    ink_[k] = plat::InkBounds{0, 0, sizes_[k].first, sizes_[k].second, false};
  }
  const int helpers = OutputEncodingThreadCount() - 1;
  if (jpeg_) {
    // Only the part of a picture that is not white is encoded, in grey when
    // it has no colour: the margins and the space below the last line cost
    // nothing, and a white gap nothing at all.
    encoding_ = std::make_unique<plat::BackgroundWork>(images_.size(), helpers, [this](std::size_t k) {
      const plat::InkBounds ink = found_[k] ? *found_[k] : plat::ImageInkBounds(images_[k]);
      ink_[k] = ink;
      if (ink.width == 0) return;
      const auto encode = [image = images_[k], ink] {
        return plat::EncodeImage(image, plat::ImageFormat::kJpeg,
                                 plat::EncodeOptions{kPdfJpegQuality, 24, ink.x, ink.y, ink.width, ink.height, ink.grey});
      };
      if (kept_[k]) {
        shared_[k] = pictures_->Encoded(images_[k], kPdfPictureJpeg, encode);
      } else {
        encoded_[k] = encode();
      }
    });
  } else {
    // A PNG picture is compressed in pieces of rows, so that one tall box
    // does not keep the other threads waiting; a small one, which the
    // cache may know, in one go. As with JPEG only the part the drawing
    // found not white is compressed, in grey when it has no colour, and a
    // white picture is left out.
    pieces_.resize(images_.size());
    for (std::size_t k = 0; k < images_.size(); ++k) {
      if (found_[k]) ink_[k] = *found_[k];
      if (ink_[k].width == 0) continue;
      if (kept_[k]) {
        pieceWork_.emplace_back(k, kWholePicture);
        continue;
      }
      pieces_[k].emplace(images_[k], kPngPieceRows, ink_[k]);
      for (std::size_t p = 0; p < pieces_[k]->count(); ++p) pieceWork_.emplace_back(k, p);
    }
    encoding_ = std::make_unique<plat::BackgroundWork>(pieceWork_.size(), helpers, [this](std::size_t w) {
      const auto [k, piece] = pieceWork_[w];
      if (piece != kWholePicture) {
        pieces_[k]->Compress(piece);
        return;
      }
      const plat::InkBounds ink = found_[k] ? *found_[k] : plat::ImageInkBounds(images_[k]);
      ink_[k] = ink;
      if (ink.width == 0) return;
      shared_[k] = pictures_->Encoded(images_[k], kPdfPicturePng, [image = images_[k], ink] {
        plat::PngPieces whole(image, kPngPieceRows, ink);
        for (std::size_t p = 0; p < whole.count(); ++p) whole.Compress(p);
        return whole.Join();
      });
    });
  }
}

PdfPagesAhead::~PdfPagesAhead() {
  if (encoding_) encoding_->Wait();
  for (const int image : images_) {
    if (image != 0 && plat::IsImage(image)) plat::FreeImage(image);
  }
}

std::int32_t PdfPagesAhead::Write(std::string_view bookmark, int progressGadget) {
  encoding_->Wait();
  if (!jpeg_) {
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
      if (pieces_[k]) encoded_[k] = pieces_[k]->Join();
    }
    pieces_.clear();
  }
  const std::string extension = jpeg_ ? "jpg" : "png";
  const std::uint64_t document = pdf::PdfDocumentNumber();
  // The writer takes each picture's bytes over (no copy); a picture placed
  // again is placed by its name. A picture from the cache is copied into
  // the document the first time and placed by that image's name after.
  std::vector<bool> handedOver(images_.size(), false);
  std::int32_t failed = 0;
  std::int32_t counter = 0;
  bool first = true;
  for (const Page& page : pages_) {
    if (!pdf::PdfAddPageEntry(portrait_ ? "P" : "L", "")) {
      ++failed;
      continue;
    }
    const float pw = std::round(pdf::PdfPageWidthEntry());
    const float ph = pdf::PdfPageHeightEntry();
    const double scale = double(ph) / pageHeight_;
    if (first && !bookmark.empty()) pdf::PdfBookmarkEntry(bookmark, 0, 0);
    first = false;
    for (const Placed& box : page.boxes) {
      const double y = box.pageY * scale;
      // The picture's inked part where it lies in the box.
      const plat::InkBounds& ink = ink_[box.picture];
      if (ink.width == 0) continue;
      const auto [pictureWidth, pictureHeight] = sizes_[box.picture];
      const double perRow = box.height * scale / std::max(pictureHeight, 1);
      const double perColumn = double(pw) / std::max(pictureWidth, 1);
      const float left = static_cast<float>(ink.x * perColumn);
      const float top = static_cast<float>(y + ink.y * perRow);
      const float width = static_cast<float>(ink.width * perColumn);
      const float height = static_cast<float>(ink.height * perRow);
      const std::string name = std::to_string(studentId_) + "_" + std::to_string(page.page) + "_" +
                               std::to_string(std::lround(y)) + "." + extension;
      if (kept_[box.picture]) {
        // (Never empty bytes: the writer would read a file by the name.)
        PdfEncodedPicture* picture = shared_[box.picture].get();
        const bool again = picture != nullptr && picture->document == document;
        if (picture == nullptr || picture->bytes.empty() ||
            !pdf::PdfImageEntry(again ? picture->name : name, picture->bytes.data(), picture->bytes.size(), left,
                                top, width, height, 0)) {
          ++failed;
        } else if (!again) {
          picture->document = document;
          picture->name = name;
        }
        continue;
      }
      std::optional<std::vector<std::uint8_t>>& data = encoded_[box.picture];
      if (!data || (data->empty() && !handedOver[box.picture]) ||
          !pdf::PdfImageEntry(name, std::move(*data), left, top, width, height, 0)) {
        ++failed;
      }
      if (data) handedOver[box.picture] = true;
    }
    for (std::int32_t b = 0; b < page.boxesOnPage; ++b) AdvanceOutputProgress(progressGadget, counter++);
  }
  return failed;
}

std::int32_t PdfPagesAhead::BoxCount() const {
  std::int32_t boxes = 0;
  for (const Page& page : pages_) boxes += page.boxesOnPage;
  return boxes;
}

std::int32_t ExportPagesToPdf(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                              std::string_view bookmark, int progressGadget) {
  PdfPagesAhead pages(studentId, pageList, jpeg);
  return pages.Write(bookmark, progressGadget);
}

namespace {

// The text cut to at most `bytes` bytes at a character's start, without
// blanks or full stops at its end.
std::string PdfFileNameCut(std::string_view text, std::size_t bytes) {
  if (text.size() > bytes) {
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string PdfFileNames::Take(std::string_view expandedTemplate, std::int32_t studentId,
                               std::string_view extension) {
  std::string base = PdfFileNameCut(core::KeepAllowedCharacters(expandedTemplate), std::string::npos);
  if (base.empty()) base = std::to_string(studentId);
  const std::size_t room = kLongestFileName - std::min(extension.size(), kLongestFileName / 2);
  std::string name = PdfFileNameCut(base, room);
  for (int n = 2; taken_.count(core::ToLowerText(name)) != 0; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    name = PdfFileNameCut(base, room - suffix.size()) + suffix;
  }
  taken_.insert(core::ToLowerText(name));
  return name + std::string(extension);
}

}  // namespace layouts
