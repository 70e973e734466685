// Image objects: JPEG, PNG and JPEG 2000 headers, placement, reuse by name,
// refusal of broken images without dangling references, and the pixels a
// reader shows.

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::Picture;
using pdftest::SaveDocument;
using pdftest::TestFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds encoded pictures to PdfImage and follows them through Doc().images, the placement
// operators of the last page, the objects of the saved file and the pixels a renderer gives back.
// Names identify images within a document: the first successful placement stores the bytes, and
// later ones under that name refer to them again. Objects 1 to 4 are taken in a document of one
// page, so the first image is object 5 and /I1. Broken input must leave no number, record or
// reference behind, which the parameterised suite checks between two good images.
class PdfImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfInitWriter();
    ASSERT_TRUE(PdfCreate("", "", ""));
    ASSERT_TRUE(PdfAddPage("P", ""));
  }
  bool Place(const std::string& name, const Bytes& bytes, float x = 0, float y = 0, float w = 0,
             float h = 0) {
    // An empty vector may return a null pointer, and null tells PdfImage to open the name as a
    // file. The address of a real byte with size 0 keeps the two cases apart.
    static const std::uint8_t kNothing = 0;  // memory given, but no bytes
    return PdfImage(name, bytes.empty() ? &kNothing : bytes.data(), bytes.size(), x, y, w, h, 0);
  }
  // Shows the last page alone, with its two opening operators. After PdfAddPage the placements of
  // earlier pages are no longer in it.
  std::string Content() const { return std::string(Doc().pages.back().content.View()); }
  TestFolder folder_;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The rendered picture against the source: the largest and mean difference.
void ComparePixels(const Picture& rendered, const Picture& expected, int maxDifference,
                   double meanDifference) {
  // A fatal failure leaves this function but not the calling test. Only the sizes are compared, so
  // both pictures must have the same number of components; grey sources go through ToRgb first.
  ASSERT_EQ(rendered.width, expected.width);
  ASSERT_EQ(rendered.height, expected.height);
  int largest = 0;
  double total = 0;
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    // Both samples are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    const int difference = std::abs(rendered.pixels[i] - expected.pixels[i]);
    largest = std::max(largest, difference);
    total += difference;
  }
  EXPECT_LE(largest, maxDifference);
  EXPECT_LE(total / static_cast<double>(expected.pixels.size()), meanDifference);
}

// Brings a source to the three components a rendered page has. With a palette the sample is an
// index into it, a grey sample is repeated three times, and colour samples are taken over as they
// are.
Picture ToRgb(const Picture& picture, const std::vector<std::array<std::uint8_t, 3>>* palette) {
  Picture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  for (std::size_t i = 0; i < picture.pixels.size(); i += picture.components) {
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t value = picture.pixels[i];
      rgb.pixels.push_back(palette != nullptr     ? (*palette)[value][c]
                           : picture.components == 1 ? value
                                                   : picture.pixels[i + c]);
    }
  }
  return rgb;
}

// Writes a page of the picture's size in points with the image on it, at 1:1.
// Readers smooth an image shown at its own size, so it is rendered ten times
// larger and read back from the centre of each image dot.
std::filesystem::path WriteImagePage(const TestFolder& folder, const std::string& name,
                                     const Bytes& image, int width, int height) {
  // Replaces the fixture's document with one measured in points. With width and height 0 an image
  // takes one point for each pixel, so a picture of 64 by 48 fills a page of "64,48" exactly.
  PdfCreate("P", "pt", std::to_string(width) + "," + std::to_string(height));
  PdfAddPage("", "");
  EXPECT_TRUE(PdfImage(name, image.data(), image.size(), 0, 0, 0, 0, 0)) << PdfErrorText();
  const auto path = folder.Path(name + ".pdf");
  EXPECT_TRUE(PdfSaveToFile(path.string()));
  pdftest::ExpectValidPdf(path);
  return path;
}

Picture Rendered(const std::filesystem::path& file) {
  // 720 dots per inch are 10 for each point, so every image pixel becomes a block of 10 by 10 and
  // the result has the source's size again.
  return pdftest::SampleBlockCentres(pdftest::RenderFirstPage(file, 720), 10);
}

Bytes SetByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  // The bytes come by value, so the caller's stay as they are, and at() throws for a position past
  // the end instead of writing there.
  bytes.at(at) = value;
  return bytes;
}

}  // namespace

TEST_F(PdfImagesTest, JpegIsPlacedAndWrittenWhole) {
  const Bytes jpeg = pdftest::EncodeJpeg(pdftest::GradientPicture(200, 100));
  // The matrix holds the size and the lower left corner in points: 210 mm are 595.28, 105 mm are
  // 297.64, and the corner is at 841.89 - (20 + 105) * 72 / 25.4 = 487.56.
  ASSERT_TRUE(Place("s1_1_0.jpg", jpeg, 0, 20, 210, 105));
  EXPECT_EQ(Content(), "2 J\n0.57 w\nq 595.28 0 0 297.64 0.00 487.56 cm /I1 Do Q\n");
  const std::string pdf = SaveDocument(folder_, "jpeg.pdf");
  const std::string object = ObjectText(pdf, 5);
  EXPECT_EQ(object.substr(0, object.find("stream\n")),
            "5 0 obj\n<</Type /XObject\n/Subtype /Image\n/Width 200\n/Height 100\n"
            "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Filter /DCTDecode\n/Length " +
                std::to_string(jpeg.size()) + ">>\n");
  // The JPEG goes into the stream byte for byte under DCTDecode, so the stream length is that of
  // the file.
  EXPECT_NE(object.find(std::string(jpeg.begin(), jpeg.end())), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 2).find("/XObject <<\n/I1 5 0 R\n>>"), std::string::npos);
}

TEST_F(PdfImagesTest, RenderedJpegMatchesItsSource) {
  const Picture source = pdftest::GradientPicture(64, 48);
  const auto path = WriteImagePage(folder_, "gradient.jpg", pdftest::EncodeJpeg(source, 95), 64, 48);
  // JPEG loses detail even at quality 95, so single samples may be off by 24 but the mean only by
  // 2. The PNG tests allow no difference at all.
  ComparePixels(Rendered(path), source, 24, 2.0);
}

TEST_F(PdfImagesTest, RenderedPngsMatchTheirSourcesExactly) {
  const Picture rgb = pdftest::GradientPicture(64, 48);
  ComparePixels(Rendered(WriteImagePage(folder_, "rgb.png", pdftest::EncodePng(rgb, 2), 64, 48)),
                rgb, 0, 0);

  const Picture grey = pdftest::GradientPicture(40, 30, 1);
  ComparePixels(Rendered(WriteImagePage(folder_, "grey.png", pdftest::EncodePng(grey, 0), 40, 30)),
                ToRgb(grey, nullptr), 0, 0);

  std::vector<std::array<std::uint8_t, 3>> palette;
  // This has to be the palette EncodePng writes for colour type 3, since the expected colours are
  // looked up in it: index 200 stands for 200, 55, 100.
  for (int i = 0; i < 256; ++i) {
    palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i / 2)});
  }
  ComparePixels(
      Rendered(WriteImagePage(folder_, "palette.png", pdftest::EncodePng(grey, 3), 40, 30)),
      ToRgb(grey, &palette), 0, 0);
}

TEST_F(PdfImagesTest, PngObjectsCarryTheirDecodeParameters) {
  const Bytes rgb = pdftest::EncodePng(pdftest::GradientPicture(30, 20), 2);
  const Bytes grey = pdftest::EncodePng(pdftest::GradientPicture(30, 20, 1), 0);
  const Bytes indexed = pdftest::EncodePng(pdftest::GradientPicture(30, 20, 1), 3);
  ASSERT_TRUE(Place("rgb.png", rgb, 0, 0, 30, 20));
  ASSERT_TRUE(Place("grey.png", grey, 0, 30, 30, 20));
  ASSERT_TRUE(Place("indexed.png", indexed, 0, 60, 30, 20));
  const std::string pdf = SaveDocument(folder_, "png.pdf");
  // The compressed PNG data is kept, and the decode parameters tell the reader how to undo the row
  // filters: predictor 15 with the colours, depth and columns of the picture.
  EXPECT_NE(ObjectText(pdf, 5).find("/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n"
                                    "/Filter /FlateDecode\n/DecodeParms <</Predictor 15 /Colors 3 "
                                    "/BitsPerComponent 8 /Columns 30>>\n"),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/ColorSpace /DeviceGray\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/Colors 1 "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/ColorSpace [/Indexed /DeviceRGB 255 8 0 R]"),
            std::string::npos);
  // The palette is an object of its own after the images, 256 entries of 3 bytes. Another image
  // placed before it would shift its number and the reference in object 7.
  EXPECT_NE(ObjectText(pdf, 8).find("8 0 obj\n<</Length 768>>\nstream\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 2).find("/I1 5 0 R\n/I2 6 0 R\n/I3 7 0 R\n"), std::string::npos);
}

TEST_F(PdfImagesTest, SameNameIsReusedAndNamesAreCaseSensitive) {
  const Bytes a = pdftest::EncodeJpeg(pdftest::GradientPicture(20, 10));
  ASSERT_TRUE(Place("A.jpg", a, 0, 0, 20, 10));
  ASSERT_TRUE(Place("A.jpg", a, 0, 50, 20, 10));
  ASSERT_TRUE(PdfAddPage("P", ""));
  ASSERT_TRUE(Place("A.jpg", {}, 0, 0, 20, 10));  // the first one's bytes serve
  ASSERT_TRUE(Place("a.jpg", a, 0, 100, 20, 10));
  const std::string pdf = SaveDocument(folder_, "reuse.pdf");
  // The three placements of A.jpg are spread over two pages but share one object; a.jpg differs in
  // case and gets the second. The space after the number keeps /I1 from matching /I10.
  EXPECT_EQ(Count(pdf, "/I1 Do Q"), 3u);
  EXPECT_EQ(Count(pdf, "/I2 Do Q"), 1u);
  EXPECT_EQ(Count(pdf, "/Subtype /Image"), 2u);
}

// Among many images each name finds its own again; a name whose image was
// refused is free for a good one; a new document knows none of the names.
TEST_F(PdfImagesTest, ManyNamesEachFindTheirOwnImageAndANewDocumentNone) {
  const Bytes a = pdftest::EncodeJpeg(pdftest::GradientPicture(20, 10));
  constexpr int kNames = 3000;
  // Bytes(a) is a temporary copy, so this goes through the overload that takes the vector over.
  for (int i = 0; i < kNames; ++i) ASSERT_TRUE(PdfImage("p" + std::to_string(i) + ".jpg", Bytes(a), 0, 0, 20, 10, 0));
  // A new page empties what Content() shows, so a match below comes from the repeated placement
  // and not from the loop above.
  ASSERT_TRUE(PdfAddPage("P", ""));
  for (const int i : {2999, 0, 1500}) {
    ASSERT_TRUE(Place("p" + std::to_string(i) + ".jpg", {}, 0, 0, 20, 10));
    // Resource numbers start at 1, so p2999.jpg has to come back as /I3000.
    EXPECT_NE(Content().find("/I" + std::to_string(i + 1) + " Do Q"), std::string::npos) << i;
  }
  EXPECT_FALSE(Place("late.jpg", {1, 2, 3}));
  ASSERT_TRUE(Place("late.jpg", a));
  // The refused attempt used up neither the name nor a number, so the good image becomes /I3001.
  EXPECT_NE(Content().find("/I" + std::to_string(kNames + 1) + " Do Q"), std::string::npos);
  EXPECT_EQ(Doc().images.size(), std::size_t(kNames + 1));

  const std::uint64_t first = PdfDocumentNumber();
  ASSERT_TRUE(PdfCreate("", "", ""));
  EXPECT_GT(PdfDocumentNumber(), first);
  ASSERT_TRUE(PdfAddPage("P", ""));
  // With the name unknown in the new document, empty bytes have nothing to fall back on and the
  // placement fails.
  EXPECT_FALSE(Place("p0.jpg", {}));
  ASSERT_TRUE(Place("p0.jpg", a));
  EXPECT_NE(Content().find("/I1 Do Q"), std::string::npos);
  EXPECT_EQ(Count(SaveDocument(folder_, "again.pdf"), "/Subtype /Image"), 1u);
}

TEST_F(PdfImagesTest, MissingSizeFollowsTheAspectRatio) {
  const Bytes image = pdftest::EncodeJpeg(pdftest::GradientPicture(200, 100));
  // The picture is twice as wide as high, so a height of 50 gives a width of 100 mm, 283.46
  // points. A width of 50 gives a height of 25 mm, 70.87 points. With neither, 200 by 100 pixels
  // become as many points, whatever the document's unit is.
  ASSERT_TRUE(Place("i.jpg", image, 0, 0, 0, 50));
  ASSERT_TRUE(Place("i.jpg", image, 0, 0, 50, 0));
  ASSERT_TRUE(Place("i.jpg", image, 0, 0, 0, 0));
  EXPECT_EQ(Content(),
            "2 J\n0.57 w\n"
            "q 283.46 0 0 141.73 0.00 700.16 cm /I1 Do Q\n"
            "q 141.73 0 0 70.87 0.00 771.02 cm /I1 Do Q\n"
            "q 200.00 0 0 100.00 0.00 741.89 cm /I1 Do Q\n");
}

TEST_F(PdfImagesTest, OtherJpegKinds) {
  const Bytes cmyk = pdftest::EncodeJpeg(pdftest::GradientPicture(16, 8, 4));
  const Bytes grey = pdftest::EncodeJpeg(pdftest::GradientPicture(16, 8, 1));
  ASSERT_TRUE(Place("cmyk.jpg", cmyk, 0, 0, 16, 8));
  ASSERT_TRUE(Place("grey.jpg", grey, 0, 20, 16, 8));
  const std::string pdf = SaveDocument(folder_, "kinds.pdf");
  // The Decode array runs from 1 to 0 for each of the four inks, so the reader inverts the stored
  // CMYK samples.
  EXPECT_NE(ObjectText(pdf, 5).find("/ColorSpace /DeviceCMYK\n/Decode [1 0 1 0 1 0 1 0]\n"),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/ColorSpace /DeviceGray\n"), std::string::npos);
}

TEST_F(PdfImagesTest, FrameHeaderIsFoundAfterOtherSegments) {
  // FFE0 (JFIF), FFDB (tables), then FFC0 with height 0x0102 and width 0x0304.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J',  'F',  0xFF, 0xDB,
                      0x00, 0x03, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x02,
                      0x03, 0x04, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xD9};
  // A segment length counts its own two bytes, so the walk goes from the marker at 2 to 2 + 2 + 4
  // = 8 and then to 8 + 2 + 3 = 13, the frame. Height comes before width there. The document is
  // not saved, as these bytes hold no picture.
  ASSERT_TRUE(Place("frame.jpg", jpeg, 0, 0, 10, 10));
  EXPECT_EQ(Doc().images[0].width, 0x0304);
  EXPECT_EQ(Doc().images[0].height, 0x0102);
  EXPECT_EQ(Doc().images[0].colorSpace, "DeviceRGB");
}

TEST_F(PdfImagesTest, JpegFromJpeg2000CodeStream) {
  // After the two markers and the segment length come two bytes of capabilities, then the width in
  // bytes 8 to 11 and the height in bytes 12 to 15. These 16 bytes are enough to place the image.
  Bytes jpx = {0xFF, 0x4F, 0xFF, 0x51, 0, 0x29, 0, 0, 0, 0, 0, 40, 0, 0, 0, 30};
  ASSERT_TRUE(Place("j.jp2", jpx, 0, 0, 40, 30));
  const std::string pdf = SaveDocument(folder_, "jpx.pdf");
  EXPECT_NE(ObjectText(pdf, 5).find("/Width 40\n/Height 30\n/ColorSpace /DeviceRGB\n"
                                    "/BitsPerComponent 8\n/Filter /JPXDecode\n"),
            std::string::npos);
}

TEST_F(PdfImagesTest, ImageFileByName) {
  const Bytes png = pdftest::EncodePng(pdftest::GradientPicture(8, 8), 2);
  const auto path = folder_.Path("file.png");
  pdftest::WriteFile(path, std::string(png.begin(), png.end()));
  // A null pointer makes the name a path, and the bytes are read from that file.
  EXPECT_TRUE(PdfImage(path.string(), nullptr, 0, 0, 0, 10, 10, 0));
  EXPECT_FALSE(PdfImage(folder_.Path("none.png").string(), nullptr, 0, 0, 0, 10, 10, 0));
  EXPECT_EQ(PdfGetErrorState(), kPdfImageOpen);
  EXPECT_EQ(Doc().images.size(), 1u);
}

// One case for the suite below. The text also becomes the name of the test, so two cases must not
// share it; error is the state PdfImage has to leave behind.
struct BrokenImage {
  const char* what;
  Bytes bytes;
  std::int32_t error;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of BrokenImage. It
// prints the description in place of the raw bytes.
void PrintTo(const BrokenImage& image, std::ostream* out) { *out << image.what; }

// The fixture already derives from testing::Test, so the parameter is added through the interface
// class and Place and Content stay usable.
class PdfBrokenImages : public PdfImagesTest, public ::testing::WithParamInterface<BrokenImage> {};

// A broken image is refused, the others are kept, and nothing in the file
// refers to the broken one.
TEST_P(PdfBrokenImages, AreRefusedWithoutDanglingReferences) {
  const BrokenImage& c = GetParam();
  const Bytes good = pdftest::EncodeJpeg(pdftest::GradientPicture(20, 10));
  ASSERT_TRUE(Place("before.jpg", good, 0, 0, 20, 10));
  EXPECT_FALSE(Place("broken", c.bytes, 0, 20, 20, 10));
  EXPECT_EQ(PdfGetErrorState(), c.error) << PdfErrorText();
  // The image after the broken one has to become /I2 without a gap. Its lower edge is at 50 mm,
  // 841.89 - 141.73 = 700.16.
  ASSERT_TRUE(Place("after.jpg", good, 0, 40, 20, 10));
  EXPECT_EQ(Content(),
            "2 J\n0.57 w\n"
            "q 56.69 0 0 28.35 0.00 813.54 cm /I1 Do Q\n"
            "q 56.69 0 0 28.35 0.00 700.16 cm /I2 Do Q\n");
  const auto path = folder_.Path("broken.pdf");
  // Saving succeeds although an error is on record, and neither it nor the good placement before
  // it clears that error.
  EXPECT_TRUE(PdfSaveToFile(path.string()));
  EXPECT_EQ(PdfGetErrorState(), c.error);  // the caller can still tell
  const std::string pdf = pdftest::ReadFile(path);
  EXPECT_EQ(Count(pdf, "/Subtype /Image"), 2u);
  EXPECT_NE(pdf.find("/I1 5 0 R\n/I2 6 0 R\n>>"), std::string::npos);
  pdftest::ExpectValidPdf(path);
  const auto images = pdftest::RunCommand("pdfimages -list '" + path.string() + "'");
  EXPECT_EQ(images.status, 0);
  EXPECT_EQ(images.output.find("Error"), std::string::npos) << images.output;
}

namespace {

Bytes Png(int colorType, int depth = 8, bool interlaced = false) {
  return pdftest::EncodePng(pdftest::GradientPicture(8, 8, colorType == 2 ? 3 : 1), colorType,
                            depth, interlaced);
}

// Starts from a palette picture because only that is sure to have a PLTE chunk to take out. If the
// type does not occur, the picture comes back unchanged.
Bytes PngWithoutChunk(const char* type) {
  Bytes png = Png(3);
  // Chunks follow the signature of 8 bytes. Each has 4 bytes of length, 4 of type, the data and 4
  // of checksum, so the next one is 12 + length further on.
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::size_t length = ReadBigEndian32(&png[pos]);
    if (std::equal(type, type + 4, &png[pos + 4])) {
      // The chunk goes as a whole, checksum included, so the chunks around it stay readable and
      // its absence is the one fault.
      png.erase(png.begin() + static_cast<std::ptrdiff_t>(pos),
                png.begin() + static_cast<std::ptrdiff_t>(pos + 12 + length));
      break;
    }
    pos += 12 + length;
  }
  return png;
}

Bytes Truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Encoded once and shared by the cases; SetByte and Truncated work on copies, so no case changes
// it for another.
const Bytes kJpeg = pdftest::EncodeJpeg(pdftest::GradientPicture(16, 16));

}  // namespace

// The PNG positions count from the start of the file: header type at 12, width at 16 to 19,
// compression at 26, filter at 27, and the length of the next chunk at 33, where 0x7F makes it
// larger than the file. The checksums are not recomputed, yet the error has to name the field. In
// the short JPEGs the frame starts at byte 6, with height at 11, width at 13 and the number of
// components at 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfBrokenImages,
    ::testing::Values(
        BrokenImage{"empty", Bytes{}, kPdfImageOpen},
        BrokenImage{"text", Bytes{'h', 'e', 'l', 'l', 'o'}, kPdfNotJpegOrPng},
        BrokenImage{"three bytes", Bytes{0xFF, 0xD8, 0xFF}, kPdfNotJpegOrPng},
        BrokenImage{"exif jpeg", SetByte(kJpeg, 3, 0xE1), kPdfNotJpegOrPng},
        BrokenImage{"jpeg without frame", Truncated(kJpeg, 20), kPdfNotJpeg},
        BrokenImage{"jpeg with zero height",
                    Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xC0, 0, 11, 8, 0, 0, 0, 8, 3},
                    kPdfNotJpeg},
        BrokenImage{"jpeg with two components",
                    Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 2},
                    kPdfNotJpeg},
        BrokenImage{"jpeg cut in its frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xC0, 0, 11},
                    kPdfNotJpeg},
        BrokenImage{"png of depth 16", Png(2, 16), kPdfPng16Bit},
        BrokenImage{"png with alpha", Png(6), kPdfPngAlpha},
        BrokenImage{"png with other compression", SetByte(Png(2), 26, 1), kPdfPngCompression},
        BrokenImage{"png with other filter", SetByte(Png(2), 27, 1), kPdfPngFilter},
        BrokenImage{"interlaced png", Png(2, 8, true), kPdfPngInterlaced},
        BrokenImage{"palette png without palette", PngWithoutChunk("PLTE"), kPdfPngNoPalette},
        BrokenImage{"png without image data", PngWithoutChunk("IDAT"), kPdfBadPng},
        BrokenImage{"png without header chunk", SetByte(Png(2), 12, 'X'), kPdfBadPng},
        BrokenImage{"png of width 0", SetByte(SetByte(Png(2), 18, 0), 19, 0), kPdfBadPng},
        BrokenImage{"png cut short", Truncated(Png(2), 60), kPdfBadPng},
        BrokenImage{"png with huge chunk", SetByte(Png(2), 33, 0x7F), kPdfBadPng},
        BrokenImage{"jpeg 2000 too short", Bytes{0xFF, 0x4F, 0xFF, 0x51, 0, 0}, kPdfNotJpegOrPng},
        BrokenImage{"metafile without records",
                    Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0}, kPdfMetafile}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores, so "png of depth 16" becomes
      // png_of_depth_16.
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // may have.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Bytes handed over are kept without a copy and written exactly as copied
// ones; broken or empty ones are refused like copied ones.
TEST_F(PdfImagesTest, TakenOverBytesAreKeptWithoutCopyAndWrittenAlike) {
  const Bytes jpeg = pdftest::EncodeJpeg(pdftest::GradientPicture(40, 20));
  const Bytes png = Png(2);
  Bytes handedJpeg = jpeg;
  // Moving a vector passes its memory on, so finding this same address in the stored image shows
  // that nothing was copied.
  const std::uint8_t* handedMemory = handedJpeg.data();
  ASSERT_TRUE(Place("copied.jpg", jpeg, 0, 0, 40, 20));
  ASSERT_TRUE(PdfImage("handed.jpg", std::move(handedJpeg), 0, 30, 40, 20, 0));
  EXPECT_EQ(Doc().images.back().data.memory, handedMemory);
  ASSERT_TRUE(Place("copied.png", png, 0, 60, 8, 8));
  ASSERT_TRUE(PdfImage("handed.png", Bytes(png), 0, 70, 8, 8, 0));
  // A name placed before is reused; the bytes handed with it are dropped.
  ASSERT_TRUE(PdfImage("handed.jpg", Bytes{1, 2, 3}, 0, 80, 40, 20, 0));

  EXPECT_FALSE(PdfImage("empty", Bytes{}, 0, 0, 1, 1, 0));
  EXPECT_EQ(PdfGetErrorState(), kPdfImageOpen);
  // The vector is handed over before the bytes are examined, but a refused one must still add no
  // record; four images remain below.
  EXPECT_FALSE(PdfImage("cut.jpg", Truncated(jpeg, 20), 0, 0, 1, 1, 0));
  EXPECT_EQ(PdfGetErrorState(), kPdfNotJpeg);
  EXPECT_FALSE(PdfImage("cut.png", Truncated(png, 40), 0, 0, 1, 1, 0));
  EXPECT_EQ(PdfGetErrorState(), kPdfBadPng);
  EXPECT_EQ(Doc().images.size(), 4u);
  // handed.jpg is /I2 and was placed twice, the second time with bytes that would have been
  // refused under a new name.
  EXPECT_EQ(Count(Content(), "/I2 Do Q"), 2u);

  const std::string pdf = SaveDocument(folder_, "handed.pdf");
  // The first line holds the object number, which differs between the two copies, so the
  // comparison starts after it. Without a palette the images take objects 5 to 8 in order.
  auto body = [&](int object) {
    const std::string text = ObjectText(pdf, object);
    return text.substr(text.find('\n'));
  };
  EXPECT_EQ(body(5), body(6));
  EXPECT_EQ(body(7), body(8));
  EXPECT_NE(body(5).find(std::string(jpeg.begin(), jpeg.end())), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Subtype /Image"), 4u);
}

namespace {

// Pictures large enough to go from their own memory to the file, between
// small objects that go through the file's buffer: every offset and every
// byte stays in its place.
TEST_F(PdfImagesTest, LargePicturesWrittenPastTheFileBufferKeepTheOrder) {
  pdftest::Picture noise;
  noise.width = noise.height = 320;
  noise.pixels.resize(static_cast<std::size_t>(noise.width * noise.height * 3));
  // The fixed seed gives the same picture on each run, and the unsigned arithmetic may wrap. Noise
  // hardly compresses, which keeps the JPEG large.
  unsigned seed = 7;
  for (std::uint8_t& p : noise.pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  const Bytes large = pdftest::EncodeJpeg(noise);
  // If the encoder made the picture small, the test would pass without reaching the path it is
  // for.
  ASSERT_GT(large.size(), 100u * 1024);
  const Bytes small = pdftest::EncodeJpeg(pdftest::GradientPicture(20, 10));
  ASSERT_TRUE(PdfImage("first.jpg", Bytes(large), 0, 0, 100, 100, 0));
  ASSERT_TRUE(PdfAddPage("P", ""));
  ASSERT_TRUE(PdfImage("small.jpg", Bytes(small), 0, 0, 20, 10, 0));
  ASSERT_TRUE(PdfAddPage("P", ""));
  // The same bytes under another name make a second object; under the first name they would be
  // reused and written once.
  ASSERT_TRUE(PdfImage("second.jpg", Bytes(large), 0, 0, 100, 100, 0));

  const std::string pdf = SaveDocument(folder_, "large.pdf");
  // Checks the offsets in the cross-reference table, which would be wrong if the large pictures
  // and the buffered objects reached the file out of step.
  const auto xref = pdftest::CheckXref(pdf);
  ASSERT_GT(xref.size, 0);
  const std::string largeText(large.begin(), large.end());
  const std::size_t first = pdf.find(largeText);
  ASSERT_NE(first, std::string::npos);
  // Searching from one byte after the first match has to find the second copy, complete and
  // unbroken.
  EXPECT_NE(pdf.find(largeText, first + 1), std::string::npos);
  EXPECT_NE(pdf.find(std::string(small.begin(), small.end())), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Subtype /Image"), 3u);
}

}  // namespace
