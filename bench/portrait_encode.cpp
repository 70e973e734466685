// A pupil's portrait from a phone: a 12-megapixel JPEG (4000 x 3000) whose
// Exif orientation says it was taken turned by a quarter. The program reads
// it from the school's portraits folder with its orientation applied, fits it
// to the image edit window's portrait canvas (345 x 423, the height filled)
// and encodes the smaller of a JPEG and a palette PNG, as the edit window's
// Ok sends it. Beside it Qt's own image classes do the same in the same run:
// QImageReader with its automatic turn, a smooth scale and QPainter onto a
// white canvas, JPEG and 8-bit PNG through QImageWriter. The RATIO line is
// the program's time over Qt's.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "admin/ids.h"
#include "admin/images_window.h"
#include "core/records.h"
#include "layouts/ids.h"
#include "layouts/image_processing.h"
#include "platform/application.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/window.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr const char* kPupil = "k823100000037";

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path made = fs::temp_directory_path() / ("veltrano-bench-portrait-" + std::to_string(getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

// The JPEG bytes with an Exif block (big-endian TIFF, one entry: the
// orientation) right after the start marker.
std::string WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
  const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                                'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF header, first IFD at 8
                                0x00, 0x01,                                    // one entry
                                0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // orientation, SHORT, 1
                                0x00, static_cast<unsigned char>(orientation), 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00};  // no next IFD
  std::string bytes(jpeg.begin(), jpeg.begin() + 2);
  bytes.append(reinterpret_cast<const char*>(exif), sizeof exif);
  bytes.append(jpeg.begin() + 2, jpeg.end());
  return bytes;
}

// A photograph-like picture: a gradient with a few shapes, turned a quarter
// anticlockwise as a phone held upright stores it.
void WritePortraitFile() {
  const int picture = plat::CreateImage(plat::kNewImage, kWidth, kHeight, 24, plat::kWhite);
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::LinearGradient gradient;
    gradient.x2 = kWidth;
    gradient.y2 = kHeight;
    gradient.stops = {{0.0, plat::RGB(90, 140, 200)}, {1.0, plat::RGB(230, 210, 170)}};
    plat::GradientBox(0, 0, kWidth, kHeight, gradient);
    plat::Ellipse(kWidth / 2, kHeight / 2, kWidth / 6, kHeight / 4, plat::RGB(200, 150, 120));
    plat::Box(kWidth / 3, kHeight * 3 / 4, kWidth / 3, kHeight / 4, plat::RGB(30, 50, 120));
    plat::StopDrawing();
  }
  const auto jpeg = plat::EncodeImage(picture, plat::ImageFormat::kJpeg, {.quality = 9});
  plat::FreeImage(picture);
  if (!jpeg) std::abort();
  std::ofstream(Folder() / (std::string(kPupil) + ".jpg"), std::ios::binary) << WithOrientation(*jpeg, 6);
}

void OpenEditWindow() {
  static const bool opened = [] {
    static int argc = 1;
    static char name[] = "bench_portrait_encode";
    static char* argv[] = {name, nullptr};
    new plat::Application(argc, argv);  // kept: the window outlives the benchmarks
    WritePortraitFile();
    core::SchoolDetails.lportraits = Folder().string();
    admin::OpenImageEditWindow("", "", -1, 0);
    if (!plat::IsWindow(admin::ids::kImageEditWindow)) std::abort();
    plat::SetGadgetState(admin::ids::kImageEditType, 3);
    admin::ShowImageSize();
    return true;
  }();
  (void)opened;
}

void BM_ProgramPortrait(benchmark::State& state) {
  OpenEditWindow();
  std::size_t size = 0;
  for (auto _ : state) {
    layouts::LastLoadedImageName.clear();
    if (plat::IsImage(layouts::kPortraitFileImage)) plat::FreeImage(layouts::kPortraitFileImage);
    if (layouts::LoadImageFile(kPupil) == 0) state.SkipWithError("the portrait did not load");
    plat::CopyImage(layouts::kPortraitFileImage, admin::ids::kImageEditPicture);
    admin::ResetImageEditState();
    const std::string text = admin::EncodeEditedImage();
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  if (plat::ImageHeight(layouts::kPortraitFileImage) != kWidth) state.SkipWithError("the portrait was not turned");
  state.counters["base64_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ProgramPortrait)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray Encoded(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  writer.write(image);
  return bytes;
}

void BM_QtPortrait(benchmark::State& state) {
  OpenEditWindow();
  const QString path = QString::fromStdString((Folder() / (std::string(kPupil) + ".jpg")).string());
  std::size_t size = 0;
  for (auto _ : state) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage photo = reader.read();
    const QImage scaled = photo.scaledToHeight(423, Qt::SmoothTransformation);
    QImage canvas(345, 423, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      QPainter painter(&canvas);
      painter.drawImage((345 - scaled.width()) / 2, 0, scaled);
    }
    const QByteArray jpeg = Encoded(canvas, "jpeg", 90);
    const QByteArray png = Encoded(canvas.convertToFormat(QImage::Format_Indexed8), "png", -1);
    const QByteArray text = (jpeg.size() < png.size() ? jpeg : png).toBase64(QByteArray::Base64UrlEncoding |
                                                                              QByteArray::OmitTrailingEquals);
    size = static_cast<std::size_t>(text.size());
    benchmark::DoNotOptimize(text.data());
    if (photo.height() != kWidth) state.SkipWithError("Qt did not turn the portrait");
  }
  state.counters["base64_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_QtPortrait)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::RunWithRatios(argc, argv, {{"BM_ProgramPortrait", "BM_QtPortrait"}});
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return result;
}
