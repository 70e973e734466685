// Drawing one A4 report page at 300 dots per inch (2480 x 3508) into an image
// and encoding it as JPEG, as printing and PDF export do for every page.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/gui_application.h"
#include "platform/image.h"

namespace {

constexpr int kPageWidthDots = 2480;
constexpr int kPageHeightDots = 3508;
constexpr double kPageWidthUnits = 2100;  // tenths of a millimetre
constexpr int kReportFont = 1;
constexpr int kTitleFont = 97;

void LoadFonts() {
  // As the school's fonts are loaded: 4 x the size at 96 dpi = 30 points.
  plat::LoadFont(kReportFont, "Arial", 30, plat::kFontHighQuality);
  plat::LoadFont(kTitleFont, "Arial", 33, plat::kFontHighQuality | plat::kFontBold);
}

const char* const kWords[] = {"Tom", "has", "worked", "hard", "this", "term", "and", "his", "reading",
                              "has", "improved;", "he", "writes", "with", "growing", "confidence."};

// A page of a report: a title, ten subjects each with a bar and a paragraph
// of ten lines laid out word by word, and a grid.
void DrawPage(int image) {
  plat::StartDrawing(plat::ImageOutput(image));
  plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::kWhite);
  const double scale = plat::OutputWidth() / kPageWidthUnits;
  plat::ScaleCoordinates(scale, scale);
  plat::VectorSourceColour(plat::RGBA(0, 0, 0, 255));
  plat::VectorFont(kTitleFont, 33 * 1.333);
  plat::MovePathCursor(100, 100);
  plat::DrawVectorText("End of Term Report - Summer");
  double y = 200;
  for (int subject = 0; subject < 10; ++subject) {
    plat::VectorSourceColour(plat::RGBA(64, 64, 64, 255));
    plat::AddPathBox(100, y, 1900, 23);
    plat::FillPath();
    plat::VectorSourceColour(plat::RGBA(0, 0, 0, 255));
    plat::VectorFont(kReportFont, 30 * 1.333);
    const double line = plat::VectorTextHeight("|");
    y += 30;
    double x = 123;
    int word = subject;
    for (int lines = 0; lines < 5;) {
      const std::string piece = std::string(kWords[word++ % 16]) + " ";
      const double width = plat::VectorTextWidth(piece);
      if (x + width > 1977) {
        x = 123;
        y += line;
        ++lines;
      }
      plat::MovePathCursor(x, y);
      plat::DrawVectorText(piece);
      x += width;
    }
    y += 20;
  }
  for (int row = 0; row <= 3; ++row) {
    plat::MovePathCursor(100, y + row * 50);
    plat::AddPathLine(1000, y + row * 50);
    plat::StrokePath(2);
  }
  plat::StopDrawing();
}

void BM_DrawPage(benchmark::State& state) {
  const int image = plat::CreateImage(plat::kNewImage, kPageWidthDots, kPageHeightDots, 24, plat::kWhite);
  for (auto _ : state) DrawPage(image);
  plat::FreeImage(image);
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);

void BM_EncodePageJpeg(benchmark::State& state) {
  const int image = plat::CreateImage(plat::kNewImage, kPageWidthDots, kPageHeightDots, 24, plat::kWhite);
  DrawPage(image);
  size_t bytes = 0;
  for (auto _ : state) bytes = plat::EncodeImage(image, plat::ImageFormat::kJpeg, {9, 0})->size();
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
  plat::FreeImage(image);
}
BENCHMARK(BM_EncodePageJpeg)->Unit(benchmark::kMillisecond);

// The whole page: drawn and encoded.
void BM_RenderPageToJpeg(benchmark::State& state) {
  const int image = plat::CreateImage(plat::kNewImage, kPageWidthDots, kPageHeightDots, 24, plat::kWhite);
  for (auto _ : state) {
    DrawPage(image);
    benchmark::DoNotOptimize(plat::EncodeImage(image, plat::ImageFormat::kJpeg, {9, 0}));
  }
  plat::FreeImage(image);
}
BENCHMARK(BM_RenderPageToJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  plat::EnsureGuiApplication();
  LoadFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
