// Loading pictures from files and memory, and encoding them.
#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/image.h"
#include "platform/image_codec.h"
#include "platform/image_store.h"

namespace plat {
namespace {

// Files larger than this are not read as pictures.
constexpr std::streamoff kMaxImageFileSize = 256LL * 1024 * 1024;

// One message per thread, so a failure on one thread never overwrites what another is about to
// read. A successful decode or encode empties it.
thread_local std::string last_image_error;

// Records the message and hands back kNoImage, so a caller can report a failure and leave in one
// return statement.
int Failed(std::string message) {
  last_image_error = std::move(message);
  return kNoImage;
}

// Fully transparent black becomes fully transparent white.
void WhitenTransparentBlack(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The whole word must be zero, so black with an alpha of even 1 stays as it is. The new
      // value sets the three colour bytes to 255 and keeps alpha at 0.
      if (line[x] == 0) line[x] = 0x00FFFFFF;
    }
  }
}

// The picture as it is encoded at a depth: a transparent picture encoded
// without alpha is first laid on white.
QImage PictureAtDepth(const QImage& picture, int source_depth, int depth) {
  // The early return shares the pixels instead of copying them; a source of depth 24 has no
  // transparency to lay on white.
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
  // A picture with alpha keeps it; one without gets a filler byte in the fourth place. Stored
  // pictures of depth 32 already are RGBA8888 and pass without conversion.
  return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

}  // namespace

ImageFormat DetectImageFormat(std::string_view bytes) {
  // Only the leading bytes decide, never a file name. The length is given explicitly, so the
  // comparison covers exactly the signature's bytes.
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
  // A null image is the decoders' only sign of failure. Returning before the store leaves whatever
  // the number held before untouched.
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

// FindImage calls this without holding its locks and ignores the result: it looks the number up
// again, so a failed decoding shows only as a missing picture.
int DecodeDeferredImage(int image, std::string_view bytes, unsigned options) {
  // Decoded on first use: the last error stays the one of the caller's own calls.
  const std::string callerError = last_image_error;
  const int number = DecodeImage(image, bytes, options);
  last_image_error = callerError;
  return number;
}

}  // namespace detail

int LoadImage(int image, const std::string& path, unsigned options) {
  // Opening at the end makes tellg give the file's size; the seek back to 0 below is needed before
  // reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Failed("cannot open " + path);
  const std::streamoff size = file.tellg();
  // A tellg that fails gives -1 and is caught here too, before the size is used for an allocation.
  if (size <= 0) return Failed("empty file " + path);
  if (size > kMaxImageFileSize) return Failed("file too large for a picture: " + path);
  std::string bytes(static_cast<size_t>(size), '\0');
  file.seekg(0);
  // A read that comes up short, for instance because the file shrank meanwhile, counts as a
  // failure, so no partly filled buffer is decoded.
  if (!file.read(bytes.data(), size)) return Failed("cannot read " + path);
  return DecodeImage(image, bytes, options);
}

std::optional<std::vector<std::uint8_t>> EncodeImage(int image, ImageFormat format,
                                                     EncodeOptions options) {
  // Holding the reference keeps the record alive during encoding, even if its number is freed
  // meanwhile.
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
      // Leaving the switch here keeps ok false and error empty, which gives the general message at
      // the end.
      if (depth != 8 && depth != 24 && depth != 32) break;
      // A palette picture is prepared as depth 32, so transparency reaches the PNG encoder instead
      // of being laid on white first.
      ok = detail::EncodePng(InCodecOrder(PictureAtDepth(record->image, record->depth, depth == 8 ? 32 : depth)),
                             depth, out, error);
      break;
    case ImageFormat::kJpeg: {
      // The 0 to 10 scale becomes a percentage: 7 gives 70, 15 gives 100, and 0 or less gives 0,
      // which the call below raises to 5.
      const int quality = std::clamp(options.quality, 0, 10) * 10;
      const QImage whole = PictureAtDepth(record->image, record->depth, 24);
      // A part is read in place from the whole picture's rows.
      const bool part = options.width > 0 && options.height > 0 && whole.depth() == 32 && options.x >= 0 &&
                        options.y >= 0 && options.x + options.width <= whole.width() &&
                        options.y + options.height <= whole.height();
      // This QImage borrows the rows of whole, which must outlive it. Keeping the full row stride
      // makes each line step to the next full row; x = 10, y = 2 starts 40 bytes into row 2. A
      // part not wholly inside the picture is ignored and all of it is encoded.
      const QImage picture =
          part ? QImage(whole.constScanLine(options.y) + static_cast<std::size_t>(options.x) * 4, options.width,
                        options.height, whole.bytesPerLine(), whole.format())
               : whole;
      ok = detail::EncodeJpeg(picture, std::max(quality, 5), options.grey, out, error);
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

namespace {

// Pixels 0xffRRGGBB of a 24-bit picture: white is all ones (the top byte is
// always 0xff).
constexpr std::uint32_t kInkWhite = 0xFFFFFFFFu;

// Forcing the top byte on makes 0x00FFFFFF count as white as well.
bool WhitePixel(std::uint32_t pixel) { return (pixel | 0xFF000000u) == kInkWhite; }

// The first pixel from `from` on that is not white, or `end`; four at a
// time where the processor can.
int FirstInk(const std::uint32_t* row, int from, int end) {
  int x = from;
#if defined(__SSE2__)
  const __m128i white = _mm_set1_epi32(-1);
  const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= end; x += 4) {
    const __m128i four = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), top);
    // The mask has one bit per byte, so 0xFFFF means four white pixels. Otherwise x stays at the
    // block's start and the loop below finds the exact pixel: with ink at 6, the block from 4
    // stops and the loop walks on to 6. That loop also handles the last pixels of a width not
    // divisible by four.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, white)) != 0xFFFF) break;
  }
#endif
  while (x < end && WhitePixel(row[x])) ++x;
  return x;
}

// The last pixel before `end` that is not white; the caller knows there is one.
int LastInk(const std::uint32_t* row, int end) {
  int x = end;
#if defined(__SSE2__)
  const __m128i white = _mm_set1_epi32(-1);
  const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // x is one past the pixels still to check. With width 10 and ink at 3, block 6 to 9 is white,
  // block 2 to 5 stops at x = 6, and single steps end at x = 4, returning 3.
  for (; x >= 4; x -= 4) {
    const __m128i four = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 4)), top);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, white)) != 0xFFFF) break;
  }
#endif
  while (WhitePixel(row[x - 1])) --x;
  return x - 1;
}

// Whether red, green and blue are alike in every pixel from `from` to `last`.
bool GreyPixels(const std::uint32_t* row, int from, int last) {
  int x = from;
  std::uint32_t differ = 0;
#if defined(__SSE2__)
  __m128i lanes = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi32(0xFFFF);
  for (; x + 4 <= last + 1; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    // Shifting by 8 sets green against blue and red against green in the low 16 bits; the mask
    // drops the rest. 0xFF808080 gives 0, 0xFF808180 gives 0x0101.
    lanes = _mm_or_si128(lanes, _mm_and_si128(_mm_xor_si128(four, _mm_srli_epi32(four, 8)), low));
  }
  differ = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi32(lanes, _mm_setzero_si128())) != 0xFFFF);
#endif
  for (; x <= last; ++x) differ |= (row[x] ^ (row[x] >> 8)) & 0xFFFFu;
  return differ == 0;
}

}  // namespace

InkBounds ImageInkBounds(int image) {
  InkBounds bounds;
  detail::ImageRef record = detail::FindImage(image);
  if (!record || record->image.isNull()) return bounds;
  const QImage& picture = record->image;
  const int width = picture.width();
  // The scan understands only opaque RGB32 pixels; other pictures report their full area, with
  // grey left at its default.
  if (record->depth != 24 || picture.format() != QImage::Format_RGB32) {
    bounds.width = width;
    bounds.height = picture.height();
    return bounds;
  }
  bool grey = true;
  int top = -1;
  int bottom = -1;
  int left = width;
  int right = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    const int first = FirstInk(row, 0, width);
    // Skipping wholly white rows also guarantees LastInk the ink it needs, as its loop has no
    // lower bound.
    if (first == width) continue;
    const int last = LastInk(row, width);
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
    // Pixels outside first to last are white and so grey already. Once a colour is found, later
    // rows are not tested.
    grey = grey && GreyPixels(row, first, last);
  }
  bounds.grey = grey;
  // A blank picture counts as grey and keeps the default position and size.
  if (top < 0) return bounds;
  bounds.x = left;
  bounds.y = top;
  // Both edges are inclusive: left 3 and right 7 make a width of 5.
  bounds.width = right - left + 1;
  bounds.height = bottom - top + 1;
  return bounds;
}

bool SaveImage(int image, const std::string& path, ImageFormat format, EncodeOptions options) {
  // Encoding comes before the file is opened, because opening truncates it: a failed encoding
  // leaves an existing file as it was.
  auto bytes = EncodeImage(image, format, options);
  if (!bytes) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    last_image_error = "cannot write " + path;
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // Closing flushes buffered bytes, so a write error may show only now; the check has to follow
  // it.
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
