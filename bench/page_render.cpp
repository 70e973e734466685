// Drawing one A4 report page at 300 dots per inch (2480 x 3508) into an image
// and encoding it as JPEG, as printing and PDF export do for every page;
// beside the same page drawn with QPainter alone and encoded by TurboJPEG.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/gui_application.h"
#include "platform/image.h"
#include "ratio.h"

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

// ---- The reference: QPainter on an RGB32 image and TurboJPEG ----------------

// Encodes 4-byte pixels as our encoder does (quality 90, 4:2:0), into a
// buffer TurboJPEG keeps between calls.
class TurboEncoder {
 public:
  TurboEncoder() : handle_(tjInitCompress()) {}
  ~TurboEncoder() {
    tjFree(buffer_);
    tjDestroy(handle_);
  }
  unsigned long Encode(const unsigned char* pixels, int width, int pitch, int height, int pixelFormat) {
    const unsigned long needed = tjBufSize(width, height, TJSAMP_420);
    if (needed > capacity_) {
      tjFree(buffer_);
      buffer_ = tjAlloc(static_cast<int>(needed));
      capacity_ = needed;
    }
    unsigned long size = capacity_;
    if (tjCompress2(handle_, pixels, width, pitch, height, pixelFormat, &buffer_, &size, TJSAMP_420, 90,
                    TJFLAG_NOREALLOC) != 0) {
      return 0;
    }
    return size;
  }

 private:
  tjhandle handle_;
  unsigned char* buffer_ = nullptr;
  unsigned long capacity_ = 0;
};

// TurboJPEG on the very pixels our encoder gets.
void BM_TurboJpegEncodePage(benchmark::State& state) {
  const int image = plat::CreateImage(plat::kNewImage, kPageWidthDots, kPageHeightDots, 24, plat::kWhite);
  DrawPage(image);
  const std::vector<std::uint8_t> pixels = plat::ReadImagePixels(image);
  TurboEncoder encoder;
  unsigned long bytes = 0;
  for (auto _ : state) bytes = encoder.Encode(pixels.data(), kPageWidthDots, kPageWidthDots * 4, kPageHeightDots, TJPF_RGBX);
  if (bytes == 0) state.SkipWithError("TurboJPEG failed");
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
  plat::FreeImage(image);
}
BENCHMARK(BM_TurboJpegEncodePage)->Unit(benchmark::kMillisecond);

// The same page with QPainter straight onto an RGB32 image: the same boxes,
// words (one drawText each, as laid out above) and lines.
void DrawPageWithQPainter(QImage& page) {
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double scale = page.width() / kPageWidthUnits;
  painter.scale(scale, scale);
  QFont title(QString::fromStdString(plat::FamilyForFace("Arial")));
  title.setBold(true);
  title.setPixelSize(static_cast<int>(std::lround(33 * 1.333 * scale)));
  QFont report(QString::fromStdString(plat::FamilyForFace("Arial")));
  report.setPixelSize(static_cast<int>(std::lround(30 * 1.333 * scale)));
  // Text is drawn in device pixels; boxes and lines in page units.
  painter.save();
  painter.resetTransform();
  painter.setFont(title);
  painter.setPen(Qt::black);
  const QFontMetricsF titleMetrics(title);
  painter.drawText(QPointF(100 * scale, 100 * scale + titleMetrics.ascent()), "End of Term Report - Summer");
  painter.restore();
  const QFontMetricsF metrics(report);
  const double line = metrics.height() / scale;
  double y = 200;
  for (int subject = 0; subject < 10; ++subject) {
    painter.fillRect(QRectF(100, y, 1900, 23), QColor(64, 64, 64));
    y += 30;
    double x = 123;
    int word = subject;
    painter.save();
    painter.resetTransform();
    painter.setFont(report);
    painter.setPen(Qt::black);
    for (int lines = 0; lines < 5;) {
      const QString piece = QString::fromLatin1(kWords[word++ % 16]) + QLatin1Char(' ');
      const double width = metrics.horizontalAdvance(piece) / scale;
      if (x + width > 1977) {
        x = 123;
        y += line;
        ++lines;
      }
      painter.drawText(QPointF(x * scale, y * scale + metrics.ascent()), piece);
      x += width;
    }
    painter.restore();
    y += 20;
  }
  painter.setPen(QPen(Qt::black, 2));
  for (int row = 0; row <= 3; ++row) painter.drawLine(QPointF(100, y + row * 50), QPointF(1000, y + row * 50));
}

void BM_QPainterPageToTurboJpeg(benchmark::State& state) {
  QImage page(kPageWidthDots, kPageHeightDots, QImage::Format_RGB32);
  TurboEncoder encoder;
  for (auto _ : state) {
    DrawPageWithQPainter(page);
    benchmark::DoNotOptimize(encoder.Encode(page.constBits(), page.width(), static_cast<int>(page.bytesPerLine()),
                                            page.height(), TJPF_BGRX));
  }
}
BENCHMARK(BM_QPainterPageToTurboJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  plat::EnsureGuiApplication();
  LoadFonts();
  return bench::RunWithRatios(argc, argv,
                              {{"BM_EncodePageJpeg", "BM_TurboJpegEncodePage"},
                               {"BM_RenderPageToJpeg", "BM_QPainterPageToTurboJpeg"}});
}
