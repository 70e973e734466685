#pragma once
// Growable byte blocks of the PDF writer. Capacities are whole multiples of
// 2,048 bytes; growth is by exact need rounded up to the next multiple.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pdf {

inline constexpr std::size_t kPdfBufferGranule = 2048;

// A block of bytes: memory, capacity and used length. Owns its memory:
// either a block of its own or a caller's vector it has taken over.
struct PdfByteBuffer {
  std::uint8_t* memory = nullptr;
  std::size_t capacity = 0;
  std::size_t used = 0;
  std::vector<std::uint8_t> adopted;  // memory points into it when not empty

  PdfByteBuffer() = default;
  PdfByteBuffer(const PdfByteBuffer&) = delete;
  PdfByteBuffer& operator=(const PdfByteBuffer&) = delete;
  PdfByteBuffer(PdfByteBuffer&& other) noexcept;
  PdfByteBuffer& operator=(PdfByteBuffer&& other) noexcept;
  ~PdfByteBuffer();

  // Frees the memory; the buffer is then empty with no capacity.
  void Release();
  std::span<const std::uint8_t> Bytes() const { return {memory, used}; }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(memory), used};
  }
};

// Gives the buffer a capacity of size rounded up to a multiple of 2,048,
// keeping its contents. False (and error 18) when no memory could be had.
bool PdfAllocBuffer(PdfByteBuffer& buffer, std::size_t size);
// Takes over the bytes' memory (no copy); the buffer's capacity is then
// their size. Growing it later moves the bytes into a block of its own.
void PdfAdoptBuffer(PdfByteBuffer& buffer, std::vector<std::uint8_t>&& bytes);
// Appends bytes, growing the buffer as needed. False (and error 18) when no
// memory could be had; nothing is appended then.
bool PdfBufferAppend(PdfByteBuffer& buffer, std::span<const std::uint8_t> bytes);
bool PdfBufferAppend(PdfByteBuffer& buffer, std::string_view bytes);

}  // namespace pdf
