// Windows bitmap files: uncompressed 24-bit and 32-bit pictures.
//
// Read: BITMAPINFOHEADER, V2/V3 (52/56), V4 (108) and V5 (124) headers, 24 or
// 32 bits per pixel, BI_RGB, or BI_BITFIELDS / BI_ALPHABITFIELDS with one
// byte per channel; rows bottom-up or top-down. Anything else is refused.
// A 32-bit file whose alpha bytes are all 0 is read as opaque (the fourth byte
// of BI_RGB files is commonly left unused).
// Written: 24-bit BITMAPINFOHEADER files, and 32-bit BITMAPV4HEADER files with
// an alpha mask, bottom-up, 96 dots per inch.
#include <cstring>

#include "platform/image.h"
#include "platform/image_codec.h"
#include "platform/image_store.h"

namespace plat::detail {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;

std::uint16_t U16(std::string_view b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The byte (0 to 3) of a little-endian pixel that a one-byte mask selects,
// -1 for an empty mask, -2 for a mask that is not one whole byte.
int MaskByte(std::uint32_t mask) {
  if (mask == 0) return -1;
  for (int i = 0; i < 4; ++i) {
    if (mask == 0xFFu << (8 * i)) return i;
  }
  return -2;
}

DecodedImage Fail(const char* message) {
  DecodedImage result;
  result.error = message;
  return result;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

DecodedImage DecodeBmp(std::string_view b) {
  if (b.size() < kFileHeaderSize + 40 || b[0] != 'B' || b[1] != 'M') return Fail("not a BMP file");
  const std::uint32_t pixel_offset = U32(b, 10);
  const std::uint32_t header_size = U32(b, 14);
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
      header_size != 124) {
    return Fail("unsupported BMP header");
  }
  if (kFileHeaderSize + header_size > b.size()) return Fail("BMP header is truncated");
  const auto width = static_cast<std::int32_t>(U32(b, 18));
  const auto raw_height = static_cast<std::int32_t>(U32(b, 22));
  const std::uint16_t planes = U16(b, 26);
  const std::uint16_t bits = U16(b, 28);
  const std::uint32_t compression = U32(b, 30);
  if (planes != 1) return Fail("BMP planes must be 1");
  if (bits != 24 && bits != 32) return Fail("only 24-bit and 32-bit BMP files are read");
  if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return Fail("BMP size is invalid");
  const bool top_down = raw_height < 0;
  const long long height = top_down ? -static_cast<long long>(raw_height) : raw_height;
  if (!SizeAllowed(width, height)) return Fail("BMP image is too large");

  // Channel bytes within a pixel: B, G, R, (A) for BI_RGB.
  int red = 2, green = 1, blue = 0, alpha = bits == 32 ? 3 : -1;
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bits != 32) return Fail("BMP bit fields need 32 bits per pixel");
    // The masks follow a 40-byte header, or sit inside a larger one.
    const size_t masks_at = kFileHeaderSize + 40;
    const size_t mask_count = compression == kBiAlphaBitfields || header_size >= 56 ? 4 : 3;
    if (masks_at + 4 * mask_count > b.size()) return Fail("BMP bit fields are truncated");
    red = MaskByte(U32(b, masks_at));
    green = MaskByte(U32(b, masks_at + 4));
    blue = MaskByte(U32(b, masks_at + 8));
    alpha = mask_count == 4 ? MaskByte(U32(b, masks_at + 12)) : -1;
    if (red < 0 || green < 0 || blue < 0 || alpha == -2) return Fail("unsupported BMP bit fields");
  } else if (compression != kBiRgb) {
    return Fail("compressed BMP files are not read");
  }

  const size_t bytes_per_pixel = bits / 8;
  const unsigned long long row_size = (static_cast<unsigned long long>(width) * bits + 31) / 32 * 4;
  const unsigned long long needed = static_cast<unsigned long long>(pixel_offset) +
                                    row_size * static_cast<unsigned long long>(height);
  if (pixel_offset < kFileHeaderSize + header_size || needed > b.size()) {
    return Fail("BMP pixel data is truncated");
  }

  QImage image(width, static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) return Fail("BMP image is too large");
  bool any_alpha = false;
  for (long long row = 0; row < height; ++row) {
    const long long file_row = top_down ? row : height - 1 - row;
    const char* in = b.data() + pixel_offset + row_size * static_cast<unsigned long long>(file_row);
    uchar* out = image.scanLine(static_cast<int>(row));
    for (std::int32_t x = 0; x < width; ++x, in += bytes_per_pixel, out += 4) {
      out[0] = static_cast<uchar>(in[red]);
      out[1] = static_cast<uchar>(in[green]);
      out[2] = static_cast<uchar>(in[blue]);
      out[3] = alpha >= 0 ? static_cast<uchar>(in[alpha]) : 255;
      if (out[3] != 0) any_alpha = true;
    }
  }
  DecodedImage result;
  result.depth = alpha >= 0 && any_alpha ? 32 : 24;
  // All-zero alpha bytes: the fourth byte was unused, the picture is opaque.
  result.image = result.depth == 32 ? std::move(image) : image.convertToFormat(QImage::Format_RGBX8888);
  return result;
}

bool EncodeBmp(const QImage& image, int depth, std::vector<std::uint8_t>& out, std::string& error) {
  if (image.isNull()) {
    error = "no picture";
    return false;
  }
  const bool alpha = depth == 32;
  const std::uint32_t header_size = alpha ? 108 : 40;
  const std::uint32_t bits = alpha ? 32 : 24;
  const std::uint64_t row_size = (static_cast<std::uint64_t>(image.width()) * bits + 31) / 32 * 4;
  const std::uint64_t image_size = row_size * static_cast<std::uint64_t>(image.height());
  const std::uint64_t file_size = kFileHeaderSize + header_size + image_size;
  if (file_size > 0xFFFFFFFFu) {
    error = "picture too large for a BMP file";
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(file_size));
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(file_size));
  Put32(out, 0);
  Put32(out, kFileHeaderSize + header_size);
  Put32(out, header_size);
  Put32(out, static_cast<std::uint32_t>(image.width()));
  Put32(out, static_cast<std::uint32_t>(image.height()));  // bottom-up
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, alpha ? kBiBitfields : kBiRgb);
  Put32(out, static_cast<std::uint32_t>(image_size));
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  if (alpha) {
    // Masks of B, G, R, A stored in that byte order, then the colour space
    // "sRGB" and its unused end points and gammas.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x73524742);
    out.resize(out.size() + 48, 0);
  }
  for (int y = image.height() - 1; y >= 0; --y) {
    const uchar* in = image.constScanLine(y);
    const size_t start = out.size();
    for (int x = 0; x < image.width(); ++x, in += 4) {
      out.push_back(in[2]);
      out.push_back(in[1]);
      out.push_back(in[0]);
      if (alpha) out.push_back(in[3]);
    }
    out.resize(start + static_cast<size_t>(row_size), 0);
  }
  return true;
}

}  // namespace plat::detail
