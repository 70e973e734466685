#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "admin/ids.h"
#include "core/ids.h"
#include "layouts/ids.h"

namespace roster::ids {

// --- The student wizard (window 39) ------------------------------------------
inline constexpr int kStudentWizardWindow = 39;
inline constexpr int kStudentWizardList = 758;
inline constexpr int kStudentWizardHelpButton = 759;
inline constexpr int kStudentWizardClipboardButton = 760;
inline constexpr int kStudentWizardTextButton = 761;
inline constexpr int kStudentWizardCsvButton = 762;
inline constexpr int kStudentWizardCtfButton = 763;
inline constexpr int kStudentWizardAddButton = 765;
inline constexpr int kStudentWizardDeleteButton = 766;
inline constexpr int kStudentWizardPortraitsButton = 767;  // always hidden
inline constexpr int kStudentWizardOkButton = 768;
inline constexpr int kStudentWizardCancelButton = 769;
inline constexpr int kStudentWizardUpnField = 770;
inline constexpr int kStudentWizardForenameField = 771;
inline constexpr int kStudentWizardKnownAsField = 772;
inline constexpr int kStudentWizardSurnameField = 773;
inline constexpr int kStudentWizardDobField = 774;
inline constexpr int kStudentWizardPronounCombo = 775;
inline constexpr int kStudentWizardFormCombo = 776;
// Pictures of the wizard.
inline constexpr int kImageStudentsBanner = 255;
inline constexpr int kImageCsvButton = 193;
inline constexpr int kImageCtfButton = 192;
inline constexpr int kImagePronounHe = 198;
inline constexpr int kImagePronounShe = 197;
inline constexpr int kImagePronounThey = 199;
inline constexpr int kImagePronounNone = 212;
// ---------------------------------------------------------------------------
// The Documents window (46): the documents of the report period with their
// attendance figures.
inline constexpr int kDocumentsWindow = 46;
inline constexpr int kDocumentsList = 824;  // item data: the document id
inline constexpr int kDocumentsHelpButton = 825;
inline constexpr int kDocumentsRefreshButton = 826;
inline constexpr int kDocumentsAttendanceButton = 827;  // the attendance import
inline constexpr int kDocumentsEditButton = 828;        // no action
inline constexpr int kDocumentsDeleteButton = 829;      // no action
inline constexpr int kImageDocuments = 262;             // "documents"
inline constexpr int kImageDocumentStateFirst = 39;     // + the document's state_id

// The Attendance window (58): Help, Refresh and Import around a drawing area.
inline constexpr int kAttendanceWindow = 58;
inline constexpr int kAttendanceContainer = 575;
inline constexpr int kAttendanceHelpButton = 576;
inline constexpr int kAttendanceRefreshButton = 577;  // no action
inline constexpr int kAttendanceImportButton = 578;   // no action; shown to the administrator only
inline constexpr int kAttendanceCanvas = 579;
inline constexpr int kAttendanceVScroll = 580;
inline constexpr int kAttendanceHScroll = 581;
inline constexpr int kImageAttendance = 141;  // "attendance"

// The Student Assessment window's Import button (the window is built with
// the student manager): the assessment import.
inline constexpr int kAssessmentImportButton = 842;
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
// The Student Manager (window 56): the grid of report states per subject.
inline constexpr int kStudentManagerWindow = 56;
inline constexpr int kManagerContainer = core::ids::kStudentManagerContainer;  // 830
inline constexpr int kManagerCanvas = 831;
inline constexpr int kManagerVScroll = core::ids::kStudentManagerStudentScrollBar;  // 832
inline constexpr int kManagerHScroll = core::ids::kStudentManagerSubjectScrollBar;  // 833
inline constexpr int kManagerHelpButton = 834;
inline constexpr int kManagerRefreshButton = 835;

// The Student Assessment window (57): the grid of judgements per subject.
inline constexpr int kAssessmentWindow = core::ids::kStudentAssessmentWindow;  // 57
inline constexpr int kAssessmentContainer = 836;
inline constexpr int kAssessmentCanvas = 837;
inline constexpr int kAssessmentVScroll = 838;
inline constexpr int kAssessmentHScroll = 839;
inline constexpr int kAssessmentHelpButton = 840;
inline constexpr int kAssessmentRefreshButton = 841;

// Pictures of the grids' windows.
inline constexpr int kImageManagement = 263;  // "management"
inline constexpr int kImageAssessment = 142;  // "assessment.ico", the feature's picture
inline constexpr int kImageInternet = core::ids::kImageInternet;  // 79
// The report states' icons, by status value 0 to 4: round, t_created,
// t_empty, t_started, t_finished.
inline constexpr int kStatusIconImages[] = {51, 39, 40, 41, 45};

// Fonts of the grids (loaded at start-up).
inline constexpr int kFontGridSmall = 105;  // "Arial,7,b": word counts and cell texts
inline constexpr int kFontGridLarge = 106;  // "Arial,11,b": header, titles and names

}  // namespace roster::ids
