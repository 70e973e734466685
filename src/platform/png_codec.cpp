// PNG decoding and encoding through libpng.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <unordered_map>

#include "platform/image.h"
#include "platform/image_codec.h"
#include "platform/image_store.h"

namespace plat::detail {
namespace {

// State shared with libpng's callbacks. It lives in the caller's frame, so a
// longjmp out of libpng never skips its destructor.
struct PngReadState {
  // A view of the caller's data, which must stay alive until the read ends.
  std::string_view bytes;
  // Never passes bytes.size(), so the subtraction in ReadPngBytes cannot wrap around.
  size_t offset = 0;
  char message[200] = {};
  QImage image;
  std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return. The text is copied, cut to 199 characters
// if longer, because it must outlast the jump back to setjmp in ReadPng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  // Compares with what is left rather than adding to the offset, which could overflow. With 100
  // bytes and an offset of 90, a request for 13 exceeds the remaining 10 and ends the read.
  if (length > state->bytes.size() - state->offset) png_error(png, "PNG data is truncated");
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// Makes the picture once the header is known. Kept out of line so that the
// function holding setjmp creates no C++ objects of its own.
bool PreparePngImage(PngReadState& state, png_uint_32 width, png_uint_32 height, bool alpha) {
  // Checked before the picture is allocated, since the size comes from the file's header.
  if (!SizeAllowed(width, height)) return false;
  state.image = QImage(static_cast<int>(width), static_cast<int>(height),
                       alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
  if (state.image.isNull()) return false;
  state.rows.resize(height);
  // libpng writes straight into the picture through these pointers, so they hold only while
  // state.image keeps its pixels.
  for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.image.scanLine(static_cast<int>(y));
  return true;
}

// Returns the depth (24 or 32), or 0 on failure with state.message set.
int ReadPng(PngReadState& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (png == nullptr) return 0;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  volatile int depth = 0;
  // An error inside libpng from here on returns to this branch. png and info are not changed
  // between setjmp and their release, so their values are still good after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  // Set before the header is read, so that a picture with too long a side is refused there.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_cache_max(png, 256);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_set_read_fn(png, &state, ReadPngBytes);
  png_read_info(png, info);

  const png_byte colour_type = png_get_color_type(png, info);
  // A tRNS chunk gives transparency to pictures without an alpha channel, such as those with a
  // palette.
  const bool alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  // These steps bring each colour type to four bytes a pixel. A 4-bit grey pixel without
  // transparency, for example, is widened to 8 bits, repeated as R, G, B and given 0xFF as its
  // fourth byte. They must come before png_read_update_info, which works out the new row size.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows set up below have room for four bytes a pixel, 400 for a width of 100; any other
  // layout would not fit them.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(png_get_image_width(png, info)) * 4) {
    png_error(png, "unsupported PNG pixel layout");
  }
  if (!PreparePngImage(state, png_get_image_width(png, info), png_get_image_height(png, info), alpha)) {
    png_error(png, "PNG image is too large");
  }
  png_read_image(png, state.rows.data());
  depth = alpha ? 32 : 24;
  png_destroy_read_struct(&png, &info, nullptr);
  return depth;
}

struct PngWriteState {
  std::vector<std::uint8_t>* out = nullptr;
  char message[200] = {};
};

void OnPngWriteError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush. The function is still needed, because
// without one libpng would treat its io pointer as a C file.
void FlushPng(png_structp) {}

// What a PNG file is made of, prepared before libpng runs.
struct PngPlan {
  int colour_type = PNG_COLOR_TYPE_RGB;
  // Source rows have four bytes a pixel; when set, libpng drops the fourth.
  bool strip_filler = false;
  std::vector<png_color> palette;
  // Empty when each palette colour is opaque, and then no tRNS chunk is written.
  std::vector<png_byte> palette_alpha;
  std::vector<png_bytep> rows;
};

// The vectors come ready in the plan so that none is created between setjmp and a possible
// longjmp, which would skip its destructor.
bool WritePng(PngWriteState& state, const QImage& image, PngPlan& plan) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngWriteError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &state, WritePngBytes, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
               8, plan.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (plan.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
    if (!plan.palette_alpha.empty()) {
      png_set_tRNS(png, info, plan.palette_alpha.data(), static_cast<int>(plan.palette_alpha.size()),
                   nullptr);
    }
  }
  // 3780 pixels per metre are 96 dots per inch (3780 times 0.0254).
  png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // When writing, this removes the filler byte, and its value is ignored. It follows
  // png_write_info so that the header still describes three channels.
  if (plan.strip_filler) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, plan.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Indexes a picture of at most 256 colours exactly; otherwise lets Qt reduce
// the colours with dithering. Returns the 8-bit picture and fills the palette.
QImage ToPalette(const QImage& image, PngPlan& plan) {
  std::unordered_map<std::uint32_t, int> index;
  QImage indexed(image.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) return {};
  bool exact = true;
  std::vector<std::uint32_t> colours;
  for (int y = 0; y < image.height() && exact; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      // A new colour gets the next free palette position, and a repeated one gives back the
      // position it already has.
      auto [it, added] = index.emplace(line[x], static_cast<int>(colours.size()));
      if (added) {
        // The 257th colour does not fit 8-bit indices. The break leaves this row, and the outer
        // loop then stops on exact.
        if (colours.size() == 256) {
          exact = false;
          break;
        }
        colours.push_back(line[x]);
      }
      out[x] = static_cast<uchar>(it->second);
    }
  }
  if (!exact) {
    indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (indexed.isNull()) return {};
    colours.clear();
    for (QRgb c : indexed.colorTable()) {
      // Qt's colours have blue in the lowest byte. They are repacked with red lowest, as the exact
      // path has them, so one loop below serves both: opaque red 0xFFFF0000 becomes 0xFF0000FF.
      colours.push_back(static_cast<std::uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16 |
                                                   qAlpha(c) << 24));
    }
  }
  bool any_alpha = false;
  for (std::uint32_t c : colours) {
    plan.palette.push_back(png_color{static_cast<png_byte>(c & 0xFF), static_cast<png_byte>(c >> 8 & 0xFF),
                                     static_cast<png_byte>(c >> 16 & 0xFF)});
    plan.palette_alpha.push_back(static_cast<png_byte>(c >> 24));
    if ((c >> 24) != 0xFF) any_alpha = true;
  }
  if (!any_alpha) plan.palette_alpha.clear();
  return indexed;
}

}  // namespace

DecodedImage DecodePng(std::string_view bytes) {
  PngReadState state;
  state.bytes = bytes;
  DecodedImage result;
  const int depth = ReadPng(state);
  if (depth == 0) {
    // The message is still empty when libpng's structures could not be created, hence the general
    // text.
    result.error = state.message[0] ? state.message : "PNG data cannot be read";
    return result;
  }
  result.image = std::move(state.image);
  result.depth = depth;
  return result;
}

// Depth 8 writes a palette, 32 keeps alpha, and other depths give plain RGB. On failure out is
// left empty, so no partial file reaches the caller.
bool EncodePng(const QImage& image, int depth, std::vector<std::uint8_t>& out, std::string& error) {
  PngPlan plan;
  QImage source = image;
  if (depth == 8) {
    source = ToPalette(image, plan);
    if (source.isNull()) {
      error = "the picture cannot be reduced to a palette";
      return false;
    }
    plan.colour_type = PNG_COLOR_TYPE_PALETTE;
  } else if (depth == 32) {
    plan.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  } else {
    plan.colour_type = PNG_COLOR_TYPE_RGB;
    plan.strip_filler = true;
  }
  plan.rows.resize(static_cast<size_t>(source.height()));
  for (int y = 0; y < source.height(); ++y) {
    // The cast only suits libpng's signature, as the rows are just read. constScanLine avoids a
    // copy of the shared pixels, and source keeps them alive until WritePng is done.
    plan.rows[static_cast<size_t>(y)] = const_cast<png_bytep>(source.constScanLine(y));
  }
  PngWriteState state;
  out.clear();
  state.out = &out;
  if (!WritePng(state, source, plan)) {
    error = state.message[0] ? state.message : "PNG encoding failed";
    out.clear();
    return false;
  }
  return true;
}

}  // namespace plat::detail
