// The outputs of a report: the page selection, the preview's page images,
// PDF export (bookmarks, orientation, images checked by qpdf, pdfinfo and
// pdftoppm against the preview), the names of per-student files, and
// printing into a PDF file through the platform's printer (sides, spare
// blank page, booklet order and the quarter turns of landscape pages).
#include "layouts/page_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "layouts/pagination.h"
#include "layouts/pdf_export.h"
#include "layouts/print_pages.h"
#include "layouts/writer_box_drawing.h"
#include "output_support.h"
#include "pdf/pdf_writer.h"
#include "platform/colour.h"
#include "platform/image.h"
#include "platform/print.h"
#include "render_support.h"
#include "writing/writer_box.h"

namespace layouts {
namespace {

using namespace writing;
using test::BuildReport;
using test::InfoLine;
using test::RunCommand;
using test::Words;

TEST(PageSelection, Table) {
  struct Case {
    const char* selection;
    std::int32_t last;
    const char* list;
  };
  const Case cases[] = {
      {"", 2, "0,1,2,"},
      {"all", 2, "0,1,2,"},
      {"odd", 5, "1,3,5,"},
      {"ODD", 5, "1,3,5,"},
      {"even", 5, "0,2,4,"},
      {"even,0-5", 5, "0,2,4,"},
      {"3-1", 5, "3,2,1,"},
      {"1-1000", 1, "1,"},
      {"1-3,blank", 5, "1,2,3,-1,"},
      {"spare,-,,2", 3, "-1,-1,2,"},
      {"2,0", 3, "2,0,"},
      {"7", 4, ""},
      {"8-2", 4, "4,3,2,"},
      {"10-0", 3, "3,2,1,0,"},
      {"odd,0-10,5", 10, "1,3,5,7,9,5,"},
      {"odd,0-4,all,0-2", 4, "1,3,0,1,2,"},
      {"5--2", 5, "5,4,3,2,1,0,"},  // never a negative page
      {"x", 3, "x,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePageRanges(c.selection, c.last), c.list) << '"' << c.selection << "\" last " << c.last;
  }
  EXPECT_EQ(PageListEntries("x,3,-1,, 2 ,"), (std::vector<std::int32_t>{0, 3, -1, 2}));
}

// A run asks for the window's events after every box; they are taken at
// most once an interval of wall time, so a long run is not slowed by its own
// progress bar and still answers Cancel.
TEST(OutputEvents, TakenAtMostOnceAnInterval) {
  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::milliseconds(kOutputEventIntervalMs);
  int taken = 0;
  PumpOutputEvents = [&taken] { ++taken; };
  std::this_thread::sleep_for(interval + std::chrono::milliseconds(5));
  const Clock::time_point start = Clock::now();
  PumpOutputEventsWhenDue();
  EXPECT_EQ(taken, 1);
  for (int i = 0; i < 100000; ++i) PumpOutputEventsWhenDue();
  const auto elapsed = Clock::now() - start;
  EXPECT_LE(taken, 1 + static_cast<int>(elapsed / interval));
  const int before = taken;
  std::this_thread::sleep_for(interval + std::chrono::milliseconds(5));
  PumpOutputEventsWhenDue();
  EXPECT_EQ(taken, before + 1);
  PumpOutputEvents = nullptr;
}

TEST(PdfFileNamesOfARun, SuffixForAClashAndTheIdForAnEmptyName) {
  PdfFileNames names;
  EXPECT_EQ(names.Take("A123 - Ann Lee - Summer 2024", 5, ".pdf"), "A123 - Ann Lee - Summer 2024.pdf");
  EXPECT_EQ(names.Take("A123 - Ann Lee - Summer 2024", 6, ".pdf"), "A123 - Ann Lee - Summer 2024 (2).pdf");
  EXPECT_EQ(names.Take("a123 - ann lee - summer 2024", 7, ".pdf"), "a123 - ann lee - summer 2024 (3).pdf");
  EXPECT_EQ(names.Take("../../etc/passwd", 8, ".pdf"), "etcpasswd.pdf");
  EXPECT_EQ(names.Take("\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", 9, ".pdf"), "9.pdf");
  EXPECT_EQ(names.Take("!!!", 10, ".rtf"), "10.rtf");
}

// Names longer than a file system takes are cut to 255 bytes with their
// extension, before the suffix that keeps two students apart.
TEST(PdfFileNamesOfARun, LongNamesAreCutKeepingTheirSuffix) {
  PdfFileNames names;
  const std::string upn = "A123 - ";
  const std::string longName = upn + std::string(140, 'x') + " " + std::string(140, 'y');  // 288 bytes
  const std::string first = names.Take(longName + " - Summer", 1, ".pdf");
  EXPECT_EQ(first, longName.substr(0, 251) + ".pdf");
  // A second student whose name differs only past the cut.
  const std::string second = names.Take(longName + " - Autumn", 2, ".pdf");
  EXPECT_EQ(second, longName.substr(0, 247) + " (2).pdf");
  EXPECT_EQ(second.size(), 255u);
  // A cut that would end in a blank drops it.
  const std::string blank = names.Take(std::string(250, 'b') + " c", 3, ".rtf");
  EXPECT_EQ(blank, std::string(250, 'b') + ".rtf");
  for (int id = 4; id < 15; ++id) EXPECT_LE(names.Take(longName, id, ".pdf").size(), 255u);
  EXPECT_EQ(names.Take(longName, 15, ".pdf"), longName.substr(0, 246) + " (14).pdf");
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Thomas", core::GenderBoy);
    core::Settings = core::PersonalSettings{};
    PageWidth = 2100;
    PageHeight = 2970;
    PageSelectionText.clear();
    PageBreaksShown = 0;
    pdf::PdfInitWriter();
  }
  void TearDown() override {
    FreePageImages();
    WaitForDrawingThreads();
    if (plat::IsPrinting()) plat::StopPrinting();
    core::Settings = core::PersonalSettings{};
    PageSelectionText.clear();
    PageBreaksShown = 0;
    BookletPrinting = 0;
    EditorDrawingMode = 1;
    PageWidth = 2100;
    PageHeight = 2970;
  }

  // A report of about three pages.
  static void ThreePages() { BuildReport({Words(800), Words(800), Words(800)}); }

  static std::int32_t AutoBoxes() {
    std::int32_t n = 0;
    for (const WriterBox& box : WriterBoxList) n += box.auto_break;
    return n;
  }

  // The selected pages of the current report into the open PDF; the number
  // of pages added.
  static std::int32_t ExportStudent(std::int32_t id, const std::string& bookmark, std::int32_t jpeg) {
    EditorDrawingMode = 0;
    PrintablePageWidth = 1050;
    const PreparedPages prepared = BeginPageOutput();
    EXPECT_EQ(prepared.failedBoxes, 0);
    const std::string list = ParsePageRanges(prepared.lastPage);
    EXPECT_EQ(ExportPagesToPdf(id, list, jpeg, bookmark, 0), 0);
    EndPageOutput();
    return static_cast<std::int32_t>(PageListEntries(list).size());
  }

  // Page 1 of the file, rendered at the preview's scale, matches the
  // preview's image of a report of 500 words.
  static void ExpectFirstPageAsThePreview(const std::string& file, const std::string& prefix) {
    PageSelectionText.clear();
    BuildReport({Words(500)});
    RenderPageImages();
    ASSERT_FALSE(PageImageList.empty());
    RunCommand("pdftoppm -f 1 -l 1 -scale-to-x 1050 -scale-to-y 1485 -png '" + file + "' '" + prefix + "'");
    const int rendered = plat::LoadImage(plat::kNewImage, prefix + "-01.png");
    const int renderedAlt = rendered == plat::kNoImage ? plat::LoadImage(plat::kNewImage, prefix + "-1.png") : rendered;
    ASSERT_NE(renderedAlt, plat::kNoImage);
    const int preview = PageImageList[0];
    ASSERT_EQ(plat::ImageWidth(renderedAlt), plat::ImageWidth(preview));
    const test::BlockDifference difference = test::CompareBlocks(preview, renderedAlt);
    EXPECT_LT(difference.mean, 3.0);
    EXPECT_LT(difference.largest, 60.0);
    plat::FreeImage(renderedAlt);
  }
};

TEST_F(Output, PageImagesFollowTheSelectionAndLeaveTheEditorAsItWas) {
  ThreePages();
  PageSelectionText = "1-0,blank";
  EXPECT_EQ(RenderPageImages(), 0);
  EXPECT_EQ(PageImageFailures, 0);
  ASSERT_EQ(PageImageList.size(), 3u);
  EXPECT_EQ(plat::ImageWidth(PageImageList[0]), 1050);
  EXPECT_EQ(plat::ImageHeight(PageImageList[0]), 1485);
  // The blank page is white; the others have text.
  auto darkPixels = [](int image) {
    int dark = 0;
    for (int y = 0; y < plat::ImageHeight(image); y += 3) {
      for (int x = 0; x < plat::ImageWidth(image); x += 3) dark += plat::Red(plat::ImagePixel(image, x, y)) < 128;
    }
    return dark;
  };
  EXPECT_GT(darkPixels(PageImageList[0]), 100);
  EXPECT_GT(darkPixels(PageImageList[1]), 100);
  EXPECT_EQ(darkPixels(PageImageList[2]), 0);
  EXPECT_EQ(AutoBoxes(), 0);
  EXPECT_EQ(EditorDrawingMode, 1);
  for (const WriterBox& box : WriterBoxList) EXPECT_EQ(box.box_image, 0);

  // Shown page breaks stay; a landscape report gives landscape images.
  PageBreaksShown = 1;
  PageWidth = 2970;
  PageHeight = 2100;
  PageSelectionText.clear();
  RenderPageImages();
  EXPECT_GT(AutoBoxes(), 0);
  ASSERT_FALSE(PageImageList.empty());
  EXPECT_EQ(plat::ImageWidth(PageImageList[0]), 1485);
  EXPECT_EQ(plat::ImageHeight(PageImageList[0]), 1050);
  FreePageImages();
  EXPECT_TRUE(PageImageList.empty());
}

// The writer takes each encoded picture over: a page listed twice is placed
// again from the same picture, by its name, not counted as failed.
TEST_F(Output, APageListedTwiceIsExportedTwiceFromOnePicture) {
  test::OutputFolder folder;
  const std::string file = folder / "twice.pdf";
  ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
  BuildReport({Words(300)});
  EditorDrawingMode = 0;
  PrintablePageWidth = 1050;
  const PreparedPages prepared = BeginPageOutput();
  const std::string list = ParsePageRanges(prepared.lastPage);
  EXPECT_EQ(ExportPagesToPdf(1, list + "," + list, 1, "", 0), 0);
  EndPageOutput();
  ASSERT_TRUE(pdf::PdfSaveEntry(file));
  const std::string info = RunCommand("pdfinfo '" + file + "'");
  EXPECT_EQ(InfoLine(info, "Pages"), std::to_string(2 * PageListEntries(list).size())) << info;
  const std::string images = RunCommand("pdfimages -list '" + file + "'");
  EXPECT_EQ(images.find("Error"), std::string::npos) << images;
}

// A run writes a student's pages once the next student is drawn: the
// pictures taken ahead stay the first report's, whatever replaced the boxes
// meanwhile, and freeing the boxes' images leaves them alone.
TEST_F(Output, PagesTakenAheadAreWrittenAfterTheNextReportIsDrawn) {
  test::OutputFolder folder;
  const std::string file = folder / "ahead.pdf";
  for (const std::int32_t jpeg : {1, 0}) {
    ThreePages();
    EditorDrawingMode = 0;
    PrintablePageWidth = 1050;
    PreparedPages prepared = BeginPageOutput();
    const std::string list = ParsePageRanges(prepared.lastPage);
    std::vector<std::size_t> placed;
    for (const std::int32_t page : PageListEntries(list)) {
      for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
        if (BoxOnPage(i, page)) placed.push_back(i);
      }
    }
    ASSERT_FALSE(placed.empty());
    // White boxes (the gaps) are left out of the file.
    std::size_t inked = 0;
    for (const std::size_t i : placed) inked += plat::ImageInkBounds(WriterBoxList[i].box_image).width > 0 ? 1 : 0;
    PdfPagesAhead first(1, list, jpeg);
    for (const std::size_t i : placed) EXPECT_EQ(WriterBoxList[i].box_image, 0) << i;
    ReleaseOutputImages();
    BuildReport({Words(30)});
    prepared = BeginPageOutput();
    EXPECT_EQ(prepared.lastPage, 0);
    ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
    EXPECT_EQ(first.Write("First", 0), 0);
    EXPECT_EQ(ExportPagesToPdf(2, ParsePageRanges(prepared.lastPage), jpeg, "Second", 0), 0);
    EndPageOutput();
    ASSERT_TRUE(pdf::PdfSaveEntry(file));
    const std::string info = RunCommand("pdfinfo '" + file + "'");
    EXPECT_EQ(InfoLine(info, "Pages"), std::to_string(PageListEntries(list).size() + 1)) << info;
    const std::string images = RunCommand("pdfimages -list '" + file + "'");
    EXPECT_EQ(images.find("Error"), std::string::npos) << images;
    std::size_t lines = 0;
    for (const char c : images) lines += c == '\n' ? 1 : 0;
    EXPECT_GT(lines, inked + 2) << images;  // a heading of two lines, the first report's pictures, the second's
  }
}

TEST_F(Output, OnePdfWithABookmarkPerStudentMatchesThePreview) {
  test::OutputFolder folder;
  const std::string file = folder / "Summer 2024.pdf";
  ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
  const std::vector<std::string> names = {"Ann Lee", "Bob Hart", "Cy Moss"};
  std::int32_t pages = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    BuildReport(std::vector<std::string>(i + 1, Words(500)));
    PageSelectionText = i == 2 ? "0,blank" : "";
    pages += ExportStudent(static_cast<std::int32_t>(i + 1), names[i], 0);
  }
  ASSERT_TRUE(pdf::PdfSaveEntry(file));

  EXPECT_NE(RunCommand("qpdf --check '" + file + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = RunCommand("pdfinfo '" + file + "'");
  EXPECT_EQ(InfoLine(info, "Pages"), std::to_string(pages)) << info;
  const std::string outlines = RunCommand("qpdf --json --json-key=outlines '" + file + "'");
  for (const std::string& name : names) EXPECT_NE(outlines.find("\"" + name + "\""), std::string::npos) << outlines;

  ExpectFirstPageAsThePreview(file, folder / "page");
}

// JPEG pictures (a student's own file) and PNG pictures (the file for all):
// only the part of each box that is not white is encoded, in grey when it
// has no colour, and placed where it lies; the page looks as the preview
// does.
TEST_F(Output, PagesHoldOnlyTheInkedPartOfEachBoxInGrey) {
  test::OutputFolder folder;
  for (const std::int32_t jpeg : {1, 0}) {
    SCOPED_TRACE(jpeg);
    const std::string file = folder / ("one" + std::to_string(jpeg) + ".pdf");
    ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
    BuildReport({Words(500)});
    PageSelectionText = "0";
    EXPECT_EQ(ExportStudent(3, "", jpeg), 1);
    ASSERT_TRUE(pdf::PdfSaveEntry(file));

    std::istringstream images(RunCommand("pdfimages -list '" + file + "'"));
    std::string line;
    int pictures = 0;
    while (std::getline(images, line)) {
      std::istringstream fields(line);
      std::string page, number, type, colour;
      int width = 0;
      int height = 0;
      if (!(fields >> page >> number >> type >> width >> height >> colour) || type != "image") continue;
      ++pictures;
      EXPECT_EQ(colour, "gray") << line;
      EXPECT_LT(width, 1050) << line;
    }
    EXPECT_GT(pictures, 0);

    ExpectFirstPageAsThePreview(file, folder / ("page" + std::to_string(jpeg)));
  }
}

TEST_F(Output, PerStudentPdfIsLandscapeForALandscapeReport) {
  test::OutputFolder folder;
  const std::string file = folder / "one.pdf";
  PageWidth = 2970;
  PageHeight = 2100;
  ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
  BuildReport({Words(300)});
  EXPECT_GE(ExportStudent(4, "", 1), 1);
  ASSERT_TRUE(pdf::PdfSaveEntry(file));
  EXPECT_NE(RunCommand("qpdf --check '" + file + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = RunCommand("pdfinfo '" + file + "'");
  EXPECT_NE(InfoLine(info, "Page size").find("841.89 x 595.28"), std::string::npos) << info;
  EXPECT_EQ(RunCommand("qpdf --json --json-key=outlines '" + file + "'").find("\"title\""), std::string::npos);
}

TEST(BookletOrder, FiveEntriesOnFourSides) {
  const std::vector<BookletSide> sides = BookletSides(5);
  ASSERT_EQ(sides.size(), 4u);
  const std::int32_t expected[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    EXPECT_EQ(sides[i].first, expected[i][0]);
    EXPECT_EQ(sides[i].second, expected[i][1]);
  }
  EXPECT_TRUE(BookletSides(0).empty());
  EXPECT_EQ(BookletSides(4).size(), 2u);
}

class Printing : public Output {
 protected:
  // Prints the current report's selected pages into a PDF file through the
  // platform's printer; returns what PrintReportPages reported.
  PrintOutcome PrintToFile(const std::string& file) {
    plat::PrintSettings settings;
    settings.pdf_file = file;
    settings.resolution = 100;
    EXPECT_TRUE(plat::UsePrinter(settings));
    EXPECT_TRUE(plat::StartPrinting("Summer 2024"));
    EditorDrawingMode = 0;
    PrintablePageWidth = plat::PrinterPageWidth();
    const PreparedPages prepared = BeginPageOutput();
    const PrintOutcome outcome = PrintReportPages(ParsePageRanges(prepared.lastPage), 0);
    EndPageOutput();
    EXPECT_TRUE(plat::StopPrinting());
    return outcome;
  }
  static std::string Pages(const std::string& file) { return InfoLine(RunCommand("pdfinfo '" + file + "'"), "Pages"); }
};

TEST_F(Printing, SidesOfNormalAndBookletPrinting) {
  test::OutputFolder folder;
  ThreePages();
  PageSelectionText = "0-2";
  struct Case {
    const char* name;
    std::int32_t booklet, spare, direct;
    std::int32_t sides;
  };
  const Case cases[] = {
      {"normal", 0, 0, 1, 3}, {"spare", 0, 1, 1, 4}, {"raster", 0, 1, 0, 4}, {"booklet", 1, 1, 1, 2},
      {"booklet raster", 1, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookletPrinting = c.booklet;
    core::Settings.PrintSpareBlankPage = c.spare;
    core::Settings.PrintDirectEnabled = c.direct;
    const std::string file = folder / (std::string(c.name) + ".pdf");
    const PrintOutcome outcome = PrintToFile(file);
    EXPECT_EQ(outcome.sides, c.sides);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(Pages(file), std::to_string(c.sides));
  }
  EXPECT_EQ(AutoBoxes(), 0);
}

// Where the ink of a printed page lies: left and right thirds.
struct Ink {
  int left = 0;
  int right = 0;
};
Ink InkOf(const std::string& png) {
  Ink ink;
  const int image = plat::LoadImage(plat::kNewImage, png);
  if (image == plat::kNoImage) return ink;
  const int w = plat::ImageWidth(image);
  for (int y = 0; y < plat::ImageHeight(image); ++y) {
    for (int x = 0; x < w; ++x) {
      if (plat::Red(plat::ImagePixel(image, x, y)) >= 128) continue;
      if (x < w / 3) ++ink.left;
      if (x > 2 * w / 3) ++ink.right;
    }
  }
  plat::FreeImage(image);
  return ink;
}

TEST_F(Printing, LandscapePagesTurnOppositeWaysOnAlternateSides) {
  test::OutputFolder folder;
  PageWidth = 2970;
  PageHeight = 2100;
  // A page whose text fills only its top part, printed twice: turned
  // anticlockwise its top lies on the paper's left, clockwise on its right.
  BuildReport({Words(60)});
  PageSelectionText = "0,0";
  for (const std::int32_t direct : {1, 0}) {
    SCOPED_TRACE(direct);
    core::Settings.PrintDirectEnabled = direct;
    const std::string file = folder / ("turned" + std::to_string(direct) + ".pdf");
    EXPECT_EQ(PrintToFile(file).sides, 2);
    const std::string prefix = folder / ("side" + std::to_string(direct));
    RunCommand("pdftoppm -r 20 -png '" + file + "' '" + prefix + "'");
    const Ink first = InkOf(prefix + "-1.png");
    const Ink second = InkOf(prefix + "-2.png");
    EXPECT_GT(first.left, 10 * (first.right + 1));
    EXPECT_GT(second.right, 10 * (second.left + 1));
  }
}

}  // namespace
}  // namespace layouts
