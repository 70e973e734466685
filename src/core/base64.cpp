/*
 * Converts between bytes and Base64 text through two 64-character alphabets and one 256-entry
 * decode table built from them at compile time. The encoders share one routine that takes the
 * alphabet and the padding as arguments. Both decoders go through DecodeInto, which works in a
 * block of its own, so a caller's buffer is touched only once the whole text has decoded and fits.
 */
#include "core/base64.h"

#include <algorithm>
#include <array>

namespace core {

namespace {

constexpr std::string_view kStandard =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The three markers lie above 63, so a single comparison with 64 tells them from a character's
// value.
constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kSkip = 0xFE;
constexpr std::uint8_t kStop = 0xFD;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (std::size_t i = 0; i < 64; ++i) {
    t[static_cast<unsigned char>(kStandard[i])] = static_cast<std::uint8_t>(i);
    t[static_cast<unsigned char>(kUrlSafe[i])] = static_cast<std::uint8_t>(i);
  }
  t['\t'] = t['\n'] = t['\r'] = kSkip;
  t['='] = kStop;
  return t;
}

constexpr auto kDecode = MakeDecodeTable();

// Decodes into out (resized to fit); false on malformed input.
bool DecodeInto(std::string_view text, ByteBlock& out) {
  // An upper bound, cut to the written length at the end: 7 characters give 6 bytes of room for
  // the 5 they can hold.
  out.resize(text.size() / 4 * 3 + 3);
  std::uint8_t* w = out.data();
  std::uint32_t acc = 0;
  int have = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Whole groups of four plain characters, the common case.
    if (have == 0 && end - p >= 4) {
      // Taken only between groups, since acc must hold no pending bits. After a skipped character
      // the slow path finishes the group, then this path resumes.
      const std::uint8_t a = kDecode[p[0]], b = kDecode[p[1]], c = kDecode[p[2]], d = kDecode[p[3]];
      // The OR stays below 64 only if all four values do, so one marker sends the group to the
      // slow path.
      if ((a | b | c | d) < 64) {
        const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        w[0] = static_cast<std::uint8_t>(v >> 16);
        w[1] = static_cast<std::uint8_t>(v >> 8);
        w[2] = static_cast<std::uint8_t>(v);
        w += 3;
        p += 4;
        continue;
      }
    }
    const std::uint8_t v = kDecode[*p++];
    if (v < 64) {
      acc = (acc << 6) | v;
      if (++have == 4) {
        w[0] = static_cast<std::uint8_t>(acc >> 16);
        w[1] = static_cast<std::uint8_t>(acc >> 8);
        w[2] = static_cast<std::uint8_t>(acc);
        w += 3;
        acc = 0;
        have = 0;
      }
    } else if (v == kSkip) {
      continue;
    } else if (v == kStop) {
      break;
    } else {
      return false;
    }
  }
  // The bits left over below the last whole byte are dropped unchecked. For "QUI" the values 16,
  // 20, 8 make acc 66824: shifted by 10 it gives 65, by 2 the low byte 66, hence "AB".
  switch (have) {
    case 1:
      return false;  // six bits cannot make a byte
    case 2:
      *w++ = static_cast<std::uint8_t>(acc >> 4);
      break;
    case 3:
      *w++ = static_cast<std::uint8_t>(acc >> 10);
      *w++ = static_cast<std::uint8_t>(acc >> 2);
      break;
    default:
      break;
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return true;
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet, bool pad) {
  const std::string_view abc = alphabet == Base64Alphabet::UrlSafe ? kUrlSafe : kStandard;
  const std::size_t whole = bytes.size() / 3;
  const std::size_t rest = bytes.size() - whole * 3;
  // Filling with "=" up front means the padding needs no writing later. Four bytes leave a rest of
  // 1: 8 characters padded, 6 without.
  std::string out(whole * 4 + (rest == 0 ? 0 : pad ? 4 : rest + 1), '=');
  char* w = out.data();
  const std::uint8_t* p = bytes.data();
  for (std::size_t g = 0; g < whole; ++g, p += 3, w += 4) {
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    w[0] = abc[v >> 18];
    w[1] = abc[(v >> 12) & 63];
    w[2] = abc[(v >> 6) & 63];
    w[3] = abc[v & 63];
  }
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{p[0]} << 16;
    if (rest == 2) v |= std::uint32_t{p[1]} << 8;
    w[0] = abc[v >> 18];
    w[1] = abc[(v >> 12) & 63];
    if (rest == 2) w[2] = abc[(v >> 6) & 63];
  }
  return out;
}

std::string Base64EncodeBlock(std::span<const std::uint8_t> bytes) {
  return Base64Encode(bytes, Base64Alphabet::UrlSafe, false);
}

std::string Base64EncodeBuffer(std::span<const std::uint8_t> bytes) {
  return Base64Encode(bytes, Base64Alphabet::Standard, true);
}

std::optional<ByteBlock> Base64DecodeToNewBlock(std::string_view text) {
  ByteBlock block;
  // The last test catches texts such as "=" or bare line breaks, which decode without error to no
  // bytes.
  if (text.empty() || !DecodeInto(text, block) || block.empty()) return std::nullopt;
  return block;
}

std::int32_t Base64DecodeToBuffer(std::string_view text, std::span<std::uint8_t> block) {
  const auto decoded = Base64DecodeToNewBlock(text);
  // Checked before the copy, so a block that is too small is left untouched rather than partly
  // filled.
  if (!decoded || decoded->size() > block.size()) return 0;
  std::copy(decoded->begin(), decoded->end(), block.begin());
  return static_cast<std::int32_t>(decoded->size());
}

}  // namespace core
