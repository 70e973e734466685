#pragma once
// The byte layout of the packed resource store, shared by the reader in
// core/resource_store.cpp and the packer in tools/packres/. Header only: the
// packer builds before the program's libraries and links none of them.
//
// A store is a run of entries laid end to end; the first is a sentinel with an
// empty name and sizes 0. An entry is its data block followed by a trailer:
//
//   name (n bytes, 8-bit, "\" between folder and file), n (1 byte),
//   uncompressed size (u32), stored size (u32; 0 = block stored raw),
//   CRC-32 of the uncompressed bytes (u32), magic (u32)
//
// A packed block starts with a 12-byte header: the method tag "ZIP!" (a zlib
// stream follows) or "LZMA" (5 property bytes, then a raw LZMA stream with an
// end marker), the uncompressed size and the payload size. All numbers are
// little-endian.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core::pack {

inline constexpr std::uint32_t kTrailerMagic = 0xDBAB0002u;
inline constexpr std::uint32_t kTrailerMagicAlternative = 0xDBDBDBDBu;

// The trailer without its name: length byte, three sizes and the magic.
inline constexpr std::size_t kTrailerFixedSize = 17;
inline constexpr std::size_t kPackHeaderSize = 12;
inline constexpr std::size_t kLzmaPropertiesSize = 5;
inline constexpr std::size_t kMaxNameLength = 255;

inline constexpr std::array<std::uint8_t, 4> kTagZlib = {'Z', 'I', 'P', '!'};
inline constexpr std::array<std::uint8_t, 4> kTagLzma = {'L', 'Z', 'M', 'A'};

inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The CRC-32 (zlib polynomial) of a block, as the trailers record it.
inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    uInt chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, bytes.data() + done, chunk);
    done += chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace core::pack
