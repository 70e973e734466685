// libFuzzer target for the PDF writer's readers of untrusted bytes: the
// JPEG, PNG, JPEG 2000 and metafile readers (through image placement and
// directly) and the TrueType reader. Every input must be refused or read
// without a crash, a hang or a read outside the input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"

namespace {

// A record holding a copy of the input, as PdfLoadImage leaves it.
pdf::PdfImageRecord RecordOf(const std::uint8_t* data, std::size_t size) {
  pdf::PdfImageRecord image;
  pdf::PdfBufferAppend(image.data, std::span(data, size));
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = [] {
    pdf::PdfInitWriter();
    return true;
  }();
  (void)initialised;
  static const std::uint8_t kNoBytes = 0;
  const std::uint8_t* bytes = size > 0 ? data : &kNoBytes;

  // The whole road: placed on a page and written into a document.
  pdf::PdfCreate("", "", "");
  pdf::PdfAddPage("", "");
  pdf::PdfImage("fuzz", bytes, size, 10, 10, 50, 0, 0);
  pdf::PdfImage("fuzz", bytes, size, 10, 10, 0, 0, 0);
  pdf::PdfImage("handed", std::vector<std::uint8_t>(data, data + size), 10, 60, 50, 0, 0);
  pdf::PdfSaveToFile("");

  // Each reader on its own, whatever the signature says.
  pdf::PdfImageRecord jpeg = RecordOf(bytes, size);
  pdf::PdfParseJpegHeader(jpeg);
  pdf::PdfImageRecord png = RecordOf(bytes, size);
  pdf::PdfParsePng(png);
  pdf::PdfImageRecord wmf = RecordOf(bytes, size);
  pdf::PdfPlayWmf(wmf);
  pdf::PdfFontRecord font;
  pdf::PdfReadTrueTypeFont(std::span(bytes, size), font);
  return 0;
}
