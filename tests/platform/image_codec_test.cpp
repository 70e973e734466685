#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image.h"

namespace {

using plat::ImageFormat;
using plat::RGBA;

struct ImageGuard {
  int number;
  ~ImageGuard() { plat::FreeImage(number); }
};

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A picture of random pixels (alpha too at depth 32).
int RandomImage(int width, int height, int depth, unsigned seed) {
  const int image = plat::CreateImage(plat::kNewImage, width, height, depth, plat::kBlack);
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (auto& b : pixels) b = static_cast<std::uint8_t>(random());
  plat::WriteImagePixels(image, pixels);
  return image;
}

// A smooth picture, as photographs are; JPEG keeps it close.
int GradientImage(int width, int height) {
  const int image = plat::CreateImage(plat::kNewImage, width, height, 24, plat::kBlack);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      plat::SetImagePixel(image, x, y, RGBA(x * 255 / width, y * 255 / height, 128, 255));
    }
  }
  return image;
}

std::string Encode(int image, ImageFormat format, plat::EncodeOptions options = {}) {
  auto bytes = plat::EncodeImage(image, format, options);
  EXPECT_TRUE(bytes.has_value()) << plat::LastImageError();
  return bytes ? AsString(*bytes) : std::string();
}

int MaxChannelDifference(int a, int b) {
  int worst = 0;
  for (int y = 0; y < plat::ImageHeight(a); ++y) {
    for (int x = 0; x < plat::ImageWidth(a); ++x) {
      const plat::Colour p = plat::ImagePixel(a, x, y), q = plat::ImagePixel(b, x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF)));
      }
    }
  }
  return worst;
}

TEST(ImageCodecs, LosslessRoundTrips) {
  struct Case {
    ImageFormat format;
    int depth;
  };
  for (const Case& c : {Case{ImageFormat::kPng, 24}, Case{ImageFormat::kPng, 32}, Case{ImageFormat::kBmp, 24},
                        Case{ImageFormat::kBmp, 32}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + "/" + std::to_string(c.depth));
    ImageGuard source{RandomImage(37, 23, c.depth, 7)};
    const std::string bytes = Encode(source.number, c.format);
    EXPECT_EQ(plat::DetectImageFormat(bytes), c.format);
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, bytes)};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ImageWidth(decoded.number), 37);
    EXPECT_EQ(plat::ImageHeight(decoded.number), 23);
    EXPECT_EQ(plat::ImageDepth(decoded.number), c.depth);
    EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(source.number));
  }
}

TEST(ImageCodecs, JpegRoundTripStaysClose) {
  ImageGuard source{GradientImage(64, 48)};
  const std::string best = Encode(source.number, ImageFormat::kJpeg, {10, 0});
  const std::string worst = Encode(source.number, ImageFormat::kJpeg, {1, 0});
  EXPECT_EQ(plat::DetectImageFormat(best), ImageFormat::kJpeg);
  EXPECT_LT(worst.size(), best.size());
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, best)};
  ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
  EXPECT_EQ(plat::ImageDepth(decoded.number), 24);
  EXPECT_LE(MaxChannelDifference(source.number, decoded.number), 12);
}
// A part of a picture encoded alone, in grey or in colour: the decoded
// picture is that part.
TEST(ImageCodecs, JpegOfAPartInGreyOrColour) {
  ImageGuard source{GradientImage(64, 48)};
  ImageGuard grey{plat::CreateImage(plat::kNewImage, 64, 48, 24, plat::kWhite)};
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) plat::SetImagePixel(grey.number, x, y, plat::RGB(x * 4, x * 4, x * 4));
  }
  ImageGuard expectedGrey{plat::GrabImage(grey.number, plat::kNewImage, 8, 16, 40, 24)};
  ImageGuard expectedColour{plat::GrabImage(source.number, plat::kNewImage, 8, 16, 40, 24)};
  struct Case {
    int picture;
    bool grey;
    int expected;
  };
  for (const Case& c : {Case{grey.number, true, expectedGrey.number}, Case{source.number, false, expectedColour.number}}) {
    SCOPED_TRACE(c.grey ? "grey" : "colour");
    const std::string whole = Encode(c.picture, ImageFormat::kJpeg, {10, 0});
    const std::string part = Encode(c.picture, ImageFormat::kJpeg, {10, 0, 8, 16, 40, 24, c.grey});
    EXPECT_LT(part.size(), whole.size());
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, part)};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ImageWidth(decoded.number), 40);
    EXPECT_EQ(plat::ImageHeight(decoded.number), 24);
    EXPECT_LE(MaxChannelDifference(c.expected, decoded.number), 12);
  }
  // A part that does not lie within the picture gives the whole picture.
  const std::string outside = Encode(source.number, ImageFormat::kJpeg, {10, 0, 40, 0, 40, 10});
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, outside)};
  EXPECT_EQ(plat::ImageWidth(decoded.number), 64);
}


// Noise at the best quality needs far more than the encoder's first block;
// pictures encoded on several threads at once each keep their own bytes.
TEST(ImageCodecs, JpegLargerThanItsFirstBlockAndOnThreads) {
  ImageGuard noise{RandomImage(700, 500, 24, 3)};
  const std::string big = Encode(noise.number, ImageFormat::kJpeg, {10, 0});
  EXPECT_GT(big.size(), 700u * 500 / 4 * 2);
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, big)};
  ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
  EXPECT_EQ(plat::ImageWidth(decoded.number), 700);

  ImageGuard gradient{GradientImage(64, 48)};
  const std::string small = Encode(gradient.number, ImageFormat::kJpeg, {9, 0});
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      const int image = t % 2 == 0 ? noise.number : gradient.number;
      for (int round = 0; round < 3; ++round) {
        auto bytes = plat::EncodeImage(image, ImageFormat::kJpeg, {t % 2 == 0 ? 10 : 9, 0});
        results[t] = bytes ? AsString(*bytes) : std::string();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t t = 0; t < results.size(); ++t) EXPECT_EQ(results[t], t % 2 == 0 ? big : small) << t;
}

TEST(ImageCodecs, JpegOfATransparentPictureLaysItOnWhite) {
  ImageGuard source{plat::CreateImage(plat::kNewImage, 16, 16, 32, plat::kTransparent)};
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, Encode(source.number, ImageFormat::kJpeg, {9, 0}))};
  ASSERT_NE(decoded.number, plat::kNoImage);
  EXPECT_GE(plat::Red(plat::ImagePixel(decoded.number, 8, 8)), 250);
}

// The rows a PNG file without filters holds: a filter byte of 0, then R,
// G, B of each pixel, or only G when `grey`.
std::vector<std::uint8_t> PlainPngRows(int image, bool grey = false) {
  const std::vector<std::uint8_t> rgba = plat::ReadImagePixels(image);
  std::vector<std::uint8_t> rows;
  const auto width = static_cast<std::size_t>(plat::ImageWidth(image));
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    if (at % (4 * width) == 0) rows.push_back(0);
    rows.insert(rows.end(), rgba.begin() + static_cast<std::ptrdiff_t>(at + (grey ? 1 : 0)),
                rgba.begin() + static_cast<std::ptrdiff_t>(at + (grey ? 2 : 3)));
  }
  return rows;
}

// The rows in a PNG file's IDAT chunks, inflated by zlib, which also checks
// the stream's checksum and that nothing follows its end; nothing when zlib
// finds a fault or more than `most` bytes.
std::optional<std::vector<std::uint8_t>> InflatedRows(const std::vector<std::uint8_t>& png, std::size_t most) {
  std::vector<std::uint8_t> stream;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t size = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                             std::size_t{png[at + 2]} << 8 | png[at + 3];
    if (at + 12 + size > png.size()) return std::nullopt;
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8)) ==
        "IDAT") {
      stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
    }
    at += 12 + size;
  }
  std::vector<std::uint8_t> rows(most + 1);
  uLongf size = rows.size();
  if (uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK) return std::nullopt;
  rows.resize(size);
  return rows;
}

// The pieces compressed by `count` threads at once, then joined.
std::optional<std::vector<std::uint8_t>> CompressOnThreads(plat::PngPieces& pieces, std::size_t count) {
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < count; ++t) {
    threads.emplace_back([&pieces, t, count] {
      for (std::size_t k = t; k < pieces.count(); k += count) pieces.Compress(k);
    });
  }
  for (std::thread& t : threads) t.join();
  return pieces.Join();
}

// A PNG compressed in pieces on several threads is one valid file with the
// picture's pixels, whatever the piece size (one row, not dividing the
// height, more than the height); a transparent picture is laid on white; a
// missing picture gives nothing.
TEST(ImageCodecs, PngInPiecesOnThreads) {
  ImageGuard noise{RandomImage(61, 203, 24, 11)};
  for (const int rows : {1, 7, 64, 500}) {
    SCOPED_TRACE(rows);
    plat::PngPieces pieces(noise.number, rows);
    EXPECT_EQ(pieces.count(), static_cast<std::size_t>((203 + rows - 1) / rows));
    const auto bytes = CompressOnThreads(pieces, 3);
    ASSERT_TRUE(bytes.has_value());
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, AsString(*bytes))};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ImageDepth(decoded.number), 24);
    EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(noise.number));
    const std::vector<std::uint8_t> plain = PlainPngRows(noise.number);
    EXPECT_EQ(InflatedRows(*bytes, plain.size()), plain);
  }

  ImageGuard clear{plat::CreateImage(plat::kNewImage, 9, 5, 32, plat::kTransparent)};
  plat::PngPieces flattened(clear.number, 2);
  for (std::size_t k = 0; k < flattened.count(); ++k) flattened.Compress(k);
  const auto white = flattened.Join();
  ASSERT_TRUE(white.has_value());
  ImageGuard shown{plat::DecodeImage(plat::kNewImage, AsString(*white))};
  ASSERT_NE(shown.number, plat::kNoImage);
  EXPECT_EQ(plat::ImagePixel(shown.number, 4, 2), plat::kWhite);

  plat::PngPieces missing(987654, 8);
  EXPECT_EQ(missing.count(), 0u);
  EXPECT_FALSE(missing.Join().has_value());
  // A piece left out is no file.
  plat::PngPieces unfinished(noise.number, 100);
  unfinished.Compress(0);
  EXPECT_FALSE(unfinished.Join().has_value());
}

// A picture of lines of text on white as the report boxes are: white rows,
// rows the same as the one above, a few grey "letters" met again along the
// line and an underline, coloured unless `grey`, the letters' rows running
// across pieces.
int TextLinesImage(int width, int height, unsigned seed, bool grey = false) {
  const int image = plat::CreateImage(plat::kNewImage, width, height, 24, plat::kWhite);
  std::mt19937 random(seed);
  std::vector<std::vector<int>> letters(4, std::vector<int>(7 * 9));
  for (auto& letter : letters) {
    for (int& grey : letter) grey = random() % 3 == 0 ? static_cast<int>(random() % 256) : 255;
  }
  for (int top = 3; top + 12 < height; top += 17) {
    for (int x = 2; x + 7 < width; x += 8) {
      const std::vector<int>& letter = letters[random() % letters.size()];
      for (int y = 0; y < 9; ++y) {
        for (int dx = 0; dx < 7; ++dx) {
          const int grey = letter[static_cast<std::size_t>(y * 7 + dx)];
          plat::SetImagePixel(image, x + dx, top + y, RGBA(grey, grey, grey, 255));
        }
      }
    }
    const plat::Colour underline = grey ? RGBA(90, 90, 90, 255) : RGBA(20, 40, 200, 255);
    for (int x = 0; x < width * 2 / 3; ++x) plat::SetImagePixel(image, x, top + 11, underline);
  }
  return image;
}

// The pieces of pictures of text decode to the same pixels and come out
// far smaller than the pixels: one-pixel and odd widths, rows too long for
// deflate to refer back to the row above, pieces of one row and more than
// the height.
TEST(ImageCodecs, PngInPiecesOfPicturesOfText) {
  struct Case {
    int width, height, rows;
  };
  for (const Case& c : {Case{400, 300, 96}, Case{400, 300, 1}, Case{397, 61, 7}, Case{1, 300, 5},
                        Case{2, 40, 64}, Case{11000, 20, 8}, Case{6300, 40, 96}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " + std::to_string(c.rows));
    ImageGuard text{TextLinesImage(c.width, c.height, static_cast<unsigned>(c.width + c.rows))};
    plat::PngPieces pieces(text.number, c.rows);
    const auto bytes = CompressOnThreads(pieces, 2);
    ASSERT_TRUE(bytes.has_value());
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, AsString(*bytes))};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(text.number));
    const std::vector<std::uint8_t> rows = PlainPngRows(text.number);
    EXPECT_EQ(InflatedRows(*bytes, rows.size()), rows);
    if (c.width >= 400 && c.rows > 1) {
      EXPECT_LT(bytes->size(), static_cast<std::size_t>(c.width) * c.height * 3 / 8);
    }
  }
}

// A part of a picture compressed alone, in colour or (when its pixels are
// all grey) as an 8-bit grey PNG, holds exactly that part's pixels, whatever
// the piece size and the number of threads; a part that does not lie within
// the picture, or a part of a 32-bit picture, gives the whole picture in
// colour.
TEST(ImageCodecs, PngInPiecesOfAPartInGreyOrColour) {
  ImageGuard colour{TextLinesImage(420, 150, 3)};
  ImageGuard grey{TextLinesImage(420, 150, 4, true)};
  // Text that begins and ends inside the picture, with white around it.
  ImageGuard framed{plat::CreateImage(plat::kNewImage, 470, 190, 24, plat::kWhite)};
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 415; ++x) plat::SetImagePixel(framed.number, 31 + x, 17 + y, plat::ImagePixel(grey.number, x, y));
  }
  const plat::InkBounds ink = plat::ImageInkBounds(framed.number);
  ASSERT_TRUE(ink.grey);
  ASSERT_GT(ink.x, 0);
  // A 32-bit picture, opaque so that laying it on white keeps its pixels.
  ImageGuard opaque{plat::CreateImage(plat::kNewImage, 40, 30, 32, RGBA(10, 200, 30, 255))};
  for (int x = 0; x < 40; ++x) plat::SetImagePixel(opaque.number, x, x % 30, RGBA(x * 6, 0, 90, 255));

  struct Case {
    const char* name;
    int picture;
    std::optional<plat::InkBounds> part;
    int rows;
    int expected;  // the picture the file holds
    bool grey;
  };
  ImageGuard colourPart{plat::GrabImage(colour.number, plat::kNewImage, 13, 5, 301, 77)};
  ImageGuard greyPart{plat::GrabImage(grey.number, plat::kNewImage, 7, 20, 333, 101)};
  ImageGuard framedPart{plat::GrabImage(framed.number, plat::kNewImage, ink.x, ink.y, ink.width, ink.height)};
  ImageGuard narrowPart{plat::GrabImage(grey.number, plat::kNewImage, 40, 3, 3, 40)};
  const Case cases[] = {
      {"whole, colour", colour.number, std::nullopt, 16, colour.number, false},
      {"part, colour", colour.number, plat::InkBounds{13, 5, 301, 77, false}, 16, colourPart.number, false},
      {"part, colour, by rows", colour.number, plat::InkBounds{13, 5, 301, 77, false}, 1, colourPart.number, false},
      {"part, grey", grey.number, plat::InkBounds{7, 20, 333, 101, true}, 16, greyPart.number, true},
      {"part, grey, in one piece", grey.number, plat::InkBounds{7, 20, 333, 101, true}, 500, greyPart.number, true},
      {"ink, grey", framed.number, ink, 9, framedPart.number, true},
      {"whole, grey", grey.number, plat::InkBounds{0, 0, 420, 150, true}, 32, grey.number, true},
      {"three pixels wide, grey", grey.number, plat::InkBounds{40, 3, 3, 40, true}, 7, narrowPart.number, true},
      {"past the right", colour.number, plat::InkBounds{300, 0, 121, 10, true}, 16, colour.number, false},
      {"past the bottom", colour.number, plat::InkBounds{0, 100, 10, 51, false}, 16, colour.number, false},
      {"before the left", colour.number, plat::InkBounds{-1, 0, 10, 10, true}, 16, colour.number, false},
      {"no width", colour.number, plat::InkBounds{5, 5, 0, 10, true}, 16, colour.number, false},
      {"32-bit picture", opaque.number, plat::InkBounds{2, 2, 10, 10, true}, 4, opaque.number, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::PngPieces pieces = c.part ? plat::PngPieces(c.picture, c.rows, *c.part) : plat::PngPieces(c.picture, c.rows);
    plat::PngPieces again = c.part ? plat::PngPieces(c.picture, c.rows, *c.part) : plat::PngPieces(c.picture, c.rows);
    const auto bytes = CompressOnThreads(pieces, 3);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(CompressOnThreads(again, 1), bytes);
    ASSERT_GT(bytes->size(), 25u);
    EXPECT_EQ((*bytes)[25], c.grey ? 0 : 2);  // the colour type of the IHDR chunk
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, AsString(*bytes))};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ImageWidth(decoded.number), plat::ImageWidth(c.expected));
    EXPECT_EQ(plat::ImageHeight(decoded.number), plat::ImageHeight(c.expected));
    EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(c.expected));
    const std::vector<std::uint8_t> rows = PlainPngRows(c.expected, c.grey);
    EXPECT_EQ(InflatedRows(*bytes, rows.size()), rows);
  }
}

// Bytes whose counts grow as the Fibonacci numbers, shuffled: the best
// code for the rarest would be longer than the 15 bits deflate allows. The
// file still holds the pixels, in a stream zlib reads.
TEST(ImageCodecs, PngInPiecesOfBytesOfVeryUnevenCounts) {
  constexpr int kWidth = 1000;
  constexpr int kHeight = 41;
  std::vector<std::uint8_t> bytes;
  for (std::size_t count = 1, before = 1, value = 7; bytes.size() < std::size_t{kWidth} * kHeight * 3;
       value += 10) {
    bytes.insert(bytes.end(), count, static_cast<std::uint8_t>(value));
    count = std::exchange(before, before + count);
  }
  bytes.resize(std::size_t{kWidth} * kHeight * 3);
  std::shuffle(bytes.begin(), bytes.end(), std::mt19937(5));
  std::vector<std::uint8_t> rgba;
  for (std::size_t at = 0; at < bytes.size(); at += 3) rgba.insert(rgba.end(), {bytes[at], bytes[at + 1], bytes[at + 2], 255});
  ImageGuard uneven{plat::CreateImage(plat::kNewImage, kWidth, kHeight, 24, plat::kWhite)};
  ASSERT_TRUE(plat::WriteImagePixels(uneven.number, rgba));
  for (const int rows : {kHeight, 16}) {
    SCOPED_TRACE(rows);
    plat::PngPieces pieces(uneven.number, rows);
    const auto png = CompressOnThreads(pieces, 2);
    ASSERT_TRUE(png.has_value());
    const std::vector<std::uint8_t> plain = PlainPngRows(uneven.number);
    EXPECT_EQ(InflatedRows(*png, plain.size()), plain);
    ImageGuard decoded{plat::DecodeImage(plat::kNewImage, AsString(*png))};
    ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
    EXPECT_EQ(plat::ReadImagePixels(decoded.number), rgba);
  }
}

TEST(ImageCodecs, PalettePng) {
  // Few colours: kept exactly, transparency included.
  ImageGuard few{plat::CreateImage(plat::kNewImage, 20, 10, 32, plat::kTransparent)};
  for (int x = 0; x < 20; ++x) plat::SetImagePixel(few.number, x, 3, RGBA(x * 10, 0, 200, 255));
  const std::string bytes = Encode(few.number, ImageFormat::kPng, {7, 8});
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[25], 3);  // colour type of the IHDR chunk: palette
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, bytes)};
  ASSERT_NE(decoded.number, plat::kNoImage);
  EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(few.number));

  // Many colours: reduced to a palette, still close to the picture.
  ImageGuard many{GradientImage(128, 64)};
  const std::string reduced = Encode(many.number, ImageFormat::kPng, {7, 8});
  EXPECT_EQ(reduced[25], 3);
  ImageGuard decoded2{plat::DecodeImage(plat::kNewImage, reduced)};
  ASSERT_NE(decoded2.number, plat::kNoImage);
  std::set<plat::Colour> colours;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) colours.insert(plat::ImagePixel(decoded2.number, x, y));
  }
  EXPECT_LE(colours.size(), 256u);
  EXPECT_LE(MaxChannelDifference(many.number, decoded2.number), 64);
}

TEST(ImageCodecs, Bmp32WithUnusedAlphaIsOpaque) {
  ImageGuard source{RandomImage(5, 4, 32, 3)};
  std::string bytes = Encode(source.number, ImageFormat::kBmp, {7, 32});
  // Clear every alpha byte: writers that leave the fourth byte unused do so.
  const size_t offset = static_cast<unsigned char>(bytes[10]);
  for (size_t i = offset + 3; i < bytes.size(); i += 4) bytes[i] = 0;
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, bytes)};
  ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
  EXPECT_EQ(plat::ImageDepth(decoded.number), 24);
  EXPECT_EQ(plat::Alpha(plat::ImagePixel(decoded.number, 2, 2)), 255);
}

TEST(ImageCodecs, TopDownBmpIsRead) {
  ImageGuard source{RandomImage(3, 2, 24, 11)};
  std::string bytes = Encode(source.number, ImageFormat::kBmp);
  // Height -2 and the two rows swapped: the same picture stored top-down.
  bytes[22] = static_cast<char>(0xFE);
  bytes[23] = bytes[24] = bytes[25] = static_cast<char>(0xFF);
  const size_t offset = static_cast<unsigned char>(bytes[10]);
  const size_t row = 12;  // 3 pixels x 3 bytes, padded to 12
  std::string swapped = bytes.substr(0, offset) + bytes.substr(offset + row, row) + bytes.substr(offset, row);
  ImageGuard decoded{plat::DecodeImage(plat::kNewImage, swapped)};
  ASSERT_NE(decoded.number, plat::kNoImage) << plat::LastImageError();
  EXPECT_EQ(plat::ReadImagePixels(decoded.number), plat::ReadImagePixels(source.number));
}

// ---- Damaged data ---------------------------------------------------------------

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG made only of a signature and an IHDR of the given size.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string ihdr = "IHDR" + Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr + Be32(Crc32(ihdr));
}

std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string WithBytes(std::string s, size_t at, const std::string& bytes) {
  s.replace(at, bytes.size(), bytes);
  return s;
}

TEST(ImageCodecs, DamagedDataIsRefused) {
  ImageGuard png_source{RandomImage(16, 16, 32, 1)};
  ImageGuard jpeg_source{GradientImage(32, 32)};
  ImageGuard bmp_source{RandomImage(8, 8, 24, 2)};
  const std::string png = Encode(png_source.number, ImageFormat::kPng);
  const std::string jpeg = Encode(jpeg_source.number, ImageFormat::kJpeg, {8, 0});
  const std::string bmp = Encode(bmp_source.number, ImageFormat::kBmp);

  std::string bad_crc = png;
  bad_crc[40] ^= 0x55;  // inside the IDAT data
  // A JPEG frame header (SOF0) that claims 60000 x 60000 pixels.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  const std::string huge_jpeg = WithBytes(jpeg, sof + 5, std::string("\xEA\x60\xEA\x60", 4));

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"unknown signature", "GIF89a........"},
      {"png signature only", png.substr(0, 8)},
      {"png cut in the header", png.substr(0, 20)},
      {"png cut in the data", png.substr(0, png.size() / 2)},
      {"png data damaged", bad_crc},
      {"png 100000 x 100000", PngHeaderOnly(100000, 100000)},
      {"png 20000 x 20000", PngHeaderOnly(20000, 20000)},
      {"png 0 x 5", PngHeaderOnly(0, 5)},
      {"jpeg start marker only", jpeg.substr(0, 3)},
      {"jpeg cut in the header", jpeg.substr(0, 100)},
      {"jpeg cut in the scan", jpeg.substr(0, jpeg.size() * 2 / 3)},
      {"jpeg 60000 x 60000", huge_jpeg},
      {"bmp file header only", bmp.substr(0, 14)},
      {"bmp cut in the pixels", bmp.substr(0, bmp.size() - 10)},
      {"bmp pixels beyond the end", WithBytes(bmp, 10, Le32(static_cast<std::uint32_t>(bmp.size())))},
      {"bmp header size 12", WithBytes(bmp, 14, Le32(12))},
      {"bmp width 0", WithBytes(bmp, 18, Le32(0))},
      {"bmp width negative", WithBytes(bmp, 18, Le32(0xFFFFFFF0u))},
      {"bmp height minimum int", WithBytes(bmp, 22, Le32(0x80000000u))},
      {"bmp 1000000 wide", WithBytes(bmp, 18, Le32(1000000))},
      {"bmp 70000 x 70000", WithBytes(WithBytes(bmp, 18, Le32(70000)), 22, Le32(70000))},
      {"bmp 0 planes", WithBytes(bmp, 26, std::string("\0\0", 2))},
      {"bmp 8 bits", WithBytes(bmp, 28, std::string("\x08\0", 2))},
      {"bmp RLE", WithBytes(bmp, 30, Le32(1))},
      {"bmp bit fields at 24 bits", WithBytes(bmp, 30, Le32(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::DecodeImage(plat::kNewImage, c.bytes), plat::kNoImage);
    EXPECT_FALSE(plat::LastImageError().empty());
  }
}

// Random damage anywhere in valid files: every outcome is a picture or a
// refusal, never a crash (the sanitizers watch the reads).
TEST(ImageCodecs, RandomDamageNeverCrashes) {
  ImageGuard png_source{RandomImage(24, 24, 32, 5)};
  ImageGuard jpeg_source{GradientImage(48, 40)};
  ImageGuard bmp_source{RandomImage(13, 9, 32, 6)};
  // The quick coder's files, in colour and in grey: blocks of its own codes
  // and of the fixed ones, joined by empty stored blocks.
  ImageGuard text_source{TextLinesImage(70, 40, 8, true)};
  const auto piecesOf = [&text_source](const plat::InkBounds& part) {
    plat::PngPieces pieces(text_source.number, 8, part);
    return AsString(CompressOnThreads(pieces, 1).value_or(std::vector<std::uint8_t>{}));
  };
  const std::string files[] = {Encode(png_source.number, ImageFormat::kPng),
                               Encode(png_source.number, ImageFormat::kPng, {7, 8}),
                               piecesOf({}),
                               piecesOf({3, 2, 60, 35, true}),
                               Encode(jpeg_source.number, ImageFormat::kJpeg, {6, 0}),
                               Encode(bmp_source.number, ImageFormat::kBmp, {7, 32})};
  std::mt19937 random(1234);
  for (const std::string& file : files) {
    for (int round = 0; round < 300; ++round) {
      std::string damaged = file;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        // Keep the signature so that the decoder itself is exercised.
        const size_t at = 3 + random() % (damaged.size() - 3);
        damaged[at] = static_cast<char>(random());
      }
      if (random() % 4 == 0) damaged.resize(3 + random() % (damaged.size() - 3));
      const int image = plat::DecodeImage(plat::kNewImage, damaged);
      if (image != plat::kNoImage) {
        EXPECT_GT(plat::ImageWidth(image), 0);
        plat::FreeImage(image);
      }
    }
  }
}

// ---- Files and options ------------------------------------------------------------

std::string TempPath(const std::string& name) {
  return std::string(VELTRANO_BINARY_DIR) + "/platform_test_" + name;
}

TEST(ImageFiles, LoadWithTransparentBlackMadeWhite) {
  ImageGuard source{plat::CreateImage(plat::kNewImage, 3, 1, 32, plat::kTransparent)};
  plat::SetImagePixel(source.number, 1, 0, RGBA(0, 0, 0, 255));       // opaque black stays
  plat::SetImagePixel(source.number, 2, 0, RGBA(0, 0, 0, 128));       // half transparent stays
  const std::string path = TempPath("black.png");
  ASSERT_TRUE(plat::SaveImage(source.number, path, ImageFormat::kPng));

  ImageGuard plain{plat::LoadImage(plat::kNewImage, path)};
  ImageGuard whitened{plat::LoadImage(plat::kNewImage, path, plat::kLoadTransparentBlackToWhite)};
  ASSERT_NE(plain.number, plat::kNoImage);
  ASSERT_NE(whitened.number, plat::kNoImage);
  EXPECT_EQ(plat::ImagePixel(plain.number, 0, 0), RGBA(0, 0, 0, 0));
  EXPECT_EQ(plat::ImagePixel(whitened.number, 0, 0), RGBA(255, 255, 255, 0));
  EXPECT_EQ(plat::ImagePixel(whitened.number, 1, 0), RGBA(0, 0, 0, 255));
  EXPECT_EQ(plat::ImagePixel(whitened.number, 2, 0), RGBA(0, 0, 0, 128));
  std::remove(path.c_str());
}

TEST(ImageFiles, SaveAndLoadEachFormat) {
  ImageGuard source{RandomImage(9, 7, 24, 8)};
  for (ImageFormat format : {ImageFormat::kPng, ImageFormat::kBmp, ImageFormat::kJpeg}) {
    const std::string path = TempPath("saved");
    ASSERT_TRUE(plat::SaveImage(source.number, path, format, {10, 0}));
    ImageGuard loaded{plat::LoadImage(42, path)};
    ASSERT_EQ(loaded.number, 42);
    EXPECT_EQ(plat::ImageWidth(42), 9);
    std::remove(path.c_str());
  }
  EXPECT_EQ(plat::LoadImage(plat::kNewImage, TempPath("does-not-exist.png")), plat::kNoImage);
  EXPECT_FALSE(plat::SaveImage(source.number, "/nonexistent-folder/x.png", ImageFormat::kPng));
  EXPECT_FALSE(plat::EncodeImage(123456789, ImageFormat::kPng).has_value());
  EXPECT_FALSE(plat::EncodeImage(source.number, ImageFormat::kPng, {7, 16}).has_value());
}

}  // namespace

// Pictures kept encoded are decoded on first use, once, from any thread, and
// give the same pixels as decoding at once; damaged ones leave no picture;
// storing or freeing the number first drops the kept bytes.
TEST(ImageFiles, DeferredDecodingOnFirstUse) {
  const int source = RandomImage(9, 7, 32, 5);
  ImageGuard sourceGuard{source};
  const std::string png = Encode(source, ImageFormat::kPng);
  constexpr int kDeferred = 40001, kDamaged = 40002, kFreed = 40003, kReplaced = 40004;
  ImageGuard guards[] = {{kDeferred}, {kDamaged}, {kFreed}, {kReplaced}};

  plat::DeferImageDecoding(kDeferred, png);
  plat::DeferImageDecoding(kDamaged, png.substr(0, png.size() / 2));
  plat::DeferImageDecoding(kFreed, png);
  plat::DeferImageDecoding(kReplaced, png);
  plat::FreeImage(kFreed);
  ASSERT_EQ(plat::CreateImage(kReplaced, 3, 3, 24, plat::kBlack), kReplaced);

  // The caller's last error is its own, not the damaged picture's.
  EXPECT_EQ(plat::DecodeImage(plat::kNewImage, "not a picture"), plat::kNoImage);
  const std::string ownError = plat::LastImageError();
  std::vector<std::thread> threads;
  std::vector<char> found(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&found, t] { found[static_cast<std::size_t>(t)] = plat::IsImage(kDeferred); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(found, std::vector<char>(4, 1));
  EXPECT_FALSE(plat::IsImage(kDamaged));
  EXPECT_EQ(plat::LastImageError(), ownError);
  EXPECT_FALSE(plat::IsImage(kFreed));
  EXPECT_EQ(plat::ImageWidth(kReplaced), 3);

  const int direct = plat::DecodeImage(plat::kNewImage, png);
  ImageGuard directGuard{direct};
  EXPECT_EQ(Encode(kDeferred, ImageFormat::kPng), Encode(direct, ImageFormat::kPng));
}

// Several pictures are decoded at once on different threads; a number freed
// while its picture is being decoded stays free.
TEST(ImageFiles, DeferredPicturesDecodeSideBySide) {
  const int source = RandomImage(300, 200, 32, 9);
  ImageGuard sourceGuard{source};
  const std::string png = Encode(source, ImageFormat::kPng);
  const int direct = plat::DecodeImage(plat::kNewImage, png);
  ImageGuard directGuard{direct};
  const std::string expected = Encode(direct, ImageFormat::kPng);
  constexpr int kFirst = 40100, kCount = 24;
  for (int round = 0; round < 4; ++round) {
    for (int n = kFirst; n < kFirst + kCount; ++n) plat::DeferImageDecoding(n, png);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int k = 0; k < kCount; ++k) plat::IsImage(kFirst + (k * (t + 1) + t) % kCount);
      });
    }
    // The odd numbers are freed while the threads decode.
    for (int n = kFirst + 1; n < kFirst + kCount; n += 2) plat::FreeImage(n);
    for (auto& thread : threads) thread.join();
    for (int n = kFirst; n < kFirst + kCount; ++n) {
      SCOPED_TRACE(n);
      if ((n - kFirst) % 2 == 1) {
        EXPECT_FALSE(plat::IsImage(n));
      } else {
        EXPECT_EQ(Encode(n, ImageFormat::kPng), expected);
      }
      plat::FreeImage(n);
    }
  }
}
