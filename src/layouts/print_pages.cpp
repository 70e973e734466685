/*
 * Draws a list of report pages onto the sides of a print job that is already running, either one
 * page a side or two a side in booklet order. Each mode has two ways: direct printing scales the
 * coordinate system and draws the boxes again, while raster printing places finished images.
 * SidePrinter brackets every side, starting pages, counting sides and failures and moving the
 * progress on. Turned page images are composed before a side is opened, so a side that fails to
 * open must free them. The first side that cannot be opened ends the printing, and the outcome
 * keeps the counts reached so far.
 */
#include "layouts/print_pages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "layouts/page_output.h"
#include "layouts/section_heights.h"
#include "layouts/writer_box_drawing.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/print.h"
#include "writing/writer_box.h"

namespace layouts {

namespace {

using writing::PageHeight;
using writing::PageWidth;
using writing::WriterBox;
using writing::WriterBoxList;

constexpr std::int32_t kNormalProgressStep = 15;
constexpr std::int32_t kBookletProgressStep = 10;

// Clamped first because lround has no defined result for values that do not fit its type.
int RoundPrint(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

// The side counter's parity chooses the direction of a quarter turn: the
// first, third ... side turns anticlockwise, the others clockwise.
bool OddSide(std::int32_t side) { return side % 2 != 0; }

// The shift after the turn brings the page back onto the sheet, and it acts along the turned axes.
// On odd sides point (x, y) lands at (PageHeight - y, x), on even sides at (y, PageWidth - x), the
// same mapping TurnedPage applies to pixels. Change both together, or direct and raster output
// will differ.
void TurnForSide(std::int32_t side) {
  if (OddSide(side)) {
    plat::RotateCoordinates(0, 0, 90);
    plat::TranslateCoordinates(0, -PageHeight);
  } else {
    plat::RotateCoordinates(0, 0, -90);
    plat::TranslateCoordinates(-PageWidth, 0);
  }
}

// Keeps the caller's scale and turn and adds only the offset, which the restore removes so that
// offsets do not add up from box to box.
void DrawBoxAt(WriterBox& box, double y) {
  plat::SaveVectorState();
  plat::TranslateCoordinates(0, y);
  DrawWriterBox(box, 1, 0, 1);
  plat::RestoreVectorState();
}

// A page composed at one dot per layout unit and turned a quarter turn:
// clockwise on odd sides, anticlockwise on even ones. 0 when it cannot be
// made.
int TurnedPage(std::int32_t page, std::int32_t side, std::int32_t& failures) {
  const int upright = ComposePageImage(page, PageWidth, PageHeight, failures);
  // ComposePageImage is given the failure counter itself, so nothing is added to it here.
  if (upright == 0) return 0;
  const std::vector<std::uint8_t> source = plat::ReadImagePixels(upright);
  const int w = plat::ImageWidth(upright);
  const int h = plat::ImageHeight(upright);
  plat::FreeImage(upright);
  // Width and height change places, since a quarter turn makes the page as wide as it was high.
  const int turned = plat::CreateImage(plat::kNewImage, h, w, 32, plat::kWhite);
  // The copy loop relies on exactly four bytes for each pixel; without the size test it could read
  // past the end of the source.
  if (turned == plat::kNoImage || source.size() != std::size_t(w) * h * 4) {
    if (turned != plat::kNoImage) plat::FreeImage(turned);
    ++failures;
    return 0;
  }
  std::vector<std::uint8_t> target(source.size());
  const bool clockwise = OddSide(side);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // For an image 3 wide and 2 high, pixel (0, 0) goes to (1, 0) clockwise and to (0, 2)
      // anticlockwise.
      const int tx = clockwise ? h - 1 - y : y;
      const int ty = clockwise ? x : w - 1 - x;
      // A target row is h pixels long, not w, because the turned image is h wide.
      std::copy_n(&source[(std::size_t(y) * w + x) * 4], 4, &target[(std::size_t(ty) * h + tx) * 4]);
    }
  }
  if (!plat::WriteImagePixels(turned, target)) {
    plat::FreeImage(turned);
    ++failures;
    return 0;
  }
  return turned;
}

// Draws an image on the printer page when it was made; frees it.
void PlaceImage(int image, int x, int y, int width, int height) {
  // A page image that could not be made leaves its place on the side blank while the rest is still
  // printed.
  if (image == 0) return;
  plat::DrawImage(image, x, y, width, height);
  plat::FreeImage(image);
}

// Draws the sides one after another, each in its own drawing of the
// printer page, a new page started between sides.
class SidePrinter {
 public:
  SidePrinter(int progressGadget, std::int32_t step) : gadget_(progressGadget), step_(step) {}

  // Opens the drawing of the next side; false (counted) when it cannot be
  // opened or its page started.
  bool BeginSide(PrintOutcome& outcome) {
    // The first side uses the page the job starts with; asking for a new one there would put an
    // empty page in front. After false no drawing is open, so EndSide must not be called.
    if (done_ > 0 && !plat::NewPrinterPage()) {
      ++outcome.failures;
      return false;
    }
    if (!plat::StartDrawing(plat::PrinterOutput())) {
      ++outcome.failures;
      return false;
    }
    return true;
  }

  void EndSide(PrintOutcome& outcome) {
    plat::StopDrawing();
    ++outcome.sides;
    ++done_;
    // The value before the step is passed on: with a step of 15 the sides report 0, 15, 30.
    AdvanceOutputProgress(gadget_, progress_);
    progress_ += step_;
  }

 private:
  int gadget_;
  std::int32_t step_;
  std::int32_t done_ = 0;
  std::int32_t progress_ = 0;
};

void PrintNormal(const std::vector<std::int32_t>& pages, int progressGadget, PrintOutcome& outcome) {
  const core::PersonalSettings& s = core::Settings;
  // Only a page wider than it is high is turned, and only when the setting asks for it.
  const bool rotate = PageWidth > PageHeight && s.RotateLandscapeEnabled != 0;
  SidePrinter sides(progressGadget, kNormalProgressStep);
  for (std::size_t f = 0; f < pages.size(); ++f) {
    const std::int32_t page = pages[f];
    const std::int32_t side = static_cast<std::int32_t>(f);
    // A turned page is composed before the printer page's drawing opens.
    const int turned = s.PrintDirectEnabled == 0 && rotate ? TurnedPage(page, side, outcome.failures) : 0;
    if (!sides.BeginSide(outcome)) {
      // PlaceImage, which would have freed the turned page, is not reached on this path.
      if (turned != 0) plat::FreeImage(turned);
      return;
    }
    const double W = plat::OutputWidth();
    const double H = plat::OutputHeight();
    if (s.PrintDirectEnabled != 0) {
      // On a turned page the height runs across the paper. With a page of 1000 by 700 units and a
      // printer page of 1400 by 2000 dots, sx is 1400 / 700 = 2 and sy is 2000 / 1000 = 2.
      const double sx = rotate ? W / PageHeight : W / PageWidth;
      const double sy = rotate ? H / PageWidth : H / PageHeight;
      for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
        if (!BoxOnPage(i, page)) continue;
        WriterBox& box = WriterBoxList[i];
        plat::SaveVectorState();
        // Each box builds its transformation from the start: scale, then turn, then offset. The
        // order matters because page_y is in layout units along the upright page.
        plat::ResetCoordinates();
        plat::ScaleCoordinates(sx, sy);
        if (rotate) TurnForSide(side);
        plat::TranslateCoordinates(0, box.page_y);
        DrawWriterBox(box, 1, 0, 1);
        plat::RestoreVectorState();
      }
    } else if (rotate) {
      PlaceImage(turned, 0, 0, RoundPrint(W), RoundPrint(H));
    } else {
      // Applies to positions and heights, while the width is stretched to the full page. With
      // PageHeight 1000 and H 4000, a box at 150 with height 50 is drawn at 600 with height 200.
      const double scale = H / PageHeight;
      for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
        if (!BoxOnPage(i, page)) continue;
        const WriterBox& box = WriterBoxList[i];
        plat::DrawImage(box.box_image, 0, RoundPrint(box.page_y * scale), RoundPrint(W), RoundPrint(box.height * scale));
      }
    }
    sides.EndSide(outcome);
  }
}

// Slot A of a booklet side: its boxes measured again with the printer's
// fonts, their heights limited as pagination does, and stacked from the top.
void DrawStackedPage(std::int32_t page) {
  std::int64_t y = 0;
  for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
    WriterBox& box = WriterBoxList[i];
    if (box.page != page || box.skip != 0) continue;
    if (IsMeasuredBoxType(box.type)) {
      // The first 0 makes this call measure without drawing. The new height is stored in the
      // shared box, so WriterBoxList stays changed after the side is printed.
      ApplyMeasuredHeight(box, DrawWriterBox(box, 0, 0, 1));
    } else if (box.type == writing::BoxFooter) {
      // The footer takes what is left of the page: with PageHeight 1000 and y at 940 it gets 60.
      // Once the page is full it gets 1, never zero or less.
      box.height = box.min_height = box.max_height = static_cast<std::int32_t>(std::max<std::int64_t>(PageHeight - y, 1));
    }
    // A box left out here does not move y on, so the next one takes its place.
    if (!BoxOnPage(i, page)) continue;
    DrawBoxAt(box, static_cast<double>(y));
    y += box.height;
  }
}

void PrintBooklet(const std::vector<std::int32_t>& pages, int progressGadget, PrintOutcome& outcome) {
  const std::int32_t count = static_cast<std::int32_t>(pages.size());
  const std::vector<BookletSide> layout = BookletSides(count);
  SidePrinter sides(progressGadget, kBookletProgressStep);
  // Entries past the end of the list are the booklet's padding and become page -1, as the spare
  // blank page does in PrintReportPages.
  auto pageOf = [&](std::int32_t entry) { return entry < count ? pages[static_cast<std::size_t>(entry)] : -1; };
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::int32_t side = static_cast<std::int32_t>(i);
    const std::int32_t a = pageOf(layout[i].first);
    const std::int32_t b = pageOf(layout[i].second);
    const bool raster = core::Settings.PrintDirectEnabled == 0;
    const int turnedA = raster ? TurnedPage(a, side, outcome.failures) : 0;
    const int turnedB = raster ? TurnedPage(b, side, outcome.failures) : 0;
    if (!sides.BeginSide(outcome)) {
      // Neither image has been placed yet, so both are released here.
      for (const int image : {turnedA, turnedB}) {
        if (image != 0) plat::FreeImage(image);
      }
      return;
    }
    const double W = plat::OutputWidth();
    const double H = plat::OutputHeight();
    if (!raster) {
      // The report page's width runs along the printer page's height, two
      // report pages one above the other.
      plat::SaveVectorState();
      plat::ResetCoordinates();
      // Two page widths share the printer page's height. With a page of 700 by 1000 units and a
      // printer page of 2000 by 2800 dots, both factors are 2.
      plat::ScaleCoordinates(W / PageHeight, (H / 2) / PageWidth);
      // This inner state is restored after page a, so that page b's turn starts from the scaled
      // coordinates and not from a's turned ones.
      plat::SaveVectorState();
      TurnForSide(side);
      DrawStackedPage(a);
      plat::RestoreVectorState();
      plat::SaveVectorState();
      if (OddSide(side)) {
        plat::RotateCoordinates(0, 0, 90);
        // One page width further along than in TurnForSide: y on the sheet becomes x + PageWidth,
        // which puts page b in the lower half. The other branch gives 2 * PageWidth - x, the same
        // half turned the other way.
        plat::TranslateCoordinates(PageWidth, -PageHeight);
      } else {
        plat::RotateCoordinates(0, 0, -90);
        plat::TranslateCoordinates(-2.0 * PageWidth, 0);
      }
      for (std::size_t k = 0; k < WriterBoxList.size(); ++k) {
        if (BoxOnPage(k, b)) DrawBoxAt(WriterBoxList[k], WriterBoxList[k].page_y);
      }
      plat::RestoreVectorState();
      plat::RestoreVectorState();
    } else {
      PlaceImage(turnedA, 0, 0, RoundPrint(W), RoundPrint(H / 2));
      PlaceImage(turnedB, 0, RoundPrint(H / 2), RoundPrint(W), RoundPrint(H / 2));
    }
    sides.EndSide(outcome);
  }
}

}  // namespace

std::vector<BookletSide> BookletSides(std::int32_t count) {
  std::vector<BookletSide> sides;
  if (count <= 0) return sides;
  // Rounded up to a multiple of four, and the sides then pair the list from both ends inwards.
  // Five pages give 8 slots and the sides (0, 7), (1, 6), (2, 5), (3, 4), where entries 5 to 7 are
  // blank.
  const std::int32_t slots = (count + 3) / 4 * 4;
  for (std::int32_t i = 1; i <= slots / 2; ++i) sides.push_back({i - 1, slots - i});
  return sides;
}

PrintOutcome PrintReportPages(std::string_view pageList, int progressGadget) {
  PrintOutcome outcome;
  std::vector<std::int32_t> pages = PageListEntries(pageList);
  if (pages.empty()) return outcome;
  // Three pages become four entries, the last one blank. A booklet is left alone because
  // BookletSides does its own padding.
  if (BookletPrinting == 0 && core::Settings.PrintSpareBlankPage != 0 && pages.size() % 2 != 0) pages.push_back(-1);
  // Without a running job the result is one failure and no sides, which a caller can tell from an
  // empty list, where both counts are 0.
  if (!plat::IsPrinting()) {
    ++outcome.failures;
    return outcome;
  }
  if (BookletPrinting != 0) {
    PrintBooklet(pages, progressGadget, outcome);
  } else {
    PrintNormal(pages, progressGadget, outcome);
  }
  return outcome;
}

}  // namespace layouts
