/*
 * Lays out and paints the caption strip of a window from its entry in WindowBannerTable, which is
 * indexed by window number. Callers fill the entry and call PaintWindowBanner, which fits the bars
 * and the content to the window's size, samples a colour from the icon and creates the canvas when
 * there is none. It draws only when size, caption or icon differ from what the entry says was
 * painted last, or when repaint is set. ReleaseWindowBanner frees the parts and resets the entry.
 */
#include "core/window_banner.h"

#include <algorithm>

#include "core/icon_images.h"
#include "core/ids.h"
#include "core/scoped_image.h"
#include "core/terminology.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/status_bar.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

std::array<WindowBannerEntry, kWindowBannerCount> WindowBannerTable{};

namespace {

constexpr int kSampleRun = 10;  // pixels of one colour to the left of a counted pixel
constexpr int kBannerMargin = 4;

// The composed picture of an icon value: the student assessment window keeps
// a picture made at run time in its entry, every other window an icon value.
int ComposeIcon(int window, int value) {
  if (value == 0) return plat::kNoImage;
  if (window == ids::kStudentAssessmentWindow) return CopyIconWithOverlay(value, false);
  return CopyIconWithOverlay(value, true);
}

// The alpha byte is dropped, so that pixels compare by their visible colour alone.
std::int32_t RgbOf(plat::Colour c) { return static_cast<std::int32_t>(c & 0xFFFFFFu); }

void DrawBanner(const WindowBannerEntry& e, int w, int bh, int composed, int composedRight) {
  // With a banner 48 pixels high the icon square is 40 pixels wide; a very low banner still gets a
  // side of 1.
  const int side = std::max(bh - 2 * kBannerMargin, 1);
  ScopedImage shade(plat::CopyImage(IconImage(ids::kImageShaded), plat::kNewImage));
  if (shade && !plat::ResizeImage(shade.get(), side, side)) shade.reset();

  if (!plat::StartDrawing(plat::CanvasOutput(e.bannerCanvas))) return;
  plat::SetDrawMode(plat::kDrawDefault);
  plat::LinearGradient gradient{0, 0, static_cast<double>(w), 0,
                                {{0, plat::kBlack},
                                 {1, plat::WithAlpha(static_cast<plat::Colour>(e.bannerColour), 255)}}};
  plat::GradientBox(0, 0, w, bh, gradient);

  // A composed picture comes before the plain icon, and the shade is laid over the plain icon
  // only.
  if (composed != plat::kNoImage) {
    plat::ResizeImage(composed, side, side);
    plat::DrawImage(composed, kBannerMargin, kBannerMargin);
  } else if (const int icon = IconImage(e.icon); icon != plat::kNoImage) {
    plat::DrawImage(icon, kBannerMargin, kBannerMargin, side, side);
    if (shade) plat::DrawImage(shade.get(), kBannerMargin, kBannerMargin);
  }

  plat::DrawingFont(ids::kFontBannerCaption);
  plat::SetDrawMode(plat::kDrawTransparent);
  const int h = plat::TextHeight("|");
  // The icon square ends at bh - 4, so a caption starting at bh + 4 clears it. The height of "|"
  // centres each caption alike, whatever letters it has.
  plat::DrawText(bh + kBannerMargin, (bh - h) / 2, ApplyTerminology(e.caption), plat::kWhite);

  if (composedRight != plat::kNoImage) {
    plat::ResizeImage(composedRight, side, side);
    plat::DrawImage(composedRight, w - plat::ImageWidth(composedRight) - kBannerMargin, kBannerMargin);
  } else if (const int right = IconImage(e.rightImage); e.rightImage != 0 && right != plat::kNoImage) {
    plat::DrawImage(right, w - side - kBannerMargin, kBannerMargin, side, side);
  }
  plat::StopDrawing();
}

}  // namespace

// Columns are searched from the right edge, each from the bottom up. A colour wins at its twelfth
// counted pixel: the first sets the count to 0 and the count must pass 10. A neutral pixel or
// another counted colour starts the count again, while a coloured pixel with too short a run
// leaves it alone. When no colour wins, the first coloured pixel found is the result.
std::int32_t SampleBannerColour(int picture) {
  std::int32_t banner = kGreyBannerColour;
  if (!plat::IsImage(picture)) return banner;
  const int w = plat::ImageWidth(picture);
  const int h = plat::ImageHeight(picture);
  std::int32_t runColour = kGreyBannerColour;
  int runCount = 0;
  // Stopping at column 10 keeps x - i from falling below 0 in the run test.
  for (int x = w - 1; x >= kSampleRun; --x) {
    for (int y = h - 1; y >= 0; --y) {
      const std::int32_t colour = RgbOf(plat::ImagePixel(picture, x, y));
      const int r = plat::Red(colour);
      if (r == plat::Green(colour) || r == plat::Blue(colour)) {
        runCount = 0;
        continue;
      }
      if (banner == kGreyBannerColour) banner = colour;
      bool counted = true;
      for (int i = 1; i <= kSampleRun && counted; ++i)
        counted = RgbOf(plat::ImagePixel(picture, x - i, y)) == colour;
      if (!counted) continue;
      if (colour != runColour) {
        runColour = colour;
        runCount = 0;
      } else if (++runCount > kSampleRun) {
        return runColour;
      }
    }
  }
  return banner;
}

void PaintWindowBanner(int window) {
  if (window < 0 || window >= kWindowBannerCount) return;
  WindowBannerEntry& e = WindowBannerTable[window];
  if (e.icon == 0) return;

  const int w = plat::WindowWidth(window);
  int h = plat::WindowHeight(window);
  // The bars come off the height from the bottom up: a window of 600 with a status bar of 20 and a
  // button bar of 40 puts the button bar at 540, which is also where the content ends.
  if (e.statusBar != 0 && plat::IsStatusBar(e.statusBar)) h -= plat::StatusBarHeight(e.statusBar);
  if (e.buttonBar != 0 && plat::IsGadget(e.buttonBar)) {
    h = std::max(h - plat::GadgetHeight(e.buttonBar), 0);
    plat::ResizeGadget(e.buttonBar, plat::kLeaveUnchanged, h, w, plat::kLeaveUnchanged);
  }

  ScopedImage composed(ComposeIcon(window, e.icon));
  ScopedImage composedRight(ComposeIcon(window, e.rightImage));

  // This must run before paintedIcon is brought up to date further down, or a new icon would keep
  // the old colour.
  if (e.icon != e.paintedIcon) {
    int sample = composed.get();
    if (window != ids::kStudentAssessmentWindow) {
      if (!composed) sample = IconImage(e.icon & 0xFFF);
      if ((e.icon >> 12) != 0) sample = IconImage(e.icon >> 11);
    }
    e.bannerColour = SampleBannerColour(sample);
  }

  const int bh = e.bannerHeight != 0 ? e.bannerHeight : kDefaultBannerHeight;
  if (e.contentGadget != 0 && plat::IsGadget(e.contentGadget))
    plat::ResizeGadget(e.contentGadget, plat::kLeaveUnchanged, plat::kLeaveUnchanged, w, std::max(h - bh, 0));

  // The canvas may have gone in the meantime; forgetting its number lets a new one be made below.
  if (e.bannerCanvas != 0 && !plat::IsGadget(e.bannerCanvas)) e.bannerCanvas = 0;
  if (e.bannerCanvas == 0) {
    plat::GadgetListScope keep;
    plat::UseGadgetList(window);
    e.bannerCanvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, w, bh, plat::GadgetFlag::kKeyboard);
    if (e.bannerCanvas < 0) {
      // Back to 0, so that the next call tries again.
      e.bannerCanvas = 0;
      return;
    }
    e.paintedWidth = w;
    e.paintedBannerHeight = bh;
    e.repaint = 1;
  }
  if (w != e.paintedWidth || bh != e.paintedBannerHeight) {
    plat::ResizeGadget(e.bannerCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, w, bh);
    e.paintedWidth = w;
    e.paintedBannerHeight = bh;
    e.repaint = 1;
  }
  if (e.caption != e.paintedCaption || e.icon != e.paintedIcon) {
    e.paintedCaption = e.caption;
    e.paintedIcon = e.icon;
    e.repaint = 1;
  }
  if (e.repaint != 0) {
    DrawBanner(e, w, bh, composed.get(), composedRight.get());
    e.repaint = 0;
  }
}

void ReleaseWindowBanner(int window) {
  if (window < 0 || window >= kWindowBannerCount) return;
  WindowBannerEntry& e = WindowBannerTable[window];
  if (e.statusBar != 0 && plat::IsStatusBar(e.statusBar)) plat::FreeStatusBar(e.statusBar);
  for (int gadget : {e.buttonBar, e.contentGadget, e.bannerCanvas})
    if (gadget != 0 && plat::IsGadget(gadget)) plat::FreeGadget(gadget);
  // Clearing the numbers keeps a second call from freeing objects that have since been given the
  // same numbers.
  e = WindowBannerEntry{};
}

}  // namespace core
