#pragma once
// Fixed numbers of the layouts subsystem: pictures of the icon list that the
// report drawing uses, and the pictures it keeps under fixed numbers.

#include "core/ids.h"

namespace layouts {

// Pictures of the icon list loaded at start-up.
inline constexpr int kSmileImageFirst = 82;    // "smile1.ico" to "smile5.ico": 82 to 86
inline constexpr int kTickImageFirst = 87;     // "tick1.ico" to "tick4.ico": 87 to 90
inline constexpr int kCrossImageFirst = 91;    // "cross1.ico" to "cross4.ico": 91 to 94
inline constexpr int kBulletImageFirst = 174;  // "bullet0.ico" to "bullet15.ico": 174 to 189
inline constexpr int kPortraitBackgroundImage = 107;  // "portrait.png", behind portrait boxes
inline constexpr int kClassLogoImage = 108;           // "classlogo.jpg", a missing form photo
inline constexpr int kDemoImage = 123;                // "demo.ico", a picture the school does not have
inline constexpr int kSecondBrandLogoImage = kDemoImage;  // fallback logo of the second brand
inline constexpr int kMaleImage = 209;                // "male.ico": missing portraits by gender
inline constexpr int kFemaleImage = 210;              // "female.ico"
inline constexpr int kMaleFemaleImage = 211;          // "malefemale.ico"
inline constexpr int kMainBrandLogoImage = 144;       // "importvt.ico", fallback logo of the main brand

// The report editor's tool icons, made at start-up from the icon list: the
// "ai" and "copy" icons at 25 x 25, "art_up" and "art_down" at 12 x 12.
inline constexpr int kToolAiImage = 275;
inline constexpr int kToolCopyImage = 276;
inline constexpr int kToolArtUpImage = 277;
inline constexpr int kToolArtDownImage = 278;

// The portrait read from the school's portraits folder (one at a time).
inline constexpr int kPortraitFileImage = 279;

// Pictures of the layout windows.
inline constexpr int kImageRoundBorder = 51;     // "round.ico"
inline constexpr int kImageCopy = 48;            // "copy.ico"
inline constexpr int kImageTick = 88;            // "tick2.ico"
inline constexpr int kImageCross = 94;           // "cross4.ico"
inline constexpr int kImagePageGap = 112;        // "b_pagegap.ico"
inline constexpr int kImagePostText = 119;       // "b_posttext.ico"
inline constexpr int kImagePreText = 120;        // "b_pretext.ico"
inline constexpr int kImageCustomSurface = 121;  // "b_custom.ico"
inline constexpr int kImageGrid = 122;           // "b_grid.ico"
inline constexpr int kImagePaste = 151;          // "pasteai.ico"
inline constexpr int kImagePortrait = 166;       // "portrait.ico"
inline constexpr int kImageLandscape = 167;      // "landscape.ico"
inline constexpr int kImagePlus = 200;           // "plus.ico"
inline constexpr int kImageNoBorder = 207;       // "empty.ico"
inline constexpr int kImageSquareBorder = 208;   // "square.ico"
inline constexpr int kImageAdvanced = 245;       // "advanced.ico"
inline constexpr int kImageProfiles = 260;       // "profiles.ico"
// Overlays of an icon value (base + overlay x 4096).
inline constexpr int kOverlayStep = 4096;
inline constexpr int kOverlayAdd = 2;
inline constexpr int kOverlayEdit = 4;
inline constexpr int kOverlayDelete = 5;
inline constexpr int kIconDeleteLayout = kImageProfiles + kOverlayDelete * kOverlayStep;

// --- Window 28, Layouts ---------------------------------------------------------
inline constexpr int kLayoutsWindow = 28;
inline constexpr int kLayoutsList = 582;
inline constexpr int kLayoutsHelp = 583;
inline constexpr int kLayoutsRefresh = 584;
inline constexpr int kLayoutsAdd = 585;
inline constexpr int kLayoutsClone = 586;
inline constexpr int kLayoutsEdit = 587;
inline constexpr int kLayoutsImport = 588;
inline constexpr int kLayoutsExport = 589;
inline constexpr int kLayoutsDelete = 590;
inline constexpr int kLayoutsTidy = 591;
inline constexpr int kLayoutsUnhide = 592;
inline constexpr int kLayoutsWizard = 593;

// Layout pickers of other windows: the form editor's seasons and the
// student editor's own layout.
inline constexpr int kFormSummerLayoutCombo = 553;
inline constexpr int kFormSpringLayoutCombo = 554;
inline constexpr int kFormWinterLayoutCombo = 555;
inline constexpr int kStudentLayoutCombo = 787;

// --- Window 29, the normal layout editor ------------------------------------------
inline constexpr int kLayoutEditWindow = 29;
inline constexpr int kLayoutEditAdvanced = 598;
inline constexpr int kLayoutEditName = 599;
inline constexpr int kLayoutEditOrientation = 600;
inline constexpr int kLayoutEditGrid = 601;
inline constexpr int kLayoutEditSections = 602;
inline constexpr int kLayoutEditSubjects = 603;
inline constexpr int kLayoutEditNote = 604;
inline constexpr int kLayoutEditHelp = 605;
inline constexpr int kLayoutEditUp = 606;
inline constexpr int kLayoutEditDown = 607;
inline constexpr int kLayoutEditFront = 608;
inline constexpr int kLayoutEditPre = 609;
inline constexpr int kLayoutEditPost = 610;
inline constexpr int kLayoutEditBreak = 611;
inline constexpr int kLayoutEditCopy = 612;
inline constexpr int kLayoutEditPaste = 613;
inline constexpr int kLayoutEditAdd = 614;
inline constexpr int kLayoutEditEdit = 615;
inline constexpr int kLayoutEditDelete = 616;
inline constexpr int kLayoutEditNoBorder = 617;
inline constexpr int kLayoutEditSquareBorder = 618;
inline constexpr int kLayoutEditRoundBorder = 619;
inline constexpr int kLayoutEditOk = 620;
inline constexpr int kLayoutEditCancel = 621;
inline constexpr int kLayoutEditReturnMenu = 595;  // the Return key

// --- Window 30, the advanced layout editor ------------------------------------------
inline constexpr int kAdvancedEditWindow = 30;
inline constexpr int kAdvancedEditName = 622;
inline constexpr int kAdvancedEditOrientation = 623;
inline constexpr int kAdvancedEditTypes = 624;
inline constexpr int kAdvancedEditAdd = 625;
inline constexpr int kAdvancedEditSections = 626;
inline constexpr int kAdvancedEditNote = 627;
inline constexpr int kAdvancedEditHelp = 628;
inline constexpr int kAdvancedEditUp = 629;
inline constexpr int kAdvancedEditDown = 630;
inline constexpr int kAdvancedEditSubject = 631;
inline constexpr int kAdvancedEditCopy = 632;
inline constexpr int kAdvancedEditPaste = 633;
inline constexpr int kAdvancedEditEdit = 634;
inline constexpr int kAdvancedEditDelete = 635;
inline constexpr int kAdvancedEditNoBorder = 636;
inline constexpr int kAdvancedEditSquareBorder = 637;
inline constexpr int kAdvancedEditRoundBorder = 638;
inline constexpr int kAdvancedEditOk = 639;
inline constexpr int kAdvancedEditCancel = 640;
inline constexpr int kAdvancedEditReturnMenu = 596;

// The private drag types: subjects from window 29's tree, section types from
// window 30's.
inline constexpr int kSubjectDragType = kLayoutEditSubjects;
inline constexpr int kSectionTypeDragType = kAdvancedEditTypes;

// --- Window 31, the section dialog ------------------------------------------------------
inline constexpr int kSectionEditWindow = 31;
inline constexpr int kSectionEditSubjectLabel = 641;
inline constexpr int kSectionEditBankLabel = 642;
inline constexpr int kSectionEditHeightLabel = 644;
inline constexpr int kSectionEditWordsLabel = 645;
inline constexpr int kSectionEditSubject = core::ids::kSectionSubjectCombo1;
inline constexpr int kSectionEditBank = core::ids::kSectionBankField1;
inline constexpr int kSectionEditBorder = 648;
inline constexpr int kSectionEditMinHeight = 649;
inline constexpr int kSectionEditMaxHeight = 650;
inline constexpr int kSectionEditMinWords = 651;
inline constexpr int kSectionEditMaxWords = 652;
inline constexpr int kSectionEditText = 653;
inline constexpr int kSectionEditHelp = 654;
inline constexpr int kSectionEditTemplates = 655;
inline constexpr int kSectionEditAddSubject = 656;
inline constexpr int kSectionEditOk = 657;
inline constexpr int kSectionEditCancel = 658;

// --- Window 34, the subject texts dialog ----------------------------------------------------
inline constexpr int kSubjectTextsWindow = 34;
inline constexpr int kSubjectTextsSubjectLabel = 659;
inline constexpr int kSubjectTextsBankLabel = 660;
inline constexpr int kSubjectTextsHeightLabel = 661;
inline constexpr int kSubjectTextsWordsLabel = 662;
inline constexpr int kSubjectTextsSubject = core::ids::kSectionSubjectCombo2;
inline constexpr int kSubjectTextsBank = core::ids::kSectionBankField2;
inline constexpr int kSubjectTextsMinHeight = 665;
inline constexpr int kSubjectTextsMaxHeight = 666;
inline constexpr int kSubjectTextsMinWords = 667;
inline constexpr int kSubjectTextsMaxWords = 668;
inline constexpr int kSubjectTextsPreText = 669;
inline constexpr int kSubjectTextsReportText = 670;
inline constexpr int kSubjectTextsPostText = 671;
inline constexpr int kSubjectTextsHelp = 672;
inline constexpr int kSubjectTextsPreTemplates = 673;
inline constexpr int kSubjectTextsPostTemplates = 674;
inline constexpr int kSubjectTextsAddSubject = 675;
inline constexpr int kSubjectTextsOk = 676;
inline constexpr int kSubjectTextsCancel = 677;

// --- Window 35, the subject section dialog --------------------------------------------------
inline constexpr int kSubjectSectionWindow = 35;
inline constexpr int kSubjectSectionSubject = core::ids::kSectionSubjectCombo3;
inline constexpr int kSubjectSectionBank = core::ids::kSectionBankField3;
inline constexpr int kSubjectSectionText = 680;
inline constexpr int kSubjectSectionHelp = 681;
inline constexpr int kSubjectSectionTemplates = 682;
inline constexpr int kSubjectSectionAddSubject = 683;
inline constexpr int kSubjectSectionOk = 684;
inline constexpr int kSubjectSectionCancel = 685;

// --- Window 32, the custom surface editor --------------------------------------------------
inline constexpr int kSurfaceWindow = 32;
inline constexpr int kSurfaceBorderLabel = 686;
inline constexpr int kSurfaceBorder = 687;
inline constexpr int kSurfaceBreakLabel = 688;
inline constexpr int kSurfaceBreak = 689;
inline constexpr int kSurfaceHeight = 690;
inline constexpr int kSurfaceScale = 691;
inline constexpr int kSurfaceScroll = 692;
inline constexpr int kSurfaceCanvas = 693;
inline constexpr int kSurfaceText = 694;
inline constexpr int kSurfaceSplitter = 695;
inline constexpr int kSurfaceUp = 696;
inline constexpr int kSurfaceDown = 697;
inline constexpr int kSurfaceLogo = 698;
inline constexpr int kSurfacePortrait = 699;
inline constexpr int kSurfaceFrame = 700;
inline constexpr int kSurfaceTextObject = 701;
inline constexpr int kSurfaceImage = 702;
inline constexpr int kSurfaceCircle = 703;
inline constexpr int kSurfaceBox = 704;
inline constexpr int kSurfaceHelp = 705;
inline constexpr int kSurfaceTemplates = 706;
inline constexpr int kSurfaceDelete = 707;
inline constexpr int kSurfaceOk = 708;
inline constexpr int kSurfaceCancel = 709;
// Its tool pictures.
inline constexpr int kImageArtUp = 49;        // "art_up.ico"
inline constexpr int kImageArtDown = 50;      // "art_down.ico"
inline constexpr int kImageOk = 53;           // "ok.ico"
inline constexpr int kImageCancel = 54;       // "cancel.ico"
inline constexpr int kImageArtImage = 247;    // "art_image.ico"
inline constexpr int kImageArtLogo = 248;     // "art_logo.ico"
inline constexpr int kImageArtPortrait = 249; // "art_portrait.ico"
inline constexpr int kImageArtText = 250;     // "art_text.ico"
inline constexpr int kImageArtFrame = 251;    // "art_frame.ico"
inline constexpr int kImageArtCircle = 252;   // "art_circle.ico"
inline constexpr int kImageArtBox = 253;      // "art_box.ico"

// --- Window 33, the grid layout editor -----------------------------------------------------
inline constexpr int kGridWindow = 33;
inline constexpr int kGridBorderLabel = 710;
inline constexpr int kGridHeightLabel = 711;
inline constexpr int kGridHeight = 719;  // its data is the section height
inline constexpr int kGridBorder = 718;
inline constexpr int kGridScale = 720;
inline constexpr int kGridEditSubject = 721;
inline constexpr int kGridKind = 722;
inline constexpr int kGridColumns = 723;
inline constexpr int kGridRows = 724;
inline constexpr int kGridOuterGap = 725;
inline constexpr int kGridInnerGap = 726;
inline constexpr int kGridLineWidth = 727;
inline constexpr int kGridLineColour = 728;
inline constexpr int kGridHeaderColour = 729;
inline constexpr int kGridCellColour = 730;
inline constexpr int kGridTemplates = 731;
inline constexpr int kGridScroll = 732;
inline constexpr int kGridCanvas = 733;
inline constexpr int kGridCellText = 734;
inline constexpr int kGridSplitter = 735;
inline constexpr int kGridHelp = 736;
inline constexpr int kGridAddSubject = 737;
inline constexpr int kGridCalcHeight = 738;
inline constexpr int kGridImageScale = 739;
inline constexpr int kGridOk = 740;
inline constexpr int kGridCancel = 741;

}  // namespace layouts

namespace layouts {

// The Preview window (50) and its gadgets; the left and right arrow keys
// post menu events 209 and 210.
inline constexpr int kPreviewWindow = 50;
inline constexpr int kPreviewHelpButton = 192;
inline constexpr int kPreviewPrintButton = 193;
inline constexpr int kPreviewExitButton = 194;
inline constexpr int kPreviewScrollArea = 195;
inline constexpr int kPreviewCanvas = 196;
inline constexpr int kPreviewPageSelector = 197;
inline constexpr int kMenuPreviewPreviousPage = 209;
inline constexpr int kMenuPreviewNextPage = 210;
inline constexpr int kPreviewIcon = 139;
inline constexpr int kPreviewExitIcon = 54;

}  // namespace layouts

namespace layouts {

// The E-Mail Documents window (15) and its gadgets.
inline constexpr int kEmailWindow = 15;
inline constexpr int kEmailHelpButton = 302;
inline constexpr int kEmailServerField = 303;
inline constexpr int kEmailPortField = 304;
inline constexpr int kEmailEncryptionCombo = 305;
inline constexpr int kEmailUserField = 306;
inline constexpr int kEmailPasswordField = 307;
inline constexpr int kEmailFromField = 308;
inline constexpr int kEmailSubjectField = 309;
inline constexpr int kEmailBodyEditor = 310;
inline constexpr int kEmailRecipientsList = 311;
inline constexpr int kEmailTestButton = 312;
inline constexpr int kEmailSelectedOption = 313;
inline constexpr int kEmailAllListedOption = 314;
inline constexpr int kEmailHighQualityBox = 315;
inline constexpr int kEmailImageFilesOption = 316;
inline constexpr int kEmailPdfFileOption = 317;
inline constexpr int kEmailSaveLogButton = 318;
inline constexpr int kEmailStartButton = 319;
inline constexpr int kEmailExitButton = 320;
inline constexpr int kEmailStatusLine = 321;
inline constexpr int kEmailIcon = 217;
inline constexpr int kEmailTestIcon = 52;
inline constexpr int kEmailStartIcon = 232;
inline constexpr int kUnencryptedIcon = 69;
inline constexpr int kEncryptedIcon = 68;

}  // namespace layouts
