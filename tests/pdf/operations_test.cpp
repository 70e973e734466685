// Further operations: shapes, colours, dash, transformations, positions,
// fitted cells, annotations, attachments and contents entries.

#include <gtest/gtest.h>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

class PdfOperationsTest : public ::testing::Test {
 protected:
  // The mark is taken after the page exists, so whatever starting a page writes stays out of the
  // comparisons.
  void SetUp() override {
    PdfInitWriter();
    ASSERT_TRUE(PdfCreate("", "", ""));
    ASSERT_TRUE(PdfAddPage("P", ""));
    mark_ = Doc().pages.back().content.used;
  }
  // What was written to the page since the last call.
  std::string Written() {
    // Reads the last page only and moves the mark, so each piece of output is returned once. After
    // a new page the mark still holds an offset into the old one and must be set again by the
    // test.
    const std::string content(Doc().pages.back().content.View());
    const std::string text = content.substr(mark_);
    mark_ = content.size();
    return text;
  }
  TestFolder folder_;
  std::size_t mark_ = 0;
};

}  // namespace

TEST_F(PdfOperationsTest, ColoursAndLines) {
  // Equal components of 0 collapse to the one-number grey operator, and so does a negative green:
  // 128 / 255 = 0.502.
  const std::pair<std::array<int, 3>, const char*> draw[] = {
      {{0, 0, 0}, "0.000 G\n"},
      {{255, 0, 0}, "1.000 0.000 0.000 RG\n"},
      {{128, -1, -1}, "0.502 G\n"},
  };
  for (const auto& [rgb, expected] : draw) {
    PdfSetDrawColor(rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(Written(), expected);
  }
  PdfWriteFillColor(0, 0, 255);
  EXPECT_EQ(Written(), "0.000 0.000 1.000 rg\n");
  // The flag tells that fill and text colours differ; here the fill is blue while the text colour
  // is still the initial one.
  EXPECT_TRUE(Doc().ColorFlag);
  PdfSetDrawCmyk(0.1f, 0.2f, 0.3f, 0.4f);
  PdfSetFillColorCmyk(1, 0, 0, 0);
  PdfSetTextColorCmyk(1, 0, 0, 0);
  // Setting the text colour writes nothing to the page by itself, so only the stroke and fill
  // operators appear.
  EXPECT_EQ(Written(), "0.10 0.20 0.30 0.40  K\n1.00 0.00 0.00 0.00  k\n");
  EXPECT_FALSE(Doc().ColorFlag);  // fill and text colours are the same again
  PdfSetLineWidth(0.5f);
  PdfSetDash(1, 2);
  PdfSetDash(0, 2);
  // Lengths are given in millimetres and written in points: 0.5 becomes 1.42, and 1 and 2 become
  // 2.835 and 5.669. A dash length of 0 brings back the solid line whatever the gap is.
  EXPECT_EQ(Written(), "1.42 w\n[2.835 5.669] 0 d\n[] 0 d\n");
}

TEST_F(PdfOperationsTest, ShapesAndPaths) {
  PdfLine(10, 10, 20, 20);
  PdfRectangle(10, 10, 20, 5, "DF");
  PdfRectangle(10, 10, 20, 5, "F");
  PdfRectangle(10, 10, 20, 5, "");
  PdfTriangle(0, 0, 10, 0, 5, 5, "D");
  // Each y is taken from the page height of 841.89: 10 mm down is 841.89 - 28.35 = 813.54. A
  // rectangle starts at its top edge, so its height is negative. DF gives B, F gives f and an
  // empty style strokes; the triangle ends in s, which closes its third side.
  EXPECT_EQ(Written(),
            "28.35 813.54 m 56.69 785.20 l S\n"
            "28.35 813.54 56.69 -14.17 re\nB\n"
            "28.35 813.54 56.69 -14.17 re\nf\n"
            "28.35 813.54 56.69 -14.17 re\nS\n"
            "0.00 841.89 m\n28.35 841.89 l\n14.17 827.72 l\ns\n");
  PdfPaintOperator("W n");
  EXPECT_EQ(Written(), "W n\n");
  PdfCircle(100, 100, 10, "F");
  const std::string circle = Written();
  // The circle starts at its right-hand point: x is 110 mm, or 311.81 points.
  EXPECT_EQ(circle.substr(0, circle.find('\n')), "311.81 558.43 m");
  // Counting the letter c is enough, since no other operator of these shapes contains it.
  EXPECT_EQ(std::count(circle.begin(), circle.end(), 'c'), 4);
  PdfRoundedRect(10, 10, 50, 30, 5, "DF");
  const std::string rounded = Written();
  EXPECT_EQ(std::count(rounded.begin(), rounded.end(), 'c'), 4);
  EXPECT_EQ(rounded.substr(rounded.size() - 2), "b\n");
  // A sector whose start and end angles meet is a whole ellipse.
  PdfSector(100, 100, 20, 10, 30, 30, "F");
  const std::string sector = Written();
  EXPECT_EQ(sector.substr(0, sector.find('\n')), "283.46 558.43 m");
  EXPECT_EQ(std::count(sector.begin(), sector.end(), 'c'), 4);
  // A turn of 45 degrees is small enough for one curve.
  PdfSector(100, 100, 20, 10, 0, 45, "F");
  const std::string small = Written();
  EXPECT_EQ(std::count(small.begin(), small.end(), 'c'), 1);
  SaveDocument(folder_, "shapes.pdf");
}

TEST_F(PdfOperationsTest, Transformations) {
  PdfTranslate(10, 20);
  // Translation takes its numbers as they are, without converting millimetres to points or
  // flipping y.
  EXPECT_EQ(Written(), "1.000 0.000 0.000 1.000 10.000 20.000 cm\n");
  PdfRotate(30, 10, 10);
  // The first matrix turns about the centre (10, 10) mm, with cosine 0.86603 and sine 0.5; the
  // second moves the origin back so that later coordinates keep their meaning.
  EXPECT_EQ(Written(), "q 0.86603 0.50000 -0.50000 0.86603 28.35 813.54 cm\n"
                       "1 0 0 1 -28.35 -813.54 cm\n");
  PdfRotate(30, 10, 10);
  // A new rotation first closes the open one, so angles replace each other and do not add up. An
  // angle of 0 only closes.
  EXPECT_EQ(Written().substr(0, 4), "Q\nq ");
  PdfRotate(0);
  EXPECT_EQ(Written(), "Q\n");
  PdfRotate(45, 10, 10);
  // Discards the text of the rotation just opened.
  Written();
  PdfAddPage("", "");  // the open rotation is closed at the end of the page
  EXPECT_EQ(std::string(Doc().pages[0].content.View()).substr(Doc().pages[0].content.used - 2), "Q\n");
  // The mark still belonged to the first page.
  mark_ = Doc().pages.back().content.used;

  // The tangent has no usable value at 90 degrees either way. A refused transformation returns -1
  // and must leave the page content untouched.
  EXPECT_EQ(PdfSkew(90, 0, 10, 10), -1);
  EXPECT_EQ(PdfSkew(0, -90, 10, 10), -1);
  EXPECT_EQ(PdfScale(150, 150, 0, 10), -1);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(PdfScale(200, 50, 10, 10), 0);
  // The offsets keep the centre fixed: 28.346 x (1 - 2) = -28.346 across and 813.544 x (1 - 0.5) =
  // 406.772 up.
  EXPECT_EQ(Written(), "2.000 0.000 0.000 0.500 -28.346 406.772 cm\n");
  EXPECT_EQ(PdfSkew(45, 0, 10, 10), 0);
  // The tangent of 45 degrees is 1, so the shift that holds the centre in place is the full
  // 813.544.
  EXPECT_EQ(Written(), "1.000 0.000 1.000 1.000 -813.544 0.000 cm\n");
  SaveDocument(folder_, "transforms.pdf");
}

TEST_F(PdfOperationsTest, PositionsAndMargins) {
  PdfSetY(-10);
  // Negative positions count from the far edge: 297 - 10 = 287, and below 210 - 20 = 190. Setting
  // y also returns x to the left margin.
  EXPECT_NEAR(PdfGetY(), 287, 0.01);
  EXPECT_NEAR(PdfGetX(), PdfGetLeftMargin(), 1e-6);
  PdfSetX(-20);
  EXPECT_NEAR(PdfGetX(), 190, 0.01);
  PdfSetXY(5, 6);
  EXPECT_NEAR(PdfGetX(), 5, 1e-6);
  EXPECT_NEAR(PdfGetY(), 6, 1e-6);
  PdfSetLeftMargin(15);
  // The current x was 5, outside the new margin, and is pulled in to it.
  EXPECT_NEAR(PdfGetX(), 15, 1e-6);
  PdfSetRightMargin(12);
  EXPECT_NEAR(PdfGetRightMargin(), 12, 1e-6);
  PdfSetCellMargin(2);
  EXPECT_NEAR(PdfGetCellMargin(), 2, 1e-6);
  PdfSetWordSpacing(0.5f);
  EXPECT_NEAR(PdfGetWordSpacing(), 0.5f, 1e-6);
  PdfSetFont("Courier", "", 10);
  EXPECT_EQ(PdfGetFontSizePoints(), 10);
  // The size is kept in both units: 10 points is about 3.53 mm.
  EXPECT_NEAR(PdfGetFontSize(), 10 / PdfGetScaleFactor(), 1e-6);
  PdfCell(10, 7, "x", 0, 0, "", false, 0);
  // A negative height stands for that of the last cell: 6 + 7 = 13. A line break also returns x to
  // the left margin.
  PdfLineBreak(-1);
  EXPECT_NEAR(PdfGetY(), 13, 1e-4);
  EXPECT_NEAR(PdfGetX(), 15, 1e-6);
  PdfLineBreak(4);
  EXPECT_NEAR(PdfGetY(), 17, 1e-4);
}

TEST_F(PdfOperationsTest, FittedCellsAndLabels) {
  PdfSetFont("Courier", "", 10);  // 600 units a character: 8 fit in 18 mm
  PdfSetXY(10, 10);
  // A text that fits is printed whole and leaves no rest.
  EXPECT_EQ(PdfFittedCell(20, 5, "Short", 0, 1, "", false, 0, "..."), "");
  EXPECT_NE(Written().find("(Short)"), std::string::npos);
  // The three dots use three of the eight characters, so five of the text are printed and the rest
  // is returned for a following cell.
  EXPECT_EQ(PdfFittedCell(20, 5, "A much longer text", 0, 1, "", false, 0, "..."), "h longer text");
  EXPECT_NE(Written().find("(A muc...)"), std::string::npos);
  // Less than one character fits between the cell margins. Nothing is printed and the result is
  // empty, the same as for a text that fitted, so the result alone can't tell the two apart.
  EXPECT_EQ(PdfFittedCell(3, 5, "Nothing fits", 0, 1, "", false, 0, "..."), "");
  EXPECT_EQ(Written(), "");
  PdfSetXY(10, 40);
  PdfLabelAndMultiCell(100, 5, "Name:", "Text beside the label", 0, "L", false);
  // The position returns to where the label began, not to the left edge of the text.
  EXPECT_NEAR(PdfGetX(), 10, 1e-4);
  const std::string label = Written();
  EXPECT_NE(label.find("(Name:)"), std::string::npos);
  EXPECT_NE(label.find("(Text beside the label)"), std::string::npos);
  PdfSetXY(10, 60);
  PdfSubWrite(5, "raised", 0, 6, 2);
  // The smaller size and the raised position last only for this piece of text; size and y are
  // restored.
  EXPECT_EQ(PdfGetFontSizePoints(), 10);
  EXPECT_NEAR(PdfGetY(), 60, 1e-4);
  EXPECT_NE(Written().find("BT /F1 6.00 Tf ET\n"), std::string::npos);
}

TEST_F(PdfOperationsTest, AnnotationsAndAttachments) {
  // The space and the parentheses in the name check both the escaping in PDF strings and the
  // lookup by name.
  const auto attachment = folder_.Path("notes (1).txt");
  pdftest::WriteFile(attachment, "Hello, attached world\n");
  const int file = PdfAttachFile(attachment.string(), "The notes");
  // Attachments count from 1, which leaves 0 to report failure. An empty file is refused just as a
  // missing one is.
  ASSERT_EQ(file, 1);
  EXPECT_EQ(PdfAttachFile(folder_.Path("missing.txt").string(), ""), 0);
  EXPECT_EQ(PdfGetErrorState(), kPdfFileOpen);
  pdftest::WriteFile(folder_.Path("empty.txt"), "");
  EXPECT_EQ(PdfAttachFile(folder_.Path("empty.txt").string(), ""), 0);

  const std::time_t date = 1700000000;
  // Each annotation takes three steps: reserve a link number, describe the annotation under it,
  // then place its area on the page.
  const int note = PdfAddLink();
  PdfSetTextAnnotation(note, 0, 1, "A note", "Teacher", date, "comment", 0);
  PdfLinkArea(10, 10, 5, 5, note);
  const int star = PdfAddLink();
  // The icon name is not a known one and falls back to Note; known names match in lower case too.
  PdfSetTextAnnotation(star, 0, 1, "Other", "Teacher", date, "Star", 4);
  PdfLinkArea(20, 10, 5, 5, star);
  const int popup = PdfAddLink();
  PdfSetPopupAnnotation(popup, 0, 1, "Popup text", "Head", 40, 20, date, "help", 0);
  PdfLinkArea(30, 10, 5, 5, popup);
  const int clip = PdfAddLink();
  PdfSetAttachmentAnnotation(clip, file, -1, 1, "Attached", "Head", 10, 10, date, "paperclip", 0);
  PdfLinkArea(40, 10, 5, 5, clip);
  const int launch = PdfAddLink();
  PdfSetLaunchLink(launch, 0, 1, "report.pdf", "", "print", "");
  PdfLinkArea(50, 10, 5, 5, launch);
  PdfSetLink(0, 0, 1, "ignored");  // link 0: nothing

  const auto path = folder_.Path("annotations.pdf");
  const std::string pdf = SaveDocument(folder_, "annotations.pdf");
  // Built with the writer's own date function and time zone text, so the comparison holds in
  // whatever zone the test runs.
  const std::string stamp = "D:" + FormatLocalDate(date) + Doc().TimeZoneText;
  EXPECT_NE(pdf.find("/Name /Comment "), std::string::npos);
  EXPECT_NE(pdf.find("/Name /Note "), std::string::npos);
  EXPECT_NE(pdf.find("/Subtype /Popup "), std::string::npos);
  EXPECT_NE(pdf.find("/Subtype /FileAttachment /FS 3 0 R"), std::string::npos);
  EXPECT_NE(pdf.find("/Name /Paperclip "), std::string::npos);
  EXPECT_NE(pdf.find("/S /Launch /Win <</F (report.pdf) /O (Print)>>>>>>"), std::string::npos);
  EXPECT_NE(pdf.find("/M (" + stamp + ")"), std::string::npos);
  // Object 3 describes the file and points at its data in object 4. The name tree in 5 is reached
  // through 7, which the catalog refers to.
  EXPECT_NE(pdf.find("<</F(notes \\(1\\).txt)/EF<</F 4 0 R>>/Desc (The notes)/Type/Filespec>>"),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("<</EmbeddedFiles 5 0 R>>"), std::string::npos);
  EXPECT_NE(pdf.find("/Names 7 0 R"), std::string::npos);
  // The shell quotes are needed because of the space and parentheses in the name.
  const auto listed = pdftest::RunCommand("qpdf --list-attachments '" + path.string() + "'");
  EXPECT_NE(listed.output.find("notes (1).txt"), std::string::npos) << listed.output;
  const auto shown = pdftest::RunCommand("qpdf --show-attachment='notes (1).txt' '" +
                                         path.string() + "'");
  EXPECT_EQ(shown.output, "Hello, attached world\n");
  const auto annotations = pdftest::RunCommand("qpdf --json=2 --json-key=pages '" +
                                               path.string() + "'");
  // qpdf exits with a status other than 0 for warnings as well as errors.
  EXPECT_EQ(annotations.status, 0);
}

TEST_F(PdfOperationsTest, PageNumberingAndContents) {
  EXPECT_EQ(PdfGetPageCountFlag(), 0);
  PdfEnablePageCountFlag();
  EXPECT_EQ(PdfGetPageCountFlag(), 1);
  EXPECT_EQ(PdfGetLineFeedWidth(), 1);
  PdfAddPage("", "");
  PdfAddPage("", "");
  // With counting on, the two added pages bring the number to 3. The page added after the flag is
  // cleared leaves it there.
  EXPECT_EQ(PdfGetCurrentPageForOutline(), 3);
  PdfAddTocEntry("Chapter", 0);
  PdfTocEntry("Section", 1);
  // Both functions append to the same list, and each entry stores the page number current at the
  // time of the call.
  ASSERT_EQ(Doc().toc.size(), 2u);
  EXPECT_EQ(Doc().toc[1].page, 3);
  EXPECT_EQ(Doc().toc[1].level, 1);
  PdfClearPageCountFlag();
  PdfAddPage("", "");
  EXPECT_EQ(PdfGetCurrentPageForOutline(), 3);
  PdfSetLineFeedWidth(5);
  EXPECT_EQ(PdfGetLineFeedWidth(), 5);
  PdfSetAcceptPageBreakProcedure([] { return false; });
  EXPECT_FALSE(PdfAcceptPageBreak());
  // A null procedure restores the default answer, which accepts the break.
  PdfSetAcceptPageBreakProcedure(nullptr);
  EXPECT_TRUE(PdfAcceptPageBreak());
}

TEST_F(PdfOperationsTest, JavaScriptFromAFile) {
  const auto script = folder_.Path("script.js");
  pdftest::WriteFile(script, "app.alert(1);");
  EXPECT_TRUE(PdfAppendJavaScriptFile(script.string()));
  EXPECT_EQ(Doc().javaScript, "app.alert(1);");
  // The failed read must not disturb the script already stored, which the saved document still
  // carries.
  EXPECT_FALSE(PdfAppendJavaScriptFile(folder_.Path("none.js").string()));
  const std::string pdf = SaveDocument(folder_, "js.pdf");
  EXPECT_NE(pdf.find("/JS (app.alert\\(1\\);)"), std::string::npos);
}
