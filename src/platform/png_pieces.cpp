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
#include <memory>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
  QImage part;              // the rows of a part, read in place from the record's
  const QImage* picture = nullptr;  // Format_RGB32: bytes B, G, R, A
  int bytes_per_pixel = 3;          // 3: R, G, B; 1: grey
  int rows_per_piece = 64;
  std::vector<std::vector<std::uint8_t>> compressed;
  std::vector<uLong> adler;
  std::vector<std::size_t> raw_size;
  std::vector<char> done;  // one byte each: written by different threads
};

PngPieces::PngPieces(int image, int rowsPerPiece) : PngPieces(image, rowsPerPiece, InkBounds{}) {}

PngPieces::PngPieces(int image, int rowsPerPiece, const InkBounds& part) {
  detail::ImageRef record = detail::FindImage(image);
  if (!record || record->image.isNull()) return;
  auto state = std::make_shared<State>();
  state->rows_per_piece = std::max(rowsPerPiece, 1);
  if (record->depth == 24) {
    // Read in place: the picture's pixels are never shared (image_store.h).
    const QImage& whole = record->image;
    state->picture = &whole;
    const bool within = part.width > 0 && part.height > 0 && part.x >= 0 && part.y >= 0 &&
                        part.x <= whole.width() - part.width && part.y <= whole.height() - part.height;
    if (within) {
      // A picture over the part's pixels in the record's own rows: no copy.
      state->part = QImage(whole.constScanLine(part.y) + static_cast<std::size_t>(part.x) * 4, part.width,
                           part.height, whole.bytesPerLine(), whole.format());
      if (state->part.isNull()) return;
      state->picture = &state->part;
      state->bytes_per_pixel = part.grey ? 1 : 3;
    }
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
// is one block with Huffman codes of its own, or deflate's fixed codes when
// those come out shorter (a piece of a few runs).
constexpr int kDeflateLongest = 258;
constexpr std::size_t kDeflateWindow = 32768;
constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr int kCodeLengthCodes = 19;
constexpr int kLongestCode = 15;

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

// The canonical codes of the lengths, bit-reversed as deflate sends them.
void HuffmanCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
  std::uint16_t count[kLongestCode + 1] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  std::uint16_t next[kLongestCode + 1] = {};
  std::uint32_t code = 0;
  for (int bits = 1; bits <= kLongestCode; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(code);
  }
  for (int s = 0; s < n; ++s) {
    const int l = lengths[s];
    codes[s] = 0;
    if (l == 0) continue;
    std::uint32_t c = next[l]++;
    std::uint32_t reversed = 0;
    for (int b = 0; b < l; ++b, c >>= 1) reversed = (reversed << 1) | (c & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
}

// The length and distance codes of deflate, looked up: lengths 3 to 258 by
// themselves, distances up to 256 by themselves and longer ones by their
// 128s (as zlib does); and deflate's fixed codes.
struct DeflateCodeTables {
  std::uint8_t length[kDeflateLongest + 1] = {};
  std::uint8_t distance[512] = {};
  std::uint8_t fixed_literal_lengths[kLiteralCodes] = {};
  std::uint16_t fixed_literal_codes[kLiteralCodes] = {};
  std::uint8_t fixed_distance_lengths[kDistanceCodes] = {};
  std::uint16_t fixed_distance_codes[kDistanceCodes] = {};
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
    // Codes 286 and 287 of the fixed code are never sent, but take their
    // place in it.
    std::uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::uint16_t codes[288];
    HuffmanCodes(lengths, 288, codes);
    std::copy(lengths, lengths + kLiteralCodes, fixed_literal_lengths);
    std::copy(codes, codes + kLiteralCodes, fixed_literal_codes);
    std::fill(fixed_distance_lengths, fixed_distance_lengths + kDistanceCodes, 5);
    HuffmanCodes(fixed_distance_lengths, kDistanceCodes, fixed_distance_codes);
  }
};

const DeflateCodeTables& CodeTables() {
  static const DeflateCodeTables tables;
  return tables;
}

int LengthSymbol(const DeflateCodeTables& tables, std::size_t length) { return tables.length[length]; }

int DistanceSymbol(const DeflateCodeTables& tables, std::uint32_t distance) {
  return distance <= 256 ? tables.distance[distance - 1] : tables.distance[256 + ((distance - 1) >> 7)];
}

// A literal byte (below 256) or a match: distance << 9 | length.
using DeflateSymbol = std::uint32_t;

// How often each code of a block is used, counted as its symbols are made.
struct DeflateCounts {
  std::uint32_t literal[kLiteralCodes] = {};
  std::uint32_t distance[kDistanceCodes] = {};
};

// The symbols of a piece, written into memory sized for the most a piece
// can make (one symbol per byte).
class DeflateSymbols {
 public:
  DeflateSymbols(DeflateSymbol* out, DeflateCounts& counts)
      : start_(out), out_(out), counts_(counts), tables_(CodeTables()) {}
  void Literal(std::uint8_t byte) {
    *out_++ = byte;
    ++counts_.literal[byte];
  }
  // Back-references of `length` bytes at `distance`, in matches deflate can
  // send (3 to 258 bytes each).
  void Match(std::size_t length, std::uint32_t distance) {
    const int d = DistanceSymbol(tables_, distance);
    while (length > 0) {
      std::size_t take = std::min<std::size_t>(length, kDeflateLongest);
      if (length - take > 0 && length - take < 3) take = length - 3;
      *out_++ = distance << 9 | static_cast<std::uint32_t>(take);
      ++counts_.literal[257 + LengthSymbol(tables_, take)];
      ++counts_.distance[d];
      length -= take;
    }
  }
  const DeflateSymbol* begin() const { return start_; }
  const DeflateSymbol* end() const { return out_; }
  std::size_t size() const { return static_cast<std::size_t>(out_ - start_); }

 private:
  DeflateSymbol* start_;
  DeflateSymbol* out_;
  DeflateCounts& counts_;
  const DeflateCodeTables& tables_;
};

// Bits written from the lowest up into memory with room for all of them
// and eight bytes more; up to 56 bits at once.
class DeflateBits {
 public:
  explicit DeflateBits(std::uint8_t* out) : out_(out) {}
  void Put(std::uint64_t bits, int count) {
    pending_ |= bits << used_;
    used_ += count;
    std::memcpy(out_, &pending_, 8);
    const int bytes = used_ >> 3;
    out_ += bytes;
    pending_ >>= 8 * bytes;
    used_ &= 7;
  }
  // Fills the last byte with zero bits.
  void Align() {
    if (used_ > 0) *out_++ = static_cast<std::uint8_t>(pending_);
    pending_ = 0;
    used_ = 0;
  }
  std::uint8_t* end() const { return out_; }

 private:
  std::uint8_t* out_;
  std::uint64_t pending_ = 0;
  int used_ = 0;
};

// Code lengths of at most `limit` bits for the counts of the n symbols (a
// symbol counted 0 gets none): the lengths of an optimal code, found in
// place on the symbols sorted by count (Moffat and Katajainen's method),
// then codes longer than the limit shortened and the lengths of others
// grown until the code is complete again.
void HuffmanLengths(const std::uint32_t* counts, int n, int limit, std::uint8_t* lengths) {
  std::uint64_t sorted[kLiteralCodes];  // count << 9 | symbol
  int used = 0;
  for (int s = 0; s < n; ++s) {
    lengths[s] = 0;
    if (counts[s] != 0) sorted[used++] = static_cast<std::uint64_t>(counts[s]) << 9 | static_cast<unsigned>(s);
  }
  if (used == 0) return;
  if (used == 1) {
    lengths[sorted[0] & 511] = 1;
    return;
  }
  std::sort(sorted, sorted + used);
  std::uint64_t a[kLiteralCodes];
  for (int i = 0; i < used; ++i) a[i] = sorted[i] >> 9;
  // The tree: parents' weights, then their depths, then the leaves' depths.
  a[0] += a[1];
  int root = 0;
  int leaf = 2;
  for (int next = 1; next < used - 1; ++next) {
    if (leaf >= used || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = static_cast<std::uint64_t>(next);
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= used || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = static_cast<std::uint64_t>(next);
    } else {
      a[next] += a[leaf++];
    }
  }
  a[used - 2] = 0;
  for (int next = used - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  int available = 1;
  int taken = 0;
  std::uint64_t depth = 0;
  root = used - 2;
  int next = used - 1;
  while (available > 0) {
    while (root >= 0 && a[root] == depth) {
      ++taken;
      --root;
    }
    while (available > taken) {
      a[next--] = depth;
      --available;
    }
    available = 2 * taken;
    ++depth;
    taken = 0;
  }
  // a[i] is now the length of the i-th symbol by count (the rarest first).
  std::uint32_t ofLength[kLongestCode + 1] = {};
  for (int i = 0; i < used; ++i) ++ofLength[std::min<std::uint64_t>(a[i], static_cast<std::uint64_t>(limit))];
  std::uint32_t kraft = 0;
  for (int l = 1; l <= limit; ++l) kraft += ofLength[l] << (limit - l);
  while (kraft > (1u << limit)) {
    // A code of the longest length goes, and a shorter one splits in two.
    --ofLength[limit];
    for (int l = limit - 1; l > 0; --l) {
      if (ofLength[l] != 0) {
        --ofLength[l];
        ofLength[l + 1] += 2;
        break;
      }
    }
    --kraft;
  }
  int i = 0;
  for (int l = limit; l > 0; --l) {
    for (std::uint32_t c = ofLength[l]; c > 0; --c) lengths[sorted[i++] & 511] = static_cast<std::uint8_t>(l);
  }
}

// Every symbol needs a code of at least one bit; two codes keep any reader
// content.
void KeepTwoCodes(std::uint32_t* counts, int n) {
  int used = 0;
  for (int s = 0; s < n; ++s) used += counts[s] != 0 ? 1 : 0;
  for (int s = 0; used < 2 && s < n; ++s) {
    if (counts[s] == 0) {
      counts[s] = 1;
      ++used;
    }
  }
}

// The bits the symbols take in codes of these lengths, extra bits left out
// (they are the same in any code).
std::uint64_t CodedBits(const DeflateCounts& counts, const std::uint8_t* literalLengths,
                        const std::uint8_t* distanceLengths) {
  std::uint64_t bits = 0;
  for (int s = 0; s < kLiteralCodes; ++s) bits += std::uint64_t{counts.literal[s]} * literalLengths[s];
  for (int d = 0; d < kDistanceCodes; ++d) bits += std::uint64_t{counts.distance[d]} * distanceLengths[d];
  return bits;
}

// Writes the symbols as one block, ended by the end of block; `last`
// marks the last block of the stream.
void WriteDeflateBlock(DeflateBits& bits, const DeflateSymbols& symbols, DeflateCounts& counts, bool last) {
  const DeflateCodeTables& tables = CodeTables();
  counts.literal[kEndOfBlock] = 1;
  KeepTwoCodes(counts.literal, kLiteralCodes);
  KeepTwoCodes(counts.distance, kDistanceCodes);
  std::uint8_t literalLengths[kLiteralCodes];
  std::uint8_t distanceLengths[kDistanceCodes];
  HuffmanLengths(counts.literal, kLiteralCodes, kLongestCode, literalLengths);
  HuffmanLengths(counts.distance, kDistanceCodes, kLongestCode, distanceLengths);
  int literals = kLiteralCodes;
  while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
  int distances = kDistanceCodes;
  while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

  // The code lengths, runs of them shortened with codes 16, 17 and 18.
  std::uint8_t all[kLiteralCodes + kDistanceCodes];
  std::copy(literalLengths, literalLengths + literals, all);
  std::copy(distanceLengths, distanceLengths + distances, all + literals);
  const int allCount = literals + distances;
  std::uint8_t runCode[kLiteralCodes + kDistanceCodes];
  std::uint8_t runExtra[kLiteralCodes + kDistanceCodes];
  int runs = 0;
  std::uint32_t lengthCounts[kCodeLengthCodes] = {};
  const auto addRun = [&](std::uint8_t code, std::uint8_t extra) {
    runCode[runs] = code;
    runExtra[runs++] = extra;
    ++lengthCounts[code];
  };
  for (int i = 0; i < allCount;) {
    int run = 1;
    while (i + run < allCount && all[i + run] == all[i]) ++run;
    if (all[i] == 0 && run >= 3) {
      const int take = std::min(run, 138);
      if (take >= 11) addRun(18, static_cast<std::uint8_t>(take - 11));
      else addRun(17, static_cast<std::uint8_t>(take - 3));
      i += take;
    } else if (all[i] != 0 && run >= 4) {
      addRun(all[i], 0);
      const int take = std::min(run - 1, 6);
      addRun(16, static_cast<std::uint8_t>(take - 3));
      i += 1 + take;
    } else {
      addRun(all[i], 0);
      ++i;
    }
  }
  KeepTwoCodes(lengthCounts, kCodeLengthCodes);
  std::uint8_t lengthLengths[kCodeLengthCodes];
  HuffmanLengths(lengthCounts, kCodeLengthCodes, 7, lengthLengths);
  int sent = kCodeLengthCodes;
  while (sent > 4 && lengthLengths[kCodeLengthOrder[sent - 1]] == 0) --sent;

  // The fixed codes when they come out no longer than the block's own with
  // its table of lengths.
  std::uint64_t header = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(sent);
  for (int r = 0; r < runs; ++r) {
    header += lengthLengths[runCode[r]] + (runCode[r] == 16 ? 2 : runCode[r] == 17 ? 3 : runCode[r] == 18 ? 7 : 0);
  }
  const bool fixed = CodedBits(counts, tables.fixed_literal_lengths, tables.fixed_distance_lengths) <=
                     header + CodedBits(counts, literalLengths, distanceLengths);

  std::uint16_t literalCodes[kLiteralCodes];
  std::uint16_t distanceCodes[kDistanceCodes];
  const std::uint8_t* literalBits = literalLengths;
  const std::uint8_t* distanceBits = distanceLengths;
  const std::uint16_t* literalCode = literalCodes;
  const std::uint16_t* distanceCode = distanceCodes;
  if (fixed) {
    bits.Put(last ? 1 : 0, 1);
    bits.Put(1, 2);  // fixed Huffman codes
    literalBits = tables.fixed_literal_lengths;
    distanceBits = tables.fixed_distance_lengths;
    literalCode = tables.fixed_literal_codes;
    distanceCode = tables.fixed_distance_codes;
  } else {
    std::uint16_t lengthCodes[kCodeLengthCodes];
    HuffmanCodes(lengthLengths, kCodeLengthCodes, lengthCodes);
    bits.Put(last ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(static_cast<std::uint32_t>(literals - 257), 5);
    bits.Put(static_cast<std::uint32_t>(distances - 1), 5);
    bits.Put(static_cast<std::uint32_t>(sent - 4), 4);
    for (int i = 0; i < sent; ++i) bits.Put(lengthLengths[kCodeLengthOrder[i]], 3);
    for (int r = 0; r < runs; ++r) {
      const std::uint8_t code = runCode[r];
      bits.Put(lengthCodes[code], lengthLengths[code]);
      if (code == 16) bits.Put(runExtra[r], 2);
      if (code == 17) bits.Put(runExtra[r], 3);
      if (code == 18) bits.Put(runExtra[r], 7);
    }
    HuffmanCodes(literalLengths, kLiteralCodes, literalCodes);
    HuffmanCodes(distanceLengths, kDistanceCodes, distanceCodes);
  }

  for (const DeflateSymbol* at = symbols.begin(); at != symbols.end();) {
    const DeflateSymbol s = *at++;
    if (s < 256) {
      if (at != symbols.end() && *at < 256) {
        // Two literals in one go (at most 30 bits).
        const DeflateSymbol t = *at++;
        bits.Put(literalCode[s] | std::uint64_t{literalCode[t]} << literalBits[s], literalBits[s] + literalBits[t]);
        continue;
      }
      bits.Put(literalCode[s], literalBits[s]);
      continue;
    }
    // A match in one go: length code and extra bits, distance code and
    // extra bits (at most 48 bits).
    const std::uint32_t length = s & 511;
    const int l = LengthSymbol(tables, length);
    std::uint64_t value = literalCode[257 + l];
    int count = literalBits[257 + l];
    value |= std::uint64_t{length - kLengthBase[l]} << count;
    count += kLengthExtra[l];
    const std::uint32_t distance = s >> 9;
    const int d = DistanceSymbol(tables, distance);
    value |= std::uint64_t{distanceCode[d]} << count;
    count += distanceBits[d];
    value |= std::uint64_t{distance - kDistanceBase[d]} << count;
    count += kDistanceExtra[d];
    bits.Put(value, count);
  }
  bits.Put(literalCode[kEndOfBlock], literalBits[kEndOfBlock]);
}

std::uint32_t Load32(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// Whether the three bytes at a and b are the same.
bool SameThree(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint16_t x;
  std::uint16_t y;
  std::memcpy(&x, a, 2);
  std::memcpy(&y, b, 2);
  return x == y && a[2] == b[2];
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
    std::uint32_t& slot = last_[(Load32(at) * 2654435761u) >> (32 - kBits)];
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

// Memory of a thread kept from one piece to the next, never cleared (only
// what was written is read).
template <class T>
class ScratchArray {
 public:
  T* Get(std::size_t size) {
    if (size > size_) {
      data_.reset();
      data_.reset(new T[size]);
      size_ = size;
    }
    return data_.get();
  }
  // Buffers that grew past this (a very wide picture) are not kept.
  void Trim(std::size_t bytes) {
    if (size_ * sizeof(T) > bytes) {
      data_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

struct PieceScratch {
  ScratchArray<std::uint8_t> stream;
  ScratchArray<DeflateSymbol> symbols;
  ScratchArray<std::uint8_t> compressed;
  DeflateRecent recent;
};

PieceScratch& ThreadScratch() {
  thread_local PieceScratch scratch;
  return scratch;
}

constexpr std::size_t kKeptScratchBytes = std::size_t{8} << 20;

// The symbols of the row (filter byte included) at `at` in `stream`, which
// holds the piece's rows so far, and the row above it first when `above`;
// pixels of kBytesPerPixel bytes (3: R, G, B; 1: grey).
template <std::size_t kBytesPerPixel>
void AddRowSymbols(DeflateSymbols& symbols, const std::uint8_t* stream, std::size_t at, std::size_t size,
                   bool above, DeflateRecent& recent) {
  constexpr std::size_t kShortest = 3;
  // A reference further back sends more extra bits: worth it longer.
  constexpr std::size_t kShortestFar = 5;
  const std::uint8_t* row = stream + at;
  const auto rowDistance = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < size;) {
    const std::size_t most = size - i;
    const std::uint8_t* here = row + i;
    std::size_t best = 0;
    std::uint32_t distance = 0;
    if (most >= kShortest) {
      // Three bytes the same tell a match worth looking at.
      if (i >= 1 && SameThree(here, here - 1)) {
        best = SameLength(here, here - 1, most);
        distance = 1;
      }
      // After a run of one byte the pixel before repeats exactly as far;
      // a grey pixel is the byte before.
      if constexpr (kBytesPerPixel > 1) {
        const bool run = i >= kBytesPerPixel && best > 0 && here[-2] == here[-1] && here[-3] == here[-1];
        if (i >= kBytesPerPixel && best < most && !run && SameThree(here, here - kBytesPerPixel)) {
          const std::size_t pixel = SameLength(here, here - kBytesPerPixel, most);
          if (pixel > best) {
            best = pixel;
            distance = kBytesPerPixel;
          }
        }
      }
      if (above && best < most && SameThree(here, here - size)) {
        const std::size_t same = SameLength(here, here - size, most);
        if (same >= kShortestFar && same > best) {
          best = same;
          distance = rowDistance;
        }
      }
    }
    if (best < kShortestFar && most >= 4 && i % kBytesPerPixel == 1 % kBytesPerPixel) {
      // The same bytes seen earlier (a letter met before on the line),
      // looked for where a pixel starts (after the filter byte): a letter's
      // pixels start there, and for colour a third of the looking finds
      // nearly all of them.
      const auto position = static_cast<std::int64_t>(at + i);
      const std::int64_t seen = recent.Swap(here, at + i);
      if (seen >= 0 && position - seen <= static_cast<std::int64_t>(kDeflateWindow) &&
          SameThree(here, stream + seen)) {
        const std::size_t same = SameLength(here, stream + seen, most);
        if (same >= kShortestFar && same > best) {
          best = same;
          distance = static_cast<std::uint32_t>(position - seen);
        }
      }
    }
    if (best >= kShortest) {
      symbols.Match(best, distance);
      i += best;
    } else {
      symbols.Literal(*here);
      ++i;
    }
  }
}

// The Adler-32 checksum of the bytes (from 1, as zlib's adler32 gives it).
// In blocks of 32 bytes, b grows by 32 times a plus the bytes weighted 32
// down to 1, and a by their sum; the sums are taken modulo 65521 before
// they could pass 32 bits (after zlib's NMAX bytes).
std::uint32_t RowAdler32(const std::uint8_t* p, std::size_t n) {
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kMostBeforeModulo = 5552 / 32 * 32;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  while (n > 0) {
    std::size_t chunk = std::min(n, kMostBeforeModulo);
    n -= chunk;
#if defined(__SSE2__)
    const std::size_t blocks = chunk / 32;
    if (blocks > 0) {
      // The sums of the blocks' bytes, the sums of those before each block
      // (each counts 32 times in b) and the weighted bytes, in lanes.
      const __m128i zero = _mm_setzero_si128();
      const __m128i weightsA = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
      const __m128i weightsB = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
      const __m128i weightsC = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
      const __m128i weightsD = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i sums = zero;
      __m128i before = zero;
      __m128i weighted = zero;
      for (std::size_t k = 0; k < blocks; ++k, p += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        before = _mm_add_epi32(before, sums);
        sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_sad_epu8(x, zero), _mm_sad_epu8(y, zero)));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), weightsA));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), weightsB));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(y, zero), weightsC));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(y, zero), weightsD));
      }
      const auto total = [](__m128i v) {
        std::uint32_t lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), v);
        return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
      };
      const std::uint64_t grownB =
          std::uint64_t{b} + std::uint64_t{a} * 32 * blocks + 32 * total(before) + total(weighted);
      const std::uint64_t grownA = std::uint64_t{a} + total(sums);
      a = static_cast<std::uint32_t>(grownA % kBase);
      b = static_cast<std::uint32_t>(grownB % kBase);
      chunk -= blocks * 32;
    }
#else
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
#endif
    for (; chunk > 0; --chunk) {
      a += *p++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}

#if defined(__x86_64__) || defined(__i386__)
#define VELTRANO_PNG_SHUFFLE 1
// Four pixels at a time: B, G, R, A to R, G, B with one byte shuffle. Each
// store writes four bytes past the pixels, which the next pixels
// overwrite: it stops two pixels before the end. The pixels done.
__attribute__((target("ssse3"))) int ShuffledPixels(const std::uint8_t* pixel, std::uint8_t* target, int width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4, pixel += 16, target += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_shuffle_epi8(four, order));
  }
  return x;
}

bool CanShuffle() {
  static const bool can = __builtin_cpu_supports("ssse3");
  return can;
}
#endif

// A row of the picture as PNG has it: filter type None, then R, G, B.
void PngRow(const QImage& picture, int y, std::uint8_t* row) {
  row[0] = 0;
  const std::uint8_t* pixel = picture.constScanLine(y);
  std::uint8_t* target = row + 1;
  const int width = picture.width();
  int x = 0;
#if defined(VELTRANO_PNG_SHUFFLE)
  if (CanShuffle()) {
    x = ShuffledPixels(pixel, target, width);
    pixel += 4 * x;
    target += 3 * x;
  }
#endif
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

// A row of a grey picture as PNG has it: filter type None, then one byte
// a pixel, its green (red and blue are the same).
void PngGreyRow(const QImage& picture, int y, std::uint8_t* row) {
  row[0] = 0;
  const std::uint8_t* pixel = picture.constScanLine(y);
  std::uint8_t* target = row + 1;
  const int width = picture.width();
  int x = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: the green of each 32-bit pixel, packed down.
  const __m128i low = _mm_set1_epi32(0xFF);
  const auto green = [low](const std::uint8_t* four) {
    return _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(four)), 8), low);
  };
  for (; x + 16 <= width; x += 16, pixel += 64, target += 16) {
    const __m128i first = _mm_packs_epi32(green(pixel), green(pixel + 16));
    const __m128i second = _mm_packs_epi32(green(pixel + 32), green(pixel + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(first, second));
  }
#endif
  for (; x < width; ++x, pixel += 4) *target++ = pixel[1];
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
  const bool grey = s.bytes_per_pixel == 1;
  const std::size_t rowSize = 1 + static_cast<std::size_t>(picture.width()) * (grey ? 1 : 3);
  const auto pngRow = grey ? PngGreyRow : PngRow;
  // The pieces are joined into one stream: the first row of a piece may
  // refer to the last row of the piece before it.
  const bool rowsReachable = rowSize <= kDeflateWindow;
  // The rows of the piece one after the other as the stream has them,
  // the row above first when there is one.
  PieceScratch& scratch = ThreadScratch();
  const std::size_t rows = static_cast<std::size_t>(last - first);
  const std::size_t streamBytes = rowSize * (rows + 1);
  std::uint8_t* stream = scratch.stream.Get(streamBytes);
  std::size_t used = 0;
  const auto addRow = [stream, &used, rowSize] {
    used += rowSize;
    return stream + used - rowSize;
  };
  bool haveAbove = false;
  if (first > 0 && rowsReachable) {
    pngRow(picture, first - 1, addRow());
    haveAbove = true;
  }
  DeflateRecent& recent = scratch.recent;
  recent.StartPiece(streamBytes);
  DeflateCounts counts;
  DeflateSymbols symbols(scratch.symbols.Get(rowSize * rows), counts);
  uLong adler = adler32(0L, Z_NULL, 0);
  uLong rowAdler = adler;
  for (int y = first; y < last; ++y) {
    if (haveAbove && y > 0 && std::memcmp(picture.constScanLine(y), picture.constScanLine(y - 1), scanBytes) == 0) {
      // The same pixels as the row above: one run of references to it.
      std::uint8_t* row = addRow();
      std::memcpy(row, row - rowSize, rowSize);
      if (y == first) rowAdler = RowAdler32(row, rowSize);
      symbols.Match(rowSize, static_cast<std::uint32_t>(rowSize));
    } else {
      std::uint8_t* row = addRow();
      pngRow(picture, y, row);
      rowAdler = RowAdler32(row, rowSize);
      if (grey) AddRowSymbols<1>(symbols, stream, used - rowSize, rowSize, haveAbove, recent);
      else AddRowSymbols<3>(symbols, stream, used - rowSize, rowSize, haveAbove, recent);
      haveAbove = rowsReachable;
    }
    adler = adler32_combine(adler, rowAdler, static_cast<z_off_t>(rowSize));
  }
  // At most 16 bits a byte of the rows (a literal takes 15 at most, a
  // match of three bytes 48), the tables before them and the end after.
  std::uint8_t* const block = scratch.compressed.Get(2 * rowSize * rows + 1024);
  DeflateBits bits(block);
  WriteDeflateBlock(bits, symbols, counts, final);
  if (!final) {
    // An empty stored block ends the piece on a byte boundary, as zlib's
    // sync flush does.
    bits.Put(0, 3);
    bits.Align();
    bits.Put(0xFFFF0000u, 32);
  }
  bits.Align();
  s.compressed[k].assign(block, bits.end());
  scratch.stream.Trim(kKeptScratchBytes);
  scratch.symbols.Trim(kKeptScratchBytes);
  scratch.compressed.Trim(kKeptScratchBytes);
  s.adler[k] = adler;
  s.raw_size[k] = rowSize * rows;
  s.done[k] = 1;
}

std::optional<std::vector<std::uint8_t>> PngPieces::Join() {
  if (!state_ || state_->compressed.empty()) return std::nullopt;
  State& s = *state_;
  if (std::find(s.done.begin(), s.done.end(), 0) != s.done.end()) return std::nullopt;
  std::size_t data = 2 + 4;  // the zlib header and checksum around the pieces
  for (const auto& piece : s.compressed) data += piece.size();
  if (data > 0x7FFFFFFFu) return std::nullopt;  // more than one chunk may hold

  // The file made in one go: signature, header, pixel size, the pixels and
  // the end.
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.reserve(8 + 25 + 21 + 12 + data + 12);
  std::uint8_t header[13];
  const auto putBigEndian = [](std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  putBigEndian(header, static_cast<std::uint32_t>(s.picture->width()));
  putBigEndian(header + 4, static_cast<std::uint32_t>(s.picture->height()));
  // 8 bits, grey (0) or RGB (2), deflate, no interlace
  const std::uint8_t depth[5] = {8, static_cast<std::uint8_t>(s.bytes_per_pixel == 1 ? 0 : 2), 0, 0, 0};
  std::copy(depth, depth + 5, header + 8);
  PutChunk(file, "IHDR", header, sizeof header);
  std::uint8_t physical[9];
  putBigEndian(physical, 3780);  // 96 dots per inch, as the other PNG files
  putBigEndian(physical + 4, 3780);
  physical[8] = 1;
  PutChunk(file, "pHYs", physical, sizeof physical);

  PutBigEndian(file, static_cast<std::uint32_t>(data));
  const std::size_t chunk = file.size();
  file.insert(file.end(), {'I', 'D', 'A', 'T'});
  file.push_back(0x78);  // deflate, 32K window
  file.push_back(0x01);  // fastest level; header check
  uLong adler = s.adler[0];
  for (std::size_t k = 0; k < s.compressed.size(); ++k) {
    file.insert(file.end(), s.compressed[k].begin(), s.compressed[k].end());
    if (k > 0) adler = adler32_combine(adler, s.adler[k], static_cast<z_off_t>(s.raw_size[k]));
  }
  PutBigEndian(file, static_cast<std::uint32_t>(adler));
  PutBigEndian(file, static_cast<std::uint32_t>(crc32_z(0L, file.data() + chunk, file.size() - chunk)));
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace plat
