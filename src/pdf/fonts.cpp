// Fonts and text of the PDF writer: font selection and the font list, the
// standard fonts, string widths, single texts, cells, multi-line cells,
// flowing text, and the font objects written at close.

#include <cmath>
#include <string>

#include "pdf/standard_fonts.h"
#include "pdf/writer_state.h"

namespace pdf {

namespace {

// Shared by all documents of the process: PdfAddFont asks it for the font file of a family that is
// not a standard font. PdfSetSystemFontSource replaces it.
PdfSystemFontSource gFontSource = PdfFindFontFile;

std::string Num(double value) { return FormatDecimalPoint(value, 2); }
std::string Dec3(double value) { return FormatDecimalPoint(value, 3); }

// Courier is monospaced, so one table with 600 in all 256 places serves its four styles.
const std::array<std::uint16_t, 256> kCourier = [] {
  std::array<std::uint16_t, 256> widths{};
  widths.fill(600);
  return widths;
}();

// Gives null while no valid font is selected, so callers must test the result. The pointer leads
// into doc.fonts; fetch it again after a call that may add a font, because growing the list can
// move the records.
PdfFontRecord* CurrentFont() {
  PdfDocumentState& doc = Doc();
  if (doc.currentFont < 0 || doc.currentFont >= static_cast<std::int32_t>(doc.fonts.size())) {
    return nullptr;
  }
  return &doc.fonts[doc.currentFont];
}

// The width of one character in 1000 units per em.
std::int32_t CharWidth(const PdfFontRecord& font, char16_t c) {
  // A TrueType font whose file could not be read has no real widths; 1000 matches the table
  // PdfAddFont fills in for it.
  if (font.type == kPdfTrueTypeFont && !font.hasMetrics) return 1000;
  if (font.unicode) {
    // The map is indexed by the full 16-bit character, so a unicode font needs 65536 entries in
    // glyphMap. Glyph 0 means the font has no shape for the character.
    const std::uint16_t glyph = font.glyphMap[c];
    return glyph == 0 ? 1000 : font.glyphs[glyph].width;
  }
  // A negative code means Windows-1252 has no byte for the character; it then counts as 600 units
  // instead of indexing the table.
  const int code = Windows1252Byte(c);
  return code < 0 ? 600 : font.widths[code];
}

// The width of a character in the current font; the font is looked up each
// time, since a page break inside a cell may add fonts to the list.
std::int32_t CurrentCharWidth(char16_t c) {
  const PdfFontRecord* font = CurrentFont();
  return font != nullptr ? CharWidth(*font, c) : 0;
}

// y of a text's baseline in points from the bottom of the page.
double PageY(double y) { return (Doc().h - y) * Doc().k; }

// Takes off at most one line end, "\n" first and then "\r": "a\r\n" becomes "a", but "a\n\n" keeps
// one "\n".
std::u16string StripTrailingLineEnd(std::u16string text) {
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  return text;
}

// Word spacing widens each space character, so this count turns a spacing into extra width and
// spare width into a spacing.
std::size_t CountSpaces(std::u16string_view text) {
  std::size_t spaces = 0;
  for (char16_t c : text) spaces += c == u' ';
  return spaces;
}

// Takes the next object number. The font dictionaries refer to their descriptor as the object
// right after them, so call this directly after writing the dictionary. A fontFileObject of 0
// leaves out the reference to an embedded file.
void PutFontDescriptor(const PdfFontRecord& font, std::int32_t fontFileObject) {
  PdfNewObject();
  PdfOutLine("<</Type /FontDescriptor");
  PdfOutLine("/FontName /" + PdfNameText(font.baseFont));
  PdfOutLine("/Ascent " + std::to_string(font.ascent));
  PdfOutLine("/Descent " + std::to_string(font.descent));
  PdfOutLine("/CapHeight " + std::to_string(font.capHeight));
  PdfOutLine("/Flags 4");
  PdfOutLine("/FontBBox [" + std::to_string(font.bbox[0]) + " " + std::to_string(font.bbox[1]) +
             " " + std::to_string(font.bbox[2]) + " " + std::to_string(font.bbox[3]) + "]");
  PdfOutLine("/ItalicAngle " + Num(font.italicAngle));
  PdfOutLine("/StemV " + std::to_string(font.stemWidth));
  // Glyph 0 is what a viewer shows for a missing character, so its width is used when the glyph
  // list was read.
  const std::int32_t missing =
      font.hasMetrics && !font.glyphs.empty() ? font.glyphs[0].width : 1000;
  PdfOutLine("/MissingWidth " + std::to_string(missing));
  if (fontFileObject > 0) PdfOutLine("/FontFile2 " + std::to_string(fontFileObject) + " 0 R");
  PdfOutLine(">>");
  PdfOutLine("endobj");
}

// A stream object of bytes, compressed by the compress procedure or else
// ASCII85-encoded; lengthLine names the original size when wanted.
void PutEncodedStream(PdfByteBuffer& data, std::string_view originalLengthKey) {
  PdfDocumentState& doc = Doc();
  // Must be read before encoding, which changes data.used.
  const std::size_t originalSize = data.used;
  PdfOutLine("<<");
  // A compress procedure that returns false must leave the buffer as it was, since the same bytes
  // are then ASCII85-encoded.
  if (doc.compressProcedure && doc.compressProcedure(data)) {
    PdfOutLine("/Filter /FlateDecode");
  } else {
    PdfAscii85Stream(data, 73);
    PdfOutLine("/Filter /ASCII85Decode");
  }
  // /Length is the encoded size, so this line has to follow both encoding branches.
  PdfOutLine("/Length " + std::to_string(data.used));
  if (!originalLengthKey.empty()) {
    PdfOutLine(std::string(originalLengthKey) + " " + std::to_string(originalSize));
  }
  PdfOutLine(">>");
  PdfPutStream(data.Bytes());
  PdfOutLine("endobj");
}

}  // namespace

void PdfSetSystemFontSource(PdfSystemFontSource source) {
  // An empty source restores the default lookup, so gFontSource does not become empty through this
  // call.
  gFontSource = source ? std::move(source) : PdfSystemFontSource(PdfFindFontFile);
}

// Looks up an upper-case family name joined to its style, such as "TIMESBI". The match is exact
// and B must come before I, which PdfSetFont arranges. An unknown name gives null and leaves
// baseFont untouched; baseFont itself may be null.
const std::array<std::uint16_t, 256>* StandardFontWidths(std::string_view name,
                                                         std::string* baseFont) {
  struct Standard {
    std::string_view name;
    std::string_view base;
    const std::array<std::uint16_t, 256>* widths;
  };
  static const Standard kStandard[] = {
      {"COURIER", "Courier", &kCourier},
      {"COURIERB", "Courier-Bold", &kCourier},
      {"COURIERI", "Courier-Oblique", &kCourier},
      {"COURIERBI", "Courier-BoldOblique", &kCourier},
      {"HELVETICA", "Helvetica", &kHelvetica},
      {"HELVETICAB", "Helvetica-Bold", &kHelveticaBold},
      {"HELVETICAI", "Helvetica-Oblique", &kHelvetica},
      {"HELVETICABI", "Helvetica-BoldOblique", &kHelveticaBold},
      {"TIMES", "Times-Roman", &kTimesRoman},
      {"TIMESB", "Times-Bold", &kTimesBold},
      {"TIMESI", "Times-Italic", &kTimesItalic},
      {"TIMESBI", "Times-BoldItalic", &kTimesBoldItalic},
      {"SYMBOL", "Symbol", &kSymbol},
      {"ZAPFDINGBATS", "ZapfDingbats", &kZapfDingbats},
  };
  for (const Standard& standard : kStandard) {
    if (standard.name == name) {
      if (baseFont != nullptr) *baseFont = std::string(standard.base);
      return standard.widths;
    }
  }
  return nullptr;
}

// Appends exactly one record on every path, even when no font file is found; PdfSetFont relies on
// this and takes the last entry as its new font. A standard font needs no file, a TrueType font is
// read and embedded, and a font without a readable file gets fixed widths.
void PdfAddFont(std::string_view family, std::string_view style, std::string_view lookupName) {
  PdfDocumentState& doc = Doc();
  PdfFontRecord font;
  font.lookupName = std::string(lookupName);
  font.style = std::string(style);
  // Numbered from 1 in list order; this is the number in the /F names of the page content.
  font.index = static_cast<std::int32_t>(doc.fonts.size()) + 1;
  // Family "Helvetica" with style "B" is looked up as "HELVETICAB". A match also sets baseFont.
  if (const auto* widths = StandardFontWidths(ToUpperAscii(family) + font.style, &font.baseFont)) {
    font.type = kPdfStandardFont;
    font.widths = *widths;
    doc.fonts.push_back(std::move(font));
    return;
  }

  font.type = kPdfTrueTypeFont;
  const bool bold = font.style.find('B') != std::string::npos;
  const bool italic = font.style.find('I') != std::string::npos;
  // Together with the face name these bits identify a stored file: bold italic gives 768, and 772
  // with underline. doc.underline must therefore be set before this call, as PdfSetFont does.
  const std::int32_t styleBits = (bold ? 256 : 0) + (italic ? 512 : 0) + (doc.underline ? 4 : 0);
  // Stands as the name unless the font source supplies a face name.
  font.baseFont = TrimBlanks(family);
  PdfSystemFont system;
  if (gFontSource && gFontSource(family, bold, italic, system)) {
    font.baseFont = system.faceName;
    std::int32_t file = -1;
    // A file already stored for the same face and bits is used again, so it is embedded once.
    for (std::size_t i = 0; i < doc.fontFiles.size(); ++i) {
      if (doc.fontFiles[i].faceName == system.faceName && doc.fontFiles[i].styleBits == styleBits) {
        file = static_cast<std::int32_t>(i);
        break;
      }
    }
    // This refers either to the stored file or to system.data. The parse below must finish before
    // system.data is moved into the list, because bytes points into it.
    const std::string& data = file >= 0 ? doc.fontFiles[file].data : system.data;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // If parsing fails, hasMetrics is not set here and a newly found file is not stored, so the
    // font falls to the fixed widths below.
    if (PdfReadTrueTypeFont(bytes, font)) {
      font.hasMetrics = true;
      if (file < 0) {
        doc.fontFiles.push_back(
            PdfFontFileRecord{std::move(system.data), 0, styleBits, system.faceName});
        file = static_cast<std::int32_t>(doc.fontFiles.size()) - 1;
      }
      // The font keeps its own file, so a bold face never borrows the
      // regular face's glyphs.
      font.fontFile = file;
    }
  }
  if (!font.hasMetrics) {
    // Without the font's file its texts measure 1000 per character.
    font.unicode = false;
    font.glyphs.clear();
    font.glyphMap.clear();
    font.widths.fill(1000);
  } else if (!font.unicode) {
    // Flattens the two-step lookup from code to glyph to width into the table that CharWidth and
    // the /Widths array read.
    for (std::size_t code = 0; code < 256; ++code) {
      font.widths[code] = static_cast<std::uint16_t>(font.glyphs[font.glyphMap[code]].width);
    }
  }
  doc.fonts.push_back(std::move(font));
}

// Selects a font, adding it to the list on first use. An empty family or a size of 0 keeps the
// current value, while an empty style means regular without underline.
void PdfSetFont(std::string_view familyText, std::string_view styleText, int size) {
  PdfDocumentState& doc = Doc();
  std::string family = TrimBlanks(familyText);
  if (family.empty()) family = doc.FontFamily;
  std::string upperFamily = ToUpperAscii(family);
  // Arial is mapped to Helvetica, so it uses the standard font and needs no file.
  if (upperFamily == "ARIAL") family = upperFamily = "HELVETICA";
  std::string style = ToUpperAscii(TrimBlanks(styleText));
  if (upperFamily == "SYMBOL" || upperFamily == "ZAPFDINGBATS") style.clear();
  // Underline is drawn as a rectangle and is no property of the font, so "BU" selects style "B"
  // and sets the flag. This happens before the early return below, so a change of underline alone
  // still takes effect.
  if (const auto u = style.find('U'); u != std::string::npos) {
    doc.underline = true;
    std::erase(style, 'U');
  } else {
    doc.underline = false;
  }
  if (style == "IB") style = "BI";
  if (size == 0) size = doc.FontSizePt;
  if (upperFamily == ToUpperAscii(doc.FontFamily) && style == doc.FontStyle &&
      size == doc.FontSizePt) {
    return;
  }
  std::string lookup = style;
  // Pads the style to three characters: bold Helvetica becomes "__B+HELVETICA" and the regular
  // style "___+HELVETICA".
  if (lookup.size() < 3) lookup.insert(0, 3 - lookup.size(), '_');
  lookup += "+" + upperFamily;
  std::int32_t found = -1;
  for (std::size_t i = 0; i < doc.fonts.size(); ++i) {
    if (doc.fonts[i].lookupName == lookup) found = static_cast<std::int32_t>(i);
  }
  if (found < 0) {
    PdfAddFont(family, style, lookup);
    found = static_cast<std::int32_t>(doc.fonts.size()) - 1;
  }
  doc.currentFont = found;
  doc.FontFamily = family;
  doc.FontStyle = style;
  doc.FontSizePt = size;
  // k is the number of points per user unit, so FontSize is the size in user units; 12 points at k
  // = 2 give 6.
  doc.FontSize = static_cast<float>(size) / doc.k;
  // The font operator belongs in page content, so before the first page only the state is
  // recorded.
  if (doc.page > 0) {
    PdfOutLine("BT /F" + std::to_string(doc.fonts[found].index) + " " + Num(size) + " Tf ET");
  }
}

void PdfSetFontSize(int size) {
  PdfDocumentState& doc = Doc();
  if (size == doc.FontSizePt) return;
  doc.FontSizePt = size;
  doc.FontSize = static_cast<float>(size) / doc.k;
  // The size is kept even when no font is selected; the operator needs a font number and is then
  // left out.
  const PdfFontRecord* font = CurrentFont();
  if (doc.page > 0 && font != nullptr) {
    PdfOutLine("BT /F" + std::to_string(font->index) + " " + Num(size) + " Tf ET");
  }
}

// Turns text into the codes the current font expects. A unicode font takes the UTF-16 units
// unchanged, because PdfPutFonts writes it with a map from these units to glyphs. Other fonts get
// one Windows-1252 code per unit, with '?' where none exists.
std::u16string PdfFontCodes(std::u16string_view text) {
  const PdfFontRecord* font = CurrentFont();
  if (font != nullptr && font->unicode) return std::u16string(text);
  std::u16string codes;
  codes.reserve(text.size());
  for (char16_t c : text) {
    const int code = Windows1252Byte(c);
    codes += static_cast<char16_t>(code < 0 ? '?' : code);
  }
  return codes;
}

// Sums widths in 1000 units per em, without word spacing; without a font the result is 0. Multiply
// by FontSize / 1000 for user units: five Courier characters are 3000 units, or 12 at a FontSize
// of 4.
float PdfStringWidth16(std::u16string_view text) {
  const PdfFontRecord* font = CurrentFont();
  if (font == nullptr) return 0;
  double width = 0;
  for (char16_t c : text) width += CharWidth(*font, c);
  return static_cast<float>(width);
}

float PdfGetStringWidth(std::string_view text, bool inUserUnits) {
  const float width = PdfStringWidth16(Utf8ToUtf16(text));
  return inUserUnits ? width * Doc().FontSize / 1000 : width;
}

void PdfSetTextColor(int r, int g, int b) {
  PdfDocumentState& doc = Doc();
  // A g of -1 marks a grey given in r alone. Black also takes this shorter form.
  if ((r == 0 && g == 0 && b == 0) || g == -1) {
    doc.TextColor = Dec3(r / 255.0) + " g";
  } else {
    doc.TextColor = Dec3(r / 255.0) + " " + Dec3(g / 255.0) + " " + Dec3(b / 255.0) + " rg";
  }
  // PDF paints text in the fill colour. ColorFlag makes PdfText and PdfCell16 set TextColor
  // between q and Q, so the fill colour of shapes is back in force afterwards.
  if (doc.FillColor != doc.TextColor) doc.ColorFlag = true;
}

// Appends a filled rectangle to out without writing it, so that the caller can keep it within the
// same colour setting as the text. x and y are the start of the baseline in user units.
void PdfUnderline(float x, float y, std::u16string_view text, std::string& out) {
  PdfDocumentState& doc = Doc();
  // Word spacing is added because the viewer widens the spaces by it; without it the line would be
  // too short under justified text.
  const double width =
      PdfStringWidth16(text) * doc.FontSize / 1000 + doc.wordSpacing * CountSpaces(text);
  // Already in points, so not scaled by k. The minus makes the rectangle extend downwards: 12
  // points give -0.6, and bold doubles it to -1.2.
  double thickness = -0.05 * doc.FontSizePt;
  if (doc.FontStyle.find('B') != std::string::npos) thickness *= 2;
  out += Num(x * doc.k) + " " + Num(PageY(y + 0.1 * doc.FontSize)) + " " + Num(width * doc.k) +
         " " + Num(thickness) + " re f";
}

// Draws at the given baseline and leaves doc.x and doc.y alone.
void PdfText(float x, float y, std::string_view textUtf8) {
  PdfDocumentState& doc = Doc();
  if (textUtf8.empty()) return;
  const std::u16string text = Utf8ToUtf16(textUtf8);
  std::string prefix;
  if (doc.ColorFlag) prefix = "q " + doc.TextColor + " ";
  prefix += "BT " + Num(x * doc.k) + " " + Num(PageY(y)) + " Td (";
  std::string suffix = ") Tj ET";
  if (doc.underline) {
    suffix += " ";
    PdfUnderline(x, y, text, suffix);
  }
  // Q has to come after the underline, or the line would lose the text colour.
  if (doc.ColorFlag) suffix += " Q";
  PdfByteBuffer bytes;
  if (PdfEscapeText(prefix, suffix, PdfFontCodes(text), bytes, false)) PdfOut(bytes.Bytes());
}

// Draws one box with an optional line of text and moves the position. A border of 1 frames the
// box, and a negative one is minus a sum of sides: 1 left, 2 top, 4 right, 8 bottom. With ln 0 the
// position moves right, with 1 to the left margin below, with 2 straight down. A width of 0
// reaches to the right margin.
void PdfCell16(float w, float h, std::u16string_view textIn, int border, int ln,
               std::string_view align, bool fill, int link) {
  PdfDocumentState& doc = Doc();
  const std::u16string text = StripTrailingLineEnd(std::u16string(textIn));
  const float k = doc.k;
  // Headers and footers never break the page here, since the page change itself must not start
  // another one.
  if (doc.y + h > doc.PageBreakTrigger && !doc.InFooter && !doc.InHeader && PdfAcceptPageBreak()) {
    const float x = doc.x;
    const float ws = doc.wordSpacing;
    const std::string orientation = doc.CurOrientation;
    // Spacing is switched off so that whatever PdfAddPage writes is not stretched, and is set
    // again for the rest of the paragraph. x is restored too, while y stays where the new page put
    // it.
    doc.wordSpacing = 0;
    PdfOutLine("0 Tw");
    PdfAddPage(orientation, "");
    doc.x = x;
    doc.wordSpacing = ws;
    PdfOutLine(Dec3(ws * k) + " Tw");
  }
  // Comes after the page break, which restores x, so the width is measured from the final
  // position.
  if (w == 0) w = doc.w - doc.rMargin - doc.x;
  std::string s;
  if (fill || border == 1) {
    const char* op = fill ? (border == 1 ? "B" : "f") : "S";
    // PDF's y axis points up, so the negative height draws the box downwards from its top edge.
    s = Num(doc.x * k) + " " + Num(PageY(doc.y)) + " " + Num(w * k) + " " + Num(-h * k) +
        " re " + op + " ";
  }
  if (border < 0) {
    // For example, -5 gives 5, which draws the left and right sides.
    const int sides = -border;
    const float x = doc.x;
    const float y = doc.y;
    auto side = [&](float x1, float y1, float x2, float y2) {
      s += Num(x1 * k) + " " + Num(PageY(y1)) + " m " + Num(x2 * k) + " " + Num(PageY(y2)) +
           " l S ";
    };
    if (sides & 1) side(x, y, x, y + h);
    if (sides & 2) side(x, y, x + w, y);
    if (sides & 4) side(x + w, y, x + w, y + h);
    if (sides & 8) side(x, y + h, x + w, y + h);
  }
  const bool justify = align == "FJ";
  if (!text.empty()) {
    const float width = PdfStringWidth16(text) * doc.FontSize / 1000;
    float dx = doc.cMargin;
    if (align == "R") {
      dx = w - doc.cMargin - width;
    } else if (align == "C") {
      dx = (w - width) / 2;
    } else if (justify) {
      const std::size_t spaces = CountSpaces(text);
      // Shares the spare width among the spaces: a cell of 100 with margins of 1 and a text of 88
      // leaves 10, so five spaces get 2 each. It is set before PdfUnderline runs, which adds it to
      // its width.
      doc.wordSpacing = spaces > 0 ? (w - 2 * doc.cMargin - width) / spaces : 0;
      PdfOutLine(Dec3(doc.wordSpacing * k) + " Tw");
    }
    // Background and borders come before the text in the same output, so the text lies on top of
    // the fill.
    std::string prefix = s;
    if (doc.ColorFlag) prefix += "q " + doc.TextColor + " ";
    // Puts the baseline a little below the middle: with h = 10 and FontSize = 4 it lies 6.2 below
    // the top of the cell.
    const float textY = doc.y + 0.5f * h + 0.3f * doc.FontSize;
    prefix += "BT " + Num((doc.x + dx) * k) + " " + Num(PageY(textY)) + " Td (";
    std::string suffix = ") Tj ET";
    if (doc.underline) {
      suffix += " ";
      PdfUnderline(doc.x + dx, textY, text, suffix);
    }
    if (doc.ColorFlag) suffix += " Q";
    PdfByteBuffer bytes;
    if (PdfEscapeText(prefix, suffix, PdfFontCodes(text), bytes, false)) PdfOut(bytes.Bytes());
    if (link > 0) {
      PdfLinkArea(doc.x + dx, doc.y + 0.5f * h - 0.5f * doc.FontSize, width, doc.FontSize, link);
    }
    if (justify) {
      // FJ spacing belongs to this one cell and would otherwise stretch later texts.
      PdfOutLine("0 Tw");
      doc.wordSpacing = 0;
    }
  } else if (!s.empty()) {
    PdfOut(s);
  }
  doc.lastCellHeight = h;
  if (ln > 0) {
    doc.y += h;
    if (ln == 1) doc.x = doc.lMargin;
  } else {
    doc.x += w;
  }
}

void PdfCell(float w, float h, std::string_view text, int border, int ln, std::string_view align,
             bool fill, int link) {
  PdfCell16(w, h, Utf8ToUtf16(text), border, ln, align, fill, link);
}

// Breaks text into lines at spaces and newlines, writes each through PdfCell16 and returns the
// number of lines. In the scan, j is the start of the line, i the current character, sep the last
// space or -1, l the width so far and ls the width before that space. Afterwards x is at the left
// margin and y below the last line.
int PdfMultiCell(float w, float h, std::string_view textUtf8, int border, std::string_view align,
                 bool fill, float indent) {
  PdfDocumentState& doc = Doc();
  if (w == 0) w = doc.w - doc.rMargin - doc.x;
  auto maxWidth = [&](float room) {
    // Converts a width to the units of CharWidth: room 50 with margins of 1 and FontSize 4 gives
    // 12000. A font size of 0 would divide by zero, so the limit becomes practically endless.
    return doc.FontSize > 0 ? (room - 2 * doc.cMargin) * 1000 / doc.FontSize : 1e30f;
  };
  const float wmax = maxWidth(w);
  std::u16string s;
  for (char16_t c : Utf8ToUtf16(textUtf8)) {
    if (c != u'\r') s += c;
  }
  std::size_t nb = s.size();
  // One closing newline is ignored, so it adds no empty line.
  if (nb > 0 && s[nb - 1] == u'\n') --nb;

  // The bottom side, 8, is held back from b until the last line is known.
  const int sides = border == 1 ? 15 : border < 0 ? -border : 0;
  int b = sides & 7;  // left, top and right on the first line
  const int b2 = sides & 5;  // left and right below it
  std::size_t i = 0, j = 0, spaces = 0;
  std::ptrdiff_t sep = -1;
  double l = 0, ls = 0;
  int lines = 1;
  bool firstLine = true;
  // Writes s from from up to, but not including, to, with the borders b holds at that moment.
  // PdfCell16 moves y down; x is put back here because the first line may be indented.
  auto emit = [&](std::size_t from, std::size_t to) {
    const float startX = doc.x;
    float width = w;
    if (firstLine && indent != 0) {
      doc.x += indent;
      width -= indent;
    }
    PdfCell16(width, h, std::u16string_view(s).substr(from, to - from), b ? -b : 0, 2, align,
              fill, 0);
    doc.x = startX;
    firstLine = false;
  };
  // Ends the stretching of a preceding justified line, for lines that must keep their natural
  // spacing: those before a newline, those cut inside a word and the last one.
  auto resetSpacing = [&] {
    if (doc.wordSpacing > 0) {
      doc.wordSpacing = 0;
      PdfOutLine("0 Tw");
    }
  };
  while (i < nb) {
    const char16_t c = s[i];
    const float lineMax = firstLine ? maxWidth(w - indent) : wmax;
    if (c == u'\n') {
      resetSpacing();
      emit(j, i);
      ++i;
      sep = -1, j = i, l = 0, spaces = 0, ++lines;
      if (sides && lines == 2) b = b2;
      continue;
    }
    if (c == u' ') {
      sep = static_cast<std::ptrdiff_t>(i);
      // Saved before the space's own width is added, because a line broken here ends without that
      // space.
      ls = l;
      ++spaces;
    }
    l += CurrentCharWidth(c);
    if (l > lineMax) {
      if (sep == -1) {
        // Even a character wider than the line must be taken, or the loop would never advance.
        if (i == j) ++i;
        resetSpacing();
        emit(j, i);
      } else {
        if (align == "J") {
          doc.wordSpacing =
              spaces > 1 ? static_cast<float>((lineMax - ls) / 1000 * doc.FontSize / (spaces - 1))
                         : 0;
          PdfOutLine(Dec3(doc.wordSpacing * doc.k) + " Tw");
        }
        emit(j, static_cast<std::size_t>(sep));
        // Goes back to just after the space, so the start of the next word is measured again on
        // the new line.
        i = static_cast<std::size_t>(sep) + 1;
      }
      sep = -1, j = i, l = 0, spaces = 0, ++lines;
      if (sides && lines == 2) b = b2;
    } else {
      ++i;
    }
  }
  resetSpacing();
  // The last line gets the bottom border; a text of one line thus has all the requested sides. An
  // empty text still draws one cell.
  b |= sides & 8;
  emit(j, i);
  doc.x = doc.lMargin;
  doc.lastMultiCellLines = lines;
  return lines;
}

// Flows text from the current position to the right margin and continues at the left margin. The
// last piece leaves x at its end, so a following call, perhaps with another font or link, carries
// on in the same line.
void PdfWriteWrappedText(float h, std::string_view textUtf8, int link) {
  PdfDocumentState& doc = Doc();
  std::u16string s;
  for (char16_t c : Utf8ToUtf16(textUtf8)) {
    if (c != u'\r') s += c;
  }
  float w = 0;
  float wmax = 0;
  // Depends on doc.x, so it must run again whenever x moves to another line start.
  auto measureLine = [&] {
    w = doc.w - doc.rMargin - doc.x;
    wmax = doc.FontSize > 0 ? (w - 2 * doc.cMargin) * 1000 / doc.FontSize : 1e30f;
  };
  measureLine();
  const std::u16string_view text(s);
  std::size_t i = 0, j = 0;
  std::ptrdiff_t sep = -1;
  double l = 0;
  int lines = 1;
  auto nextLine = [&] {
    // Only the first line can start away from the left margin. Later cells end with ln 2, which
    // keeps x, so the measured width stays valid.
    if (lines == 1) {
      doc.x = doc.lMargin;
      measureLine();
    }
    ++lines;
  };
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\n') {
      PdfCell16(w, h, text.substr(j, i - j), 0, 2, "", false, link);
      ++i;
      sep = -1, j = i, l = 0;
      nextLine();
      continue;
    }
    if (c == u' ') sep = static_cast<std::ptrdiff_t>(i);
    l += CurrentCharWidth(c);
    if (l > wmax) {
      if (sep == -1) {
        // x is at the margin after this step, so a word too long for a full line is cut below the
        // next time and the loop ends.
        if (doc.x > doc.lMargin) {
          // The word may fit on a line of its own: go there and measure again.
          doc.x = doc.lMargin;
          doc.y += h;
          measureLine();
          i = j, l = 0;
          ++lines;
          continue;
        }
        if (i == j) ++i;
        PdfCell16(w, h, text.substr(j, i - j), 0, 2, "", false, link);
      } else {
        PdfCell16(w, h, text.substr(j, static_cast<std::size_t>(sep) - j), 0, 2, "", false, link);
        i = static_cast<std::size_t>(sep) + 1;
      }
      sep = -1, j = i, l = 0;
      nextLine();
    } else {
      ++i;
    }
  }
  // The cell is as wide as the measured text and ends with ln 0. After a final newline nothing is
  // left, and the position stays at the start of the new line.
  if (i != j) {
    PdfCell16(static_cast<float>(l / 1000 * doc.FontSize), h, text.substr(j), 0, 0, "", false,
              link);
  }
}

// Writes the font files first, since the descriptors refer to their object numbers. Run it once,
// after all text has been measured: it releases the file data and the glyph maps that CharWidth
// needs.
void PdfPutFonts() {
  PdfDocumentState& doc = Doc();
  for (PdfFontFileRecord& file : doc.fontFiles) {
    PdfNewObject();
    file.object = doc.n;
    PdfByteBuffer data;
    PdfBufferAppend(data, file.data);
    PutEncodedStream(data, "/Length1");
    file.data.clear();
    file.data.shrink_to_fit();
  }
  for (PdfFontRecord& font : doc.fonts) {
    const std::string name = PdfNameText(font.baseFont);
    const std::int32_t fileObject =
        font.fontFile >= 0 ? doc.fontFiles[font.fontFile].object : 0;
    if (font.type == kPdfStandardFont) {
      PdfNewObject();
      font.object = doc.n;
      PdfOutLine("<</Type /Font");
      PdfOutLine("/BaseFont /" + name);
      PdfOutLine("/Subtype /Type1");
      // These two fonts have their own built-in encodings, which WinAnsi would override.
      if (name != "Symbol" && name != "ZapfDingbats") PdfOutLine("/Encoding /WinAnsiEncoding");
      PdfOutLine(">>");
      PdfOutLine("endobj");
    } else if (!font.unicode) {
      // Three objects in a row, for example widths 7, font 8 and descriptor 9. The references are
      // computed as font.object minus and plus 1, so no other object may be started between them.
      PdfNewObject();
      std::string widths = "[";
      for (std::uint16_t width : font.widths) widths += std::to_string(width) + " ";
      PdfOutLine(widths + "]");
      PdfOutLine("endobj");
      PdfNewObject();
      font.object = doc.n;
      PdfOutLine("<</Type /Font");
      PdfOutLine("/Subtype /TrueType");
      PdfOutLine("/Name /F" + std::to_string(font.index));
      PdfOutLine("/BaseFont /" + name);
      PdfOutLine("/Encoding /WinAnsiEncoding");
      PdfOutLine("/FirstChar 0");
      PdfOutLine("/LastChar 255");
      PdfOutLine("/Widths " + std::to_string(font.object - 1) + " 0 R");
      PdfOutLine("/FontDescriptor " + std::to_string(font.object + 1) + " 0 R");
      PdfOutLine(">>");
      PdfOutLine("endobj");
      PutFontDescriptor(font, fileObject);
    } else {
      // Four objects in a row: glyph map, Type0 font, its descendant font and the descriptor. As
      // above, references to the next object assume this order.
      PdfNewObject();
      const std::int32_t mapObject = doc.n;
      PdfByteBuffer map;
      // Two bytes for each of the 65536 codes, high byte first: the glyph of code 65 is stored at
      // bytes 130 and 131.
      std::string bytes(131072, '\0');
      for (std::size_t code = 0; code < 65536; ++code) {
        bytes[2 * code] = static_cast<char>(font.glyphMap[code] >> 8);
        bytes[2 * code + 1] = static_cast<char>(font.glyphMap[code] & 0xFF);
      }
      PdfBufferAppend(map, bytes);
      PutEncodedStream(map, "");
      PdfNewObject();
      font.object = doc.n;
      PdfOutLine("<</Type /Font");
      PdfOutLine("/Subtype /Type0");
      PdfOutLine("/BaseFont /" + name + "-UCS");
      // Identity-H takes each two-byte code as the character id, so ids here are UTF-16 units;
      // /CIDToGIDMap then leads to the glyph.
      PdfOutLine("/Encoding /Identity-H");
      PdfOutLine("/DescendantFonts [" + std::to_string(font.object + 1) + " 0 R]");
      PdfOutLine(">>");
      PdfOutLine("endobj");
      PdfNewObject();
      PdfOutLine("<</Type /Font");
      PdfOutLine("/Subtype /CIDFontType2");
      PdfOutLine("/BaseFont /" + name);
      PdfOutLine("/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>>");
      PdfOutLine("/FontDescriptor " + std::to_string(doc.n + 1) + " 0 R");
      std::string widths = "/W [";
      for (const PdfGlyphRecord& glyph : font.glyphs) {
        // Widths are listed by code and not by glyph number, so a glyph used by several codes
        // appears once for each, as in "65 [722]".
        for (std::uint16_t code : glyph.codes) {
          widths += std::to_string(code) + " [" + std::to_string(glyph.width) + "] ";
        }
      }
      PdfOutLine(widths + "]");
      PdfOutLine("/CIDToGIDMap " + std::to_string(mapObject) + " 0 R");
      PdfOutLine(">>");
      PdfOutLine("endobj");
      PutFontDescriptor(font, fileObject);
    }
    font.glyphMap.clear();
    font.glyphMap.shrink_to_fit();
  }
}

}  // namespace pdf
