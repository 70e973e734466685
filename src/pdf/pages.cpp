// Pages of the PDF writer: starting and ending pages with the state carried
// from one page to the next, annotations placed on pages, and the page
// objects, content streams and page tree written at close.

#include <string>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// Builds pages in memory and turns them into PDF objects when the document closes. PdfAddPage
// copies the drawing state, finishes the previous page, lets PdfBeginPage append a record, then
// writes that state again into the new content stream. PdfLinkArea stores annotation areas in
// points, which PageAnnotations reads back at close. PdfPutPages runs last and in a fixed order:
// count alias, popup objects, page numbers, pages with their contents, page tree. All of it works
// on the single document state returned by Doc().
std::string PageNum(double value) { return FormatDecimalPoint(value, 2); }

// "[x1 y1 x2 y2]" with two decimals.
std::string RectText(double x1, double y1, double x2, double y2) {
  return "[" + PageNum(x1) + " " + PageNum(y1) + " " + PageNum(x2) + " " + PageNum(y2) + "]";
}

// Page numbers count from 1, so 0 and negative values are refused before anyone indexes pages with
// page - 1.
bool ValidPage(std::int32_t page) {
  return page >= 1 && page <= static_cast<std::int32_t>(Doc().pages.size());
}

// The annotation texts of one page, one line each.
std::string PageAnnotations(std::int32_t page) {
  PdfDocumentState& doc = Doc();
  std::string text;
  for (const PdfAnnotationRecord& a : doc.annotations) {
    if (a.page != page) continue;
    // a.y is the top edge, measured in points from the bottom of the page, so the opposite corner
    // is at a.y - a.height.
    const std::string linkStart = "<</Type /Annot /Subtype /Link /Rect " +
                                  RectText(a.x, a.y, a.x + a.width, a.y - a.height) +
                                  " /Border [0 0 0] ";
    switch (a.kind) {
      case kPdfAnnotLink:
        // An address wins over a page target. With neither an address nor an existing target page,
        // the link is left out.
        if (!a.text1.empty()) {
          text += linkStart + "/A <</S /URI /URI " + PdfLiteralString(a.text1) + ">>>>\n";
        } else if (ValidPage(a.target)) {
          // The destination's height is that of the target page itself.
          const PdfPageRecord& target = doc.pages[a.target - 1];
          // target.object must be set by now, which is why PdfPutPages numbers all pages before
          // writing one. targetY runs down from the top in user units: on a page 800 high with k =
          // 2, 50 becomes 700.
          text += linkStart + "/Dest [" + std::to_string(target.object) + " 0 R /XYZ 0 " +
                  PageNum(target.height - a.targetY * doc.k) + " null]>>\n";
        }
        break;
      case kPdfAnnotLaunch: {
        text += linkStart + "/A <</Type /Action /S /Launch /Win <</F " +
                PdfLiteralString(a.text1);
        if (!a.text2.empty()) text += " /D " + PdfLiteralString(a.text2);
        if (!a.text3.empty()) text += " /O " + PdfLiteralString(a.text3);
        if (!a.text4.empty()) text += " /P " + PdfLiteralString(a.text4);
        // Closes three dictionaries: /Win, /A and the annotation itself.
        text += ">>>>>>\n";
        break;
      }
      case kPdfAnnotText:
        text += "<</Type /Annot /Subtype /Text /Name /" + PdfNameText(a.text1) + " /Rect " +
                RectText(a.x, a.y - a.height, a.x + a.width, a.y) +
                " /Border [0 0 0] /Contents " + PdfLiteralString(a.text2) + " /F " +
                std::to_string(a.flags) + " /T " + PdfLiteralString(a.text3) + " /M " +
                PdfLiteralString(a.text4) + " >>\n";
        break;
      case kPdfAnnotPopup:
        // Only references go into the page's list. PutPopupAnnotations has already written both
        // objects and stored the first one's number.
        text += std::to_string(a.object) + " 0 R " + std::to_string(a.object + 1) + " 0 R\n";
        break;
      case kPdfAnnotAttachment: {
        if (a.attachment < 1 || a.attachment > static_cast<std::int32_t>(doc.attachments.size())) {
          break;
        }
        // A negative iconX puts the icon at the right edge of the area.
        const double ax = a.iconX >= 0 ? a.iconX : a.x + a.width;
        text += "<</Type /Annot /Subj " + PdfLiteralString(a.text1) +
                " /Subtype /FileAttachment /FS " +
                std::to_string(doc.attachments[a.attachment - 1].object) + " 0 R /Contents " +
                PdfLiteralString(a.text2) + " /Name /" + PdfNameText(a.text1) + " /T " +
                PdfLiteralString(a.text3) + " /M " + PdfLiteralString(a.text4) + " /Rect " +
                RectText(ax, a.y, ax + a.popupWidth, a.y - a.popupHeight) + " >>\n";
        break;
      }
      default:
        break;
    }
  }
  return text;
}

// Writes two objects per popup, the window and its text note, which name each other. The window
// needs the note's number before the note exists, so a.object + 1 holds only while no other object
// is started between the two. Must run before PageAnnotations, which uses a.object.
void PutPopupAnnotations() {
  for (PdfAnnotationRecord& a : Doc().annotations) {
    if (a.kind != kPdfAnnotPopup) continue;
    PdfNewObject();
    a.object = Doc().n;
    PdfOutLine("<</Type /Annot /Subtype /Popup /Rect " +
               RectText(a.x, a.y, a.x + a.popupWidth, a.y - a.popupHeight) + " /F " +
               std::to_string(a.flags) + " /Parent " + std::to_string(a.object + 1) + " 0 R>>");
    PdfOutLine("endobj");
    PdfNewObject();
    PdfOutLine("<</Type /Annot /Subtype /Text /Rect " +
               RectText(a.x, a.y - a.height, a.x + a.width, a.y) + " /Name /" +
               PdfNameText(a.text1) + " /F " + std::to_string(a.flags) + " /Popup " +
               std::to_string(a.object) + " 0 R /T " + PdfLiteralString(a.text3) + " /M " +
               PdfLiteralString(a.text4) + " /Contents " + PdfLiteralString(a.text2) + ">>");
    PdfOutLine("endobj");
  }
}

}  // namespace

bool PdfBeginPage(std::string_view orientation, std::string_view format) {
  PdfDocumentState& doc = Doc();
  doc.pages.emplace_back();
  doc.page = static_cast<std::int32_t>(doc.pages.size());
  PdfPageRecord& record = doc.pages.back();
  if (!PdfAllocBuffer(record.content, kPdfBufferGranule)) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  record.sizeFlag = false;
  doc.state = kPdfPageOpen;
  // The cursor starts at the margins and no font is chosen, as a new content stream inherits none.
  // PdfAddPage has copied the family beforehand to select it again.
  doc.x = doc.lMargin;
  doc.y = doc.tMargin;
  doc.FontFamily.clear();

  // A given format changes the document's own size and default orientation, so later pages with a
  // blank format keep it. fwPt and fhPt stay as given; only wPt and hPt are turned. "595,842" with
  // "L" gives wPt 842 and hPt 595.
  if (!TrimBlanks(format).empty()) {
    float widthPt = 0;
    float heightPt = 0;
    PdfReadFormat(format, widthPt, heightPt);
    doc.fwPt = widthPt;
    doc.fhPt = heightPt;
    doc.fw = doc.fwPt / doc.k;
    doc.fh = doc.fhPt / doc.k;
    record.sizeFlag = true;
    const std::string upper = ToUpperAscii(TrimBlanks(orientation));
    doc.DefOrientation = (upper == "L" || upper == "LANDSCAPE") ? "L" : "P";
    if (doc.DefOrientation == "L") {
      doc.wPt = doc.fhPt;
      doc.hPt = doc.fwPt;
    } else {
      doc.wPt = doc.fwPt;
      doc.hPt = doc.fhPt;
    }
    doc.w = doc.wPt / doc.k;
    doc.h = doc.hPt / doc.k;
    doc.CurOrientation = doc.DefOrientation;
    doc.PageBreakTrigger = doc.h - doc.bMargin;
  }

  const std::string trimmed = TrimBlanks(orientation);
  // Only the first letter counts, so "landscape" and "L" both give "L"; blank takes the default.
  const std::string pageOrientation =
      trimmed.empty() ? doc.DefOrientation : ToUpperAscii(trimmed.substr(0, 1));
  if (pageOrientation != doc.DefOrientation) record.sizeFlag = true;
  // The size is swapped only when the orientation differs from the previous page's. The page break
  // trigger depends on the height and has to follow.
  if (pageOrientation != doc.CurOrientation) {
    if (pageOrientation == "P") {
      doc.wPt = doc.fwPt;
      doc.hPt = doc.fhPt;
      doc.w = doc.fw;
      doc.h = doc.fh;
    } else {
      doc.wPt = doc.fhPt;
      doc.hPt = doc.fwPt;
      doc.w = doc.fh;
      doc.h = doc.fw;
    }
    doc.PageBreakTrigger = doc.h - doc.bMargin;
    doc.CurOrientation = pageOrientation;
  }
  // The record keeps its own size in points, because the document's values may have changed by the
  // time PdfPutPages writes the /MediaBox.
  record.width = doc.wPt;
  record.height = doc.hPt;
  return true;
}

// In PDF each page's stream starts with default graphics settings, so line width, font and colours
// must be written again. The copies are taken before the footer runs, which keeps the footer's
// changes off the next page.
bool PdfAddPage(std::string_view orientation, std::string_view format) {
  PdfDocumentState& doc = Doc();
  if (doc.state == kPdfNoDocument && !PdfCreate("", "", "")) return false;
  const std::string family = doc.FontFamily;
  const std::string style = doc.FontStyle + (doc.underline ? "U" : "");
  const std::int32_t size = doc.FontSizePt;
  const float lineWidth = doc.LineWidth;
  const std::string drawColor = doc.DrawColor;
  const std::string fillColor = doc.FillColor;
  const std::string textColor = doc.TextColor;
  const bool colorFlag = doc.ColorFlag;

  // The footer belongs to the old page and must run before PdfEndPage and before doc.page moves
  // on.
  if (doc.page > 0) {
    doc.InFooter = true;
    if (doc.footerProcedure) doc.footerProcedure(doc.footerData);
    doc.InFooter = false;
    PdfEndPage();
  }
  if (!PdfBeginPage(orientation, format)) return false;

  PdfOutLine("2 J");
  doc.LineWidth = lineWidth;
  PdfOutLine(PageNum(lineWidth * doc.k) + " w");
  if (!TrimBlanks(family).empty()) PdfSetFont(family, style, size);
  doc.DrawColor = drawColor;
  // "0 G" and "0 g" (black) are what a PDF page starts with, so they need no output.
  if (drawColor != "0 G") PdfOutLine(drawColor);
  doc.FillColor = fillColor;
  if (fillColor != "0 g") PdfOutLine(fillColor);
  doc.TextColor = textColor;
  doc.ColorFlag = colorFlag;

  doc.InHeader = true;
  if (doc.headerProcedure) doc.headerProcedure(doc.headerData);
  doc.InHeader = false;

  // Whatever the header procedure changed is put back, so the page body starts with the settings
  // from before the call.
  if (doc.LineWidth != lineWidth) {
    doc.LineWidth = lineWidth;
    PdfOutLine(PageNum(lineWidth * doc.k) + " w");
  }
  if (!TrimBlanks(family).empty()) PdfSetFont(family, style, size);
  if (doc.DrawColor != drawColor) {
    doc.DrawColor = drawColor;
    PdfOutLine(drawColor);
  }
  if (doc.FillColor != fillColor) {
    doc.FillColor = fillColor;
    PdfOutLine(fillColor);
  }
  doc.TextColor = textColor;
  doc.ColorFlag = colorFlag;
  if (doc.pageNumbering) ++doc.PageCounter;
  return true;
}

void PdfEndPage() {
  // The hooks run before the state changes, while the page still counts as open.
  for (PdfHookProcedure procedure : Hooks().pageEnd) procedure();
  Doc().state = kPdfDocumentOpen;
}

void PdfRestoreAtPageEnd() {
  PdfDocumentState& doc = Doc();
  // "Q" must match one saved graphics state. Clearing the angle first makes a second call write
  // nothing.
  if (doc.rotationAngle != 0) {
    doc.rotationAngle = 0;
    PdfOutLine("Q");
  }
}

bool PdfReplaceInBuffer(PdfByteBuffer& buffer, std::string_view search,
                        std::string_view replacement) {
  // An empty search text would match at every position without moving on, and the loop below would
  // never end.
  if (search.empty()) return true;
  const std::string_view text = buffer.View();
  if (text.find(search) == std::string_view::npos) return true;
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string_view::npos;
       at = text.find(search, from)) {
    // Copies the gap before the match, then the replacement: with "{n}" replaced by "12", "1/{n}."
    // becomes "1/", "12" and finally ".".
    result.append(text.substr(from, at - from));
    result.append(replacement);
    from = at + search.size();
  }
  result.append(text.substr(from));
  // The old buffer is replaced only after the new one is complete, so a failed append leaves it
  // unchanged.
  PdfByteBuffer replaced;
  if (!PdfBufferAppend(replaced, result)) return false;
  buffer = std::move(replaced);
  return true;
}

// Turns user units from the top into points from the bottom: with hPt 800 and k 2, y = 10 and h =
// 5 give a top of 780 and a height of 10. A link has one area, so placing it again moves it.
void PdfLinkArea(float x, float y, float w, float h, int link) {
  PdfDocumentState& doc = Doc();
  if (link < 1 || link > static_cast<int>(doc.annotations.size())) return;
  PdfAnnotationRecord& a = doc.annotations[link - 1];
  a.x = x * doc.k;
  a.y = doc.hPt - y * doc.k;
  a.width = w * doc.k;
  a.height = h * doc.k;
  a.page = doc.page;
}

void PdfPutPages() {
  PdfDocumentState& doc = Doc();
  const auto count = static_cast<std::int32_t>(doc.pages.size());
  // The total is known only now. The alias must be replaced before compression, which would hide
  // its bytes.
  if (!doc.pageCountAlias.empty()) {
    const std::string total = std::to_string(count);
    for (PdfPageRecord& page : doc.pages) {
      PdfReplaceInBuffer(page.content, EncodeAnsi(doc.pageCountAlias), total);
    }
  }
  // Popups use up object numbers, so they come before the page numbers are computed from doc.n.
  PutPopupAnnotations();

  // Every page's object number is known before the first is written, so
  // links may point at later pages.
  for (std::int32_t i = 0; i < count; ++i) doc.pages[i].object = doc.n + 1 + 2 * i;

  std::string kids;
  for (std::int32_t i = 0; i < count; ++i) {
    PdfPageRecord& page = doc.pages[i];
    // Must receive the number computed above: with doc.n at 10, pages get 11, 13, 15 and their
    // contents 12, 14, 16. Starting any other object in this loop would break the links.
    PdfNewObject();
    kids += std::to_string(doc.n) + " 0 R ";
    PdfOutLine("<</Type /Page");
    PdfOutLine("/Parent 1 0 R");
    PdfOutLine("/MediaBox [0 0 " + PageNum(page.width) + " " + PageNum(page.height) + "]");
    PdfOutLine("/Resources 2 0 R");
    const std::string annotations = PageAnnotations(i + 1);
    if (!annotations.empty()) {
      PdfOutLine("/Annots [");
      // Drops the line break that ends the last annotation.
      PdfOut(std::string_view(annotations).substr(0, annotations.size() - 1));
      PdfOutLine("]");
    }
    PdfOutLine("/Contents " + std::to_string(doc.n + 1) + " 0 R>>");
    PdfOutLine("endobj");

    std::string filter;
    // Runs before /Length is written, since compression changes content.used. The filter is named
    // only when the bytes were really replaced.
    if (doc.compressProcedure && doc.compressProcedure(page.content)) {
      filter = "/Filter /FlateDecode ";
    }
    PdfNewObject();
    PdfOutLine("<<" + filter + "/Length " + std::to_string(page.content.used) + ">>");
    PdfPutStream(page.content.Bytes());
    PdfOutLine("endobj");
    page.content.Release();
  }

  // Object 1 is written last, once all kids are known. Its number is fixed, so its offset is
  // recorded by hand instead of through PdfNewObject.
  doc.offsets[0] = static_cast<std::uint32_t>(PdfDocumentOffset());
  PdfOutLine("1 0 obj");
  PdfOutLine("<</Type /Pages");
  if (!kids.empty()) kids.pop_back();
  PdfOutLine("/Kids [" + kids + "]");
  PdfOutLine("/Count " + std::to_string(count));
  PdfOutLine(">>");
  PdfOutLine("endobj");
}

}  // namespace pdf
