// TEMPORARY STAND-IN: core::TextCrc32Utf8 until core/checksum.h is merged
// from main. Delete this file (and the matching declaration in spelling.cpp)
// once the real one is in.
#include <array>
#include <cstdint>
#include <string_view>

namespace core {

int32_t TextCrc32Utf8(std::string_view text) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  if (text.empty()) return 0;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : text) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

}  // namespace core
