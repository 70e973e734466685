/*
 * Runs print jobs into PDF files and checks the results from outside the program. A job test
 * chooses the PDF as its printer, directly or through an answered dialog, starts the job, draws on
 * the printer's output and stops the drawing before the job. The finished file is then read with
 * pdfinfo, and in the two-page test also rendered with pdftoppm, so both tools must be installed.
 * The fixture ends what a failed test left open.
 */
#include "platform/print.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/image.h"

namespace {

std::string PrintTempPath(const std::string& name) {
  return std::string(VELTRANO_BINARY_DIR) + "/platform_test_" + name;
}

// The output of a shell command.
std::string RunCommand(const std::string& command) {
  std::string out;
  // pclose waits for the command to end, so files it writes are complete when the caller goes on.
  // Its exit status is dropped: a failure shows only in the output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
  return out;
}

// The text after the key's colon, without leading spaces: "Pages:   2" gives "2" for "Pages". An
// absent key gives an empty string, so the caller's comparison fails.
std::string PdfInfoLine(const std::string& info, const std::string& key) {
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  const size_t end = info.find('\n', at);
  // On a last line without a newline, end is npos and the count is huge; substr then stops at the
  // string's end.
  std::string value = info.substr(at + key.size() + 1, end - at - key.size() - 1);
  return value.substr(value.find_first_not_of(' '));
}

class Printing : public testing::Test {
 protected:
  // Runs also after a failed ASSERT has left the test body early. An open job would make the next
  // StartPrinting fail, and an answerer may hold references to locals of the finished test.
  void TearDown() override {
    if (plat::IsPrinting()) plat::StopPrinting();
    plat::SetPrintDialogAnswerer(nullptr);
  }
};

TEST_F(Printing, TwoPagePdfJob) {
  const std::string pdf = PrintTempPath("two_pages.pdf");
  // A PDF left by an earlier run must not pass for this job's output.
  std::remove(pdf.c_str());
  plat::PrintSettings settings;
  settings.pdf_file = pdf;
  ASSERT_TRUE(plat::UsePrinter(settings));
  EXPECT_EQ(plat::PrinterResolution(), 300);
  EXPECT_NEAR(plat::PrinterPageWidth(), 2480, 1);  // A4 at 300 dots per inch
  EXPECT_NEAR(plat::PrinterPageHeight(), 3508, 1);
  ASSERT_TRUE(plat::LoadFont(80, "Arial", 10, plat::kFontHighQuality).loaded);

  EXPECT_FALSE(plat::NewPrinterPage());  // no job yet
  ASSERT_TRUE(plat::StartPrinting("Summer 2024"));
  EXPECT_FALSE(plat::StartPrinting("again"));
  for (int page = 0; page < 2; ++page) {
    // The job starts with its first page, so two pages take one NewPrinterPage.
    if (page > 0) {
      ASSERT_TRUE(plat::NewPrinterPage());
    }
    ASSERT_TRUE(plat::StartDrawing(plat::PrinterOutput()));
    EXPECT_EQ(plat::OutputWidth(), plat::PrinterPageWidth());
    EXPECT_EQ(plat::OutputDpi(), 300);
    // Layout units (tenths of a millimetre) scaled to the page's dots.
    plat::ScaleCoordinates(plat::OutputWidth() / 2100.0, plat::OutputHeight() / 2970.0);
    plat::VectorSourceColour(plat::RGBA(0, 0, 0, 255));
    plat::AddPathBox(100 + page * 1000, 100, 900, 300);  // left box on page 1, right on page 2
    plat::FillPath();
    plat::VectorFont(80, 40);
    plat::MovePathCursor(100, 600);
    plat::DrawVectorText("Page " + std::to_string(page + 1));
    plat::StopDrawing();
  }
  ASSERT_TRUE(plat::StopPrinting());
  EXPECT_FALSE(plat::StopPrinting());

  const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_EQ(PdfInfoLine(info, "Pages"), "2") << info;
  EXPECT_EQ(PdfInfoLine(info, "Title"), "Summer 2024") << info;
  EXPECT_NE(PdfInfoLine(info, "Page size").find("(A4)"), std::string::npos) << info;

  // What was drawn is on the right page: render both at 21 dpi (1 dot is
  // about 12 layout units) and probe the boxes.
  const std::string prefix = PrintTempPath("two_pages_page");
  RunCommand("pdftoppm -r 21 -png '" + pdf + "' '" + prefix + "' 2>&1");
  const int first = plat::LoadImage(plat::kNewImage, prefix + "-1.png");
  const int second = plat::LoadImage(plat::kNewImage, prefix + "-2.png");
  ASSERT_NE(first, plat::kNoImage) << "pdftoppm output missing";
  ASSERT_NE(second, plat::kNoImage);
  // Takes layout units, as the drawing did. At 21 dpi an A4 page is about 174 dots wide, so x =
  // 500 is dot 41, in the left box (about 8 to 83), and x = 1500 is dot 124, in the right one
  // (about 91 to 166).
  const auto dark = [](int image, double x_units, double y_units) {
    const double dots_per_unit = plat::ImageWidth(image) / 2100.0;
    return plat::Red(plat::ImagePixel(image, static_cast<int>(x_units * dots_per_unit),
                                      static_cast<int>(y_units * dots_per_unit))) < 64;
  };
  EXPECT_TRUE(dark(first, 500, 250));
  EXPECT_FALSE(dark(first, 1500, 250));
  EXPECT_FALSE(dark(second, 500, 250));
  EXPECT_TRUE(dark(second, 1500, 250));
  plat::FreeImage(first);
  plat::FreeImage(second);
  std::remove((prefix + "-1.png").c_str());
  std::remove((prefix + "-2.png").c_str());
  std::remove(pdf.c_str());
  plat::FreeFont(80);
}

TEST_F(Printing, LandscapePages) {
  plat::PrintSettings settings;
  settings.pdf_file = PrintTempPath("landscape.pdf");
  settings.landscape = true;
  settings.resolution = 150;
  ASSERT_TRUE(plat::UsePrinter(settings));
  // A4 on its side: 297 mm / 25.4 * 150 is about 1754 dots, and 210 mm gives 1240.
  EXPECT_NEAR(plat::PrinterPageWidth(), 1754, 1);
  EXPECT_NEAR(plat::PrinterPageHeight(), 1240, 1);
  EXPECT_TRUE(plat::ChosenPrinter().landscape);
}

TEST_F(Printing, DialogAnswers) {
  int asked = 0;
  plat::SetPrintDialogAnswerer([&](plat::PrintSettings&) {
    ++asked;
    return false;
  });
  EXPECT_FALSE(plat::PrintRequester());
  const std::string pdf = PrintTempPath("chosen.pdf");
  // The settings come by reference, so what the answerer writes becomes the chosen printer;
  // returning false, as above, cancels the request.
  plat::SetPrintDialogAnswerer([&](plat::PrintSettings& settings) {
    ++asked;
    settings.printer.clear();
    settings.pdf_file = pdf;
    return true;
  });
  ASSERT_TRUE(plat::PrintRequester());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(plat::ChosenPrinter().pdf_file, pdf);
  // The job goes to the chosen file.
  ASSERT_TRUE(plat::StartPrinting("Chosen"));
  ASSERT_TRUE(plat::StartDrawing(plat::PrinterOutput()));
  // A second drawing is refused while one is open, and the first must stay open for the box below.
  EXPECT_FALSE(plat::StartDrawing(plat::PrinterOutput()));
  plat::Box(10, 10, 100, 100, plat::kBlack);
  plat::StopDrawing();
  ASSERT_TRUE(plat::StopPrinting());
  EXPECT_EQ(PdfInfoLine(RunCommand("pdfinfo '" + pdf + "' 2>&1"), "Pages"), "1");
  std::remove(pdf.c_str());
}

TEST_F(Printing, NoPrinterMeansNoJob) {
  // A printer name that does not exist cannot be chosen.
  plat::PrintSettings settings;
  settings.printer = "No Such Printer 42";
  EXPECT_FALSE(plat::UsePrinter(settings));
  // No job was started, so there is no page to draw on.
  EXPECT_FALSE(plat::StartDrawing(plat::PrinterOutput()));
}

}  // namespace
