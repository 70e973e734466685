// Quick PNG files of big pictures, compressed in pieces of rows on several
// threads at once: each piece is a raw deflate stream of its own (no
// back-reference reaches into another piece) ended on a byte boundary, so the
// pieces joined in order make one zlib stream, as parallel gzip does.
#include <zlib.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/image.h"
#include "platform/image_store.h"

namespace plat {

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
  PutBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, out.data() + start, out.size() - start);
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

struct PngPieces::State {
  detail::ImageRef record;  // kept alive even if its number is freed
  QImage flattened;         // a transparent picture laid on white
  const QImage* picture = nullptr;  // Format_RGB32: bytes B, G, R, A
  int rows_per_piece = 64;
  std::vector<std::vector<std::uint8_t>> compressed;
  std::vector<uLong> adler;
  std::vector<std::size_t> raw_size;
  std::vector<char> done;  // one byte each: written by different threads
};

PngPieces::PngPieces(int image, int rowsPerPiece) {
  detail::ImageRef record = detail::FindImage(image);
  if (!record || record->image.isNull()) return;
  auto state = std::make_shared<State>();
  state->rows_per_piece = std::max(rowsPerPiece, 1);
  if (record->depth == 24) {
    // Read in place: the picture's pixels are never shared (image_store.h).
    state->picture = &record->image;
  } else {
    // A transparent picture is laid on white, as the 24-bit PNG has it.
    state->flattened = QImage(record->image.size(), QImage::Format_RGB32);
    if (state->flattened.isNull()) return;
    state->flattened.fill(Qt::white);
    QPainter painter(&state->flattened);
    painter.drawImage(QPoint(0, 0), record->image);
    painter.end();
    state->picture = &state->flattened;
  }
  state->record = std::move(record);
  const std::size_t pieces =
      (static_cast<std::size_t>(state->picture->height()) + state->rows_per_piece - 1) / state->rows_per_piece;
  state->compressed.resize(pieces);
  state->adler.resize(pieces, 1);
  state->raw_size.resize(pieces, 0);
  state->done.resize(pieces, 0);
  state_ = std::move(state);
}

std::size_t PngPieces::count() const { return state_ ? state_->compressed.size() : 0; }

void PngPieces::Compress(std::size_t k) {
  if (!state_ || k >= state_->compressed.size()) return;
  State& s = *state_;
  const QImage& picture = *s.picture;
  const int width = picture.width();
  const int first = static_cast<int>(k) * s.rows_per_piece;
  const int last = std::min(first + s.rows_per_piece, picture.height());
  const bool final = k + 1 == s.compressed.size();
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  std::vector<std::uint8_t> row(1 + static_cast<std::size_t>(width) * 3);
  std::vector<std::uint8_t>& out = s.compressed[k];
  out.resize(deflateBound(&z, static_cast<uLong>(row.size()) * static_cast<uLong>(last - first)) + 1024);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  uLong adler = adler32(0L, Z_NULL, 0);
  bool ok = true;
  for (int y = first; y < last && ok; ++y) {
    row[0] = 0;  // filter type None
    const std::uint8_t* pixel = picture.constScanLine(y);
    std::uint8_t* target = row.data() + 1;
    for (int x = 0; x < width; ++x, pixel += 4, target += 3) {
      target[0] = pixel[2];
      target[1] = pixel[1];
      target[2] = pixel[0];
    }
    adler = adler32_z(adler, row.data(), row.size());
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 < last ? Z_NO_FLUSH : (final ? Z_FINISH : Z_SYNC_FLUSH);
    const int result = deflate(&z, flush);
    ok = (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
  }
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  s.adler[k] = adler;
  s.raw_size[k] = row.size() * static_cast<std::size_t>(last - first);
  s.done[k] = ok ? 1 : 0;
}

std::optional<std::vector<std::uint8_t>> PngPieces::Join() {
  if (!state_ || state_->compressed.empty()) return std::nullopt;
  State& s = *state_;
  if (std::find(s.done.begin(), s.done.end(), 0) != s.done.end()) return std::nullopt;
  std::size_t total = 2 + 4;
  for (const auto& piece : s.compressed) total += piece.size();
  std::vector<std::uint8_t> idat;
  idat.reserve(total);
  idat.push_back(0x78);  // deflate, 32K window
  idat.push_back(0x01);  // fastest level; header check
  uLong adler = s.adler[0];
  for (std::size_t k = 0; k < s.compressed.size(); ++k) {
    idat.insert(idat.end(), s.compressed[k].begin(), s.compressed[k].end());
    if (k > 0) adler = adler32_combine(adler, s.adler[k], static_cast<z_off_t>(s.raw_size[k]));
  }
  PutBigEndian(idat, static_cast<std::uint32_t>(adler));

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.reserve(idat.size() + 64);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(s.picture->width()));
  PutBigEndian(header, static_cast<std::uint32_t>(s.picture->height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no interlace
  PutChunk(file, "IHDR", header.data(), header.size());
  std::vector<std::uint8_t> physical;
  PutBigEndian(physical, 3780);  // 96 dots per inch, as the other PNG files
  PutBigEndian(physical, 3780);
  physical.push_back(1);
  PutChunk(file, "pHYs", physical.data(), physical.size());
  PutChunk(file, "IDAT", idat.data(), idat.size());
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace plat
