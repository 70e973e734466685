/*
 * Draws the pupil list of the main window and turns its mouse events, and those of the report
 * period and form combos, into a new selection, a new list or another open report. The combos lead
 * to a rebuild of core::StudentArray, whose order is the order of the rows. A drawing reads the
 * scroll bars and the stored pointer position, and from these works out the hovered pupil, row and
 * column, so a handler stores the pointer and redraws before it uses HoverStudentId. The selection
 * lives in the records' selected flags and core::CurrentStudentId, which the click functions
 * change together. A past report period makes the toolbars read-only and changes which forms and
 * layouts are offered.
 */
#include "mainwindow/student_list.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/date_text.h"
#include "core/number_text.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "kit/icon_images.h"
#include "mainwindow/attendance_editing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/pupil_list_commands.h"
#include "mainwindow/toolbars.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/report_period_lists.h"
#include "writing/editor_hooks.h"

namespace mainwindow {

using namespace ids;

namespace {

constexpr plat::Colour kTextGrey = plat::RGB(64, 64, 64);
constexpr plat::Colour kNoFormRed = plat::RGB(160, 0, 0);
constexpr int kTintAlpha = 96;
// Positions before the sideways shift: the state icon stands at 4, the names run from 31 to 176,
// and what a long name draws beyond 176 is painted over.
constexpr int kNameTitleX = 4;
constexpr int kNameX = 31;
constexpr int kNameRight = 176;

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Searches by id. Id 0 stands for no student and gives null, as does an id that is not listed. The
// pointer leads into StudentArray itself, so a change through it changes the list.
core::StudentRecord* ListedStudent(std::int32_t id) {
  if (id == 0) return nullptr;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[Index(i)].id == id) return &core::StudentArray[Index(i)];
  return nullptr;
}

// Any gender value other than the two tested gives "H".
std::string PronounLetter(std::int32_t gender) {
  if (gender == core::GenderGirl) return "S";
  if (gender == core::GenderNonBinary) return "T";
  return "H";
}

// The figure of attendance column k (5 to 9) of a student.
std::int64_t AttendanceFigure(const core::StudentRecord& s, int k) {
  switch (k) {
    case 5: return s.attended;
    // Authorised absence is not stored but derived: a total of 190 with 180 attended and 3
    // unauthorised gives 7. Late marks play no part. The total is widened first so that the
    // subtraction runs in 64 bits.
    case 6: return std::int64_t{s.total} - s.attended - s.unauthorised;
    case 7: return s.unauthorised;
    case 8: return s.late;
    default: return s.total;
  }
}

// One field for each heading in MeasureStudentList, in the same order and each closed by "|". The
// drawing pairs them by position, so a column added or moved here must be added or moved there,
// and the attendance numbers 5 to 9 must still fit.
std::string RowText(const core::StudentRecord& s) {
  std::string row = s.formName + "|" + s.layoutName + "|" + PronounLetter(s.gender) + "|";
  // A date of birth of -1 means none is known. Both the date and the age get dashes, so the later
  // fields keep their places.
  if (s.dob == -1) {
    row += "- - -|- - -|";
  } else {
    row += core::FormatDateByMask(core::DisplayDateMask, s.dob) + "|" + std::to_string(core::AgeInYears(s.dob)) + "|";
  }
  for (int k = 5; k <= 9; ++k) row += core::AttendanceCountText(AttendanceFigure(s, k)) + "|";
  return row;
}

// Blends the colour over what is already drawn, so it has to come after the texts and boxes of the
// area. The draw mode goes back to the default for the drawing that follows.
void Tint(int x, int y, int w, int h, plat::Colour colour) {
  plat::SetDrawMode(plat::kDrawAlphaBlend);
  plat::Box(x, y, w, h, plat::WithAlpha(colour, kTintAlpha));
  plat::SetDrawMode(plat::kDrawDefault);
}

void CopyCurrentStudentValues(const core::StudentRecord& s) {
  core::CurrentStudentForename = s.forename;
  core::CurrentStudentSurname = s.surname;
  // A pupil without a known-as name is called by the forename.
  core::CurrentStudentKnownAs = s.knownas.empty() ? s.forename : s.knownas;
  core::CurrentStudentGender = s.gender;
}

// The service is a hook that may be unset, in which case nothing happens.
void QueueChangedParagraphs() {
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
}

void LayoutEditor(int force) {
  if (Services().layoutReportEditor) Services().layoutReportEditor(force);
}

// The pressed group follows every change of the selection in group writing.
void RewritePressedGroup() {
  const int pressed = PressedGroupButtonIndex();
  if (pressed < 0) return;
  // The button index counts from 0 and the fields of the groups text from 1, hence the + 1. The
  // name is the part of the entry before its first comma.
  const std::string name = core::GetTextField(core::GetTextField(core::CurrentUserGroups, pressed + 1, "|"), 1, ",");
  if (name.empty()) return;
  // The entry is built anew as the name and the ids in list order: group "Red" with pupils 12 and
  // 15 becomes "Red,12,15". The current student belongs to it even when the selected flag is not
  // set.
  std::string entry = name;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[Index(i)];
    if (s.selected != 0 || s.id == core::CurrentStudentId) entry += "," + std::to_string(s.id);
  }
  SetGroupListEntry(pressed, entry);
}

// Sets the same buttons and menu items in both directions, so a call with false takes back what a
// call with true greyed.
void SetReadOnlyView(bool readOnly) {
  const int greyed = readOnly ? 1 : 0;
  for (std::string_view name : {"Tandemloom", "Manager", "Assessment", "Admin", "Save", "Spellchecker"})
    SetMainToolbarButton(name, -1, greyed);
  // The administrator is told why the Admin button is greyed and how to have it back.
  SetMainToolbarGreyedReason(
      "Admin", readOnly ? "Past reports restriction:\x1b"
                          "The administrator functions are open in the school's current report period only.\r\r"
                          "Choose \"" + core::ReportNameById(core::SchoolDetails.report) +
                              "\" in the report period list to use them."
                        : std::string());
  plat::DisableMenuItem(kBackupMenu, kMenuLocalRestore, readOnly);
  plat::DisableMenuItem(kBackupMenu, kMenuLegacyPastReports, readOnly);
  for (std::string_view name :
       {"PasteAI", "Cut", "Paste from pages/word", "Paste from Word", "Undo", "AI", "More", "Smaller", "Larger"})
    SetEditorToolbarButton(name, -1, greyed);
  for (std::string_view name : {"Add", "Edit"}) SetStudentToolbarButton(name, -1, greyed);
  if (plat::IsGadget(kEditAttendanceButton)) plat::DisableGadget(kEditAttendanceButton, readOnly);
}

// The list's columns as a drawing lays them out, before the sideways
// scrolling: the [form] and layout columns as wide as their widest name
// (at most four columns' width), every other 60 pixels; a heading wider
// than its column is drawn upwards in the tall headings' row, or, in the
// one-line row of a narrow list, lies flat in a column widened to hold it.
struct ListColumn {
  std::string title;
  // Measured from the table's left edge, before the sideways shift; the drawing subtracts the
  // shift.
  int left = 0;
  int width = kStudentColumnWidth;
  bool upright = false;
};
struct ListLayout {
  std::vector<ListColumn> columns;
  int header = kStudentHeaderHeight;
  // Includes the name area on the left, because the columns start at kStudentColumnsLeft.
  int width = 0;  // the whole table's
};

constexpr int kCellRoom = 8;     // beside a text in its column
constexpr int kHeadingRoom = 8;  // above a heading drawn upwards
constexpr int kWidestColumn = 4 * kStudentColumnWidth;

// The widest of the names a column shows, each measured once.
int WidestName(std::string core::StudentRecord::*name) {
  // Holds views of the records' own strings, not copies, so the array must not change while this
  // runs. Pupils often share a form or layout, and a repeated name is not measured again.
  std::unordered_set<std::string_view> measured;
  int widest = 0;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    const std::string& text = core::StudentArray[Index(i)].*name;
    if (measured.insert(text).second) widest = std::max(widest, plat::TextWidth(text));
  }
  return widest;
}

// In a drawing, at the list's font.
ListLayout MeasureStudentList(int canvasWidth) {
  ListLayout layout;
  const bool narrow = canvasWidth < kStudentNarrowWidth;
  layout.header = narrow ? kStudentHeaderHeightNarrow : kStudentHeaderHeight;
  const std::string header =
      ShownText("[Form]|Layout|Pronouns|DOB|Age|Attended|Authorised|Unauthorised|Late|Total|");
  // Every heading ends with a bar, the last one too, so the number of bars is the number of
  // columns.
  const int count = static_cast<int>(std::count(header.begin(), header.end(), '|'));
  const std::array<int, 2> names = {WidestName(&core::StudentRecord::formName),
                                    WidestName(&core::StudentRecord::layoutName)};
  int left = kStudentColumnsLeft;
  for (int i = 1; i <= count; ++i) {
    ListColumn column;
    column.title = core::GetTextField(header, i, "|");
    // A "~" and what follows it are cut from the heading. Without one, find gives npos and substr
    // keeps the whole text.
    column.title = column.title.substr(0, column.title.find('~'));
    // Only the first two columns, form and layout, fit their contents; the clamp keeps them
    // between one and four standard widths.
    if (i <= 2) column.width = std::clamp(names[Index(i - 1)] + kCellRoom, kStudentColumnWidth, kWidestColumn);
    const int tw = plat::TextWidth(column.title);
    if (tw >= column.width) {
      if (narrow) {
        column.width = tw + kCellRoom;
      } else {
        column.upright = true;
        // The header grows to the tallest upright heading: one 70 pixels long needs at least 78.
        // This is why the rows can start only after all columns are measured.
        layout.header = std::max(layout.header, tw + kHeadingRoom);
      }
    }
    // Set only now, since the heading of a narrow list may just have widened the column.
    column.left = left;
    left += column.width;
    layout.columns.push_back(std::move(column));
  }
  layout.width = left;
  return layout;
}

// A missing or hidden bar counts as position 0, so a table that fits is drawn unshifted.
int SidewaysPosition() {
  const int bar = kStudentListSideScrollBar;
  return plat::IsGadget(bar) && !plat::IsGadgetHidden(bar) ? plat::GetGadgetState(bar) : 0;
}

// Shows the sideways scroll bar over the table's width while the canvas is
// narrower than the table, else hides it; true when it was shown or hidden.
bool FitSidewaysScrollBar(int tableWidth, int canvasWidth) {
  const int bar = kStudentListSideScrollBar;
  if (!plat::IsGadget(bar)) return false;
  const bool needed = tableWidth > canvasWidth;
  if (needed) {
    const int page = std::max(canvasWidth, 1);
    // The attributes are written only when they differ, as this runs after every completed
    // drawing.
    if (plat::GetGadgetAttribute(bar, plat::GadgetAttribute::kPageLength) != page)
      plat::SetGadgetAttribute(bar, plat::GadgetAttribute::kPageLength, page);
    if (plat::GetGadgetAttribute(bar, plat::GadgetAttribute::kMaximum) != tableWidth - 1)
      plat::SetGadgetAttribute(bar, plat::GadgetAttribute::kMaximum, tableWidth - 1);
  }
  // needed equals hidden exactly when the bar is in the wrong state: needed but hidden, or shown
  // but not needed. In the other two cases there is nothing to switch.
  if (needed != plat::IsGadgetHidden(bar)) return false;
  // Back to the left edge before it is hidden, so that the bar does not reappear later at an old
  // position.
  if (!needed) plat::SetGadgetState(bar, 0);
  plat::HideGadget(bar, !needed);
  return true;
}

void ResetScrollBars(int first, int second) {
  for (int bar : {first, second})
    if (plat::IsGadget(bar)) plat::SetGadgetState(bar, 0);
}

}  // namespace

// Gives -1 when no loader is installed. Otherwise the id is read after the load, so it is the
// student who is current once the loader has finished.
std::int32_t LoadCurrentStudentDocument(bool reload) {
  if (!core::SelectionHooks.loadStudentDocument) return -1;
  core::SelectionHooks.loadStudentDocument(core::LoginUsername, core::LoginPassword, reload ? 1 : 0, 0);
  return core::CurrentStudentId;
}

void DrawStudentList() {
  // Cleared before the early return, so a list that can't be drawn leaves no hovered pupil behind
  // for a click to act on.
  HoverStudentId = 0;
  HoverStudentRow = -1;
  StudentListTextsShown.clear();
  if (!plat::IsGadget(kStudentListCanvas) || !plat::StartDrawing(plat::CanvasOutput(kStudentListCanvas))) return;
  const int first = std::max(plat::IsGadget(kStudentListScrollBar) ? plat::GetGadgetState(kStudentListScrollBar) : 0, 0);
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  plat::Box(0, 0, w, h, plat::kWhite);
  plat::DrawingFont(kFontStudentList);
  const int t = plat::TextHeight("|");
  const ListLayout layout = MeasureStudentList(w);
  const int b = layout.header;
  // The header height, table width and column places are published for code outside the drawing.
  // The places are stored with the shift already taken off, as canvas positions.
  StudentListHeader = b;
  StudentListWidth = layout.width;
  // The whole table moves sideways, names and all.
  const int shift = std::clamp(SidewaysPosition(), 0, std::max(layout.width - w, 0));
  // True only for a text that lies wholly within the canvas width. StudentListTextsShown keeps
  // this with each text, so a clipped or shortened one can be told from one that is fully
  // readable.
  const auto inView = [w](int left, int width) { return left >= 0 && left + width <= w; };
  StudentListColumns.clear();
  for (const ListColumn& column : layout.columns) StudentListColumns.push_back({column.left - shift, column.width});

  const std::string nameTitle = ShownText("[Student] name");
  const int nameTitleWidth = plat::TextWidth(nameTitle);
  plat::DrawText(kNameTitleX - shift, b - t, nameTitle, kTextGrey, plat::kWhite);
  StudentListTextsShown.push_back(
      {nameTitle, inView(kNameTitleX - shift, nameTitleWidth) && kNameTitleX + nameTitleWidth <= kNameRight});
  for (const ListColumn& column : layout.columns) {
    const int x = column.left - shift;
    const int tw = plat::TextWidth(column.title);
    if (!column.upright) plat::DrawText(x + (column.width - tw) / 2, b - t, column.title, kTextGrey, plat::kWhite);
    else plat::DrawRotatedText(x + (column.width - t) / 2, b - 4, column.title, 90, kTextGrey);
    StudentListTextsShown.push_back({column.title, inView(x, column.width)});
  }

  // Both stay -1 when the pointer is over no column or no row. They are found separately, so a
  // pointer in the header can still have a column but no row.
  int hoverColumn = -1;
  int hoverRowY = -1;
  if (first < core::StudentArrayCount) {
    int y = b;
    for (int index = first; index < core::StudentArrayCount; ++index) {
      const core::StudentRecord& s = core::StudentArray[Index(index)];
      const plat::Colour colour = s.effectiveFormId == 0 ? kNoFormRed : kTextGrey;
      // Guards the lookup in the icon table; a state outside 0 to 4 shows no icon.
      if (s.documentState >= 0 && s.documentState <= 4) {
        const int icon = core::IconImage(kStateIconFirst[s.documentState]);
        if (icon >= 0) {
          plat::SetDrawMode(plat::kDrawAlphaBlend);
          plat::DrawImage(icon, 4 - shift, y + 3, kStateIconSize, kStateIconSize);
          plat::SetDrawMode(plat::kDrawDefault);
        }
      }
      const int textY = y + (kStudentRowHeight - t) / 2;
      // A row the canvas cuts at its foot shows whole once scrolled up.
      const bool wholeRow = y + kStudentRowHeight <= h;
      const int nameWidth = plat::TextWidth(s.displayName);
      plat::DrawText(kNameX - shift, textY, s.displayName, colour, plat::kWhite);
      // Wipes the part of a long name that runs past the name area, so it must come after the name
      // and before the cells. The width reaches the canvas edge whatever the shift: with a canvas
      // of 600 and a shift of 50 it starts at 126 and is 474 wide.
      plat::Box(kNameRight - shift, textY, w - kNameRight + shift, kStudentRowHeight, plat::kWhite);
      if (wholeRow)
        StudentListTextsShown.push_back(
            {s.displayName, inView(kNameX - shift, nameWidth) && kNameX + nameWidth <= kNameRight});
      const std::string row = RowText(s);
      for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const ListColumn& column = layout.columns[i];
        const int x = column.left - shift;
        const std::string whole = core::GetTextField(row, static_cast<int>(i) + 1, "|");
        // Shortened from the end until it fits. The whole text is kept beside it, so that a
        // shortened cell is recorded in full but as not fully shown.
        std::string cell = whole;
        while (!cell.empty() && plat::TextWidth(cell) > column.width) cell.pop_back();
        // Cells scrolled wholly out of view are not drawn, yet they are still recorded below.
        if (x < w && x + column.width > 0)
          plat::DrawText(x + (column.width - plat::TextWidth(cell)) / 2, textY, cell, colour, plat::kWhite);
        if (wholeRow) StudentListTextsShown.push_back({whole, cell == whole && inView(x, column.width)});
        if (hoverColumn < 0 && x < StudentListPointerX && StudentListPointerX < x + column.width)
          hoverColumn = static_cast<int>(i);
      }
      // Both comparisons are strict, so a pointer exactly on the line between two rows hovers
      // neither. The first row starts at the header's foot, which keeps the header from counting
      // as a row.
      const bool hovered = y < StudentListPointerY && StudentListPointerY < y + kStudentRowHeight;
      if (hovered) {
        HoverStudentId = s.id;
        HoverStudentRow = index;
        hoverRowY = y;
      }
      // One tint at most for a row: the current student comes before the selected ones, and these
      // before the hovered one.
      if (s.id == core::CurrentStudentId) Tint(0, y, w, kStudentRowHeight, plat::RGB(0, 128, 255));
      else if (s.selected != 0) Tint(0, y, w, kStudentRowHeight, plat::RGB(0, 255, 128));
      else if (hovered) Tint(0, y, w, kStudentRowHeight, plat::RGB(255, 128, 128));
      y += kStudentRowHeight;
      if (y > h) break;
    }
    if (hoverColumn >= 0) {
      const ListColumnPlace& place = StudentListColumns[Index(hoverColumn)];
      Tint(place.left, 0, place.width, b, plat::RGB(255, 128, 128));
    }
  }
  plat::Line(kStudentColumnsLeft - shift, 0, kStudentColumnsLeft - shift, h, plat::kBlack);
  plat::Line(0, b, w, b, plat::kBlack);
  plat::StopDrawing();

  // The in-place attendance field over the hovered attendance cell.
  const int k = hoverColumn;
  // The rows start at b and are equally high, so this is the hovered row counted from the top of
  // the canvas; -1 without one. The record is found through HoverStudentRow instead, which
  // includes the rows scrolled away.
  const int r = hoverRowY >= 0 ? (hoverRowY - b) / kStudentRowHeight : -1;
  if (k >= 5 && k <= 9 && r >= 0 && ShowingCurrentReportPeriod() && AttendanceEditing != 0 && HoverStudentRow >= 0) {
    // Remembers which figure the field stands for; it is set back to -1 whenever the field is
    // hidden.
    EditedAttendanceColumn = k;
    if (plat::IsGadget(kStudentListEditor)) {
      const ListColumnPlace& place = StudentListColumns[Index(k)];
      plat::ResizeGadget(kStudentListEditor, place.left, hoverRowY, place.width, kStudentRowHeight);
      plat::SetGadgetText(kStudentListEditor,
                          std::to_string(AttendanceFigure(core::StudentArray[Index(HoverStudentRow)], k)));
      plat::HideGadget(kStudentListEditor, false);
    }
  } else {
    EditedAttendanceColumn = -1;
    if (plat::IsGadget(kStudentListEditor)) plat::HideGadget(kStudentListEditor, true);
  }
  // Done after StopDrawing, since showing or hiding the bar calls for a new layout of the panel,
  // which gets this function for its redraw. At an unchanged canvas width the next drawing finds
  // the bar already right and stops here.
  if (FitSidewaysScrollBar(layout.width, w)) LayoutStudentPanel(DrawStudentList);
}

void StudentListScrollCallback() { DrawStudentList(); }

int FillFormsCombo(int gadget, std::int32_t selectedFormId, int onlyGadget) {
  if (!plat::IsGadget(gadget)) return 0;
  // A combo that is not the one named by onlyGadget drops the given form and keeps its own choice.
  // With -1 as onlyGadget the form applies to whichever combo is filled.
  if (onlyGadget != -1 && onlyGadget != gadget) selectedFormId = -1;
  // The present choice has to be read before the items are cleared. A combo with nothing chosen
  // counts as form 0.
  if (selectedFormId < 0) {
    const int current = plat::GetGadgetState(gadget);
    selectedFormId = current >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, current)) : 0;
  }
  plat::ClearGadgetItems(gadget);
  auto add = [gadget](std::string_view text, std::int32_t id) {
    const int item = plat::AddGadgetItem(gadget, -1, text);
    plat::SetGadgetItemData(gadget, item, id);
    return item;
  };
  const bool admin = core::UserIsAdministrator != 0;
  // The first item depends on the combo: "All" for the main and manager lists, dashes for most
  // others. The quickstart combo gets neither, nor does the student's form combo for a user who is
  // not an administrator.
  if (gadget == kFormCombo || gadget == kManagerFormCombo) add(ShownText("All [forms]"), 0);
  else if (gadget != kQuickstartFormCombo && (gadget != kStudentFormCombo || admin)) add("- - -", 0);

  const bool mainCombo = gadget == kFormCombo;
  const bool pastPeriod = mainCombo && !ShowingCurrentReportPeriod();
  const bool permittedOnly = mainCombo || gadget == kStudentFormCombo;
  int chosen = -1;
  for (const auto& form : core::FormList) {
    // Without the permission hook no form passes, so these two combos then list no forms.
    if (permittedOnly && !(core::SelectionHooks.userMayEditForm && core::SelectionHooks.userMayEditForm(form.name)))
      continue;
    std::string name = form.name;
    // A past period lists only the forms in ReportFormMap. Forms hidden since then are included,
    // without the leading character that marks them as hidden; in other cases hidden forms are
    // left out.
    if (pastPeriod) {
      if (!core::ReportFormMap.contains(std::to_string(form.id))) continue;
      if (core::IsHiddenName(name)) name.erase(0, 1);
    } else if (core::IsHiddenName(name)) {
      continue;
    }
    const int item = add(name, form.id);
    if (form.id == selectedFormId && chosen < 0) chosen = item;
  }
  // This item has id 0 just like "All" at the top, so the two can be told apart only by their
  // position.
  if (mainCombo && admin) add("- - -", 0);
  // A form that is no longer listed falls back to the first item.
  plat::SetGadgetState(gadget, chosen >= 0 ? chosen : 0);
  return 0;
}

void RefreshFormCombos(std::int32_t selectedFormId, int onlyGadget) {
  for (int gadget : {kTeacherFormCombo, kFormNextCombo, kStudentFormCombo, kManagerFormCombo, kFormCombo,
                     kWizardFormCombo, kQuickstartFormCombo})
    FillFormsCombo(gadget, selectedFormId, onlyGadget);
}

std::optional<core::FormFilterChoice> MainFormFilter() {
  if (!plat::IsGadget(kFormCombo)) return core::FormFilterChoice{};
  const int index = plat::GetGadgetState(kFormCombo);
  if (index < 0) return std::nullopt;
  // Carries the position as well as the id, because the main combo can hold two items with id 0.
  // No choice at all gives nullopt, while a missing combo gives the default filter.
  return core::FormFilterChoice{index, static_cast<std::int32_t>(plat::GetGadgetItemData(kFormCombo, index))};
}

void FillReportsCombo(int gadget, std::int32_t reportId, int sourceGadget) {
  if (!plat::IsGadget(gadget)) return;
  // Keeps the combo's own report when another combo is the source or the id is negative; it must
  // be read before the clearing below.
  if ((sourceGadget != -1 && sourceGadget != gadget) || reportId < 0) {
    const int current = plat::GetGadgetState(gadget);
    reportId = current >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, current)) : 0;
  }
  plat::ClearGadgetItems(gadget);
  int chosen = 0;
  for (const auto& report : core::ReportList) {
    if (core::IsHiddenName(report.name)) continue;
    const int item = plat::AddGadgetItem(gadget, -1, report.name);
    plat::SetGadgetItemData(gadget, item, report.id);
    if (report.id == reportId) chosen = item;
  }
  // With no visible report, one dashed item with id 0 keeps the combo from being empty, so that
  // selecting item 0 below is valid.
  if (plat::CountGadgetItems(gadget) == 0) {
    plat::AddGadgetItem(gadget, -1, "- - -");
    plat::SetGadgetItemData(gadget, 0, 0);
  }
  plat::SetGadgetState(gadget, chosen);
}

void HandleReportPeriodChange() {
  // Comes first, while CurrentReportId still names the period being left.
  QueueChangedParagraphs();
  const int row = plat::GetGadgetState(kReportCombo);
  if (row >= 0) core::CurrentReportId = static_cast<std::int32_t>(plat::GetGadgetItemData(kReportCombo, row));
  // The period's season picks which of a form's layouts its reports take.
  core::CurrentReportLayoutId = core::ReportSeasonById(core::CurrentReportId);
  const bool current = ShowingCurrentReportPeriod();
  SetReadOnlyView(!current);
  // The main combo is set before the download: to the user's own form in the current period, to id
  // 0 in a past one.
  RefreshFormCombos(current ? core::CurrentUserFormId : 0, kFormCombo);
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId, 0, 0);
  // Refills the form combos once more after the download, each keeping its choice. The student
  // array is built after that, and the open report is reloaded last.
  RefreshFormCombos(-1, -1);
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  if (Services().fillEmailRecipientsList) Services().fillEmailRecipientsList();
  LoadCurrentStudentDocument(true);
}

void HandleFormComboEvent() {
  // Runs on every event of the combo, not just on a change, so it stands before the test of the
  // type.
  QueueChangedParagraphs();
  if (CurrentEvent.type != plat::GadgetEventType::kChange) return;
  ResetScrollBars(kManagerVScroll, kManagerHScroll);
  ResetScrollBars(kAssessmentVScroll, kAssessmentHScroll);
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  if (Services().fillEmailRecipientsList) Services().fillEmailRecipientsList();
}

// A plain click selects one pupil and makes him current, control toggles one and leaves the
// others, and shift selects a range. A clickedId of 0, below the rows, makes nobody current, but
// without control it still clears the flags.
void SelectStudentsByClick(std::int32_t clickedId, bool shift, bool control) {
  bool range = false;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    core::StudentRecord& s = core::StudentArray[Index(i)];
    // The range opens at the current student and closes at the clicked one. In a list of 10, 20,
    // 30, 40 with 20 current, a shift click on 40 clears 10 and selects 20, 30 and 40. If the
    // current student is the one clicked, the range opens and closes on that row.
    if (s.id == core::CurrentStudentId && shift) range = !range;
    if ((!shift && !control) || shift) s.selected = range ? 1 : 0;
    if (clickedId != 0 && s.id == clickedId) {
      if (core::CurrentStudentId == 0) core::CurrentStudentId = s.id;
      if (control) {
        s.selected = s.selected != 0 ? 0 : 1;
      } else if (shift) {
        range = !range;
        s.selected = 1;
      } else {
        core::CurrentStudentId = s.id;
      }
      // The current student stays selected when clicked, so a control click can't switch him off.
      if (s.id == core::CurrentStudentId) s.selected = 1;
    }
  }
}

void SelectStudentsInGroupWriting(std::int32_t clickedId) {
  const std::int32_t before = core::CurrentStudentId;
  // The first selected pupil besides the current one, looked up before the click changes any flag.
  // Null means the current student is alone in the group.
  core::StudentRecord* other = nullptr;
  for (int i = 0; i < core::StudentArrayCount && other == nullptr; ++i) {
    core::StudentRecord& s = core::StudentArray[Index(i)];
    if (s.selected != 0 && s.id != core::CurrentStudentId) other = &s;
  }
  if (core::StudentRecord* clicked = ListedStudent(clickedId)) {
    if (other == nullptr) {
      // With nobody else selected, a click on the current student does nothing, so the group can't
      // be emptied; a click on another pupil adds him.
      if (clicked->id != core::CurrentStudentId) clicked->selected = clicked->selected != 0 ? 0 : 1;
    } else {
      clicked->selected = clicked->selected != 0 ? 0 : 1;
      // When the current student is taken out, the role passes on: with 12 and 15 selected and 12
      // current, a click on 12 leaves 15 as current.
      if (clicked->selected == 0 && clicked->id == core::CurrentStudentId) core::CurrentStudentId = other->id;
    }
  }
  // The student the group writing started with becomes current again whenever he is selected,
  // ahead of the choice made above.
  if (const core::StudentRecord* start = ListedStudent(GroupStartStudentId); start && start->selected != 0)
    core::CurrentStudentId = start->id;
  if (core::CurrentStudentId != before) {
    if (const core::StudentRecord* now = ListedStudent(core::CurrentStudentId)) CopyCurrentStudentValues(*now);
    LayoutEditor(1);
  }
  // Comes last, because the stored group also contains the current student, who may just have
  // changed.
  RewritePressedGroup();
}

void HandleStudentListEvent() {
  using T = plat::GadgetEventType;
  const plat::Event& e = CurrentEvent;
  switch (e.type) {
    case T::kMouseMove:
      StudentListPointerX = e.x;
      StudentListPointerY = e.y;
      DrawStudentList();
      return;
    case T::kRightClick:
      if (core::GroupWritingMode == 0) ShowStudentListMenu();
      return;
    case T::kLeftClick:
    case T::kLeftDoubleClick:
      // The student under the click itself, not under the last move.
      StudentListPointerX = e.x;
      StudentListPointerY = e.y;
      DrawStudentList();
      break;
    default:
      return;
  }
  // Group writing only changes the members of the group; it returns before the loading of a report
  // below.
  if (core::GroupWritingMode != 0) {
    SelectStudentsInGroupWriting(HoverStudentId);
    DrawStudentList();
    return;
  }
  // While attendance is edited a click selects nobody. The redraw puts the editing field over the
  // clicked cell.
  if (AttendanceEditing != 0) {
    DrawStudentList();
    return;
  }
  // Must come before the selection changes, while the pupil being left is still the current one.
  QueueChangedParagraphs();
  const bool shift = (e.modifiers & plat::Modifier::kShift) != 0;
  const bool control = (e.modifiers & plat::Modifier::kControl) != 0;
  // A plain click on the pupil whose report is open shows it as choosing
  // him does: at the current subject (his report is not loaded again).
  const bool openPupil = !shift && !control && HoverStudentId != 0 && HoverStudentId == core::CurrentStudentId;
  // Makes the clicked pupil current, which is why openPupil is worked out before it; afterwards
  // the comparison would hold for any plain click on a row.
  SelectStudentsByClick(HoverStudentId, shift, control);
  DrawStudentList();
  LoadCurrentStudentDocument(false);
  if (openPupil && writing::EditorHooks().scrollToSubject)
    writing::EditorHooks().scrollToSubject(core::CurrentSubjectName);
  // A double click where no row lies opens no student.
  if (e.type == T::kLeftDoubleClick && HoverStudentId != 0 && core::CurrentStudentId > 0 &&
      (core::UserIsAdministrator != 0 || core::SchoolDetails.studentedit != 0) &&
      Services().openStudentEditWindow)
    Services().openStudentEditWindow(core::CurrentStudentId, kMainWindow);
}

void ShowStudentListMenu() {
  if (core::GroupWritingMode != 0) return;
  // Built anew for each showing, since its items depend on attendance editing, the user's rights
  // and the report period.
  if (plat::IsMenu(kStudentListMenu)) plat::FreeMenu(kStudentListMenu);
  if (plat::CreatePopupMenu(kStudentListMenu) < 0) return;
  if (AttendanceEditing != 0) {
    AddMenuItemWithIcon(kMenuSetAttendedForAll, "Set attended for all listed", kImageAttendance, kItemWithIcon,
                        kStudentListMenu);
    AddMenuItemWithIcon(kMenuSetTotalForAll, "Set total for all listed", kImageAttendance, kItemWithIcon,
                        kStudentListMenu);
  } else {
    // The two orders take consecutive menu ids, so each sort command needs first and first + 1 for
    // itself.
    auto sortPair = [](int first) {
      AddMenuItemWithIcon(first, "Forename, Surname", 0, kItemPlain, kStudentListMenu);
      AddMenuItemWithIcon(first + 1, "Surname, Forename", 0, kItemPlain, kStudentListMenu);
    };
    OpenSubMenuWithIcon("Sort", kImageSort);
    sortPair(kMenuSortForename);
    plat::AddMenuSeparator();
    OpenSubMenuWithIcon("[Form]", 0);
    sortPair(kMenuSortFormForename);
    plat::CloseSubMenu();
    OpenSubMenuWithIcon("Year", 0);
    sortPair(kMenuSortYearForename);
    plat::CloseSubMenu();
    plat::CloseSubMenu();
    if (core::UserIsAdministrator != 0) {
      const bool past = !ShowingCurrentReportPeriod();
      OpenSubMenuWithIcon(past ? "Force old document layout to" : "Set layout to...", kImageProfiles);
      if (!past) AddMenuItemWithIcon(kMenuFormLayoutSetting, "[Form] setting", 0, kItemPlain, kStudentListMenu);
      if (!past && !core::LayoutList.empty()) plat::AddMenuSeparator();
      // Counts the items added, not the places in LayoutList. With layouts A, hidden B and C, C
      // gets number 1 in the current period but 2 in a past one, where hidden layouts are listed.
      // Whoever turns the id back into a layout has to skip in the same way.
      int n = 0;
      for (const auto& layout : core::LayoutList) {
        // Keeps the ids within the number set aside for layouts; further layouts get no item.
        if (n >= kLayoutMenuItemCount) break;
        if (!past && core::IsHiddenName(layout.name)) continue;
        AddMenuItemWithIcon((past ? kMenuFirstForcedLayout : kMenuFirstSetLayout) + n, layout.name, 0, kItemPlain,
                            kStudentListMenu);
        ++n;
      }
      plat::CloseSubMenu();
    }
  }
  plat::ShowPopupMenu(kStudentListMenu, kMainWindow);
}

void InstallStudentPanelHandlers() {
  SetGadgetHandler(kReportCombo, [] {
    if (CurrentEvent.type == plat::GadgetEventType::kChange) HandleReportPeriodChange();
  });
  // Connected without a test of the event type, unlike the report combo, because the handler has
  // work to do before its own test.
  SetGadgetHandler(kFormCombo, HandleFormComboEvent);
  SetGadgetHandler(kStudentListCanvas, HandleStudentListEvent);
  ConnectPupilListCommands();
  ConnectAttendanceEditing();
}

}  // namespace mainwindow
