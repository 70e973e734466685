// Fonts and text: standard fonts, widths, colours, text, cells, flowing text
// and embedded TrueType fonts, including malformed font files.

#include <gtest/gtest.h>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::ReadFile;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

// Drives the font and text calls of the writer and checks them at three depths: the records kept
// in Doc(), the operators on the last page, and the saved file as pdftotext, pdffonts and a
// renderer read it. The fixture begins each test with a new document of one page, and a test then
// selects a font, sets a position, draws, and saves before any outside tool can look. Calls take
// millimetres from the top left, while the expected operators are in points from the bottom left
// of a page 841.89 high, so y 20 becomes 841.89 - 56.69 = 785.20.
class PdfFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfInitWriter();
    PdfSetSystemFontSource(nullptr);
    // A fatal failure in SetUp keeps the test body from running, so the bodies may rely on
    // Doc().pages having a last page.
    ASSERT_TRUE(PdfCreate("", "", ""));
    ASSERT_TRUE(PdfAddPage("P", ""));
  }
  // The font source is not tied to one test, so a source installed by a test is taken out again
  // before the next test in this process selects a font.
  void TearDown() override { PdfSetSystemFontSource(nullptr); }
  // The page content written after the opening "2 J" and line width.
  std::string Drawn() const {
    const std::string content(Doc().pages.back().content.View());
    // The opening operators are cut off by length and not compared. Content shorter than them
    // would make substr throw, and on a document of several pages only the last page is seen.
    return content.substr(std::string("2 J\n0.57 w\n").size());
  }
  std::string Text(const std::string& file) const {
    // The dash sends the extracted text to standard output, where RunCommand picks it up. The file
    // must have been saved to folder_ under this name before.
    return pdftest::RunCommand("pdftotext '" + folder_.Path(file).string() + "' -").output;
  }
  TestFolder folder_;
};

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> DejaVuBytes() {
  const std::string data = ReadFile(kDejaVu);
  return {data.begin(), data.end()};
}

}  // namespace

TEST_F(PdfFontsTest, ArialIsHelveticaAndRepeatedSelectionWritesNothing) {
  PdfSetFontEntry("arial", "b", 12);
  PdfSetFontEntry("Arial", "B", 12);
  ASSERT_EQ(Doc().fonts.size(), 1u);
  EXPECT_EQ(Doc().fonts[0].baseFont, "Helvetica-Bold");
  // The lookup key is the style padded on the left to three characters, a plus sign and the family
  // in capitals. Case is gone from the key, which is why "arial" and "Arial" share one record.
  EXPECT_EQ(Doc().fonts[0].lookupName, "__B+HELVETICA");
  EXPECT_EQ(Drawn(), "BT /F1 12.00 Tf ET\n");

  PdfSetFont("Times", "IBU", 10);
  EXPECT_EQ(Doc().fonts[1].baseFont, "Times-BoldItalic");
  EXPECT_EQ(Doc().fonts[1].lookupName, "_BI+TIMES");
  // Underline is a state of the document and not a font of its own: "IBU" gives the key
  // "_BI+TIMES" without a U.
  EXPECT_TRUE(Doc().underline);
  PdfSetFont("", "", 0);  // the current family and size, no underline
  // Plain Times is a new style after bold italic, so it gets a third record even though family and
  // size were left to the current ones.
  EXPECT_EQ(Doc().fonts.size(), 3u);
  EXPECT_EQ(Doc().fonts[2].lookupName, "___+TIMES");
  EXPECT_FALSE(Doc().underline);
  PdfSetFont("Symbol", "B", 9);
  // Symbol has no bold face among the standard fonts, so the B does not show in the base font
  // name.
  EXPECT_EQ(Doc().fonts[3].baseFont, "Symbol");

  const std::string pdf = SaveDocument(folder_, "standard.pdf");
  EXPECT_NE(pdf.find("<</Type /Font\n/BaseFont /Helvetica-Bold\n/Subtype /Type1\n"
                     "/Encoding /WinAnsiEncoding\n>>"),
            std::string::npos);
  EXPECT_NE(pdf.find("<</Type /Font\n/BaseFont /Symbol\n/Subtype /Type1\n>>"), std::string::npos);
  // Resource names follow the order of first selection and the objects follow the names, so
  // fonts[0] is F1 in object 5 and fonts[3] is F4 in object 8.
  EXPECT_NE(pdf.find("/Font <<\n/F1 5 0 R\n/F2 6 0 R\n/F3 7 0 R\n/F4 8 0 R\n>>"),
            std::string::npos);
}

TEST_F(PdfFontsTest, StringWidthsFollowTheMetrics) {
  PdfSetFont("Helvetica", "", 10);
  // This width is in thousandths of the font size, so the size of 10 does not enter: A is 667 and
  // W is 944.
  EXPECT_FLOAT_EQ(PdfGetStringWidth("AW", false), 667 + 944);
  // The entry call returns user units instead: 1611 thousandths at size 10 are 16.11 points, which
  // the scale factor of 72 / 25.4 turns into about 5.68 mm.
  EXPECT_NEAR(PdfStringWidthEntry("AW"), (667 + 944) * 10 / 1000.0 / PdfGetScaleFactor(), 1e-4);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("\xC5\x81", false), 600);   // not in the code page
  EXPECT_FLOAT_EQ(PdfGetStringWidth("\xE2\x82\xAC", false), 556);  // the euro, code 128
  // A space has its own width of 278, unlike the 250 of Times below.
  EXPECT_FLOAT_EQ(PdfGetStringWidth(" a0", false), 278 + 556 + 556);
  PdfSetFont("Helvetica", "B", 10);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("A", false), 722);
  PdfSetFont("Times", "", 10);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("A a W", false), 722 + 250 + 444 + 250 + 944);
  PdfSetFont("Times", "B", 10);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("W", false), 1000);
  PdfSetFont("Times", "I", 10);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("A", false), 611);
  PdfSetFont("Courier", "", 10);
  EXPECT_FLOAT_EQ(PdfGetStringWidth("iW", false), 1200);
}

TEST_F(PdfFontsTest, TextColours) {
  PdfTextColorEntry(255, 128, 0);
  EXPECT_EQ(Doc().TextColor, "1.000 0.502 0.000 rg");
  EXPECT_TRUE(Doc().ColorFlag);
  // A negative second component selects grey, and the first one alone counts: 128 / 255 gives
  // 0.502 with the operator g in place of rg.
  PdfSetTextColor(128, -1, 0);
  EXPECT_EQ(Doc().TextColor, "0.502 g");
  // Three equal zeros also end up as grey, so black is written in the short form.
  PdfSetTextColor(0, 0, 0);
  EXPECT_EQ(Doc().TextColor, "0.000 g");
}

TEST_F(PdfFontsTest, TextIsEscapedColouredAndUnderlined) {
  PdfSetFont("Helvetica", "", 12);
  // Brackets delimit a string in the page content, so those in the text get a backslash; otherwise
  // they would be read as part of the syntax.
  PdfTextEntry(10, 20, "(a)");
  PdfTextEntry(10, 30, "");  // nothing
  PdfSetTextColor(255, 0, 0);
  PdfSetFont("Helvetica", "U", 12);
  // The UTF-8 input is written in single bytes of the code page, the quotes as 93 and 94 and the
  // accented e as E9. The six characters are 2778 thousandths wide, at size 12 that is 33.34
  // points, which is the length of the underline. The line is 0.60 thick and starts 1.20 below the
  // baseline, 728.50 - 1.20 = 727.30.
  PdfText(10, 40, "\xE2\x80\x9C" "Caf\xC3\xA9" "\xE2\x80\x9D");  // “Café”
  EXPECT_EQ(Drawn(),
            "BT /F1 12.00 Tf ET\n"
            "BT 28.35 785.20 Td (\\(a\\)) Tj ET\n"
            "q 1.000 0.000 0.000 rg BT 28.35 728.50 Td (\x93" "Caf\xE9\x94) Tj ET "
            "28.35 727.30 33.34 -0.60 re f Q\n");
  const std::string pdf = SaveDocument(folder_, "text.pdf");
  const std::string text = Text("text.pdf");
  EXPECT_NE(text.find("(a)"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE2\x80\x9C" "Caf\xC3\xA9" "\xE2\x80\x9D"), std::string::npos) << text;
}

TEST_F(PdfFontsTest, CellsDrawFramesSidesAndAlignedText) {
  PdfSetFont("Helvetica", "", 10);
  PdfSetXY(10, 10);
  // Border 1 draws the whole frame as one rectangle, and the 0 after it leaves the position at the
  // right edge, 10 + 50 = 60. The text begins 1 mm inside the frame, at 28.35 + 2.83 = 31.18.
  PdfCell(50, 10, "Left", 1, 0, "", false, 0);
  EXPECT_NEAR(PdfGetX(), 60, 1e-4);
  // A negative border is a set of sides: 1 is the left one and 8 the bottom one, drawn as separate
  // lines after the fill. "Right" is 23.34 points wide, so it starts at 311.81 - 2.83 - 23.34 =
  // 285.64.
  PdfCell(50, 10, "Right", -(1 + 8), 1, "R", true, 0);
  EXPECT_NEAR(PdfGetX(), 10, 0.01);  // the left margin
  EXPECT_NEAR(PdfGetY(), 20, 1e-4);
  // Width 0 reaches to the right margin, the trailing line feed is not drawn, and the 2 moves the
  // position below the cell.
  PdfCell(0, 10, "Centre\n", 0, 2, "C", false, 0);  // to the right margin
  EXPECT_NEAR(PdfGetY(), 30, 1e-4);
  // A negative height repeats the height of the last cell, here 10, so y goes from 30 to 40.
  PdfLineBreak(-1);
  EXPECT_NEAR(PdfGetY(), 40, 1e-4);
  // FJ stretches the text over the cell by word spacing. Of 170.08 points, 5.67 go to the inner
  // margins and 21.68 to the text; the remaining 142.73 are shared by two spaces, 71.364 each. The
  // spacing is set back to 0 afterwards so that later text is not stretched.
  PdfCell(60, 10, "a b c", 0, 0, "FJ", false, 0);
  EXPECT_EQ(Drawn(),
            "BT /F1 10.00 Tf ET\n"
            "28.35 813.54 141.73 -28.35 re S BT 31.18 796.37 Td (Left) Tj ET\n"
            "170.08 813.54 141.73 -28.35 re f 170.08 813.54 m 170.08 785.20 l S "
            "170.08 785.20 m 311.81 785.20 l S BT 285.64 796.37 Td (Right) Tj ET\n"
            "BT 282.64 768.02 Td (Centre) Tj ET\n"
            "71.364 Tw\n"
            "BT 31.19 711.33 Td (a b c) Tj ET\n"
            "0 Tw\n");
}

TEST_F(PdfFontsTest, CellBelowTheTriggerBreaksThePage) {
  PdfSetFont("Times", "", 12);
  PdfSetXY(30, 270);
  // The cell would end at y 280, still on the sheet but past the trigger, so the break comes
  // before it is drawn and the whole cell lands on page 2.
  PdfCell(40, 10, "Overflow", 0, 1, "", false, 0);
  EXPECT_EQ(PdfGetPageNumber(), 2);
  EXPECT_NEAR(PdfGetY(), 20, 0.01);  // the top margin plus the cell
  PdfSetAutoPageBreak(false, 0);
  PdfSetY(290);
  // With automatic breaks off even a cell ending at y 300, below the sheet, stays on its page.
  PdfCell(40, 10, "No break", 0, 1, "", false, 0);
  EXPECT_EQ(PdfGetPageNumber(), 2);
}

TEST_F(PdfFontsTest, MultiCellWrapsAndFramesItsLines) {
  PdfSetFont("Helvetica", "", 10);
  PdfSetXY(10, 10);
  // The text area is 40 mm less 1 mm on each side, 107.7 points. "The quick brown fox" takes 89.5
  // and "jumps" would bring it to about 119, so the line wraps there; the line feed forces the
  // third line.
  const int lines = PdfMultiCell(40, 5, "The quick brown fox jumps over the lazy dog\nEnd", 1, "L",
                                 false, 0);
  EXPECT_EQ(lines, 3);
  EXPECT_NEAR(PdfGetY(), 25, 1e-4);
  EXPECT_NEAR(PdfGetX(), 10, 0.01);  // the left margin
  const std::string drawn = Drawn();
  // First line: left, top, right; between: left, right; last: all but the top.
  EXPECT_NE(drawn.find("28.35 813.54 m 28.35 799.37 l S 28.35 813.54 m 141.73 813.54 l S "
                       "141.73 813.54 m 141.73 799.37 l S BT 31.18 803.46 Td (The quick brown fox) "
                       "Tj ET\n"),
            std::string::npos)
      << drawn;
  EXPECT_NE(drawn.find("\n28.35 799.37 m 28.35 785.20 l S 141.73 799.37 m 141.73 785.20 l S "
                       "BT 31.18 789.28 Td (jumps over the lazy dog) Tj ET\n"),
            std::string::npos);
  EXPECT_NE(drawn.find("\n28.35 785.20 m 28.35 771.02 l S 141.73 785.20 m 141.73 771.02 l S "
                       "28.35 771.02 m 141.73 771.02 l S BT 31.18 775.11 Td (End) Tj ET\n"),
            std::string::npos);

  // Justified lines widen their spaces; a word longer than the line is cut.
  PdfMultiCell(30, 5, "aaa bbb ccc ddd eee fff ggg hhh", 0, "J", false, 0);
  EXPECT_NE(Drawn().find(" Tw\n"), std::string::npos);
  // There is no space to wrap at, so the word has to be split between letters, which takes more
  // than two lines of 10 mm.
  const int cut = PdfMultiCell(10, 5, "abcdefghijklmnopqrstuvwxyz", 0, "L", false, 0);
  EXPECT_GT(cut, 2);
  SaveDocument(folder_, "multicell.pdf");
}

TEST_F(PdfFontsTest, MultiCellRunsOnAcrossPagesWhoseHeaderAddsFonts) {
  // Being static, the counter can be used in the lambda without a capture. It also outlives the
  // test, hence the reset before each run.
  static int headers = 0;
  headers = 0;
  PdfSetHeaderProcedure([](std::int32_t) {
    ++headers;
    // The first page exists before the procedure is set, so the first call is for page 2 and picks
    // Times bold at size 9. Each call uses another size, and the style alternates.
    PdfSetFont("Times", headers % 2 ? "B" : "I", 8 + headers);  // new fonts on the way
    PdfText(10, 8, "Header");
  });
  PdfSetFont("Helvetica", "", 10);
  PdfSetXY(10, 250);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i) + " ";
  // Starting at y 250, the lines soon reach the end of the page, so the header runs while the cell
  // is still working with its own font.
  const int lines = PdfMultiCell(30, 6, text, 0, "J", false, 0);
  EXPECT_GT(lines, 10);
  EXPECT_GE(PdfGetPageNumber(), 2);
  EXPECT_GE(Doc().fonts.size(), 2u);
  EXPECT_EQ(Doc().FontFamily, "Helvetica");  // the header's font was set back
  SaveDocument(folder_, "pages.pdf");
  EXPECT_NE(Text("pages.pdf").find("word59"), std::string::npos);
}

TEST_F(PdfFontsTest, WrappedTextFlowsFromTheCurrentPosition) {
  PdfSetFont("Times", "", 12);
  PdfSetXY(150, 50);
  PdfWriteWrappedText(6, "Flowing words that run on past the right margin and onward\nNew line", 0);
  // Both the wrap at the right margin and the line feed move down by 6, so y is at least 62; the
  // small allowance covers float rounding.
  EXPECT_GT(PdfGetY(), 50 + 6 * 2 - 1e-3);
  SaveDocument(folder_, "flow.pdf");
  const std::string text = Text("flow.pdf");
  EXPECT_NE(text.find("Flowing"), std::string::npos) << text;
  EXPECT_NE(text.find("New line"), std::string::npos) << text;
}

TEST_F(PdfFontsTest, TrueTypeFontIsEmbeddedWithItsOwnFileForEachStyle) {
  PdfSetFont("DejaVu Sans", "", 14);
  ASSERT_EQ(Doc().fonts.size(), 1u);
  const PdfFontRecord& regular = Doc().fonts[0];
  ASSERT_TRUE(regular.hasMetrics);
  EXPECT_TRUE(regular.unicode);
  EXPECT_EQ(regular.baseFont, "DejaVu Sans");
  // The stem width tells the styles apart: 70 for regular here and 120 for bold below. The
  // reference is read before the next PdfSetFont adds a record.
  EXPECT_EQ(regular.stemWidth, 70);
  EXPECT_GT(PdfGetStringWidth("A", false), 600);
  PdfText(20, 30, "Łódź — naïve");
  PdfSetFont("DejaVu Sans", "B", 14);
  EXPECT_EQ(Doc().fonts[1].stemWidth, 120);
  PdfText(20, 50, "Bold text");
  ASSERT_EQ(Doc().fontFiles.size(), 2u);
  const auto path = folder_.Path("truetype.pdf");
  const std::string pdf = SaveDocument(folder_, "truetype.pdf");
  // A space cannot stand in a PDF name, so it is written as #20.
  EXPECT_NE(pdf.find("/Subtype /Type0\n/BaseFont /DejaVu#20Sans-UCS\n/Encoding /Identity-H\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("/FontFile2 5 0 R"), std::string::npos);
  EXPECT_NE(pdf.find("/FontFile2 6 0 R"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/Filter /ASCII85Decode\n"), std::string::npos);
  const auto fonts = pdftest::RunCommand("pdffonts '" + path.string() + "'");
  EXPECT_EQ(fonts.status, 0) << fonts.output;
  std::size_t embedded = 0;
  // In the table of pdffonts the encoding stands just before the column for embedding, so each
  // match is one embedded Identity-H font.
  for (auto at = fonts.output.find("Identity-H       yes"); at != std::string::npos;
       at = fonts.output.find("Identity-H       yes", at + 1)) {
    ++embedded;
  }
  EXPECT_EQ(embedded, 2u) << fonts.output;
  const std::string text = Text("truetype.pdf");
  EXPECT_NE(text.find("Bold text"), std::string::npos) << text;

  // The glyphs are drawn: dark pixels where the text stands.
  const auto page = pdftest::RenderFirstPage(path);
  int dark = 0;
  for (int y = 70; y < 90; ++y) {
    for (int x = 57; x < 150; ++x) {
      // The text starts at 20 mm, 56.7 points, with its baseline at 30 mm, 85 points, so this
      // window lies over it at one pixel to a point. Pixels hold three samples, and the first one
      // is enough for black on white.
      dark += page.pixels[static_cast<std::size_t>((y * page.width + x) * 3)] < 128;
    }
  }
  EXPECT_GT(dark, 50);
}

TEST_F(PdfFontsTest, UnknownFamilyMeasuresAThousandAndEmbedsNothing) {
  PdfSetFont("No Such Family", "", 10);
  EXPECT_FALSE(Doc().fonts[0].hasMetrics);
  // Without metrics each character counts as 1000.
  EXPECT_FLOAT_EQ(PdfGetStringWidth("abc", false), 3000);
  PdfText(20, 20, "abc");
  const std::string pdf = SaveDocument(folder_, "unknown.pdf");
  EXPECT_NE(pdf.find("/Subtype /TrueType\n/Name /F1\n/BaseFont /No#20Such#20Family\n"),
            std::string::npos);
  EXPECT_EQ(pdf.find("/FontFile2"), std::string::npos);
}

TEST_F(PdfFontsTest, MalformedFontFilesAreRefused) {
  const auto good = DejaVuBytes();
  // The lambdas below index into the bytes directly, so a font that could not be loaded must stop
  // the test here.
  ASSERT_GT(good.size(), 1000u);
  PdfFontRecord record;
  ASSERT_TRUE(PdfReadTrueTypeFont(good, record));
  EXPECT_EQ(record.unitsPerEm, 2048);

  // Gives the position of the table's directory record, not of the table, or 0 if the tag is
  // absent. The records start at byte 12 and take 16 bytes each: tag, checksum, offset at +8 and
  // length at +12.
  auto tableOffset = [&](const char* tag) -> std::size_t {
    const std::size_t count = (good[4] << 8) | good[5];
    for (std::size_t i = 0; i < count; ++i) {
      if (std::equal(tag, tag + 4, &good[12 + 16 * i])) return 12 + 16 * i;
    }
    return 0;
  };
  // Overwrites bytes in a copy without changing its length, so each case breaks just one thing in
  // an otherwise readable font.
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    auto copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    return copy;
  };
  // The offset field of the directory record leads to the table itself. In head, units per em is
  // at 18 and the location format at 50; in hhea, the number of metrics is at 34.
  const std::size_t head = ReadBigEndian32(&good[tableOffset("head") + 8]);
  const std::size_t hhea = ReadBigEndian32(&good[tableOffset("hhea") + 8]);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", {good.begin(), good.begin() + 12}},
      {"cut in half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
      {"OpenType outlines", with(0, {'O', 'T', 'T', 'O'})},
      {"table count beyond the file", with(4, {0xFF, 0xFF})},
      {"no head table", with(tableOffset("head"), {'x', 'x', 'x', 'x'})},
      {"table beyond the file", with(tableOffset("cmap") + 8, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"units per em of 0", with(head + 18, {0, 0})},
      {"odd location format", with(head + 50, {0, 7})},
      {"more metrics than glyphs", with(hhea + 34, {0xFF, 0xFF})},
      {"no metrics", with(hhea + 34, {0, 0})},
  };
  for (const auto& c : cases) {
    PdfFontRecord font;
    EXPECT_FALSE(PdfReadTrueTypeFont(c.bytes, font)) << c.what;
  }

  // A font file the source hands over that cannot be read: measured and
  // written like an unknown family, the file is left out.
  PdfSetSystemFontSource([](std::string_view, bool, bool, PdfSystemFont& out) {
    out.faceName = "Broken";
    out.data = "\x00\x01\x00\x00garbage";
    return true;
  });
  PdfSetFont("Broken", "", 10);
  EXPECT_FALSE(Doc().fonts[0].hasMetrics);
  EXPECT_TRUE(Doc().fontFiles.empty());
  SaveDocument(folder_, "broken.pdf");
}

TEST_F(PdfFontsTest, OverlappingCharacterMapSegmentsStopTheMap) {
  // A format 4 character map with two segments that overlap: the second is
  // not read, so the walk stays within one pass over the codes.
  auto font = DejaVuBytes();
  PdfFontRecord whole;
  ASSERT_TRUE(PdfReadTrueTypeFont(font, whole));
  const std::size_t count = (font[4] << 8) | font[5];
  std::size_t cmap = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::equal("cmap", "cmap" + 4, &font[12 + 16 * i])) cmap = ReadBigEndian32(&font[12 + 16 * i + 8]);
  }
  ASSERT_NE(cmap, 0u);
  // Find the format 4 subtable and make segment 1 start before segment 0 ends.
  const std::size_t records = (font[cmap + 2] << 8) | font[cmap + 3];
  for (std::size_t i = 0; i < records; ++i) {
    const std::size_t sub = cmap + ReadBigEndian32(&font[cmap + 4 + 8 * i + 4]);
    if (((font[sub] << 8) | font[sub + 1]) != 4) continue;
    const std::size_t segX2 = (font[sub + 6] << 8) | font[sub + 7];
    // Format 4 has 14 bytes of header, the end codes with two bytes for each segment, two bytes of
    // padding, then the start codes. That makes 16 + segX2, and segment 1 has its start code two
    // bytes further on.
    const std::size_t starts = sub + 16 + segX2;
    font[starts + 2] = 0;
    font[starts + 3] = 0;
    break;
  }
  PdfFontRecord cut;
  ASSERT_TRUE(PdfReadTrueTypeFont(font, cut));
  std::size_t mappedWhole = 0, mappedCut = 0;
  for (std::size_t c = 0; c < 65536; ++c) {
    mappedWhole += whole.glyphMap[c] != 0;
    mappedCut += cut.glyphMap[c] != 0;
  }
  // The font is still accepted, just with fewer characters. Strictly fewer also shows that the
  // changed subtable is the one being read.
  EXPECT_LT(mappedCut, mappedWhole);
}
