// Quick PNG files of big pictures, compressed in pieces of rows on several
// threads at once: each piece is one deflate block (a non-final one ended on
// a byte boundary by an empty stored block, as zlib's sync flush does), so
// the pieces joined in order make one zlib stream, as parallel gzip does. A
// piece may refer back to the last row of the piece before it, which the
// reader has then.
#include <zlib.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

namespace {

// The deflate coder of the pieces (RFC 1951), made for pictures of text on
// white: a row the same as the one above is one run of back-references to
// it; in other rows a byte repeats the byte before it (white, grey), the
// pixel before it, the byte above it or bytes met shortly before in the
// piece (a letter seen before on the line), else goes as it is. Each piece
// is one block with Huffman codes of its own.
constexpr int kDeflateLongest = 258;
constexpr std::size_t kDeflateWindow = 32768;
constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,    5,    7,    9,    13,   17,    25,
                                             33,  49,  65,  97,   129,  193,  257,  385,  513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code lengths of the code-length code are sent.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length and distance codes of deflate, looked up: lengths 3 to 258 by
// themselves, distances up to 256 by themselves and longer ones by their
// 128s (as zlib does).
struct DeflateCodeTables {
  std::uint8_t length[kDeflateLongest + 1] = {};
  std::uint8_t distance[512] = {};
  DeflateCodeTables() {
    for (int code = 0; code < 29; ++code) {
      const int end = code == 28 ? kDeflateLongest + 1 : kLengthBase[code + 1];
      for (int l = kLengthBase[code]; l < end; ++l) length[l] = static_cast<std::uint8_t>(code);
    }
    for (int code = 0; code < 30; ++code) {
      const std::uint32_t end = code == 29 ? kDeflateWindow + 1 : kDistanceBase[code + 1];
      for (std::uint32_t d = kDistanceBase[code]; d < end; ++d) {
        if (d <= 256) distance[d - 1] = static_cast<std::uint8_t>(code);
        else distance[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(code);
      }
    }
  }
};

const DeflateCodeTables& CodeTables() {
  static const DeflateCodeTables tables;
  return tables;
}

int LengthSymbol(int length) { return CodeTables().length[length]; }

int DistanceSymbol(std::uint32_t distance) {
  const DeflateCodeTables& tables = CodeTables();
  return distance <= 256 ? tables.distance[distance - 1] : tables.distance[256 + ((distance - 1) >> 7)];
}

// A literal byte (below 256) or a match: distance << 9 | length.
using DeflateSymbol = std::uint32_t;

class DeflateBits {
 public:
  explicit DeflateBits(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(std::uint32_t bits, int count) {
    pending_ |= static_cast<std::uint64_t>(bits) << used_;
    used_ += count;
    if (used_ >= 32) {
      for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(pending_ >> (8 * i)));
      pending_ >>= 32;
      used_ -= 32;
    }
  }
  // Fills the last byte with zero bits.
  void Align() {
    while (used_ > 0) {
      out_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
      used_ = used_ > 8 ? used_ - 8 : 0;
    }
    pending_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t pending_ = 0;
  int used_ = 0;
};

// Code lengths of at most `limit` bits for the counts (a symbol counted 0
// gets none); rare symbols are counted up until the longest code fits.
std::vector<std::uint8_t> HuffmanLengths(std::vector<std::uint32_t> counts, int limit) {
  const std::size_t n = counts.size();
  std::vector<std::uint8_t> lengths(n, 0);
  for (;;) {
    std::vector<std::pair<std::uint64_t, int>> heap;  // weight, node (leaves first)
    std::vector<int> parent;
    for (std::size_t s = 0; s < n; ++s) {
      if (counts[s] == 0) continue;
      heap.emplace_back(counts[s], static_cast<int>(parent.size()));
      parent.push_back(-1);
    }
    const std::size_t leaves = parent.size();
    if (leaves == 0) return lengths;
    const auto heavier = [](const auto& a, const auto& b) { return a > b; };
    std::make_heap(heap.begin(), heap.end(), heavier);
    while (heap.size() > 1) {
      std::pop_heap(heap.begin(), heap.end(), heavier);
      const auto a = heap.back();
      heap.pop_back();
      std::pop_heap(heap.begin(), heap.end(), heavier);
      const auto b = heap.back();
      heap.pop_back();
      const int node = static_cast<int>(parent.size());
      parent.push_back(-1);
      parent[a.second] = parent[b.second] = node;
      heap.emplace_back(a.first + b.first, node);
      std::push_heap(heap.begin(), heap.end(), heavier);
    }
    // Depths from the root down (parents come after their children).
    std::vector<int> depth(parent.size(), 0);
    for (std::size_t i = parent.size(); i-- > 0;) {
      if (parent[i] >= 0) depth[i] = depth[parent[i]] + 1;
    }
    int longest = 0;
    std::size_t leaf = 0;
    for (std::size_t s = 0; s < n; ++s) {
      if (counts[s] == 0) continue;
      lengths[s] = static_cast<std::uint8_t>(std::max(depth[leaf++], 1));
      longest = std::max<int>(longest, lengths[s]);
    }
    if (longest <= limit || leaves < 2) return lengths;
    for (std::uint32_t& c : counts) {
      if (c != 0) c = (c >> 1) | 1;
    }
  }
}

// The canonical codes of the lengths, bit-reversed as deflate sends them.
std::vector<std::uint16_t> HuffmanCodes(const std::vector<std::uint8_t>& lengths) {
  std::uint16_t count[16] = {};
  for (const std::uint8_t l : lengths) ++count[l];
  count[0] = 0;
  std::uint16_t next[16] = {};
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(code);
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    std::uint32_t c = next[l]++;
    std::uint32_t reversed = 0;
    for (int b = 0; b < l; ++b, c >>= 1) reversed = (reversed << 1) | (c & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
  return codes;
}

// Every symbol needs a code of at least one bit; two codes keep any reader
// content.
void KeepTwoCodes(std::vector<std::uint32_t>& counts) {
  int used = 0;
  for (const std::uint32_t c : counts) used += c != 0 ? 1 : 0;
  for (std::size_t s = 0; used < 2 && s < counts.size(); ++s) {
    if (counts[s] == 0) {
      counts[s] = 1;
      ++used;
    }
  }
}

// Writes the symbols as one block with codes of its own, ended by the end
// of block; `last` marks the last block of the stream.
void WriteDeflateBlock(DeflateBits& bits, const std::vector<DeflateSymbol>& symbols, bool last) {
  std::vector<std::uint32_t> literalCounts(kLiteralCodes, 0);
  std::vector<std::uint32_t> distanceCounts(kDistanceCodes, 0);
  for (const DeflateSymbol s : symbols) {
    if (s < 256) {
      ++literalCounts[s];
    } else {
      ++literalCounts[257 + LengthSymbol(static_cast<int>(s & 511))];
      ++distanceCounts[DistanceSymbol(s >> 9)];
    }
  }
  literalCounts[kEndOfBlock] = 1;
  KeepTwoCodes(literalCounts);
  KeepTwoCodes(distanceCounts);
  const std::vector<std::uint8_t> literalLengths = HuffmanLengths(literalCounts, 15);
  const std::vector<std::uint8_t> distanceLengths = HuffmanLengths(distanceCounts, 15);
  int literals = kLiteralCodes;
  while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
  int distances = kDistanceCodes;
  while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

  // The code lengths, runs of them shortened with codes 16, 17 and 18.
  std::vector<std::uint8_t> all(literalLengths.begin(), literalLengths.begin() + literals);
  all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + distances);
  std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;  // code, extra value
  for (std::size_t i = 0; i < all.size();) {
    std::size_t run = 1;
    while (i + run < all.size() && all[i + run] == all[i]) ++run;
    if (all[i] == 0 && run >= 3) {
      const std::size_t take = std::min<std::size_t>(run, 138);
      if (take >= 11) runs.emplace_back(18, static_cast<std::uint8_t>(take - 11));
      else runs.emplace_back(17, static_cast<std::uint8_t>(take - 3));
      i += take;
    } else if (all[i] != 0 && run >= 4) {
      runs.emplace_back(all[i], 0);
      const std::size_t take = std::min<std::size_t>(run - 1, 6);
      runs.emplace_back(16, static_cast<std::uint8_t>(take - 3));
      i += 1 + take;
    } else {
      runs.emplace_back(all[i], 0);
      ++i;
    }
  }
  std::vector<std::uint32_t> lengthCounts(19, 0);
  for (const auto& run : runs) ++lengthCounts[run.first];
  KeepTwoCodes(lengthCounts);
  const std::vector<std::uint8_t> lengthLengths = HuffmanLengths(lengthCounts, 7);
  const std::vector<std::uint16_t> lengthCodes = HuffmanCodes(lengthLengths);
  int sent = 19;
  while (sent > 4 && lengthLengths[kCodeLengthOrder[sent - 1]] == 0) --sent;

  bits.Put(last ? 1 : 0, 1);
  bits.Put(2, 2);  // dynamic Huffman codes
  bits.Put(static_cast<std::uint32_t>(literals - 257), 5);
  bits.Put(static_cast<std::uint32_t>(distances - 1), 5);
  bits.Put(static_cast<std::uint32_t>(sent - 4), 4);
  for (int i = 0; i < sent; ++i) bits.Put(lengthLengths[kCodeLengthOrder[i]], 3);
  for (const auto& [code, extra] : runs) {
    bits.Put(lengthCodes[code], lengthLengths[code]);
    if (code == 16) bits.Put(extra, 2);
    if (code == 17) bits.Put(extra, 3);
    if (code == 18) bits.Put(extra, 7);
  }

  const std::vector<std::uint16_t> literalCodes = HuffmanCodes(literalLengths);
  const std::vector<std::uint16_t> distanceCodes = HuffmanCodes(distanceLengths);
  for (const DeflateSymbol s : symbols) {
    if (s < 256) {
      bits.Put(literalCodes[s], literalLengths[s]);
      continue;
    }
    const int length = static_cast<int>(s & 511);
    const int l = LengthSymbol(length);
    bits.Put(literalCodes[257 + l], literalLengths[257 + l]);
    if (kLengthExtra[l] != 0) bits.Put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    const std::uint32_t distance = s >> 9;
    const int d = DistanceSymbol(distance);
    bits.Put(distanceCodes[d], distanceLengths[d]);
    if (kDistanceExtra[d] != 0) bits.Put(distance - kDistanceBase[d], kDistanceExtra[d]);
  }
  bits.Put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
}

// Back-references of `length` bytes at `distance`, in matches deflate can
// send (3 to 258 bytes each).
void AddMatches(std::vector<DeflateSymbol>& symbols, std::size_t length, std::uint32_t distance) {
  while (length > 0) {
    std::size_t take = std::min<std::size_t>(length, kDeflateLongest);
    if (length - take > 0 && length - take < 3) take = length - 3;
    symbols.push_back(distance << 9 | static_cast<std::uint32_t>(take));
    length -= take;
  }
}

// How many bytes from the start are the same in a and b, at most `most`.
std::size_t SameLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= most; n += 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// How many bytes from `at` repeat the bytes `distance` before them, at most
// `most` (deflate's copy may overlap what it makes: a byte repeated is a
// run).
std::size_t RepeatLength(const std::uint8_t* at, std::size_t distance, std::size_t most) {
  return SameLength(at, at - distance, most);
}

// Where four bytes of a piece were last seen, by their hash. The positions
// run on from piece to piece, so that the table is cleared only when they
// would pass 32 bits: a piece sees only its own.
class DeflateRecent {
 public:
  DeflateRecent() : last_(std::size_t{1} << kBits, 0) {}
  void StartPiece(std::size_t bytes) {
    if (bytes >= kLastPosition - next_) {
      std::fill(last_.begin(), last_.end(), 0);
      next_ = 1;
    }
    base_ = next_;
    next_ += std::min<std::uint64_t>(bytes, kLastPosition - next_);
  }
  // The position (in the piece) of the bytes before, or -1; then
  // `position` in its place.
  std::int64_t Swap(const std::uint8_t* at, std::size_t position) {
    if (base_ + position >= kLastPosition) return -1;  // a piece of over 4 GB: no table
    std::uint32_t four;
    std::memcpy(&four, at, 4);
    std::uint32_t& slot = last_[(four * 2654435761u) >> (32 - kBits)];
    const std::uint32_t before = std::exchange(slot, static_cast<std::uint32_t>(base_ + position));
    return before >= base_ ? static_cast<std::int64_t>(before - base_) : -1;
  }

 private:
  static constexpr int kBits = 14;
  static constexpr std::uint64_t kLastPosition = 0xFFFFFFFFu;
  std::vector<std::uint32_t> last_;
  std::uint64_t base_ = 1;  // 0: never seen
  std::uint64_t next_ = 1;
};

// What a thread keeps from one piece to the next, so that its memory is not
// asked for and cleared again each time.
struct PieceScratch {
  std::vector<std::uint8_t> stream;
  std::vector<DeflateSymbol> symbols;
  DeflateRecent recent;
};

PieceScratch& ThreadScratch() {
  thread_local PieceScratch scratch;
  return scratch;
}

// Buffers that grew past this (a very wide picture) are not kept.
constexpr std::size_t kKeptScratchBytes = std::size_t{8} << 20;

// The symbols of the row (filter byte included) at `at` in `stream`, which
// holds the piece's rows so far, and the row above it first when `above`.
void AddRowSymbols(std::vector<DeflateSymbol>& symbols, const std::uint8_t* stream, std::size_t at,
                   std::size_t size, bool above, DeflateRecent& recent) {
  constexpr std::size_t kShortest = 3;
  // A reference further back sends more extra bits: worth it longer.
  constexpr std::size_t kShortestFar = 5;
  const std::uint8_t* row = stream + at;
  const auto rowDistance = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < size;) {
    const std::size_t most = size - i;
    std::size_t best = 0;
    std::uint32_t distance = 0;
    if (i >= 1) {
      best = RepeatLength(row + i, 1, most);
      distance = 1;
    }
    if (i >= 3 && best < most) {
      const std::size_t pixel = RepeatLength(row + i, 3, most);
      if (pixel > best) {
        best = pixel;
        distance = 3;
      }
    }
    if (above && best < most) {
      const std::size_t same = RepeatLength(row + i, size, most);
      if (same >= kShortestFar && same > best) {
        best = same;
        distance = rowDistance;
      }
    }
    if (best < kShortestFar && most >= 4) {
      // The same bytes seen earlier (a letter met before on the line).
      const auto position = static_cast<std::int64_t>(at + i);
      const std::int64_t seen = recent.Swap(row + i, at + i);
      if (seen >= 0 && position - seen <= static_cast<std::int64_t>(kDeflateWindow)) {
        const std::size_t same = SameLength(row + i, stream + seen, most);
        if (same >= kShortestFar && same > best) {
          best = same;
          distance = static_cast<std::uint32_t>(position - seen);
        }
      }
    }
    if (best >= kShortest) {
      AddMatches(symbols, best, distance);
      i += best;
    } else {
      symbols.push_back(row[i]);
      ++i;
    }
  }
}

// The Adler-32 checksum of the bytes (from 1, as zlib's adler32 gives it),
// taken 32 bytes at a time so that the compiler can use vector
// instructions: b grows by 32 times a plus the bytes weighted 32 down to 1.
std::uint32_t RowAdler32(const std::uint8_t* p, std::size_t n) {
  constexpr std::uint32_t kBase = 65521;
  // zlib's NMAX: the most bytes before the sums could pass 32 bits.
  constexpr std::size_t kMostBeforeModulo = 5552 / 32 * 32;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  while (n > 0) {
    std::size_t chunk = std::min(n, kMostBeforeModulo);
    n -= chunk;
    for (; chunk >= 32; chunk -= 32, p += 32) {
      std::uint32_t sum = 0;
      std::uint32_t weighted = 0;
      for (std::uint32_t j = 0; j < 32; ++j) {
        sum += p[j];
        weighted += (32 - j) * p[j];
      }
      b += 32 * a + weighted;
      a += sum;
    }
    for (; chunk > 0; --chunk) {
      a += *p++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}

// A row of the picture as PNG has it: filter type None, then R, G, B.
void PngRow(const QImage& picture, int y, std::uint8_t* row) {
  row[0] = 0;
  const std::uint8_t* pixel = picture.constScanLine(y);
  std::uint8_t* target = row + 1;
  const int width = picture.width();
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes B, G, R, A read as one number; R, G, B written as one,
    // its fourth byte overwritten by the next pixel.
    for (; x + 1 < width; ++x, pixel += 4, target += 3) {
      std::uint32_t bgra;
      std::memcpy(&bgra, pixel, 4);
      const std::uint32_t rgb = __builtin_bswap32(bgra) >> 8;
      std::memcpy(target, &rgb, 4);
    }
  }
  for (; x < width; ++x, pixel += 4, target += 3) {
    target[0] = pixel[2];
    target[1] = pixel[1];
    target[2] = pixel[0];
  }
}

}  // namespace

void PngPieces::Compress(std::size_t k) {
  if (!state_ || k >= state_->compressed.size()) return;
  State& s = *state_;
  const QImage& picture = *s.picture;
  const std::size_t scanBytes = static_cast<std::size_t>(picture.width()) * 4;
  const int first = static_cast<int>(k) * s.rows_per_piece;
  const int last = std::min(first + s.rows_per_piece, picture.height());
  const bool final = k + 1 == s.compressed.size();
  const std::size_t rowSize = 1 + static_cast<std::size_t>(picture.width()) * 3;
  // The pieces are joined into one stream: the first row of a piece may
  // refer to the last row of the piece before it.
  const bool rowsReachable = rowSize <= kDeflateWindow;
  // The rows of the piece one after the other as the stream has them,
  // the row above first when there is one.
  PieceScratch& scratch = ThreadScratch();
  std::vector<std::uint8_t>& stream = scratch.stream;
  const std::size_t streamBytes = rowSize * static_cast<std::size_t>(last - first + 1);
  if (stream.size() < streamBytes) stream.resize(streamBytes);
  std::size_t used = 0;
  const auto addRow = [&stream, &used, rowSize] {
    used += rowSize;
    return stream.data() + used - rowSize;
  };
  bool haveAbove = false;
  if (first > 0 && rowsReachable) {
    PngRow(picture, first - 1, addRow());
    haveAbove = true;
  }
  DeflateRecent& recent = scratch.recent;
  recent.StartPiece(streamBytes);
  std::vector<DeflateSymbol>& symbols = scratch.symbols;
  symbols.clear();
  uLong adler = adler32(0L, Z_NULL, 0);
  uLong rowAdler = adler;
  for (int y = first; y < last; ++y) {
    if (haveAbove && y > 0 && std::memcmp(picture.constScanLine(y), picture.constScanLine(y - 1), scanBytes) == 0) {
      // The same pixels as the row above: one run of references to it.
      std::uint8_t* row = addRow();
      std::memcpy(row, row - rowSize, rowSize);
      if (y == first) rowAdler = RowAdler32(row, rowSize);
      AddMatches(symbols, rowSize, static_cast<std::uint32_t>(rowSize));
    } else {
      std::uint8_t* row = addRow();
      PngRow(picture, y, row);
      rowAdler = RowAdler32(row, rowSize);
      AddRowSymbols(symbols, stream.data(), used - rowSize, rowSize, haveAbove, recent);
      haveAbove = rowsReachable;
    }
    adler = adler32_combine(adler, rowAdler, static_cast<z_off_t>(rowSize));
  }
  std::vector<std::uint8_t>& out = s.compressed[k];
  out.clear();
  out.reserve(symbols.size() + 1024);
  DeflateBits bits(out);
  WriteDeflateBlock(bits, symbols, final);
  if (!final) {
    // An empty stored block ends the piece on a byte boundary, as zlib's
    // sync flush does.
    bits.Put(0, 3);
    bits.Align();
    out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
  }
  bits.Align();
  if (stream.capacity() > kKeptScratchBytes) std::vector<std::uint8_t>().swap(stream);
  if (symbols.capacity() * sizeof(DeflateSymbol) > kKeptScratchBytes) std::vector<DeflateSymbol>().swap(symbols);
  s.adler[k] = adler;
  s.raw_size[k] = rowSize * static_cast<std::size_t>(last - first);
  s.done[k] = 1;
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
