// Pages: sizes and orientation, state carried to the next page, page
// objects and tree, the page-count alias, procedures, links and compression.

#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

// Fixture that resets the writer and opens a document without pages before each test, so a test
// adds its own first page. In a saved file the tests find the page tree as object 1, and page n,
// counted from 0, as object 3 + 2n with its content stream as object 4 + 2n.
class PdfPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfInitWriter();
    ASSERT_TRUE(PdfCreateEntry("", "", ""));
  }
  TestFolder folder_;
};

// The bytes of the content stream object `object`.
std::string StreamOf(const std::string& pdf, int object) {
  // The newline before "endstream" belongs to the file's syntax and is left out, while the
  // content's own last newline stays. The 7 is the length of "stream\n". An object without a
  // stream gives an empty string.
  const std::string text = ObjectText(pdf, object);
  const auto start = text.find("stream\n");
  const auto end = text.rfind("\nendstream");
  if (start == std::string::npos || end == std::string::npos) return {};
  return text.substr(start + 7, end - start - 7);
}

// Replaces the buffer with its zlib stream. It builds the result in a second buffer and moves it
// in last, so a failure returns false with the original bytes intact.
bool ZlibCompress(PdfByteBuffer& buffer) {
  uLongf size = compressBound(static_cast<uLong>(buffer.used));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, buffer.memory,
               static_cast<uLong>(buffer.used)) != Z_OK) {
    return false;
  }
  // compress() takes the capacity in `size` and puts the real length there, so the unused tail has
  // to be cut off.
  out.resize(size);
  PdfByteBuffer compressed;
  if (!PdfBufferAppend(compressed, out)) return false;
  buffer = std::move(compressed);
  return true;
}

}  // namespace

TEST_F(PdfPagesTest, LandscapePageInAPortraitDocument) {
  ASSERT_TRUE(PdfAddPageEntry("P", ""));
  ASSERT_TRUE(PdfAddPageEntry("L", ""));
  // The page size is given in millimetres here and in points in the file: 210 mm * 72 / 25.4 =
  // 595.28.
  EXPECT_NEAR(PdfPageWidthEntry(), 297.0f, 0.01f);
  EXPECT_NEAR(PdfPageHeightEntry(), 210.0f, 0.01f);
  EXPECT_TRUE(Doc().pages.back().sizeFlag);
  ASSERT_TRUE(PdfAddPageEntry("P", ""));
  EXPECT_NEAR(PdfPageWidthEntry(), 210.0f, 0.01f);
  EXPECT_NEAR(PdfPageHeightEntry(), 297.0f, 0.01f);
  const std::string pdf = SaveDocument(folder_, "mixed.pdf");
  EXPECT_NE(ObjectText(pdf, 3).find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_EQ(pdf.find("/Annots"), std::string::npos);
  const std::string info = pdftest::RunCommand("pdfinfo -f 1 -l 3 '" +
                                               folder_.Path("mixed.pdf").string() + "'").output;
  EXPECT_NE(info.find("Page    2 size:  841.89 x 595.28 pts"), std::string::npos) << info;
}

TEST_F(PdfPagesTest, TenPagesGiveTheirObjectsInOrder) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(PdfAddPage("P", ""));
  const std::string pdf = SaveDocument(folder_, "ten.pdf");
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(ObjectText(pdf, 3 + 2 * i).find("/Contents " + std::to_string(4 + 2 * i) + " 0 R>>"),
              std::string::npos);
    // An empty page still sets its line cap and line width; 0.57 points are 0.2 mm.
    EXPECT_EQ(StreamOf(pdf, 4 + 2 * i), "2 J\n0.57 w\n");
  }
  EXPECT_NE(ObjectText(pdf, 1).find("/Kids [3 0 R 5 0 R 7 0 R 9 0 R 11 0 R 13 0 R 15 0 R 17 0 R "
                                    "19 0 R 21 0 R]\n/Count 10\n"),
            std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 1).find("MediaBox"), std::string::npos);
}

TEST_F(PdfPagesTest, StateIsCarriedToTheNextPage) {
  ASSERT_TRUE(PdfAddPage("", ""));
  PdfSetFont("Helvetica", "B", 14);
  PdfSetDrawColor(255, 0, 0);
  PdfWriteFillColor(0, 0, 255);
  PdfSetLineWidth(1);
  ASSERT_TRUE(PdfAddPage("", ""));
  const std::string pdf = SaveDocument(folder_, "carry.pdf");
  // Object 6 is the second page's content. The state is written out in a fixed order, with the
  // line width first although it was set last; 1 mm gives 2.83 points.
  EXPECT_EQ(StreamOf(pdf, 6),
            "2 J\n2.83 w\nBT /F1 14.00 Tf ET\n1.000 0.000 0.000 RG\n0.000 0.000 1.000 rg\n");
}

TEST_F(PdfPagesTest, HeaderAndFooterRunWithTheirDataAndChangesAreUndone) {
  // Being static, the list can be used by the lambdas without a capture. It outlives the test
  // body, so a repeated run has to clear it first.
  static std::vector<std::string> calls;
  calls.clear();
  PdfSetHeaderProcedure(
      [](std::int32_t data) {
        calls.push_back("header " + std::to_string(data));
        PdfSetLineWidth(2);
        PdfSetDrawColor(0, 128, 0);
      },
      7);
  PdfSetFooterProcedure([](std::int32_t data) { calls.push_back("footer " + std::to_string(data)); });
  ASSERT_TRUE(PdfAddPage("", ""));
  ASSERT_TRUE(PdfAddPage("", ""));
  const std::string pdf = SaveDocument(folder_, "procedures.pdf");
  // Each page's footer comes before the next page's header, and the last footer has run once the
  // file is saved. A footer set without data receives 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"header 7", "footer 0", "header 7", "footer 0"}));
  // The header's 2 mm line (5.67 points) and green (128 / 255 = 0.502) are followed by the page's
  // own width and black, so the body starts from the state it had before the header.
  EXPECT_EQ(StreamOf(pdf, 4),
            "2 J\n0.57 w\n5.67 w\n0.000 0.502 0.000 RG\n0.57 w\n0 G\n");
}

TEST_F(PdfPagesTest, PageCountAliasIsReplacedInEveryPage) {
  PdfSetPageCountAlias("{nb}");
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(PdfAddPage("", ""));
    PdfOutLine("% page of {nb}, {nb}");
  }
  const std::string pdf = SaveDocument(folder_, "alias.pdf");
  EXPECT_EQ(pdf.find("{nb}"), std::string::npos);
  // Object 26 is the twelfth page: 4 + 2 * 11. Its length must be taken after the replacement: 4 +
  // 7 + 17 = 28 bytes, where the two aliases of four characters would have made it 32.
  EXPECT_EQ(StreamOf(pdf, 26), "2 J\n0.57 w\n% page of 12, 12\n");
  EXPECT_NE(ObjectText(pdf, 26).find("/Length 28>>"), std::string::npos);
}

TEST_F(PdfPagesTest, LinksPointAtTheirTargetsEvenOnLaterPages) {
  ASSERT_TRUE(PdfAddPage("P", ""));
  const int web = PdfAddLink();
  PdfSetLink(web, 0, 0, "https://example.org/a(b)");
  PdfLinkArea(10, 20, 30, 5, web);
  const int inside = PdfAddLink();
  // The target is 50 mm down page 2, which does not exist yet, so it can only be resolved after
  // that page has been added.
  PdfSetLink(inside, 50, 2, "");
  PdfLinkArea(10, 40, 30, 5, inside);
  PdfLinkArea(10, 40, 30, 5, 99);  // no such link: nothing
  ASSERT_TRUE(PdfAddPage("L", ""));
  const std::string pdf = SaveDocument(folder_, "links.pdf");
  const std::string page = ObjectText(pdf, 3);
  // PDF measures from the bottom of the page: the area's top at 20 mm becomes 841.89 - 56.69 =
  // 785.20, and its right edge at 10 + 30 mm becomes 113.39. The brackets in the address are
  // escaped because they delimit a PDF string.
  EXPECT_NE(page.find("/Annots [\n<</Type /Annot /Subtype /Link /Rect [28.35 785.20 113.39 771.02] "
                      "/Border [0 0 0] /A <</S /URI /URI (https://example.org/a\\(b\\))>>>>\n"),
            std::string::npos)
      << page;
  // The target page is landscape: its top is 595.28 points high.
  EXPECT_NE(page.find("/Dest [5 0 R /XYZ 0 453.55 null]>>\n]\n"), std::string::npos) << page;
  EXPECT_EQ(ObjectText(pdf, 5).find("/Annots"), std::string::npos);
}

TEST_F(PdfPagesTest, CompressProcedurePacksTheContent) {
  PdfSetCompressProcedure(ZlibCompress);
  ASSERT_TRUE(PdfAddPage("", ""));
  PdfSetFont("Times", "", 12);
  PdfText(20, 30, "Compressed page");
  const std::string pdf = SaveDocument(folder_, "flate.pdf");
  EXPECT_NE(ObjectText(pdf, 4).find("<</Filter /FlateDecode /Length "), std::string::npos);
  // pdftotext has to unpack the stream to find the words, which shows that the filter entry and
  // the packed bytes agree.
  const auto text = pdftest::RunCommand("pdftotext '" + folder_.Path("flate.pdf").string() + "' -");
  EXPECT_NE(text.output.find("Compressed page"), std::string::npos) << text.output;
}

TEST_F(PdfPagesTest, AddPageWithoutDocumentCreatesOne) {
  PdfSaveToFile("");  // closes the fixture's document
  Doc().state = kPdfNoDocument;
  ASSERT_TRUE(PdfAddPage("", "300,400"));
  EXPECT_TRUE(Doc().pages.back().sizeFlag);
  // A format of two numbers is in points, so the width in the document's unit times the scale
  // factor gives 300 again.
  EXPECT_NEAR(PdfGetPageWidth() * PdfGetScaleFactor(), 300.0f, 0.01f);
  // The empty format keeps the 300 x 400 of the page before, and "L" turns it to 400 x 300.
  ASSERT_TRUE(PdfAddPage("L", ""));
  const std::string pdf = SaveDocument(folder_, "format.pdf");
  EXPECT_NE(ObjectText(pdf, 3).find("/MediaBox [0 0 300.00 400.00]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/MediaBox [0 0 400.00 300.00]"), std::string::npos);
}
