#pragma once
// The School Details window (12: the school's contact details, head and
// deputy, current report period, assessment style, terminology, encryption
// choices, portraits folder, alert text and logo) and the Grades window (45:
// the 49 grade scales), built on first use and afterwards only filled and
// shown again. Their events are school_windows_events.h.
//
// Each window records its owner in its window data while it is open; an
// owner of 0 reuses the owner of the last opening.
//
// Window thread only.

#include <cstdint>
#include <string_view>

namespace admin {

// Builds or re-shows window 12 and fills it from SchoolDetails (the logo
// shown with the signed-in teacher's user and password).
void OpenSchoolDetailsWindow(std::string_view user, std::string_view password, int owner);

// Puts the values of SchoolDetails into window 12, including the logo whose
// id the logo button holds; nothing when the window does not exist.
void FillSchoolDetailsFields(std::string_view user, std::string_view password);

// Fills a teacher combo from UserList: "- - -" (data 0) first, then each
// teacher (data = id) by full name in the Head and Deputy combos when the
// teacher has one, else by login. selectId is selected (else "- - -"); a
// negative selectId, or any when onlyGadget is neither -1 nor this gadget,
// keeps the combo's current choice. Nothing when the combo does not exist.
void FillTeachersCombo(int gadget, std::int32_t selectId, int onlyGadget);
// Both teacher combos of window 12 (Head and Deputy) as above.
void FillHeadDeputyCombos(std::int32_t selectId, int onlyGadget);

// Builds (with 49 empty rows) or re-shows window 45 and fills its list.
void OpenGradesWindow(int owner);

// Writes row i of the scales list from GradeScaleTable entry i: title,
// grades, the tick of its enabled flag and its colour.
void FillGradeScalesList();

// The colours of a ticked and an unticked scale row.
std::int32_t GradeRowColour(bool ticked);

}  // namespace admin
