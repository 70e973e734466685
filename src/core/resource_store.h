#pragma once
// The packed resource store: icons, images, the spelling dictionary, the
// forename list, the translation table, the statement banks, the predefined
// layouts and the version stamp, packed at build time from resources/ by
// tools/packres and linked into the program (see core/pack_format.h for the
// layout). The store is read in place, backwards from its end; entries are
// found by name, without regard to case and with "/" and "\" equal.
//
// Every reader takes the store as a byte span from its first byte to its end;
// a store kept as a file of its own is read into memory first
// (LoadPackedStoreFile). Positions are offsets into that span.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using PackedResourceStore = std::span<const std::uint8_t>;

// The store linked into the program.
PackedResourceStore ProgramResourceStore();

// The bytes of a store kept as a file; nullopt when the file cannot be read.
std::optional<std::vector<std::uint8_t>> LoadPackedStoreFile(const std::filesystem::path& path);

// The entry found last on this thread (set by PackEntryNameByIndex and FindPackEntry).
inline thread_local std::uint32_t CurrentPackEntrySize = 0;
inline thread_local std::uint32_t CurrentPackEntryStoredSize = 0;
inline thread_local std::uint32_t CurrentPackEntryCrc = 0;

// A name as entries are compared: "/" turned into "\", ASCII letters lower-cased.
std::string NormalisePackEntryName(std::string_view name);

// The start of the entry that ends at `end`; nullopt when no whole entry with
// a trailer magic ends there.
std::optional<std::size_t> PackEntryStart(PackedResourceStore store, std::size_t end);

// The number of entries, the sentinel included.
std::int32_t CountPackEntries(PackedResourceStore store);

// The name of the index-th entry counted from the end (1 = the last), with "/"
// turned into "\"; the empty text when the index lies beyond the first entry
// or the entry has no name.
std::string PackEntryNameByIndex(PackedResourceStore store, std::int32_t index);

// The start of the last entry with the given name; nullopt when there is none.
std::optional<std::size_t> FindPackEntry(PackedResourceStore store, std::string_view name);

// The uncompressed size of the named entry, 0 when it is absent.
std::int32_t PackEntrySize(PackedResourceStore store, std::string_view name);

// The named entry's bytes, unpacked when packed. nullopt when the entry is
// absent, empty or larger than 64 MB, or when its bytes do not unpack to its
// recorded size and CRC-32 (a damaged entry is never handed out as data).
std::optional<std::vector<std::uint8_t>> LoadPackEntry(PackedResourceStore store,
                                                       std::string_view name);

// A named entry's bytes as stored, copied out of the store, so that they can
// be unpacked later on any thread whatever becomes of the store.
struct StoredPackEntry {
  std::vector<std::uint8_t> bytes;
  std::uint32_t size = 0;  // unpacked
  std::uint32_t crc = 0;
  bool packed = false;
};
// nullopt when the entry is absent, empty or larger than 64 MB.
std::optional<StoredPackEntry> CopyStoredPackEntry(PackedResourceStore store, std::string_view name);
// Its bytes as LoadPackEntry gives them: nullopt when they are damaged.
std::optional<std::vector<std::uint8_t>> UnpackStoredEntry(const StoredPackEntry& entry);

// Writes the named entry's bytes to a new file at `file`; false when the entry
// is absent or damaged or the file cannot be written.
bool ExtractPackEntryToFile(PackedResourceStore store, std::string_view name,
                            const std::filesystem::path& file);

// Unpacks a block that begins with a pack header into `destination`, at most
// the header's uncompressed size and at most the destination's size. Gives the
// number of bytes produced; 0 for an unknown tag, a header whose sizes do not
// fit the block, or a failed decompression. Safe on blocks from outside files.
std::size_t UnpackBlock(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination);

}  // namespace core
