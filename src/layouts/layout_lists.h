#pragma once
// The Layouts window (window 28) and the lists that show layouts: the
// window's list of every layout with its kind, orientation and dates, the
// layout pickers of the form and student editors, the subject pickers of the
// layout dialogs, and the opening of the right editor for a layout. The
// window's buttons are handled by the main loop.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "core/records.h"

namespace layouts {

// The texts of one row of the Layouts list: name (without a hidden layout's
// "!"), sections, mode, orientation, created, updated.
std::string LayoutsListRow(const core::LayoutRecord& layout);
// The row's colour: hidden, then advanced, then normal.
int LayoutsListColour(const core::LayoutRecord& layout);

// Builds window 28 on first use (or brings it back for owner; 0: the
// previous owner), fills its list and shows it. The open report's changed
// paragraphs are queued first through queueChangedParagraphs.
void OpenLayoutsWindow(int owner);
// Refills the Layouts list from LayoutList (nothing when it does not exist).
void FillLayoutsList();

// Refills one layout picker: "- - -" (or the student editor's "Use [form]
// setting") then the visible layouts. targetGadget not -1 and not this
// picker makes the id -1; an id below 0 keeps the picker's choice.
void FillLayoutCombo(int gadget, std::int32_t layoutId, int targetGadget);
// The form editor's three season pickers and the student editor's picker.
void FillLayoutCombos(std::int32_t layoutId, int targetGadget);

// Refills one subject picker with the subjects (BuildSubjectComboItems) and
// the bank field beside it; nothing when it does not exist.
void FillSubjectCombo(int gadget, std::int32_t subjectId, int targetGadget, bool withNone);
// The subject pickers of the section dialogs and the grid editor (646, 663,
// 678, 721), after the statement bank list is rebuilt; then the main
// window's pick lists.
void RefreshSubjectCombos(std::int32_t subjectId, int targetGadget, bool withNone);

// Refills a season picker with "Summer", "Spring", "Winter" (data 0 to 2)
// selecting season; targetGadget not -1 and not this picker, or a season
// below 0, keeps its choice (Summer when none). Nothing when it does not exist.
void FillSeasonCombo(int gadget, std::int32_t season, int targetGadget);
// Refills a school year picker with the years of YearGroupList (the student
// editor's first offers "Use [form] setting", data -3) selecting yearId;
// targetGadget not -1 and not this picker, or an id of -4 or less, keeps
// its choice. Nothing when it does not exist.
void FillYearCombo(int gadget, std::int32_t yearId, int targetGadget, bool withFormSetting);

// Opens the advanced editor for an advanced layout and the normal editor for
// any other layout or, when no layout has the id, for a new layout. Leaves
// LayoutList at the layout found.
void OpenLayoutEditorById(const std::string& user, const std::string& password, std::int32_t layoutId, int owner,
                          int clone);

// What the lists need of the subsystems above (set at start-up).
struct LayoutListServices {
  std::function<void()> queueChangedParagraphs;
  std::function<void()> rebuildStatementBankList;
  std::function<void()> selectSubjectInPickLists;
};
LayoutListServices& LayoutListHooks();

}  // namespace layouts
