/*
 * Checks the pictures the kit makes for icons, list rows, colour swatches and image buttons,
 * mostly by reading their pixels back. Tests of the drawing alone paint on a bare transparent
 * image, while those that need gadgets first open a hidden window and then ask the gadget for its
 * face images. Small helpers measure where a face is painted, how strongly and in what colour. The
 * last test makes the same buttons with their faces drawn in place and drawn beside, and expects
 * equal pixels.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit_fixture.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"

using namespace core;
using kit_test::Rgb;

namespace {

constexpr int kButtonsWindow = 22;

// Gadgets need a window to be made in, so each test that creates one calls this first.
void OpenWindow() { plat::OpenWindow(kButtonsWindow, 0, 0, 400, 300, "Veltrano", plat::WindowFlag::kHidden); }

// The bounding box of the pixels of a face that are not transparent.
struct Extent {
  // The start values lie outside any face used here, so the first painted pixel replaces all four.
  // With nothing painted, left stays greater than right, and the checks on position fail.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
// Looks at the columns x0 to x1, both included, over the full height; x1 must be below the image's
// width.
Extent OpaqueExtent(int image, int x0, int x1) {
  Extent e;
  for (int y = 0; y < plat::ImageHeight(image); ++y)
    for (int x = x0; x <= x1; ++x)
      if (plat::Alpha(plat::ImagePixel(image, x, y)) != 0) {
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
      }
  return e;
}

// Smoothed edges are fainter than the paint itself, so the highest alpha in the columns tells how
// strongly something was drawn. It is 0 where nothing was.
int MaxAlpha(int image, int x0, int x1) {
  int a = 0;
  for (int y = 0; y < plat::ImageHeight(image); ++y)
    for (int x = x0; x <= x1; ++x) a = std::max(a, plat::Alpha(plat::ImagePixel(image, x, y)));
  return a;
}

// The test is a plain function pointer, so a lambda passed here cannot capture anything.
bool HasPixel(int image, bool (*test)(plat::Colour)) {
  for (int y = 0; y < plat::ImageHeight(image); ++y)
    for (int x = 0; x < plat::ImageWidth(image); ++x)
      if (test(plat::ImagePixel(image, x, y))) return true;
  return false;
}

// Starts fully transparent, because the helpers above take every pixel with an alpha other than 0
// as painted.
int Face(int w, int h) { return plat::CreateImage(plat::kNewImage, w, h, 32, plat::kTransparent); }

}  // namespace

TEST_F(KitTest, OverlayIsCutInThroughItsMask) {
  const int picture = CopyIconWithOverlay(ids::kIconWarning);
  ASSERT_NE(picture, plat::kNoImage);
  EXPECT_EQ(Rgb(plat::ImagePixel(picture, 2, 2)), kit_test::kCommentColour);     // base outside the mask
  EXPECT_EQ(Rgb(plat::ImagePixel(picture, 28, 28)), kit_test::kWarningOverlay);  // overlay inside it
  // Each call makes a new picture that belongs to the caller, unlike the shared small icons of the
  // next test.
  plat::FreeImage(picture);

  const int plain = CopyIconWithOverlay(ids::kImageComment, false);
  // The same spot that showed the overlay's colour above has the base colour here, so that colour
  // did come from the overlay.
  EXPECT_EQ(Rgb(plat::ImagePixel(plain, 28, 28)), kit_test::kCommentColour);
  plat::FreeImage(plain);
  EXPECT_EQ(CopyIconWithOverlay(250 + ids::kOverlayStep), plat::kNoImage);  // no base image
}

TEST_F(KitTest, SmallIconCopiesAreMadeOnceAndOnlyForExistingIcons) {
  EXPECT_EQ(GetSmallIconHandle(0), plat::kNoImage);
  EXPECT_EQ(GetSmallIconHandle(250), plat::kNoImage);
  // A request for a missing icon leaves its table place at 0, so no failed result is kept as if it
  // were an image.
  EXPECT_EQ(SmallIconTable[250], 0);
  const int small = GetSmallIconHandle(ids::kImageOk);
  ASSERT_NE(small, plat::kNoImage);
  EXPECT_EQ(plat::ImageWidth(small), 16);
  EXPECT_EQ(plat::ImageHeight(small), 16);
  EXPECT_EQ(SmallIconTable[ids::kImageOk], small);
  // Every caller gets the one image held in SmallIconTable, so a caller that freed it would leave
  // a dead number for the others.
  EXPECT_EQ(GetSmallIconHandle(ids::kImageOk), small);
}

TEST_F(KitTest, ListItemsGetIconDataAndColour) {
  OpenWindow();
  const int list = plat::ListIconGadget(plat::kAnyNumber, 0, 0, 300, 200, "Name", 200);
  AddColouredListItem(list, 41, "Ann", ids::kImageOk, 0, 0);
  // Icon 250 does not exist, yet the row must still be added, with its data and colour.
  AddColouredListItem(list, 42, "Ben", 250, 0, plat::RgbColour(160, 0, 0));
  // Goes in at position 0 and moves Ann to row 1 and Ben to row 2, which is why the data 41 and 42
  // are looked for there.
  AddListItemWithIcon(list, 0, "First", ids::kImageOk, 0);
  ASSERT_EQ(plat::CountGadgetItems(list), 3);
  EXPECT_EQ(plat::GetGadgetItemText(list, 0), "First");
  EXPECT_EQ(plat::GetGadgetItemData(list, 1), 41);
  EXPECT_EQ(plat::GetGadgetItemData(list, 2), 42);
  EXPECT_EQ(plat::GetGadgetItemColour(list, 2, plat::ColourKind::kFront), plat::RgbColour(160, 0, 0));
  EXPECT_EQ(plat::GetGadgetItemColour(list, 1, plat::ColourKind::kFront),
            plat::GetGadgetItemColour(list, 0, plat::ColourKind::kFront));  // the list's own colour
}

TEST_F(KitTest, ColourSwatchShowsAndKeepsItsColour) {
  OpenWindow();
  const int canvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, 80, 20);
  const int colour = plat::RgbColour(10, 200, 30);
  PaintColourSwatch(canvas, colour);
  EXPECT_EQ(plat::GetGadgetData(canvas), colour);
  ASSERT_TRUE(plat::StartDrawing(plat::CanvasOutput(canvas)));
  EXPECT_EQ(Rgb(plat::Point(20, 10)), static_cast<plat::Colour>(colour));  // the colour box
  EXPECT_EQ(Rgb(plat::Point(0, 0)), plat::RGB(0x40, 0x40, 0x40));          // dark frame
  EXPECT_EQ(Rgb(plat::Point(1, 5)), plat::RGB(255, 255, 255));             // white inner frame
  EXPECT_EQ(Rgb(plat::Point(70, 10)), kit_test::kIconColour);              // the "colour" icon square
  plat::StopDrawing();
}

TEST_F(KitTest, ButtonIconIsChosenByTheWholeCaption) {
  struct Case {
    const char* caption;
    int image;
  };
  // Upper and lower case make no difference, but a trailing space or further letters do: "Ok " and
  // "Okay" give 0, meaning no icon.
  for (const Case& c : {Case{"OK", ids::kImageOk}, Case{"Ok", ids::kImageOk}, Case{"ok", ids::kImageOk},
                        Case{"Next", ids::kImageOk}, Case{"Skip", ids::kImageCancel}, Case{"Retry", ids::kImageRefresh},
                        Case{"Tidy", ids::kImageTidy}, Case{"Back", ids::kImageLeft}, Case{"Ok ", 0}, Case{"Okay", 0},
                        Case{"Save As...", 0}, Case{"[Students]", 0}})
    EXPECT_EQ(IconForCaption(c.caption), c.image) << c.caption;
}

TEST_F(KitTest, ImageButtonFacesFollowTheLayout) {
  // An icon alone, 25 high: 17 x 17 at (4, 4).
  int face = Face(90, 25);
  DrawButtonCaptionImage(face, "", ids::kImageOk, 0, true, false);
  Extent e = OpaqueExtent(face, 0, 89);
  EXPECT_EQ(e.left, 4);
  EXPECT_EQ(e.top, 4);
  // Both edges are inclusive: 4 + 17 - 1 = 20. The 17 is the height of 25 less 4 above and 4
  // below.
  EXPECT_EQ(e.right, 20);
  EXPECT_EQ(e.bottom, 20);
  EXPECT_EQ(MaxAlpha(face, 0, 89), 255);
  plat::FreeImage(face);

  // 62 high or more: the icon is 54 x 54.
  face = Face(200, 70);
  DrawButtonCaptionImage(face, "", ids::kImageOk, 0, true, false);
  e = OpaqueExtent(face, 0, 199);
  // A height of 70 less the same margins would give 62, so this shows that the size stops growing
  // at 54.
  EXPECT_EQ(e.right - e.left + 1, 54);
  EXPECT_EQ(e.bottom - e.top + 1, 54);
  plat::FreeImage(face);

  // Two lines without an icon: each centred on its own.
  face = Face(200, 60);
  DrawButtonCaptionImage(face, "Long first line\rX", 0, 0, true, false);
  // This takes in both lines, but the longer first one sets its left and right edges.
  e = OpaqueExtent(face, 0, 199);
  EXPECT_NEAR((e.left + e.right) / 2.0, 100, 3);
  Extent lower;
  // Rows 31 to 59 hold only the second line. OpaqueExtent can limit columns but not rows, hence
  // the loop written out here.
  for (int y = 31; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (plat::Alpha(plat::ImagePixel(face, x, y)) != 0) {
        lower.left = std::min(lower.left, x);
        lower.right = std::max(lower.right, x);
      }
  EXPECT_NEAR((lower.left + lower.right) / 2.0, 100, 3);
  // The lower line must be the narrower one; otherwise its centre would say nothing about it being
  // centred on its own.
  EXPECT_LT(lower.right - lower.left, e.right - e.left);
  plat::FreeImage(face);
}

TEST_F(KitTest, ToggleButtonHasAFainterReleasedFaceAndARedPressedFace) {
  OpenWindow();
  const int button = CreateImageButton(plat::kAnyNumber, 0, 0, 120, 25, "Help", kToggleButton);
  ASSERT_GE(button, 0);
  EXPECT_EQ(plat::GadgetType(button), plat::GadgetKind::kButtonImage);
  const int released = plat::GetGadgetAttribute(button, plat::GadgetAttribute::kFaceImage);
  const int pressed = plat::GetGadgetAttribute(button, plat::GadgetAttribute::kPressedImage);
  ASSERT_TRUE(plat::IsImage(released));
  ASSERT_TRUE(plat::IsImage(pressed));
  // The icon lies left of the caption: icon 180 against 255, text 130 against 150.
  const int iconRight = 40;
  EXPECT_NEAR(MaxAlpha(released, 0, iconRight), 180, 1);
  EXPECT_EQ(MaxAlpha(pressed, 0, iconRight), 255);
  // Starts 8 columns further right to keep clear of the icon's edge. Thin smoothed strokes may not
  // reach the full strength of the text, so the limit of 130 is checked from above here and from
  // below for the pressed face.
  EXPECT_LE(MaxAlpha(released, iconRight + 8, 119), 130);
  EXPECT_GT(MaxAlpha(pressed, iconRight + 8, 119), 130);
  EXPECT_TRUE(HasPixel(pressed, [](plat::Colour c) {
    return plat::Alpha(c) > 0 && plat::Red(c) > 100 && plat::Green(c) < 40 && plat::Blue(c) < 40;
  })) << "pressed caption in dark red";
  EXPECT_FALSE(HasPixel(released, [](plat::Colour c) { return plat::Alpha(c) > 0 && plat::Red(c) > 100 && plat::Green(c) < 40; }));

  EXPECT_TRUE(plat::test::ClickGadget(button));
  // The click must leave the button pressed in, which sets a toggle apart from a push button.
  EXPECT_EQ(plat::GetGadgetState(button), 1);
}

TEST_F(KitTest, ImageButtonUsesAGivenIconAndFallsBackToText) {
  OpenWindow();
  const int face = Face(90, 25);
  DrawButtonCaptionImage(face, "", ids::kImageComment, 0, true, false);
  // The middle of the icon: it starts at 4 and is 17 wide, so 4 + 8 = 12 both ways.
  EXPECT_EQ(Rgb(plat::ImagePixel(face, 12, 12)), kit_test::kCommentColour);
  plat::FreeImage(face);

  const int button = CreateImageButton(plat::kAnyNumber, 0, 0, 90, 25, "Ok", kPushButton, ids::kImageComment);
  const int shown = plat::GetGadgetAttribute(button, plat::GadgetAttribute::kFaceImage);
  const Extent icon = OpaqueExtent(shown, 0, 40);  // icon and caption centred together
  // With a caption beside it the icon no longer starts at column 4, so its middle is counted from
  // the left edge found above.
  EXPECT_EQ(Rgb(plat::ImagePixel(shown, icon.left + 8, 12)), kit_test::kCommentColour)
      << "the icon given beats the caption's";

  // No face picture can be made at this size: a plain text button instead.
  const int plain = CreateImageButton(plat::kAnyNumber, 0, 30, 0, 25, "Cancel");
  EXPECT_EQ(plat::GadgetType(plain), plat::GadgetKind::kButton);
  EXPECT_EQ(plat::GetGadgetText(plain), "Cancel");
}

TEST_F(KitTest, ImageButtonMadeAgainFreesItsOldFaces) {
  OpenWindow();
  const int button = CreateImageButton(plat::kAnyNumber, 0, 0, 90, 25, "Ok", kToggleButton);
  // Both numbers are taken before the button is made again, as the gadget afterwards gives only
  // its new faces. The new ones must also have other numbers, or the old would still count as
  // images.
  const int face = plat::GetGadgetAttribute(button, plat::GadgetAttribute::kFaceImage);
  const int pressed = plat::GetGadgetAttribute(button, plat::GadgetAttribute::kPressedImage);
  CreateImageButton(button, 0, 0, 90, 25, "Ok");
  EXPECT_FALSE(plat::IsImage(face));
  EXPECT_FALSE(plat::IsImage(pressed));
  EXPECT_TRUE(plat::IsImage(plat::GetGadgetAttribute(button, plat::GadgetAttribute::kFaceImage)));
}

// Buttons made while their faces are drawn beside show, once finished, the
// faces drawn in place, pixel for pixel; a button made again meanwhile shows
// its second faces.
TEST_F(KitTest, FacesDrawnBesideAreTheFacesDrawnInPlace) {
  OpenWindow();
  // Joins the pixels of the released and pressed faces in a fixed order and skips a face the
  // button does not have, so a missing face shows up as a shorter list.
  auto faces = [](int button) {
    std::vector<plat::Colour> pixels;
    for (auto kind : {plat::GadgetAttribute::kFaceImage, plat::GadgetAttribute::kPressedImage}) {
      const int image = plat::GetGadgetAttribute(button, kind);
      if (!plat::IsImage(image)) continue;
      for (int y = 0; y < plat::ImageHeight(image); ++y)
        for (int x = 0; x < plat::ImageWidth(image); ++x) pixels.push_back(plat::ImagePixel(image, x, y));
    }
    return pixels;
  };
  // The models must be made before StartButtonFacesBeside, or their faces would not be drawn in
  // place.
  const int push = CreateImageButton(plat::kAnyNumber, 0, 0, 120, 25, "Help");
  const int toggle = CreateImageButton(plat::kAnyNumber, 0, 30, 120, 25, "Options", kToggleButton);
  const int remade = CreateImageButton(plat::kAnyNumber, 0, 60, 90, 25, "Cancel");

  StartButtonFacesBeside();
  const int pushBeside = CreateImageButton(plat::kAnyNumber, 130, 0, 120, 25, "Help");
  const int toggleBeside = CreateImageButton(plat::kAnyNumber, 130, 30, 120, 25, "Options", kToggleButton);
  const int remadeBeside = CreateImageButton(plat::kAnyNumber, 130, 60, 90, 25, "Ok");
  // Made again before the first drawing is collected: the faces for "Ok" must not end up on the
  // button that now says "Cancel".
  CreateImageButton(remadeBeside, 130, 60, 90, 25, "Cancel");
  // The faces may be read only after this call, which waits for the drawing and hands it to the
  // buttons.
  FinishButtonFacesBeside();

  EXPECT_EQ(faces(pushBeside), faces(push));
  EXPECT_EQ(faces(toggleBeside), faces(toggle));
  EXPECT_EQ(faces(remadeBeside), faces(remade));
  // Two empty lists would also be equal, so this makes sure that both faces were there: 2 x 120 x
  // 25 = 6000 pixels.
  EXPECT_EQ(faces(toggleBeside).size(), 2u * 120 * 25);
  // The buttons show them.
  auto shown = [](int button) {
    // The gadget's number in the name keeps the two pictures being compared from overwriting each
    // other.
    const std::string file = ::testing::TempDir() + "/face-" + std::to_string(button) + ".png";
    EXPECT_TRUE(plat::test::RenderGadgetToPng(button, file));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(shown(pushBeside), shown(push));
  EXPECT_EQ(shown(remadeBeside), shown(remade));
  EXPECT_TRUE(plat::test::ClickGadget(toggleBeside));
  EXPECT_EQ(plat::GetGadgetState(toggleBeside), 1);

  FinishButtonFacesBeside();  // nothing left: nothing changes
  EXPECT_EQ(faces(pushBeside), faces(push));
}
