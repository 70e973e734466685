#pragma once
// The student panel's lists: the report period and form combos, the student
// list drawn on canvas 15 (one 27-pixel row per student of StudentArray with
// its state icon, name and ten columns; scroll bar 17 scrolls it down and,
// while the canvas is narrower than its columns, scroll bar 40 sideways) and
// the handlers of their events.
//
// Window thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/selection_services.h"

#include "core/report_selection.h"

namespace mainwindow {

// List state: the pointer on canvas 15, and what the last drawing found
// under it.
inline int StudentListPointerX = -1;
inline int StudentListPointerY = -1;
inline std::int32_t HoverStudentId = 0;
inline int HoverStudentRow = -1;       // index into StudentArray, -1 none
inline int EditedAttendanceColumn = -1;  // 5 to 9 while field 16 is shown
inline std::int32_t AttendanceEditing = 0;
inline std::int32_t GroupStartStudentId = 0;

// The names, column headings and cells as the list's last drawing showed
// them, in drawing order: each text, and whether it showed whole (within
// the canvas and its own column, nothing of it cut off). The rows the canvas
// cuts at its foot are left out: scrolling down shows them.
struct ShownListText {
  std::string text;
  bool whole = false;
};
inline std::vector<ShownListText> StudentListTextsShown;
// The list's columns as its last drawing placed them: each one's left edge
// on the canvas (moved by the sideways scrolling) and width, in the order of
// their headings; the height of the headings' row and the whole table's
// width.
struct ListColumnPlace {
  int left = 0;
  int width = 0;
};
inline std::vector<ListColumnPlace> StudentListColumns;
inline int StudentListHeader = 0;
inline int StudentListWidth = 0;

// Redraws canvas 15 and places or hides the in-place attendance field 16.
void DrawStudentList();
// The callback of scroll bars 17 and 40 (down and sideways).
void StudentListScrollCallback();

// Refills one form combo (see the combos of RefreshFormCombos): selects
// selectedFormId when onlyGadget is -1 or the gadget itself, else (or for a
// negative id) keeps the form it showed.
int FillFormsCombo(int gadget, std::int32_t selectedFormId, int onlyGadget);
// FillFormsCombo for the combos 528, 556, 786, 756, 12, 776 and 167.
void RefreshFormCombos(std::int32_t selectedFormId, int onlyGadget);
// The choice of the main window's form combo (12) for the student array:
// "All [forms]" when the combo does not exist, nothing when no entry is
// selected.
std::optional<core::FormFilterChoice> MainFormFilter();
// Fills a report combo with "- - -" or the visible report periods and
// selects reportId (-1, or another source gadget: the period it showed).
void FillReportsCombo(int gadget, std::int32_t reportId, int sourceGadget);

// Asks the report editor to open the current student's report; the loaded
// student's id, or -1 when nothing was loaded.
std::int32_t LoadCurrentStudentDocument(bool reload);

// The report period shown is the school's current one (editable).
using core::ShowingCurrentReportPeriod;

// Handlers of the panel's gadgets (the current event's values).
void HandleReportPeriodChange();
void HandleFormComboEvent();
void HandleStudentListEvent();

// A click on the student with id clickedId (0: below the rows) outside group
// writing and attendance editing: a plain click makes it current and the
// only one selected; control adds or removes it; shift selects every student
// from the current one to it, both included.
void SelectStudentsByClick(std::int32_t clickedId, bool shift, bool control);
// The same click in group writing.
void SelectStudentsInGroupWriting(std::int32_t clickedId);

// Builds and shows pop-up menu 11 over the main window.
void ShowStudentListMenu();

// Sets the handlers of the panel's gadgets and of the list's commands
// (pupil_list_commands.h, attendance_editing.h) in the main loop.
void InstallStudentPanelHandlers();

}  // namespace mainwindow
