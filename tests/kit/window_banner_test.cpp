/*
 * Checks the banner along the top of a window, from the choice of its colour to the release of its
 * gadgets. A case fills the window's entry in WindowBannerTable, has it painted and reads back
 * gadget sizes, canvas pixels and the entry itself. The entry also keeps what was painted last,
 * and a later PaintWindowBanner redraws only where that differs. StartWindowBanner and
 * FinishWindowBanner do the same work in two steps, with the layout done in the first, and
 * ReleaseWindowBanner empties the entry.
 */
#include "kit/window_banner.h"

#include "kit_fixture.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"

using namespace core;
using kit_test::Rgb;

namespace {

constexpr int kBannerWindow = 21;
constexpr plat::Colour kRed = plat::RGB(200, 30, 30);
constexpr plat::Colour kGreen = plat::RGB(30, 180, 60);

// A 40 x 20 grey picture with pixels set by the case.
int GreyPicture() { return plat::CreateImage(plat::kNewImage, 40, 20, 24, plat::RGB(90, 90, 90)); }

// Both ends are included: 29 to 39 across and 2 to 13 down paints 11 columns and 12 rows. The run
// cases below depend on these exact counts.
void Block(int image, int x0, int x1, int y0, int y1, plat::Colour c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) plat::SetImagePixel(image, x, y, c);
}

// The window stays hidden; gadgets can be laid out and canvases read without it being shown.
int OpenBannerWindow(int w = 400, int h = 300) {
  return plat::OpenWindow(kBannerWindow, 0, 0, w, h, "Veltrano", plat::WindowFlag::kHidden);
}

// A pixel can be read only between StartDrawing and StopDrawing. If drawing cannot start, c stays
// 0.
plat::Colour CanvasPixel(int canvas, int x, int y) {
  plat::Colour c = 0;
  if (plat::StartDrawing(plat::CanvasOutput(canvas))) {
    c = plat::Point(x, y);
    plat::StopDrawing();
  }
  return Rgb(c);
}

// Leaves a pixel in a colour the banner is not expected to draw there. If it is still present
// after a call, that call did not redraw the canvas. The assertion ends only this helper, not the
// case that called it.
void MarkCanvas(int canvas) {
  ASSERT_TRUE(plat::StartDrawing(plat::CanvasOutput(canvas)));
  plat::Plot(200, 10, plat::RGB(1, 2, 3));
  plat::StopDrawing();
}

}  // namespace

TEST_F(KitTest, BannerColourComesFromTheIconsPixels) {
  struct Case {
    const char* name;
    void (*paint)(int image);
    std::int32_t colour;
  };
  const Case cases[] = {
      {"all grey keeps grey", [](int) {}, kGreyBannerColour},
      {"the first coloured pixel met, from the bottom right",
       [](int i) {
         // Red wins although green lies lower, because the search goes up one column after another
         // from the right and meets x = 30 before x = 20. The pixel at (30, 15) is met even
         // earlier but does not count as coloured.
         plat::SetImagePixel(i, 30, 5, kRed);
         plat::SetImagePixel(i, 20, 15, kGreen);
         plat::SetImagePixel(i, 30, 15, plat::RGB(200, 200, 10));  // red equal to green: not coloured
       },
       static_cast<std::int32_t>(kRed)},
      {"twelve counted pixels up a column make a run",
       [](int i) {
         plat::SetImagePixel(i, 39, 19, kGreen);
         // Column 39 has ten red pixels to its left, 29 to 38, so its twelve rows count and form a
         // run. That run beats the green corner, which is met first. Column 38 has only nine to
         // its left.
         Block(i, 29, 39, 2, 13, kRed);  // only column 39 is counted
       },
       static_cast<std::int32_t>(kRed)},
      {"eleven are not enough",
       [](int i) {
         plat::SetImagePixel(i, 39, 19, kGreen);
         // Rows 2 to 12 are eleven, one short of a run, so the choice falls back to the first
         // coloured pixel met, the green corner.
         Block(i, 29, 39, 2, 12, kRed);
       },
       static_cast<std::int32_t>(kGreen)},
      {"a pixel without ten of its colour to its left is not counted",
       [](int i) {
         plat::SetImagePixel(i, 39, 19, kGreen);
         // Starting at column 30 leaves column 39 with nine red pixels to its left, so none of its
         // 19 red rows counts, however long the column is.
         Block(i, 30, 39, 0, 18, kRed);  // nine to the left at most
       },
       static_cast<std::int32_t>(kGreen)},
      {"columns 0 to 9 are never sampled", [](int i) { Block(i, 0, 9, 0, 19, kRed); }, kGreyBannerColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int image = GreyPicture();
    c.paint(image);
    EXPECT_EQ(SampleBannerColour(image), c.colour);
    plat::FreeImage(image);
  }
  // Without a picture the result is the same grey as for a picture without colour, so a caller
  // needs no check of its own.
  EXPECT_EQ(SampleBannerColour(plat::kNoImage), kGreyBannerColour);
}

TEST_F(KitTest, WindowWithoutBannerIconIsLeftAlone) {
  OpenBannerWindow();
  WindowBannerTable[kBannerWindow].caption = "Teachers";
  PaintWindowBanner(kBannerWindow);
  // A caption alone brings up no banner: with no icon set, no canvas is made and the caption is
  // not noted as painted.
  EXPECT_EQ(WindowBannerTable[kBannerWindow].bannerCanvas, 0);
  EXPECT_EQ(WindowBannerTable[kBannerWindow].paintedCaption, "");
}

TEST_F(KitTest, BannerLaysOutContentButtonBarAndStatusBar) {
  OpenBannerWindow(400, 300);
  // Both containers start 10 wide, and the content 10 high, so the sizes checked later can only
  // come from the layout. The content's y of 48 is the banner's height.
  const int content = plat::ContainerGadget(plat::kAnyNumber, 0, 48, 10, 10);
  const int bar = plat::ContainerGadget(plat::kAnyNumber, 0, 0, 10, 33);
  plat::CreateStatusBar(900, kBannerWindow);
  plat::AddStatusBarField(900, plat::kStatusFieldRest);
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.icon = ids::kImageOk;
  e.caption = "Teachers";
  e.contentGadget = content;
  e.buttonBar = bar;
  e.statusBar = 900;
  PaintWindowBanner(kBannerWindow);

  // The button bar sits directly on the status bar, and the content fills what is left below the
  // banner. With a status bar 20 high, for example, the button bar would start at 300 - 20 - 33 =
  // 247 and the content would be 247 - 48 = 199 high.
  const int above = 300 - plat::StatusBarHeight(900) - 33;
  EXPECT_EQ(plat::GadgetY(bar), above);
  EXPECT_EQ(plat::GadgetWidth(bar), 400);
  EXPECT_EQ(plat::GadgetWidth(content), 400);
  EXPECT_EQ(plat::GadgetHeight(content), above - 48);
  ASSERT_NE(e.bannerCanvas, 0);
  EXPECT_EQ(plat::GadgetWidth(e.bannerCanvas), 400);
  EXPECT_EQ(plat::GadgetHeight(e.bannerCanvas), 48);

  // Too small for its bars: the button bar goes to the top, the content
  // gadget to no height at all.
  plat::ResizeWindow(kBannerWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 200, 40);
  PaintWindowBanner(kBannerWindow);
  // At 40 high only 7 remain above the button bar before the status bar is taken off, and the
  // content would begin at 48. Position and height stop at 0 instead of going negative, while the
  // banner still follows the new width.
  EXPECT_EQ(plat::GadgetY(bar), 0);
  EXPECT_EQ(plat::GadgetHeight(content), 0);
  EXPECT_EQ(plat::GadgetWidth(e.bannerCanvas), 200);
}

TEST_F(KitTest, BannerDrawsGradientIconAndCaption) {
  OpenBannerWindow(400, 200);
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.icon = ids::kImageOk;
  e.caption = "Teachers";
  PaintWindowBanner(kBannerWindow);
  EXPECT_EQ(e.bannerColour, static_cast<std::int32_t>(kit_test::kIconColour));
  const int canvas = e.bannerCanvas;
  // Row 47 is the banner's last and lies below the icon square, so these two reads see the
  // gradient alone.
  EXPECT_EQ(CanvasPixel(canvas, 0, 47), plat::RGB(0, 0, 0));  // black at the left
  const plat::Colour right = CanvasPixel(canvas, 399, 47);   // the banner colour at the right
  EXPECT_NEAR(plat::Red(right), plat::Red(kit_test::kIconColour), 2);
  EXPECT_NEAR(plat::Blue(right), plat::Blue(kit_test::kIconColour), 2);
  // The icon square (4, 4) to (43, 43), the caption in white beside it.
  const plat::Colour icon = CanvasPixel(canvas, 20, 20);
  EXPECT_NEAR(plat::Blue(icon), plat::Blue(kit_test::kIconColour), 40);
  bool white = false;
  // One pure white pixel is enough, which keeps the check independent of the letters' shapes; the
  // search starts to the right of the icon square.
  for (int x = 52; x < 150 && !white; ++x)
    for (int y = 10; y < 40 && !white; ++y) white = CanvasPixel(canvas, x, y) == plat::RGB(255, 255, 255);
  EXPECT_TRUE(white) << "no caption drawn";
}

TEST_F(KitTest, BannerRepaintsOnlyWhatChanged) {
  OpenBannerWindow();
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.icon = ids::kImageOk;
  e.caption = "Forms";
  PaintWindowBanner(kBannerWindow);
  const int canvas = e.bannerCanvas;

  MarkCanvas(canvas);
  PaintWindowBanner(kBannerWindow);  // nothing changed: nothing drawn
  EXPECT_EQ(CanvasPixel(canvas, 200, 10), plat::RGB(1, 2, 3));
  EXPECT_EQ(e.bannerCanvas, canvas);

  // The value is planted by hand, so it survives the next paint only if a new caption does not
  // cause the icon to be sampled again.
  e.bannerColour = 0x123456;  // a caption change keeps the colour found before
  e.caption = "[Forms]";
  PaintWindowBanner(kBannerWindow);
  EXPECT_NE(CanvasPixel(canvas, 200, 10), plat::RGB(1, 2, 3));
  EXPECT_EQ(e.bannerColour, 0x123456);
  EXPECT_EQ(e.paintedCaption, "[Forms]");

  e.icon = ids::kIconWarning;  // an icon change samples again
  PaintWindowBanner(kBannerWindow);
  EXPECT_EQ(e.bannerColour, static_cast<std::int32_t>(kit_test::kWarningOverlay));
}

TEST_F(KitTest, MessageKindsTakeTheColourOfTheirOverlay) {
  OpenBannerWindow();
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.caption = "Message";
  struct Case {
    int icon;
    plat::Colour colour;
  };
  // One window serves all the kinds and only the icon changes between rounds, so each colour also
  // depends on the change of icon being noticed.
  for (const Case& c : {Case{ids::kIconInformation, kit_test::kInformationOverlay},
                        Case{ids::kIconWarning, kit_test::kWarningOverlay},
                        Case{ids::kIconError, kit_test::kErrorOverlay},
                        Case{ids::kIconQuestion, kit_test::kQuestionOverlay},
                        Case{ids::kImageComment, kit_test::kCommentColour}}) {
    e.icon = c.icon;
    PaintWindowBanner(kBannerWindow);
    EXPECT_EQ(e.bannerColour, static_cast<std::int32_t>(c.colour)) << c.icon;
  }
}

TEST_F(KitTest, ReleasedBannerFreesItsGadgets) {
  OpenBannerWindow();
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.icon = ids::kImageOk;
  e.caption = "Subjects";
  e.contentGadget = plat::ContainerGadget(plat::kAnyNumber, 0, 48, 10, 10);
  e.statusBar = plat::CreateStatusBar(plat::kAnyNumber, kBannerWindow);
  PaintWindowBanner(kBannerWindow);
  // The numbers are copied first because the release sets the entry's fields back, and the gadgets
  // could not be looked up through it afterwards.
  const int canvas = e.bannerCanvas;
  const int content = e.contentGadget;
  const int bar = e.statusBar;
  ReleaseWindowBanner(kBannerWindow);
  EXPECT_FALSE(plat::IsGadget(canvas));
  // The content gadget and the status bar were made by the caller, yet they are freed too:
  // whatever is put into the entry belongs to the banner from then on.
  EXPECT_FALSE(plat::IsGadget(content));
  EXPECT_FALSE(plat::IsStatusBar(bar));
  EXPECT_EQ(e.icon, 0);
  EXPECT_EQ(e.caption, "");
  EXPECT_EQ(e.bannerCanvas, 0);
  EXPECT_EQ(e.paintedWidth, 0);
}

TEST_F(KitTest, BannerCanvasFreedElsewhereIsMadeAgain) {
  OpenBannerWindow();
  WindowBannerEntry& e = WindowBannerTable[kBannerWindow];
  e.icon = ids::kImageOk;
  e.caption = "Reports";
  PaintWindowBanner(kBannerWindow);
  // The entry still holds the old canvas number, and icon, caption and size are unchanged. The
  // repaint therefore has to look at the gadget itself, not only compare what was painted.
  plat::FreeGadget(e.bannerCanvas);
  PaintWindowBanner(kBannerWindow);
  EXPECT_TRUE(plat::IsGadget(e.bannerCanvas));
  EXPECT_EQ(plat::GadgetWindow(e.bannerCanvas), kBannerWindow);
}

// A banner drawn on its own thread while its window is built is the banner
// drawn in place, pixel for pixel, with the same colour; a repaint or a
// release of the window before the drawing is finished finishes it first.
TEST_F(KitTest, BannerDrawnBesideTheBuildingIsTheOneDrawnInPlace) {
  constexpr int kBeside = kBannerWindow + 1;
  OpenBannerWindow(400, 200);
  ASSERT_EQ(plat::OpenWindow(kBeside, 0, 0, 400, 200, "Veltrano", plat::WindowFlag::kHidden), kBeside);
  for (int window : {kBannerWindow, kBeside}) {
    WindowBannerTable[window].icon = ids::kImageOk;
    WindowBannerTable[window].caption = "Teacher login";
  }
  PaintWindowBanner(kBannerWindow);
  // Only the layout is certain to be done when this returns; the canvas pixels may be read after
  // FinishWindowBanner.
  StartWindowBanner(kBeside);
  EXPECT_EQ(plat::GadgetWidth(WindowBannerTable[kBeside].bannerCanvas), 400);  // laid out at once
  FinishWindowBanner(kBeside);
  const WindowBannerEntry& inPlace = WindowBannerTable[kBannerWindow];
  // A reference into the table, so the checks further down see the entry as each later call leaves
  // it.
  const WindowBannerEntry& beside = WindowBannerTable[kBeside];
  EXPECT_EQ(beside.bannerColour, inPlace.bannerColour);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 400; ++x)
      ASSERT_EQ(CanvasPixel(beside.bannerCanvas, x, y), CanvasPixel(inPlace.bannerCanvas, x, y)) << x << "," << y;

  WindowBannerTable[kBeside].caption = "Forms";
  StartWindowBanner(kBeside);
  // The caption changes while the drawing of "Forms" may still be running, so the repaint has to
  // wait for that drawing before it compares and draws.
  WindowBannerTable[kBeside].caption = "[Forms]";
  PaintWindowBanner(kBeside);  // finishes "Forms", then draws "[Forms]"
  EXPECT_EQ(beside.paintedCaption, "[Forms]");
  FinishWindowBanner(kBeside);  // nothing left to finish
  // The mark is made after the work is finished; its survival shows that a further finish neither
  // draws again nor fails.
  MarkCanvas(beside.bannerCanvas);
  FinishWindowBanner(kBeside);
  EXPECT_EQ(CanvasPixel(beside.bannerCanvas, 200, 10), plat::RGB(1, 2, 3));

  WindowBannerTable[kBeside].caption = "Subjects";
  StartWindowBanner(kBeside);
  const int canvas = beside.bannerCanvas;
  // Releases with the drawing possibly unfinished. It has to end before the canvas is freed, and
  // the finish that follows finds nothing to do.
  ReleaseWindowBanner(kBeside);
  EXPECT_FALSE(plat::IsGadget(canvas));
  FinishWindowBanner(kBeside);
}
