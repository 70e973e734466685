// JPEG decoding and encoding through libjpeg.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/image.h"
#include "platform/image_codec.h"
#include "platform/image_store.h"

namespace plat::detail {
namespace {

// A progressive JPEG may hold any number of scans; past this many the data
// is taken as hostile (each scan costs a pass over the whole picture).
constexpr int kMaxJpegScans = 300;
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

struct JpegErrorState {
  jpeg_error_mgr manager;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool truncated = false;
};

void OnJpegError(j_common_ptr info) {
  auto* state = reinterpret_cast<JpegErrorState*>(info->err);
  (*info->err->format_message)(info, state->message);
  std::longjmp(state->jump, 1);
}

// Warnings are not printed. Data that ends early is remembered: libjpeg would
// fill the rest of the picture with grey, which we treat as a damaged file.
void OnJpegMessage(j_common_ptr info, int level) {
  auto* state = reinterpret_cast<JpegErrorState*>(info->err);
  if (level < 0) {
    if (info->err->msg_code == JWRN_JPEG_EOF) state->truncated = true;
    info->err->num_warnings++;
  }
}

// The error manager that reports through state instead of exiting.
jpeg_error_mgr* ErrorManager(JpegErrorState& state) {
  jpeg_error_mgr* manager = jpeg_std_error(&state.manager);
  manager->error_exit = OnJpegError;
  manager->emit_message = OnJpegMessage;
  return manager;
}

void OnJpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) {
    auto* state = reinterpret_cast<JpegErrorState*>(info->err);
    std::snprintf(state->message, sizeof state->message, "JPEG data has too many scans");
    std::longjmp(state->jump, 1);
  }
}

struct JpegReadState {
  jpeg_decompress_struct info;
  JpegErrorState error;
  jpeg_progress_mgr progress;
  QImage image;
  bool cmyk = false;
  bool adobe_inverted = false;
};

bool PrepareJpegImage(JpegReadState& state) {
  if (!SizeAllowed(state.info.image_width, state.info.image_height)) return false;
  state.image = QImage(static_cast<int>(state.info.image_width), static_cast<int>(state.info.image_height),
                       QImage::Format_RGB32);
  return !state.image.isNull();
}

// Adobe CMYK: the four bytes are (inverted) C, M, Y, K; made into B, G, R, X
// (the stored order) in place.
void CmykToBgrx(JpegReadState& state, uchar* line) {
  const int width = state.image.width();
  for (int x = 0; x < width; ++x) {
    uchar* p = line + 4 * x;
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!state.adobe_inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    p[2] = static_cast<uchar>(c * k / 255);
    p[1] = static_cast<uchar>(m * k / 255);
    p[0] = static_cast<uchar>(y * k / 255);
    p[3] = 255;
  }
}

bool ReadJpeg(JpegReadState& state, std::string_view bytes) {
  state.info.err = ErrorManager(state.error);
  if (setjmp(state.error.jump)) {
    jpeg_destroy_decompress(&state.info);
    return false;
  }
  jpeg_create_decompress(&state.info);
  state.info.mem->max_memory_to_use = kMaxJpegMemory;
  state.progress.progress_monitor = OnJpegProgress;
  state.info.progress = &state.progress;
  jpeg_mem_src(&state.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&state.info, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(state.error.message, sizeof state.error.message, "JPEG header missing");
    jpeg_destroy_decompress(&state.info);
    return false;
  }
  if (state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK) {
    state.cmyk = true;
    state.adobe_inverted = state.info.saw_Adobe_marker;
    state.info.out_color_space = JCS_CMYK;
  } else {
    state.info.out_color_space = JCS_EXT_BGRX;
  }
  if (!PrepareJpegImage(state)) {
    std::snprintf(state.error.message, sizeof state.error.message, "JPEG image is too large");
    jpeg_destroy_decompress(&state.info);
    return false;
  }
  jpeg_start_decompress(&state.info);
  if (state.info.output_components != 4 ||
      state.info.output_width != static_cast<JDIMENSION>(state.image.width()) ||
      state.info.output_height != static_cast<JDIMENSION>(state.image.height())) {
    std::snprintf(state.error.message, sizeof state.error.message, "unsupported JPEG layout");
    jpeg_destroy_decompress(&state.info);
    return false;
  }
  while (state.info.output_scanline < state.info.output_height) {
    JSAMPROW row = state.image.scanLine(static_cast<int>(state.info.output_scanline));
    if (jpeg_read_scanlines(&state.info, &row, 1) != 1) break;
    if (state.cmyk) CmykToBgrx(state, row);
    if (state.error.truncated) break;
  }
  if (state.error.truncated || state.info.output_scanline < state.info.output_height) {
    std::snprintf(state.error.message, sizeof state.error.message, "JPEG data is truncated");
    jpeg_destroy_decompress(&state.info);
    return false;
  }
  jpeg_destroy_decompress(&state.info);
  return true;
}

// The encoder's output: a block of this thread's, kept from one picture to the
// next so that a run of page pictures reuses memory that is already mapped
// rather than growing a fresh buffer for each. Sized on first use from the
// picture (a JPEG of ordinary pictures is well under a byte per pixel) and
// doubled when a picture needs more.
struct JpegOutputBlock {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;
  // The largest block kept between pictures; a larger one is let go.
  static constexpr std::size_t kKeep = 16u * 1024 * 1024;

  void Reserve(std::size_t size) {
    if (size <= capacity) return;
    bytes.reset(new unsigned char[size]);
    capacity = size;
  }
  void Trim() {
    if (capacity > kKeep) {
      bytes.reset();
      capacity = 0;
    }
  }
};

JpegOutputBlock& ThreadOutputBlock() {
  thread_local JpegOutputBlock block;
  return block;
}

struct JpegWriteState {
  jpeg_compress_struct info;
  JpegErrorState error;
  jpeg_destination_mgr destination;
  JpegOutputBlock* output = nullptr;
};

JpegWriteState& StateOf(j_compress_ptr info) {
  // info is the first member of the state.
  return *reinterpret_cast<JpegWriteState*>(info);
}

void OnDestinationStart(j_compress_ptr info) {
  JpegWriteState& state = StateOf(info);
  state.destination.next_output_byte = state.output->bytes.get();
  state.destination.free_in_buffer = state.output->capacity;
}

// The block is full: a block twice the size takes over, with what was written.
boolean OnDestinationFull(j_compress_ptr info) {
  JpegWriteState& state = StateOf(info);
  JpegOutputBlock& output = *state.output;
  const std::size_t used = output.capacity;
  if (used >= static_cast<std::size_t>(kMaxJpegMemory)) ERREXIT(info, JERR_OUT_OF_MEMORY);
  std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[used * 2]);
  if (!larger) ERREXIT(info, JERR_OUT_OF_MEMORY);
  std::memcpy(larger.get(), output.bytes.get(), used);
  output.bytes = std::move(larger);
  output.capacity = used * 2;
  state.destination.next_output_byte = output.bytes.get() + used;
  state.destination.free_in_buffer = output.capacity - used;
  return TRUE;
}

void OnDestinationEnd(j_compress_ptr) {}

bool WriteJpeg(JpegWriteState& state, const QImage& image, int quality, bool grey, std::size_t& written) {
  state.info.err = ErrorManager(state.error);
  if (setjmp(state.error.jump)) {
    jpeg_destroy_compress(&state.info);
    return false;
  }
  jpeg_create_compress(&state.info);
  state.destination.init_destination = OnDestinationStart;
  state.destination.empty_output_buffer = OnDestinationFull;
  state.destination.term_destination = OnDestinationEnd;
  state.info.dest = &state.destination;
  state.info.image_width = static_cast<JDIMENSION>(image.width());
  state.info.image_height = static_cast<JDIMENSION>(image.height());
  state.info.input_components = 4;
  state.info.in_color_space = image.format() == QImage::Format_RGBX8888 || image.format() == QImage::Format_RGBA8888
                                  ? JCS_EXT_RGBX
                                  : JCS_EXT_BGRX;
  jpeg_set_defaults(&state.info);
  // The library takes the grey from the pixels' colours itself.
  if (grey) jpeg_set_colorspace(&state.info, JCS_GRAYSCALE);
  jpeg_set_quality(&state.info, quality, TRUE);
  state.info.density_unit = 1;
  state.info.X_density = 96;
  state.info.Y_density = 96;
  jpeg_start_compress(&state.info, TRUE);
  while (state.info.next_scanline < state.info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(state.info.next_scanline)));
    jpeg_write_scanlines(&state.info, &row, 1);
  }
  jpeg_finish_compress(&state.info);
  written = state.output->capacity - state.destination.free_in_buffer;
  jpeg_destroy_compress(&state.info);
  return true;
}

}  // namespace

DecodedImage DecodeJpeg(std::string_view bytes) {
  DecodedImage result;
  JpegReadState state{};
  if (!ReadJpeg(state, bytes)) {
    result.error = state.error.message[0] ? state.error.message : "JPEG data cannot be read";
    return result;
  }
  result.image = std::move(state.image);
  result.depth = 24;
  return result;
}

bool EncodeJpeg(const QImage& picture, int quality, bool grey, std::vector<std::uint8_t>& out, std::string& error) {
  // Read straight from the drawn pixels when they are in a 4-byte order the
  // library takes.
  const QImage::Format format = picture.format();
  const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888;
  const QImage image = direct ? picture : picture.convertToFormat(QImage::Format_RGB32);
  JpegOutputBlock& output = ThreadOutputBlock();
  // A quarter of a byte per pixel holds a page of text at the qualities used;
  // denser pictures grow the block once or twice.
  output.Reserve(std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(image.width()) *
                                                      static_cast<std::size_t>(image.height()) / 4));
  JpegWriteState state{};
  state.output = &output;
  std::size_t written = 0;
  const bool ok = WriteJpeg(state, image, quality, grey, written);
  if (ok) out.assign(output.bytes.get(), output.bytes.get() + written);
  output.Trim();
  if (!ok) error = state.error.message[0] ? state.error.message : "JPEG encoding failed";
  return ok;
}

}  // namespace plat::detail
