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
// The Fonts and Colours window (19) and the Format and page settings window (20).
inline constexpr int kFontsAndColoursWindow = 19;
inline constexpr int kPageSettingsWindow = 20;

// Fonts and Colours: the scroll area holding every row, and the 23 font
// entries in window order, each a preview field, a "Font" and a "Colour"
// button (entry k: the first number + k).
inline constexpr int kFontsScrollArea = 374;
inline constexpr int kFontPreviewFirst = 375;
inline constexpr int kFontButtonFirst = 398;
inline constexpr int kFontColourButtonFirst = 421;
inline constexpr int kFontEntryCount = 23;
inline constexpr int kBoxWidthSpin = 444;
inline constexpr int kBoxBorderSwatch = 445;
inline constexpr int kBoxAreaSwatch = 446;
inline constexpr int kBulletCombo = 447;
inline constexpr int kBorderWidthSpin = 448;
inline constexpr int kBorderColourSwatch = 449;
inline constexpr int kBorderDistanceSpin = 450;
inline constexpr int kBorderPage0Box = 451;    // "Page 0"
inline constexpr int kBorderPages1Box = 452;   // "Pages 1+"
inline constexpr int kFontsHelpButton = 453;
inline constexpr int kFontsRefreshButton = 454;
inline constexpr int kFontsOkButton = 455;
inline constexpr int kFontsCancelButton = 456;

// Format and page settings: each margin's track bar and its field.
inline constexpr int kTopMarginBar = 457;
inline constexpr int kBottomMarginBar = 458;
inline constexpr int kLeftMarginBar = 459;
inline constexpr int kRightMarginBar = 460;
inline constexpr int kHeaderMarginBar = 461;
inline constexpr int kFooterMarginBar = 462;
inline constexpr int kBoxMarginBar = 463;
inline constexpr int kTopMarginField = 464;
inline constexpr int kBottomMarginField = 465;
inline constexpr int kLeftMarginField = 466;
inline constexpr int kRightMarginField = 467;
inline constexpr int kHeaderMarginField = 468;
inline constexpr int kFooterMarginField = 469;
inline constexpr int kBoxMarginField = 470;
inline constexpr int kOddHeaderField = 471;
inline constexpr int kEvenHeaderField = 472;
inline constexpr int kOddFooterField = 473;
inline constexpr int kEvenFooterField = 474;
inline constexpr int kFrontHeaderField = 475;
inline constexpr int kFrontFooterField = 476;
inline constexpr int kSubjectBreaksBox = 477;  // "Allow subject breaks"
inline constexpr int kTwoSpacesBox = 478;      // "Two space rule"
inline constexpr int kTranslateCombo = 479;
inline constexpr int kNotSmartBox = 480;
inline constexpr int kForcedLimitsBox = 481;
inline constexpr int kStartPageSpin = 482;
inline constexpr int kSessionsBox = 483;
inline constexpr int kPageSettingsNoteLine = 484;
inline constexpr int kPageSettingsHelpButton = 485;
inline constexpr int kPageSettingsRefreshButton = 486;
inline constexpr int kPageSettingsOkButton = 487;
inline constexpr int kPageSettingsCancelButton = 488;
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
// The Images window (21): the school's images.
inline constexpr int kImagesWindow = 21;
inline constexpr int kImagesList = 489;
inline constexpr int kImagesHelpButton = 490;
inline constexpr int kImagesRefreshButton = 491;
inline constexpr int kImagesAddButton = 492;
inline constexpr int kImagesEditButton = 493;
inline constexpr int kImagesDeleteButton = 494;
inline constexpr int kImagesSaveAsButton = 495;
inline constexpr int kImagesOkButton = 496;
inline constexpr int kImagesCancelButton = 497;

// The image edit window (22).
inline constexpr int kImageEditWindow = 22;
inline constexpr int kImageEditArea = 498;    // scroll area around the canvas
inline constexpr int kImageEditCanvas = 499;  // data: the kind whose canvas size is in force
inline constexpr int kImageEditName = 500;    // data: the edited image's id, 0 for a new one
inline constexpr int kImageEditType = 501;
inline constexpr int kImageEditResizeW = 502;  // 502 to 505: data = the value as loaded
inline constexpr int kImageEditResizeH = 503;
inline constexpr int kImageEditOffsetX = 504;
inline constexpr int kImageEditOffsetY = 505;
inline constexpr int kImageEditWidthText = 506;
inline constexpr int kImageEditHeightText = 507;
inline constexpr int kImageEditLoadButton = 510;
inline constexpr int kImageEditHelpButton = 511;
inline constexpr int kImageEditOkButton = 512;  // data: 1 once the image changed
inline constexpr int kImageEditCancelButton = 513;

// The Teachers window (23) and the teacher editor (24; kTeacherEditWindow,
// its signature button and box are below).
inline constexpr int kTeachersWindow = 23;
inline constexpr int kTeachersList = 514;  // item data: the teacher's id
inline constexpr int kTeachersHelpButton = 515;
inline constexpr int kTeachersWizardButton = 516;
inline constexpr int kTeachersRefreshButton = 517;
inline constexpr int kTeachersAddButton = 518;
inline constexpr int kTeachersEditButton = 519;
inline constexpr int kTeachersDeleteButton = 520;
inline constexpr int kTeachersStatusLabel = 521;
inline constexpr int kTeacherFormLabel = 522;
inline constexpr int kTeacherNameField = 523;
inline constexpr int kTeacherUsernameField = 524;
inline constexpr int kTeacherPasswordField = 525;
inline constexpr int kTeacherVerifyField = 526;
inline constexpr int kTeacherGeneratePasswordButton = 527;
inline constexpr int kTeacherFormChoice = 528;
inline constexpr int kTeacherEmailField = 531;
inline constexpr int kTeacherAccessField = 532;
inline constexpr int kTeacherPastAccessField = 533;
inline constexpr int kTeacherSubjectsField = 534;
inline constexpr int kTeacherCensorButton = 535;
inline constexpr int kTeacherStudentRightsCombo = 536;
inline constexpr int kTeacherMessageLine = 537;
inline constexpr int kTeacherRoleLine = 538;
inline constexpr int kTeacherHelpButton = 539;
inline constexpr int kTeacherOkButton = 540;
inline constexpr int kTeacherAddFormButton = 541;
inline constexpr int kTeacherCancelButton = 542;
inline constexpr int kTeacherEditReturnMenu = 593;

// The windows that ask the Images window for a picture (and the School
// Details window, above), and their picture boxes and the select buttons
// that keep the chosen image's id.
inline constexpr int kTeacherEditWindow = 24;
inline constexpr int kFormEditWindow = 27;
inline constexpr int kStudentEditWindow = 38;
inline constexpr int kSignatureButton = 529;
inline constexpr int kSignatureBox = 530;
inline constexpr int kFormPhotoButton = 558;
inline constexpr int kFormPhotoBox = 559;
inline constexpr int kPortraitButton = 791;
inline constexpr int kPortraitBox = 792;
inline constexpr int kStudentUpnField = 780;
inline constexpr int kStudentPronounCombo = 784;

// ---------------------------------------------------------------------------
// The quick-start wizard (window 54).
inline constexpr int kQuickstartWindow = 54;
inline constexpr int kQuickstartFormLabel = 161;
inline constexpr int kQuickstartSchoolField = 162;
inline constexpr int kQuickstartNameField = 163;
inline constexpr int kQuickstartEmailField = 164;
inline constexpr int kQuickstartTeacherYes = 165;
inline constexpr int kQuickstartTeacherNo = 166;
inline constexpr int kQuickstartFormNameCombo = 167;  // the main window's ids call it kQuickstartFormCombo
inline constexpr int kQuickstartLayoutCombo = 168;
inline constexpr int kQuickstartFrontPageYes = 169;
inline constexpr int kQuickstartFrontPageNo = 170;
inline constexpr int kQuickstartSeasonCombo = 171;
inline constexpr int kQuickstartReportField = 172;
inline constexpr int kQuickstartArchive = 173;
inline constexpr int kQuickstartArchiveAndRemove = 174;
inline constexpr int kQuickstartHelpButton = 175;
inline constexpr int kQuickstartOkButton = 176;
inline constexpr int kQuickstartCancelButton = 177;
inline constexpr int kImageQuickstartBanner = 105;  // "quickstart.ico"
inline constexpr int kImageExistingLayout = 177;    // the blue mark
inline constexpr int kImagePredefinedLayout = 180;  // the red mark

// The layout wizard (window 36).
inline constexpr int kLayoutWizardWindow = 36;
inline constexpr int kLayoutWizardList = 594;
inline constexpr int kLayoutWizardHelpButton = 595;
inline constexpr int kLayoutWizardOkButton = 596;
inline constexpr int kLayoutWizardCancelButton = 597;
inline constexpr int kImageLayoutWizard = 260;

// Pictures kept under fixed numbers.
inline constexpr int kSignatureBoxImage = 269;
inline constexpr int kPortraitBoxImage = 270;
inline constexpr int kFormPhotoBoxImage = 271;
inline constexpr int kSchoolLogoBoxImage = 272;
inline constexpr int kImageEditPicture = 274;  // the picture being edited

// The Subjects window (41): the school's own and the built-in subjects.
inline constexpr int kSubjectsWindow = 41;
inline constexpr int kSubjectsList = 796;  // item data: the subject id
inline constexpr int kSubjectsHelpButton = 797;
inline constexpr int kSubjectsRefreshButton = 798;
inline constexpr int kSubjectsAddButton = 799;
inline constexpr int kSubjectsEditButton = 800;
inline constexpr int kSubjectsDeleteButton = 801;
inline constexpr int kSubjectsUnhideToggle = 802;  // pressed: hidden subjects are listed

// The subject edit window (42), "Add Subject" or "Edit Subject".
inline constexpr int kSubjectEditWindow = 42;
inline constexpr int kSubjectEditHelpButton = 803;
inline constexpr int kSubjectEditName = 804;  // data: the edited subject's id, 0 for a new one
inline constexpr int kSubjectEditBank = 805;
inline constexpr int kSubjectEditLanguage = 806;
inline constexpr int kSubjectEditCountry = 807;
inline constexpr int kSubjectEditHint = 808;
inline constexpr int kSubjectEditOkButton = 809;
inline constexpr int kSubjectEditCancelButton = 810;
inline constexpr int kMenuSubjectEditReturn = 598;  // Return in window 42
inline constexpr int kImageSubjects = 259;  // "subjects.ico"
// The Forms window (26) and the form editor (27).
inline constexpr int kFormsWindow = 26;
inline constexpr int kFormsList = 543;
inline constexpr int kFormsHelpButton = 544;
inline constexpr int kFormsRefreshButton = 545;
inline constexpr int kFormsAddButton = 546;
inline constexpr int kFormsEditButton = 547;
inline constexpr int kFormsDeleteButton = 548;
inline constexpr int kFormsTidyButton = 549;
inline constexpr int kFormsUnhideButton = 550;  // toggle: hidden forms listed while down
inline constexpr int kFormNameField = 551;      // data: the edited form's id
inline constexpr int kFormYearCombo = 552;
inline constexpr int kFormSummerCombo = 553;
inline constexpr int kFormSpringCombo = 554;
inline constexpr int kFormWinterCombo = 555;
inline constexpr int kFormNextFormCombo = 556;
inline constexpr int kFormMatchedField = 557;
inline constexpr int kFormHintLine = 560;
inline constexpr int kFormHelpButton = 561;
inline constexpr int kFormOkButton = 562;
inline constexpr int kFormAddLayoutButton = 563;
inline constexpr int kFormCancelButton = 564;
inline constexpr int kMenuFormEditReturn = 594;  // Return in the form editor

// The Reports window (43) and the report period editor (44).
inline constexpr int kReportsWindow = 43;
inline constexpr int kReportsList = 811;
inline constexpr int kReportsHelpButton = 812;
inline constexpr int kReportsRefreshButton = 813;
inline constexpr int kReportsAddButton = 814;
inline constexpr int kReportsEditButton = 815;
inline constexpr int kReportsDeleteButton = 816;
inline constexpr int kReportsUnhideButton = 817;  // toggle: hidden periods listed while down
inline constexpr int kReportEditWindow = 44;
inline constexpr int kReportHelpButton = 818;
inline constexpr int kReportNameField = 819;  // data: the edited period's id, 0 for a new one
inline constexpr int kReportSeasonCombo = 820;
inline constexpr int kReportHintLine = 821;
inline constexpr int kReportOkButton = 822;
inline constexpr int kReportCancelButton = 823;
inline constexpr int kMenuReportEditReturn = 599;  // Return in the report period editor

// ---------------------------------------------------------------------------
// Pictures of the icon list loaded at start-up.
inline constexpr int kImageImportSecondBrand = 145;  // "importhd.ico"
inline constexpr int kImageImportCorvinel = 146;     // "importcv.ico"
inline constexpr int kImageSchoolLogo = 173;         // "image.ico"
inline constexpr int kImageFirstBullet = 174;        // "bullet0.ico" to "bullet15.ico": 174 to 189
inline constexpr int kBulletCount = 16;
inline constexpr int kImageSampleSignature = 106;    // "sample.png", a missing signature
inline constexpr int kImagePortraitKind = 107;       // "portrait.png"
inline constexpr int kImageEmpty = 207;              // "empty.ico"
inline constexpr int kImageSignature = 230;          // "signature.ico"
inline constexpr int kImageUnknownGender = 212;      // "gender.ico", a missing portrait
inline constexpr int kImageSetup = 191;              // "setup.ico"
inline constexpr int kImagePageGap = 221;            // "pagegap.ico"
inline constexpr int kImageFontsColours = 243;       // "fontscolours.ico"
inline constexpr int kImageMargins = 244;            // "margins.ico"
inline constexpr int kImageCensor = 129;            // the teacher editor's Censor toggle
inline constexpr int kImageTeachers = 254;           // "teachers.ico"
inline constexpr int kImageDemo = 123;               // "demo": the logo box without a logo
inline constexpr int kImageAssessmentStyle = 142;
inline constexpr int kImageGrades = 195;
inline constexpr int kImageSmallAdd = core::ids::kImagePlus;
inline constexpr int kImageSchoolDetails = 240;
inline constexpr int kImageForms = 257;
inline constexpr int kImageReports = 261;
inline constexpr int kImageUnhide = 94;

}  // namespace admin::ids
