#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "admin/ids.h"
#include "core/ids.h"
#include "layouts/ids.h"

namespace roster::ids {

// ---------------------------------------------------------------------------
// The Students window (window 37).
inline constexpr int kStudentsWindow = 37;
inline constexpr int kStudentsList = 748;  // item data: the student's id
inline constexpr int kStudentsHelpButton = 749;
inline constexpr int kStudentsWizardButton = 750;
inline constexpr int kStudentsRefreshButton = 751;
inline constexpr int kStudentsAddButton = 752;
inline constexpr int kStudentsEditButton = 753;
inline constexpr int kStudentsDeleteButton = 754;
inline constexpr int kStudentsInactiveFormCombo = 756;  // "All [forms]" (0), then the forms
inline constexpr int kStudentsMarkInactiveButton = 757;
// The list's right-click menu: a year or a layout for the selected students.
inline constexpr int kStudentsForceMenu = 0;
inline constexpr int kMenuForceYearFirst = 301;  // "Use [form] setting"; 302 on the school years
inline constexpr int kMenuForceYearLast = 318;
inline constexpr int kMenuForceLayoutFirst = 319;  // "Use [form] setting"; 320 on the layouts
inline constexpr int kMenuForceLayoutLast = 337;

// ---------------------------------------------------------------------------
// The student editor (window 38).
inline constexpr int kStudentEditWindow = admin::ids::kStudentEditWindow;
inline constexpr int kStudentFormLabel = 777;
inline constexpr int kStudentHelpButton = 778;
inline constexpr int kStudentAddFormButton = 779;
inline constexpr int kStudentUpnField = admin::ids::kStudentUpnField;  // data: the edited student's id
inline constexpr int kStudentForenameField = 781;
inline constexpr int kStudentKnownAsField = 782;
inline constexpr int kStudentSurnameField = 783;
inline constexpr int kStudentPronounCombo = admin::ids::kStudentPronounCombo;  // the gender code + 1
inline constexpr int kStudentDobField = 785;
inline constexpr int kStudentFormCombo = 786;
inline constexpr int kStudentLayoutCombo = layouts::kStudentLayoutCombo;
inline constexpr int kStudentYearCombo = core::ids::kStudentYearCombo;  // data: the year id, -3 the form's
inline constexpr int kStudentEmailField = 789;
inline constexpr int kStudentCopiesField = 790;
inline constexpr int kPortraitButton = admin::ids::kPortraitButton;  // data: the portrait's image id
inline constexpr int kPortraitBox = admin::ids::kPortraitBox;
inline constexpr int kStudentHintLine = 793;
inline constexpr int kStudentOkButton = 794;
inline constexpr int kStudentCancelButton = 795;
// The Return key of the editor (the main loop moves to the next field).
inline constexpr int kStudentEditReturnMenu = 600;
// The form editor's year combo, refilled beside the student editor's.
inline constexpr int kFormYearCombo = admin::ids::kFormYearCombo;

// ---------------------------------------------------------------------------
// Pictures (places in the program's icon list).
inline constexpr int kImageStudents = 255;
inline constexpr int kImageStudentAdd = kImageStudents + 2 * core::ids::kOverlayStep;     // overlay 4
inline constexpr int kImageStudentEdit = kImageStudents + 4 * core::ids::kOverlayStep;    // overlay 8
inline constexpr int kImageStudentDelete = kImageStudents + 5 * core::ids::kOverlayStep;  // overlay 10
inline constexpr int kImageRemove = core::ids::kImageRemove;
inline constexpr int kImagePortrait = admin::ids::kImageSchoolLogo;  // "image.ico"
inline constexpr int kImagePlus = core::ids::kImagePlus;
inline constexpr int kImageNoPronoun = 212;
inline constexpr int kImageMale = 198;
inline constexpr int kImageFemale = 197;
inline constexpr int kImageThey = 199;
// A document's state icon is 39 + its state; a student without one shows 51.
inline constexpr int kImageFirstDocumentState = 39;
inline constexpr int kImageNoDocument = 51;

}  // namespace roster::ids
