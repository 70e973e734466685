/*
 * Opens the progress grid's window and draws its cells as a small status icon with an optional
 * word count on top. Drawing goes from DrawStudentManagerList through the shared DrawSubjectGrid,
 * which is handed DrawStatusCell for the cells. The resized icons are kept in StatusIconTable
 * between draws, so a redraw while the pointer moves does not scale them again.
 */
#include "roster/student_manager.h"

#include <array>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/whole_number.h"
#include "kit/icon_images.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/window.h"
#include "roster/ids.h"

namespace roster {

using namespace ids;

namespace {

int ManagerWindowOwner = 0;
std::array<int, std::size(kStatusIconImages)> StatusIconTable{};

// The cell's first text is the status number and its second the word count. The count is drawn
// after the icon and so lies over it.
void DrawStatusCell(int x, int y, const GridCellText& cell) {
  if (!cell.found) return;
  const int icon = StatusIcon(core::ReadWholeNumber(cell.first));
  if (icon != plat::kNoImage) {
    plat::SetDrawMode(plat::kDrawAlphaBlend | plat::kDrawTransparent);
    plat::DrawImage(icon, x + kStatusIconX, y + kStatusIconY);
    // Blending is for the icon; the count is drawn in transparent mode.
    plat::SetDrawMode(plat::kDrawTransparent);
  }
  if (core::Settings.ShowSubjectWordCount == 0) return;
  if (core::ReadWholeNumber(cell.second) < 1) return;
  const std::string_view count = cell.second;
  // Centred in the slot: a count 14 pixels wide starts (30 - 14) / 2 = 8 pixels in.
  plat::DrawText(x + (kManagerColumnWidth - plat::TextWidth(count)) / 2,
                 y + (kGridRowHeight - plat::TextHeight(count)) / 2, count, plat::kBlack);
}

}  // namespace

int StatusIcon(std::int32_t value) {
  if (value < 0 || value >= static_cast<std::int32_t>(StatusIconTable.size())) return plat::kNoImage;
  int& copy = StatusIconTable[static_cast<std::size_t>(value)];
  if (copy != 0 && plat::IsImage(copy)) return copy;
  // The entry is cleared before rebuilding, so any failure below leaves it empty and the next call
  // tries again.
  copy = 0;
  const int icon = core::IconImage(kStatusIconImages[value]);
  if (icon == plat::kNoImage) return plat::kNoImage;
  // A copy is resized, which leaves the image from core::IconImage at its own size.
  const int made = plat::CopyImage(icon, plat::kNewImage);
  if (made == plat::kNoImage) return plat::kNoImage;
  if (!plat::ResizeImage(made, kStatusIconSize, kStatusIconSize)) {
    plat::FreeImage(made);
    return plat::kNoImage;
  }
  copy = made;
  return copy;
}

void OpenStudentManagerWindow(const std::string& username, const std::string& password, int owner) {
  const GridWindowParts parts = {{kStudentManagerWindow,
                                  kGridWindowWidth,
                                  kGridWindowHeight,
                                  "[Student] Manager",
                                  kImageManagement,
                                  {{kManagerHelpButton, "Help", 0}, {kManagerRefreshButton, "Refresh", 0}}},
                                 kManagerContainer,
                                 kManagerCanvas,
                                 kManagerVScroll,
                                 kManagerHScroll};
  if (!RaiseGridWindow([] { DrawStudentManagerList(-1); }, parts, username, password, owner, ManagerWindowOwner))
    return;
  // Set before the update, because the drawing it ends in does nothing while this is 0.
  StudentManagerVisible = 1;
  core::UpdateStudentStatuses(-1);
  plat::ActivateWindow(kStudentManagerWindow);
}

void DrawStudentManagerList(std::int32_t selected) {
  if (!SubjectGridShown(kManagerContainer, StudentManagerVisible)) return;
  SubjectGridLook look;
  look.canvas = kManagerCanvas;
  look.verticalBar = kManagerVScroll;
  look.horizontalBar = kManagerHScroll;
  look.columnWidth = kManagerColumnWidth;
  look.columns = &core::ManagerSubjectColumns;
  look.row = &core::StudentRecord::statusText;
  look.pointer = &ManagerPointer;
  DrawSubjectGrid(DrawStatusCell, look, selected);
}

}  // namespace roster
