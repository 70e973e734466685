// The document: creation, file layout, numbers and strings, closing, saving.

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ReadFile;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

// Drives the PDF writer through its public calls and compares the bytes it produces with the
// expected ones. A document test runs PdfCreate, adds pages, pictures or settings, then saves;
// saving closes the document, so a test that needs another one calls PdfCreate again. The
// document, its error code, the hooks and the buffer limit are state shared by the whole process,
// which is why the fixture initialises the writer before its tests and why changed globals are put
// back. The formatting, error and buffer tests call the helpers directly, without creating a
// document.
class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { PdfInitWriter(); }
  TestFolder folder_;
};

}  // namespace

// Pins the file byte by byte, since the cross-reference table depends on exact offsets. Any change
// in the order of objects or in a line break shows up here.
TEST_F(PdfDocumentTest, OnePageFileHasTheFixedLayout) {
  ASSERT_TRUE(PdfCreateEntry("", "", ""));
  ASSERT_TRUE(PdfAddPageEntry("P", ""));
  const std::string pdf = SaveDocument(folder_, "one.pdf");

  // Objects 1 and 2 are the page tree and the resources. They are numbered before the first page,
  // which therefore gets 3 and its content 4, yet they are written after it. The stream length of
  // 11 is "2 J\n" (4 bytes) plus "0.57 w\n" (7 bytes); the line break before endstream is not
  // counted. The text stops at the creation date because what follows changes with the clock.
  const std::string expectedStart =
      "%PDF-1.3\n"
      "3 0 obj\n<</Type /Page\n/Parent 1 0 R\n/MediaBox [0 0 595.28 841.89]\n"
      "/Resources 2 0 R\n/Contents 4 0 R>>\nendobj\n"
      "4 0 obj\n<</Length 11>>\nstream\n2 J\n0.57 w\n\nendstream\nendobj\n"
      "1 0 obj\n<</Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\nendobj\n"
      "2 0 obj\n<<\n/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n>>\n>>\nendobj\n"
      "5 0 obj\n<<\n/Producer (Veltrano PDF writer 1.0)\n/CreationDate (D:";
  EXPECT_EQ(pdf.substr(0, expectedStart.size()), expectedStart);
  // The searched text is 17 characters long, so the 14 digits of the date and time start at +17
  // and the closing bracket stands at +31.
  const auto date = pdf.find("/CreationDate (D:");
  ASSERT_NE(date, std::string::npos);
  const std::string stamp = pdf.substr(date + 17, 14);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  EXPECT_EQ(pdf.substr(date + 31, 12), ")\n>>\nendobj\n");
  EXPECT_NE(pdf.find("6 0 obj\n<<\n/Type /Catalog\n/Pages 1 0 R\n"
                     "/OpenAction [3 0 R /FitH null]\n/PageLayout /OneColumn\n>>\nendobj\n"),
            std::string::npos);
  // The size is the highest object number plus one, as entry 0 of the table counts too: objects 1
  // to 6 give 7.
  EXPECT_NE(pdf.find("trailer\n<<\n/Size 7\n/Root 6 0 R\n/Info 5 0 R\n>>\nstartxref\n"),
            std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_EQ(pdf.find('\r'), std::string::npos);
  const auto xref = pdftest::CheckXref(pdf);
  EXPECT_EQ(xref.size, 7);
  // Objects 1 and 2 are listed where they were written, after the pages.
  EXPECT_GT(xref.offsets[1], xref.offsets[4]);
  EXPECT_GT(xref.offsets[2], xref.offsets[1]);
}

TEST_F(PdfDocumentTest, DefaultsAreA4PortraitInMillimetres) {
  ASSERT_TRUE(PdfCreate("", "", ""));
  const PdfDocumentState& doc = Doc();
  // Points per millimetre: 72 / 25.4 = 2.8346457. The page sizes below are A4 in points divided by
  // it, so 595.28 gives 210 and 841.89 gives 297.
  EXPECT_FLOAT_EQ(PdfGetScaleFactor(), 2.8346457f);
  EXPECT_NEAR(PdfGetPageWidth(), 210.0f, 0.01f);
  EXPECT_NEAR(PdfGetPageHeight(), 297.0f, 0.01f);
  EXPECT_NEAR(doc.lMargin, 10.0f, 0.01f);
  EXPECT_NEAR(doc.tMargin, 10.0f, 0.01f);
  EXPECT_NEAR(doc.rMargin, 10.0f, 0.01f);
  EXPECT_NEAR(doc.cMargin, 1.0f, 0.01f);
  EXPECT_NEAR(doc.LineWidth, 0.2f, 0.001f);
  // The page height less twice the 10 mm margin: 297 - 20 = 277.
  EXPECT_NEAR(doc.PageBreakTrigger, 277.0f, 0.01f);
  // The two numbers are those reserved for the page tree and the resources; there is no page yet.
  EXPECT_EQ(PdfGetObjectCount(), 2);
  EXPECT_EQ(PdfGetPageNumber(), 0);
  EXPECT_EQ(doc.state, kPdfDocumentOpen);
  // An empty name closes the document and frees its buffer without writing a file.
  PdfSaveToFile("");
}

// One call of PdfCreate and what it must give: k is the number of points in a unit, and the two
// sizes are in points whatever the unit.
struct CreateCase {
  const char* orientation;
  const char* unit;
  const char* format;
  float k;
  float widthPt;
  float heightPt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CreateCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const CreateCase& c, std::ostream* out) {
  *out << "\"" << c.orientation << "\", \"" << c.unit << "\", \"" << c.format << "\"";
}

class PdfCreateCases : public PdfDocumentTest,
                       public ::testing::WithParamInterface<CreateCase> {};

TEST_P(PdfCreateCases, GiveThePageSizeAndScale) {
  const CreateCase& c = GetParam();
  ASSERT_TRUE(PdfCreate(c.orientation, c.unit, c.format));
  EXPECT_FLOAT_EQ(PdfGetScaleFactor(), c.k);
  // The getters answer in the document's unit, so multiplying by k brings every case back to
  // points.
  EXPECT_NEAR(PdfGetPageWidth() * c.k, c.widthPt, 0.01f);
  EXPECT_NEAR(PdfGetPageHeight() * c.k, c.heightPt, 0.01f);
  // Empty arguments take the orientation and format given to PdfCreate, which the MediaBox below
  // confirms.
  PdfAddPage("", "");
  const std::string pdf = SaveDocument(folder_, "page.pdf");
  EXPECT_NE(pdf.find("/MediaBox [0 0 " + FormatDecimalPoint(c.widthPt) + " " +
                     FormatDecimalPoint(c.heightPt) + "]"),
            std::string::npos);
}

// Unknown words fall back to the defaults: orientation "X" to portrait, unit "px" to millimetres.
// A custom format is "width,height" in points, not in the unit. A part that is missing or is no
// number counts as 0, so "612" gives a height of 0 and "abc,100" a width of 0; neither makes
// PdfCreate fail.
INSTANTIATE_TEST_SUITE_P(
    Orientations, PdfCreateCases,
    ::testing::Values(CreateCase{"l", "", "", 2.8346457f, 841.89f, 595.28f},
                      CreateCase{"landscape", "", "", 2.8346457f, 841.89f, 595.28f},
                      CreateCase{"Portrait", "", "", 2.8346457f, 595.28f, 841.89f},
                      CreateCase{"X", "", "", 2.8346457f, 595.28f, 841.89f},
                      CreateCase{"", "px", "", 2.8346457f, 595.28f, 841.89f},
                      CreateCase{"", "pt", "", 1.0f, 595.28f, 841.89f},
                      CreateCase{"", "cm", "", 28.346457f, 595.28f, 841.89f},
                      CreateCase{"", "in", "", 72.0f, 595.28f, 841.89f},
                      CreateCase{"", "", "612,792", 2.8346457f, 612.0f, 792.0f},
                      CreateCase{"", "", "612", 2.8346457f, 612.0f, 0.0f},
                      CreateCase{"", "", "abc,100", 2.8346457f, 0.0f, 100.0f}));

TEST_F(PdfDocumentTest, SaveWithoutPageAddsOneEmptyPage) {
  ASSERT_TRUE(PdfCreate("", "", ""));
  const std::string pdf = SaveDocument(folder_, "empty.pdf");
  EXPECT_NE(pdf.find("/Count 1\n"), std::string::npos);
  EXPECT_NE(pdf.find("stream\n2 J\n0.57 w\n\nendstream"), std::string::npos);
}

TEST_F(PdfDocumentTest, NumbersUseAPointWhateverTheLocale) {
  // A German locale writes "1,50"; the file must still say "1.50".
  const auto locales = folder_.Path("locales");
  std::filesystem::create_directories(locales);
  const auto built = pdftest::RunCommand("localedef -i de_DE -f UTF-8 '" +
                                         (locales / "de_DE.UTF-8").string() + "'");
  ::setenv("LOCPATH", locales.c_str(), 1);
  // The locale is built on the spot because a machine may lack it. If that fails the test is
  // skipped, with LOCPATH removed first so that later tests do not inherit it.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    ::unsetenv("LOCPATH");
    GTEST_SKIP() << "no decimal-comma locale could be made: " << built.output;
  }
  // Proves that the locale really is in force; otherwise the checks below would pass without
  // testing anything.
  char sample[16];
  std::snprintf(sample, sizeof sample, "%.2f", 1.5);
  EXPECT_STREQ(sample, "1,50");

  ASSERT_TRUE(PdfCreate("", "", ""));
  EXPECT_EQ(Doc().DecimalSeparator, ",");
  PdfAddPage("P", "");
  // The numbers in a format are read with a point too: under this locale 595.28 must not stop at
  // 595. "L" then swaps the sides, giving 841.89 by 595.28.
  PdfAddPage("L", "595.28,841.89");
  const auto jpeg = pdftest::EncodeJpeg(pdftest::GradientPicture(20, 10));
  // A height of 0 is worked out from the picture's proportions: 20 by 10 pixels at a width of
  // 100.5 mm gives 50.25 mm. In points that is 284.88 by 142.44, at x = 10.5 * 2.8346457 = 29.76.
  ASSERT_TRUE(PdfImage("a.jpg", jpeg.data(), jpeg.size(), 10.5f, 20.25f, 100.5f, 0, 0));
  PdfAddOutline("Bookmark", 0, 12.5f);
  const std::string pdf = SaveDocument(folder_, "locale.pdf");
  // The locale belongs to the whole process, so it goes back as soon as the file is written,
  // before the checks.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");

  EXPECT_NE(pdf.find("0.57 w"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
  EXPECT_NE(pdf.find("q 284.88 0 0 142.44 29.76"), std::string::npos);
  // PDF measures upwards from the bottom of the page: 595.28 - 12.5 * 2.8346457 = 559.85.
  EXPECT_NE(pdf.find("/XYZ 0 559.85 null]"), std::string::npos);
  // Looks at every comma in the file, because one between two digits would be a number written the
  // German way.
  for (std::size_t comma = pdf.find(','); comma != std::string::npos;
       comma = pdf.find(',', comma + 1)) {
    const bool betweenDigits = comma > 0 && std::isdigit(static_cast<unsigned char>(pdf[comma - 1])) &&
                               std::isdigit(static_cast<unsigned char>(pdf[comma + 1]));
    EXPECT_FALSE(betweenDigits) << pdf.substr(comma - 10, 20);
  }
}

TEST(PdfFormatting, RealNumbersHaveFixedDecimals) {
  EXPECT_EQ(FormatDecimalPoint(0.567), "0.57");
  EXPECT_EQ(FormatDecimalPoint(595.28f), "595.28");
  EXPECT_EQ(FormatDecimalPoint(2, 2), "2.00");
  EXPECT_EQ(FormatDecimalPoint(-1.005, 1), "-1.0");
  // A value that rounds to zero loses its sign, where printf would write "-0.00".
  EXPECT_EQ(FormatDecimalPoint(-0.001), "0.00");
  EXPECT_EQ(FormatDecimalPoint(1.0 / 3, 6), "0.333333");
  // Not-a-number becomes zero, since "nan" would not be a number to a PDF reader.
  EXPECT_EQ(FormatDecimalPoint(std::nan(""), 2), "0.00");
}

TEST(PdfFormatting, LiteralStringsEscapeBracketsBackslashesAndHighCharacters) {
  // é is character 233, which is 351 in octal (3 * 64 + 5 * 8 + 1). The brackets are escaped
  // because they delimit the string.
  EXPECT_EQ(PdfLiteralString("Année (1)"), "(Ann\\351e \\(1\\))");
  EXPECT_EQ(PdfEscapeLiteral("a\\b\tc\nd\re\bf\fg"), "a\\\\b\\tc\\nd\\re\\bf\\fg");
  EXPECT_EQ(PdfEscapeLiteral("\xC4\x80"), "\\400");  // U+0100 = 256
  // The digits are not padded: zero is a single "0", not "000".
  EXPECT_EQ(PdfOctalDigits(0), "0");
  EXPECT_EQ(PdfOctalDigits(233), "351");
  // Characters above 511 pass and are written in Windows-1252.
  EXPECT_EQ(EncodeAnsi(PdfEscapeLiteral("\xE2\x82\xAC")), "\x80");
  EXPECT_EQ(EncodeAnsi("\xC5\x81"), "?");  // no such letter in the code page
}

TEST(PdfFormatting, UnicodeStringsAreBigEndianWithEscapedBytes) {
  PdfInitWriter();
  PdfByteBuffer out;
  ASSERT_TRUE(PdfEscapeText("/Title (", ")", Utf8ToUtf16("Année (1)"), out, true));
  // The length is given because the text contains zero bytes: 8 for "/Title (", 2 for the byte
  // order mark, 18 for nine characters, 2 for the backslashes before the brackets and 1 for the
  // last bracket make 31. "\0" and "1" are separate literals, as "\01" would be read as one octal
  // escape.
  const std::string expected("/Title (\xFE\xFF" "\0A" "\0n" "\0n" "\0\xE9" "\0e" "\0 " "\0\\(" "\0" "1"
                             "\0\\)" ")",
                             31);
  EXPECT_EQ(std::string(out.View()), expected);
}

TEST(PdfFormatting, Ascii85GroupsLinesAndEnd) {
  PdfByteBuffer buffer;
  // Four zero bytes shorten to "z", while "Man " takes the usual five characters. The explicit
  // length keeps the zero bytes from ending the text.
  ASSERT_TRUE(PdfBufferAppend(buffer, std::string_view("\0\0\0\0Man ", 8)));
  ASSERT_TRUE(PdfAscii85Stream(buffer, 73));
  EXPECT_EQ(std::string(buffer.View()), "z9jqo^~>");

  PdfByteBuffer tail;
  // An incomplete last group of n bytes is written as n + 1 characters, so one byte gives two.
  ASSERT_TRUE(PdfBufferAppend(tail, std::string_view("M")));
  ASSERT_TRUE(PdfAscii85Stream(tail, 73));
  EXPECT_EQ(std::string(tail.View()), "9`~>");

  PdfByteBuffer lines;
  // 40 bytes are ten groups of five characters, so 50 characters fill five lines of 10 exactly.
  // The last line still gets its break before the end mark.
  ASSERT_TRUE(PdfBufferAppend(lines, std::string(40, 'x')));
  ASSERT_TRUE(PdfAscii85Stream(lines, 10));
  const std::string text(lines.View());
  EXPECT_EQ(text.find('\n'), 10u);
  EXPECT_EQ(text.substr(text.size() - 3), "\n~>");  // 50 characters end a full line
}

TEST(PdfFormatting, ByteSwaps) {
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  // The result is a signed 16-bit number: the swapped 0x8000 reads as -32768.
  EXPECT_EQ(SwapBytes16(0x0080), -32768);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST_F(PdfDocumentTest, InformationTextsAreUnicodeStrings) {
  ASSERT_TRUE(PdfCreate("", "", ""));
  PdfSetTitle("Année (1)");
  // A text of nothing but spaces counts as not set, so no /Author entry is written.
  PdfSetAuthor("  ");
  PdfSetSubject("Reports");
  const std::string pdf = SaveDocument(folder_, "info.pdf");
  // The same 31 bytes as in the string test above, plus the line break that ends the entry.
  const std::string title("/Title (\xFE\xFF" "\0A" "\0n" "\0n" "\0\xE9" "\0e" "\0 " "\0\\(" "\0" "1"
                          "\0\\)" ")\n",
                          32);
  EXPECT_NE(pdf.find(title), std::string::npos);
  EXPECT_EQ(pdf.find("/Author"), std::string::npos);
  const std::string info = pdftest::PdfInfo(folder_.Path("info.pdf"));
  EXPECT_NE(info.find("Année (1)"), std::string::npos) << info;
  EXPECT_NE(info.find("Reports"), std::string::npos) << info;
}

TEST_F(PdfDocumentTest, DisplayModesGiveTheirOpenActions) {
  const std::pair<int, const char*> cases[] = {
      {-1, "/OpenAction [3 0 R /Fit]"},
      {-2, "/OpenAction [3 0 R /FitH null]"},
      {-3, "/OpenAction [3 0 R /XYZ null null 1]"},
      {-4, "/PageMode/FullScreen"},
      {150, "/OpenAction [3 0 R /XYZ null null 1.50]"},
  };
  // Negative values choose a named view; a positive one is a percentage, so 150 is written as the
  // factor 1.50. The unknown layout "/Bogus" falls back to one column. The first page is object 3
  // although no page is added here, because saving adds an empty one.
  for (const auto& [zoom, expected] : cases) {
    ASSERT_TRUE(PdfCreate("", "", ""));
    PdfSetDisplayMode(zoom, "/Bogus");
    const std::string pdf = SaveDocument(folder_, "mode.pdf");
    EXPECT_NE(pdf.find(expected), std::string::npos) << zoom;
    EXPECT_NE(pdf.find("/PageLayout /OneColumn"), std::string::npos);
  }
  ASSERT_TRUE(PdfCreate("", "", ""));
  PdfSetDisplayMode(-1, "/TwoColumnLeft");
  EXPECT_NE(SaveDocument(folder_, "two.pdf").find("/PageLayout /TwoColumnLeft"),
            std::string::npos);
}

TEST_F(PdfDocumentTest, BadFileNamesAreRefusedAndTheBufferFreed) {
  const struct {
    std::string name;
    std::int32_t error;
  } cases[] = {
      {folder_.Path("a?b.pdf").string(), kPdfBadFileName},
      {folder_.Path("a\x01.pdf").string(), kPdfBadFileName},
      {folder_.Path("").string() + "/", kPdfBadFileName},
      {folder_.Path("missing/x.pdf").string(), kPdfFileCreate},
  };
  // The first three names are refused by the writer's own check, as Linux itself would accept "?"
  // and a control character in a name. The missing folder passes that check and fails only when
  // the file is created, hence the other code. The buffer must be freed on both paths.
  for (const auto& c : cases) {
    ASSERT_TRUE(PdfCreate("", "", ""));
    EXPECT_FALSE(PdfSaveToFile(c.name));
    EXPECT_EQ(PdfGetErrorState(), c.error) << c.name;
    EXPECT_EQ(Doc().buffer.memory, nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path("")));
}

TEST_F(PdfDocumentTest, SaveWithEmptyNameOrAfterSavingWritesNothing) {
  ASSERT_TRUE(PdfCreate("", "", ""));
  // The result is false because no file was written, yet the document is closed and its memory
  // released all the same.
  EXPECT_FALSE(PdfSaveToFile(""));
  EXPECT_EQ(Doc().state, kPdfDocumentClosed);
  EXPECT_EQ(Doc().buffer.memory, nullptr);

  ASSERT_TRUE(PdfCreate("", "", ""));
  const auto first = folder_.Path("first.pdf");
  const auto second = folder_.Path("second.pdf");
  EXPECT_TRUE(PdfSaveToFile(first.string()));
  pdftest::ExpectValidPdf(first);
  PdfSetFont("Helvetica", "", 10);  // nothing is written once closed
  EXPECT_FALSE(PdfSaveToFile(second.string()));
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(PdfDocumentTest, OutOfMemoryStopsTheSave) {
  ASSERT_TRUE(PdfCreate("", "", ""));
  PdfAddPage("", "");
  const auto jpeg = pdftest::EncodeJpeg(pdftest::GradientPicture(64, 64));
  const std::size_t limit = gPdfBufferLimit;
  // Lowers the limit only after the page exists, so that the picture is what runs out of memory.
  gPdfBufferLimit = 1024;  // no room for the image's copy
  EXPECT_FALSE(PdfImage("big.jpg", jpeg.data(), jpeg.size(), 0, 0, 10, 10, 0));
  EXPECT_EQ(PdfGetErrorState(), kPdfOutOfMemory);
  EXPECT_EQ(PdfErrorText(), "Out of memory.");
  // Put back before the save, which shows that the save fails because of the recorded error and
  // not for want of memory. That error lasts until the next PdfCreate clears it.
  gPdfBufferLimit = limit;
  EXPECT_FALSE(PdfSaveToFile(folder_.Path("oom.pdf").string()));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("oom.pdf")));
  // The next document starts clean.
  ASSERT_TRUE(PdfCreate("", "", ""));
  EXPECT_EQ(PdfGetErrorState(), kPdfNoError);
  PdfSaveToFile("");
}

TEST(PdfErrors, EveryCodeHasItsText) {
  PdfInitWriter();
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, ""},
      {1, "16-bit depth PNG not supported."},
      {2, "Alpha channel PNG not supported."},
      {3, "Unknown compression PNG method."},
      {4, "Unknown filter PNG method."},
      {5, "Interlacing PNG not supported."},
      {6, "Missing palette in PNG."},
      {7, "JPEG file is not supported."},
      {8, "Error opening image file."},
      {9, "Problem reading image file in memory."},
      {10, "JFIF marker is missing."},
      {11, "Not a JPEG file."},
      {12, "Incorrect PNG file."},
      {13, ""},
      {14, "Not a JPEG or PNG file."},
      {15, "Filename is not correct."},
      {16, "Error creating file."},
      {17, "File open error."},
      {18, "Out of memory."},
      {19, "Bookmark Error"},
      {99, ""},
  };
  // Codes without a text of their own, such as 13 and 99, give an empty string.
  for (const auto& [code, text] : cases) {
    PdfSetError(code);
    EXPECT_EQ(PdfErrorText(), text) << code;
  }
  // The error code is global, so it is cleared for whatever runs next.
  PdfSetError(0);
}

TEST(PdfBuffers, CapacitiesAreMultiplesOf2048) {
  PdfInitWriter();
  PdfByteBuffer buffer;
  ASSERT_TRUE(PdfAllocBuffer(buffer, 100));
  EXPECT_EQ(buffer.capacity, 2048u);
  // Reserving space leaves the used count at 0, so this append starts at the beginning. Its 2049
  // bytes are one too many for a block of 2048, and the capacity goes to 4096.
  ASSERT_TRUE(PdfBufferAppend(buffer, std::string(2049, 'a')));
  EXPECT_EQ(buffer.capacity, 4096u);
  EXPECT_EQ(buffer.used, 2049u);
  // The size asked for is the total, not an addition: 10000 rounds up to 5 * 2048 = 10240, where
  // 2049 + 10000 would have given 12288. Growing keeps the bytes already there, down to the last
  // one at index 2048.
  ASSERT_TRUE(PdfAllocBuffer(buffer, 10000));
  EXPECT_EQ(buffer.capacity, 10240u);
  EXPECT_EQ(buffer.used, 2049u);
  EXPECT_EQ(buffer.memory[2048], 'a');
}

TEST_F(PdfDocumentTest, HooksRunInTheirPlaces) {
  // Static, so that the hooks can reach it without a capture; it is cleared because it outlives a
  // single run of the test.
  static std::vector<std::string> calls;
  calls.clear();
  PdfAddResourcesHook([] { calls.push_back("resources"); });
  PdfAddCatalogHook([] { PdfOutLine("/Custom true"); });
  PdfAddEndDocumentHook([] { calls.push_back("end"); });
  PdfAddPageEndHook([] { calls.push_back("page"); });
  ASSERT_TRUE(PdfCreate("", "", ""));
  PdfAddPage("", "");
  PdfAddPage("", "");
  const std::string pdf = SaveDocument(folder_, "hooks.pdf");
  // The first page ends when the second is added and the second when the document closes, so both
  // page calls come before the resources and the end of the document.
  EXPECT_EQ(calls, (std::vector<std::string>{"page", "page", "resources", "end"}));
  EXPECT_NE(pdf.find("/PageLayout /OneColumn\n/Custom true\n>>"), std::string::npos);

  // Resetting keeps the page-end procedures and restores the standard ones.
  PdfResetHooks();
  calls.clear();
  ASSERT_TRUE(PdfCreate("", "", ""));
  PdfAddPage("", "");
  PdfAddOutline("Still there", 0, 0);
  const std::string again = SaveDocument(folder_, "reset.pdf");
  // The page hook alone is still registered, and it runs once for the single page. The bookmark in
  // the file shows that the standard procedures, which write the outlines, are back.
  EXPECT_EQ(calls, (std::vector<std::string>{"page"}));
  EXPECT_EQ(again.find("/Custom true"), std::string::npos);
  EXPECT_NE(again.find("/Outlines"), std::string::npos);
  PdfInitWriter();
}
