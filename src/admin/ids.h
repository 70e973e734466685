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
// The School Details window (window 12).
inline constexpr int kSchoolDetailsWindow = 12;
inline constexpr int kSchoolNameField = 273;
inline constexpr int kSchoolAddressField = 274;
inline constexpr int kSchoolTelephoneField = 275;
inline constexpr int kSchoolWebsiteField = 276;
inline constexpr int kSchoolEmailField = 277;
inline constexpr int kSchoolHeadCombo = 278;
inline constexpr int kSchoolAddTeacherButton = 279;
inline constexpr int kSchoolDeputyCombo = 280;
inline constexpr int kSchoolStudentsLabel = 281;
inline constexpr int kSchoolStudentAddBox = 282;
inline constexpr int kSchoolStudentEditBox = 283;
inline constexpr int kSchoolLogoButton = 284;  // its data: the chosen logo's image id
inline constexpr int kSchoolLogoImage = 285;
inline constexpr int kSchoolReportCombo = core::ids::kSchoolDetailsReportCombo;  // 286
inline constexpr int kSchoolAddReportButton = 287;
inline constexpr int kSchoolEncryptLocalBox = 288;
inline constexpr int kSchoolEncryptServerBox = 289;
inline constexpr int kSchoolAssessmentCombo = 290;
inline constexpr int kSchoolStudentWordCombo = 291;
inline constexpr int kSchoolFormWordCombo = 292;
inline constexpr int kSchoolPortraitsField = 293;
inline constexpr int kSchoolPickPortraitsButton = 294;
inline constexpr int kSchoolAlertField = 295;
inline constexpr int kSchoolHintLine = 296;
inline constexpr int kSchoolHelpButton = 297;
inline constexpr int kSchoolRefreshButton = 298;
inline constexpr int kSchoolOkButton = 300;
inline constexpr int kSchoolCancelButton = 301;

// The Grades window (window 45).
inline constexpr int kGradesWindow = 45;
inline constexpr int kGradeScaleList = 361;
inline constexpr int kGradesHelpButton = 362;
inline constexpr int kGradesRefreshButton = 363;
inline constexpr int kGradesEditButton = 364;
inline constexpr int kGradesOkButton = 365;
inline constexpr int kGradesCancelButton = 366;
inline constexpr int kGradesMenu = 13;  // the list's right-click menu
inline constexpr int kMenuSampleGrades = 434;  // its one entry, "Sample grades"

// ---------------------------------------------------------------------------
// Pictures of the icon list loaded at start-up.
inline constexpr int kImageImportSecondBrand = 145;  // "importhd.ico"
inline constexpr int kImageImportCorvinel = 146;     // "importcv.ico"
inline constexpr int kImageSchoolLogo = 173;         // "image.ico"
inline constexpr int kImageSetup = 191;              // "setup.ico"
inline constexpr int kImagePageGap = 221;            // "pagegap.ico"
inline constexpr int kImageTeachers = 254;           // "teachers.ico"
inline constexpr int kImageDemo = 123;               // "demo": the logo box without a logo
inline constexpr int kImageAssessmentStyle = 142;
inline constexpr int kImageGrades = 195;
inline constexpr int kImageSmallAdd = core::ids::kImagePlus;
inline constexpr int kImageSchoolDetails = 240;
// Pictures made at run time.
inline constexpr int kSchoolLogoPicture = 272;  // the logo box's picture

}  // namespace admin::ids
