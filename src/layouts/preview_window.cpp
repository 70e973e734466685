/*
 * Shows rendered report pages one at a time in a window that is built hidden on first use and
 * reused afterwards. Opening renders the page images and then runs a chain: the gadgets are
 * placed, the canvas and the selector's range are fitted, and the chosen page is drawn. The images
 * must be rendered before that chain, because the range and the page count come from
 * PageImageList. The remembered owner links opening and closing: it is disabled while the preview
 * is up and enabled again on closing.
 */
#include "layouts/preview_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ids.h"
#include "core/program_values.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"
#include "writing/writer_box.h"

namespace layouts {

namespace {

constexpr int kPreviewBannerGadgetHeight = 33;
// The gadgets sit under the banner, which shows the page number.
constexpr int kPreviewTop = kPreviewBannerGadgetHeight;
// Serves both as the lower limit and as the height used when there is no main window.
constexpr int kMinimumHeight = 632;
constexpr int kMainWindowAllowance = 54;

int PreviewLastOwner = 0;

// Clamped first because lround has no defined result for values that do not fit its type; the
// limits also fit an int. Halves go away from zero: 2.5 becomes 3.
int PreviewRound(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

// Reports nothing when the window cannot be opened; OpenPreviewWindow finds out by testing for the
// window afterwards.
void BuildPreviewWindow(int owner) {
  using plat::WindowFlag;
  plat::GadgetListScope keep;
  int height = core::ids::kMainWindow != 0 && plat::IsWindow(core::ids::kMainWindow)
                   ? plat::WindowHeight(core::ids::kMainWindow) - kMainWindowAllowance
                   : kMinimumHeight;
  // A main window 900 high gives 900 - 54 = 846; one 600 high gives 546, which is raised to 632.
  height = std::max(height, kMinimumHeight);
  // Follows the page's proportions. For a page of 800 by 1000 units and a height of 632 this is
  // 505.6, rounded to 506, less 40: 466.
  const int width = PreviewRound(double(height) / writing::PageHeight * writing::PageWidth) - 40;
  if (plat::OpenWindow(kPreviewWindow, 0, 0, std::max(width, 200), height, core::ProgramTitle,
                       WindowFlag::kSizeBox | WindowFlag::kToolWindow | WindowFlag::kCentreOwner | WindowFlag::kHidden |
                           WindowFlag::kCloseBox | WindowFlag::kSystemMenu,
                       owner) < 0)
    return;
  core::WindowBannerEntry& banner = core::WindowBannerTable[kPreviewWindow];
  banner.icon = kPreviewIcon;
  banner.caption = "Preview";
  banner.bannerHeight = kPreviewBannerGadgetHeight;
  core::PaintWindowBanner(kPreviewWindow);
  core::CreateImageButton(kPreviewHelpButton, 4, kPreviewTop + 4, 90, 25, "Help");
  // The maximum of 100 is provisional; RefreshPreviewView sets the real one from the number of
  // page images.
  plat::ScrollBarGadget(kPreviewPageSelector, 98, kPreviewTop + 4, 90, 25, 0, 100, 1);
  plat::BindGadgetCallback(kPreviewPageSelector, [](const plat::Event&) { OnPreviewPageSelected(); });
  core::CreateImageButton(kPreviewPrintButton, 192, kPreviewTop + 4, 90, 25, "Print", core::kPushButton, kPreviewIcon);
  core::CreateImageButton(kPreviewExitButton, 286, kPreviewTop + 4, 90, 25, "Exit", core::kPushButton, kPreviewExitIcon);
  plat::ScrollAreaGadget(kPreviewScrollArea, 4, kPreviewTop + 37, 372, 547, 100, 100, 10);
  {
    plat::GadgetListScope scope;
    plat::OpenGadgetList(kPreviewScrollArea);
    plat::CanvasGadget(kPreviewCanvas, 0, 0, 200, 200);
  }
  plat::AddKeyboardShortcut(kPreviewWindow, plat::Key::kLeft, 0, kMenuPreviewPreviousPage);
  plat::AddKeyboardShortcut(kPreviewWindow, plat::Key::kRight, 0, kMenuPreviewNextPage);
}

}  // namespace

int PreviewWindowOwner() { return PreviewLastOwner; }

void OpenPreviewWindow(int follow, int owner) {
  if (owner == 0) owner = PreviewLastOwner;
  if (plat::IsWindow(kPreviewWindow)) {
    // A reused window still belongs to the owner it was last opened for, so it is moved only when
    // that changes.
    if (owner != PreviewLastOwner) core::SetWindowOwner(kPreviewWindow, owner);
  } else {
    BuildPreviewWindow(owner);
    if (!plat::IsWindow(kPreviewWindow)) return;
  }
  // Stored only once the window exists, so a failed build leaves the former owner on record.
  PreviewLastOwner = owner;
  if (follow != 0 && plat::IsWindow(follow)) {
    plat::ResizeWindow(kPreviewWindow, plat::kLeaveUnchanged, plat::WindowY(follow), plat::kLeaveUnchanged,
                       plat::WindowHeight(follow));
  }
  // Reset before the refresh below reads the selector; otherwise a reopened window would ask for
  // the page last viewed.
  plat::SetGadgetState(kPreviewPageSelector, 0);
  RenderPageImages();
  ResizePreviewWindow();
  // Comes after the early return above, so a failed build never leaves the owner disabled with no
  // preview to close.
  core::SetWindowDisabled(owner, true);
  plat::HideWindow(kPreviewWindow, false);
  plat::ActivateWindow(kPreviewWindow);
}

void ResizePreviewWindow() {
  if (!plat::IsWindow(kPreviewWindow)) return;
  const int width = plat::WindowWidth(kPreviewWindow);
  const int height = plat::WindowHeight(kPreviewWindow);
  const int keep = plat::kLeaveUnchanged;
  // Leaves 4 units on each side and 78 in height for banner, buttons and margin: a window 632 high
  // gives an area of 554. The lower limit of 1 keeps the size positive in a tiny window.
  plat::ResizeGadget(kPreviewScrollArea, keep, keep, std::max(width - 8, 1), std::max(height - kPreviewTop - 45, 1));
  plat::ResizeGadget(kPreviewPrintButton, width - 188, keep, keep, keep);
  plat::ResizeGadget(kPreviewExitButton, width - 94, keep, keep, keep);
  // Reads the Print button's new position, so that button must be moved first. At a width of 480
  // Print stands at 292 and the selector is 190 wide, from 98 to 288, leaving a gap of 4.
  plat::ResizeGadget(kPreviewPageSelector, keep, keep, std::max(plat::GadgetX(kPreviewPrintButton) - 102, 1), keep);
  core::PaintWindowBanner(kPreviewWindow);
  RefreshPreviewView();
}

void RefreshPreviewView() {
  if (!plat::IsWindow(kPreviewWindow)) return;
  // A double, so the height below is worked out without integer division. An area 372 wide gives a
  // canvas 342 wide.
  const double w = std::max(plat::GadgetWidth(kPreviewScrollArea) - 30, 1);
  const int h = PreviewRound(writing::PageHeight * w / writing::PageWidth);
  plat::ResizeGadget(kPreviewCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, PreviewRound(w), std::max(h, 1));
  // The inner size equals the canvas size, so scrolling reaches the whole page and nothing beyond
  // it.
  plat::SetGadgetAttribute(kPreviewScrollArea, plat::GadgetAttribute::kInnerWidth, PreviewRound(w));
  plat::SetGadgetAttribute(kPreviewScrollArea, plat::GadgetAttribute::kInnerHeight, std::max(h, 1));
  const int last = PageImageList.empty() ? 0 : static_cast<int>(PageImageList.size()) - 1;
  plat::SetGadgetAttribute(kPreviewPageSelector, plat::GadgetAttribute::kMaximum, last);
  ShowPreviewPage(plat::GetGadgetState(kPreviewPageSelector));
}

void ShowPreviewPage(std::int32_t n) {
  // The drawing is opened last in this test, so it starts only for a valid page, and each one that
  // starts is stopped inside the block.
  if (!PageImageList.empty() && n >= 0 && n < static_cast<std::int32_t>(PageImageList.size()) &&
      plat::StartDrawing(plat::CanvasOutput(kPreviewCanvas))) {
    const int w = plat::OutputWidth();
    const int h = plat::OutputHeight();
    plat::Box(0, 0, w, h, plat::kWhite);
    // Stretched to the canvas, so the size set by RefreshPreviewView alone decides the zoom.
    plat::DrawImage(PageImageList[static_cast<std::size_t>(n)], 0, 0, w, h);
    plat::ResetPath();
    plat::AddPathBox(0, 0, w, h);
    plat::VectorSourceColour(plat::RGBA(0, 0, 0, 255));
    plat::StrokePath(2);
    plat::StopDrawing();
  }
  // Page numbers count from 0 inside and from 1 on screen: n = 2 of five pages reads "Preview
  // 3/5".
  core::WindowBannerTable[kPreviewWindow].caption =
      "Preview " + std::to_string(n + 1) + "/" + std::to_string(PageImageList.size());
  core::PaintWindowBanner(kPreviewWindow);
}

void OnPreviewPageSelected() { ShowPreviewPage(plat::GetGadgetState(kPreviewPageSelector)); }

// The window is kept for the next opening, but its page images are not; OpenPreviewWindow renders
// them again.
void ClosePreviewWindow() {
  if (plat::IsWindow(kPreviewWindow)) plat::HideWindow(kPreviewWindow, true);
  core::SetWindowDisabled(PreviewLastOwner, false);
  FreePageImages();
}

}  // namespace layouts
