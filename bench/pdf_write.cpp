// Writes 500 A4 pages, each one JPEG page picture of about 200 KB with a
// bookmark, as the PDF export does: with our writer, and the same pages
// through libharu for comparison. Reports the time and the file size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pdf/jpeg_fixture.h"
#include "pdf/pdf_writer.h"

#ifdef VELTRANO_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

constexpr int kPages = 500;
constexpr int kPictures = 8;  // distinct pictures, each page gets its own copy by name

// A page picture at 127 dpi (1050 x 1485 dots) with text-like noise, so
// that it encodes to about 200 KB, as a report page does.
std::vector<std::uint8_t> PagePicture(unsigned seed) {
  const int width = 1050;
  const int height = 1485;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3), 255);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    const bool textLine = (y / 18) % 2 == 0 && y > 150 && y < height - 150;
    for (int x = 100; x < width - 100 && textLine; ++x) {
      if (random() % 45 == 0) {
        std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(random() % 90);
      }
    }
  }
  return pdftest::EncodeJpegPixels(pixels.data(), width, height, 3, 85);
}

const std::vector<std::vector<std::uint8_t>>& Pictures() {
  static const auto pictures = [] {
    std::vector<std::vector<std::uint8_t>> all;
    for (unsigned i = 0; i < kPictures; ++i) all.push_back(PagePicture(i + 1));
    return all;
  }();
  return pictures;
}

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void ReportSize(benchmark::State& state, const std::string& file) {
  double pictures = 0;
  for (const auto& picture : Pictures()) pictures += static_cast<double>(picture.size());
  state.counters["picture_KB"] = pictures / kPictures / 1024;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);
  std::filesystem::remove(file);
}

void BM_PdfWriteOurWriter(benchmark::State& state) {
  const auto& pictures = Pictures();
  const std::string file = OutputFile("bench_pdf_write_ours.pdf");
  pdf::PdfInitWriter();
  for (auto _ : state) {
    pdf::PdfCreateEntry("", "", "");
    for (int page = 0; page < kPages; ++page) {
      pdf::PdfAddPageEntry("P", "");
      const float width = pdf::PdfPageWidthEntry();
      const float height = pdf::PdfPageHeightEntry();
      pdf::PdfBookmarkEntry("Student " + std::to_string(page + 1), 0, 0);
      const auto& picture = pictures[static_cast<std::size_t>(page % kPictures)];
      pdf::PdfImageEntry(std::to_string(page) + "_1_0.jpg", picture.data(), picture.size(), 0, 0,
                         width, height, 0);
    }
    if (!pdf::PdfSaveEntry(file)) state.SkipWithError("the file was not written");
  }
  ReportSize(state, file);
}
BENCHMARK(BM_PdfWriteOurWriter)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef VELTRANO_HAVE_HPDF
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu error %04X (%u)\n", static_cast<unsigned>(error),
               static_cast<unsigned>(detail));
}

void BM_PdfWriteLibharu(benchmark::State& state) {
  const auto& pictures = Pictures();
  const std::string file = OutputFile("bench_pdf_write_haru.pdf");
  for (auto _ : state) {
    HPDF_Doc doc = HPDF_New(HaruError, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
    for (int page = 0; page < kPages; ++page) {
      HPDF_Page pdfPage = HPDF_AddPage(doc);
      HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
      const auto& picture = pictures[static_cast<std::size_t>(page % kPictures)];
      HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, picture.data(),
                                                   static_cast<HPDF_UINT>(picture.size()));
      HPDF_Page_DrawImage(pdfPage, image, 0, 0, HPDF_Page_GetWidth(pdfPage),
                          HPDF_Page_GetHeight(pdfPage));
      const std::string title = "Student " + std::to_string(page + 1);
      HPDF_Outline outline = HPDF_CreateOutline(doc, nullptr, title.c_str(), nullptr);
      HPDF_Outline_SetDestination(outline, HPDF_Page_CreateDestination(pdfPage));
    }
    if (HPDF_SaveToFile(doc, file.c_str()) != HPDF_OK) state.SkipWithError("libharu failed");
    HPDF_Free(doc);
  }
  ReportSize(state, file);
}
BENCHMARK(BM_PdfWriteLibharu)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

}  // namespace
