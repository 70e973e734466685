#pragma once
// The PDF writer: PDF 1.3 documents built in memory and written to a file in
// one write. One document at a time, used by one thread at a time: the
// window thread, or the thread a PDF run writes a student's pages on (the
// window thread meanwhile draws the next student and leaves the writer alone).
//
// Positions and sizes are in user units (millimetres unless the document was
// created with another unit) measured from the top-left corner of the page.
// Texts are UTF-8; the file's own texts are written in Windows-1252.
//
// Failures set a sticky error code (PdfGetErrorState, PdfErrorText) that only
// the next PdfCreate clears. An image that cannot be read is left out of the
// document: nothing refers to it, PdfImage returns false and the error state
// names the reason, so the caller can report it after saving.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/byte_buffer.h"

namespace pdf {

// Error codes of PdfGetErrorState.
enum PdfErrorCode : std::int32_t {
  kPdfNoError = 0,
  kPdfPng16Bit = 1,
  kPdfPngAlpha = 2,
  kPdfPngCompression = 3,
  kPdfPngFilter = 4,
  kPdfPngInterlaced = 5,
  kPdfPngNoPalette = 6,
  kPdfJpegUnsupported = 7,
  kPdfImageOpen = 8,
  kPdfImageRead = 9,
  kPdfJfifMissing = 10,
  kPdfNotJpeg = 11,
  kPdfBadPng = 12,
  kPdfMetafile = 13,
  kPdfNotJpegOrPng = 14,
  kPdfBadFileName = 15,
  kPdfFileCreate = 16,
  kPdfFileOpen = 17,
  kPdfOutOfMemory = 18,
  kPdfBookmark = 19,
};

// ---- The operations the application calls -------------------------------

// Once per program run, before anything else of the writer.
void PdfInitWriter();
// Starts a document; empty texts give portrait, millimetres and A4.
bool PdfCreateEntry(std::string_view orientation, std::string_view unit, std::string_view format);
// A number of its own for each document started in this program run (the
// current or last one); 0 before the first.
std::uint64_t PdfDocumentNumber();
// Starts a page: "P" or "L" (empty: the document's default), format "" or "w,h" in points.
bool PdfAddPageEntry(std::string_view orientation, std::string_view format);
float PdfPageWidthEntry();
float PdfPageHeightEntry();
// Places an encoded JPEG or PNG held in memory (see PdfImage).
bool PdfImageEntry(std::string_view name, const std::uint8_t* memory, std::size_t size, float x,
                   float y, float w, float h, int link);
bool PdfImageEntry(std::string_view name, std::vector<std::uint8_t>&& bytes, float x, float y,
                   float w, float h, int link);
void PdfBookmarkEntry(std::string_view title, int level, float y);
void PdfSetFontEntry(std::string_view family, std::string_view style, int size);
void PdfTextEntry(float x, float y, std::string_view text);
void PdfTextColorEntry(int r, int g, int b);
float PdfStringWidthEntry(std::string_view text);
// Closes the document and writes it. True when the file was written; the
// error state may still name an image that was left out.
bool PdfSaveEntry(std::string_view fileName);

// ---- Document (creation, getters, saving) --------------------------------

bool PdfCreate(std::string_view orientation, std::string_view unit, std::string_view format);
float PdfGetScaleFactor();
int PdfGetObjectCount();
float PdfGetPageWidth();
float PdfGetPageHeight();
int PdfGetPageNumber();
float PdfGetY();
std::int32_t PdfGetErrorState();
// The text of the current error code; empty for none, 13 and unknown codes.
std::string PdfErrorText();
void PdfSetMargins(float left, float top, float right);
void PdfSetAutoPageBreak(bool on, float margin);
// zoom: -1 whole page, -2 page width, -3 real size, -4 full screen, else per cent;
// layout: "/SinglePage", "/OneColumn" or "/TwoColumnLeft".
void PdfSetDisplayMode(std::int32_t zoom, std::string_view layout);
// Adds an empty page when there is none, runs the footer and closes the document.
void PdfEndDocument();
bool PdfSaveToFile(std::string_view fileName);
// Frees the document's output buffer.
void PdfFreeBuffer();

// ---- Pages ----------------------------------------------------------------

bool PdfAddPage(std::string_view orientation, std::string_view format);
// Positions link number `link` (1-based) over the given area of the current page.
void PdfLinkArea(float x, float y, float w, float h, int link);

// ---- Images -----------------------------------------------------------------

// Places an image. memory == nullptr reads the file named by `name`. A name
// placed again reuses the first image. w or h of 0 follow from the image's
// size. False when the image could not be read (nothing is placed then).
bool PdfImage(std::string_view name, const std::uint8_t* memory, std::size_t size, float x,
              float y, float w, float h, int link);
// The same, taking over the caller's encoded bytes instead of copying them
// (they are dropped when the name was placed before or cannot be read).
bool PdfImage(std::string_view name, std::vector<std::uint8_t>&& bytes, float x, float y, float w,
              float h, int link);

// ---- Outlines -------------------------------------------------------------------

// Adds a bookmark to the current page; y of -1 means the current y.
void PdfAddOutline(std::string_view title, int level, float y);
std::int32_t PdfGetCurrentPageForOutline();

// ---- Fonts and text -------------------------------------------------------------

// Standard families: Courier, Helvetica (Arial), Times, Symbol, ZapfDingbats;
// any other family is a TrueType font of the system, embedded in the file.
// style: letters B, I, U. size in points (0: the current size).
void PdfSetFont(std::string_view family, std::string_view style, int size);
void PdfSetFontSize(int size);
float PdfGetStringWidth(std::string_view text, bool inUserUnits = true);
void PdfText(float x, float y, std::string_view text);
void PdfSetTextColor(int r, int g, int b);
// border: 0 none, 1 frame, or -(1 left + 2 top + 4 right + 8 bottom);
// ln: 0 right, 1 next line, 2 below; align: "L", "C", "R", "FJ".
void PdfCell(float w, float h, std::string_view text, int border = 0, int ln = 0,
             std::string_view align = "", bool fill = false, int link = 0);
// Returns the number of lines written.
int PdfMultiCell(float w, float h, std::string_view text, int border = 0,
                 std::string_view align = "J", bool fill = false, float indent = 0);
void PdfWriteWrappedText(float h, std::string_view text, int link = 0);

// A font of the system as the writer reads it: its face name and whole file.
struct PdfSystemFont {
  std::string faceName;
  std::string data;
};
// Finds the system font of a family and style (bold, italic). The default
// looks through the usual font folders for TrueType files.
using PdfSystemFontSource =
    std::function<bool(std::string_view family, bool bold, bool italic, PdfSystemFont& out)>;
void PdfSetSystemFontSource(PdfSystemFontSource source);

// ---- Further operations: shapes and paths ---------------------------------------

void PdfMoveTo(float x, float y);
void PdfLineTo(float x, float y);
void PdfCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
void PdfLine(float x1, float y1, float x2, float y2);
void PdfRect(float x, float y, float w, float h);
// style "F" fill, "DF" fill and stroke, anything else stroke.
void PdfRectangle(float x, float y, float w, float h, std::string_view style);
// "D" s, "DF" b, "F" f, "" S, anything else as given.
void PdfPaintOperator(std::string_view style);
void PdfTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                 std::string_view style);
void PdfEllipse(float x, float y, float rx, float ry, std::string_view style);
void PdfCircle(float x, float y, float r, std::string_view style);
void PdfRoundedRect(float x, float y, float w, float h, float r, std::string_view style);
void PdfSector(float xc, float yc, float rx, float ry, float a, float b, std::string_view style,
               bool clockwise = true, float origin = 90);

// ---- Colours, line width and dash ----------------------------------------------

void PdfSetDrawColor(int r, int g = -1, int b = -1);
void PdfWriteFillColor(int r, int g = -1, int b = -1);
void PdfSetDrawCmyk(float c, float m, float y, float k);
void PdfSetFillColorCmyk(float c, float m, float y, float k);
void PdfSetTextColorCmyk(float c, float m, float y, float k);
void PdfSetLineWidth(float width);
void PdfSetDash(float dash, float gap);

// ---- Transformations ---------------------------------------------------------------

void PdfTransform(float a, float b, float c, float d, float e, float f);
void PdfTranslate(float tx, float ty);
void PdfRotate(float angle, float x = -1, float y = -1);
int PdfScale(float sx, float sy, float x = -1, float y = -1);
int PdfSkew(float ax, float ay, float x = -1, float y = -1);

// ---- Further cells and text -----------------------------------------------------

// Writes as much of the text as fits (with the suffix) and returns the rest.
std::string PdfFittedCell(float w, float h, std::string_view text, int border, int ln,
                          std::string_view align, bool fill, int link, std::string_view suffix);
void PdfSubWrite(float h, std::string_view text, int link, int size, float offset);
void PdfLabelAndMultiCell(float w, float h, std::string_view label, std::string_view text,
                          int border, std::string_view align, bool fill);
void PdfLineBreak(float h = -1);

// ---- Position, margins and accessors ---------------------------------------------

float PdfGetX();
void PdfSetX(float x);
void PdfSetY(float y);
void PdfSetXY(float x, float y);
void PdfSetLeftMargin(float margin);
void PdfSetTopMargin(float margin);
void PdfSetRightMargin(float margin);
float PdfGetLeftMargin();
float PdfGetRightMargin();
void PdfSetCellMargin(float margin);
float PdfGetCellMargin();
void PdfSetWordSpacing(float ws);
float PdfGetWordSpacing();
float PdfGetFontSize();
int PdfGetFontSizePoints();

// ---- Document information, JavaScript and options ---------------------------------

void PdfSetTitle(std::string_view text);
void PdfSetSubject(std::string_view text);
void PdfSetAuthor(std::string_view text);
void PdfSetKeywords(std::string_view text);
void PdfSetCreator(std::string_view text);
void PdfSetJavaScript(std::string_view text);
bool PdfAppendJavaScriptFile(std::string_view fileName);
void PdfSetPageCountAlias(std::string_view alias);
void PdfEnablePageCountFlag();
void PdfClearPageCountFlag();
std::int32_t PdfGetPageCountFlag();
void PdfSetLineFeedWidth(std::int32_t value);
std::int32_t PdfGetLineFeedWidth();

using PdfPageProcedure = std::function<void(std::int32_t data)>;
using PdfAcceptPageBreakProcedure = std::function<bool()>;
// Replaces the buffer by its compressed (zlib) form and returns true, or
// returns false and leaves it as it is.
using PdfCompressProcedure = std::function<bool(PdfByteBuffer& buffer)>;
void PdfSetHeaderProcedure(PdfPageProcedure procedure, std::int32_t data = 0);
void PdfSetFooterProcedure(PdfPageProcedure procedure, std::int32_t data = 0);
void PdfSetAcceptPageBreakProcedure(PdfAcceptPageBreakProcedure procedure);
bool PdfAcceptPageBreak();
void PdfSetCompressProcedure(PdfCompressProcedure procedure);

// ---- Links, annotations, attachments and contents entries ------------------------

int PdfAddLink();
void PdfSetLink(int link, float y = -1, int page = -1, std::string_view address = "");
void PdfSetLaunchLink(int link, float y, int page, std::string_view file,
                      std::string_view directory, std::string_view operation,
                      std::string_view parameters);
void PdfSetTextAnnotation(int link, float y, int page, std::string_view contents,
                          std::string_view author, std::time_t date, std::string_view icon,
                          std::int32_t flags);
void PdfSetPopupAnnotation(int link, float y, int page, std::string_view contents,
                           std::string_view author, float popupWidth, float popupHeight,
                           std::time_t date, std::string_view icon, std::int32_t flags);
void PdfSetAttachmentAnnotation(int link, int attachment, float iconX, int page,
                                std::string_view contents, std::string_view author,
                                float popupWidth, float popupHeight, std::time_t date,
                                std::string_view icon, std::int32_t flags);
// Embeds a file; returns its number, or 0 (error 17) when it is empty or unreadable.
int PdfAttachFile(std::string_view fileName, std::string_view description);
void PdfAddTocEntry(std::string_view text, int level);
void PdfTocEntry(std::string_view text, int level);

// ---- Writer housekeeping -------------------------------------------------------------

void PdfClearResourcesHooks();
void PdfClearCatalogHooks();
void PdfClearEndDocumentHooks();
void PdfResetHooks();
using PdfHookProcedure = void (*)();
void PdfAddPageEndHook(PdfHookProcedure procedure);
void PdfAddResourcesHook(PdfHookProcedure procedure);
void PdfAddCatalogHook(PdfHookProcedure procedure);
void PdfAddEndDocumentHook(PdfHookProcedure procedure);

}  // namespace pdf
