#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "core/ids.h"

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

}  // namespace roster::ids
