/*
 * Lays the report out as a vertical strip of canvases and refits one box when its content changes.
 * LayoutReportEditor sizes the bars and the scroll area, then walks WriterBoxList in order with
 * two running positions: pageY in layout units from the top of the page, and y in pixels down the
 * strip. Each box that is not busy gets its height first, then its canvas, and loses its `drawn`
 * mark when what it shows has changed. FitWriterBoxHeight is the short way: it shifts the boxes
 * below by the difference. Neither measures a box while its busy flag is set.
 */
#include "editor/report_editor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "kit/window_utils.h"
#include "layouts/pagination.h"
#include "layouts/section_heights.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "writing/writer_box.h"

namespace mainwindow {

using namespace ids;
using writing::WriterBox;

namespace {

// Indexed by the setting itself; slot 0 is a filler, since EditorScale fits the page to the width
// for setting 0.
constexpr std::array<double, 9> kScaleChoices = {0, 2.0, 1.75, 1.5, 1.25, 1.0, 0.75, 0.5, 0.25};
// At the fitted scale the page is the area's width less 75; with a margin of 25 on both sides the
// strip still ends 25 pixels short of the area's width.
constexpr int kScrollAreaAllowance = 75;

// The scroll area's size at the last full layout, and the strip's height
// last given to it.
int LaidOutWidth = -1;
// No gadget has the size -1, so the first call lays the boxes out even with force 0.
int LaidOutHeight = -1;
// In pixels, with the top margin but without the bottom one; FitWriterBoxHeight must keep it in
// step with the area's inner height.
int StripHeight = -1;

// Rounded to the nearest whole number; positions beyond what a gadget can
// take are held at the largest.
int RoundToInt(double v) {
  constexpr double kLargest = 1e9;
  return static_cast<int>(std::lround(std::clamp(v, -kLargest, kLargest)));
}

// The number of groups is the number of '|' in CurrentUserGroups: "A|B|" shows the first two slot
// buttons and hides the rest.
void PlaceGroupBars(int width, int height) {
  const int groups = static_cast<int>(std::count(core::CurrentUserGroups.begin(), core::CurrentUserGroups.end(), '|'));
  if (core::GroupWritingMode == 0) {
    plat::ResizeGadget(kGroupBar, 0, 0, 0, 0);
    plat::ResizeGadget(kGroupButtonsBar, 0, 0, 0, 0);
    return;
  }
  plat::ResizeGadget(kGroupBar, 0, kToolbarHeight, width, kToolbarHeight);
  for (int i = 0; i < kGroupSlotCount; ++i) plat::HideGadget(kFirstGroupSlotButton + i, i >= groups);
  plat::ResizeGadget(kGroupButtonsBar, 0, height - kToolbarHeight, width, kToolbarHeight);
  // These buttons keep their distance from the right edge: at a width of 1000 they stand at 812,
  // 718 and 530.
  const int unchanged = plat::kLeaveUnchanged;
  plat::ResizeGadget(kGroupExitButton, width - 188, unchanged, unchanged, unchanged);
  plat::ResizeGadget(kGroupAddStudentButton, width - 282, unchanged, unchanged, unchanged);
  if (plat::IsGadget(kGroupAddUsingAiButton)) {
    plat::ResizeGadget(kGroupAddUsingAiButton, width - 470, unchanged, unchanged, unchanged);
  }
}

// Gives a box its canvas in the scroll area at (25, y), h pixels high.
void PlaceCanvas(WriterBox& box, int pageWidth, double y, double h) {
  // A canvas is an image of the platform: its sides are bounded.
  const int height = std::clamp(RoundToInt(h), 0, plat::kMaxImageSide);
  const int width = std::clamp(pageWidth, 0, plat::kMaxImageSide);
  // A canvas whose size stays the same is only moved and keeps its picture; a new size clears
  // `drawn` so that the box is painted again.
  if (box.canvas != 0 && plat::IsGadget(box.canvas)) {
    if (box.canvas_width == width && box.canvas_height == height) {
      plat::ResizeGadget(box.canvas, kEditorStripMargin, RoundToInt(y), plat::kLeaveUnchanged, plat::kLeaveUnchanged);
    } else {
      box.canvas_width = width;
      box.canvas_height = height;
      plat::ResizeGadget(box.canvas, kEditorStripMargin, RoundToInt(y), width, height);
      box.drawn = 0;
    }
  } else if (EditorCanvasesHeldBack) {
    // The canvas number stays 0, so the first layout after the hold reaches the branch below and
    // creates the canvas. The size is stored because the layout reads canvas_height for busy
    // boxes.
    box.canvas_width = width;
    box.canvas_height = height;
    box.drawn = 0;
  } else {
    plat::GadgetListScope scope;
    plat::OpenGadgetList(kEditorArea);
    // Only a report text takes typing: a click on any other box (a title,
    // a closing text, a page's header) leaves the keyboard where it was.
    const unsigned flags = box.type == writing::BoxReportText ? plat::GadgetFlag::kKeyboard : 0u;
    box.canvas = plat::CanvasGadget(plat::kAnyNumber, kEditorStripMargin, RoundToInt(y), width, height, flags);
    // 0 stands for "no canvas" everywhere here, so after a failed creation the next layout tries
    // again.
    if (box.canvas < 0) box.canvas = 0;
    if (box.canvas != 0 && box.type == writing::BoxPageGap) plat::HideGadget(box.canvas, true);
    box.canvas_width = width;
    box.canvas_height = height;
    box.drawn = 0;
  }
  box.canvas_y = RoundToInt(y);
}

}  // namespace

double EditorScale(std::int32_t setting, int scrollAreaWidth) {
  if (setting >= 1 && setting <= 8) return kScaleChoices[static_cast<std::size_t>(setting)];
  const double scale = double(scrollAreaWidth - kScrollAreaAllowance) / writing::PageWidth;
  // The layout divides by the scale to get editor_y, so 0 must not be returned.
  return scale == 0 ? 1.0 : scale;
}

std::int32_t LayoutReportEditor(std::int32_t force) {
  if (!plat::IsGadget(kEditorSide)) return 0;
  // While a run holds the canvases back the editor is not shown changing:
  // its bars and area keep their places until the run's end lays it out.
  if (!EditorCanvasesHeldBack) {
    const int width = plat::GadgetWidth(kEditorSide);
    const int height = plat::GadgetHeight(kEditorSide);
    plat::ResizeGadget(kEditorToolbar, 0, 0, width, kToolbarHeight);
    PaintEditorToolbar(-1, false);
    PlaceGroupBars(width, height);
    const int top = core::GroupWritingMode != 0 ? 2 * kToolbarHeight : kToolbarHeight;
    // Group writing has two bars above the area and one below, which leaves the height less three
    // toolbar heights.
    const int areaHeight = core::GroupWritingMode != 0 ? height - kToolbarHeight - top : height - kToolbarHeight;
    plat::ResizeGadget(kEditorArea, 0, top, width, areaHeight);
  }

  const int areaWidth = plat::GadgetWidth(kEditorArea);
  const int areaShown = plat::GadgetHeight(kEditorArea);
  // A change of text, limits or zoom alone does not get past this line; it needs a force other
  // than 0.
  if (force == 0 && areaWidth == LaidOutWidth && areaShown == LaidOutHeight) return -1;
  LaidOutWidth = areaWidth;
  LaidOutHeight = areaShown;
  layouts::EditorScrollAreaGadget = kEditorArea;

  const double scale = EditorScale(core::Settings.RenderScaleSetting, areaWidth);
  const int pageWidth = RoundToInt(writing::PageWidth * scale);
  const core::SchoolDetailsRecord& school = core::SchoolDetails;
  double y = kEditorStripMargin;
  std::int64_t pageY = 0;
  std::int32_t page = 0;
  for (WriterBox& box : writing::WriterBoxList) {
    if (box.busy.load() != 0) {
      // A box still drawn keeps its place as it was; it is laid out again later.
      pageY += box.height;
      // A busy footer still counts, so that the pages after it keep their numbers.
      if (box.type == writing::BoxFooter) ++page;
      y = box.canvas_y + box.canvas_height;
      continue;
    }
    box.scale = scale;
    // The old values are kept to decide at the end of the pass whether the box must be painted
    // again.
    const std::int32_t heightBefore = box.height;
    const std::int32_t pageBefore = box.page;
    const std::int32_t pageYBefore = box.page_y;
    const std::int32_t pageRoomBefore = box.page_room;
    if (box.type == writing::BoxHeader) pageY = 0;
    layouts::ApplyEditorDefaultHeights(box);
    box.page = page;
    if (box.type == writing::BoxHeader) {
      box.text = layouts::PageHeaderFooterText(page, true);
      box.height = box.max_height = school.top;
      if (core::GroupWritingMode != 0) {
        box.height = box.max_height = 30;
        box.text.clear();
      }
    } else if (box.type == writing::BoxFooter) {
      if (core::GroupWritingMode != 0) {
        box.height = 30;
        box.text.clear();
      } else {
        // The footer fills the page down to its end but is never lower than the bottom margin.
        // With a page of 1000 and a margin of 60, pageY 900 gives height 100 at 900, and pageY 960
        // gives height 60 at 940.
        box.height = writing::PageHeight - pageY > school.bottom ? static_cast<std::int32_t>(writing::PageHeight - pageY)
                                                                 : school.bottom;
        box.page_y = writing::PageHeight - box.height;
        box.text = layouts::PageHeaderFooterText(page, false);
        ++page;
      }
    } else {
      box.page_y = static_cast<std::int32_t>(std::min<std::int64_t>(pageY, INT32_MAX));
    }
    if (layouts::IsMeasuredBoxType(box.type)) {
      layouts::ApplyMeasuredHeight(box, layouts::DrawWriterBox(box, 0));
    }
    // A box that pagination left out of the output takes no room.
    if (box.skip != 0) box.height = 0;
    const std::int32_t bottomLine = writing::PageHeight - school.bottom;
    // -1 means the box ends above the bottom margin; otherwise this is the room left above it.
    // With that line at 940, a box of 100 at 900 gets 40, and one starting at 950 gets 0.
    box.page_room =
        pageY + box.height > bottomLine ? static_cast<std::int32_t>(std::max<std::int64_t>(bottomLine - pageY, 0)) : -1;
    pageY += box.height;
    const double pixels = box.height * scale;
    PlaceCanvas(box, pageWidth, y, pixels);
    // Catches a text changed anywhere since the last layout, even when the height came out the
    // same.
    if (box.text != box.laid_out_text) {
      box.drawn = 0;
      box.laid_out_text = box.text;
    }
    // The canvas position in layout units without the margin: 125 pixels at scale 0.5 gives 200.
    box.editor_y = RoundToInt((box.canvas_y - kEditorStripMargin) / scale);
    // Starting again from the rounded position keeps rounding errors from adding up. A height of
    // 33 at 0.75 is 24.75 pixels: from 25 the next canvas goes to 49.75, rounded to 50, just where
    // this one ends.
    y = box.canvas_y + pixels;
    if (box.height != heightBefore) box.drawn = 0;
    // What a box shows of its place on its page: the page's border and
    // number, the overflow band, and the vertical ruler.
    if (box.page != pageBefore || box.page_room != pageRoomBefore ||
        (box.page_y != pageYBefore && core::Settings.ShowVerticalRuler != 0)) {
      box.drawn = 0;
    }
  }
  if (RoundToInt(y) != StripHeight && !EditorCanvasesHeldBack) {
    core::SetGadgetAttributesIfChanged(kEditorArea, pageWidth + 2 * kEditorStripMargin,
                                       RoundToInt(y) + kEditorStripMargin);
    StripHeight = RoundToInt(y);
  }
  return page - 1;
}

void FitWriterBoxHeight(WriterBox& box) {
  if (box.busy.load() != 0) return;
  const std::int32_t measured = layouts::DrawWriterBox(box, 0);
  box.cut = 0;
  std::int32_t height = measured;
  if (box.type == writing::BoxGrid) {
    box.min_height = box.max_height = measured;
  } else {
    // A negative limit counts lines: -3 with a line height of 14.5 gives 44. A limit of 0 means
    // none.
    const auto lines = [&box](std::int32_t limit) { return RoundToInt(-limit * box.line_height); };
    if (box.min_height > 0) height = std::max(height, box.min_height);
    if (box.min_height < 0) height = std::max(height, lines(box.min_height));
    const std::int32_t most = box.max_height > 0 ? box.max_height : box.max_height < 0 ? lines(box.max_height) : 0;
    // The maximum is applied after the minimum, so it wins when the two conflict.
    if (box.max_height != 0 && height > most) {
      height = most;
      box.cut = 1;
    }
  }
  if (height != box.height) {
    // Only positions are carried on below; page, page_room and editor_y wait for the next
    // LayoutReportEditor.
    const std::int32_t d = height - box.height;
    const int ds = RoundToInt(d * box.scale);
    box.height = height;
    if (box.canvas != 0 && plat::IsGadget(box.canvas)) {
      const int pixels = std::clamp(RoundToInt(height * box.scale), 0, plat::kMaxImageSide);
      box.canvas_height = pixels;
      plat::ResizeGadget(box.canvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged, pixels);
      if (d > 0) layouts::DrawWriterBox(box, 1);
      bool after = false;
      for (WriterBox& other : writing::WriterBoxList) {
        if (after) {
          // Moved even without a canvas or while busy, because the layout places the next box from
          // a busy box's canvas_y.
          other.canvas_y += ds;
          if (other.canvas != 0 && plat::IsGadget(other.canvas))
            plat::ResizeGadget(other.canvas, plat::kLeaveUnchanged, other.canvas_y, plat::kLeaveUnchanged,
                               plat::kLeaveUnchanged);
          // A box its thread still draws gets its page place at the next layout.
          if (other.busy.load() == 0) {
            other.page_y += d;
            if (core::Settings.ShowVerticalRuler != 0) other.drawn = 0;
          }
        }
        // Set at the end of the pass, so the changed box itself is not moved.
        after = after || &other == &box;
      }
      if (plat::IsGadget(kEditorArea)) {
        StripHeight += ds;
        const int inner = plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kInnerHeight);
        plat::SetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kInnerHeight, inner + ds);
      }
    }
  }
  layouts::DrawWriterBox(box, 1);
}

}  // namespace mainwindow
