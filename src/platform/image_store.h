#pragma once
// Internal to the platform layer: the table of image objects.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat::detail {

// One image object. The QImage is always Format_RGB32 (depth 24) or
// Format_ARGB32 (depth 32, straight alpha): Qt draws fastest into the former,
// and both keep a pixel as the 32-bit value 0xAARRGGBB. It never shares its
// pixels with another QImage, so that raw pixel pointers handed out stay the
// image's own.
struct ImageRecord {
  QImage image;
  int depth = 24;
  // Set while a drawing is open on this image (one drawing at a time).
  std::atomic<bool> drawing{false};
};

using ImageRef = std::shared_ptr<ImageRecord>;

// The record under a number, kept alive by the returned reference even if the
// number is freed or replaced meanwhile; nullptr when there is none.
ImageRef FindImage(int image);

// Stores a picture under image (kNewImage or a fixed number), converting it to
// the record's format. Returns the number or kNoImage (null or too large).
int StoreImage(int image, QImage picture, int depth);

// A stored pixel (0xAARRGGBB) from a colour (0xAABBGGRR) and back: red and
// blue change places.
inline std::uint32_t SwapRedBlue(std::uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// Pixel format for a depth, and the depth a decoded picture should get.
QImage::Format FormatForDepth(int depth);
bool SizeAllowed(long long width, long long height);

}  // namespace plat::detail
