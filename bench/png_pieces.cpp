// The PNG pictures of the combined PDF file: one pupil's box pictures as the
// export draws them (1050 pixels wide: twelve boxes of seven lines of
// grey-smoothed text in a frame, a heading, and 33 narrow frame and gap
// boxes), each compressed on one thread in pieces of 96 rows as the export
// does and joined into a PNG file; beside the same rows (filter byte None,
// R, G, B) compressed by zlib at its fastest level into a PNG file (the
// reference). Beside them the same pictures as the export may send them:
// only the part that is not white, in 8-bit grey (all are grey), the ink
// found in every round; and the whole pictures in grey. Counters:
// the bytes of the PNG files, and the bytes of the whole pictures' pixels
// per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/gui_application.h"
#include "platform/image.h"
#include "ratio.h"

namespace {

constexpr int kBoxWidth = 1050;
constexpr int kRowsPerPiece = 96;  // as the PDF export compresses them
constexpr int kTextFont = 1;
constexpr int kHeadingFont = 2;

const char* const kWords[] = {"Arlo", "listens", "closely,", "asks", "thoughtful", "questions", "and", "helps",
                              "others", "when", "they", "are", "stuck.", "Homework", "is", "handed",
                              "in", "on", "time", "and", "shows", "that", "she", "has", "gone", "back",
                              "over", "the", "ideas", "from", "class.", "Reading"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// A frame around the box, open at the top and bottom when `open`.
void Frame(int height, bool open) {
  const plat::Colour ink = plat::RGBA(64, 64, 64, 255);
  plat::Line(50, 0, 50, height - 1, ink);
  plat::Line(kBoxWidth - 51, 0, kBoxWidth - 51, height - 1, ink);
  if (!open) {
    plat::Line(50, 0, kBoxWidth - 51, 0, ink);
    plat::Line(50, height - 1, kBoxWidth - 51, height - 1, ink);
  }
}

// A box of `lines` lines of text, the words taken in turn from `seed`.
int TextBox(int height, int lines, int font, int seed) {
  const int image = plat::CreateImage(plat::kNewImage, kBoxWidth, height, 24, plat::kWhite);
  plat::StartDrawing(plat::ImageOutput(image));
  Frame(height, false);
  plat::DrawingFont(font);
  const int lineHeight = (height - 6) / lines;
  int word = seed;
  for (int line = 0; line < lines; ++line) {
    std::string text;
    for (;;) {
      const std::string next = text + (text.empty() ? "" : " ") + kWords[(word + seed) % kWordCount];
      if (plat::TextWidth(next) > kBoxWidth - 130) break;
      text = next;
      word = (word * 5 + 3) % 997;
    }
    plat::DrawText(62, 3 + line * lineHeight, text, plat::RGBA(0, 0, 0, 255), plat::kWhite);
  }
  plat::StopDrawing();
  return image;
}

int GapBox(bool open) {
  const int image = plat::CreateImage(plat::kNewImage, kBoxWidth, 25, 24, plat::kWhite);
  plat::StartDrawing(plat::ImageOutput(image));
  Frame(25, open);
  plat::StopDrawing();
  return image;
}

// The box pictures of one pupil's two pages.
const std::vector<int>& PupilPictures() {
  static const std::vector<int> pictures = [] {
    plat::LoadFont(kTextFont, "Arial", 11, plat::kFontHighQuality);
    plat::LoadFont(kHeadingFont, "Arial", 16, plat::kFontHighQuality | plat::kFontBold);
    std::vector<int> made;
    made.push_back(TextBox(240, 6, kHeadingFont, 5));
    for (int box = 0; box < 12; ++box) made.push_back(TextBox(134, 7, kTextFont, box * 7));
    for (int gap = 0; gap < 33; ++gap) made.push_back(GapBox(gap % 3 != 0));
    return made;
  }();
  return pictures;
}

std::int64_t PixelBytes() {
  std::int64_t bytes = 0;
  for (const int image : PupilPictures()) {
    bytes += static_cast<std::int64_t>(plat::ImageWidth(image)) * plat::ImageHeight(image) * 3;
  }
  return bytes;
}

// Each picture of the pupil made into a PNG file by `png`, in every round.
template <class Png>
void TimePictures(benchmark::State& state, Png png) {
  const std::vector<int>& pictures = PupilPictures();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const int image : pictures) {
      const std::optional<std::vector<std::uint8_t>> file = png(image);
      if (!file) state.SkipWithError("a picture was not compressed");
      bytes += file ? file->size() : 0;
    }
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * PixelBytes());
}

void BM_PngPieces(benchmark::State& state) {
  TimePictures(state, [](int image) {
    plat::PngPieces pieces(image, kRowsPerPiece);
    for (std::size_t k = 0; k < pieces.count(); ++k) pieces.Compress(k);
    return pieces.Join();
  });
}

// Only the part of each picture that is not white, in grey, the ink found
// in every round as the export finds it.
void BM_PngPiecesInkInGrey(benchmark::State& state) {
  TimePictures(state, [&state](int image) {
    const plat::InkBounds ink = plat::ImageInkBounds(image);
    if (!ink.grey) state.SkipWithError("a picture is not grey");
    plat::PngPieces pieces(image, kRowsPerPiece, ink);
    for (std::size_t k = 0; k < pieces.count(); ++k) pieces.Compress(k);
    return pieces.Join();
  });
}

// The whole of each picture in grey: the grey coder against the colour one
// on the same pixels.
void BM_PngPiecesInGrey(benchmark::State& state) {
  TimePictures(state, [](int image) {
    plat::PngPieces pieces(image, kRowsPerPiece, {0, 0, plat::ImageWidth(image), plat::ImageHeight(image), true});
    for (std::size_t k = 0; k < pieces.count(); ++k) pieces.Compress(k);
    return pieces.Join();
  });
}

// The reference: the same rows made from the same pixels and compressed by
// zlib (level 1), in the same PNG chunks.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const auto crc = static_cast<std::uint32_t>(crc32_z(0, out.data() + start, out.size() - start));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(crc >> shift));
}

std::vector<std::uint8_t> ZlibPng(int image) {
  const plat::PixelBuffer pixels = plat::ImagePixels(image);
  const std::size_t rowSize = 1 + static_cast<std::size_t>(pixels.width) * 3;
  std::vector<std::uint8_t> rows(rowSize * static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) {
    std::uint8_t* row = rows.data() + rowSize * static_cast<std::size_t>(y);
    const std::uint8_t* bgra = pixels.data + static_cast<std::size_t>(pixels.pitch) * y;
    row[0] = 0;
    for (int x = 0; x < pixels.width; ++x) {
      row[1 + 3 * x] = bgra[4 * x + 2];
      row[2 + 3 * x] = bgra[4 * x + 1];
      row[3 + 3 * x] = bgra[4 * x];
    }
  }
  uLongf size = compressBound(rows.size());
  std::vector<std::uint8_t> idat(size);
  compress2(idat.data(), &size, rows.data(), rows.size(), 1);
  idat.resize(size);
  std::vector<std::uint8_t> header(13, 0);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(pixels.width >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(pixels.height >> (24 - 8 * i));
  }
  header[8] = 8;
  header[9] = 2;
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", idat);
  Chunk(file, "IEND", {});
  return file;
}

void BM_ZlibFastestReference(benchmark::State& state) {
  TimePictures(state, [](int image) { return std::optional<std::vector<std::uint8_t>>(ZlibPng(image)); });
}

BENCHMARK(BM_PngPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngPiecesInkInGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngPiecesInGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibFastestReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  plat::EnsureGuiApplication();
  return bench::RunWithRatios(argc, argv, {{"BM_PngPieces", "BM_ZlibFastestReference"}, {"BM_PngPiecesInkInGrey", "BM_PngPieces"},
                                          {"BM_PngPiecesInGrey", "BM_PngPieces"}});
}
