#pragma once
// Fixed window, gadget and picture numbers of the administration subsystem.

#include "core/ids.h"

namespace admin::ids {

// ---------------------------------------------------------------------------
// The setup wizard: one window per page.
inline constexpr int kSetupSchoolWindow = 60;
inline constexpr int kSetupFormsWindow = 61;
inline constexpr int kSetupTeachersWindow = 62;
inline constexpr int kSetupSubjectsWindow = 63;
inline constexpr int kSetupLayoutWindow = 64;
inline constexpr int kSetupChangesWindow = 65;

// Page 1, the school (window 60).
inline constexpr int kSetupImportSecondBrandButton = 220;  // "Import Haldrune" (second brand)
inline constexpr int kSetupImportMainBrandButton = 221;    // "Import Veltrano" (main brand)
inline constexpr int kSetupImportCorvinelButton = 222;
inline constexpr int kSetupSchoolNameField = 223;
inline constexpr int kSetupAddressField = 224;
inline constexpr int kSetupTelephoneField = 225;
inline constexpr int kSetupWebsiteField = 226;
inline constexpr int kSetupEmailField = 227;
inline constexpr int kSetupSessionsBox = 228;
inline constexpr int kSetupLogoButton = 229;
inline constexpr int kSetupHintLine = 230;
inline constexpr int kSetupLogoImage = 231;
inline constexpr int kSetupSchoolHelpButton = 232;
inline constexpr int kSetupSchoolNextButton = 233;
inline constexpr int kSetupSchoolCancelButton = 234;

// Page 2, the forms (window 61).
inline constexpr int kSetupFormsHelpButton = 235;
inline constexpr int kSetupFormsRows = 236;
inline constexpr int kSetupFormsAddButton = 237;
inline constexpr int kSetupFormsDeleteButton = 238;
inline constexpr int kSetupFormsBackButton = 239;
inline constexpr int kSetupFormsNextButton = 240;
inline constexpr int kSetupFormsCancelButton = 241;

// Page 3, the teachers (window 62).
inline constexpr int kSetupTeachersHelpButton = 242;
inline constexpr int kSetupTeachersRows = 243;
inline constexpr int kSetupTeachersAddButton = 244;
inline constexpr int kSetupTeachersDeleteButton = 245;
inline constexpr int kSetupTeachersHeadButton = 246;
inline constexpr int kSetupTeachersBackButton = 247;
inline constexpr int kSetupTeachersNextButton = 248;
inline constexpr int kSetupTeachersCancelButton = 249;

// Page 4, the subjects (window 63).
inline constexpr int kSetupSubjectsHelpButton = 250;
inline constexpr int kSetupEnglishSetButton = 251;
inline constexpr int kSetupEnglishWelshSetButton = 252;
inline constexpr int kSetupWelshEnglishSetButton = 253;
inline constexpr int kSetupWelshSetButton = 254;
inline constexpr int kSetupBankChoiceCombo = 255;
inline constexpr int kSetupSubjectsRows = 256;
inline constexpr int kSetupSubjectsAddButton = 257;
inline constexpr int kSetupSubjectsUpButton = 258;
inline constexpr int kSetupSubjectsDownButton = 259;
inline constexpr int kSetupSubjectsBreakButton = 260;
inline constexpr int kSetupSubjectsDeleteButton = 261;
inline constexpr int kSetupSubjectsBackButton = 262;
inline constexpr int kSetupSubjectsNextButton = 263;
inline constexpr int kSetupSubjectsCancelButton = 264;

// Page 5, the layout (window 64).
inline constexpr int kSetupLayoutHelpButton = 265;
inline constexpr int kSetupLayoutBackButton = 266;
inline constexpr int kSetupLayoutNextButton = 267;
inline constexpr int kSetupLayoutCancelButton = 268;

// Page 6, the changes (window 65).
inline constexpr int kSetupChangesHelpButton = 269;
inline constexpr int kSetupChangesBackButton = 270;
inline constexpr int kSetupChangesOkButton = 271;
inline constexpr int kSetupChangesCancelButton = 272;

// ---------------------------------------------------------------------------
// Pictures of the icon list loaded at start-up.
inline constexpr int kImageImportSecondBrand = 145;  // "importhd.ico"
inline constexpr int kImageImportCorvinel = 146;     // "importcv.ico"
inline constexpr int kImageSchoolLogo = 173;         // "image.ico"
inline constexpr int kImageSetup = 191;              // "setup.ico"
inline constexpr int kImagePageGap = 221;            // "pagegap.ico"
inline constexpr int kImageTeachers = 254;           // "teachers.ico"

}  // namespace admin::ids
