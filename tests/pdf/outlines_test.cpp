// Outlines (one bookmark per student) and the other catalog extensions.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

class PdfOutlinesTest : public ::testing::Test {
 protected:
  // No page is added here, since the tests need different orientations and one saves a document
  // without adding any.
  void SetUp() override {
    PdfInitWriter();
    ASSERT_TRUE(PdfCreateEntry("", "", ""));
  }
  TestFolder folder_;
};

// The outline tree as qpdf reads it.
nlohmann::json ReadOutlines(const std::filesystem::path& file) {
  // A mismatch is only recorded, because the fatal assertions of the test library work solely in
  // functions that return nothing. The tool's output is attached to explain the failure.
  const auto run = pdftest::RunCommand("qpdf --json=2 --json-key=outlines '" + file.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  return nlohmann::json::parse(run.output, nullptr, false)["outlines"];
}

}  // namespace

TEST_F(PdfOutlinesTest, OneBookmarkPerStudentIsChainedUnderTheRoot) {
  for (const char* name : {"Ann", "Ben", "Cat"}) {
    PdfAddPageEntry("P", "");
    // A bookmark points at the page that is current when it is added, so it must come after the
    // student's first page and before the second.
    PdfBookmarkEntry(name, 0, 0);
    PdfAddPageEntry("P", "");  // a second page of the same student
  }
  const std::string pdf = SaveDocument(folder_, "students.pdf");
  // Pages 3..14, page tree, resources, then items 15, 16, 17 and the root 18.
  EXPECT_EQ(ObjectText(pdf, 15),
            "15 0 obj\n<</Title (Ann)\n/Parent 18 0 R\n/Next 16 0 R\n"
            "/Dest [3 0 R /XYZ 0 841.89 null]\n/Count 0>>\nendobj\n");
  // The middle item has both neighbours; the first has no /Prev and the last no /Next. The root is
  // written after the items, so each /Parent refers forward to number 18. Two objects per page put
  // the third page at 3 + 2 x 2 = 7.
  EXPECT_EQ(ObjectText(pdf, 16),
            "16 0 obj\n<</Title (Ben)\n/Parent 18 0 R\n/Prev 15 0 R\n/Next 17 0 R\n"
            "/Dest [7 0 R /XYZ 0 841.89 null]\n/Count 0>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 17),
            "17 0 obj\n<</Title (Cat)\n/Parent 18 0 R\n/Prev 16 0 R\n"
            "/Dest [11 0 R /XYZ 0 841.89 null]\n/Count 0>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 18),
            "18 0 obj\n<</Type /Outlines /First 15 0 R\n/Last 17 0 R>>\nendobj\n");
  EXPECT_NE(ObjectText(pdf, 20).find("/Outlines 18 0 R\n/PageMode /UseOutlines\n"),
            std::string::npos);
  const auto outlines = ReadOutlines(folder_.Path("students.pdf"));
  ASSERT_EQ(outlines.size(), 3u);
  EXPECT_EQ(outlines[1]["title"], "Ben");
  // Page positions count from 1; at two pages a student, the three start on 1, 3 and 5.
  EXPECT_EQ(outlines[1]["destpageposfrom1"], 3);
  EXPECT_EQ(outlines[2]["destpageposfrom1"], 5);
}

TEST_F(PdfOutlinesTest, BookmarkPointsAtTheTopOfItsOwnPage) {
  PdfAddPageEntry("P", "");
  PdfBookmarkEntry("Portrait", 0, 0);
  PdfAddPageEntry("L", "");
  PdfBookmarkEntry("Landscape", 0, 0);
  PdfBookmarkEntry("Lower down", 0, 100);
  PdfAddPageEntry("P", "");
  PdfAddPageEntry("L", "");
  PdfBookmarkEntry("Last", 0, -1);  // -1: the current y, the top margin
  const auto path = folder_.Path("orientations.pdf");
  SaveDocument(folder_, "orientations.pdf");
  const auto outlines = ReadOutlines(path);
  ASSERT_EQ(outlines.size(), 4u);
  // Each top is the height of the bookmark's own page less its y: 841.89 for portrait and 595.28
  // for landscape. 100 mm down gives 595.28 - 283.46 = 311.82, and the top margin gives 595.28 -
  // 28.35 = 566.93. Using the height of the last page or the default one would fail here.
  const double tops[] = {841.89, 595.28, 311.82, 566.93};
  const int pages[] = {1, 2, 2, 4};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(outlines[i]["destpageposfrom1"], pages[i]) << i;
    // Element 3 of the destination is the vertical position, after the page, /XYZ and the left
    // edge.
    EXPECT_NEAR(outlines[i]["dest"][3].get<double>(), tops[i], 0.001) << i;
  }
}

TEST_F(PdfOutlinesTest, LevelsNestUnderTheirParents) {
  PdfAddPage("", "");
  PdfAddOutline("Chapter", 0, 0);
  PdfAddOutline("Part one", 1, 0);
  PdfAddOutline("Part two", 1, 0);
  PdfAddOutline("Next chapter", 0, 0);
  // /Next and /Prev link only items of one parent. The first chapter therefore points past its two
  // parts to item 8, and the parts hang on its /First and /Last.
  const std::string pdf = SaveDocument(folder_, "levels.pdf");
  // Items 5 to 8, root 9.
  EXPECT_NE(ObjectText(pdf, 5).find("/Parent 9 0 R\n/Next 8 0 R\n/First 6 0 R\n/Last 7 0 R\n"),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/Parent 5 0 R\n/Next 7 0 R\n/Dest"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/Parent 5 0 R\n/Prev 6 0 R\n/Dest"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 8).find("/Parent 9 0 R\n/Prev 5 0 R\n/Dest"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 9).find("/First 5 0 R\n/Last 8 0 R>>"), std::string::npos);
  EXPECT_EQ(PdfGetErrorState(), kPdfNoError);
  const auto outlines = ReadOutlines(folder_.Path("levels.pdf"));
  // Only the two chapters count at the top level; the parts appear as kids of the first.
  ASSERT_EQ(outlines.size(), 2u);
  ASSERT_EQ(outlines[0]["kids"].size(), 2u);
  EXPECT_EQ(outlines[0]["kids"][1]["title"], "Part two");
}

TEST_F(PdfOutlinesTest, SkippedLevelIsABookmarkError) {
  PdfAddPage("", "");
  // A first bookmark on level 1 has no item on level 0 to belong to.
  PdfAddOutline("Too deep", 1, 0);
  PdfAddOutline("Top", 0, 0);
  const std::string pdf = SaveDocument(folder_, "skipped.pdf");
  // The error shows up after saving, yet the file is written all the same, with the orphan placed
  // directly under the root, object 7.
  EXPECT_EQ(PdfGetErrorState(), kPdfBookmark);
  EXPECT_EQ(PdfErrorText(), "Bookmark Error");
  EXPECT_NE(ObjectText(pdf, 5).find("/Title (Too deep)\n/Parent 7 0 R\n/Dest"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/First 5 0 R\n/Last 5 0 R>>"), std::string::npos);
}

TEST_F(PdfOutlinesTest, TitlesAreEscaped) {
  PdfAddPage("", "");
  PdfAddOutline("Année (1) \\", 0, 0);
  // The first letter is U+0141, which one Latin-1 byte can't hold. The title is expected as
  // big-endian UTF-16: the mark FE FF, then 01 41, then 00 75 for the u. The search text states
  // its length of 16 because the zero byte would otherwise end it.
  PdfAddOutline("Łukasz Nowak", 0, 0);
  const std::string pdf = SaveDocument(folder_, "titles.pdf");
  // The accented letter is one Latin-1 byte, written as octal 351. Parentheses and the backslash
  // get a backslash, or they would end or alter the PDF string.
  EXPECT_NE(pdf.find("<</Title (Ann\\351e \\(1\\) \\\\)\n"), std::string::npos);
  // A name with a letter beyond Latin-1 keeps it, as a Unicode string.
  EXPECT_NE(pdf.find(std::string("<</Title (\xFE\xFF\x01\x41\0u", 16)), std::string::npos);
  // Reading both titles back shows that either encoding decodes to the original text.
  const auto outlines = ReadOutlines(folder_.Path("titles.pdf"));
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0]["title"], "Année (1) \\");
  EXPECT_EQ(outlines[1]["title"], "Łukasz Nowak");
}

TEST_F(PdfOutlinesTest, EachExportCarriesOnlyItsOwnBookmarks) {
  PdfAddPage("", "");
  PdfBookmarkEntry("First export", 0, 0);
  SaveDocument(folder_, "first.pdf");
  // Starting a new document has to empty the bookmark list, since the writer keeps one document's
  // state for all exports and is not initialised again here.
  ASSERT_TRUE(PdfCreateEntry("", "", ""));
  PdfAddPage("", "");
  PdfBookmarkEntry("Second export", 0, 0);
  const std::string second = SaveDocument(folder_, "second.pdf");
  EXPECT_EQ(second.find("First export"), std::string::npos);
  EXPECT_NE(second.find("/Outlines"), std::string::npos);
  ASSERT_TRUE(PdfCreateEntry("", "", ""));
  const std::string none = SaveDocument(folder_, "none.pdf");
  // Without bookmarks neither the outline reference nor the page mode that opens the bookmark
  // panel may appear.
  EXPECT_EQ(none.find("/Outlines"), std::string::npos);
  EXPECT_EQ(none.find("/PageMode"), std::string::npos);
}

TEST_F(PdfOutlinesTest, JavaScriptAndViewerPreferences) {
  PdfAddPage("", "");
  PdfSetJavaScript("app.alert('Hi (there)');");
  // The preferences are words in one string. FullScreen becomes the page mode, while the other two
  // become true entries in the viewer preferences dictionary.
  Doc().viewerPreferences = "HideToolbar FitWindow FullScreen";
  const std::string pdf = SaveDocument(folder_, "script.pdf");
  // Object 5 maps a name to the script action in 6, and the catalog, object 8, refers to 5.
  EXPECT_NE(ObjectText(pdf, 5).find("/Names [(EmbeddedJS) 6 0 R ]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/S /JavaScript\n/JS (app.alert\\('Hi \\(there\\)'\\);)\n"),
            std::string::npos);
  const std::string catalog = ObjectText(pdf, 8);
  EXPECT_NE(catalog.find("/PageMode /FullScreen\n/ViewerPreferences<<\n/HideToolbar true\n"
                         "/FitWindow true\n>>\n/Names <</JavaScript 5 0 R>>\n"),
            std::string::npos)
      << catalog;
}
