/*
 * Finds an already encoded picture by hashing an image's pixels and then comparing them in full,
 * and otherwise runs the caller's encoder and keeps the result. Encoded enters a picture in the
 * list before encoding it, so an equal request from another thread finds the entry and waits on
 * the condition variable. One mutex guards the list, the use clock and the counter, but is
 * released while the encoder runs. FindLocked and DropLocked expect the caller to hold it.
 */
#include "layouts/pdf_picture_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/image.h"

namespace layouts {

// Holds its own copy of the pixels, because PdfPagesAhead frees its images while a shared cache
// lives on.
struct PdfPictureCache::Entry {
  std::uint64_t hash = 0;
  int format = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  std::vector<std::uint8_t> pixels;  // rows packed, 4 bytes a pixel
  std::shared_ptr<PdfEncodedPicture> encoded;  // nullptr while it is encoded
  std::uint64_t lastUse = 0;
};

namespace {

constexpr std::uint64_t kPictureHashPrime = 0x9E3779B97F4A7C15ULL;

// Multiplication carries changes only towards higher bits; the rotation by 31 brings them back
// down for the next step.
std::uint64_t MixPictureWord(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * kPictureHashPrime;
  return (hash << 31) | (hash >> 33);
}

std::uint64_t PictureWordAt(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

// With 4 bytes a pixel the bound is 114688 pixels: at width 1050, 109 rows (114450 pixels) are
// kept and 110 (115500) are not.
bool PdfPictureCache::Keeps(int width, int height) {
  return width > 0 && height > 0 &&
         static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 <= kMaxPixelBytes;
}

// Four independent lanes, so that the multiplications overlap.
std::uint64_t PdfPictureCache::Hash(const Pixels& pixels) {
  std::uint64_t a = 1, b = 2, c = 3, d = 4;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  // Rows are stepped by pitch but read only for width * 4 bytes, so padding never affects the
  // hash. A 1051-pixel row has 4204 bytes: 131 blocks of 32, one 8-byte word and 4 single bytes.
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint8_t* row = pixels.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.pitch);
    std::size_t i = 0;
    for (; i + 32 <= rowBytes; i += 32) {
      a = MixPictureWord(a, PictureWordAt(row + i));
      b = MixPictureWord(b, PictureWordAt(row + i + 8));
      c = MixPictureWord(c, PictureWordAt(row + i + 16));
      d = MixPictureWord(d, PictureWordAt(row + i + 24));
    }
    for (; i + 8 <= rowBytes; i += 8) a = MixPictureWord(a, PictureWordAt(row + i));
    for (; i < rowBytes; ++i) b = MixPictureWord(b, row[i]);
  }
  return MixPictureWord(MixPictureWord(MixPictureWord(a, b), c), d);
}

std::shared_ptr<PdfPictureCache::Entry> PdfPictureCache::FindLocked(std::uint64_t hash, int format,
                                                                    const Pixels& pixels) const {
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  for (const std::shared_ptr<Entry>& entry : entries_) {
    if (entry->hash != hash || entry->format != format || entry->width != pixels.width ||
        entry->height != pixels.height || entry->depth != pixels.depth) {
      continue;
    }
    bool equal = true;
    for (int y = 0; y < pixels.height && equal; ++y) {
      equal = std::memcmp(entry->pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                          pixels.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.pitch),
                          rowBytes) == 0;
    }
    if (equal) return entry;
  }
  return nullptr;
}

// Pass a pointer held outside entries_: std::remove shifts the elements while it still compares
// against this reference.
void PdfPictureCache::DropLocked(const std::shared_ptr<Entry>& entry) {
  entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

std::shared_ptr<PdfEncodedPicture> PdfPictureCache::Encoded(int image, int format, const Encoder& encode) {
  const plat::PixelBuffer buffer = plat::ImagePixels(image);
  if (buffer.data == nullptr || !Keeps(buffer.width, buffer.height)) return nullptr;
  const Pixels pixels{buffer.data, buffer.width, buffer.height, buffer.pitch, buffer.depth};
  // Hashed before locking, so that other threads are not held up. The image must stay alive and
  // unchanged until Encoded returns, as its pixels are read again below.
  const std::uint64_t hash = Hash(pixels);

  std::unique_lock lock(mutex_);
  for (;;) {
    // Searched afresh after every wake-up, since the entry may have been finished, dropped or
    // evicted meanwhile.
    const std::shared_ptr<Entry> found = FindLocked(hash, format, pixels);
    if (!found) break;
    found->lastUse = ++clock_;
    if (found->encoded) return found->encoded;
    // Another thread encodes the same picture: its bytes will serve (or, when
    // it fails, the entry goes and this thread tries itself).
    encoded_.wait(lock);
  }

  auto entry = std::make_shared<Entry>();
  entry->hash = hash;
  entry->format = format;
  entry->width = pixels.width;
  entry->height = pixels.height;
  entry->depth = pixels.depth;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  entry->pixels.resize(rowBytes * static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) {
    std::memcpy(entry->pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                pixels.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.pitch), rowBytes);
  }
  entry->lastUse = ++clock_;
  entries_.push_back(entry);
  // Over the bound, the picture used longest ago goes; one being encoded
  // stays until its bytes are there.
  while (entries_.size() > kMaxEntries) {
    std::shared_ptr<Entry> oldest;
    for (const std::shared_ptr<Entry>& e : entries_) {
      if (e->encoded && (!oldest || e->lastUse < oldest->lastUse)) oldest = e;
    }
    // With every entry still being encoded nothing can go, so the list may exceed kMaxEntries for
    // a while. An evicted picture's bytes live on with whoever holds its pointer.
    if (!oldest) break;
    DropLocked(oldest);
  }
  ++encodings_;
  lock.unlock();

  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = encode();
  } catch (...) {
    // Without dropping the entry and waking the waiters, threads wanting this picture would wait
    // forever.
    lock.lock();
    DropLocked(entry);
    encoded_.notify_all();
    throw;
  }
  lock.lock();
  if (bytes) {
    entry->encoded = std::make_shared<PdfEncodedPicture>();
    entry->encoded->bytes = std::move(*bytes);
  } else {
    DropLocked(entry);
  }
  // Waiters for different pictures share this condition variable, so all are woken and each looks
  // for its own.
  encoded_.notify_all();
  return entry->encoded;
}

std::size_t PdfPictureCache::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t PdfPictureCache::encodings() const {
  const std::lock_guard lock(mutex_);
  return encodings_;
}

}  // namespace layouts
