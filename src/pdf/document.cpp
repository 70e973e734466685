// The document of the PDF writer: its state, byte buffers, the output of
// lines, objects and streams, creation, the final assembly of the file
// (resources, information, catalog, cross-reference table, trailer) and saving.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// The one document of the process: the functions here reach it through Doc(), and a new PdfCreate
// reuses it.
PdfDocumentState gDocument;
PdfHookLists gHooks;
// Holds the latest error only; a later one replaces it. PdfCreate clears it once the first buffer
// has been allocated.
std::int32_t gErrorState = kPdfNoError;

constexpr std::string_view kProducer = "Veltrano PDF writer 1.0";

// Large blocks (the finished file, big images) are touched once, page by
// page: with huge pages the system maps them with far fewer faults.
void AdviseLargeBlock(void* memory, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = 2u << 20;
  // Below 8 MB the advice is skipped.
  if (size < 4 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  // Start is rounded up and end down to 2 MB borders, so the advice covers only whole huge pages
  // inside the block. A block from 3 MB to 11 MB is advised from 4 MB to 10 MB. The result is
  // ignored because the advice affects speed alone.
  const std::uintptr_t start = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (begin + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)memory;
  (void)size;
#endif
}

std::size_t RoundToGranule(std::size_t size) {
  // Size 0 counts as 1, so even an empty request gets a real block. Thus 0 and 2,048 both give
  // 2,048, and 2,049 gives 4,096.
  if (size == 0) size = 1;
  return (size + kPdfBufferGranule - 1) / kPdfBufferGranule * kPdfBufferGranule;
}

// Reads a number at the start of a field (blanks trimmed); 0 when there is none.
float ReadFloatField(std::string_view field) {
  const std::string text = TrimBlanks(field);
  float value = 0;
  const char* begin = text.data();
  // std::from_chars takes no leading plus sign, so it is stepped over. The parser always reads a
  // decimal point, whatever the locale, and stops at the first character that does not fit:
  // "210mm" gives 210.
  if (!text.empty() && text.front() == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() && std::isfinite(value) ? value : 0.0f;
}

std::string BuildTimeZoneText() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes and the text +05'30', while
  // -12600 gives -03'30'.
  const long minutes = parts.tm_gmtoff / 60;
  if (minutes == 0) return "Z";
  // The remainder by 6,000 minutes keeps the hours to two digits. The sign is taken from the
  // minutes, so the magnitude must be positive here.
  const int magnitude = static_cast<int>((minutes < 0 ? -minutes : minutes) % (100 * 60));
  char text[32];
  std::snprintf(text, sizeof text, "%c%02d'%02d'", minutes > 0 ? '+' : '-', magnitude / 60,
                magnitude % 60);
  return text;
}

// Outlines and the output buffer are not touched; PdfInitWriter and PdfCreate clear the outlines
// themselves.
void EmptyDocumentLists(PdfDocumentState& doc) {
  doc.pages.clear();
  doc.offsets.clear();
  doc.annotations.clear();
  doc.fonts.clear();
  doc.fontFiles.clear();
  doc.images.clear();
  doc.imagesByName.clear();
  doc.attachments.clear();
  doc.toc.clear();
}

bool IsValidFilePart(std::string_view name) {
  // Only the part after the last slash or backslash is checked: "out/a?.pdf" is refused for its
  // question mark, and "out/" because nothing follows. Bytes of 128 and above pass, so names in
  // UTF-8 are accepted.
  const auto slash = name.find_last_of("\\/");
  const std::string_view part = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (part.empty()) return false;
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("\"\\/:*?<>|", c) != nullptr) {
      return false;
    }
  }
  return true;
}

void PdfPutInfo() {
  PdfDocumentState& doc = Doc();
  PdfOutLine("/Producer " + PdfLiteralString(kProducer));
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"/Title (", &doc.title},       {"/Subject (", &doc.subject},
      {"/Author (", &doc.author},     {"/Keywords (", &doc.keywords},
      {"/Creator (", &doc.creator},
  };
  for (const auto& [prefix, text] : fields) {
    // Blank fields are left out of the dictionary altogether. Each prefix already holds the
    // opening bracket, and the closing one is handed to PdfEscapeText, so neither belongs in the
    // field's text.
    if (TrimBlanks(*text).empty()) continue;
    PdfByteBuffer value;
    if (PdfEscapeText(prefix, ")", Utf8ToUtf16(*text), value, true)) PdfOut(value.Bytes());
  }
  PdfOutLine("/CreationDate (D:" + FormatLocalDate(std::time(nullptr)) + ")");
}

void PdfPutCatalog() {
  PdfDocumentState& doc = Doc();
  PdfOutLine("/Type /Catalog");
  PdfOutLine("/Pages 1 0 R");
  if (doc.attachmentNamesObject > 0) {
    PdfOutLine("/Names " + std::to_string(doc.attachmentNamesObject) + " 0 R");
  }
  // The first page is the target of the opening action; 3, the first number PdfNewObject gives
  // out, stands in when there are no pages.
  const std::string first =
      std::to_string(doc.pages.empty() ? 3 : doc.pages.front().object) + " 0 R";
  // Values from -1 to -4 select a mode, and the others are percentages: 150 is written as a zoom
  // of 1.5.
  switch (doc.ZoomMode) {
    case -1: PdfOutLine("/OpenAction [" + first + " /Fit]"); break;
    case -2: PdfOutLine("/OpenAction [" + first + " /FitH null]"); break;
    case -3: PdfOutLine("/OpenAction [" + first + " /XYZ null null 1]"); break;
    case -4: PdfOutLine("/PageMode/FullScreen"); break;
    default:
      PdfOutLine("/OpenAction [" + first + " /XYZ null null " +
                 FormatDecimalPoint(doc.ZoomMode / 100.0) + "]");
      break;
  }
  PdfOutLine("/PageLayout " + doc.LayoutMode);
  // These hooks run before the caller closes the dictionary, so what they write becomes catalog
  // entries. They must not start an object of their own here.
  for (PdfHookProcedure procedure : Hooks().catalog) procedure();
}

// Assigning replaces the three lists, so hooks added to them earlier are dropped. The page-end
// list is left as it is; PdfInitWriter sets that one.
void RegisterStandardHooks() {
  PdfHookLists& hooks = Hooks();
  hooks.resources = {PdfPutOutlines, PdfPutJavaScript};
  hooks.catalog = {PdfPutOutlinesCatalogEntry, PdfPutViewerPreferences,
                   PdfPutJavaScriptCatalogEntry};
  hooks.endDocument = {PdfResetOutlines};
}

}  // namespace

void PdfReadFormat(std::string_view format, float& widthPt, float& heightPt) {
  const auto comma = format.find(',');
  // Without a comma the whole text is read as the width and the height becomes 0.
  widthPt = ReadFloatField(format.substr(0, comma));
  heightPt = comma == std::string_view::npos ? 0.0f : ReadFloatField(format.substr(comma + 1));
}

// The largest multiple of 2,048 that fits in 32 bits, 4,294,965,248. Being a multiple, it also
// bounds the rounded capacity of a size that passes the check.
std::size_t gPdfBufferLimit = 0xFFFFFFFFu / kPdfBufferGranule * kPdfBufferGranule;

PdfDocumentState& Doc() { return gDocument; }
PdfHookLists& Hooks() { return gHooks; }
void PdfSetError(std::int32_t code) { gErrorState = code; }
std::int32_t PdfGetErrorState() { return gErrorState; }

// ---- Byte buffers --------------------------------------------------------------------

PdfByteBuffer::PdfByteBuffer(PdfByteBuffer&& other) noexcept
    : memory(std::exchange(other.memory, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      used(std::exchange(other.used, 0)),
      adopted(std::move(other.adopted)) {
  // An empty vector is the sign that memory is a block from malloc, so the source must end with an
  // empty one beside its null pointer. Moving the vector keeps its storage, which leaves the
  // copied memory pointer valid.
  other.adopted.clear();
}

PdfByteBuffer& PdfByteBuffer::operator=(PdfByteBuffer&& other) noexcept {
  // Assigning a buffer to itself must do nothing, as Release would throw away the very bytes to be
  // kept.
  if (this != &other) {
    Release();
    memory = std::exchange(other.memory, nullptr);
    capacity = std::exchange(other.capacity, 0);
    used = std::exchange(other.used, 0);
    adopted = std::move(other.adopted);
    other.adopted.clear();
  }
  return *this;
}

PdfByteBuffer::~PdfByteBuffer() { Release(); }

void PdfByteBuffer::Release() {
  // Decides who owns the memory: a malloc block is freed, and a null one is harmless to free.
  // Adopted bytes belong to the vector, and swapping with a temporary gives them back at once,
  // where clear() would keep the capacity.
  if (adopted.empty()) {
    std::free(memory);
  } else {
    std::vector<std::uint8_t>().swap(adopted);
  }
  memory = nullptr;
  capacity = 0;
  used = 0;
}

// Also shrinks: a smaller size cuts the used length down to the new capacity. On failure the
// buffer keeps its old memory and contents, because the fields change only after the allocation
// has succeeded.
bool PdfAllocBuffer(PdfByteBuffer& buffer, std::size_t size) {
  if (size > gPdfBufferLimit) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  const std::size_t capacity = RoundToGranule(size);
  const bool wasAdopted = !buffer.adopted.empty();
  // Memory inside a vector must never reach realloc, so adopted bytes get a fresh block. For the
  // others realloc carries the contents over and frees the old block if it moves.
  void* memory = wasAdopted ? std::malloc(capacity) : std::realloc(buffer.memory, capacity);
  if (memory == nullptr) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  if (wasAdopted) {
    // A taken-over vector cannot grow in place: its bytes move into a block of our own.
    std::memcpy(memory, buffer.memory, std::min(buffer.used, capacity));
    std::vector<std::uint8_t>().swap(buffer.adopted);
  }
  buffer.memory = static_cast<std::uint8_t*>(memory);
  AdviseLargeBlock(memory, capacity);
  buffer.capacity = capacity;
  if (buffer.used > capacity) buffer.used = capacity;
  return true;
}

void PdfAdoptBuffer(PdfByteBuffer& buffer, std::vector<std::uint8_t>&& bytes) {
  buffer.Release();
  if (bytes.empty()) return;
  buffer.adopted = std::move(bytes);
  // The pointer is read after the move, from the vector that now owns the bytes. With capacity
  // equal to size, the next append of even one byte moves them into a block of the buffer's own.
  buffer.memory = buffer.adopted.data();
  buffer.capacity = buffer.adopted.size();
  buffer.used = buffer.adopted.size();
}

// The bytes must not lie in this same buffer, since growing it can move the memory they point to.
bool PdfBufferAppend(PdfByteBuffer& buffer, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  // Subtracting from the limit avoids adding first, where the sum could wrap round for a huge
  // size.
  if (bytes.size() > gPdfBufferLimit - buffer.used) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  const std::size_t needed = buffer.used + bytes.size();
  if (needed > buffer.capacity && !PdfAllocBuffer(buffer, needed)) return false;
  std::memcpy(buffer.memory + buffer.used, bytes.data(), bytes.size());
  buffer.used = needed;
  return true;
}

bool PdfBufferAppend(PdfByteBuffer& buffer, std::string_view bytes) {
  return PdfBufferAppend(
      buffer, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// ---- Output machinery -------------------------------------------------------------------

bool PdfWriteEncodedText(PdfByteBuffer& buffer, std::string_view text, PdfTextEncoding encoding) {
  // Only kUtf8 keeps the text as it is; any other value sends it through EncodeAnsi.
  if (encoding == PdfTextEncoding::kUtf8) return PdfBufferAppend(buffer, text);
  return PdfBufferAppend(buffer, EncodeAnsi(text));
}

namespace {

// Where lines go now: the open page's content, else the document buffer;
// nothing once the document is closed. Null too while the document is
// written straight to its file.
PdfByteBuffer* OutputBuffer() {
  PdfDocumentState& doc = Doc();
  if (doc.state == kPdfDocumentClosed) return nullptr;
  // Tested before the file, so a page that is still open keeps collecting its own content during a
  // save, such as the footer written by PdfEndDocument. Page numbers start at 1, hence the index
  // of page - 1.
  if (doc.state == kPdfPageOpen && doc.page >= 1 &&
      doc.page <= static_cast<std::int32_t>(doc.pages.size())) {
    return &doc.pages[doc.page - 1].content;
  }
  if (doc.file != nullptr) return nullptr;
  return &doc.buffer;
}

// Blocks at least this large (picture streams) go from their own memory to
// the file; the file's buffer would only copy them once more.
constexpr std::size_t kDirectWriteSize = 64 * 1024;

// Writes the bytes with the system's write, past the file's buffer (which is
// emptied first, so the order stays).
bool WriteDirectly(std::FILE* file, std::span<const std::uint8_t> bytes) {
  if (std::fflush(file) != 0) return false;
  const int fd = ::fileno(file);
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    // A call interrupted by a signal has written nothing and is simply repeated. A short write is
    // no failure either: the loop goes on with the remaining bytes.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(done));
  }
  return true;
}

// Appends bytes to the file being saved; a failure is kept for the end.
void WriteToFile(std::span<const std::uint8_t> bytes, bool newline) {
  PdfDocumentState& doc = Doc();
  // After the first failure nothing more is written and the offset stands still; PdfSaveToFile
  // looks at the flag at the end and removes the file.
  if (doc.fileFailed) return;
  const bool written = bytes.size() >= kDirectWriteSize
                           ? WriteDirectly(doc.file, bytes)
                           : std::fwrite(bytes.data(), 1, bytes.size(), doc.file) == bytes.size();
  if (!written || (newline && std::fputc('\n', doc.file) == EOF)) {
    doc.fileFailed = true;
    return;
  }
  // Counts the line break too. The cross-reference table is built from this offset, so one missed
  // byte would shift each later object.
  doc.fileOffset += bytes.size() + (newline ? 1 : 0);
}

// Writes document bytes to the file being saved, when there is one and the
// bytes are not a page's. True when they went there.
bool WrittenToFile(std::span<const std::uint8_t> bytes, bool newline) {
  PdfDocumentState& doc = Doc();
  if (doc.file == nullptr || doc.state == kPdfDocumentClosed) return false;
  if (doc.state == kPdfPageOpen && doc.page >= 1 && doc.page <= static_cast<std::int32_t>(doc.pages.size())) {
    return false;
  }
  // The result is true even if the write failed, because the bytes were meant for the file and the
  // caller must not put them in memory instead.
  WriteToFile(bytes, newline);
  return true;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::size_t PdfDocumentOffset() {
  const PdfDocumentState& doc = Doc();
  // Both cases count from the start of the finished file. Offsets noted while writing to memory
  // stay right in a save, since PdfSaveToFile puts that buffer at the very beginning of the file.
  return doc.file != nullptr ? static_cast<std::size_t>(doc.fileOffset) : doc.buffer.used;
}

void PdfOutLine(std::string_view text) {
  std::string line = EncodeAnsi(text);
  if (WrittenToFile(AsBytes(line), true)) return;
  PdfByteBuffer* buffer = OutputBuffer();
  if (buffer == nullptr) return;
  line += '\n';
  PdfBufferAppend(*buffer, line);
}

void PdfOut(std::span<const std::uint8_t> bytes) {
  if (WrittenToFile(bytes, true)) return;
  PdfByteBuffer* buffer = OutputBuffer();
  if (buffer == nullptr) return;
  // Room for the bytes and the line break is reserved together, so that either both are appended
  // or, when memory runs out, neither.
  if (buffer->used + bytes.size() + 1 > buffer->capacity &&
      !PdfAllocBuffer(*buffer, buffer->used + bytes.size() + 1)) {
    return;
  }
  PdfBufferAppend(*buffer, bytes);
  PdfBufferAppend(*buffer, std::string_view("\n"));
}

void PdfOut(std::string_view bytes) { PdfOut(AsBytes(bytes)); }

void PdfPutStream(std::span<const std::uint8_t> bytes) {
  PdfOutLine("stream");
  // PdfOut ends the data with a line break, which puts "endstream" on a line of its own.
  PdfOut(bytes);
  PdfOutLine("endstream");
}

// Numbers 1 and 2 are reserved for the page tree and the resources, so the first object made here
// is 3. Its offset is noted before its first line is written and lands at index n - 1. The caller
// writes the body and "endobj".
void PdfNewObject() {
  PdfDocumentState& doc = Doc();
  ++doc.n;
  doc.offsets.push_back(static_cast<std::uint32_t>(PdfDocumentOffset()));
  PdfOutLine(std::to_string(doc.n) + " 0 obj");
}

void PdfWriteHeader() {
  Doc().state = kPdfDocumentOpen;
  PdfOutLine("%PDF-1.3");
}

// ---- Hooks --------------------------------------------------------------------------------

void PdfAddPageEndHook(PdfHookProcedure procedure) { Hooks().pageEnd.push_back(procedure); }
void PdfAddResourcesHook(PdfHookProcedure procedure) { Hooks().resources.push_back(procedure); }
void PdfAddCatalogHook(PdfHookProcedure procedure) { Hooks().catalog.push_back(procedure); }
void PdfAddEndDocumentHook(PdfHookProcedure procedure) {
  Hooks().endDocument.push_back(procedure);
}
void PdfClearResourcesHooks() { Hooks().resources.clear(); }
void PdfClearCatalogHooks() { Hooks().catalog.clear(); }
void PdfClearEndDocumentHooks() { Hooks().endDocument.clear(); }
void PdfResetHooks() { RegisterStandardHooks(); }

// Sets all four hook lists. PdfCreate leaves them alone, so this has to run before the first
// document for the standard hooks to take part.
void PdfInitWriter() {
  PdfDocumentState& doc = Doc();
  EmptyDocumentLists(doc);
  doc.outlines.clear();
  doc.outlineStack.clear();
  RegisterStandardHooks();
  Hooks().pageEnd = {PdfRestoreAtPageEnd};
}

// ---- Creation -------------------------------------------------------------------------------

bool PdfCreate(std::string_view orientation, std::string_view unit, std::string_view format) {
  PdfDocumentState& doc = Doc();
  doc.DecimalSeparator = LocaleDecimalSeparator();
  doc.TimeZoneText = BuildTimeZoneText();
  doc.headerProcedure = nullptr;
  doc.headerData = 0;
  doc.footerProcedure = nullptr;
  doc.footerData = 0;
  doc.acceptPageBreakProcedure = nullptr;
  doc.compressProcedure = nullptr;
  // A document abandoned without closing leaves nothing behind.
  EmptyDocumentLists(doc);
  doc.outlines.clear();
  doc.outlineStack.clear();
  // Places for objects 1 and 2, whose offsets are filled in when they are written. Without them
  // each later offset would sit at the wrong index.
  doc.offsets = {0, 0};

  doc.buffer.Release();
  if (!PdfAllocBuffer(doc.buffer, 65536)) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  // Empty arguments mean portrait, millimetres and A4 in points.
  const std::string orient = orientation.empty() ? "P" : std::string(orientation);
  const std::string units = unit.empty() ? "mm" : std::string(unit);
  const std::string size = format.empty() ? "595.28,841.89" : std::string(format);

  static std::uint64_t documentsStarted = 0;
  // Goes up for each document that got its buffer and is not reused while the program runs.
  doc.number = ++documentsStarted;
  doc.page = 0;
  doc.n = 2;
  doc.state = kPdfNoDocument;
  doc.FontFamily.clear();
  doc.FontStyle.clear();
  doc.FontSizePt = 12;
  doc.currentFont = -1;
  doc.underline = false;
  doc.DrawColor = "0 G";
  doc.FillColor = "0 g";
  doc.TextColor = "0 g";
  doc.ColorFlag = false;
  doc.wordSpacing = 0;
  PdfSetError(kPdfNoError);
  doc.pageNumbering = false;
  doc.pageCountFlag2 = 0;
  doc.PageCounter = 1;
  doc.InHeader = false;
  doc.InFooter = false;
  doc.rotationAngle = 0;
  doc.lastCellHeight = 0;
  doc.lastMultiCellLines = 0;
  doc.title.clear();
  doc.subject.clear();
  doc.author.clear();
  doc.keywords.clear();
  doc.creator.clear();
  doc.javaScript.clear();
  doc.pageCountAlias.clear();
  doc.viewerPreferences.clear();
  doc.javaScriptNamesObject = 0;
  doc.attachmentNamesObject = 0;
  doc.OutlineRoot = 0;

  if (units == "pt") {
    doc.k = 1.0f;
  } else if (units == "cm") {
    doc.k = 72.0f / 2.54f;
  } else if (units == "in") {
    doc.k = 72.0f;
  } else {
    // k is the number of points in one unit. For millimetres, and for an unknown unit, it is about
    // 2.8346, so a width of 595.28 points becomes 210.
    doc.k = 72.0f / 25.4f;
  }
  PdfReadFormat(size, doc.fwPt, doc.fhPt);
  doc.fw = doc.fwPt / doc.k;
  doc.fh = doc.fhPt / doc.k;

  const std::string upper = ToUpperAscii(orient);
  if (upper == "L" || upper == "LANDSCAPE") {
    doc.DefOrientation = "L";
    // Landscape swaps the two sides for the page in use, while fwPt and fhPt keep the format as it
    // was given.
    doc.wPt = doc.fhPt;
    doc.hPt = doc.fwPt;
  } else {
    doc.DefOrientation = "P";
    doc.wPt = doc.fwPt;
    doc.hPt = doc.fhPt;
  }
  doc.CurOrientation = doc.DefOrientation;
  doc.w = doc.wPt / doc.k;
  doc.h = doc.hPt / doc.k;

  // In millimetres this comes to 10, which makes the cell margin 1, the line width 0.2 and the
  // bottom margin 20.
  const float margin = 28.35f / doc.k;
  PdfSetMargins(margin, margin, -1);
  doc.cMargin = margin / 10;
  doc.LineWidth = 0.567f / doc.k;
  // Needs doc.h, so it must follow the page size: for upright A4 the break falls at 297 - 20 =
  // 277.
  PdfSetAutoPageBreak(true, 2 * margin);
  PdfSetDisplayMode(-2, "/OneColumn");
  PdfWriteHeader();
  return true;
}

void PdfSetMargins(float left, float top, float right) {
  PdfDocumentState& doc = Doc();
  doc.lMargin = left;
  doc.tMargin = top;
  // A right margin of exactly -1 means the same as the left one.
  doc.rMargin = right == -1 ? left : right;
}

void PdfSetAutoPageBreak(bool on, float margin) {
  PdfDocumentState& doc = Doc();
  doc.AutoPageBreak = on;
  doc.bMargin = margin;
  // Worked out from the page height at the time of the call.
  doc.PageBreakTrigger = doc.h - margin;
}

void PdfSetDisplayMode(std::int32_t zoom, std::string_view layout) {
  PdfDocumentState& doc = Doc();
  doc.ZoomMode = zoom;
  // An unknown layout falls back to one column, so the catalog gets one of these three names and
  // no free text.
  if (layout == "/SinglePage" || layout == "/OneColumn" || layout == "/TwoColumnLeft") {
    doc.LayoutMode = std::string(layout);
  } else {
    doc.LayoutMode = "/OneColumn";
  }
}

// ---- Getters ----------------------------------------------------------------------------------

float PdfGetScaleFactor() { return Doc().k; }
int PdfGetObjectCount() { return Doc().n; }
float PdfGetPageWidth() { return Doc().w; }
float PdfGetPageHeight() { return Doc().h; }
int PdfGetPageNumber() { return Doc().page; }
float PdfGetY() { return Doc().y; }

std::string PdfErrorText() {
  switch (gErrorState) {
    case kPdfPng16Bit: return "16-bit depth PNG not supported.";
    case kPdfPngAlpha: return "Alpha channel PNG not supported.";
    case kPdfPngCompression: return "Unknown compression PNG method.";
    case kPdfPngFilter: return "Unknown filter PNG method.";
    case kPdfPngInterlaced: return "Interlacing PNG not supported.";
    case kPdfPngNoPalette: return "Missing palette in PNG.";
    case kPdfJpegUnsupported: return "JPEG file is not supported.";
    case kPdfImageOpen: return "Error opening image file.";
    case kPdfImageRead: return "Problem reading image file in memory.";
    case kPdfJfifMissing: return "JFIF marker is missing.";
    case kPdfNotJpeg: return "Not a JPEG file.";
    case kPdfBadPng: return "Incorrect PNG file.";
    case kPdfNotJpegOrPng: return "Not a JPEG or PNG file.";
    case kPdfBadFileName: return "Filename is not correct.";
    case kPdfFileCreate: return "Error creating file.";
    case kPdfFileOpen: return "File open error.";
    case kPdfOutOfMemory: return "Out of memory.";
    case kPdfBookmark: return "Bookmark Error";
    // A code without a text, kPdfNoError among them, gives an empty string.
    default: return {};
  }
}

// ---- Closing and saving -----------------------------------------------------------------------

void PdfPutResources() {
  PdfDocumentState& doc = Doc();
  // Fonts and images come first, because the dictionary below refers to them by the object numbers
  // they are given here.
  PdfPutFonts();
  PdfPutImages();
  // Object 2 has a reserved number, so it is started by hand and its offset stored in its place.
  // Going through PdfNewObject would give it a new number.
  doc.offsets[1] = static_cast<std::uint32_t>(PdfDocumentOffset());
  PdfOutLine("2 0 obj");
  PdfOutLine("<<");
  PdfOutLine("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
  PdfOutLine("/Font <<");
  for (const PdfFontRecord& font : doc.fonts) {
    PdfOutLine("/F" + std::to_string(font.index) + " " + std::to_string(font.object) + " 0 R");
  }
  PdfOutLine(">>");
  if (!doc.images.empty()) {
    PdfOutLine("/XObject <<");
    for (const PdfImageRecord& image : doc.images) {
      PdfOutLine((image.filter == "WMF" ? "/FO" : "/I") + std::to_string(image.index) + " " +
                 std::to_string(image.object) + " 0 R");
    }
    PdfOutLine(">>");
  }
  PdfOutLine(">>");
  PdfOutLine("endobj");
  // Runs after "endobj", so unlike the catalog hooks these can write whole objects of their own.
  for (PdfHookProcedure procedure : Hooks().resources) procedure();
}

void PdfCloseDocument() {
  PdfDocumentState& doc = Doc();
  // The big parts of the file are known now: a document kept in memory takes
  // their size at once, instead of growing (and being copied) once an image.
  std::size_t expected = 65536;
  for (const PdfPageRecord& page : doc.pages) expected += page.content.used + 256;
  for (const PdfImageRecord& image : doc.images) {
    expected += image.data.used + image.palette.used + 512;
  }
  // A quarter is added to the data plus 512 for the lines around it: 1,000 bytes count as 1,250 +
  // 512 = 1,762. The sum is only an estimate, and the buffer still grows if it is too low.
  for (const PdfFontFileRecord& file : doc.fontFiles) expected += file.data.size() / 4 * 5 + 512;
  for (const PdfAttachmentRecord& file : doc.attachments) {
    expected += file.data.size() / 4 * 5 + 512;
  }
  // Skipped when saving to a file, where there is no buffer to grow, and when the estimate is over
  // the limit, so a guess alone does not raise an error.
  if (doc.file == nullptr && doc.buffer.used + expected > doc.buffer.capacity &&
      doc.buffer.used + expected <= gPdfBufferLimit) {
    PdfAllocBuffer(doc.buffer, doc.buffer.used + expected);
  }
  PdfPutEmbeddedFiles();
  PdfPutPages();
  PdfPutResources();

  PdfNewObject();
  PdfOutLine("<<");
  PdfPutInfo();
  PdfOutLine(">>");
  PdfOutLine("endobj");

  // The catalog must be the last object and the information the one before it, as the trailer
  // names them as n and n - 1. An object added between or after them would break both references.
  PdfNewObject();
  PdfOutLine("<<");
  PdfPutCatalog();
  PdfOutLine(">>");
  PdfOutLine("endobj");

  // Taken before the word "xref" is written, since "startxref" has to give the position of that
  // word.
  const std::size_t xrefOffset = PdfDocumentOffset();
  PdfOutLine("xref");
  // The count includes the free entry 0: with n = 7 the line reads "0 8".
  PdfOutLine("0 " + std::to_string(doc.n + 1));
  PdfOutLine("0000000000 65535 f ");
  for (std::int32_t object = 1; object <= doc.n; ++object) {
    char entry[32];
    const std::uint32_t offset =
        object - 1 < static_cast<std::int32_t>(doc.offsets.size()) ? doc.offsets[object - 1] : 0;
    // An entry must be exactly 20 bytes: 19 here, the blank at the end included, and the line
    // break from PdfOutLine.
    std::snprintf(entry, sizeof entry, "%010u 00000 n ", offset);
    PdfOutLine(entry);
  }
  PdfOutLine("trailer");
  PdfOutLine("<<");
  PdfOutLine("/Size " + std::to_string(doc.n + 1));
  PdfOutLine("/Root " + std::to_string(doc.n) + " 0 R");
  PdfOutLine("/Info " + std::to_string(doc.n - 1) + " 0 R");
  PdfOutLine(">>");
  PdfOutLine("startxref");
  PdfOutLine(std::to_string(xrefOffset));
  PdfOutLine("%%EOF");

  // From here on output goes nowhere, so the hooks that follow can tidy up but add nothing to the
  // file. The buffer keeps the finished document when it was built in memory.
  doc.state = kPdfDocumentClosed;
  for (PdfHookProcedure procedure : Hooks().endDocument) procedure();
  doc.javaScript.clear();
  doc.attachmentNamesObject = 0;
  EmptyDocumentLists(doc);
}

void PdfEndDocument() {
  PdfDocumentState& doc = Doc();
  // Makes a second call harmless.
  if (doc.state == kPdfDocumentClosed) return;
  if (doc.pages.empty()) PdfAddPage("", "");
  doc.InFooter = true;
  // The footer runs while the last page is still open, so its text goes into that page; PdfEndPage
  // must come after it.
  if (doc.footerProcedure) doc.footerProcedure(doc.footerData);
  doc.InFooter = false;
  PdfEndPage();
  PdfCloseDocument();
}

// The document is closed straight into the file: what was written before
// the close goes first, then every object as it is produced, pictures from
// their own buffers, so the whole file is never held in memory. A failed
// write, or running out of memory meanwhile, leaves no file behind.
bool PdfSaveToFile(std::string_view fileName) {
  PdfDocumentState& doc = Doc();
  const bool open = doc.state == kPdfDocumentOpen || doc.state == kPdfPageOpen;
  if (!open || fileName.empty() || PdfGetErrorState() == kPdfOutOfMemory || doc.buffer.used == 0) {
    // Even a refused save ends the document and frees its buffer, so the caller cannot try again
    // with another name.
    PdfEndDocument();
    doc.buffer.Release();
    return false;
  }
  if (!IsValidFilePart(fileName)) {
    PdfEndDocument();
    // Set after the document has ended, so that an error raised while closing does not replace
    // this one.
    PdfSetError(kPdfBadFileName);
    doc.buffer.Release();
    return false;
  }
  // A string_view need not end in a zero byte, which fopen and remove require.
  const std::string path(fileName);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    PdfEndDocument();
    PdfSetError(kPdfFileCreate);
    doc.buffer.Release();
    return false;
  }
  // Large enough that the many short lines go out in few writes; picture
  // streams go from their own memory (WriteToFile).
  std::setvbuf(file, nullptr, _IOFBF, 256 * 1024);
  doc.file = file;
  doc.fileOffset = 0;
  doc.fileFailed = false;
  // Written directly and without a line break: PdfOut would send the bytes to the page that is
  // still open. The buffer can be freed only after this, and PdfEndDocument then adds the rest
  // behind it.
  WriteToFile(doc.buffer.Bytes(), false);
  doc.buffer.Release();
  PdfEndDocument();
  // The result is kept before the fields are reset. The file pointer must be cleared too, or later
  // output would go to a closed file.
  const bool failed = doc.fileFailed;
  doc.file = nullptr;
  doc.fileOffset = 0;
  doc.fileFailed = false;
  // Closing writes out what is still buffered, so a full disk may show only here and counts as a
  // failed save.
  const bool closed = std::fclose(file) == 0;
  // Checked first so that the out-of-memory code stays, where the case below would replace it with
  // a file error.
  if (PdfGetErrorState() == kPdfOutOfMemory) {
    std::remove(path.c_str());
    return false;
  }
  if (failed || !closed) {
    std::remove(path.c_str());
    PdfSetError(kPdfFileCreate);
    return false;
  }
  return true;
}

void PdfFreeBuffer() { Doc().buffer.Release(); }

// ---- Entry points of the application --------------------------------------------------------------

bool PdfCreateEntry(std::string_view orientation, std::string_view unit, std::string_view format) {
  return PdfCreate(orientation, unit, format);
}

bool PdfAddPageEntry(std::string_view orientation, std::string_view format) {
  return PdfAddPage(orientation, format);
}

std::uint64_t PdfDocumentNumber() { return Doc().number; }

float PdfPageWidthEntry() { return PdfGetPageWidth(); }
float PdfPageHeightEntry() { return PdfGetPageHeight(); }

bool PdfImageEntry(std::string_view name, const std::uint8_t* memory, std::size_t size, float x,
                   float y, float w, float h, int link) {
  return PdfImage(name, memory, size, x, y, w, h, link);
}

bool PdfImageEntry(std::string_view name, std::vector<std::uint8_t>&& bytes, float x, float y,
                   float w, float h, int link) {
  // A named rvalue reference counts as an ordinary variable, so without std::move the bytes would
  // not be handed over.
  return PdfImage(name, std::move(bytes), x, y, w, h, link);
}

void PdfBookmarkEntry(std::string_view title, int level, float y) { PdfAddOutline(title, level, y); }

void PdfSetFontEntry(std::string_view family, std::string_view style, int size) {
  PdfSetFont(family, style, size);
}

void PdfTextEntry(float x, float y, std::string_view text) { PdfText(x, y, text); }
void PdfTextColorEntry(int r, int g, int b) { PdfSetTextColor(r, g, b); }
float PdfStringWidthEntry(std::string_view text) { return PdfGetStringWidth(text, true); }
bool PdfSaveEntry(std::string_view fileName) { return PdfSaveToFile(fileName); }

}  // namespace pdf
