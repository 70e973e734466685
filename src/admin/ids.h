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

// The windows that ask the Images window for a picture, and their picture
// boxes and the select buttons that keep the chosen image's id.
inline constexpr int kSchoolDetailsWindow = 12;
inline constexpr int kTeacherEditWindow = 24;
inline constexpr int kFormEditWindow = 27;
inline constexpr int kStudentEditWindow = 38;
inline constexpr int kSchoolLogoButton = 284;
inline constexpr int kSchoolLogoBox = 285;
inline constexpr int kSignatureButton = 529;
inline constexpr int kSignatureBox = 530;
inline constexpr int kFormPhotoButton = 558;
inline constexpr int kFormPhotoBox = 559;
inline constexpr int kPortraitButton = 791;
inline constexpr int kPortraitBox = 792;
inline constexpr int kStudentUpnField = 780;

// Pictures kept under fixed numbers.
inline constexpr int kSignatureBoxImage = 269;
inline constexpr int kPortraitBoxImage = 270;
inline constexpr int kFormPhotoBoxImage = 271;
inline constexpr int kSchoolLogoBoxImage = 272;
inline constexpr int kImageEditPicture = 274;  // the picture being edited

// ---------------------------------------------------------------------------
// Pictures of the icon list loaded at start-up.
inline constexpr int kImageImportSecondBrand = 145;  // "importhd.ico"
inline constexpr int kImageImportCorvinel = 146;     // "importcv.ico"
inline constexpr int kImageSchoolLogo = 173;         // "image.ico"
inline constexpr int kImageSampleSignature = 106;    // "sample.png", a missing signature
inline constexpr int kImagePortraitKind = 107;       // "portrait.png"
inline constexpr int kImageEmpty = 207;              // "empty.ico"
inline constexpr int kImageSignature = 230;          // "signature.ico"
inline constexpr int kImageUnknownGender = 212;      // "gender.ico", a missing portrait
inline constexpr int kImageSetup = 191;              // "setup.ico"
inline constexpr int kImagePageGap = 221;            // "pagegap.ico"
inline constexpr int kImageTeachers = 254;           // "teachers.ico"

}  // namespace admin::ids
