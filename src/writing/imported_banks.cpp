/*
 * Turns binary bank files into bank text files, and deletes the bank files of a folder. For an
 * import, ImportStatementBankFolder walks the folder and gives each file's bytes to
 * ConvertImportedBankFile, which has them checked and split by ReadImportedBankFile and each
 * record worded by ImportedBankLine. A nullopt or an empty name on this path makes the loop go on
 * to the next file, so one unusable file does not end the import. No state is kept between calls.
 */
#include "writing/imported_banks.h"

#include <algorithm>
#include <system_error>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/pack_format.h"
#include "core/resource_store.h"
#include "core/unicode_text.h"
#include "writing/placeholders.h"

namespace writing {

namespace {

namespace fs = std::filesystem;

// A ".ers" file larger than this is not read.
constexpr std::uintmax_t kMaxImportedBankFile = 64u << 20;
// A record's fixed bytes before its text.
constexpr std::size_t kRecordHeader = 14;
constexpr auto kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// A little-endian uint32 at `offset`, when four bytes are there.
std::optional<std::uint32_t> U32At(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  // The subtraction is made only once the offset is known to lie within the bytes, so it cannot
  // wrap. With 10 bytes and offset 7, 3 are left and the answer is nullopt.
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return core::pack::ReadU32(bytes.data() + offset);
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(core::AsciiLower(static_cast<unsigned char>(c)));
  return out;
}

// A leading numbering such as "A1 " or "1) ": the first three characters are
// dropped when the second is a digit, or when a digit and ")" or "." stand
// before a space.
std::string WithoutNumbering(const std::string& text) {
  // Counts in code points: cutting three bytes could split a character of several bytes.
  const std::u32string chars = core::ToUtf32(text);
  if (chars.size() < 3) return text;
  // Looks at the second character alone, so "B2 Reads well" becomes "Reads well"; "1) Reads well"
  // is caught by the second test.
  const bool lettered = IsDigit(chars[1]);
  const bool numbered = IsDigit(chars[0]) && (chars[1] == U')' || chars[1] == U'.') && chars[2] == U' ';
  if (!lettered && !numbered) return text;
  return core::FromUtf32(std::u32string_view(chars).substr(3));
}

}  // namespace

std::optional<std::vector<ImportedBankRecord>> ReadImportedBankFile(std::span<const std::uint8_t> file) {
  const auto skipped = U32At(file, 4);
  if (!skipped) return std::nullopt;
  // Widened to 64 bits so that the additions below cannot wrap for a length near the top of 32
  // bits.
  const std::uint64_t base = static_cast<std::uint64_t>(*skipped);
  const auto dataSize = U32At(file, base + 12);
  const auto packed = U32At(file, base + 16);
  if (!dataSize || !packed || *dataSize == 0 || *dataSize > kMaxImportedBankData) return std::nullopt;
  // With a skipped length of 100, the sizes are read at 112 and 116 and the data start at 124. A
  // start exactly at the file's end passes here, but the empty rest is refused in either branch
  // below.
  const std::uint64_t start = base + 24;
  if (start > file.size()) return std::nullopt;
  const std::span<const std::uint8_t> rest = file.subspan(static_cast<std::size_t>(start));

  // Declared outside the branch because data is only a view: after unpacking it points into this
  // vector until the last record is read.
  std::vector<std::uint8_t> unpacked;
  std::span<const std::uint8_t> data;
  if (*packed != 0) {
    // The block's own header must announce no more than the data size, and
    // the block must unpack to exactly what it announces.
    const auto announced = U32At(rest, 4);
    if (!announced || *announced == 0 || *announced > *dataSize) return std::nullopt;
    // The check above keeps this allocation within kMaxImportedBankData, whatever the block
    // announces.
    unpacked.resize(*announced);
    if (core::UnpackBlock(rest, unpacked) != unpacked.size()) return std::nullopt;
    data = unpacked;
  } else {
    if (*dataSize > rest.size()) return std::nullopt;
    data = rest.first(*dataSize);
  }

  const auto count = U32At(data, 0);
  if (!count || *count == 0) return std::nullopt;
  // Every record takes at least its header and the zero byte.
  if (*count > (data.size() - 4) / (kRecordHeader + 1)) return std::nullopt;
  std::vector<ImportedBankRecord> records;
  // The count is bounded by now, so the reservation is too: 64 data bytes allow at most (64 - 4) /
  // 15 = 4 records.
  records.reserve(*count);
  std::size_t pos = 4;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // Needed for each record, as the texts differ in length. pos is never beyond the data's end,
    // so the subtraction cannot wrap.
    if (data.size() - pos < kRecordHeader + 1) return std::nullopt;
    const std::uint8_t kind = data[pos + 1];
    const std::uint8_t flag = data[pos + 13];
    const std::size_t textStart = pos + kRecordHeader;
    // Starts after the header, whose own bytes may be zero. For a first record at 4 holding
    // "Good", the text starts at 18, the zero byte is at 22 and the next record begins at 23.
    const auto zero = std::find(data.begin() + static_cast<std::ptrdiff_t>(textStart), data.end(), std::uint8_t{0});
    if (zero == data.end()) return std::nullopt;
    const auto textEnd = static_cast<std::size_t>(zero - data.begin());
    ImportedBankRecord record;
    record.statement = flag == 0;
    record.kind = kind;
    record.text = core::SanitiseUtf8(
        std::string_view(reinterpret_cast<const char*>(data.data()) + textStart, textEnd - textStart));
    records.push_back(std::move(record));
    pos = textEnd + 1;
  }
  return records;
}

std::string ImportedBankLine(const ImportedBankRecord& record) {
  std::string text = DecodeImportedPlaceholders(record.text);
  if (record.statement) {
    // Comes before the pronoun test, so that a pronoun behind a number is at the start when looked
    // for: "A1 [he/she] tries" becomes "[He/She] tries".
    text = WithoutNumbering(text);
    if (text.starts_with("[he/she]")) text.replace(0, 8, "[He/She]");
    else if (text.starts_with("[his/her]")) text.replace(0, 9, "[His/Her]");
    return "S\t" + text;
  }
  // Only one leading mark is dropped, and then everything from the first bar on: "*Level 3|x"
  // becomes "Level 3".
  if (!text.empty() && (text[0] == '!' || text[0] == '*' || text[0] == '~')) text.erase(0, 1);
  if (const std::size_t bar = text.find('|'); bar != std::string::npos) text.erase(bar);
  const char code = record.kind == 0 ? 'T' : record.kind == 1 ? 'L' : 'H';
  return std::string{code, '\t'} + text;
}

std::optional<std::string> ConvertImportedBankFile(std::span<const std::uint8_t> file) {
  const auto records = ReadImportedBankFile(file);
  if (!records) return std::nullopt;
  // The mark tells the bank reader the text is UTF-8 (unmarked banks are
  // read as Windows-1252).
  std::string text = "\xEF\xBB\xBF";
  for (const auto& record : *records) {
    text += ImportedBankLine(record);
    text += "\r\n";
  }
  return text;
}

std::string ImportedBankFileName(std::string_view ersFileName, std::string_view sourceWord) {
  // A name of four characters or fewer would leave nothing before the extension. Separators are
  // refused in both parts so that the output stays directly in the statements folder.
  if (ersFileName.size() <= 4 || ersFileName.find_first_of("/\\:") != std::string_view::npos ||
      sourceWord.find_first_of("/\\:") != std::string_view::npos)
    return {};
  return std::string(ersFileName.substr(0, ersFileName.size() - 4)) + " _" + std::string(sourceWord) + "-.txt";
}

fs::path StatementBankImportFolder(std::string_view sourceWord) {
  std::error_code ec;
#ifdef _WIN32
  const fs::path override(L"c:\\override\\user subjects");
  if (fs::is_directory(override, ec)) return override;
#endif
  const fs::path documents = core::GetDocumentsFolder();
  // Without this test an empty folder would give a path relative to the working directory.
  if (documents.empty()) return {};
  const fs::path folder = documents / std::string(sourceWord) / "user subjects";
  return fs::is_directory(folder, ec) ? folder : fs::path();
}

StatementBankImport ImportStatementBankFolder(const fs::path& chosen, std::string_view sourceWord,
                                              const fs::path& statementsFolder) {
  StatementBankImport result;
  std::error_code ec;
  result.folder = chosen;
  if (fs::is_directory(chosen / "user subjects", ec)) result.folder = chosen / "user subjects";
  if (!fs::is_directory(result.folder, ec) || statementsFolder.empty()) return result;
  for (const auto& entry : fs::directory_iterator(result.folder, ec)) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError) || fileError) continue;
    const std::string name = entry.path().filename().string();
    if (LowerAscii(entry.path().extension().string()) != ".ers") continue;
    // Checked before reading, so an oversized file is never loaded into memory.
    const std::uintmax_t size = entry.file_size(fileError);
    if (fileError || size == 0 || size > kMaxImportedBankFile) continue;
    const std::string output = ImportedBankFileName(name, sourceWord);
    if (output.empty()) continue;
    const auto bytes = core::ReadWholeFile(entry.path());
    if (!bytes) continue;
    const auto text = ConvertImportedBankFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!text) continue;
    if (core::WriteFileAtomically(statementsFolder / output, *text, kOwnerOnly)) ++result.converted;
  }
  return result;
}

std::int32_t DeleteCustomStatementBanks(const fs::path& statementsFolder) {
  std::int32_t deleted = 0;
  std::error_code ec;
  if (statementsFolder.empty()) return 0;
  // Collected first and removed afterwards, since it is unspecified whether a directory walk
  // notices files deleted while it runs.
  std::vector<fs::path> banks;
  for (const auto& entry : fs::directory_iterator(statementsFolder, ec)) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError) || fileError) continue;
    const std::string name = LowerAscii(entry.path().filename().string());
    // The favourites kept for a later upload are not a bank.
    if (!name.ends_with(".txt") || name == "favourites.txt") continue;
    banks.push_back(entry.path());
  }
  for (const auto& bank : banks) {
    std::error_code removeError;
    // Windows refuses to remove a read-only file, so write permission is added first. A failure
    // here is not acted on; the removal itself decides the count.
    fs::permissions(bank, fs::perms::owner_write, fs::perm_options::add, removeError);
    if (fs::remove(bank, removeError)) ++deleted;
  }
  return deleted;
}

}  // namespace writing
