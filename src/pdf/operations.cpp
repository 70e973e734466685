// Further operations of the PDF writer: shapes and paths, colours, line
// width and dash, transformations, further cells, position and margins,
// document information and options, links, annotations, attachments and
// contents entries.

#include <sys/stat.h>

#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <numbers>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

std::string OpNum(double value) { return FormatDecimalPoint(value, 2); }
std::string OpDec3(double value) { return FormatDecimalPoint(value, 3); }

// A point of the page in points: "<x> <y>".
std::string Point(double x, double y) {
  const PdfDocumentState& doc = Doc();
  // PDF measures y upward from the bottom edge while callers measure it downward from the top, so
  // y is taken from the page height before scaling. With h = 100 and k = 2, the point (5, 10)
  // becomes x = 10 and y = (100 - 10) * 2 = 180.
  return OpNum(x * doc.k) + " " + OpNum((doc.h - y) * doc.k);
}

bool PageOpen() { return Doc().page > 0; }

std::string GrayOrRgb(int r, int g, int b, const char* grayOp, const char* rgbOp) {
  // A g of -1 marks a call that gives only a gray level in r; black takes the same short form. So
  // (128, -1, any) gives 0.502 with the gray operator, while (255, 0, 0) needs all three parts and
  // the colour operator.
  if ((r == 0 && g == 0 && b == 0) || g == -1) return OpDec3(r / 255.0) + " " + grayOp;
  return OpDec3(r / 255.0) + " " + OpDec3(g / 255.0) + " " + OpDec3(b / 255.0) + " " + rgbOp;
}

std::string CmykText(float c, float m, float y, float k, const char* op) {
  return OpNum(c) + " " + OpNum(m) + " " + OpNum(y) + " " + OpNum(k) + "  " + op;
}

PdfAnnotationRecord* Annotation(int link) {
  PdfDocumentState& doc = Doc();
  // Link numbers start at 1, as PdfAddLink hands them out, so 0 and numbers past the end give null
  // and the setters below then do nothing. The pointer leads into a vector: do not keep it across
  // a PdfAddLink call, which may move the records.
  if (link < 1 || link > static_cast<int>(doc.annotations.size())) return nullptr;
  return &doc.annotations[link - 1];
}

void SetTarget(PdfAnnotationRecord& a, float y, int page) {
  // Exactly -1 stands for the current position or page, resolved now rather than when the record
  // is written. A y of -1 can therefore not be given as a real coordinate.
  a.targetY = y == -1 ? Doc().y : y;
  a.target = page == -1 ? Doc().page : page;
}

std::string AnnotationDate(std::time_t date) {
  return "D:" + FormatLocalDate(date) + Doc().TimeZoneText;
}

std::string NoteIcon(std::string_view icon) {
  const std::string upper = ToUpperAscii(icon);
  // PDF names are case-sensitive, so a match in any case returns the spelling of this list: "key"
  // gives "Key". An unknown or empty name falls through to the default below.
  for (const char* name : {"Comment", "Key", "Note", "Help", "NewParagraph", "Paragraph", "Insert"}) {
    if (upper == ToUpperAscii(name)) return name;
  }
  return "Note";
}

std::string AttachmentIcon(std::string_view icon) {
  const std::string upper = ToUpperAscii(icon);
  for (const char* name : {"Graph", "Paperclip", "GraphPushPin", "Tag"}) {
    if (upper == ToUpperAscii(name)) return name;
  }
  return "GraphPushPin";
}

void SetNote(PdfAnnotationRecord& a, std::int32_t kind, std::string_view contents,
             std::string_view author, std::time_t date, std::string icon, std::int32_t flags) {
  // The text fields are shared by the annotation kinds and change meaning with kind: a note holds
  // icon, contents, author and date here, while PdfSetLaunchLink puts file, directory, operation
  // and parameters into the same four.
  a.kind = kind;
  a.text1 = std::move(icon);
  a.text2 = std::string(contents);
  a.text3 = std::string(author);
  a.text4 = AnnotationDate(date);
  a.flags = flags;
}

std::string FileNamePart(std::string_view path) {
  // Both separators count, so "docs/a.txt" and "docs\a.txt" each give "a.txt". A path without a
  // separator is returned whole.
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// ---- Shapes and paths ---------------------------------------------------------------------

void PdfMoveTo(float x, float y) { PdfOutLine(Point(x, y) + " m"); }
void PdfLineTo(float x, float y) { PdfOutLine(Point(x, y) + " l"); }

void PdfCurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  PdfOutLine(Point(x1, y1) + " " + Point(x2, y2) + " " + Point(x3, y3) + " c");
}

void PdfLine(float x1, float y1, float x2, float y2) {
  PdfOutLine(Point(x1, y1) + " m " + Point(x2, y2) + " l S");
}

void PdfRect(float x, float y, float w, float h) {
  const float k = Doc().k;
  // The corner given is the upper left one. Since the PDF y axis points up, the height is negated
  // to let the rectangle extend down the page.
  PdfOutLine(Point(x, y) + " " + OpNum(w * k) + " " + OpNum(-h * k) + " re");
}

void PdfRectangle(float x, float y, float w, float h, std::string_view style) {
  PdfRect(x, y, w, h);
  // The "re" operator already leaves a closed path, so the plain stroke "S" and fill-and-stroke
  // "B" suffice here, unlike in PdfPaintOperator. A style other than "F" and "DF" strokes the
  // outline.
  PdfOutLine(style == "F" ? "f" : style == "DF" ? "B" : "S");
}

void PdfPaintOperator(std::string_view style) {
  // "D" and "DF" close the path before painting, so callers need not draw the last side back to
  // the start. An empty style strokes the path without closing it, and other text is written as
  // the operator itself, which lets a caller pass for example "f*" for an even-odd fill.
  if (style == "D") {
    PdfOutLine("s");
  } else if (style == "DF") {
    PdfOutLine("b");
  } else if (style == "F") {
    PdfOutLine("f");
  } else if (style.empty()) {
    PdfOutLine("S");
  } else {
    PdfOutLine(style);
  }
}

void PdfTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                 std::string_view style) {
  // Only two sides are drawn; the third comes from the closing done by the paint operator, so an
  // empty style leaves it out.
  PdfMoveTo(x1, y1);
  PdfLineTo(x2, y2);
  PdfLineTo(x3, y3);
  PdfPaintOperator(style);
}

void PdfEllipse(float x, float y, float rx, float ry, std::string_view style) {
  // This is the usual distance of the control points for a quarter ellipse drawn as one Bezier
  // curve, about 0.5523 of the radius. For rx = 10 the control points lie about 5.52 from the end
  // points.
  const float arc = 4.0f / 3.0f * (std::numbers::sqrt2_v<float> - 1);
  const float lx = arc * rx;
  const float ly = arc * ry;
  // The path starts at the rightmost point and runs through the top, left and bottom back to the
  // start, each curve beginning where the last one ended.
  PdfMoveTo(x + rx, y);
  PdfCurveTo(x + rx, y - ly, x + lx, y - ry, x, y - ry);
  PdfCurveTo(x - lx, y - ry, x - rx, y - ly, x - rx, y);
  PdfCurveTo(x - rx, y + ly, x - lx, y + ry, x, y + ry);
  PdfCurveTo(x + lx, y + ry, x + rx, y + ly, x + rx, y);
  PdfPaintOperator(style);
}

void PdfCircle(float x, float y, float r, std::string_view style) { PdfEllipse(x, y, r, r, style); }

void PdfRoundedRect(float x, float y, float w, float h, float r, std::string_view style) {
  // The outline starts below the upper left corner and runs clockwise. The left side is not drawn:
  // it comes from the closing in PdfPaintOperator. Corner control points sit at half the radius,
  // so the corners are not exact circle arcs.
  PdfMoveTo(x, y + r);
  PdfCurveTo(x, y + r / 2, x + r / 2, y, x + r, y);
  PdfLineTo(x + w - r, y);
  PdfCurveTo(x + w - r / 2, y, x + w, y + r / 2, x + w, y + r);
  PdfLineTo(x + w, y + h - r);
  PdfCurveTo(x + w, y + h - r / 2, x + w - r / 2, y + h, x + w - r, y + h);
  PdfLineTo(x + r, y + h);
  PdfCurveTo(x + r / 2, y + h, x, y + h - r / 2, x, y + h - r);
  PdfPaintOperator(style);
}

void PdfSector(float xc, float yc, float rx, float ry, float a, float b, std::string_view style,
               bool clockwise, float origin) {
  constexpr double kPi = std::numbers::pi;
  // Angles are in degrees, and the path itself runs counterclockwise. A clockwise sector is
  // mirrored about origin with its ends swapped: a = 0, b = 90, origin = 90 gives start 0 and end
  // 90, the quarter from twelve to three o'clock.
  double start = clockwise ? origin - b : a + origin;
  double end = clockwise ? origin - a : b + origin;
  // The remainder keeps the sign of its operand, so adding 360 makes both angles positive. An end
  // below the start gets one more turn: 350 to 10 becomes 710 to 370, then 730, a sweep of 20
  // degrees.
  start = std::fmod(start, 360.0) + 360;
  end = std::fmod(end, 360.0) + 360;
  if (end < start) end += 360;
  start = start / 180 * kPi;
  end = end / 180 * kPi;
  double d = end - start;
  // Equal angles after the reduction mean a full turn, so 0 to 360 draws the whole ellipse, and so
  // does any call with a equal to b.
  if (d == 0) d = 2 * kPi;
  // Gives the control point distances for an arc from half its angle, scaled by each radius. A
  // quarter arc has half = 45 degrees and f = 0.5523, the constant of PdfEllipse. The zero test
  // avoids a division by zero.
  auto factors = [&](double half, double& fx, double& fy) {
    const double sine = std::sin(half);
    if (sine == 0) {
      fx = fy = 0;
      return;
    }
    const double f = 4.0 / 3.0 * (1 - std::cos(half)) / sine;
    fx = f * rx;
    fy = f * ry;
  };
  double fx = 0, fy = 0;
  factors(d / 2, fx, fy);
  PdfMoveTo(xc, yc);
  PdfLineTo(static_cast<float>(xc + rx * std::cos(start)),
            static_cast<float>(yc - ry * std::sin(start)));
  // Each control point lies on the tangent at its end of the arc: a quarter turn ahead of the
  // start angle and a quarter turn behind the end angle. The y terms are subtracted because page
  // coordinates grow downward.
  auto arc = [&](double s, double e) {
    PdfCurveTo(static_cast<float>(xc + rx * std::cos(s) + fx * std::cos(s + kPi / 2)),
               static_cast<float>(yc - ry * std::sin(s) - fy * std::sin(s + kPi / 2)),
               static_cast<float>(xc + rx * std::cos(e) + fx * std::cos(e - kPi / 2)),
               static_cast<float>(yc - ry * std::sin(e) - fy * std::sin(e - kPi / 2)),
               static_cast<float>(xc + rx * std::cos(e)), static_cast<float>(yc - ry * std::sin(e)));
  };
  // One Bezier curve follows a wide arc poorly, so from 90 degrees on the sweep is cut into four
  // equal pieces. Each spans d / 4, hence the half angle d / 8. Working from d rather than end
  // also covers the full turn, where end still equals start.
  if (d >= kPi / 2) {
    factors(d / 8, fx, fy);
    for (int i = 0; i < 4; ++i) arc(start + i * d / 4, start + (i + 1) * d / 4);
  } else {
    arc(start, end);
  }
  PdfPaintOperator(style);
}

// ---- Colours, line width and dash -----------------------------------------------------------

void PdfSetDrawColor(int r, int g, int b) {
  PdfDocumentState& doc = Doc();
  // The colour is kept as finished operator text, so it can be set before the first page; only an
  // open page gets it at once.
  doc.DrawColor = GrayOrRgb(r, g, b, "G", "RG");
  if (PageOpen()) PdfOutLine(doc.DrawColor);
}

void PdfWriteFillColor(int r, int g, int b) {
  PdfDocumentState& doc = Doc();
  doc.FillColor = GrayOrRgb(r, g, b, "g", "rg");
  // Fill and text colours are compared as operator text, so the flag must be refreshed whenever
  // either one changes. Equal colours written in different colour spaces count as different.
  doc.ColorFlag = doc.FillColor != doc.TextColor;
  if (PageOpen()) PdfOutLine(doc.FillColor);
}

void PdfSetDrawCmyk(float c, float m, float y, float k) {
  PdfDocumentState& doc = Doc();
  doc.DrawColor = CmykText(c, m, y, k, "K");
  if (PageOpen()) PdfOutLine(doc.DrawColor);
}

void PdfSetFillColorCmyk(float c, float m, float y, float k) {
  PdfDocumentState& doc = Doc();
  doc.FillColor = CmykText(c, m, y, k, "k");
  doc.ColorFlag = doc.FillColor != doc.TextColor;
  if (PageOpen()) PdfOutLine(doc.FillColor);
}

void PdfSetTextColorCmyk(float c, float m, float y, float k) {
  PdfDocumentState& doc = Doc();
  // Nothing is written to the page here: in PDF, text and fills share one non-stroking colour, so
  // writing it now would also recolour the shapes that follow.
  doc.TextColor = CmykText(c, m, y, k, "k");
  doc.ColorFlag = doc.FillColor != doc.TextColor;
}

void PdfSetLineWidth(float width) {
  PdfDocumentState& doc = Doc();
  doc.LineWidth = width;
  if (PageOpen()) PdfOutLine(OpNum(width * doc.k) + " w");
}

void PdfSetDash(float dash, float gap) {
  const float k = Doc().k;
  // Both lengths must be non-zero for a dashed line; if either is zero, the empty array restores a
  // solid line.
  if (dash != 0 && gap != 0) {
    PdfOutLine("[" + OpDec3(dash * k) + " " + OpDec3(gap * k) + "] 0 d");
  } else {
    PdfOutLine("[] 0 d");
  }
}

// ---- Transformations ----------------------------------------------------------------------

void PdfTransform(float a, float b, float c, float d, float e, float f) {
  // The matrix goes out as given, so e and f are in points with y upward, not in page units. It
  // multiplies the current matrix and lasts until the graphics state is restored, as no "q" is
  // written here.
  PdfOutLine(OpDec3(a) + " " + OpDec3(b) + " " + OpDec3(c) + " " + OpDec3(d) + " " + OpDec3(e) + " " +
             OpDec3(f) + " cm");
}

void PdfTranslate(float tx, float ty) { PdfTransform(1, 0, 0, 1, tx, ty); }

void PdfRotate(float angle, float x, float y) {
  PdfDocumentState& doc = Doc();
  if (x == -1) x = doc.x;
  if (y == -1) y = doc.y;
  // Rotations do not add up: an active one is ended first by restoring the state its "q" saved.
  // That also drops colours, widths and transformations written to the page since. An angle of 0
  // therefore just ends the rotation.
  if (doc.rotationAngle != 0) PdfOutLine("Q");
  doc.rotationAngle = angle;
  if (angle == 0) return;
  const double radians = angle * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double cx = x * doc.k;
  const double cy = (doc.h - y) * doc.k;
  // The two matrices together turn the page about the chosen point. PDF applies the later one
  // first: it moves the centre to the origin, then this one rotates counterclockwise for positive
  // angles and moves the centre back.
  PdfOutLine("q " + FormatDecimalPoint(c, 5) + " " + FormatDecimalPoint(s, 5) + " " +
             FormatDecimalPoint(-s, 5) + " " + FormatDecimalPoint(c, 5) + " " + OpNum(cx) + " " +
             OpNum(cy) + " cm");
  PdfOutLine("1 0 0 1 " + OpNum(-cx) + " " + OpNum(-cy) + " cm");
}

int PdfScale(float sx, float sy, float x, float y) {
  PdfDocumentState& doc = Doc();
  if (x == -1) x = doc.x;
  if (y == -1) y = doc.y;
  if (x == 0 || y == 0) return -1;
  // The factors arrive as percentages, 100 meaning unchanged. The offsets keep the chosen point in
  // place: with sx = 200 and a point at 100 points, the offset is 100 * (1 - 2) = -100, and 2 *
  // 100 - 100 is 100 again.
  sx /= 100;
  sy /= 100;
  PdfTransform(sx, 0, 0, sy, x * doc.k * (1 - sx), (doc.h - y) * doc.k * (1 - sy));
  return 0;
}

int PdfSkew(float ax, float ay, float x, float y) {
  PdfDocumentState& doc = Doc();
  if (x == -1) x = doc.x;
  if (y == -1) y = doc.y;
  // The tangent grows without bound towards 90 degrees, so such angles are refused with -1 and
  // nothing is written.
  if (ax <= -90 || ax >= 90 || ay <= -90 || ay >= 90) return -1;
  const double tx = std::tan(ax * std::numbers::pi / 180);
  const double ty = std::tan(ay * std::numbers::pi / 180);
  // The offsets cancel the shift that the skew gives to the chosen point, so that point stays
  // where it is.
  PdfTransform(1, static_cast<float>(ty), static_cast<float>(tx), 1,
               static_cast<float>(-(doc.h - y) * doc.k * tx), static_cast<float>(-x * doc.k * ty));
  return 0;
}

// ---- Further cells and text --------------------------------------------------------------------

std::string PdfFittedCell(float w, float h, std::string_view textUtf8, int border, int ln,
                          std::string_view align, bool fill, int link, std::string_view suffix) {
  PdfDocumentState& doc = Doc();
  // A width of zero or less reaches from the current position to the right margin.
  if (w <= 0) w = doc.w - doc.rMargin - doc.x;
  // Text widths are measured in thousandths of the font size, so the inner width is converted to
  // that unit. With w = 52, cMargin = 1 and FontSize = 5 the room is 50 * 1000 / 5 = 10000. The
  // fallback to 1 avoids a division by zero.
  const float room = (w - 2 * doc.cMargin) * 1000 / (doc.FontSize > 0 ? doc.FontSize : 1);
  const std::u16string text = Utf8ToUtf16(textUtf8);
  if (PdfStringWidth16(text) <= room) {
    PdfCell16(w, h, text, border, ln, align, fill, link);
    return {};
  }
  const std::u16string tail = Utf8ToUtf16(suffix);
  // Tries ever shorter beginnings, from one unit less than the whole down to a single one, each
  // with the suffix added. The first fit is the longest; the part cut off is returned without the
  // suffix, so the caller can go on with it.
  for (std::size_t n = text.size(); n-- > 1;) {
    const std::u16string candidate = text.substr(0, n) + tail;
    if (PdfStringWidth16(candidate) <= room) {
      PdfCell16(w, h, candidate, border, ln, align, fill, link);
      return Utf16ToUtf8(text.substr(n));
    }
  }
  return {};
}

void PdfSubWrite(float h, std::string_view text, int link, int size, float offset) {
  PdfDocumentState& doc = Doc();
  const std::int32_t kept = doc.FontSizePt;
  PdfSetFontSize(size);
  // The baseline moves by three tenths of the size change plus the offset, both turned from points
  // into page units. Going from 12 to 8 points with offset 4 and k = 1 gives -1.2 + 4 = 2.8
  // upward.
  const float shift = static_cast<float>(size - kept) / doc.k * 0.3f + offset / doc.k;
  // PdfSetY sends x back to the left margin, so x is saved before each vertical move and set again
  // after it.
  float x = doc.x;
  PdfSetY(doc.y - shift);
  PdfSetX(x);
  PdfWriteWrappedText(h, text, link);
  x = doc.x;
  // Adding the shift to the present y, rather than restoring the old one, keeps any lines the text
  // has advanced.
  PdfSetY(doc.y + shift);
  PdfSetX(x);
  PdfSetFontSize(kept);
}

void PdfLabelAndMultiCell(float w, float h, std::string_view label, std::string_view text,
                          int border, std::string_view align, bool fill) {
  PdfDocumentState& doc = Doc();
  const float startX = doc.x;
  if (w == 0) w = doc.w - doc.rMargin - doc.x;
  const float labelWidth = PdfGetStringWidth(label) + 2 * doc.cMargin;
  PdfCell(labelWidth, h, label, 0, 0, "", false, 0);
  // The text gets the width left beside the label. Only x returns to its start afterwards; y stays
  // where the text ended.
  PdfMultiCell(w - labelWidth, h, text, border, align, fill, 0);
  doc.x = startX;
}

void PdfLineBreak(float h) {
  PdfDocumentState& doc = Doc();
  doc.x = doc.lMargin;
  // A negative height stands for the height of the last cell; zero only returns to the left
  // margin.
  doc.y += h < 0 ? doc.lastCellHeight : h;
}

// ---- Position, margins and accessors ---------------------------------------------------------

float PdfGetX() { return Doc().x; }
// A negative x counts from the right edge: -10 on a page 210 wide gives 200.
void PdfSetX(float x) { Doc().x = x >= 0 ? x : Doc().w + x; }

void PdfSetY(float y) {
  PdfDocumentState& doc = Doc();
  doc.x = doc.lMargin;
  doc.y = y >= 0 ? y : doc.h + y;
}

void PdfSetXY(float x, float y) {
  // The order matters: PdfSetY resets x to the left margin and would undo an earlier PdfSetX.
  PdfSetY(y);
  PdfSetX(x);
}

void PdfSetLeftMargin(float margin) {
  PdfDocumentState& doc = Doc();
  doc.lMargin = margin;
  // On an open page the position is pushed right if it would lie outside the new margin; it is
  // never pulled left.
  if (PageOpen() && margin > doc.x) doc.x = margin;
}

void PdfSetTopMargin(float margin) { Doc().tMargin = margin; }
void PdfSetRightMargin(float margin) { Doc().rMargin = margin; }
float PdfGetLeftMargin() { return Doc().lMargin; }
float PdfGetRightMargin() { return Doc().rMargin; }
void PdfSetCellMargin(float margin) { Doc().cMargin = margin; }
float PdfGetCellMargin() { return Doc().cMargin; }
void PdfSetWordSpacing(float ws) { Doc().wordSpacing = ws; }
float PdfGetWordSpacing() { return Doc().wordSpacing; }
float PdfGetFontSize() { return Doc().FontSize; }
int PdfGetFontSizePoints() { return Doc().FontSizePt; }

// ---- Document information, JavaScript and options ------------------------------------------

void PdfSetTitle(std::string_view text) { Doc().title = std::string(text); }
void PdfSetSubject(std::string_view text) { Doc().subject = std::string(text); }
void PdfSetAuthor(std::string_view text) { Doc().author = std::string(text); }
void PdfSetKeywords(std::string_view text) { Doc().keywords = std::string(text); }
void PdfSetCreator(std::string_view text) { Doc().creator = std::string(text); }
void PdfSetJavaScript(std::string_view text) { Doc().javaScript = std::string(text); }

bool PdfAppendJavaScriptFile(std::string_view fileName) {
  std::ifstream file{std::string(fileName), std::ios::binary};
  if (!file) return false;
  // The content of the file takes the place of the script held so far. If the file cannot be
  // opened, that script stays as it was.
  Doc().javaScript.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

void PdfSetPageCountAlias(std::string_view alias) { Doc().pageCountAlias = std::string(alias); }

void PdfEnablePageCountFlag() {
  Doc().pageNumbering = true;
  // This is the field that PdfSetLineFeedWidth and PdfGetLineFeedWidth use, so enabling the flag
  // overwrites a value set there. Clearing the flag leaves the field alone.
  Doc().pageCountFlag2 = 1;
}

void PdfClearPageCountFlag() { Doc().pageNumbering = false; }
std::int32_t PdfGetPageCountFlag() { return Doc().pageNumbering ? 1 : 0; }
void PdfSetLineFeedWidth(std::int32_t value) { Doc().pageCountFlag2 = value; }
std::int32_t PdfGetLineFeedWidth() { return Doc().pageCountFlag2; }

void PdfSetHeaderProcedure(PdfPageProcedure procedure, std::int32_t data) {
  Doc().headerProcedure = std::move(procedure);
  Doc().headerData = data;
}

void PdfSetFooterProcedure(PdfPageProcedure procedure, std::int32_t data) {
  Doc().footerProcedure = std::move(procedure);
  Doc().footerData = data;
}

void PdfSetAcceptPageBreakProcedure(PdfAcceptPageBreakProcedure procedure) {
  Doc().acceptPageBreakProcedure = std::move(procedure);
}

bool PdfAcceptPageBreak() {
  const PdfDocumentState& doc = Doc();
  // A procedure, once set, decides alone; the automatic page break setting counts only without
  // one.
  return doc.acceptPageBreakProcedure ? doc.acceptPageBreakProcedure() : doc.AutoPageBreak;
}

void PdfSetCompressProcedure(PdfCompressProcedure procedure) {
  Doc().compressProcedure = std::move(procedure);
}

// ---- Links, annotations, attachments and contents entries --------------------------------------

int PdfAddLink() {
  // Reserves an empty record and returns its number, counted from 1. One of the setters below
  // fills it in later, so a link can be used before its target is known.
  Doc().annotations.emplace_back();
  return static_cast<int>(Doc().annotations.size());
}

void PdfSetLink(int link, float y, int page, std::string_view address) {
  PdfAnnotationRecord* a = Annotation(link);
  if (a == nullptr) return;
  a->kind = kPdfAnnotLink;
  SetTarget(*a, y, page);
  a->text1 = std::string(address);
}

void PdfSetLaunchLink(int link, float y, int page, std::string_view file,
                      std::string_view directory, std::string_view operation,
                      std::string_view parameters) {
  PdfAnnotationRecord* a = Annotation(link);
  if (a == nullptr) return;
  a->kind = kPdfAnnotLaunch;
  SetTarget(*a, y, page);
  a->text1 = std::string(file);
  a->text2 = std::string(directory);
  // Only the first letter counts: "print" or "P" selects printing, and anything else, even an
  // empty text, selects opening.
  a->text3 = !operation.empty() && (operation[0] == 'P' || operation[0] == 'p') ? "Print" : "Open";
  a->text4 = std::string(parameters);
}

void PdfSetTextAnnotation(int link, float y, int page, std::string_view contents,
                          std::string_view author, std::time_t date, std::string_view icon,
                          std::int32_t flags) {
  PdfAnnotationRecord* a = Annotation(link);
  if (a == nullptr) return;
  SetTarget(*a, y, page);
  SetNote(*a, kPdfAnnotText, contents, author, date, NoteIcon(icon), flags);
}

void PdfSetPopupAnnotation(int link, float y, int page, std::string_view contents,
                           std::string_view author, float popupWidth, float popupHeight,
                           std::time_t date, std::string_view icon, std::int32_t flags) {
  PdfAnnotationRecord* a = Annotation(link);
  if (a == nullptr) return;
  SetTarget(*a, y, page);
  SetNote(*a, kPdfAnnotPopup, contents, author, date, NoteIcon(icon), flags);
  // The popup size is converted to points here, while the target y stays in page units.
  a->popupWidth = popupWidth * Doc().k;
  a->popupHeight = popupHeight * Doc().k;
}

void PdfSetAttachmentAnnotation(int link, int attachment, float iconX, int page,
                                std::string_view contents, std::string_view author,
                                float popupWidth, float popupHeight, std::time_t date,
                                std::string_view icon, std::int32_t flags) {
  PdfAnnotationRecord* a = Annotation(link);
  // PdfAttachFile returns 0 on failure, so passing its result straight on leaves the record
  // untouched in that case.
  if (a == nullptr || attachment == 0) return;
  SetNote(*a, kPdfAnnotAttachment, contents, author, date, AttachmentIcon(icon), flags);
  a->attachment = attachment;
  a->iconX = iconX;
  // Unlike the other setters, this one stores the page as given: -1 is not replaced by the current
  // page.
  a->page = page;
  a->popupWidth = popupWidth * Doc().k;
  a->popupHeight = popupHeight * Doc().k;
}

int PdfAttachFile(std::string_view fileName, std::string_view description) {
  const std::string path(fileName);
  std::ifstream file(path, std::ios::binary);
  std::string data;
  if (file) data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // A missing file and an empty one are treated alike: the error is set and 0 returned, which is
  // never a valid attachment number.
  if (data.empty()) {
    PdfSetError(kPdfFileOpen);
    return 0;
  }
  std::time_t modified = std::time(nullptr);
  std::time_t created = modified;
  struct statx info {};
  // The creation time is not recorded by every file system, so its mask bit is tested and the
  // modification time used instead. If the call fails, both dates stay at the current time.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &info) == 0) {
    modified = info.stx_mtime.tv_sec;
    created = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : modified;
  }
  PdfAttachmentRecord record;
  record.data = std::move(data);
  // Name and description are escaped once here because PdfPutEmbeddedFiles writes them between
  // parentheses as they are. Escaping them again there would double the backslashes.
  record.name = PdfEscapeLiteral(FileNamePart(fileName));
  record.description = PdfEscapeLiteral(description);
  record.creationDate = "D:" + FormatLocalDate(created, true) + "Z";
  record.modificationDate = "D:" + FormatLocalDate(modified, true) + "Z";
  Doc().attachments.push_back(std::move(record));
  return static_cast<int>(Doc().attachments.size());
}

void PdfAddTocEntry(std::string_view text, int level) {
  // The entry keeps PageCounter, not the page index that PdfAddOutline stores.
  Doc().toc.push_back(PdfTocRecord{level, Doc().PageCounter, std::string(text)});
}

void PdfTocEntry(std::string_view text, int level) { PdfAddTocEntry(text, level); }

}  // namespace pdf
