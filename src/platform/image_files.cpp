// Loading pictures from files and memory, and encoding them.
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/image.h"
#include "platform/image_codec.h"
#include "platform/image_store.h"

namespace plat {
namespace {

// Files larger than this are not read as pictures.
constexpr std::streamoff kMaxImageFileSize = 256LL * 1024 * 1024;

thread_local std::string last_image_error;

int Failed(std::string message) {
  last_image_error = std::move(message);
  return kNoImage;
}

// Fully transparent black becomes fully transparent white.
void WhitenTransparentBlack(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == 0) line[x] = 0x00FFFFFF;
    }
  }
}

// The picture as it is encoded at a depth: a transparent picture encoded
// without alpha is first laid on white.
QImage PictureAtDepth(const QImage& picture, int source_depth, int depth) {
  if (depth == 32 || source_depth == 24) return picture;
  QImage flat(picture.size(), QImage::Format_RGB32);
  if (flat.isNull()) return flat;
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(QPoint(0, 0), picture);
  return flat;
}

// The PNG and BMP writers read R, G, B, A bytes.
QImage InCodecOrder(const QImage& picture) {
  return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

}  // namespace

ImageFormat DetectImageFormat(std::string_view bytes) {
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    return ImageFormat::kPng;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) {
    return ImageFormat::kJpeg;
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

int DecodeImage(int image, std::string_view bytes, unsigned options) {
  detail::DecodedImage decoded;
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::kPng: decoded = detail::DecodePng(bytes); break;
    case ImageFormat::kJpeg: decoded = detail::DecodeJpeg(bytes); break;
    case ImageFormat::kBmp: decoded = detail::DecodeBmp(bytes); break;
    case ImageFormat::kUnknown: return Failed("not a PNG, JPEG or BMP picture");
  }
  if (decoded.image.isNull()) return Failed(decoded.error);
  if ((options & kLoadTransparentBlackToWhite) != 0 && decoded.depth == 32) {
    WhitenTransparentBlack(decoded.image);
  }
  const int number = detail::StoreImage(image, std::move(decoded.image), decoded.depth);
  if (number == kNoImage) return Failed("the picture cannot be stored");
  last_image_error.clear();
  return number;
}

namespace detail {

int DecodeDeferredImage(int image, std::string_view bytes, unsigned options) {
  // Decoded on first use: the last error stays the one of the caller's own calls.
  const std::string callerError = last_image_error;
  const int number = DecodeImage(image, bytes, options);
  last_image_error = callerError;
  return number;
}

}  // namespace detail

int LoadImage(int image, const std::string& path, unsigned options) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Failed("cannot open " + path);
  const std::streamoff size = file.tellg();
  if (size <= 0) return Failed("empty file " + path);
  if (size > kMaxImageFileSize) return Failed("file too large for a picture: " + path);
  std::string bytes(static_cast<size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), size)) return Failed("cannot read " + path);
  return DecodeImage(image, bytes, options);
}

std::optional<std::vector<std::uint8_t>> EncodeImage(int image, ImageFormat format,
                                                     EncodeOptions options) {
  detail::ImageRef record = detail::FindImage(image);
  if (!record) {
    last_image_error = "no such picture";
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  std::string error;
  bool ok = false;
  int depth = options.depth == 0 ? record->depth : options.depth;
  switch (format) {
    case ImageFormat::kPng:
      if (depth != 8 && depth != 24 && depth != 32) break;
      ok = detail::EncodePng(InCodecOrder(PictureAtDepth(record->image, record->depth, depth == 8 ? 32 : depth)),
                             depth, out, error);
      break;
    case ImageFormat::kJpeg: {
      const int quality = std::clamp(options.quality, 0, 10) * 10;
      ok = detail::EncodeJpeg(PictureAtDepth(record->image, record->depth, 24),
                              std::max(quality, 5), out, error);
      break;
    }
    case ImageFormat::kBmp:
      if (depth != 24 && depth != 32) break;
      ok = detail::EncodeBmp(InCodecOrder(PictureAtDepth(record->image, record->depth, depth)), depth, out, error);
      break;
    case ImageFormat::kUnknown: break;
  }
  if (!ok) {
    last_image_error = error.empty() ? "unsupported format or depth" : error;
    return std::nullopt;
  }
  last_image_error.clear();
  return out;
}

bool SaveImage(int image, const std::string& path, ImageFormat format, EncodeOptions options) {
  auto bytes = EncodeImage(image, format, options);
  if (!bytes) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    last_image_error = "cannot write " + path;
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  file.close();
  if (!file) {
    // No half-written picture is left behind.
    std::remove(path.c_str());
    last_image_error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string LastImageError() { return last_image_error; }

}  // namespace plat
