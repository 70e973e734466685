#pragma once
// Image objects: numbered pictures in memory.
//
// An image is known by its number. Fixed numbers (0 and up, as the program's
// icon list uses them) are chosen by the caller; kNewImage asks for a free
// number, which is always kFirstFreeImage or above and so never collides with
// a fixed one and is never 0. Creating under a number that is in use replaces
// the old picture.
//
// Every image holds 4 bytes per pixel. Depth 24 images are opaque: their
// alpha is always 255. Depth 32 images carry straight (not premultiplied)
// alpha. The functions here that take or give colours and packed pixel
// blocks use R, G, B, A order (a plat::Colour); only ImagePixels shows the
// stored order, which for depth 24 is B, G, R, A.
//
// Every function may be called from any thread. The number table is locked;
// the pixels of one image are not, so one image must not be drawn on or
// written by two threads at once (see draw.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.h"

namespace plat {

constexpr int kNewImage = -1;        // argument: give the image a free number
constexpr int kNoImage = -1;         // result: the image could not be made
constexpr int kFirstFreeImage = 65536;

// Largest width or height of an image that is created, resized or decoded,
// and the largest number of pixels (256 MiB of pixel data).
constexpr int kMaxImageSide = 32767;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Creates a width x height image of depth 24 or 32 filled with background
// (for depth 24 the alpha byte of background is ignored; kTransparent gives a
// fully transparent depth 32 picture). Returns the number, or kNoImage.
int CreateImage(int image, int width, int height, int depth, Colour background);
// A new picture (a new number) whose pixels are left as they come, for a
// caller that paints every one of them before anything reads them.
int CreateImageForPainting(int width, int height, int depth);

void FreeImage(int image);
bool IsImage(int image);

// Copies source into target (kNewImage or a fixed number). Returns the
// target's number or kNoImage.
int CopyImage(int source, int target);
// A picture (under target, which may be the source itself) of the source
// mirrored left to right when `mirror` is set and then turned clockwise by
// quarterTurns quarter turns (any whole number, negative anticlockwise);
// every pixel is kept exactly. kNoImage when the source does not exist.
int TurnImage(int source, int target, int quarterTurns, bool mirror = false);

enum class ResizeMode { kSmooth, kRaw };
// Scales the picture to width x height in place (raw: nearest pixel).
bool ResizeImage(int image, int width, int height, ResizeMode mode = ResizeMode::kSmooth);

// Copies the rectangle (x, y, width, height) of source into a new picture
// under target; the part outside the source is transparent (depth 32) or
// black (depth 24). Returns the target's number or kNoImage.
int GrabImage(int source, int target, int x, int y, int width, int height);
// The same from what a canvas gadget shows.
int GrabCanvasImage(int gadget, int target, int x, int y, int width, int height);

// 0 when there is no such image.
int ImageWidth(int image);
int ImageHeight(int image);
int ImageDepth(int image);

// One pixel as a colour (alpha 255 for depth 24); 0 outside the picture.
Colour ImagePixel(int image, int x, int y);
// Writes one pixel (a depth 24 picture keeps alpha 255). Outside: nothing.
void SetImagePixel(int image, int x, int y, Colour colour);

// Direct access to an image's pixels: rows of `pitch` bytes, 4 bytes per pixel:
// depth 24 B, G, R, A (a pixel read as a little-endian 32-bit value is
// 0xFFRRGGBB, the order Qt draws fastest in), depth 32 R, G, B, A (a
// plat::Colour). The pointer stays valid until the image is
// freed, replaced, resized or drawn on; data is nullptr when there is no such
// image. A depth 24 picture must keep alpha 255 in every pixel written.
struct PixelBuffer {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int depth = 0;
};
PixelBuffer ImagePixels(int image);

// A copy of the pixels, rows packed (pitch = 4 x width); empty when none.
std::vector<std::uint8_t> ReadImagePixels(int image);
// Replaces every pixel from a packed R, G, B, A block of 4 x width x height
// bytes. False (nothing written) when the size does not match.
bool WriteImagePixels(int image, const std::vector<std::uint8_t>& rgba);

// ---- Loading and encoding -------------------------------------------------

enum class ImageFormat { kUnknown, kPng, kJpeg, kBmp };

// The format of encoded bytes, from their signature.
ImageFormat DetectImageFormat(std::string_view bytes);

// Loading options.
enum LoadOption : unsigned {
  kLoadDefault = 0,
  // A depth 32 picture gets every fully transparent black pixel (R, G, B and
  // A all 0) rewritten as transparent white (255, 255, 255, 0), so that
  // scaling does not darken its edges.
  kLoadTransparentBlackToWhite = 1,
};

// Decodes PNG, JPEG or BMP bytes into a picture under image (kNewImage or a
// fixed number). Depth 32 when the data has transparency, else 24. Damaged,
// truncated or oversized data is refused (kNoImage), never half-loaded.
int DecodeImage(int image, std::string_view bytes, unsigned options = kLoadDefault);
int LoadImage(int image, const std::string& path, unsigned options = kLoadDefault);
// Keeps encoded bytes under a fixed image number and decodes them the first
// time anything asks for that number (from any thread), so that pictures a
// program may never show cost nothing until they are shown. Storing or
// freeing the number first drops the bytes. Damaged bytes leave the number
// without a picture, as DecodeImage does.
void DeferImageDecoding(int image, std::string bytes, unsigned options = kLoadDefault);

// Encoding. JPEG quality is on a 0 to 10 scale (10 best). PNG depth: 24, 32,
// or 8 for a palette of at most 256 colours (more colours are reduced with
// dithering); 0 keeps the picture's own depth. JPEG is always 24-bit; BMP is
// 24 or 32 (0: the picture's own depth).
struct EncodeOptions {
  int quality = 7;
  int depth = 0;
  // JPEG only: the part of the picture encoded (width 0: all of it), and
  // one grey channel instead of colours (for a picture whose pixels are all
  // grey, as ImageInkBounds tells).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool grey = false;
};
std::optional<std::vector<std::uint8_t>> EncodeImage(int image, ImageFormat format,
                                                     EncodeOptions options = {});

// The smallest rectangle of a 24-bit picture holding every pixel that is not
// pure white (width 0 when the picture is all white), and whether all its
// pixels are grey (red, green and blue alike). A missing picture gives
// width 0; a 32-bit one its whole size and not grey.
struct InkBounds {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool grey = false;
};
InkBounds ImageInkBounds(int image);
bool SaveImage(int image, const std::string& path, ImageFormat format,
               EncodeOptions options = {});

// A 24-bit PNG of a big picture, compressed quickly (no row filters; a coder
// made for pictures of text on white: runs, rows repeated, the row above and
// bytes met shortly before; photographs grow) in pieces of rows that several
// threads work on at once. Compress(k) for
// the pieces k below count() may run on different threads at the same time;
// Join then gives the file, or nullopt when the picture was missing or a
// piece could not be compressed. The picture must not be drawn on or
// written until Join (freeing its number is safe).
//
// With `part` only that rectangle of a 24-bit picture goes into the file,
// read in place from the picture's rows, and as an 8-bit grey PNG (one
// channel of each pixel) when part.grey says its pixels are all grey, as
// ImageInkBounds tells. A part that does not lie within the picture (width
// or height 0 included), or a 32-bit picture, gives the whole picture in
// colour, as the two-argument form does.
class PngPieces {
 public:
  PngPieces(int image, int rowsPerPiece);
  PngPieces(int image, int rowsPerPiece, const InkBounds& part);
  std::size_t count() const;
  void Compress(std::size_t k);
  std::optional<std::vector<std::uint8_t>> Join();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The text of the last loading or encoding failure of this thread
// (for logs; the user sees the caller's own message).
std::string LastImageError();

}  // namespace plat
