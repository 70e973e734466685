/*
 * Builds a store in memory as a run of entries, each made of its data followed by a trailer with
 * name, sizes and checksum. PackFolders gathers the files of all folders in a sorted map, begins
 * the store and passes each file to AppendPackEntry. That calls PackBlock, which tries zlib and
 * LZMA and keeps the smaller block, or reports 0 when neither helps. A stored size of 0 in the
 * trailer marks data kept as plain bytes.
 */
#include "packres/pack_writer.h"

#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "core/pack_format.h"

namespace packres {
namespace pack = core::pack;
namespace {

// The LZMA encoder gets its memory through these two; the free side has to accept a null address,
// as std::free does.
void* LzmaAlloc(void*, size_t size) { return std::malloc(size); }
void LzmaFree(void*, void* address) { std::free(address); }

void WriteHeader(std::vector<std::uint8_t>& block, const std::array<std::uint8_t, 4>& tag,
                 std::size_t size, std::size_t payload_size) {
  // Written after compression, when the payload size is known, into room the caller left at the
  // front of the block.
  std::copy(tag.begin(), tag.end(), block.begin());
  pack::WriteU32(block.data() + 4, static_cast<std::uint32_t>(size));
  pack::WriteU32(block.data() + 8, static_cast<std::uint32_t>(payload_size));
}

// Leaves room for data that grows a little when packed: 10000 bytes get 10612.
std::size_t DefaultCapacity(std::size_t size) { return size + size / 100 + 512; }

constexpr std::size_t kLeastSavingDivisor = 8;

// A level of -1, zlib's own sign for its default, becomes 0 here, which means no compression in
// zlib.
int ClampLevel(int level) { return std::clamp(level, 0, 9); }

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[4];
  pack::WriteU32(bytes, v);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PackBlockZlib(std::span<const std::uint8_t> source,
                                                       int level, std::size_t capacity) {
  // Without this check the unsigned subtraction below would wrap to a huge size.
  if (capacity <= pack::kPackHeaderSize) return std::nullopt;
  std::vector<std::uint8_t> block(capacity);
  // Goes in as the room available and comes back as the bytes written. If the room is too small,
  // compress2 fails and the caller gets no block.
  uLongf payload_size = static_cast<uLongf>(capacity - pack::kPackHeaderSize);
  if (compress2(block.data() + pack::kPackHeaderSize, &payload_size, source.data(),
                static_cast<uLong>(source.size()), ClampLevel(level)) != Z_OK) {
    return std::nullopt;
  }
  WriteHeader(block, pack::kTagZlib, source.size(), payload_size);
  block.resize(pack::kPackHeaderSize + payload_size);
  return block;
}

std::optional<std::vector<std::uint8_t>> PackBlockLzma(std::span<const std::uint8_t> source,
                                                       int level, std::size_t capacity) {
  // The block is laid out as header, LZMA properties, then the stream.
  const std::size_t overhead = pack::kPackHeaderSize + pack::kLzmaPropertiesSize;
  if (capacity <= overhead) return std::nullopt;
  std::vector<std::uint8_t> block(capacity);
  CLzmaEncProps props;
  // Must come before the fields are set, since it resets them all to their defaults.
  LzmaEncProps_Init(&props);
  props.level = ClampLevel(level);
  // The dictionary need not be larger than the data (level 9 would take 64 MiB).
  props.reduceSize = static_cast<UInt32>(std::min<std::size_t>(source.size(), 0xFFFFFFFFu));
  props.numThreads = 1;
  ISzAlloc alloc = {LzmaAlloc, LzmaFree};
  SizeT stream_size = capacity - overhead;
  SizeT props_size = pack::kLzmaPropertiesSize;
  SRes result = LzmaEncode(block.data() + overhead, &stream_size, source.data(), source.size(),
                           &props, block.data() + pack::kPackHeaderSize, &props_size,
                           /*writeEndMark=*/1, nullptr, &alloc, &alloc);
  // The properties have a fixed place and length in front of the stream, so any other length would
  // break the layout.
  if (result != SZ_OK || props_size != pack::kLzmaPropertiesSize) return std::nullopt;
  // The payload size in the header covers the properties as well as the stream.
  std::size_t payload_size = pack::kLzmaPropertiesSize + stream_size;
  WriteHeader(block, pack::kTagLzma, source.size(), payload_size);
  block.resize(pack::kPackHeaderSize + payload_size);
  return block;
}

std::size_t PackBlock(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& destination,
                      int level, std::size_t capacity) {
  destination.clear();
  // The header holds sizes in 32 bits. A return of 0 with an empty destination means "not packed",
  // not an error.
  if (source.empty() || source.size() > std::numeric_limits<std::uint32_t>::max()) return 0;
  if (capacity == 0) capacity = DefaultCapacity(source.size());
  auto zlib_block = PackBlockZlib(source, level, capacity);
  auto lzma_block = PackBlockLzma(source, level, capacity);
  std::vector<std::uint8_t>* best = nullptr;
  if (zlib_block) best = &*zlib_block;
  // On equal sizes the zlib block stays.
  if (lzma_block && (!best || lzma_block->size() < best->size())) best = &*lzma_block;
  // The block's size includes its header, so a small saving in the payload alone is not enough.
  if (!best || best->size() >= source.size()) return 0;
  destination = std::move(*best);
  return destination.size();
}

void WritePackEntryTrailer(std::vector<std::uint8_t>& out, std::string_view name,
                           std::uint32_t uncompressed_size, std::uint32_t stored_size,
                           std::uint32_t crc) {
  // The name stands before its length, and fields of fixed size follow, so a trailer can be read
  // from its end backwards. An 8-byte name makes 8 + 1 + 16 = 25 bytes.
  out.insert(out.end(), name.begin(), name.end());
  // The length has a single byte, so callers must keep to the name limit that AppendPackEntry
  // checks.
  out.push_back(static_cast<std::uint8_t>(name.size()));
  AppendU32(out, uncompressed_size);
  AppendU32(out, stored_size);
  AppendU32(out, crc);
  AppendU32(out, pack::kTrailerMagic);
}

// The store opens with a trailer of 17 bytes that has no name and no data, so every real entry has
// a trailer before it.
void BeginPackStore(std::vector<std::uint8_t>& out) { WritePackEntryTrailer(out, {}, 0, 0, 0); }

bool AppendPackEntry(std::vector<std::uint8_t>& out, std::string_view name,
                     std::span<const std::uint8_t> data, int level, std::string* error) {
  // Both limits are checked before anything is added, so a refused entry leaves out as it was.
  if (name.size() > pack::kMaxNameLength) {
    if (error) *error = "entry name longer than 255 bytes: " + std::string(name);
    return false;
  }
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
    if (error) *error = "entry larger than 4 GiB: " + std::string(name);
    return false;
  }
  std::vector<std::uint8_t> block;
  std::size_t stored_size = PackBlock(data, block, level);
  // Every start of the program pays for unpacking; a block that saves less
  // than an eighth of the bytes (pictures, already packed in their own format)
  // is stored as it is.
  if (stored_size > data.size() - data.size() / kLeastSavingDivisor) stored_size = 0;
  // For 1000 bytes the limit above is 1000 - 125 = 875: a block of 875 is kept, one of 876 is not.
  // The dropped bytes are still in block, so stored_size must decide here.
  if (stored_size != 0) {
    out.insert(out.end(), block.begin(), block.end());
  } else {
    out.insert(out.end(), data.begin(), data.end());
  }
  // The checksum is taken over the unpacked data, so it is the same whichever way the entry is
  // stored.
  WritePackEntryTrailer(out, name, static_cast<std::uint32_t>(data.size()),
                        static_cast<std::uint32_t>(stored_size), pack::Crc32(data));
  return true;
}

namespace {

// Adds the files below `folder` to `files` (entry name -> file).
bool CollectFiles(const std::filesystem::path& folder,
                  std::map<std::string, std::filesystem::path>& files, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename().string().starts_with(".")) {
      // Skipping a hidden folder is not enough, as the iterator would still go down into it.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string name;
    // Gives names relative to the folder with backslashes on every platform: icons/m_ok.png
    // becomes "icons\m_ok.png".
    for (const auto& part : fs::relative(path, folder, ec)) {
      if (!name.empty()) name += '\\';
      name += part.string();
    }
    // The map is shared by all folders, so the same relative path in two of them is an error and
    // neither silently wins.
    if (!files.emplace(name, path).second) {
      if (error) *error = "two files would be the entry " + name + ": " + path.string();
      return false;
    }
  }
  if (ec) {
    if (error) *error = "cannot read folder " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PackFolder(const std::filesystem::path& folder,
                                                    std::optional<std::uint32_t> version_stamp,
                                                    int level, std::string* error) {
  return PackFolders(std::span(&folder, 1), version_stamp, level, error);
}

std::optional<std::vector<std::uint8_t>> PackFolders(std::span<const std::filesystem::path> folders,
                                                     std::optional<std::uint32_t> version_stamp,
                                                     int level, std::string* error) {
  // Entry name -> file, in name order so that a store is the same on every build.
  std::map<std::string, std::filesystem::path> files;
  for (const auto& folder : folders) {
    if (!CollectFiles(folder, files, error)) return std::nullopt;
  }

  std::vector<std::uint8_t> store;
  BeginPackStore(store);
  for (const auto& [name, path] : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read " + path.string();
      return std::nullopt;
    }
    // The extra parentheses keep this from being read as a function declaration. The streambuf
    // iterators take every byte, white space included.
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (!AppendPackEntry(store, name, data, level, error)) return std::nullopt;
  }
  // The stamp goes last, as an entry of four bytes. A block with its header is larger than that,
  // so the bytes are stored plain.
  if (version_stamp) {
    std::uint8_t bytes[4];
    pack::WriteU32(bytes, *version_stamp);
    AppendPackEntry(store, "Version", bytes, level);
  }
  return store;
}

}  // namespace packres
