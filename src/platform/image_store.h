#pragma once
// Internal to the platform layer: the table of image objects.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plat::detail {

// One image object. The QImage is always Format_RGB32 (depth 24: Qt draws
// fastest into it; a pixel is the 32-bit value 0xFFRRGGBB, bytes B, G, R, A)
// or Format_RGBA8888 (depth 32, straight alpha, bytes R, G, B, A: Qt blends
// text into it without premultiplying). It never shares its pixels with
// another QImage, so that raw pixel pointers handed out stay the image's own.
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

// Decodes bytes kept by DeferImageDecoding under image, as DecodeImage does,
// leaving the calling thread's last image error as it was.
int DecodeDeferredImage(int image, std::string_view bytes, unsigned options);

// Stores a picture under image (kNewImage or a fixed number), converting it to
// the record's format. Returns the number or kNoImage (null or too large).
int StoreImage(int image, QImage picture, int depth);

// Red and blue change places: 0xAARRGGBB to 0xAABBGGRR and back.
inline std::uint32_t SwapRedBlue(std::uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// A pixel of the picture as a colour (R, G, B, A bytes) and back.
inline bool StoredBgra(const QImage& picture) { return picture.format() == QImage::Format_RGB32; }
inline std::uint32_t ColourOfPixel(const QImage& picture, std::uint32_t pixel) {
  return StoredBgra(picture) ? SwapRedBlue(pixel) : pixel;
}
inline std::uint32_t PixelOfColour(const QImage& picture, std::uint32_t colour) {
  return StoredBgra(picture) ? SwapRedBlue(colour) : colour;
}

// Pixel format for a depth, and the depth a decoded picture should get.
QImage::Format FormatForDepth(int depth);
bool SizeAllowed(long long width, long long height);

}  // namespace plat::detail
