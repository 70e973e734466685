/*
 * Makes pictures from the loaded icons. Lookups of base, mask and overlay go through IconImage,
 * and changes are made to copies, so the loaded icons stay as they are. Small copies are kept in
 * SmallIconTable and shared by the list functions, while pictures from CopyIconWithOverlay belong
 * to the caller.
 */
#include "kit/icon_images.h"

#include <string>

#include "core/ids.h"
#include "core/terminology.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"

namespace core {

std::array<int, kSmallIconCount> SmallIconTable{};

namespace {

constexpr int kBaseMask = 0xFFF;

// A depth 32 copy of an image, so that pixels can be made transparent.
int CopyWithAlpha(int source) {
  // A picture that already has 32 bits is copied as it is; any other depth gets its pixels written
  // into a new 32 bit image, as clearing the alpha byte needs one.
  if (plat::ImageDepth(source) == 32) return plat::CopyImage(source, plat::kNewImage);
  const int copy = plat::CreateImage(plat::kNewImage, plat::ImageWidth(source), plat::ImageHeight(source), 32,
                                     plat::kTransparent);
  if (copy == plat::kNoImage) return copy;
  if (!plat::WriteImagePixels(copy, plat::ReadImagePixels(source))) {
    plat::FreeImage(copy);
    return plat::kNoImage;
  }
  return copy;
}

}  // namespace

int IconImage(int n) {
  if (n < 0 || n > kBaseMask) return plat::kNoImage;
  return plat::IsImage(n) ? n : plat::kNoImage;
}

int CopyIconWithOverlay(int value, bool useOverlay) {
  if (!useOverlay) return plat::IsImage(value) ? plat::CopyImage(value, plat::kNewImage) : plat::kNoImage;
  const int base = IconImage(value & kBaseMask);
  if (base == plat::kNoImage) return plat::kNoImage;
  // Value 8197 is 5 + 2 x 4096: the base is image 5 and k is 2, so the mask is image 3 and the
  // overlay image 4.
  const int k = value / ids::kOverlayStep;
  if (k == 0) return plat::CopyImage(base, plat::kNewImage);

  const int copy = CopyWithAlpha(base);
  if (copy == plat::kNoImage) return copy;
  const int w = plat::ImageWidth(copy);
  const int h = plat::ImageHeight(copy);
  // The mask cuts the overlay's place out of the base picture; a mask of
  // another size is laid over the whole picture.
  if (const int mask = IconImage(2 * k - 1); mask != plat::kNoImage) {
    const int mw = plat::ImageWidth(mask);
    const int mh = plat::ImageHeight(mask);
    plat::PixelBuffer pixels = plat::ImagePixels(copy);
    // Each pixel of the copy looks up the mask pixel at the same relative place. With a mask 16
    // wide on a picture 48 wide, x = 30 reads mask column 30 x 16 / 48 = 10.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (plat::Alpha(plat::ImagePixel(mask, x * mw / w, y * mh / h)) != 0) {
          // Rows are pitch bytes apart, which need not be 4 x w.
          std::uint8_t* p = pixels.data + y * pixels.pitch + 4 * x;
          p[0] = p[1] = p[2] = p[3] = 0;
        }
  }
  if (const int overlay = IconImage(2 * k); overlay != plat::kNoImage) {
    if (plat::StartDrawing(plat::ImageOutput(copy))) {
      plat::DrawImage(overlay, 0, 0, w, h);
      plat::StopDrawing();
    }
  }
  return copy;
}

int GetSmallIconHandle(int n) {
  if (n < 1 || n >= kSmallIconCount) return plat::kNoImage;
  // A kept copy is checked again before use, so one that has been freed is made anew. Callers
  // share the handle and must not free it.
  if (SmallIconTable[n] != 0 && plat::IsImage(SmallIconTable[n])) return SmallIconTable[n];
  SmallIconTable[n] = 0;
  const int icon = IconImage(n);
  if (icon == plat::kNoImage) return plat::kNoImage;
  const int copy = plat::CopyImage(icon, plat::kNewImage);
  if (copy == plat::kNoImage) return plat::kNoImage;
  if (!plat::ResizeImage(copy, 16, 16)) {
    plat::FreeImage(copy);
    return plat::kNoImage;
  }
  SmallIconTable[n] = copy;
  return copy;
}

void AddListItemWithIcon(int gadget, int position, std::string_view text, int image, int flags) {
  plat::AddGadgetItem(gadget, position, ApplyTerminology(text), GetSmallIconHandle(image), flags);
}

void AddColouredListItem(int gadget, std::int64_t itemData, std::string_view text, int image, int flags,
                         int frontColour) {
  // The count before adding is the position of the new item, which the data value and colour then
  // use.
  const int item = plat::CountGadgetItems(gadget);
  AddListItemWithIcon(gadget, item, text, image, flags);
  plat::SetGadgetItemData(gadget, item, itemData);
  // Colour 0 means "leave the list's own colour", so black cannot be asked for through this
  // argument.
  if (frontColour != 0) plat::SetGadgetItemColour(gadget, item, plat::ColourKind::kFront, frontColour);
}

// On a canvas 100 x 20 the colour fills the left 80 pixels and the icon the 20 x 20 square from x
// = 80. Both parts then get a dark frame with a white one just inside it.
void PaintColourSwatch(int canvas, int colour) {
  if (!plat::IsGadget(canvas) || !plat::StartDrawing(plat::CanvasOutput(canvas))) return;
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  const plat::Colour dark = plat::RGB(0x40, 0x40, 0x40);
  plat::SetDrawMode(plat::kDrawDefault);
  plat::Box(0, 0, w - h, h, static_cast<plat::Colour>(colour) & 0xFFFFFFu);
  if (const int icon = IconImage(ids::kImageColour); icon != plat::kNoImage) plat::DrawImage(icon, w - h, 0, h, h);
  plat::SetDrawMode(plat::kDrawOutlined);
  plat::Box(0, 0, w, h, dark);
  plat::Box(w - h, 0, h, h, dark);
  plat::Box(w - h + 1, 1, h - 2, h - 2, plat::kWhite);
  plat::Box(1, 1, w - h - 1, h - 2, plat::kWhite);
  plat::StopDrawing();
  plat::SetGadgetData(canvas, colour);
}

}  // namespace core
