#pragma once
// Inside the PDF writer: the one document state, its records and lists, and
// the operations the writer's parts share. Not for callers outside src/pdf/
// (the tests and the fuzz target use it to reach the parsers).

#include <array>
#include <cstdio>
#include <ctime>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/byte_buffer.h"
#include "pdf/pdf_writer.h"

namespace pdf {

// ---- Records -------------------------------------------------------------------

struct PdfPageRecord {
  PdfByteBuffer content;
  bool sizeFlag = false;  // size or orientation differs from the document default
  std::int32_t object = 0;
  float width = 0;  // points
  float height = 0;
};

enum PdfAnnotationKind : std::int32_t {
  kPdfAnnotNone = 0,
  kPdfAnnotLink = 1,
  kPdfAnnotLaunch = 2,
  kPdfAnnotText = 3,
  kPdfAnnotPopup = 4,
  kPdfAnnotAttachment = 5,
};

struct PdfAnnotationRecord {
  std::int32_t kind = kPdfAnnotNone;
  std::int32_t object = 0;  // kind 4: the popup object
  std::int32_t page = 0;
  std::int32_t target = 0;  // internal link: the target page
  float x = 0, y = 0, width = 0, height = 0;  // points, y from the bottom
  float iconX = -1;
  float targetY = 0;  // user units
  float popupWidth = 0, popupHeight = 0;  // points
  std::int32_t flags = 0;
  std::int32_t attachment = 0;  // 1-based
  std::int32_t attachmentObject = 0;
  std::string text1, text2, text3, text4;
};

struct PdfImageRecord {
  const std::uint8_t* sourceMemory = nullptr;
  std::size_t sourceSize = 0;
  PdfByteBuffer palette;
  PdfByteBuffer data;
  std::int32_t object = 0;
  std::int32_t index = 0;
  std::int32_t bitsPerComponent = 0;
  std::int32_t originX = 0, originY = 0;
  std::int32_t width = 0, height = 0;
  std::string name;
  std::string colorSpace;
  std::string decodeParms;
  std::string filter;
};

struct PdfGlyphRecord {
  std::vector<std::uint16_t> codes;
  std::int32_t advance = 0;
  std::int32_t width = 0;  // 1000 units per em
};

enum PdfFontType : std::int32_t { kPdfStandardFont = 0, kPdfTrueTypeFont = 1 };

struct PdfFontRecord {
  std::int32_t object = 0;
  std::int32_t index = 0;
  std::int32_t type = kPdfStandardFont;
  bool unicode = false;
  bool hasMetrics = false;  // TrueType: the font file was read
  std::int32_t glyphCount = 0;
  std::int32_t horizontalMetrics = 0;
  std::int32_t indexToLocFormat = 0;
  std::int32_t unitsPerEm = 0;
  float scale = 0;
  std::int32_t ascent = 0, descent = 0, capHeight = 0, italicAngle = 0, stemWidth = 0;
  std::array<std::int32_t, 4> bbox{};
  std::vector<std::uint16_t> glyphMap;  // by character code, 65,536 entries (TrueType)
  std::vector<PdfGlyphRecord> glyphs;
  std::string subfamily;
  std::string baseFont;
  std::string style;
  std::string lookupName;
  std::array<std::uint16_t, 256> widths{};
  std::int32_t fontFile = -1;  // position in the font-file list, -1 none
};

struct PdfFontFileRecord {
  std::string data;
  std::int32_t object = 0;
  std::int32_t styleBits = 0;
  std::string faceName;
};

struct PdfOutlineRecord {
  std::int32_t level = 0;
  float y = 0;
  std::int32_t page = 0;
  std::int32_t parent = -1, last = -1, first = -1, prev = -1, next = -1;
  std::string title;
};

struct PdfAttachmentRecord {
  std::string data;
  std::int32_t object = 0;
  std::string name;  // escaped
  std::string description;  // escaped
  std::string creationDate;
  std::string modificationDate;
};

struct PdfTocRecord {
  std::int32_t level = 0;
  std::int32_t page = 0;
  std::string text;
};

// Hashes names as strings and as views, so that a lookup by a view makes no
// string.
struct PdfNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// ---- The document state ------------------------------------------------------------

enum PdfState : std::int32_t {
  kPdfNoDocument = 0,
  kPdfDocumentOpen = 1,
  kPdfPageOpen = 2,
  kPdfDocumentClosed = 3,
};

struct PdfDocumentState {
  std::int32_t state = kPdfNoDocument;
  std::uint64_t number = 0;  // PdfDocumentNumber
  std::int32_t page = 0;
  std::int32_t n = 2;
  std::vector<std::uint32_t> offsets;  // offsets[i] is object i + 1
  // The document's bytes: in buffer until the save, and then, while the
  // document is closed, written straight to file (fileOffset bytes so far).
  PdfByteBuffer buffer;
  std::FILE* file = nullptr;
  std::uint64_t fileOffset = 0;
  bool fileFailed = false;
  float k = 72.0f / 25.4f;
  std::string DefOrientation = "P";
  std::string CurOrientation = "P";
  float fwPt = 0, fhPt = 0, fw = 0, fh = 0;
  float wPt = 0, hPt = 0, w = 0, h = 0;
  float lMargin = 0, tMargin = 0, rMargin = 0, bMargin = 0, cMargin = 0;
  bool AutoPageBreak = true;
  float PageBreakTrigger = 0;
  float x = 0, y = 0;
  float LineWidth = 0;
  std::string FontFamily;
  std::string FontStyle;
  std::int32_t FontSizePt = 12;
  float FontSize = 0;
  bool underline = false;
  std::int32_t currentFont = -1;  // position in the font list
  std::string DrawColor = "0 G";
  std::string FillColor = "0 g";
  std::string TextColor = "0 g";
  bool ColorFlag = false;
  float wordSpacing = 0;
  std::int32_t ZoomMode = -2;
  std::string LayoutMode = "/OneColumn";
  std::string TimeZoneText = "Z";
  std::string DecimalSeparator = ".";

  PdfPageProcedure headerProcedure;
  std::int32_t headerData = 0;
  PdfPageProcedure footerProcedure;
  std::int32_t footerData = 0;
  PdfAcceptPageBreakProcedure acceptPageBreakProcedure;
  PdfCompressProcedure compressProcedure;
  bool InHeader = false;
  bool InFooter = false;

  std::int32_t PageCounter = 1;
  bool pageNumbering = false;
  std::int32_t pageCountFlag2 = 0;
  float lastCellHeight = 0;
  std::int32_t lastMultiCellLines = 0;
  float rotationAngle = 0;

  std::string title, subject, author, keywords, creator;
  std::string javaScript;
  std::string pageCountAlias;
  std::string viewerPreferences;
  std::int32_t javaScriptNamesObject = 0;
  std::int32_t attachmentNamesObject = 0;
  std::int32_t OutlineRoot = 0;

  std::vector<PdfPageRecord> pages;
  std::vector<PdfFontRecord> fonts;
  std::vector<PdfFontFileRecord> fontFiles;
  std::vector<PdfImageRecord> images;
  // Each image's position in images by its name.
  std::unordered_map<std::string, std::size_t, PdfNameHash, std::equal_to<>> imagesByName;
  std::vector<PdfAnnotationRecord> annotations;
  std::vector<PdfAttachmentRecord> attachments;
  std::vector<PdfOutlineRecord> outlines;
  std::vector<std::int32_t> outlineStack;
  std::vector<PdfTocRecord> toc;
};

struct PdfHookLists {
  std::vector<PdfHookProcedure> pageEnd;
  std::vector<PdfHookProcedure> resources;
  std::vector<PdfHookProcedure> catalog;
  std::vector<PdfHookProcedure> endDocument;
};

// The writer's globals, in one place.
PdfDocumentState& Doc();
PdfHookLists& Hooks();
void PdfSetError(std::int32_t code);
// The largest buffer the writer grows (32-bit sizes); tests lower it to
// provoke running out of memory.
extern std::size_t gPdfBufferLimit;

// ---- Output machinery --------------------------------------------------------------

enum class PdfTextEncoding { kAnsi, kUtf8 };
bool PdfWriteEncodedText(PdfByteBuffer& buffer, std::string_view text, PdfTextEncoding encoding);
// Appends the text (converted to 8-bit) and a line feed to the open page's
// content, or to the document buffer when no page is open.
void PdfOutLine(std::string_view text);
// Appends raw bytes and a line feed to the same place.
void PdfOut(std::span<const std::uint8_t> bytes);
void PdfOut(std::string_view bytes);
void PdfPutStream(std::span<const std::uint8_t> bytes);
void PdfNewObject();
void PdfWriteHeader();
void PdfCloseDocument();
// Where the next byte of the document goes: its offset in the file.
std::size_t PdfDocumentOffset();
bool PdfBeginPage(std::string_view orientation, std::string_view format);
void PdfEndPage();
void PdfRestoreAtPageEnd();
void PdfPutPages();
void PdfPutImages();
void PdfPutFonts();
void PdfPutResources();
void PdfPutOutlines();
void PdfPutOutlinesCatalogEntry();
void PdfResetOutlines();
void PdfPutJavaScript();
void PdfPutJavaScriptCatalogEntry();
void PdfPutViewerPreferences();
void PdfPutEmbeddedFiles();
bool PdfReplaceInBuffer(PdfByteBuffer& buffer, std::string_view search, std::string_view replacement);
// Reads a format text "w,h" in points (a field that is no number gives 0).
void PdfReadFormat(std::string_view format, float& widthPt, float& heightPt);

// ---- Formatting -------------------------------------------------------------------------

// Fixed point with exactly `decimals` decimals and "." whatever the locale.
std::string FormatDecimalPoint(double value, int decimals = 2);
std::string LocaleDecimalSeparator();
std::string PdfOctalDigits(std::uint32_t value);
std::string PdfEscapeLiteral(std::string_view text);
std::string PdfLiteralString(std::string_view text);
// Prefix, (FE FF when unicode), the characters as one or two bytes each with
// the string escapes, suffix. False when no memory could be had.
bool PdfEscapeText(std::string_view prefix, std::string_view suffix, std::u16string_view text,
                   PdfByteBuffer& out, bool unicode);
// A PDF name without its slash: bytes outside "!" to "~", delimiters and "#"
// as #xx (so spaces become #20).
std::string PdfNameText(std::string_view text);
std::int32_t SwapBytes16(std::uint16_t value);
std::uint32_t SwapBytes32(std::uint32_t value);
std::uint64_t SwapBytes64(std::uint64_t value);
void PdfAscii85Encode(const std::uint8_t* group, std::size_t count, char out[5]);
bool PdfAscii85Stream(PdfByteBuffer& buffer, std::size_t lineLength);
std::string FormatLocalDate(std::time_t time, bool utc = false);

// UTF-8 to 16-bit characters (invalid bytes become U+FFFD) and back.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int Windows1252Byte(char16_t c);
// UTF-8 text in Windows-1252; characters the code page lacks become "?".
std::string EncodeAnsi(std::string_view text);
std::string ToUpperAscii(std::string_view text);
std::string TrimBlanks(std::string_view text);

// ---- Images ------------------------------------------------------------------------------

std::uint32_t ReadBigEndian32(const std::uint8_t* address);
bool PdfLoadImage(PdfImageRecord& image);
bool PdfParseJpegHeader(PdfImageRecord& image);
bool PdfParsePng(PdfImageRecord& image);
bool PdfPlayWmf(PdfImageRecord& image);
struct PdfWmfObjectSlot {
  std::int32_t free = 0;
  std::int32_t kind = 0;  // 'B' brush, 'P' pen, 'D' other
  std::int32_t style = 0;
  float width = 0;
  std::uint8_t red = 0, green = 0, blue = 0, extra = 0;
  std::uint16_t hatch = 0;
};
std::size_t PdfReuseOrAddSlot(std::vector<PdfWmfObjectSlot>& slots);
double PdfPointDistance(double x1, double y1, double x2, double y2);
double PdfVectorAngle(double x1, double y1, double x2, double y2);

// ---- Fonts -----------------------------------------------------------------------------

const std::array<std::uint16_t, 256>* StandardFontWidths(std::string_view standardName,
                                                         std::string* baseFont);
// Reads the metrics, character map and glyph widths of a TrueType file into
// the record. False when the file is not a usable TrueType font.
bool PdfReadTrueTypeFont(std::span<const std::uint8_t> file, PdfFontRecord& font);
std::int32_t PdfScaleMetric(std::int32_t unitsPerEm, std::int32_t value);
// The default system font source: TrueType files in the usual font folders.
bool PdfFindFontFile(std::string_view family, bool bold, bool italic, PdfSystemFont& out);
void PdfAddFont(std::string_view family, std::string_view style, std::string_view lookupName);
// Characters as the current font codes them: two-byte fonts keep them,
// one-byte fonts take the Windows-1252 code ("?" where it has none).
std::u16string PdfFontCodes(std::u16string_view text);
float PdfStringWidth16(std::u16string_view text);
void PdfCell16(float w, float h, std::u16string_view text, int border, int ln,
               std::string_view align, bool fill, int link);
void PdfUnderline(float x, float y, std::u16string_view text, std::string& out);

}  // namespace pdf
