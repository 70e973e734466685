/*
 * Keeps one entry per window and, from it, lays out the window's banner, button bar and content
 * gadget and draws the banner. A layout step compares the entry with what was last painted and
 * hands on a copy of the drawing data only when something has to be drawn. That copy is drawn
 * either straight onto the canvas or, between StartWindowBanner and FinishWindowBanner, into an
 * image on a second thread. Gadgets and the table are touched on the window thread alone; the
 * second thread leaves its picture and colour in one shared record, which is read after the thread
 * has ended.
 */
#include "kit/window_banner.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/ids.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/scoped_image.h"
#include "platform/beside_thread.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/status_bar.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

// Indexed by window number. A fresh entry has icon 0, so painting does nothing until a builder
// sets an icon.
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

// Drops the top byte, so that pixels are compared by colour without their alpha.
std::int32_t RgbOf(plat::Colour c) { return static_cast<std::int32_t>(c & 0xFFFFFFu); }

// What drawing a banner needs, copied from its entry (a banner may be drawn
// on another thread while its window is built).
struct BannerDrawing {
  int window = 0;
  std::int32_t icon = 0;
  std::int32_t rightImage = 0;
  std::string caption;
  int width = 0;
  int height = 0;
  bool sampleColour = false;  // the icon changed: its colour is found again
  std::int32_t colour = kGreyBannerColour;
};

// Composes the icons, finds the banner's colour when asked, and draws the
// banner on `output`. Returns the colour drawn with.
std::int32_t DrawBanner(const BannerDrawing& d, plat::DrawTarget output) {
  // Composed pictures belong to this call and are freed on every return; those from IconImage are
  // not freed here.
  ScopedImage composed(ComposeIcon(d.window, d.icon));
  ScopedImage composedRight(ComposeIcon(d.window, d.rightImage));
  std::int32_t colour = d.colour;
  // Runs before the composed icon is shrunk below, so the colour comes from the picture at full
  // size. With an unchanged icon the stored colour is used again and the pixel scan is saved.
  if (d.sampleColour) {
    int sample = composed.get();
    if (d.window != ids::kStudentAssessmentWindow) {
      if (!composed) sample = IconImage(d.icon & 0xFFF);
      if ((d.icon >> 12) != 0) sample = IconImage(d.icon >> 11);
    }
    colour = SampleBannerColour(sample);
  }

  const int w = d.width;
  const int bh = d.height;
  // A banner of 48 gives icons of 40 x 40. The lower limit of 1 keeps the size positive for
  // banners of 8 pixels or less.
  const int side = std::max(bh - 2 * kBannerMargin, 1);
  // Resizing alters the image itself, so a copy is resized and the shared picture keeps its size.
  // If that fails the icon is drawn without shade.
  ScopedImage shade(plat::CopyImage(IconImage(ids::kImageShaded), plat::kNewImage));
  if (shade && !plat::ResizeImage(shade.get(), side, side)) shade.reset();

  if (!plat::StartDrawing(output)) return colour;
  plat::SetDrawMode(plat::kDrawDefault);
  // The sampled colour has a zero top byte, so full alpha is put in to make the gradient's right
  // end opaque.
  plat::LinearGradient gradient{0, 0, static_cast<double>(w), 0,
                                {{0, plat::kBlack},
                                 {1, plat::WithAlpha(static_cast<plat::Colour>(colour), 255)}}};
  plat::GradientBox(0, 0, w, bh, gradient);

  if (composed) {
    plat::ResizeImage(composed.get(), side, side);
    plat::DrawImage(composed.get(), kBannerMargin, kBannerMargin);
  } else if (const int icon = IconImage(d.icon); icon != plat::kNoImage) {
    plat::DrawImage(icon, kBannerMargin, kBannerMargin, side, side);
    if (shade) plat::DrawImage(shade.get(), kBannerMargin, kBannerMargin);
  }

  plat::DrawingFont(ids::kFontBannerCaption);
  plat::SetDrawMode(plat::kDrawTransparent);
  const int h = plat::TextHeight("|");
  // The caption starts one margin right of the square the icon stands in and is centred in height:
  // with a banner of 48 and a text height of 20 it is drawn at 52, 14.
  plat::DrawText(bh + kBannerMargin, (bh - h) / 2, ApplyTerminology(d.caption), plat::kWhite);

  if (composedRight) {
    plat::ResizeImage(composedRight.get(), side, side);
    plat::DrawImage(composedRight.get(), w - plat::ImageWidth(composedRight.get()) - kBannerMargin, kBannerMargin);
  } else if (const int right = IconImage(d.rightImage); d.rightImage != 0 && right != plat::kNoImage) {
    plat::DrawImage(right, w - side - kBannerMargin, kBannerMargin, side, side);
  }
  plat::StopDrawing();
  return colour;
}

// A banner drawn beside its window's building (StartWindowBanner): its
// picture, its colour, and the thread drawing them.
struct BannerBeside {
  int window = -1;
  int canvas = 0;
  std::int32_t colour = kGreyBannerColour;
  int picture = plat::kNoImage;
  plat::BesideThread thread;
};
// While the thread runs, colour and picture belong to it; FinishWindowBanner waits for it before
// reading them. A window of -1 means that no drawing is pending.
BannerBeside gBeside;

// Lays the banner out (the gadgets around it, its canvas); what is to be
// drawn, or nullopt when the banner is drawn already.
std::optional<BannerDrawing> LayOutBanner(int window) {
  if (window < 0 || window >= kWindowBannerCount) return std::nullopt;
  // A pending drawing is finished first, since it would otherwise put an older picture and colour
  // over this paint.
  if (gBeside.window == window) FinishWindowBanner(window);
  WindowBannerEntry& e = WindowBannerTable[window];
  if (e.icon == 0) return std::nullopt;

  const int w = plat::WindowWidth(window);
  // h shrinks to the space above the bars. In a window 300 high with a button bar of 33 and no
  // status bar, the bar goes to y 267 and a content gadget under a banner of 48 gets 219.
  int h = plat::WindowHeight(window);
  if (e.statusBar != 0 && plat::IsStatusBar(e.statusBar)) h -= plat::StatusBarHeight(e.statusBar);
  if (e.buttonBar != 0 && plat::IsGadget(e.buttonBar)) {
    h = std::max(h - plat::GadgetHeight(e.buttonBar), 0);
    plat::ResizeGadget(e.buttonBar, plat::kLeaveUnchanged, h, w, plat::kLeaveUnchanged);
  }
  // Must be read before paintedIcon is overwritten below, or the new icon's colour would never be
  // sampled.
  const bool iconChanged = e.icon != e.paintedIcon;

  const int bh = e.bannerHeight != 0 ? e.bannerHeight : kDefaultBannerHeight;
  if (e.contentGadget != 0 && plat::IsGadget(e.contentGadget))
    plat::ResizeGadget(e.contentGadget, plat::kLeaveUnchanged, plat::kLeaveUnchanged, w, std::max(h - bh, 0));

  // Forgets a canvas that no longer exists, so that a new one is made.
  if (e.bannerCanvas != 0 && !plat::IsGadget(e.bannerCanvas)) e.bannerCanvas = 0;
  if (e.bannerCanvas == 0) {
    plat::GadgetListScope keep;
    // The canvas has to be created in this window, whichever gadget list the caller has open.
    plat::UseGadgetList(window);
    e.bannerCanvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, w, bh, plat::GadgetFlag::kKeyboard);
    if (e.bannerCanvas < 0) {
      e.bannerCanvas = 0;
      return std::nullopt;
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
  // Size, caption and icon are compared above, but rightImage is not: a change to it alone is
  // drawn only if repaint is set as well.
  if (e.repaint == 0) return std::nullopt;
  e.repaint = 0;
  return BannerDrawing{window, e.icon, e.rightImage, e.caption, w, bh, iconChanged, e.bannerColour};
}

}  // namespace

std::int32_t SampleBannerColour(int picture) {
  std::int32_t banner = kGreyBannerColour;
  if (!plat::IsImage(picture)) return banner;
  const int w = plat::ImageWidth(picture);
  const int h = plat::ImageHeight(picture);
  std::int32_t runColour = kGreyBannerColour;
  int runCount = 0;
  // Stopping at column 10 keeps x - i at 0 or more in the look to the left.
  for (int x = w - 1; x >= kSampleRun; --x) {
    for (int y = h - 1; y >= 0; --y) {
      const std::int32_t colour = RgbOf(plat::ImagePixel(picture, x, y));
      const int r = plat::Red(colour);
      // Red equal to green or to blue counts as colourless and breaks the run; that includes pure
      // yellow as well as greys.
      if (r == plat::Green(colour) || r == plat::Blue(colour)) {
        runCount = 0;
        continue;
      }
      if (banner == kGreyBannerColour) banner = colour;
      bool counted = true;
      for (int i = 1; i <= kSampleRun && counted; ++i)
        counted = RgbOf(plat::ImagePixel(picture, x - i, y)) == colour;
      // A pixel without ten equal neighbours is passed over but does not break the run, which also
      // carries on from one column to the next.
      if (!counted) continue;
      // A new colour starts at 0, so its twelfth pixel raises the count to 11 and ends the scan.
      // After a colourless break the same colour starts at 1 and needs eleven.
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
  const std::optional<BannerDrawing> drawing = LayOutBanner(window);
  if (!drawing) return;
  WindowBannerEntry& e = WindowBannerTable[window];
  e.bannerColour = DrawBanner(*drawing, plat::CanvasOutput(e.bannerCanvas));
}

void StartWindowBanner(int window) {
  // There is one shared record, so a drawing still pending for any window is completed before it
  // is reused.
  if (gBeside.window >= 0) FinishWindowBanner(gBeside.window);
  std::optional<BannerDrawing> drawing = LayOutBanner(window);
  if (!drawing) return;
  WindowBannerEntry& e = WindowBannerTable[window];
  // Filled in before the thread starts, because the thread writes colour and picture into the same
  // record.
  gBeside.window = window;
  gBeside.canvas = e.bannerCanvas;
  gBeside.colour = e.bannerColour;
  gBeside.picture = plat::kNoImage;
  try {
    gBeside.thread = plat::BesideThread([d = std::move(*drawing)] {
      const int picture = plat::CreateImage(plat::kNewImage, d.width, d.height, 24, plat::kBlack);
      if (picture == plat::kNoImage) return;
      gBeside.colour = DrawBanner(d, plat::ImageOutput(picture));
      gBeside.picture = picture;
    });
  } catch (const std::system_error&) {
    gBeside = {};
    e.bannerColour = DrawBanner(*drawing, plat::CanvasOutput(e.bannerCanvas));
  }
}

void FinishWindowBanner(int window) {
  if (gBeside.window != window) return;
  gBeside.thread = plat::BesideThread();  // waits for the drawing
  // Takes the picture over from the record; it is freed below whether or not it could be drawn.
  const int picture = std::exchange(gBeside.picture, plat::kNoImage);
  const int canvas = gBeside.canvas;
  gBeside.window = -1;
  if (picture == plat::kNoImage) return;
  WindowBannerEntry& e = WindowBannerTable[window];
  e.bannerColour = gBeside.colour;
  // The picture is drawn only if the entry still has the canvas it was made for.
  if (canvas == e.bannerCanvas && plat::IsGadget(canvas) && plat::StartDrawing(plat::CanvasOutput(canvas))) {
    plat::SetDrawMode(plat::kDrawDefault);
    plat::DrawImage(picture, 0, 0);
    plat::StopDrawing();
  }
  plat::FreeImage(picture);
}

void ReleaseWindowBanner(int window) {
  if (window < 0 || window >= kWindowBannerCount) return;
  // Ends a pending drawing while its canvas still exists, so that the record no longer names this
  // window.
  FinishWindowBanner(window);
  WindowBannerEntry& e = WindowBannerTable[window];
  if (e.statusBar != 0 && plat::IsStatusBar(e.statusBar)) plat::FreeStatusBar(e.statusBar);
  for (int gadget : {e.buttonBar, e.contentGadget, e.bannerCanvas})
    if (gadget != 0 && plat::IsGadget(gadget)) plat::FreeGadget(gadget);
  e = WindowBannerEntry{};
}

}  // namespace core
