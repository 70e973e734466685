/*
 * Reads named resources out of one block of bytes whose entries are described by trailers, so
 * everything is found by walking from the end backwards. Lookups go through FindEntry, which uses
 * an index for the linked-in store and a walk for other stores. A successful lookup copies the
 * entry's size, stored size and CRC into the CurrentPackEntry globals, which therefore describe
 * the latest hit. Loading then cuts out the block, unpacks it with zlib or LZMA according to its
 * tag, and hands it over only when size and CRC-32 agree.
 */
#include "core/resource_store.h"

#include <lzma/LzmaDec.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/file_util.h"
#include "core/pack_format.h"

// The store itself, linked in from the resources library that tools/packres makes.
extern "C" const unsigned char veltrano_resource_store_begin[];
extern "C" const unsigned char veltrano_resource_store_end[];

namespace core {
namespace {

// No resource comes near this size (the whole store is under a megabyte); a
// damaged trailer never makes a reader allocate more.
constexpr std::uint32_t kMaxEntryBytes = 64u << 20;

// start and end are offsets in the store, covering block, name and trailer. The name is a view
// into the store's bytes, so an EntryInfo must not outlive them.
struct EntryInfo {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view name;  // as stored
  std::uint32_t size = 0;
  std::uint32_t stored_size = 0;
  std::uint32_t crc = 0;
};

// The trailer of the entry that ends at `end`, when a whole entry ends there.
std::optional<EntryInfo> EntryEndingAt(PackedResourceStore store, std::size_t end) {
  // This test comes before any read, as the fields are fetched at negative offsets from the end.
  // It also stops a walk that has reached offset 0.
  if (end > store.size() || end < pack::kTrailerFixedSize) return std::nullopt;
  const std::uint8_t* e = store.data() + end;
  std::uint32_t magic = pack::ReadU32(e - 4);
  if (magic != pack::kTrailerMagic && magic != pack::kTrailerMagicAlternative) return std::nullopt;
  EntryInfo info;
  info.crc = pack::ReadU32(e - 8);
  info.stored_size = pack::ReadU32(e - 12);
  info.size = pack::ReadU32(e - 16);
  std::size_t name_length = e[-17];
  // A stored size of 0 marks an unpacked entry, whose block is as long as its plain size.
  std::size_t block = info.stored_size != 0 ? info.stored_size : info.size;
  std::size_t trailer = pack::kTrailerFixedSize + name_length;
  // The first comparison keeps the subtraction in the second from wrapping around. With end 1000,
  // a 10-byte name and a 300-byte block, the entry starts at 690 less kTrailerFixedSize.
  if (end < trailer || end - trailer < block) return std::nullopt;
  info.end = end;
  info.start = end - trailer - block;
  info.name = std::string_view(reinterpret_cast<const char*>(e - trailer), name_length);
  return info;
}

// Callers do this only after a hit, so a failed lookup leaves the previous entry's values in
// place.
void MakeCurrent(const EntryInfo& info) {
  CurrentPackEntrySize = info.size;
  CurrentPackEntryStoredSize = info.stored_size;
  CurrentPackEntryCrc = info.crc;
}

// Walks the entries from the last to the first; `visit` returns true to stop.
template <typename Visit>
std::optional<EntryInfo> WalkEntries(PackedResourceStore store, Visit visit) {
  std::size_t end = store.size();
  while (auto info = EntryEndingAt(store, end)) {
    if (visit(*info)) return info;
    // An entry's start is the end of the one before it. The trailer makes each step move down, so
    // the loop terminates, and bytes that form no whole entry end it early.
    end = info->start;
  }
  return std::nullopt;
}

// One character of an entry name as NormalisePackEntryName writes it.
char NormalisedNameCharacter(char c) {
  // One character always gives one character, which lets FindEntry compare lengths before
  // contents. Only ASCII capitals change: 'A' (65) becomes 'a' (97), and other bytes pass through.
  if (c == '/') return '\\';
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Compares address and length, not contents, so a copy of the same bytes is walked like any other
// store.
bool IsProgramStore(PackedResourceStore store) {
  return store.data() == veltrano_resource_store_begin &&
         store.size() == static_cast<std::size_t>(veltrano_resource_store_end - veltrano_resource_store_begin);
}

// The program's own store never changes: its names are indexed on first use
// (the start-up looks up some three hundred entries, on several threads). As
// the walk does, the entry nearest the store's end wins a name.
const std::unordered_map<std::string, EntryInfo>& ProgramStoreNames() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it. The map's name views stay valid because the linked-in array lives as long as the
  // program.
  static const std::unordered_map<std::string, EntryInfo> names = [] {
    std::unordered_map<std::string, EntryInfo> index;
    WalkEntries(ProgramResourceStore(), [&](const EntryInfo& info) {
      // try_emplace leaves an existing key alone, so the first entry met in the backward walk
      // keeps the name.
      if (!info.name.empty()) index.try_emplace(NormalisePackEntryName(info.name), info);
      return false;
    });
    return index;
  }();
  return names;
}

// Any other store (a file read in, a test's) is walked, comparing the stored
// names in place.
std::optional<EntryInfo> FindEntry(PackedResourceStore store, std::string_view name) {
  const std::string wanted = NormalisePackEntryName(name);
  if (IsProgramStore(store)) {
    const auto& names = ProgramStoreNames();
    const auto found = names.find(wanted);
    if (found == names.end()) return std::nullopt;
    return found->second;
  }
  return WalkEntries(store, [&](const EntryInfo& info) {
    // Unnamed entries are skipped here as in the index, so an empty name finds nothing. Equal
    // lengths also keep the indexing below in range.
    if (info.name.empty() || info.name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (NormalisedNameCharacter(info.name[i]) != wanted[i]) return false;
    }
    return true;
  });
}

// Returns the number of bytes written to out, or 0 on failure. Filling out before the stream ends
// counts as success, which allows reading just the beginning of a block.
std::size_t InflateZlib(std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) {
  // Zeroed allocator fields make zlib use its own default allocation.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(payload.data());
  stream.avail_in = static_cast<uInt>(payload.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // Truncated input ends the loop too: with nothing left to read, inflate reports Z_BUF_ERROR and
  // the result is 0.
  int result = Z_OK;
  while (result == Z_OK && stream.avail_out > 0) result = inflate(&stream, Z_NO_FLUSH);
  std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  // Either the stream ended, or the destination is full.
  if (result == Z_STREAM_END || (result == Z_OK && stream.avail_out == 0)) return produced;
  return 0;
}

void* LzmaAlloc(void*, size_t size) { return std::malloc(size); }
void LzmaFree(void*, void* address) { std::free(address); }

// The payload begins with the LZMA properties, and the compressed data follows. LzmaDecode takes
// both sizes as capacities and overwrites them with the amounts used.
std::size_t DecodeLzma(std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) {
  if (payload.size() < pack::kLzmaPropertiesSize) return 0;
  ISzAlloc alloc = {LzmaAlloc, LzmaFree};
  SizeT out_size = out.size();
  SizeT in_size = payload.size() - pack::kLzmaPropertiesSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SRes result = LzmaDecode(out.data(), &out_size, payload.data() + pack::kLzmaPropertiesSize,
                           &in_size, payload.data(), pack::kLzmaPropertiesSize, LZMA_FINISH_ANY,
                           &status, &alloc);
  if (result != SZ_OK) return 0;
  // LZMA_FINISH_ANY lets decoding stop at the output limit, so SZ_OK alone does not show that
  // enough was produced. Either an end marker or a full destination is required.
  if (status == LZMA_STATUS_FINISHED_WITH_MARK || out_size == out.size()) return out_size;
  return 0;
}

}  // namespace

PackedResourceStore ProgramResourceStore() {
  return PackedResourceStore(veltrano_resource_store_begin,
                             static_cast<std::size_t>(veltrano_resource_store_end -
                                                      veltrano_resource_store_begin));
}

// Entries are not examined here; content without a valid trailer at its end simply reads as a
// store with no entries.
std::optional<std::vector<std::uint8_t>> LoadPackedStoreFile(const std::filesystem::path& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::string NormalisePackEntryName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = NormalisedNameCharacter(c);
  return out;
}

// Passing the returned start back in as end steps to the preceding entry, beginning with
// store.size().
std::optional<std::size_t> PackEntryStart(PackedResourceStore store, std::size_t end) {
  auto info = EntryEndingAt(store, end);
  if (!info) return std::nullopt;
  return info->start;
}

std::int32_t CountPackEntries(PackedResourceStore store) {
  std::int32_t count = 0;
  WalkEntries(store, [&](const EntryInfo&) {
    ++count;
    return false;
  });
  return count;
}

// Indexes are 1-based and count from the store's end: with entries a, b, c in that order, 1 gives
// c, 3 gives a and 4 gives an empty string. Letter case is kept, and unnamed entries take up an
// index.
std::string PackEntryNameByIndex(PackedResourceStore store, std::int32_t index) {
  if (index < 1) return {};
  std::int32_t position = 0;
  auto info = WalkEntries(store, [&](const EntryInfo&) { return ++position == index; });
  if (!info) return {};
  MakeCurrent(*info);
  std::string name(info->name);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::optional<std::size_t> FindPackEntry(PackedResourceStore store, std::string_view name) {
  auto info = FindEntry(store, name);
  if (!info) return std::nullopt;
  MakeCurrent(*info);
  return info->start;
}

// 0 means either no such entry or an entry of size zero.
std::int32_t PackEntrySize(PackedResourceStore store, std::string_view name) {
  auto info = FindEntry(store, name);
  if (!info) return 0;
  MakeCurrent(*info);
  return static_cast<std::int32_t>(info->size);
}

namespace {

// An entry's bytes as stored (packed or not), unpacked and checked against
// its recorded size and CRC-32.
std::optional<std::vector<std::uint8_t>> UnpackEntryBytes(std::span<const std::uint8_t> block, std::uint32_t size,
                                                          std::uint32_t crc, bool packed) {
  // Checked before the vector is sized, so a recorded size above 67,108,864 bytes allocates
  // nothing.
  if (size == 0 || size > kMaxEntryBytes) return std::nullopt;
  // A packed block names its size again: a trailer that disagrees is damaged,
  // and nothing is allocated for it.
  if (packed && (block.size() < pack::kPackHeaderSize || pack::ReadU32(block.data() + 4) != size)) {
    return std::nullopt;
  }
  if (!packed && block.size() != size) return std::nullopt;
  std::vector<std::uint8_t> data(size);
  if (!packed) {
    std::memcpy(data.data(), block.data(), size);
  } else if (UnpackBlock(block, data) != size) {
    return std::nullopt;
  }
  // The checksum covers the unpacked bytes, so it also catches a block that decodes to the right
  // length with wrong contents.
  if (pack::Crc32(data) != crc) return std::nullopt;
  return data;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> LoadPackEntry(PackedResourceStore store,
                                                       std::string_view name) {
  auto info = FindEntry(store, name);
  if (!info || info->size == 0 || info->size > kMaxEntryBytes) return std::nullopt;
  MakeCurrent(*info);
  // EntryEndingAt has already shown that the block lies inside the store, which subspan relies on.
  auto block = store.subspan(info->start, info->stored_size != 0 ? info->stored_size : info->size);
  return UnpackEntryBytes(block, info->size, info->crc, info->stored_size != 0);
}

// Copies the block without decoding it, so UnpackStoredEntry can do that work later without the
// store. Size, CRC and the packed flag travel along because the trailer is not copied.
std::optional<StoredPackEntry> CopyStoredPackEntry(PackedResourceStore store, std::string_view name) {
  auto info = FindEntry(store, name);
  if (!info || info->size == 0 || info->size > kMaxEntryBytes) return std::nullopt;
  MakeCurrent(*info);
  auto block = store.subspan(info->start, info->stored_size != 0 ? info->stored_size : info->size);
  StoredPackEntry entry;
  entry.bytes.assign(block.begin(), block.end());
  entry.size = info->size;
  entry.crc = info->crc;
  entry.packed = info->stored_size != 0;
  return entry;
}

std::optional<std::vector<std::uint8_t>> UnpackStoredEntry(const StoredPackEntry& entry) {
  return UnpackEntryBytes(entry.bytes, entry.size, entry.crc, entry.packed);
}

bool ExtractPackEntryToFile(PackedResourceStore store, std::string_view name,
                            const std::filesystem::path& file) {
  auto data = LoadPackEntry(store, name);
  // Leaving here means a missing, empty or damaged entry never touches the target file.
  if (!data) return false;
  return WriteFileAtomically(
      file, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

std::size_t UnpackBlock(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination) {
  if (packed.size() < pack::kPackHeaderSize) return 0;
  std::uint32_t size = pack::ReadU32(packed.data() + 4);
  std::uint32_t payload_size = pack::ReadU32(packed.data() + 8);
  // The header check above keeps this subtraction from wrapping. Bytes after the payload are
  // tolerated and ignored.
  if (payload_size > packed.size() - pack::kPackHeaderSize) return 0;
  auto payload = packed.subspan(pack::kPackHeaderSize, payload_size);
  // A short destination receives the beginning of the data: a 1000-byte block unpacked into 100
  // bytes returns 100. UnpackEntryBytes passes the full size and so demands the whole.
  auto out = destination.first(std::min<std::size_t>(size, destination.size()));
  if (out.empty()) return 0;
  if (std::equal(pack::kTagZlib.begin(), pack::kTagZlib.end(), packed.begin())) {
    return InflateZlib(payload, out);
  }
  if (std::equal(pack::kTagLzma.begin(), pack::kTagLzma.end(), packed.begin())) {
    return DecodeLzma(payload, out);
  }
  return 0;
}

}  // namespace core
