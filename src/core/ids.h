#pragma once
// Window, gadget, menu, timer, font and image numbers that the core services
// use. Numbers are unique across the program; where a window or gadget is
// built by another subsystem, the owner is named beside it.

namespace core::ids {

// Main window (main window and event loop).
inline constexpr int kReportCombo = 10;          // report periods
inline constexpr int kFormCombo = 12;            // form filter of the student list
inline constexpr int kStudentListScrollBar = 17;

// School Details window (administration).
inline constexpr int kSchoolDetailsReportCombo = 286;

// Student Manager window (administration).
inline constexpr int kStudentManagerContainer = 830;
inline constexpr int kStudentManagerStudentScrollBar = 832;
inline constexpr int kStudentManagerSubjectScrollBar = 833;

// Subject combos of the layout section windows and the bank fields beside them.
inline constexpr int kSectionSubjectCombo1 = 646;
inline constexpr int kSectionBankField1 = 647;
inline constexpr int kSectionSubjectCombo2 = 663;
inline constexpr int kSectionBankField2 = 664;
inline constexpr int kSectionSubjectCombo3 = 678;
inline constexpr int kSectionBankField3 = 679;

// Student window (administration): its year combo offers "Use [form] setting".
inline constexpr int kStudentYearCombo = 788;

// ---------------------------------------------------------------------------
// Windows (window numbers 0 to 68 carry a title banner entry).
inline constexpr int kRequesterWindow = 0;          // the message window
inline constexpr int kTeacherLoginWindow = 1;       // main window and event loop
inline constexpr int kInternetAccessWindow = 6;     // the shared progress window
inline constexpr int kMainWindow = 7;               // main window and event loop
inline constexpr int kGdprExportWindow = 10;        // administration
inline constexpr int kCustomSurfaceEditWindow = 32; // layouts
inline constexpr int kPrintingWindow = 49;          // printing progress (main window / layouts)
inline constexpr int kClueWindow = 52;              // administration
inline constexpr int kTutorialPlayerWindow = 53;    // administration
inline constexpr int kStudentAssessmentWindow = 57; // its banner icon is a picture made at run time
inline constexpr int kTextInputWindow = 66;
inline constexpr int kLastNumberedWindow = 68;

// ---------------------------------------------------------------------------
// The message window (window 0).
inline constexpr int kMessageFullNameLabel = 861;
inline constexpr int kMessageFullNameField = 862;
inline constexpr int kMessagePositionLabel = 863;
inline constexpr int kMessagePositionCombo = 864;
inline constexpr int kMessageEmailLabel = 865;
inline constexpr int kMessageEmailField = 866;
inline constexpr int kMessageTextCanvas = 868;
inline constexpr int kMessageHelpButton = 869;
inline constexpr int kMessageOkButton = 870;
inline constexpr int kMessageYesButton = 871;
inline constexpr int kMessageNoButton = 872;
inline constexpr int kMessageCancelButton = 879;
// The Return key of window 0 posts this menu event.
inline constexpr int kMessageReturnMenu = 2;

// The tutorial player (window 53), whose buttons the message window serves.
inline constexpr int kTutorialPlayPauseButton = 145;
inline constexpr int kTutorialPreviousButton = 146;
inline constexpr int kTutorialNextButton = 147;
inline constexpr int kTutorialStopButton = 148;
// Timer of the main window that steps the tutorial while it plays.
inline constexpr int kTutorialTimer = 4;
inline constexpr int kTutorialTimerInterval = 2000;  // ms

// ---------------------------------------------------------------------------
// The progress window "Internet access" (window 6).
inline constexpr int kProgressStepText = 107;
inline constexpr int kProgressCancelButton = 108;
inline constexpr int kInternetAccessStatusBar = 8;

// The GDPR export window (window 10): buttons served during waits.
inline constexpr int kGdprExportHelpButton = 135;
inline constexpr int kGdprExportCancelButton = 137;

// The printing progress window (window 49).
inline constexpr int kPrintingStepText = 198;
inline constexpr int kPrintingProgressBar = 199;
inline constexpr int kPrintingCancelButton = 200;

// ---------------------------------------------------------------------------
// The Save list window (window 47): the unsent texts.
inline constexpr int kSaveListWindow = 47;
inline constexpr int kSaveListList = 742;
inline constexpr int kSaveListHelpButton = 743;
inline constexpr int kSaveListSaveButton = 744;

// The Local restore information window (window 48): the restore copies.
inline constexpr int kLocalRestoreWindow = 48;
inline constexpr int kLocalRestoreTree = 745;
inline constexpr int kLocalRestoreButton = 746;
inline constexpr int kLocalRestoreHelpButton = 747;

// ---------------------------------------------------------------------------
// The text input window (window 66).
inline constexpr int kTextInputEditor = 205;
inline constexpr int kTextInputHelpButton = 206;
inline constexpr int kTextInputOkButton = 207;
inline constexpr int kTextInputCancelButton = 208;

// ---------------------------------------------------------------------------
// Interface fonts, loaded at start-up.
inline constexpr int kFontBannerCaption = 101;   // "Arial,16,b"
inline constexpr int kFontMessageText = 102;     // "Arial,12,b"
inline constexpr int kFontMessageSmall = 103;    // "Arial,10,b"
inline constexpr int kFontButtonSubline = 104;   // "Arial,9,b"
inline constexpr int kFontButtonCaption = 106;   // "Arial,11,b", also the default gadget font
inline constexpr int kFontButtonLarge = 107;     // "Arial,13,b"

// ---------------------------------------------------------------------------
// Images: places in the icon list loaded at start-up.
inline constexpr int kImageShaded = 0;
inline constexpr int kImageRefresh = 52;
inline constexpr int kImageOk = 53;
inline constexpr int kImageCancel = 54;
inline constexpr int kImageHelp = 64;
inline constexpr int kImageOptions = 71;
inline constexpr int kImageComment = 76;
inline constexpr int kImageInternet = 79;
inline constexpr int kImageSaveDocument = 95;  // "save.ico"
inline constexpr int kImageSave = 96;
inline constexpr int kImageSearchFiles = 97;
inline constexpr int kImageBrowse = 98;
inline constexpr int kImageBackup = 140;
inline constexpr int kImageImport = 147;
inline constexpr int kImageExport = 148;
inline constexpr int kImageLeft = 159;
inline constexpr int kImageStack = 165;
inline constexpr int kImageTidy = 194;
inline constexpr int kImagePlus = 200;
inline constexpr int kImageEdit = 201;
inline constexpr int kImageClone = 202;
inline constexpr int kImageRemove = 203;
inline constexpr int kImageUp = 204;
inline constexpr int kImageDown = 205;
inline constexpr int kImageWizard = 206;
inline constexpr int kImageFont = 241;
inline constexpr int kImageColour = 242;
inline constexpr int kLastIconImage = 280;

// Icon values: a base image in the low 12 bits plus an overlay number times
// 4096. The message kinds show the comment image with an overlay.
inline constexpr int kOverlayStep = 4096;
inline constexpr int kIconError = kImageComment + 6 * kOverlayStep;        // 24652
inline constexpr int kIconWarning = kImageComment + 7 * kOverlayStep;      // 28748
inline constexpr int kIconInformation = kImageComment + 8 * kOverlayStep;  // 32844
inline constexpr int kIconQuestion = kImageComment + 9 * kOverlayStep;     // 36940

}  // namespace core::ids
