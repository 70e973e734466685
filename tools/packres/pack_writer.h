#pragma once
// Making a packed resource store (see core/pack_format.h for its layout). Used
// by the packer program at build time and by the tests; the running program
// only reads stores (core/resource_store.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace packres {

// A whole packed block (12-byte header and payload) made with one method;
// nullopt when the method fails or the block would exceed `capacity` bytes.
std::optional<std::vector<std::uint8_t>> PackBlockZlib(std::span<const std::uint8_t> source,
                                                       int level, std::size_t capacity);
std::optional<std::vector<std::uint8_t>> PackBlockLzma(std::span<const std::uint8_t> source,
                                                       int level, std::size_t capacity);

// Compresses `source` with zlib and with LZMA at `level` (clamped to 0..9) and
// keeps the smaller block (the other one when a method fails). A capacity of 0
// means size + size / 100 + 512 bytes. Gives the block's size with the block
// in `destination` when it is smaller than the source; otherwise 0 (the entry
// is then stored raw) and `destination` is emptied.
std::size_t PackBlock(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& destination,
                      int level, std::size_t capacity = 0);

// Appends an entry trailer: the name's bytes, its length byte, the three
// sizes, the CRC-32 and the magic.
void WritePackEntryTrailer(std::vector<std::uint8_t>& out, std::string_view name,
                           std::uint32_t uncompressed_size, std::uint32_t stored_size,
                           std::uint32_t crc);

// Appends the sentinel that starts every store.
void BeginPackStore(std::vector<std::uint8_t>& out);

// Appends one entry: the packed block (or the raw bytes when packing saves
// less than an eighth of them) and its trailer. False, with `error` set, when the name
// is longer than 255 bytes or the data larger than 4 GiB.
bool AppendPackEntry(std::vector<std::uint8_t>& out, std::string_view name,
                     std::span<const std::uint8_t> data, int level, std::string* error = nullptr);

// A whole store made from every file below the folders (names are the paths
// relative to their folder, with "\" between folders; files and folders whose
// names begin with "." are left out), in name order, followed by the entry
// "Version" holding the 4-byte `version_stamp` when one is given. nullopt,
// with `error` set, when a file cannot be read, an entry cannot be made or
// two folders hold a file of the same name.
std::optional<std::vector<std::uint8_t>> PackFolders(std::span<const std::filesystem::path> folders,
                                                     std::optional<std::uint32_t> version_stamp,
                                                     int level, std::string* error = nullptr);
std::optional<std::vector<std::uint8_t>> PackFolder(const std::filesystem::path& folder,
                                                    std::optional<std::uint32_t> version_stamp,
                                                    int level, std::string* error = nullptr);

}  // namespace packres
