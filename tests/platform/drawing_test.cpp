#include "platform/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"

namespace {

using plat::Colour;
using plat::RGB;
using plat::RGBA;

constexpr int kSans = 60;  // font slots used by these tests
constexpr int kSerif = 61;

// An image drawn on for the length of a test: the drawing is open from the
// constructor to Finish() (or the destructor); the image is freed at the end.
class Canvas {
 public:
  Canvas(int width, int height, int depth = 24, Colour background = plat::kWhite)
      : image_(plat::CreateImage(plat::kNewImage, width, height, depth, background)) {
    open_ = plat::StartDrawing(plat::ImageOutput(image_));
  }
  ~Canvas() {
    Finish();
    plat::FreeImage(image_);
  }
  void Finish() {
    if (open_) plat::StopDrawing();
    open_ = false;
  }
  bool open() const { return open_; }
  int image() const { return image_; }
  Colour At(int x, int y) const { return plat::ImagePixel(image_, x, y); }

  // The box around every pixel that differs from the background.
  struct Extent {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  Extent Ink(Colour background = plat::kWhite) const {
    Extent e;
    for (int y = 0; y < plat::ImageHeight(image_); ++y) {
      for (int x = 0; x < plat::ImageWidth(image_); ++x) {
        if (At(x, y) != background) {
          e.left = std::min(e.left, x);
          e.top = std::min(e.top, y);
          e.right = std::max(e.right, x);
          e.bottom = std::max(e.bottom, y);
        }
      }
    }
    return e;
  }

 private:
  int image_;
  bool open_ = false;
};

class Drawing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(plat::LoadFont(kSans, "Arial", 10, plat::kFontHighQuality).loaded);
    ASSERT_TRUE(plat::LoadFont(kSerif, "Times New Roman", 10, plat::kFontHighQuality).loaded);
  }
};

TEST_F(Drawing, OneDrawingPerThreadAndPerTarget) {
  const int a = plat::CreateImage(plat::kNewImage, 10, 10, 24, plat::kWhite);
  const int b = plat::CreateImage(plat::kNewImage, 10, 10, 24, plat::kWhite);
  EXPECT_FALSE(plat::IsDrawing());
  EXPECT_FALSE(plat::StartDrawing(plat::ImageOutput(123456789)));
  EXPECT_FALSE(plat::StartDrawing(plat::PrinterOutput()));  // no print job
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(a)));
  EXPECT_TRUE(plat::IsDrawing());
  EXPECT_EQ(plat::OutputWidth(), 10);
  EXPECT_EQ(plat::OutputDpi(), 96);
  EXPECT_FALSE(plat::StartDrawing(plat::ImageOutput(b)));  // this thread draws already
  bool other_thread_got_a = true;
  bool other_thread_got_b = false;
  std::thread([&] {
    other_thread_got_a = plat::StartDrawing(plat::ImageOutput(a));
    if (other_thread_got_a) plat::StopDrawing();
    other_thread_got_b = plat::StartDrawing(plat::ImageOutput(b));
    if (other_thread_got_b) plat::StopDrawing();
  }).join();
  EXPECT_FALSE(other_thread_got_a);
  EXPECT_TRUE(other_thread_got_b);
  plat::StopDrawing();
  EXPECT_FALSE(plat::IsDrawing());
  // Calls without a drawing do nothing.
  plat::Box(0, 0, 5, 5, plat::kBlack);
  EXPECT_EQ(plat::TextWidth("abc"), 0);
  EXPECT_EQ(plat::ImagePixel(a, 1, 1), plat::kWhite);
  plat::FreeImage(a);
  plat::FreeImage(b);
}

TEST_F(Drawing, FreeingTheImageWhileDrawingIsSafe) {
  const int image = plat::CreateImage(plat::kNewImage, 10, 10, 24, plat::kWhite);
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(image)));
  plat::FreeImage(image);
  plat::Box(0, 0, 10, 10, plat::kBlack);  // draws on the picture the drawing holds
  plat::StopDrawing();
  EXPECT_FALSE(plat::IsImage(image));
}

TEST_F(Drawing, RasterShapesByPixelProbes) {
  Canvas c(40, 30);
  ASSERT_TRUE(c.open());
  plat::Box(2, 3, 5, 4, RGB(255, 0, 0));
  plat::SetDrawMode(plat::kDrawOutlined);
  plat::Box(20, 3, 6, 5, RGB(0, 0, 255));
  plat::Ellipse(30, 20, 4, 3, RGB(0, 128, 0));
  plat::SetDrawMode(plat::kDrawDefault);
  plat::Line(2, 20, 12, 20, RGB(0, 0, 0));
  plat::Plot(39, 29, RGB(1, 2, 3));
  EXPECT_EQ(plat::Point(39, 29), RGBA(1, 2, 3, 255));
  EXPECT_EQ(plat::Point(40, 29), 0u);
  c.Finish();

  const Colour red = RGBA(255, 0, 0, 255), blue = RGBA(0, 0, 255, 255);
  EXPECT_EQ(c.At(2, 3), red);
  EXPECT_EQ(c.At(6, 6), red);
  EXPECT_EQ(c.At(7, 6), plat::kWhite);
  EXPECT_EQ(c.At(6, 7), plat::kWhite);
  EXPECT_EQ(c.At(1, 3), plat::kWhite);
  // The outline covers exactly the box's border pixels.
  EXPECT_EQ(c.At(20, 3), blue);
  EXPECT_EQ(c.At(25, 7), blue);
  EXPECT_EQ(c.At(25, 5), blue);
  EXPECT_EQ(c.At(22, 5), plat::kWhite);
  EXPECT_EQ(c.At(26, 7), plat::kWhite);
  EXPECT_EQ(c.At(25, 8), plat::kWhite);
  // Ellipse outline: not filled in the middle, drawn on its rim.
  EXPECT_EQ(c.At(30, 20), plat::kWhite);
  EXPECT_EQ(c.At(26, 20), RGBA(0, 128, 0, 255));
  // A line includes both end points.
  EXPECT_EQ(c.At(2, 20), plat::kBlack);
  EXPECT_EQ(c.At(12, 20), plat::kBlack);
  EXPECT_EQ(c.At(13, 20), plat::kWhite);
  EXPECT_EQ(c.At(7, 21), plat::kWhite);
}

TEST_F(Drawing, AlphaModesAndImages) {
  Canvas c(20, 10, 32, plat::kWhite);
  plat::SetDrawMode(plat::kDrawAlphaBlend);
  plat::Box(0, 0, 5, 5, RGBA(255, 0, 0, 128));
  plat::SetDrawMode(plat::kDrawDefault);
  plat::Box(5, 0, 5, 5, RGBA(255, 0, 0, 0));  // alpha ignored: opaque red
  plat::SetDrawMode(plat::kDrawAllChannels);
  plat::Box(10, 0, 5, 5, RGBA(0, 0, 0, 0));  // made transparent

  // A half-transparent green picture drawn at full and at half opacity.
  const int green = plat::CreateImage(plat::kNewImage, 2, 2, 32, RGBA(0, 255, 0, 128));
  plat::SetDrawMode(plat::kDrawDefault);
  plat::DrawImage(green, 0, 6, 4, 4);  // scaled to 4 x 4
  plat::DrawImage(green, 10, 6, -1, -1, 128);
  c.Finish();
  plat::FreeImage(green);

  const Colour blended = c.At(2, 2);
  EXPECT_EQ(plat::Red(blended), 255);
  EXPECT_NEAR(plat::Green(blended), 127, 2);
  EXPECT_EQ(c.At(7, 2), RGBA(255, 0, 0, 255));
  EXPECT_EQ(plat::Alpha(c.At(12, 2)), 0);
  EXPECT_NEAR(plat::Red(c.At(3, 9)), 127, 2);  // white under half green
  EXPECT_EQ(plat::Green(c.At(3, 9)), 255);
  EXPECT_NEAR(plat::Red(c.At(11, 7)), 191, 3);  // a quarter green
  EXPECT_EQ(c.At(12, 6), plat::kWhite);          // beyond its natural 2 x 2
}

TEST_F(Drawing, GradientBoxRunsBetweenItsColours) {
  Canvas c(101, 4);
  plat::LinearGradient g{0, 0, 100, 0, {{0, RGB(0, 0, 0)}, {1, RGB(200, 100, 0)}}};
  plat::GradientBox(0, 0, 101, 4, g);
  c.Finish();
  EXPECT_LE(plat::Red(c.At(0, 1)), 3);
  EXPECT_NEAR(plat::Red(c.At(50, 1)), 100, 4);
  EXPECT_GE(plat::Red(c.At(100, 1)), 196);
  EXPECT_NEAR(plat::Green(c.At(100, 1)), 100, 3);
}

TEST_F(Drawing, RasterTextStaysInsideItsMeasure) {
  Canvas c(300, 60);
  plat::DrawingFont(kSans);
  const int width = plat::TextWidth("Hello, World");
  const int height = plat::TextHeight("|");
  EXPECT_GT(width, 40);
  EXPECT_GE(height, 12);  // 10 points at 96 dpi: 13 or 14 pixels
  EXPECT_LE(height, 18);
  plat::SetDrawMode(plat::kDrawTransparent);
  EXPECT_EQ(plat::DrawText(10, 20, "Hello, World", plat::kBlack), 10 + width);
  c.Finish();
  const auto ink = c.Ink();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_LT(ink.right, 10 + width);
  EXPECT_GE(ink.top, 20);
  EXPECT_LT(ink.bottom, 20 + height);
  EXPECT_LT(ink.left, 13);  // the H starts at the left
}

TEST_F(Drawing, RasterTextBackgroundAndRotation) {
  Canvas c(200, 200);
  plat::DrawingFont(kSans);
  const int width = plat::TextWidth("Up");
  const int height = plat::TextHeight("Up");
  plat::DrawText(5, 5, "Up", plat::kBlack, RGB(0, 0, 255));
  plat::DrawRotatedText(100, 150, "Upwards", 90, plat::kBlack);
  const int rotated_width = plat::TextWidth("Upwards");
  c.Finish();
  // The background fills the text's whole measure.
  EXPECT_EQ(c.At(5, 5), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(5 + width - 1, 5 + height - 1), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(5 + width, 5), plat::kWhite);
  // Turned a quarter anticlockwise: it runs up from (100, 150), to the right
  // of x = 100.
  Canvas::Extent ink;
  for (int y = 60; y < 200; ++y) {
    for (int x = 60; x < 200; ++x) {
      if (c.At(x, y) != plat::kWhite) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  }
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.right, 100 + height);
  EXPECT_LE(ink.bottom, 150);
  EXPECT_GE(ink.top, 150 - rotated_width - 1);
  EXPECT_LT(ink.top, 150 - rotated_width / 2);
}

TEST_F(Drawing, VectorTransformsPlaceShapes) {
  Canvas c(100, 100);
  plat::VectorSourceColour(RGBA(255, 0, 0, 255));
  plat::ScaleCoordinates(2, 2);
  plat::AddPathBox(5, 5, 10, 10);  // device 10..30
  plat::FillPath();

  plat::SaveVectorState();
  plat::ResetCoordinates();
  plat::TranslateCoordinates(50, 0);
  // A quarter turn clockwise about (0, 0): user x runs down the output.
  plat::RotateCoordinates(0, 0, 90);
  plat::VectorSourceColour(RGBA(0, 0, 255, 255));
  plat::AddPathBox(10, 0, 20, 10);  // device x 40..50, y 10..30
  plat::FillPath();
  double dx = 0, dy = 0;
  plat::UserToDevice(10, 5, dx, dy);
  EXPECT_NEAR(dx, 45, 1e-9);
  EXPECT_NEAR(dy, 10, 1e-9);
  plat::RestoreVectorState();

  // Back under the scale of 2.
  plat::UserToDevice(10, 10, dx, dy);
  EXPECT_NEAR(dx, 20, 1e-9);
  plat::VectorSourceColour(RGBA(0, 128, 0, 255));
  plat::AddPathCircle(40, 40, 5);  // device centre (80, 80), radius 10
  plat::FillPath();
  c.Finish();

  EXPECT_EQ(c.At(11, 11), RGBA(255, 0, 0, 255));
  EXPECT_EQ(c.At(28, 28), RGBA(255, 0, 0, 255));
  EXPECT_EQ(c.At(31, 31), plat::kWhite);
  EXPECT_EQ(c.At(45, 20), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(38, 20), plat::kWhite);
  EXPECT_EQ(c.At(45, 33), plat::kWhite);
  EXPECT_EQ(c.At(80, 80), RGBA(0, 128, 0, 255));
  EXPECT_EQ(c.At(80, 88), RGBA(0, 128, 0, 255));
  EXPECT_EQ(c.At(80, 92), plat::kWhite);
}

TEST_F(Drawing, StrokesClipsAndPreserve) {
  Canvas c(100, 100);
  // A box filled and, keeping its path, outlined 6 units wide.
  plat::AddPathBox(20, 20, 40, 40);
  plat::VectorSourceColour(RGBA(255, 255, 0, 255));
  plat::FillPath(true);
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::StrokePath(6);
  EXPECT_TRUE(plat::IsPathEmpty());

  // A clip to the lower right quarter, then a fill of everything.
  plat::SaveVectorState();
  plat::AddPathBox(70, 70, 30, 30);
  plat::ClipPath();
  plat::VectorSourceColour(RGBA(0, 0, 255, 255));
  plat::FillVectorOutput();
  plat::RestoreVectorState();

  // The clip is gone after the restore.
  plat::MovePathCursor(0, 95);
  plat::AddPathLine(30, 95);
  plat::VectorSourceColour(RGBA(255, 0, 0, 255));
  plat::StrokePath(2, {plat::LineCap::kFlat, plat::LineJoin::kMiter, {4, 4}});
  c.Finish();

  EXPECT_EQ(c.At(40, 40), RGBA(255, 255, 0, 255));
  EXPECT_EQ(c.At(20, 40), plat::kBlack);  // on the border
  EXPECT_EQ(c.At(17, 40), plat::kBlack);  // half the width outside
  EXPECT_EQ(c.At(15, 40), plat::kWhite);
  EXPECT_EQ(c.At(85, 85), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(65, 85), plat::kWhite);
  EXPECT_EQ(c.At(85, 65), plat::kWhite);
  // Dashes of 4 and gaps of 4.
  EXPECT_EQ(c.At(1, 95), RGBA(255, 0, 0, 255));
  EXPECT_EQ(c.At(6, 95), plat::kWhite);
  EXPECT_EQ(c.At(9, 95), RGBA(255, 0, 0, 255));
}

TEST_F(Drawing, PathSegmentsAndCurves) {
  Canvas c(100, 100);
  ASSERT_TRUE(plat::AddPathSegments("M 10 10 L 90 10 L 50 90 Z"));
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::FillPath();
  EXPECT_FALSE(plat::AddPathSegments("M 10 10 L 90"));
  EXPECT_FALSE(plat::AddPathSegments("10 10"));
  EXPECT_FALSE(plat::AddPathSegments("M 1 1 X 3 3"));
  EXPECT_TRUE(plat::IsPathEmpty());  // refused text adds nothing
  // Relative commands and a curve, stroked.
  ASSERT_TRUE(plat::AddPathSegments("M 10,95 h 20 v -10"));
  plat::MovePathCursor(60, 95);
  plat::AddPathCurve(60, 70, 90, 70, 90, 95);
  plat::VectorSourceColour(RGBA(255, 0, 0, 255));
  plat::StrokePath(2);
  c.Finish();

  EXPECT_EQ(c.At(50, 40), plat::kBlack);
  EXPECT_EQ(c.At(15, 50), plat::kWhite);
  EXPECT_EQ(c.At(85, 50), plat::kWhite);
  EXPECT_EQ(c.At(20, 95), RGBA(255, 0, 0, 255));
  EXPECT_EQ(c.At(30, 90), RGBA(255, 0, 0, 255));
  // The curve's top lies at y = 95 - 0.75 x 25 on x = 75.
  EXPECT_EQ(plat::Red(c.At(75, 76)), 255);
  EXPECT_EQ(c.At(75, 85), plat::kWhite);
}

TEST_F(Drawing, VectorGradientSource) {
  Canvas c(101, 10);
  plat::VectorSourceGradient({0, 0, 100, 0, {{0, RGBA(255, 0, 0, 255)}, {0.5, RGBA(255, 0, 0, 255)},
                                             {0.51, RGBA(0, 0, 255, 255)}, {1, RGBA(0, 0, 255, 255)}}});
  plat::AddPathBox(0, 0, 101, 10);
  plat::FillPath();
  c.Finish();
  EXPECT_EQ(c.At(10, 5), RGBA(255, 0, 0, 255));
  EXPECT_EQ(c.At(90, 5), RGBA(0, 0, 255, 255));
}

TEST_F(Drawing, VectorTextMeasuresWhatItDraws) {
  Canvas c(600, 120);
  plat::VectorFont(kSans, 40);
  const double width = plat::VectorTextWidth("Measured text");
  const double height = plat::VectorTextHeight("|");
  EXPECT_GT(height, 40);  // ascent + descent exceed the em height
  EXPECT_LT(height, 50);
  plat::MovePathCursor(20, 30);
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::DrawVectorText("Measured text");
  EXPECT_NEAR(plat::PathCursorX(), 20 + width, 1e-6);
  EXPECT_NEAR(plat::PathCursorY(), 30, 1e-6);
  c.Finish();
  const auto ink = c.Ink();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.left, 26);
  EXPECT_LE(ink.right, 20 + width + 1);
  EXPECT_GE(ink.right, 20 + width - 6);
  EXPECT_GE(ink.top, 30);
  EXPECT_LE(ink.bottom, 30 + height);
}

// Words are measured and shaped once per font on a thread and drawn under
// one transform and pen while nothing changes: what is remembered must follow
// a slot loaded with another face, a new colour and a new transform.
TEST_F(Drawing, RememberedWordsFollowFontColourAndTransform) {
  constexpr int kReloaded = 62;
  ASSERT_TRUE(plat::LoadFont(kReloaded, "Arial", 10, plat::kFontHighQuality).loaded);
  Canvas c(400, 300);
  plat::VectorFont(kReloaded, 40);
  const double arial = plat::VectorTextWidth("Remembered");
  plat::VectorSourceColour(RGBA(255, 0, 0, 255));
  plat::MovePathCursor(10, 10);
  plat::DrawVectorText("Remembered");
  plat::VectorSourceColour(RGBA(0, 0, 255, 255));
  plat::MovePathCursor(10, 70);
  plat::DrawVectorText("Remembered");
  plat::ScaleCoordinates(2, 2);
  plat::MovePathCursor(5, 65);  // (10, 130) on the picture
  plat::DrawVectorText("Remembered");
  plat::ResetCoordinates();

  ASSERT_TRUE(plat::LoadFont(kReloaded, "Times New Roman", 10, plat::kFontHighQuality).loaded);
  plat::VectorFont(kReloaded, 40);
  const double times = plat::VectorTextWidth("Remembered");
  plat::VectorFont(kSerif, 40);
  EXPECT_NEAR(times, plat::VectorTextWidth("Remembered"), 1e-6);
  EXPECT_GT(std::abs(times - arial), 1.0);
  c.Finish();

  // The ink of each line in its own colour; the doubled line twice as tall.
  const auto inkOf = [&](int top, int bottom, auto pick) {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
      bool any = false;
      for (int x = 0; x < 400 && !any; ++x) any = pick(c.At(x, y));
      rows += any ? 1 : 0;
    }
    return rows;
  };
  const auto red = [](Colour p) { return plat::Red(p) > 200 && plat::Blue(p) < 100 && plat::Green(p) < 100; };
  const auto blue = [](Colour p) { return plat::Blue(p) > 200 && plat::Red(p) < 100 && plat::Green(p) < 100; };
  EXPECT_GT(inkOf(10, 60, red), 20);
  EXPECT_EQ(inkOf(10, 60, blue), 0);
  EXPECT_GT(inkOf(70, 125, blue), 20);
  EXPECT_EQ(inkOf(70, 125, red), 0);
  EXPECT_GT(inkOf(130, 300, blue), 2 * inkOf(70, 125, blue) - 4);
}

// A word drawn from what the thread remembers gives the pixels of its first
// drawing.
TEST_F(Drawing, RememberedWordsDrawTheSamePixels) {
  const auto draw = [](bool before) {
    Canvas c(300, 60);
    plat::VectorFont(kSans, 30);
    plat::VectorSourceColour(RGBA(0, 0, 0, 255));
    if (before) {
      plat::MovePathCursor(0, 30);
      plat::DrawVectorText("other words");
    }
    plat::MovePathCursor(10.25, 5.5);
    plat::DrawVectorText("Fresh word");
    c.Finish();
    return plat::ReadImagePixels(c.image());
  };
  const auto first = draw(false);
  std::vector<std::uint8_t> again = draw(true);
  // Only the top half, where "Fresh word" is alone.
  const std::size_t half = 300 * 4 * 28;
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + half, again.begin()));
}

// Words drawn one after another are painted together; the pixels must be
// those of painting each word by itself (reading a pixel paints what is
// held back, so a read after each word gives that drawing).
TEST_F(Drawing, WordsPaintedTogetherGiveThePixelsOfWordByWord) {
  constexpr int kBold = 63, kItalic = 64, kUnderlined = 65, kBoldItalic = 66;
  ASSERT_TRUE(plat::LoadFont(kBold, "Arial", 10, plat::kFontHighQuality | plat::kFontBold).loaded);
  ASSERT_TRUE(plat::LoadFont(kItalic, "Times New Roman", 10, plat::kFontHighQuality | plat::kFontItalic).loaded);
  ASSERT_TRUE(plat::LoadFont(kUnderlined, "Arial", 10, plat::kFontHighQuality | plat::kFontUnderline).loaded);
  ASSERT_TRUE(
      plat::LoadFont(kBoldItalic, "Times New Roman", 10, plat::kFontHighQuality | plat::kFontBold | plat::kFontItalic)
          .loaded);
  struct Word {
    int slot;
    double size;
    Colour colour;
    const char* text;
  };
  const Colour black = RGBA(0, 0, 0, 255), red = RGBA(200, 20, 20, 255), blue = RGBA(20, 40, 210, 255);
  const std::vector<Word> words = {
      {kSans, 13.3, black, "The"},      {kSans, 13.3, black, " quick,"},   {kBold, 13.3, black, " brown"},
      {kSans, 13.3, red, " fox"},       {kItalic, 13.3, red, " jumps"},    {kItalic, 13.3, red, " over"},
      {kSerif, 13.3, blue, " the"},     {kUnderlined, 13.3, blue, " lazy"}, {kUnderlined, 13.3, blue, " dog."},
      {kBoldItalic, 13.3, black, " Wf"}, {kBoldItalic, 13.3, black, "fly"}, {kSans, 9.7, black, " small"},
      {kSans, 9.7, black, " print"},    {kSerif, 90, black, " Big"},       {kSerif, 90, black, "ger"},
      {kSans, 13.3, black, " \u00e9t\u00e9 na\u00efve"},
  };
  struct Case {
    const char* name;
    double scale;  // of the coordinates
    double width;  // of the line
  };
  const Case cases[] = {{"at its size", 1, 390}, {"scaled", 0.731, 520}, {"enlarged", 1.9, 205}};
  for (const Case& test : cases) {
    const auto draw = [&](bool wordByWord) {
      Canvas c(400, 320);
      plat::ScaleCoordinates(test.scale, test.scale);
      double x = 3.25;
      double y = 2.5;
      for (const Word& word : words) {
        plat::VectorFont(word.slot, word.size);
        const double width = plat::VectorTextWidth(word.text);
        if (x + width > test.width) {  // wrapped, as a box wraps its lines
          x = 3.25;
          y += plat::VectorTextHeight("|");
        }
        plat::VectorSourceColour(word.colour);
        plat::MovePathCursor(x, y);
        plat::DrawVectorText(word.text);
        x = plat::PathCursorX();
        if (wordByWord) (void)plat::Point(0, 0);
      }
      c.Finish();
      return plat::ReadImagePixels(c.image());
    };
    const std::vector<std::uint8_t> together = draw(false);
    const std::vector<std::uint8_t> alone = draw(true);
    ASSERT_EQ(together.size(), alone.size()) << test.name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < together.size(); ++i) differing += together[i] != alone[i];
    EXPECT_EQ(differing, 0u) << test.name;
    EXPECT_NE(std::count(together.begin(), together.end(), 255), static_cast<long>(together.size())) << test.name;
  }
}

// An underline runs along the foot of its word and a strike-through across
// its middle, wherever the word is and whatever the coordinates' scale; no
// line strays elsewhere (the page's corner).
TEST_F(Drawing, DecorationLinesRunUnderAndThroughTheirWord) {
  constexpr int kUnder = 67, kStruck = 68;
  ASSERT_TRUE(plat::LoadFont(kUnder, "Arial", 10, plat::kFontHighQuality | plat::kFontUnderline).loaded);
  ASSERT_TRUE(plat::LoadFont(kStruck, "Arial", 10, plat::kFontHighQuality | plat::kFontStrikeOut).loaded);
  struct Case {
    const char* name;
    int slot;
    double size;
    double scale;      // of the coordinates
    double low, high;  // where the line may lie, as parts of the word's height
  };
  const Case cases[] = {
      {"underlined", kUnder, 13.3, 1, 0.7, 1.0},     {"underlined, large", kUnder, 40, 1, 0.7, 1.0},
      {"underlined, scaled", kUnder, 18, 0.731, 0.7, 1.0}, {"underlined, enlarged", kUnder, 12, 1.9, 0.7, 1.0},
      {"struck", kStruck, 13.3, 1, 0.3, 0.7},         {"struck, large", kStruck, 40, 1, 0.3, 0.7},
      {"struck, scaled", kStruck, 18, 0.731, 0.3, 0.7},   {"struck, enlarged", kStruck, 12, 1.9, 0.3, 0.7},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Canvas c(500, 240);
    plat::ScaleCoordinates(test.scale, test.scale);
    plat::VectorFont(test.slot, test.size);
    plat::VectorSourceColour(RGBA(0, 0, 0, 255));
    const double x = 150 / test.scale, y = 120 / test.scale;
    const double width = plat::VectorTextWidth("lined") * test.scale;
    const double height = plat::VectorTextHeight("|") * test.scale;
    plat::MovePathCursor(x, y);
    plat::DrawVectorText("lined");
    c.Finish();
    // Nothing outside the word's box.
    const auto ink = c.Ink();
    EXPECT_GE(ink.left, 148);
    EXPECT_GE(ink.top, 118);
    EXPECT_LE(ink.right, 150 + width + 2);
    EXPECT_LE(ink.bottom, 120 + height + 2);
    // A row inked along nearly the word's whole width, where the line belongs.
    int lined = -1;
    for (int row = 118; row <= 122 + height && lined < 0; ++row) {
      int inked = 0;
      for (int col = 150; col < 150 + width; ++col) inked += plat::Red(c.At(col, row)) < 192 ? 1 : 0;
      if (inked >= 0.9 * width - 2) lined = row;
    }
    EXPECT_GE(lined, 0);
    if (lined >= 0) EXPECT_GE(lined, 120 + test.low * height - 1);
    if (lined >= 0) EXPECT_LE(lined, 120 + test.high * height + 1);
  }
}

// What is held back is painted before anything that could cover it or read
// it: a box filled over words hides them, and a picture read while the
// drawing is open shows the words.
TEST_F(Drawing, HeldBackWordsComeBeforeWhatFollows) {
  Canvas c(200, 60);
  plat::VectorFont(kSans, 30);
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::MovePathCursor(5, 5);
  plat::DrawVectorText("Hidden");
  plat::AddPathBox(0, 0, 100, 60);
  plat::VectorSourceColour(RGBA(0, 200, 0, 255));
  plat::FillPath();
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::MovePathCursor(110, 5);
  plat::DrawVectorText("Seen");
  bool inkBeforeTheEnd = false;
  for (int x = 110; x < 200 && !inkBeforeTheEnd; ++x) {
    for (int y = 0; y < 60 && !inkBeforeTheEnd; ++y) inkBeforeTheEnd = plat::Red(c.At(x, y)) < 100;
  }
  EXPECT_TRUE(inkBeforeTheEnd);
  c.Finish();
  for (int x = 0; x < 100; ++x) {
    for (int y = 0; y < 60; ++y) ASSERT_EQ(c.At(x, y), RGBA(0, 200, 0, 255)) << x << "," << y;
  }
}

TEST_F(Drawing, FractionalVectorFontSizes) {
  Canvas c(10, 10);
  const std::string text = "The quick brown fox jumps over the lazy dog";
  plat::VectorFont(kSerif, 40);
  const double at40 = plat::VectorTextWidth(text);
  plat::VectorFont(kSerif, 39.99);
  const double at3999 = plat::VectorTextWidth(text);
  plat::VectorFont(kSerif, 40.5);
  const double at405 = plat::VectorTextWidth(text);
  plat::VectorFont(kSerif, 80);
  const double at80 = plat::VectorTextWidth(text);
  // Unhinted widths scale with the size, fractions included.
  EXPECT_LT(at3999, at40);
  EXPECT_NEAR(at405 / at40, 40.5 / 40, 0.002);
  EXPECT_NEAR(at80 / at40, 2.0, 0.002);
  // The same width on a scaled drawing: the transform scales the glyphs.
  plat::ScaleCoordinates(0.25, 0.25);
  plat::VectorFont(kSerif, 40);
  EXPECT_NEAR(plat::VectorTextWidth(text), at40, 1e-6);
}

TEST_F(Drawing, ParagraphsWrapWithinTheirBox) {
  Canvas c(400, 400);
  plat::VectorFont(kSans, 20);
  const double line = plat::VectorTextHeight("|");
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  const double one_line = plat::VectorParagraphHeight("one", 300, 1000);
  EXPECT_NEAR(one_line, line, 1.0);
  const double full = plat::VectorParagraphHeight(text, 120, 1000);
  EXPECT_GT(full, 3 * line - 1);
  EXPECT_NEAR(plat::VectorParagraphHeight("a\nb\r\nc", 300, 1000), 3 * one_line, 0.01);
  // A limit of two lines cuts the height to two lines.
  EXPECT_NEAR(plat::VectorParagraphHeight(text, 120, 2 * one_line + 1), 2 * one_line, 0.01);

  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::MovePathCursor(10, 10);
  plat::DrawVectorParagraph(text, 120, 2 * one_line + 1, plat::TextAlign::kRight);
  c.Finish();
  const auto ink = c.Ink();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 131);
  EXPECT_GE(ink.right, 125);  // right-aligned
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + 2 * one_line + 1);
}

TEST_F(Drawing, VectorImagesScaleWithTheTransform) {
  const int tile = plat::CreateImage(plat::kNewImage, 4, 4, 24, RGB(0, 0, 255));
  Canvas c(100, 100);
  plat::ScaleCoordinates(0.5, 0.5);
  plat::MovePathCursor(20, 20);
  plat::DrawVectorImage(tile, 255, 25.6, 25.6);  // device 10 .. 22.8
  c.Finish();
  plat::FreeImage(tile);
  EXPECT_EQ(c.At(12, 12), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(21, 21), RGBA(0, 0, 255, 255));
  EXPECT_EQ(c.At(9, 12), plat::kWhite);
  EXPECT_EQ(c.At(24, 24), plat::kWhite);
}

// One scene of every kind of drawing, used to compare threads.
void DrawScene(int image, int seed) {
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(image)));
  plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::kWhite);
  plat::DrawingFont(kSans);
  plat::SetDrawMode(plat::kDrawTransparent);
  plat::DrawText(5, 5, "Raster text " + std::to_string(seed), RGB(0, 0, 128));
  plat::ScaleCoordinates(0.5, 0.5);
  for (int i = 0; i < 20; ++i) {
    plat::VectorSourceColour(RGBA((i * 37 + seed) % 256, (i * 11) % 256, 90, 200));
    plat::AddPathCircle(40 + i * 20, 100 + (i % 5) * 30, 15 + i % 7);
    plat::FillPath();
  }
  plat::VectorFont(kSerif, 39.99 + seed / 50.0);
  for (int line = 0; line < 8; ++line) {
    plat::MovePathCursor(20, 260 + line * 45);
    plat::VectorSourceColour(RGBA(0, 0, 0, 255));
    plat::DrawVectorText("Line " + std::to_string(line) + " of a report, drawn on a worker thread.");
  }
  plat::StopDrawing();
}

TEST_F(Drawing, FourThreadsDrawTheSamePixelsAsOne) {
  constexpr int kThreads = 4;
  std::vector<std::vector<std::uint8_t>> expected;
  for (int i = 0; i < kThreads; ++i) {
    const int image = plat::CreateImage(plat::kNewImage, 320, 240, 24, plat::kBlack);
    DrawScene(image, i);
    expected.push_back(plat::ReadImagePixels(image));
    plat::FreeImage(image);
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<int> images;
    for (int i = 0; i < kThreads; ++i) images.push_back(plat::CreateImage(plat::kNewImage, 320, 240, 24, plat::kBlack));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { DrawScene(images[i], i); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      EXPECT_EQ(plat::ReadImagePixels(images[i]), expected[i]) << "thread " << i << " round " << round;
      plat::FreeImage(images[i]);
    }
  }
}

}  // namespace
