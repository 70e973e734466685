#include "layouts/pdf_export.h"

#include <cmath>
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

}  // namespace

PdfPagesAhead::PdfPagesAhead(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg)
    : studentId_(studentId), jpeg_(jpeg != 0) {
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
      }
      entry.boxes.push_back(Placed{static_cast<std::size_t>(slot[i]), box.page_y, box.height});
    }
    pages_.push_back(std::move(entry));
  }
  // The images are this object's from now on.
  for (std::size_t i = 0; i < slot.size(); ++i) {
    if (slot[i] >= 0) writing::WriterBoxList[i].box_image = 0;
  }
  encoded_.resize(images_.size());
  const int helpers = OutputThreadCount() - 1;
  if (jpeg_) {
    const plat::EncodeOptions encoding{kPdfJpegQuality, 24};
    encoding_ = std::make_unique<plat::BackgroundWork>(images_.size(), helpers, [this, encoding](std::size_t k) {
      encoded_[k] = plat::EncodeImage(images_[k], plat::ImageFormat::kJpeg, encoding);
    });
  } else {
    // A PNG picture is compressed in pieces of rows, so that one tall box
    // does not keep the other threads waiting.
    pieces_.reserve(images_.size());
    for (std::size_t k = 0; k < images_.size(); ++k) {
      pieces_.emplace_back(images_[k], kPngPieceRows);
      for (std::size_t p = 0; p < pieces_[k].count(); ++p) pieceWork_.emplace_back(k, p);
    }
    encoding_ = std::make_unique<plat::BackgroundWork>(pieceWork_.size(), helpers, [this](std::size_t w) {
      pieces_[pieceWork_[w].first].Compress(pieceWork_[w].second);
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
    for (std::size_t k = 0; k < pieces_.size(); ++k) encoded_[k] = pieces_[k].Join();
    pieces_.clear();
  }
  const std::string extension = jpeg_ ? "jpg" : "png";
  // The writer takes each picture's bytes over (no copy); a picture placed
  // again is placed by its name.
  std::vector<bool> handedOver(images_.size(), false);
  std::int32_t failed = 0;
  std::int32_t counter = 0;
  bool first = true;
  for (const Page& page : pages_) {
    if (!pdf::PdfAddPageEntry(writing::PageHeight > writing::PageWidth ? "P" : "L", "")) {
      ++failed;
      continue;
    }
    const float pw = std::round(pdf::PdfPageWidthEntry());
    const float ph = pdf::PdfPageHeightEntry();
    const double scale = double(ph) / writing::PageHeight;
    if (first && !bookmark.empty()) pdf::PdfBookmarkEntry(bookmark, 0, 0);
    first = false;
    for (const Placed& box : page.boxes) {
      std::optional<std::vector<std::uint8_t>>& data = encoded_[box.picture];
      const double y = box.pageY * scale;
      const std::string name = std::to_string(studentId_) + "_" + std::to_string(page.page) + "_" +
                               std::to_string(std::lround(y)) + "." + extension;
      if (!data || (data->empty() && !handedOver[box.picture]) ||
          !pdf::PdfImageEntry(name, std::move(*data), 0, static_cast<float>(y), pw, static_cast<float>(box.height * scale),
                              0)) {
        ++failed;
      }
      if (data) handedOver[box.picture] = true;
    }
    for (std::int32_t b = 0; b < page.boxesOnPage; ++b) AdvanceOutputProgress(progressGadget, counter++);
  }
  return failed;
}

std::int32_t ExportPagesToPdf(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                              std::string_view bookmark, int progressGadget) {
  PdfPagesAhead pages(studentId, pageList, jpeg);
  return pages.Write(bookmark, progressGadget);
}

std::string PdfFileNames::Take(std::string_view expandedTemplate, std::int32_t studentId) {
  std::string base = core::KeepAllowedCharacters(expandedTemplate);
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  if (base.empty()) base = std::to_string(studentId);
  std::string name = base;
  for (int n = 2; taken_.count(core::ToLowerText(name)) != 0; ++n) name = base + " (" + std::to_string(n) + ")";
  taken_.insert(core::ToLowerText(name));
  return name;
}

}  // namespace layouts
