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

}  // namespace roster::ids
