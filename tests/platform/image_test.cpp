/*
 * Checks the plat image calls through the numbers that name images: creating, copying, turning,
 * resizing, grabbing, reading and writing pixels, and finding the inked area. Numbers outlive a
 * single call, so the tests release what they create, mostly through a guard whose destructor also
 * runs when an ASSERT leaves the test early. Pixels are reached by three routes that must agree:
 * single colours, the raw buffer with its pitch and depth-dependent byte order, and tightly packed
 * blocks. Refusals show in return values such as kNoImage, false or a zero size.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/draw.h"

namespace {

using plat::Colour;
using plat::RGB;
using plat::RGBA;

// Frees an image when the test ends.
struct ImageHandleGuard {
  int number;
  // This also runs with kNoImage when a guard is set up before the ASSERT on its number, and with
  // a number the test has already freed by hand.
  ~ImageHandleGuard() { plat::FreeImage(number); }
};

TEST(ImageObjects, FixedAndFreeNumbers) {
  // A fixed number is returned as the result on success, and 0 is a valid one, so success can't be
  // tested as "not zero".
  ASSERT_EQ(plat::CreateImage(0, 4, 3, 24, plat::kWhite), 0);
  ImageHandleGuard fixed{0};
  EXPECT_TRUE(plat::IsImage(0));
  EXPECT_EQ(plat::ImageWidth(0), 4);
  EXPECT_EQ(plat::ImageHeight(0), 3);
  EXPECT_EQ(plat::ImageDepth(0), 24);

  // kNewImage asks for a number to be picked; picked numbers start at kFirstFreeImage, which keeps
  // them apart from fixed ones such as 0.
  const int a = plat::CreateImage(plat::kNewImage, 2, 2, 32, plat::kTransparent);
  const int b = plat::CreateImage(plat::kNewImage, 2, 2, 32, plat::kTransparent);
  ImageHandleGuard ga{a}, gb{b};
  EXPECT_GE(a, plat::kFirstFreeImage);
  EXPECT_GE(b, plat::kFirstFreeImage);
  EXPECT_NE(a, b);

  plat::FreeImage(a);
  EXPECT_FALSE(plat::IsImage(a));
  // A number without an image answers with zero sizes, so callers can ask without checking IsImage
  // first.
  EXPECT_EQ(plat::ImageWidth(a), 0);
  EXPECT_EQ(plat::ImageDepth(a), 0);
}

TEST(ImageObjects, RefusesImpossibleImages) {
  EXPECT_EQ(plat::CreateImage(plat::kNewImage, 0, 5, 24, 0), plat::kNoImage);
  EXPECT_EQ(plat::CreateImage(plat::kNewImage, 5, -1, 24, 0), plat::kNoImage);
  // Only the depth is wrong here: the tests create images with 24 or 32, and 8 is refused.
  EXPECT_EQ(plat::CreateImage(plat::kNewImage, 5, 5, 8, 0), plat::kNoImage);
  // Both sides are positive, but 40000 * 40000 pixels of 4 bytes are 6.4 billion bytes, more than
  // 32 bits can count.
  EXPECT_EQ(plat::CreateImage(plat::kNewImage, 40000, 40000, 32, 0), plat::kNoImage);
  EXPECT_EQ(plat::CreateImage(-7, 5, 5, 24, 0), plat::kNoImage);
  EXPECT_EQ(plat::CopyImage(123456789, plat::kNewImage), plat::kNoImage);
  EXPECT_FALSE(plat::ResizeImage(123456789, 4, 4));
}

TEST(ImageObjects, ColoursAndStoredPixels) {
  const int opaque = plat::CreateImage(plat::kNewImage, 3, 2, 24, RGBA(10, 20, 30, 0));
  const int clear = plat::CreateImage(plat::kNewImage, 3, 2, 32, plat::kTransparent);
  ImageHandleGuard g1{opaque}, g2{clear};
  // Depth 24 ignores the alpha byte and stays opaque.
  EXPECT_EQ(plat::ImagePixel(opaque, 2, 1), RGBA(10, 20, 30, 255));
  EXPECT_EQ(plat::ImagePixel(clear, 0, 0), plat::kTransparent);

  plat::SetImagePixel(opaque, 1, 0, RGBA(1, 2, 3, 4));
  EXPECT_EQ(plat::ImagePixel(opaque, 1, 0), RGBA(1, 2, 3, 255));
  plat::SetImagePixel(clear, 1, 0, RGBA(1, 2, 3, 4));
  EXPECT_EQ(plat::ImagePixel(clear, 1, 0), RGBA(1, 2, 3, 4));
  // Width is 3, so x = 3 is the first column past the edge; reading there gives 0 instead of
  // failing.
  EXPECT_EQ(plat::ImagePixel(clear, 3, 0), 0u);  // outside

  plat::PixelBuffer buffer = plat::ImagePixels(clear);
  // An ASSERT, because the lines below write and read through this pointer.
  ASSERT_NE(buffer.data, nullptr);
  EXPECT_EQ(buffer.width, 3);
  // Three pixels of 4 bytes need 12 bytes; a row may be longer, so row offsets must use pitch, not
  // width * 4.
  EXPECT_GE(buffer.pitch, 12);
  EXPECT_EQ(buffer.depth, 32);
  // Depth 32 keeps R, G, B, A; depth 24 B, G, R, A. Colours and packed
  // blocks are R, G, B, A at both depths.
  const std::uint8_t* p = buffer.data + 4;
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(p[3], 4);
  // One row down is pitch bytes, two pixels along is 8, and red is the first byte of a pixel at
  // depth 32.
  buffer.data[buffer.pitch + 8] = 99;  // red of (2, 1)
  EXPECT_EQ(plat::Red(plat::ImagePixel(clear, 2, 1)), 99);
  plat::PixelBuffer opaqueBuffer = plat::ImagePixels(opaque);
  ASSERT_NE(opaqueBuffer.data, nullptr);
  const std::uint8_t* q = opaqueBuffer.data + 4;
  EXPECT_EQ(q[0], 3);
  EXPECT_EQ(q[1], 2);
  EXPECT_EQ(q[2], 1);
  EXPECT_EQ(q[3], 255);
  // The same pixel as in the 32-bit case, but red is the third byte at depth 24: 2 * 4 + 2 = 10.
  opaqueBuffer.data[opaqueBuffer.pitch + 10] = 99;  // red of (2, 1)
  EXPECT_EQ(plat::Red(plat::ImagePixel(opaque, 2, 1)), 99);
  // Packed blocks have no row padding, so (2, 1) is pixel 3 + 2 = 5 and its red is byte 20,
  // whatever the pitch.
  EXPECT_EQ(plat::ReadImagePixels(opaque)[(3 + 2) * 4], 99);

  std::vector<std::uint8_t> packed = plat::ReadImagePixels(opaque);
  ASSERT_EQ(packed.size(), 3u * 2 * 4);
  EXPECT_EQ(packed[4], 1);
  packed.assign(packed.size(), 0);
  ASSERT_TRUE(plat::WriteImagePixels(opaque, packed));
  EXPECT_EQ(plat::ImagePixel(opaque, 0, 0), RGBA(0, 0, 0, 255));  // alpha kept on depth 24
  // The block must have the exact size, here 24 bytes; 5 bytes are refused.
  EXPECT_FALSE(plat::WriteImagePixels(opaque, std::vector<std::uint8_t>(5)));
}

TEST(ImageObjects, CopyIsIndependent) {
  const int original = plat::CreateImage(plat::kNewImage, 2, 2, 32, RGBA(5, 5, 5, 255));
  ImageHandleGuard g1{original};
  plat::PixelBuffer before = plat::ImagePixels(original);  // raw pointer held across the copy
  const int copy = plat::CopyImage(original, plat::kNewImage);
  ImageHandleGuard g2{copy};
  ASSERT_NE(copy, plat::kNoImage);
  // Writing through the old pointer after the copy must reach the original alone. If the two
  // images still shared their pixels, the copy would read 77 as well.
  before.data[0] = 77;  // red (depth 32)
  plat::SetImagePixel(copy, 1, 1, RGBA(9, 9, 9, 9));
  EXPECT_EQ(plat::Red(plat::ImagePixel(original, 0, 0)), 77);
  EXPECT_EQ(plat::Red(plat::ImagePixel(copy, 0, 0)), 5);
  EXPECT_EQ(plat::ImagePixel(original, 1, 1), RGBA(5, 5, 5, 255));
  EXPECT_EQ(plat::ImageDepth(copy), 32);
}

// Quarter turns keep every pixel, its alpha and the depth; the source may be
// its own target.
TEST(ImageObjects, TurnKeepsEveryPixel) {
  const int source = plat::CreateImage(plat::kNewImage, 3, 2, 32, RGBA(0, 0, 0, 255));
  ImageGuard g1{source};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) plat::SetImagePixel(source, x, y, RGBA(x * 10, y * 10, 7, 100 + x));
  const int clockwise = plat::TurnImage(source, plat::kNewImage, 1);
  ImageGuard g2{clockwise};
  ASSERT_EQ(plat::ImageWidth(clockwise), 2);
  ASSERT_EQ(plat::ImageHeight(clockwise), 3);
  EXPECT_EQ(plat::ImageDepth(clockwise), 32);
  // Clockwise: new (x, y) = old (y, H - 1 - x).
  EXPECT_EQ(plat::ImagePixel(clockwise, 0, 0), RGBA(0, 10, 7, 100));
  // With H = 2, new (1, 2) is old (2, 2 - 1 - 1) = (2, 0), hence red 20, green 0 and alpha 102.
  EXPECT_EQ(plat::ImagePixel(clockwise, 1, 2), RGBA(20, 0, 7, 102));
  // Turns count modulo four and may be negative: -5 equals -1, which undoes the single clockwise
  // turn above.
  const int back = plat::TurnImage(clockwise, plat::kNewImage, -5);
  ImageGuard g3{back};
  EXPECT_EQ(plat::ReadImagePixels(back), plat::ReadImagePixels(source));
  // Mirrored in place.
  EXPECT_EQ(plat::TurnImage(source, source, 0, true), source);
  // The mirror swaps left and right: (0, 1) now holds what was at (2, 1), with red 20 and alpha
  // 102, while the row stays.
  EXPECT_EQ(plat::ImagePixel(source, 0, 1), RGBA(20, 10, 7, 102));
  EXPECT_EQ(plat::TurnImage(123456789, plat::kNewImage, 1), plat::kNoImage);
}

TEST(ImageObjects, ResizeRawAndSmooth) {
  const int image = plat::CreateImage(plat::kNewImage, 2, 2, 24, plat::kBlack);
  ImageHandleGuard g{image};
  plat::SetImagePixel(image, 1, 0, RGB(255, 0, 0));
  plat::SetImagePixel(image, 0, 1, RGB(0, 255, 0));
  plat::SetImagePixel(image, 1, 1, RGB(0, 0, 255));
  ASSERT_TRUE(plat::ResizeImage(image, 4, 4, plat::ResizeMode::kRaw));
  EXPECT_EQ(plat::ImageWidth(image), 4);
  EXPECT_EQ(plat::ImageDepth(image), 24);
  EXPECT_EQ(plat::ImagePixel(image, 0, 0), plat::kBlack);
  // Each side doubles, so the corner (3, 0) falls in the quarter that came from old (1, 0) and
  // must be pure red, with nothing blended in.
  EXPECT_EQ(plat::ImagePixel(image, 3, 0), RGBA(255, 0, 0, 255));
  EXPECT_EQ(plat::ImagePixel(image, 0, 3), RGBA(0, 255, 0, 255));
  EXPECT_EQ(plat::ImagePixel(image, 3, 3), RGBA(0, 0, 255, 255));

  // Smooth scaling of one colour keeps the colour; a transparent picture
  // stays transparent where it was.
  const int flat = plat::CreateImage(plat::kNewImage, 10, 10, 32, RGBA(200, 100, 50, 255));
  ImageHandleGuard g2{flat};
  // One side grows and the other shrinks, so both directions of scaling run in one call.
  ASSERT_TRUE(plat::ResizeImage(flat, 25, 7));
  EXPECT_EQ(plat::ImageWidth(flat), 25);
  EXPECT_EQ(plat::ImageHeight(flat), 7);
  EXPECT_EQ(plat::ImagePixel(flat, 12, 3), RGBA(200, 100, 50, 255));
  EXPECT_EQ(plat::ImageDepth(flat), 32);
  EXPECT_FALSE(plat::ResizeImage(flat, 0, 7));
}

TEST(ImageObjects, GrabPartOfAnImage) {
  const int image = plat::CreateImage(plat::kNewImage, 4, 4, 32, plat::kWhite);
  ImageHandleGuard g{image};
  // The OR sets the top byte, the alpha, to 255; this image has depth 32 and stores alpha as
  // given.
  plat::SetImagePixel(image, 2, 2, RGB(255, 0, 0) | 0xFF000000u);
  // The 3 x 3 area starts at (2, 2) of a 4 x 4 image, so it runs over the edge. The part keeps the
  // size asked for: its (1, 1) is source (3, 3), its (2, 2) would be source (4, 4).
  const int part = plat::GrabImage(image, plat::kNewImage, 2, 2, 3, 3);
  ImageHandleGuard g2{part};
  ASSERT_NE(part, plat::kNoImage);
  EXPECT_EQ(plat::ImageWidth(part), 3);
  EXPECT_EQ(plat::ImagePixel(part, 0, 0), RGBA(255, 0, 0, 255));
  EXPECT_EQ(plat::ImagePixel(part, 1, 1), plat::kWhite);
  EXPECT_EQ(plat::ImagePixel(part, 2, 2), plat::kTransparent);  // outside the source
}

TEST(ImageObjects, ResizeWaitsForTheDrawingToEnd) {
  const int image = plat::CreateImage(plat::kNewImage, 8, 8, 24, plat::kWhite);
  ImageHandleGuard g{image};
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(image)));
  // An EXPECT, not an ASSERT, so that StopDrawing is still reached if this fails.
  EXPECT_FALSE(plat::ResizeImage(image, 4, 4));
  plat::StopDrawing();
  EXPECT_TRUE(plat::ResizeImage(image, 4, 4));
}

// The pixels of big pictures freed are kept for the next picture of their
// size: a new picture still comes filled with its own colour, and a picture
// still held elsewhere is not taken.
TEST(ImageObjects, APictureMadeWhereAnotherWasFreedIsFilledAfresh) {
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;  // 240 kB of pixels: kept when freed
  for (int round = 0; round < 3; ++round) {
    // No guard here: the image is freed by hand inside the round, so that its pixels are available
    // when the next one is made.
    const int old = plat::CreateImage(plat::kNewImage, kWidth, kHeight, 24, plat::kBlack);
    ASSERT_NE(old, plat::kNoImage);
    plat::SetImagePixel(old, 5, 5, RGB(200, 10, 10));
    plat::FreeImage(old);
    const int fresh = plat::CreateImage(plat::kNewImage, kWidth, kHeight, 24, plat::kWhite);
    ImageHandleGuard guard{fresh};
    ASSERT_NE(fresh, plat::kNoImage);
    const std::vector<std::uint8_t> pixels = plat::ReadImagePixels(fresh);
    // White is 0xFF in all four bytes, alpha included, so a single byte left over from the black
    // picture lowers the count.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF), static_cast<long>(pixels.size())) << round;
    // Only size and depth are checked, so nothing here promises what the pixels hold before they
    // are painted.
    const int painted = plat::CreateImageForPainting(kWidth, kHeight, 24);
    ImageHandleGuard paintedGuard{painted};
    EXPECT_EQ(plat::ImageWidth(painted), kWidth);
    EXPECT_EQ(plat::ImageHeight(painted), kHeight);
    EXPECT_EQ(plat::ImageDepth(painted), 24);
  }
  EXPECT_EQ(plat::CreateImageForPainting(0, 5, 24), plat::kNoImage);
  EXPECT_EQ(plat::CreateImageForPainting(5, 5, 8), plat::kNoImage);
}

// The inked part of a picture: what is not pure white, and whether it is
// all grey.
TEST(ImageObjects, InkBoundsFindWhatIsNotWhite) {
  struct Dot {
    int x;
    int y;
    Colour colour;
  };
  struct Case {
    const char* name;
    std::vector<Dot> dots;
    // A width of 0 means that nothing is inked; the other fields are then not compared.
    plat::InkBounds expected;
  };
  const std::vector<Case> cases = {
      {"all white", {}, {0, 0, 0, 0, true}},
      {"one grey pixel", {{40, 7, RGB(90, 90, 90)}}, {40, 7, 1, 1, true}},
      {"two corners", {{0, 0, plat::kBlack}, {99, 29, RGB(250, 250, 250)}}, {0, 0, 100, 30, true}},
      {"a pixel of colour", {{3, 4, RGB(10, 20, 10)}, {70, 20, plat::kBlack}}, {3, 4, 68, 17, false}},
      {"near white", {{50, 15, RGB(255, 255, 254)}}, {50, 15, 1, 1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int image = plat::CreateImage(plat::kNewImage, 100, 30, 24, plat::kWhite);
    ImageHandleGuard guard{image};
    for (const Dot& dot : c.dots) plat::SetImagePixel(image, dot.x, dot.y, dot.colour);
    // Both edges count: dots at x 3 and 70 give 70 - 3 + 1 = 68 columns, and y 4 and 20 give 17
    // rows. One blue value of 254 is enough to be ink, and not grey.
    const plat::InkBounds ink = plat::ImageInkBounds(image);
    EXPECT_EQ(ink.width, c.expected.width);
    if (c.expected.width == 0) continue;
    EXPECT_EQ(ink.x, c.expected.x);
    EXPECT_EQ(ink.y, c.expected.y);
    EXPECT_EQ(ink.height, c.expected.height);
    EXPECT_EQ(ink.grey, c.expected.grey);
  }
  // A missing picture has nothing; a 32-bit one is taken whole, in colour.
  EXPECT_EQ(plat::ImageInkBounds(123456789).width, 0);
  const int clear = plat::CreateImage(plat::kNewImage, 8, 6, 32, plat::kTransparent);
  ImageHandleGuard clearGuard{clear};
  // The picture is fully transparent and has no dots, yet its full 8 x 6 size is reported.
  const plat::InkBounds whole = plat::ImageInkBounds(clear);
  EXPECT_EQ(whole.width, 8);
  EXPECT_EQ(whole.height, 6);
  EXPECT_FALSE(whole.grey);
}

}  // namespace
