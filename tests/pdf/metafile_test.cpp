// Windows metafiles turned into form drawings.

#include <gtest/gtest.h>

#include "pdf/pdf_writer.h"
#include "pdf/writer_state.h"
#include "pdf_test_support.h"

using namespace pdf;
using pdftest::ObjectText;
using pdftest::TestFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a placeable metafile record by record.
class Metafile {
 public:
  // The placeable header takes 22 bytes and the standard one 18, so the first record starts at
  // byte 40. The bounding box stays all zero unless a test patches it in the finished bytes.
  Metafile() {
    Put32(0x9AC6CDD7);  // placeable signature
    for (int i = 0; i < 18; ++i) bytes_.push_back(0);  // rest of the placeable header
    Put16(1), Put16(9), Put16(0x0300);  // standard header
    for (int i = 0; i < 12; ++i) bytes_.push_back(0);
  }
  // The size field counts 16-bit words and includes itself (two words) and the function number
  // (one), so a rectangle with four parameters says 7. Parameters go out in file order, which for
  // most calls is the reverse of the drawing call: a rectangle is bottom, right, top, left.
  Metafile& Record(std::uint16_t function, std::vector<int> parameters) {
    Put32(static_cast<std::uint32_t>(3 + parameters.size()));
    Put16(function);
    for (int p : parameters) Put16(static_cast<std::uint16_t>(p));
    return *this;
  }
  // Writes a record header whose size claim need not match what follows, for the tests of broken
  // sizes.
  Metafile& Raw(std::uint32_t words, std::uint16_t function) {
    Put32(words);
    Put16(function);
    return *this;
  }
  // Appends the end record (3 words, function 0) and returns a copy, so the bytes outlive the
  // temporary builder. Call it once, last, since each call adds another end record.
  Bytes Finish() {
    Record(0, {});
    return bytes_;
  }
  // A colour as the two parameter words of a COLORREF.
  static std::vector<int> Color(int r, int g, int b) { return {r | (g << 8), b}; }

 private:
  // Metafile numbers are little-endian: the low byte goes first, and Put32 likewise writes its low
  // word first.
  void Put16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    Put16(static_cast<std::uint16_t>(v));
    Put16(static_cast<std::uint16_t>(v >> 16));
  }
  Bytes bytes_;
};

// Splices the two colour words into a parameter list: a pen is style, width, unused word, colour;
// a brush is style, colour, hatch.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr std::uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kCreateBrush = 0x02FC,
                        kCreatePen = 0x02FA, kSetFillMode = 0x0106, kDeleteObject = 0x01F0,
                        kSelectObject = 0x012D, kMoveTo = 0x0214, kLineTo = 0x0213,
                        kPolygon = 0x0324, kPolyline = 0x0325, kRectangle = 0x041B, kArc = 0x0817,
                        kCreatePalette = 0x00F7;

// The record only points at the bytes, so they must stay alive during the load. A failed load
// gives a marker text, which can't be confused with a drawing that has no operators.
std::string Operators(const Bytes& bytes) {
  PdfImageRecord image;
  image.sourceMemory = bytes.data();
  image.sourceSize = bytes.size();
  if (!PdfLoadImage(image)) return "(failed)";
  return std::string(image.data.View());
}

class PdfMetafileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfInitWriter();
    ASSERT_TRUE(PdfCreate("", "", ""));
  }
  TestFolder folder_;
};

}  // namespace

// Objects get their numbers from the order of creation: pen 0, brush 1, then the new pen in the
// freed slot 0, the palette 2 and the last brush 3. The palette draws nothing but must take a
// slot, or selecting 3 would miss the brush.
TEST_F(PdfMetafileTest, RecordsBecomePathOperators) {
  const Bytes wmf =
      Metafile()
          .Record(kSetWindowOrg, {0, 0})
          .Record(kSetWindowExt, {500, 1000})
          .Record(kCreatePen, Join({0, 40, 0}, Metafile::Color(0, 0, 255)))
          .Record(kSelectObject, {0})
          .Record(kCreateBrush, Join(Join({0}, Metafile::Color(255, 0, 0)), {0}))
          .Record(kSelectObject, {1})
          .Record(kRectangle, {300, 400, 100, 100})
          .Record(kSetWindowOrg, {9, 9})  // too late: drawing has begun
          .Record(kSetFillMode, {1})
          .Record(kPolygon, {3, 10, 10, 50, 10, 30, 40})
          .Record(kPolyline, {2, 0, 0, 100, 100})
          .Record(kMoveTo, {5, 6})
          .Record(kLineTo, {7, 8})
          .Record(kDeleteObject, {0})
          .Record(kCreatePen, Join({5, 0, 0}, Metafile::Color(0, 0, 0)))  // reuses slot 0
          .Record(kSelectObject, {0})
          .Record(kRectangle, {20, 20, 10, 10})
          .Record(kCreatePalette, {})
          .Record(kCreateBrush, Join(Join({1}, Metafile::Color(0, 0, 0)), {0}))
          .Record(kSelectObject, {3})
          .Record(kPolygon, {1, 1, 2})
          .Record(kSelectObject, {42})  // no such object: ignored
          .Finish();
  // The rectangle's 300, 400, 100, 100 becomes x 100, y 100, width 400 - 100 = 300 and height 300
  // - 100 = 200. Polygon and polyline points come out last to first, and move and line records
  // hold y before x. Fill mode 1 turns b into b*. The null pen (style 5) leaves only the fill, f*,
  // and with the null brush (style 1) as well the path ends in n.
  EXPECT_EQ(Operators(wmf),
            "0.000 0.000 1.000 RG\n2.00 w\n[] 0 d\n"
            "1.000 0.000 0.000 rg\n[] 0 d\n"
            "100 100 300 200 re\nb\n"
            "30 40 m\n50 10 l\n10 10 l\nb*\n"
            "100 100 m\n0 0 l\nS\n"
            "6 5 m\n8 7 l\nb*\n"
            "10 10 10 10 re\nf*\n"
            "1 2 m\nn\n");
}

TEST_F(PdfMetafileTest, DashedPensAndArcs) {
  // An arc record holds end y, end x, start y, start x, then bottom, right, top, left. All three
  // arcs lie on the circle with centre (50, 50) and radius 50 and start at (100, 50); the first
  // also ends there, which means a full turn.
  const Bytes wmf = Metafile()
                        .Record(kSetWindowExt, {100, 100})
                        .Record(kCreatePen, Join({1, 20, 0}, Metafile::Color(0, 0, 0)))
                        .Record(kSelectObject, {0})
                        .Record(kArc, {50, 100, 50, 100, 100, 100, 0, 0})  // whole circle
                        .Record(kArc, {0, 50, 50, 100, 100, 100, 0, 0})    // a quarter turn
                        .Record(kArc, {40, 100, 50, 100, 100, 100, 0, 0})  // a short arc
                        .Finish();
  const std::string ops = Operators(wmf);
  // The text before the first " m" holds the pen setup and the first arc's starting point. The
  // dash lengths are 60 and 20 times 72/25.4.
  EXPECT_EQ(ops.substr(0, ops.find(" m\n")),
            "0.000 0.000 0.000 RG\n1.00 w\n[170.079 56.693] 0 d\n100.000 50.000");
  std::size_t curves = 0;
  for (auto at = ops.find(" c\n"); at != std::string::npos; at = ops.find(" c\n", at + 1)) ++curves;
  // The full turn and the quarter turn each take four curves; the short arc of about 11 degrees
  // takes one.
  EXPECT_EQ(curves, 4u + 4u + 1u);
  // The quarter turn runs counter-clockwise as seen on the page, from the
  // right-hand point up to the top one (metafile y runs downwards).
  const auto quarter = ops.find("100.000 50.000 m\n", ops.find("S\n"));
  // Without this stop a missing arc would make the position arithmetic below start from npos and
  // substr would throw.
  ASSERT_NE(quarter, std::string::npos);
  // The last curve line ends just before the S line. Stepping back 15 characters and taking 14
  // gives its end point and operator without the line break.
  const std::string end = ops.substr(ops.find("S\n", quarter) - 15, 14);
  EXPECT_EQ(end, "50.000 0.000 c");
}

TEST_F(PdfMetafileTest, ShortOrOverlongRecordsEndTheWalk) {
  // A size of 0 would never move the walk forward. It has to stop there, keep the first rectangle
  // and leave out the one after the bad record.
  const Bytes zero = Metafile()
                         .Record(kSetWindowExt, {100, 100})
                         .Record(kRectangle, {20, 20, 10, 10})
                         .Raw(0, kRectangle)  // a record of no size
                         .Record(kRectangle, {40, 40, 30, 30})
                         .Finish();
  EXPECT_EQ(Operators(zero), "10 10 10 10 re\nb\n");
  // Two words are fewer than the three that a record header needs, and nothing has been drawn
  // before it.
  const Bytes two = Metafile().Raw(2, kRectangle).Finish();
  EXPECT_EQ(Operators(two), "(failed)");
  // Twice this word count no longer fits a signed 32-bit integer, so the bounds check must hold
  // for sizes whose byte count would overflow one. The rectangle already drawn is kept.
  const Bytes overlong = Metafile()
                             .Record(kSetWindowExt, {100, 100})
                             .Record(kRectangle, {20, 20, 10, 10})
                             .Raw(0x7FFFFFFF, kRectangle)
                             .Finish();
  EXPECT_EQ(Operators(overlong), "10 10 10 10 re\nb\n");
  // The record's own size is right, but five points need ten words and only two follow the count.
  // Here the whole load fails although an extent was set.
  const Bytes cut = Metafile().Record(kSetWindowExt, {100, 100}).Record(kPolygon, {5, 1, 2}).Finish();
  EXPECT_EQ(Operators(cut), "(failed)");  // the points run past the record
}

TEST_F(PdfMetafileTest, DrawingIsPlacedAsAFormAndRendered) {
  const Bytes wmf = Metafile()
                        .Record(kSetWindowOrg, {0, 0})
                        .Record(kSetWindowExt, {500, 1000})
                        .Record(kCreatePen, Join({5, 0, 0}, Metafile::Color(0, 0, 0)))
                        .Record(kSelectObject, {0})
                        .Record(kCreateBrush, Join(Join({0}, Metafile::Color(255, 0, 0)), {0}))
                        .Record(kSelectObject, {1})
                        .Record(kRectangle, {300, 400, 100, 100})
                        .Finish();
  ASSERT_TRUE(PdfAddPage("P", ""));
  // The height 0 is worked out from the proportions. The width of 100 mm is 283.465 points over
  // 1000 units, hence the scale 0.283465; its y factor is negative because metafile y runs down
  // and PDF y runs up.
  ASSERT_TRUE(PdfImage("drawing.wmf", wmf.data(), wmf.size(), 0, 0, 100, 0, 0));
  const std::string content(Doc().pages.back().content.View());
  EXPECT_NE(content.find("q 0.283465 0 0 -0.283465 0.000000 841.89"), std::string::npos) << content;
  EXPECT_NE(content.find(" cm /FO1 Do Q\n"), std::string::npos);
  const auto path = folder_.Path("wmf.pdf");
  ASSERT_TRUE(PdfSaveToFile(path.string()));
  const std::string pdf = pdftest::ReadFile(path);
  // The extent record holds height before width, so 500, 1000 gives a box 1000 wide and 500 high.
  // With a single page, objects 3 and 4 go to the page and its content, and the form is number 5.
  EXPECT_NE(ObjectText(pdf, 5).find("/Subtype /Form\n/BBox [0 0 1000 500]\n/Length "),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 2).find("/FO1 5 0 R"), std::string::npos);
  pdftest::ExpectValidPdf(path);

  // The rectangle spans 28 to 113 points across and 28 to 85 down.
  const auto page = pdftest::RenderFirstPage(path);
  // Reads three bytes per pixel from rows without padding, counted from the top left. Coordinates
  // are not checked against the picture's size.
  auto pixel = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>((y * page.width + x) * 3);
    return std::array<int, 3>{page.pixels[at], page.pixels[at + 1], page.pixels[at + 2]};
  };
  // The first point is the middle of the rectangle; the others lie left of it, below it and right
  // of it. Together they catch a drawing that is flipped, shifted or wrongly scaled.
  EXPECT_EQ(pixel(70, 56), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(20, 56), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(pixel(70, 100), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(pixel(200, 56), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PdfMetafileTest, WithoutWindowExtentThePlaceableBoxServes) {
  Bytes wmf = Metafile().Record(kRectangle, {20, 20, 10, 10}).Finish();
  // The box follows the 4-byte signature and a 2-byte handle as left, top, right, bottom, so right
  // is at byte 10 and bottom at 12. Both values fit the low byte; left and top stay 0, so they are
  // also the width and height.
  wmf[10] = 200;  // right = 200
  wmf[12] = 100;  // bottom = 100
  PdfImageRecord image;
  image.sourceMemory = wmf.data();
  image.sourceSize = wmf.size();
  ASSERT_TRUE(PdfLoadImage(image));
  EXPECT_EQ(image.width, 200);
  EXPECT_EQ(image.height, 100);
}

TEST(PdfMetafileHelpers, SlotsAndGeometry) {
  std::vector<PdfWmfObjectSlot> slots(3);
  // With no free slot the result is the old length, the index of a slot added at the end.
  EXPECT_EQ(PdfReuseOrAddSlot(slots), 3u);
  slots[1].free = 1;
  EXPECT_EQ(PdfReuseOrAddSlot(slots), 1u);
  // Taking a slot must clear its mark, or the next object created would get the same number.
  EXPECT_EQ(slots[1].free, 0);
  EXPECT_DOUBLE_EQ(PdfPointDistance(0, 0, 3, 4), 5);
  EXPECT_NEAR(PdfVectorAngle(1, 0, 0, 1), 90, 1e-9);
  EXPECT_NEAR(PdfVectorAngle(1, 0, -1, 0), 180, 1e-9);
  // A vector of no length has no direction; the result is exactly 0 instead of a division by zero.
  EXPECT_EQ(PdfVectorAngle(0, 0, 1, 0), 0);
}
