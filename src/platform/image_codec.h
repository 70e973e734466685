#pragma once
// Internal to the platform layer: the PNG, JPEG and BMP codecs.
//
// Decoders take untrusted bytes: they check every size against the data and
// the image limits of image.h and fail with a message instead of crashing,
// reading past the data or allocating without bound. A decoded picture is
// Format_RGBX8888 or Format_RGB32 (depth 24), or Format_RGBA8888 (depth 32,
// straight alpha); the store makes it its own format. The PNG and BMP
// encoders take R, G, B, A pictures (RGBX8888 or RGBA8888); the JPEG encoder
// takes those and RGB32 too.
#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

struct DecodedImage {
  QImage image;  // null on failure
  int depth = 24;
  std::string error;
};

DecodedImage DecodePng(std::string_view bytes);
DecodedImage DecodeJpeg(std::string_view bytes);
DecodedImage DecodeBmp(std::string_view bytes);

// Each returns false with a message in error when encoding fails.
// depth: 8 (palette), 24 or 32.
bool EncodePng(const QImage& image, int depth, std::vector<std::uint8_t>& out, std::string& error);
// quality: 1 to 100; grey: one grey channel made of the colours.
bool EncodeJpeg(const QImage& image, int quality, bool grey, std::vector<std::uint8_t>& out,
                std::string& error);
// depth: 24 or 32.
bool EncodeBmp(const QImage& image, int depth, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace plat::detail
