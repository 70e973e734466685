#pragma once
// Statement banks of other report products: their ".ers" bank files are read
// and converted into bank text files of the teacher's statements folder
// ("<name> _<product>-.txt"), and the teacher's own bank files can all be
// deleted. The ".ers" files come from outside: every offset and size is
// checked against the file, the unpacked size is capped, and a file that
// does not fit its own sizes is passed over, never read beyond its end.
//
// ".ers" layout (little-endian): bytes 4-7 L, the length of a part passed
// over; at 12 + L the data size U (0: nothing in the file), at 16 + L P (not
// 0: the data are packed), and from 24 + L either a packed block (12-byte
// pack header "ZIP!" or "LZMA", unpacked size, packed size; the stream) or
// the U data bytes. The data: uint32 N, then N records, each: byte 1 the
// kind of a folder entry (0 topic, 1 level, else heading), byte 13 the
// statement flag (0 a statement, else a folder entry), from byte 14 the
// text's UTF-8 bytes ended by a zero byte; the next record follows it.
//
// Window thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace writing {

// The largest data size (U) a ".ers" file may announce.
inline constexpr std::uint32_t kMaxImportedBankData = 16u << 20;

struct ImportedBankRecord {
  bool statement = false;  // else a folder entry
  std::uint8_t kind = 0;   // folder entries: 0 topic, 1 level, other values heading
  std::string text;        // UTF-8 as stored (escape codes not yet decoded)
};

// The records of a ".ers" file; nullopt when it holds nothing (U or N 0) or
// does not fit its own sizes.
std::optional<std::vector<ImportedBankRecord>> ReadImportedBankFile(std::span<const std::uint8_t> file);

// One record as a bank line without its line end ("S\t...", "T\t...",
// "L\t..." or "H\t..."), the other products' placeholder codes turned into
// placeholders (DecodeImportedPlaceholders).
std::string ImportedBankLine(const ImportedBankRecord& record);

// The bank text of a ".ers" file: a UTF-8 byte-order mark, then one line per
// record, each ended by CR LF; nullopt when the file is passed over.
std::optional<std::string> ConvertImportedBankFile(std::span<const std::uint8_t> file);

// The bank file a ".ers" file becomes: its name less the extension, " _",
// the product's name and "-.txt" ("Science.ers" from Haldrune gives
// "Science _Haldrune-.txt"). Empty when the name is not a plain file name.
std::string ImportedBankFileName(std::string_view ersFileName, std::string_view sourceWord);

// The folder an import reads without asking: the fixed override folder where
// this system can have it and it exists, else the product's "user subjects"
// folder under Documents when it exists; empty when the user must choose.
std::filesystem::path StatementBankImportFolder(std::string_view sourceWord);

struct StatementBankImport {
  std::int32_t converted = 0;     // bank files written
  std::filesystem::path folder;   // the folder read
};

// Converts every ".ers" file (extension in any case) of the folder, or of its
// "user subjects" sub-folder when it has one, into the statements folder.
StatementBankImport ImportStatementBankFolder(const std::filesystem::path& folder, std::string_view sourceWord,
                                              const std::filesystem::path& statementsFolder);

// Deletes every ".txt" file of the statements folder (read-only ones too);
// the number deleted.
std::int32_t DeleteCustomStatementBanks(const std::filesystem::path& statementsFolder);

}  // namespace writing
