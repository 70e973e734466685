// TrueType fonts for the PDF writer: the reading of a font file's tables
// (every read bounds-checked), and the default system font source, which
// finds a family's TrueType file in the usual font folders.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// Bounds-checked big-endian reads from a span; reads outside give nullopt.
struct FontBytes {
  // A view only: the bytes must outlive it and must not be reallocated while it is in use.
  std::span<const std::uint8_t> bytes;

  // Compares with the space left instead of adding offset and count, which could overflow. With 10
  // bytes, offset 8 and count 4 fail because only 2 are left.
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= bytes.size() && count <= bytes.size() - offset;
  }
  std::optional<std::uint16_t> U16(std::size_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
  }
  // Reinterprets the 16 bits as two's complement, so 0xFFFE reads as -2.
  std::optional<std::int16_t> S16(std::size_t offset) const {
    const auto value = U16(offset);
    if (!value) return std::nullopt;
    return static_cast<std::int16_t>(*value);
  }
  std::optional<std::uint32_t> U32(std::size_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return ReadBigEndian32(bytes.data() + offset);
  }
};

// A table's place, counted from the start of the bytes it was found in. Tables from
// PdfReadFontTable lie wholly inside the file, and later code relies on this when it dereferences
// reads without testing them.
struct FontTable {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The table with the four-letter tag from the table directory.
std::optional<FontTable> PdfReadFontTable(const FontBytes& font, const char* tag) {
  const auto count = font.U16(4);
  // A directory that runs past the end of the file is no font's.
  if (!count || !font.Has(12, 16 * static_cast<std::size_t>(*count))) return std::nullopt;
  // Each 16-byte record holds the tag at 0, the offset at 8 and the length at 12. The check above
  // covers all records, so these reads cannot come back empty. The first record with the tag
  // decides.
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::memcmp(font.bytes.data() + record, tag, 4) != 0) continue;
    const std::uint32_t offset = *font.U32(record + 8);
    const std::uint32_t length = *font.U32(record + 12);
    if (!font.Has(offset, length)) return std::nullopt;
    return FontTable{offset, length};
  }
  return std::nullopt;
}

// A name record's text: 8-bit for platform 1, big-endian 16-bit for platform 3.
std::optional<std::string> PdfReadFontTable2(const FontBytes& font, const FontTable& name,
                                             std::uint16_t platform, std::uint16_t encoding,
                                             std::uint16_t language, std::uint16_t nameId) {
  // Narrowed to the name table, so offsets below count from its start and no read can leave it.
  const FontBytes table{font.bytes.subspan(name.offset, name.length)};
  const auto count = table.U16(2);
  const auto stringOffset = table.U16(4);
  if (!count || !stringOffset) return std::nullopt;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t record = 6 + 12 * i;
    // The stated count may exceed what the table holds; the search then ends at the last complete
    // record.
    if (!table.Has(record, 12)) break;
    if (*table.U16(record) != platform || *table.U16(record + 2) != encoding ||
        *table.U16(record + 4) != language || *table.U16(record + 6) != nameId) {
      continue;
    }
    const std::size_t length = *table.U16(record + 8);
    // Text positions are relative to the string storage, whose own offset stands in the table
    // header.
    const std::size_t start = static_cast<std::size_t>(*stringOffset) + *table.U16(record + 10);
    if (!table.Has(start, length)) return std::nullopt;
    const auto text = table.bytes.subspan(start, length);
    if (platform == 1) return std::string(text.begin(), text.end());
    std::u16string wide;
    // Joins byte pairs, high byte first: 0x00 0x41 gives "A". An odd last byte is dropped.
    for (std::size_t j = 0; j + 1 < length; j += 2) {
      wide += static_cast<char16_t>((text[j] << 8) | text[j + 1]);
    }
    return Utf16ToUtf8(wide);
  }
  return std::nullopt;
}

// Tries the Macintosh Roman English record first and then the Windows Unicode one in US English
// (0x409). A font with names in other languages only gives nullopt.
std::optional<std::string> ReadNameText(const FontBytes& font, const FontTable& name,
                                        std::uint16_t nameId) {
  if (auto text = PdfReadFontTable2(font, name, 1, 0, 0, nameId)) return text;
  return PdfReadFontTable2(font, name, 3, 1, 0x409, nameId);
}

bool PdfReadTrueTypeHead(const FontBytes& font, const FontTable& head, PdfFontRecord& record) {
  // 54 bytes is the full head table, so every fixed offset read below lies inside it.
  if (head.length < 54) return false;
  const std::size_t h = head.offset;
  record.indexToLocFormat = *font.S16(h + 50);
  record.unitsPerEm = *font.U16(h + 18);
  // Keeps to the range the TrueType format allows, which also rules out a division by zero in the
  // scale.
  if (record.unitsPerEm < 16 || record.unitsPerEm > 16384) return false;
  record.scale = 1000.0f / static_cast<float>(record.unitsPerEm);
  // The four box corners are signed and converted to 1000 units per em: -200 in a font of 2048
  // units becomes -98.
  for (std::size_t i = 0; i < 4; ++i) {
    record.bbox[i] = PdfScaleMetric(record.unitsPerEm, *font.S16(h + 36 + 2 * i));
  }
  // Any offset format other than 0 (short) or 1 (long) is undefined, so the font is refused.
  return record.indexToLocFormat == 0 || record.indexToLocFormat == 1;
}

// Needs glyphCount, horizontalMetrics and unitsPerEm already set, and sizes the glyph list that
// MapCode later fills. The length check covers every four-byte metric read in the loop.
bool PdfReadGlyphWidths(const FontBytes& font, const FontTable& hmtx, PdfFontRecord& record) {
  if (record.horizontalMetrics < 1 || record.horizontalMetrics > record.glyphCount ||
      hmtx.length < 4 * static_cast<std::size_t>(record.horizontalMetrics)) {
    return false;
  }
  record.glyphs.assign(static_cast<std::size_t>(record.glyphCount), PdfGlyphRecord{});
  std::int32_t advance = 0;
  for (std::int32_t g = 0; g < record.glyphCount; ++g) {
    // Glyphs beyond the last metric repeat its advance, as monospaced fonts use to save space:
    // with 3 metrics and 5 glyphs, glyphs 3 and 4 take the advance of glyph 2.
    if (g < record.horizontalMetrics) advance = *font.U16(hmtx.offset + 4 * g);
    record.glyphs[g].advance = advance;
    // advance stays in font units while width is in thousandths of an em: 1229 of 2048 becomes
    // 600.
    record.glyphs[g].width = advance > 0 ? PdfScaleMetric(record.unitsPerEm, advance) : 0;
  }
  return true;
}

// Records a mapping in both directions, code to glyph and glyph to its codes. Glyph 0 means
// "missing" and is never stored, which lets 0 in glyphMap stand for an unmapped code. Glyph
// numbers past glyphCount are dropped, as they would index outside the glyph list.
void MapCode(PdfFontRecord& record, std::uint32_t code, std::uint32_t glyph) {
  if (code > 0xFFFE || glyph == 0 || glyph >= static_cast<std::uint32_t>(record.glyphCount)) {
    return;
  }
  // The first glyph given for a code stays, so no code is listed twice.
  if (record.glyphMap[code] != 0) return;
  record.glyphMap[code] = static_cast<std::uint16_t>(glyph);
  record.glyphs[glyph].codes.push_back(static_cast<std::uint16_t>(code));
}

// Format 0: 256 glyph numbers, one per code.
void PdfMapGlyphIndexes(const FontBytes& font, std::size_t subtable, PdfFontRecord& record) {
  // The glyph numbers follow a six-byte subtable header.
  if (!font.Has(subtable + 6, 256)) return;
  for (std::uint32_t code = 0; code < 256; ++code) {
    MapCode(record, code, font.bytes[subtable + 6 + code]);
  }
}

// Format 4: segments of codes mapped through a delta or the glyph index array.
void PdfMapCmapSegments(const FontBytes& font, std::size_t subtable, std::size_t tableEnd,
                        PdfFontRecord& record) {
  const auto segCountX2 = font.U16(subtable + 6);
  if (!segCountX2 || *segCountX2 < 2) return;
  const std::size_t segments = *segCountX2 / 2;
  // Four arrays of equal size follow the header, with two padding bytes after the first. For
  // segCountX2 = 8 they begin at 14, 24, 32 and 40 from the subtable's start.
  const std::size_t ends = subtable + 14;
  const std::size_t starts = ends + *segCountX2 + 2;
  const std::size_t deltas = starts + *segCountX2;
  const std::size_t rangeOffsets = deltas + *segCountX2;
  // rangeOffsets is the last of the four arrays, so this one test covers every read at the top of
  // the loop.
  if (rangeOffsets + *segCountX2 > tableEnd) return;
  // Starting at -1 lets the first segment begin at code 0; the signed type is needed for that
  // comparison.
  std::int64_t previousEnd = -1;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::uint32_t end = *font.U16(ends + 2 * i);
    const std::uint32_t start = *font.U16(starts + 2 * i);
    const std::uint16_t delta = *font.U16(deltas + 2 * i);
    const std::uint16_t rangeOffset = *font.U16(rangeOffsets + 2 * i);
    // Segments are sorted and apart; a table that breaks this is not read on,
    // which also bounds the work to one pass over the codes.
    if (start > end || static_cast<std::int64_t>(start) <= previousEnd) return;
    previousEnd = end;
    // 0xFFFF belongs to the segment that closes the table and stands for no character.
    for (std::uint32_t code = start; code <= end && code <= 0xFFFE; ++code) {
      std::uint32_t glyph = 0;
      if (rangeOffset == 0) {
        // The sum wraps at 65536, which lets delta act as a negative number: code 65 with delta
        // 65507 (-29) gives glyph 36.
        glyph = (code + delta) & 0xFFFF;
      } else {
        // The range offset counts from its own entry in the array. With an offset of 4, the second
        // code of a segment is read 6 bytes after that entry.
        const std::size_t address = rangeOffsets + 2 * i + rangeOffset + 2 * (code - start);
        // An address beyond the table leaves this code unmapped, while the rest of the segment
        // goes on.
        if (address + 2 > tableEnd) continue;
        glyph = *font.U16(address);
        // 0 in the index array means no glyph, so delta must not turn it into a real one.
        if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
      }
      MapCode(record, code, glyph);
    }
  }
}

bool PdfFindCmapSubtable(const FontBytes& font, const FontTable& cmap, PdfFontRecord& record) {
  const std::size_t tableEnd = cmap.offset + cmap.length;
  const auto count = font.U16(cmap.offset + 2);
  if (!count) return false;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t entry = cmap.offset + 4 + 8 * i;
    if (entry + 8 > tableEnd) break;
    // Subtables are chosen by encoding number 1, and the first in format 4 or 0 is used. Other
    // formats are passed over.
    if (*font.U16(entry + 2) != 1) continue;
    const std::size_t subtable = cmap.offset + *font.U32(entry + 4);
    if (subtable + 6 > tableEnd) continue;
    const std::uint16_t format = *font.U16(subtable);
    if (format == 4) {
      PdfMapCmapSegments(font, subtable, tableEnd, record);
      return true;
    }
    if (format == 0) {
      PdfMapGlyphIndexes(font, subtable, record);
      return true;
    }
  }
  return false;
}

std::string Lower(std::string text) {
  // The cast matters because std::tolower is undefined for negative values, which plain char can
  // hold for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Converts font units to the 1000 units per em that PDF uses, rounding halves away from zero. The
// product is formed as double, so large values do not overflow.
std::int32_t PdfScaleMetric(std::int32_t unitsPerEm, std::int32_t value) {
  if (unitsPerEm <= 0) return 0;
  return static_cast<std::int32_t>(std::lround(static_cast<double>(value) * 1000 / unitsPerEm));
}

// The order of steps matters: counts first, then head for unitsPerEm, then the widths that size
// the glyph list, and only then the character map. On false the record may already be partly
// filled, so the caller must not use it.
bool PdfReadTrueTypeFont(std::span<const std::uint8_t> file, PdfFontRecord& record) {
  const FontBytes font{file};
  if (font.U32(0) != 0x00010000u) return false;  // TrueType outlines only
  const auto cmap = PdfReadFontTable(font, "cmap");
  const auto head = PdfReadFontTable(font, "head");
  const auto hhea = PdfReadFontTable(font, "hhea");
  const auto hmtx = PdfReadFontTable(font, "hmtx");
  const auto maxp = PdfReadFontTable(font, "maxp");
  const auto name = PdfReadFontTable(font, "name");
  const auto post = PdfReadFontTable(font, "post");
  // post is the one optional table; without it the italic angle stays 0.
  if (!cmap || !head || !hhea || !hmtx || !maxp || !name) return false;
  // These minimum lengths cover the fixed reads from maxp and hhea, here and further down.
  if (maxp->length < 6 || hhea->length < 36) return false;
  record.glyphCount = *font.U16(maxp->offset + 4);
  record.horizontalMetrics = *font.U16(hhea->offset + 34);
  if (record.glyphCount < 1) return false;
  if (!PdfReadTrueTypeHead(font, *head, record)) return false;
  if (!PdfReadGlyphWidths(font, *hmtx, record)) return false;

  // PdfBuildGlyphMap: the glyph of every character code.
  record.glyphMap.assign(65536, 0);
  // Needs glyphMap at its full 65536 entries and the glyph list already sized, since MapCode
  // indexes both. False means no usable subtable was found.
  record.unicode = PdfFindCmapSubtable(font, *cmap, record);

  record.ascent = PdfScaleMetric(record.unitsPerEm, *font.S16(hhea->offset + 4));
  record.descent = PdfScaleMetric(record.unitsPerEm, *font.S16(hhea->offset + 6));
  record.capHeight = record.ascent;
  record.italicAngle = 0;
  if (post && post->length >= 8) {
    // The angle is a 16.16 fixed-point number: a signed whole part plus an unsigned fraction.
    // -9.75 is stored as -10 and 0.25, and the fraction rounds to 0, giving -10.
    record.italicAngle = *font.S16(post->offset + 4) +
                         static_cast<std::int32_t>(std::lround(*font.U16(post->offset + 6) / 65536.0));
  }
  record.subfamily = ReadNameText(font, *name, 2).value_or("");
  const std::string lower = Lower(record.subfamily);
  // The stem width is an estimate from the style name. A font without a subfamily name gets 70.
  record.stemWidth =
      lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos ? 120
                                                                                           : 70;
  return true;
}

// ---- The default system font source ------------------------------------------------------

namespace {

// What the index remembers of one font file. The styles come from the subfamily name, and the path
// is used to read the whole file once it is chosen.
struct FontFileEntry {
  std::filesystem::path path;
  std::string face;
  std::string subfamily;
  bool bold = false;
  bool italic = false;
};

// Reads the family and subfamily names of a TrueType file without reading it whole.
std::optional<FontFileEntry> ReadFontNames(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> header(12);
  if (!file.read(reinterpret_cast<char*>(header.data()), 12)) return std::nullopt;
  // The table count is in bytes 4 and 5 of the header and gives the size of the directory read
  // next.
  const std::size_t tables = (header[4] << 8) | header[5];
  header.resize(12 + 16 * tables);
  if (!file.read(reinterpret_cast<char*>(header.data()) + 12,
                 static_cast<std::streamsize>(16 * tables))) {
    return std::nullopt;
  }
  // Views header's memory, so header must not be resized from here on.
  const FontBytes directory{header};
  if (directory.U32(0) != 0x00010000u) return std::nullopt;
  std::optional<std::uint32_t> nameOffset;
  std::uint32_t nameLength = 0;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::memcmp(header.data() + record, "name", 4) == 0) {
      nameOffset = *directory.U32(record + 8);
      nameLength = *directory.U32(record + 12);
    }
  }
  // The limit of 1 MiB keeps a damaged length field from asking for a huge buffer.
  if (!nameOffset || nameLength > (1u << 20)) return std::nullopt;
  std::vector<std::uint8_t> names(nameLength);
  file.seekg(*nameOffset);
  if (!file.read(reinterpret_cast<char*>(names.data()), nameLength)) return std::nullopt;
  const FontBytes table{names};
  // The buffer holds just the name table, so here it starts at offset 0 and not at its place in
  // the file.
  const FontTable whole{0, names.size()};
  FontFileEntry entry;
  entry.path = path;
  entry.face = ReadNameText(table, whole, 1).value_or("");
  entry.subfamily = ReadNameText(table, whole, 2).value_or("");
  // The index is keyed by family name, so a font without one could not be found.
  if (entry.face.empty()) return std::nullopt;
  const std::string lower = Lower(entry.subfamily);
  entry.bold = lower.find("bold") != std::string::npos;
  entry.italic =
      lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
  return entry;
}

// Built on the first call and kept for the rest of the program run, so fonts installed later are
// not seen. Keys are lower-case family names; a multimap is needed because regular, bold and
// italic files share one family.
const std::multimap<std::string, FontFileEntry>& FontIndex() {
  static const std::multimap<std::string, FontFileEntry> index = [] {
    std::multimap<std::string, FontFileEntry> found;
    std::vector<std::filesystem::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) {
      folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
      folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    for (const auto& folder : folders) {
      // With the error code versions nothing is thrown: a missing folder just ends its own loop,
      // and the next one is tried.
      std::error_code error;
      for (std::filesystem::recursive_directory_iterator it(folder, error), end;
           !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        if (Lower(it->path().extension().string()) != ".ttf") continue;
        if (auto entry = ReadFontNames(it->path())) found.emplace(Lower(entry->face), *entry);
      }
    }
    return found;
  }();
  return index;
}

// Compares the whole name, so "Light" or "Regular Condensed" does not count as plain.
bool IsPlainStyle(const std::string& subfamily) {
  const std::string lower = Lower(subfamily);
  return lower == "regular" || lower == "book" || lower == "roman" || lower == "normal";
}

}  // namespace

// Takes the best-scoring file among those of the family, ignoring case and surrounding blanks, and
// reads it whole. False means an unknown family or a file that cannot be opened or is empty.
bool PdfFindFontFile(std::string_view family, bool bold, bool italic, PdfSystemFont& out) {
  const auto [first, last] = FontIndex().equal_range(Lower(TrimBlanks(family)));
  const FontFileEntry* best = nullptr;
  int bestScore = -1;
  for (auto it = first; it != last; ++it) {
    const FontFileEntry& entry = it->second;
    // The asked style first, its plain face before light or heavy ones; a
    // family without that style gives its plain face, as the system would.
    int score = 0;
    // Asked for bold, "Bold" gets 4 + 2 = 6, "Semibold" 4 and "Regular" 1 + 2 = 3. Asked for the
    // plain style, "Regular" gets 7 and "Light" 5.
    if (entry.bold == bold && entry.italic == italic) score += 4;
    if (!entry.bold && !entry.italic) score += 1;
    if (IsPlainStyle(entry.subfamily) || Lower(entry.subfamily) == "bold" ||
        Lower(entry.subfamily) == "italic" || Lower(entry.subfamily) == "bold italic" ||
        Lower(entry.subfamily) == "oblique" || Lower(entry.subfamily) == "bold oblique") {
      score += 2;
    }
    // Among equal scores the first entry stays. Starting at -1 means even a score of 0 is taken,
    // so a known family always gives some face.
    if (score > bestScore) best = &entry, bestScore = score;
  }
  if (best == nullptr) return false;
  std::ifstream file(best->path, std::ios::binary);
  if (!file) return false;
  out.faceName = best->face;
  out.data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !out.data.empty();
}

}  // namespace pdf
