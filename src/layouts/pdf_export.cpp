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

std::int32_t ExportPagesToPdf(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                              std::string_view bookmark, int progressGadget) {
  const std::vector<std::int32_t> pages = PageListEntries(pageList);
  const std::string extension = jpeg != 0 ? "jpg" : "png";
  const plat::EncodeOptions encoding{kPdfJpegQuality, 24};

  // Every box placed is encoded once, on the output threads, before the
  // pages are written in order.
  std::vector<std::size_t> placed;
  std::vector<std::int32_t> slot(writing::WriterBoxList.size(), -1);
  for (const std::int32_t page : pages) {
    for (std::size_t i = 0; i < writing::WriterBoxList.size(); ++i) {
      if (slot[i] < 0 && BoxOnPage(i, page)) {
        slot[i] = static_cast<std::int32_t>(placed.size());
        placed.push_back(i);
      }
    }
  }
  std::vector<std::optional<std::vector<std::uint8_t>>> encoded(placed.size());
  std::vector<int> images(placed.size());
  for (std::size_t k = 0; k < placed.size(); ++k) images[k] = writing::WriterBoxList[placed[k]].box_image;
  if (jpeg != 0) {
    ForEachOnOutputThreads(placed.size(), [&](std::size_t k) {
      encoded[k] = plat::EncodeImage(images[k], plat::ImageFormat::kJpeg, encoding);
    });
  } else {
    // A PNG picture is compressed in pieces of rows, so that one tall box
    // does not keep the other threads waiting.
    std::vector<plat::PngPieces> pieces;
    pieces.reserve(placed.size());
    std::vector<std::pair<std::size_t, std::size_t>> work;
    for (std::size_t k = 0; k < placed.size(); ++k) {
      pieces.emplace_back(images[k], kPngPieceRows);
      for (std::size_t p = 0; p < pieces[k].count(); ++p) work.emplace_back(k, p);
    }
    ForEachOnOutputThreads(work.size(), [&](std::size_t w) { pieces[work[w].first].Compress(work[w].second); });
    for (std::size_t k = 0; k < placed.size(); ++k) encoded[k] = pieces[k].Join();
  }

  // The writer takes each picture's bytes over (no copy); a page listed twice
  // places the same picture again by its name.
  std::vector<bool> handedOver(placed.size(), false);
  std::int32_t failed = 0;
  std::int32_t counter = 0;
  bool first = true;
  for (const std::int32_t page : pages) {
    if (!pdf::PdfAddPageEntry(writing::PageHeight > writing::PageWidth ? "P" : "L", "")) {
      ++failed;
      continue;
    }
    const float pw = std::round(pdf::PdfPageWidthEntry());
    const float ph = pdf::PdfPageHeightEntry();
    const double scale = double(ph) / writing::PageHeight;
    if (first && !bookmark.empty()) pdf::PdfBookmarkEntry(bookmark, 0, 0);
    first = false;
    for (std::size_t i = 0; i < writing::WriterBoxList.size(); ++i) {
      if (writing::WriterBoxList[i].page != page) continue;
      if (BoxOnPage(i, page) && slot[i] >= 0) {
        const writing::WriterBox& box = writing::WriterBoxList[i];
        const auto k = static_cast<std::size_t>(slot[i]);
        std::optional<std::vector<std::uint8_t>>& data = encoded[k];
        const double y = box.page_y * scale;
        const std::string name = std::to_string(studentId) + "_" + std::to_string(page) + "_" +
                                 std::to_string(std::lround(y)) + "." + extension;
        if (!data || (data->empty() && !handedOver[k]) ||
            !pdf::PdfImageEntry(name, std::move(*data), 0, static_cast<float>(y), pw,
                                static_cast<float>(box.height * scale), 0)) {
          ++failed;
        }
        if (data) handedOver[k] = true;
      }
      AdvanceOutputProgress(progressGadget, counter++);
    }
  }
  return failed;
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
