/*
 * Gives one namespace to the numbers by which the main window's code addresses windows, gadgets,
 * menus, images, fonts and timers. Each kind counts separately, so a number is only meaningful
 * with its kind: 7 is the main window, the gadget kStudentSide, the pop-up kAdvancedMenu and a
 * view menu item. Several blocks are a first number plus an index, and their neighbours follow
 * directly, so such a block cannot grow without renumbering. Constants set from admin, core,
 * exchange, layouts, roster or writing are second names; their values are changed in those
 * headers.
 */
#pragma once
// Window, gadget, menu and image numbers of the main window, its toolbars and
// its pop-up menus. Menu item ids are unique across the program: every command
// of the main window arrives as a menu event with one of these ids, whether it
// comes from a pop-up menu, a keyboard shortcut or a toolbar button.

#include "admin/ids.h"
#include "core/ids.h"
#include "exchange/ids.h"
#include "layouts/ids.h"
#include "roster/ids.h"
#include "writing/ids.h"

namespace mainwindow::ids {

// ===========================================================================
// Main window, menus and toolbars
// ===========================================================================

// ---------------------------------------------------------------------------
// Window.
inline constexpr int kMainWindow = 7;
inline constexpr int kMainWindowWidth = 1020;
inline constexpr int kMainWindowHeight = 700;

// ---------------------------------------------------------------------------
// Gadgets of the main window.
inline constexpr int kSplitterPlaceholder = 1;     // held by a splitter while its parts change places
inline constexpr int kToolbarSplitter = 2;        // toolbar strip over the rest
inline constexpr int kToolbarStrip = 3;           // container of the main toolbar
inline constexpr int kMainToolbar = 4;            // canvas
inline constexpr int kPanelsSplitter = 5;         // upper half over the bank panels
inline constexpr int kSidesSplitter = 6;          // student side beside the editor side
inline constexpr int kStudentSide = 7;
inline constexpr int kStudentToolbar = 8;         // canvas
inline constexpr int kStudentPanel = 9;
inline constexpr int kReportCombo = 10;
inline constexpr int kFormLabel = 11;
inline constexpr int kFormCombo = 12;
inline constexpr int kEditAttendanceButton = 13;
inline constexpr int kStudentListArea = 14;
inline constexpr int kStudentListCanvas = 15;
inline constexpr int kStudentListEditor = 16;
inline constexpr int kStudentListScrollBar = 17;
// Numbered 40 although it belongs with the student list, whose other gadgets end at 17; 18 is
// already the editor side.
inline constexpr int kStudentListSideScrollBar = 40;  // the list's columns, scrolled sideways
inline constexpr int kEditorSide = 18;
inline constexpr int kEditorToolbar = 19;         // canvas
inline constexpr int kGroupBar = 20;
// Slot i, counted from 0, is gadget 21 + i, so slot 9 is 30.
inline constexpr int kFirstGroupSlotButton = 21;  // 21 to 30
// An eleventh slot would be gadget 31, which is kGroupSelectAllButton; the buttons after the slots
// would have to move first.
inline constexpr int kGroupSlotCount = 10;
inline constexpr int kGroupSelectAllButton = 31;
inline constexpr int kGroupDeleteButton = 32;
inline constexpr int kGroupAddButton = 33;
inline constexpr int kEditorArea = 34;            // scroll area of the writer boxes
inline constexpr int kGroupButtonsBar = 35;
inline constexpr int kGroupExitButton = 36;
inline constexpr int kGroupHelpButton = 37;
inline constexpr int kGroupAddUsingAiButton = 38;  // main brand only
inline constexpr int kGroupAddStudentButton = 39;
// Continues after kStudentListSideScrollBar, which holds 40.
inline constexpr int kBankSplitter = 41;          // search panel beside bank panel
inline constexpr int kSearchPanel = 42;
inline constexpr int kBankCombo = 43;
inline constexpr int kFavouritesToggle = 44;
inline constexpr int kCurriculumToggle = 45;
inline constexpr int kGeneralToggle = 46;
inline constexpr int kSearchField = 47;
inline constexpr int kSearchButton = 48;
inline constexpr int kSearchHistoryList = 49;
inline constexpr int kBankPanel = 50;
inline constexpr int kBankTabs = 51;
inline constexpr int kChoiceButtons = 52;
// Choice i is gadget 53 + i; the last of the 21 is 53 + 20 = 73.
inline constexpr int kFirstStatementChoice = 53;  // 53 to 73
// Bounded by kStatementsCanvas at 74: one more choice would take that gadget's number.
inline constexpr int kStatementChoiceCount = 21;
inline constexpr int kStatementsCanvas = 74;
inline constexpr int kStatementsScrollBar = 75;
// A font number, not a gadget, although it stands among the gadgets. It is the same font as
// kFontStudentList, so changing what font 106 is loaded with alters both lists.
inline constexpr int kFontStatementList = 106;

inline constexpr int kToolbarHeight = 33;  // student and editor toolbars, group bars

// ---------------------------------------------------------------------------
// Pop-up menus (menu numbers; a toolbar button's command below 4096 names one).
inline constexpr int kSortMenu = 1;
// Below kToolbarPostsMenu, so a toolbar button that carries this 2 as its command opens this menu
// instead of posting item 2.
inline constexpr int kPrintMenu = 2;
inline constexpr int kViewMenu = 3;
inline constexpr int kBackupMenu = 4;
inline constexpr int kAdminMenu = 5;
inline constexpr int kHelpMenu = 6;
inline constexpr int kAdvancedMenu = 7;
inline constexpr int kEditorMoreMenu = 8;
inline constexpr int kTextColourMenu = 10;
inline constexpr int kFavouritesMenu = 17;
inline constexpr int kStatementListMenu = 18;
// Spelling replacements appear in this menu as items from kMenuFirstSpellingReplacement on.
inline constexpr int kEditorPopupMenu = 9;  // a writer box's right click
inline constexpr int kAiActionsMenu = 14;   // the report margin's AI button
inline constexpr int kCopyMenu = 19;
// Menu 11 is not free: it is kStudentListMenu, declared further down with the student list's
// items.
inline constexpr int kSaveListMenu = 12;  // the Save list's right-click menu

// ---------------------------------------------------------------------------
// Menu item ids (menu events of window 7).
inline constexpr int kMenuQuit = 0;
// Items 2 and 3 are taken as well, by kLoginReturnMenu and kMenuSearchStatements, which are
// declared with their own windows and panels.
inline constexpr int kMenuExitWithoutSaving = 1;
// View options.
inline constexpr int kMenuShowCommands = 4;
inline constexpr int kMenuAutoShowCommands = 5;
inline constexpr int kMenuShowHorizontalRuler = 6;
inline constexpr int kMenuShowVerticalRuler = 7;
inline constexpr int kMenuShowPronouns = 8;
inline constexpr int kMenuShowQuickReplace = 9;
inline constexpr int kMenuShowSpellingErrors = 10;
inline constexpr int kMenuShowMissingPortraits = 11;
inline constexpr int kMenuShowImageBorder = 12;
// The option is the item minus 13: years is 0, levels 1 and full 2. Putting an item between them
// would shift the meaning of the stored option.
inline constexpr int kMenuBankTypeYears = 13;  // + BankTypeOption (13 to 15)
inline constexpr int kMenuBankTypeLevels = 14;
inline constexpr int kMenuBankTypeFull = 15;
// The setting is the item minus 16, so automatic zoom is 0 and the last item, 24, is setting 8.
inline constexpr int kMenuZoomAuto = 16;  // + RenderScaleSetting (16 to 24)
inline constexpr int kMenuZoomLast = 24;
// The item minus 25 is core::Settings.AutoSaveChoice, so "off" is choice 0, which
// CountDownAutoSave shows as "Off".
inline constexpr int kMenuAutoSaveOff = 25;  // + AutoSaveChoice (25 to 30)
// Item 30 is choice 5. ScheduleAutoSave uses the choice as an index into core::AutoSaveMinutes and
// sets no time for a choice past its end, so a further item needs a further entry there.
inline constexpr int kMenuAutoSaveLast = 30;
inline constexpr int kMenuRemoveAutoPageBreaks = 31;
inline constexpr int kMenuRefreshAutoPageBreaks = 32;
// Sorting the student list: (forename, surname) then (surname, forename).
inline constexpr int kMenuSortForename = 33;
// The sort items 33 to 46 are seven pairs, forename first. Item 42 is 9 past 33: 9 / 2 gives pair
// 4, maths, and the remainder 1 gives surname first.
inline constexpr int kMenuSortSurname = 34;
inline constexpr int kMenuSortReadingForename = 35;
inline constexpr int kMenuSortReadingSurname = 36;
inline constexpr int kMenuSortWritingForename = 37;
inline constexpr int kMenuSortWritingSurname = 38;
inline constexpr int kMenuSortSpellingForename = 39;
inline constexpr int kMenuSortSpellingSurname = 40;
inline constexpr int kMenuSortMathsForename = 41;
inline constexpr int kMenuSortMathsSurname = 42;
inline constexpr int kMenuSortFormForename = 43;
inline constexpr int kMenuSortFormSurname = 44;
inline constexpr int kMenuSortYearForename = 45;
// Last of the sort pairs. The next number, 47, begins the forced layouts of the student list's
// menu.
inline constexpr int kMenuSortYearSurname = 46;
// Printing, preview, PDF and exports.
inline constexpr int kMenuPreview = 86;
// From here to 96 the items come in pairs: the odd number works on the selection and the even one
// after it on all listed students, as with 91 and 92 for PDF.
inline constexpr int kMenuBookletSelected = 87;
inline constexpr int kMenuBookletAllListed = 88;
inline constexpr int kMenuPrintSelected = 89;
inline constexpr int kMenuPrintAllListed = 90;
inline constexpr int kMenuPdfSelected = 91;
inline constexpr int kMenuPdfAllListed = 92;
inline constexpr int kMenuWordSelected = 93;
inline constexpr int kMenuWordAllListed = 94;
inline constexpr int kMenuMergeSelected = 95;
inline constexpr int kMenuMergeAllListed = 96;
inline constexpr int kMenuPrintSpareBlankPage = 97;
inline constexpr int kMenuOpenPdfAfterCreation = 98;
inline constexpr int kMenuPreviewUsingPdf = 99;
// The preview has two quality items, 100 and 101, the PDF output three, 102 to 104; the two groups
// are separate settings despite running on from each other.
inline constexpr int kMenuPreviewQualityLow = 100;
inline constexpr int kMenuPreviewQualityMedium = 101;
inline constexpr int kMenuPdfQualityLow = 102;
inline constexpr int kMenuPdfQualityMedium = 103;
inline constexpr int kMenuPdfQualityHigh = 104;
inline constexpr int kMenuSkipBlankSubjects = 105;
inline constexpr int kMenuRotateLandscape = 106;
inline constexpr int kMenuSeparateJobs = 107;
inline constexpr int kMenuPrintDirect = 108;
inline constexpr int kMenuSelectPagesToPrint = 109;
// The setup wizard (its pages are the administration subsystem's).
inline constexpr int kMenuSetupWizard = 110;
// Student list commands.
inline constexpr int kMenuAddStudent = 113;
inline constexpr int kMenuEditStudent = 114;
// Copy pop-up.
inline constexpr int kMenuCopyReportText = 115;
// Administration windows.
inline constexpr int kMenuSchoolDetails = 116;
inline constexpr int kMenuGdprInformation = 117;
inline constexpr int kMenuFontsAndColours = 118;
inline constexpr int kMenuFormatAndPage = 119;
inline constexpr int kMenuImages = 120;
inline constexpr int kMenuGrades = 121;
inline constexpr int kMenuSaveList = 122;
inline constexpr int kMenuLocalRestore = 123;
inline constexpr int kMenuGdprExport = 124;
inline constexpr int kMenuGdprImport = 125;
inline constexpr int kMenuTeachers = 126;
inline constexpr int kMenuForms = 127;
inline constexpr int kMenuStatementBanks = 128;
inline constexpr int kMenuLayouts = 129;
// 130 has no name in this header. Since item ids are shared by the whole program, look through the
// ids headers of the other subsystems before giving it out.
inline constexpr int kMenuStudents = 131;
inline constexpr int kMenuSubjects = 132;
inline constexpr int kMenuReports = 133;
inline constexpr int kMenuDocuments = 134;
inline constexpr int kMenuEmailDocuments = 135;
inline constexpr int kMenuAiSettings = 136;
inline constexpr int kMenuAiCopy = 137;
// The number is set in the admin header, yet it shares the id space of the items here, so a new
// value there must not meet one of these.
inline constexpr int kMenuDefaultGradeOptions = admin::ids::kMenuSampleGrades;  // the Grades window's "Sample grades"
// Ctrl+D sends this only in the main window; in the log-in window the same keys send
// kMenuOpenCacheLocation.
inline constexpr int kMenuEnableAdvanced = 138;  // Ctrl+D: shows the Advanced button
inline constexpr int kMenuUpdate = 139;
inline constexpr int kMenuRefreshSettings = 140;
inline constexpr int kMenuSave = 141;
inline constexpr int kMenuPreviousStudent = 142;
inline constexpr int kMenuNextStudent = 143;
inline constexpr int kMenuStudentManager = 144;
inline constexpr int kMenuStudentAssessment = 145;
inline constexpr int kMenuAttendance = 146;
// 147 and 148 are not free: they are kMenuSetAttendedForAll and kMenuSetTotalForAll, declared with
// the student list's menu.
inline constexpr int kMenuGroupWriting = 149;
// The log-in window sends this same item for its own Ctrl+L.
inline constexpr int kMenuLegalNotice = 150;  // Ctrl+L
inline constexpr int kMenuLoadSupportRecovery = 151;
// The gap after 151 is filled further down by the recovery items, 152 to 175, of which 154 to 174
// are local backups.
inline constexpr int kMenuQuickstartWizard = 176;
inline constexpr int kMenuStudentWizard = 178;
inline constexpr int kMenuLayoutWizard = 179;
inline constexpr int kMenuLegacyPastReports = 181;
// Editing.
inline constexpr int kMenuSelectAllTaken = 182;  // Ctrl+A: taken by the window, no command
inline constexpr int kMenuRawEdit = 183;
inline constexpr int kMenuCut = 184;
inline constexpr int kMenuCopy = 185;
inline constexpr int kMenuSmartPaste = 187;
inline constexpr int kMenuPasteFromWord = 188;
inline constexpr int kMenuPasteFromWordNoAi = 189;
inline constexpr int kMenuRawPasteLeft = 190;
inline constexpr int kMenuRawPasteCenter = 191;
inline constexpr int kMenuRawPasteRight = 192;
inline constexpr int kMenuTextSmaller = 193;
inline constexpr int kMenuTextLarger = 194;
// 195 to 199 lie between the text size items and this one; they are the pronoun items of the
// report editor's pop-up menus.
inline constexpr int kMenuFullPage = 200;
inline constexpr int kMenuDeleteSaveListItems = 201;
inline constexpr int kMenuUndo = 202;
inline constexpr int kMenuRedo = 203;
inline constexpr int kMenuBold = 204;
inline constexpr int kMenuItalic = 205;
inline constexpr int kMenuUnderline = 206;
inline constexpr int kMenuStrike = 207;
inline constexpr int kMenuClearFormatting = 208;
// Character i is item 211 + i. The block has 294 - 211 + 1 = 84 places and the colours follow at
// 295, so it has no room to grow.
inline constexpr int kMenuFirstCharacter = 211;  // 211 to 294: special characters
inline constexpr int kMenuLastCharacter = 294;
// Six colours in consecutive numbers; 301 is the first number after them.
inline constexpr int kMenuColourBlack = 295;  // 295 to 300
inline constexpr int kMenuColourRed = 296;
inline constexpr int kMenuColourGreen = 297;
inline constexpr int kMenuColourBlue = 298;
inline constexpr int kMenuColourPurple = 299;
inline constexpr int kMenuColourPink = 300;
// Smiles, ticks and crosses run in step with their images at a distance of 256: item 338 and image
// 82, 343 and 87, 347 and 91. Keep the order of both when adding one.
inline constexpr int kMenuFirstSmile = 338;  // 338 to 342
inline constexpr int kMenuFirstTick = 343;   // 343 to 346
// Ends at 350, directly before kMenuBulletDefault, so a fifth cross would take the number of the
// default bullet.
inline constexpr int kMenuFirstCross = 347;  // 347 to 350
inline constexpr int kMenuBulletDefault = 351;
// Sixteen items, as many as the images from kImageFirstBullet on, at a distance of 178: item 352
// and image 174, item 367 and image 189.
inline constexpr int kMenuFirstCustomBullet = 352;  // 352 to 367
inline constexpr int kMenuSpellchecker = 368;
inline constexpr int kMenuAddUserWord = 369;
// 42 places. The upper 21, 391 to 411, are also the range of kMenuFirstAlternative, so a number
// from there does not say by itself whether a spelling replacement or an alternative was picked.
inline constexpr int kMenuFirstSpellingReplacement = 370;  // 370 to 411 (pop-up menu 9)
// The highest number of both overlapping ranges; 412 is already kMenuDeletePastSearch.
inline constexpr int kMenuLastSpellingReplacement = 411;
// Statement search history and the statement list's pop-up menu.
inline constexpr int kMenuSearchStatements = 3;  // Return in the search field
// This and the next item fill the numbers between the setup wizard, 110, and kMenuAddStudent, 113.
inline constexpr int kMenuOpenSlate = 111;
inline constexpr int kMenuSwapPanels = 112;
inline constexpr int kMenuDeletePastSearch = 412;
inline constexpr int kMenuDeleteAllPastSearches = 413;
// Six places, as many as the new-favourite items 414 to 419. Both blocks begin with the general
// list and end with the targets, so 414 stands against 420 and 419 against 425.
inline constexpr int kMenuFirstStatementFavourite = 420;  // 420 to 425: General ... Targets
inline constexpr int kMenuLastStatementFavourite = 425;
// The delete, export and import items for the whole set of favourites go on from here, 427 to 429,
// under their own heading.
inline constexpr int kMenuDeleteFavourite = 426;
// The report editor's pop-up menus.
inline constexpr int kMenuRecover = 152;
inline constexpr int kMenuDownloadRestore = 153;
// Backup i is item 154 + i, with i from 0 to 20. Item 175 is kMenuReset, so a list of more than 21
// backups would run into the reset command.
inline constexpr int kMenuFirstLocalBackup = 154;  // 154 to 174
inline constexpr int kMenuReset = 175;
// The five pronoun items are consecutive, 195 to 199, and kMenuFullPage follows at 200.
inline constexpr int kMenuPronounAuto = 195;
inline constexpr int kMenuPronounForce = 196;
inline constexpr int kMenuPronounForceName = 197;
inline constexpr int kMenuPronounToHers = 198;
inline constexpr int kMenuPronounToHer = 199;
// Shares all of its 21 numbers with the upper half of the spelling replacements, 370 to 411;
// moving one block means checking the other.
inline constexpr int kMenuFirstAlternative = 391;  // 391 to 411
// 555 - 435 + 1 = 121 places for grades. The AI actions begin at 557, which leaves 556 as the only
// number between the blocks.
inline constexpr int kMenuFirstGrade = 435;        // 435 to 555
// No end is given here, but kMenuFirstNextSteps at 580 leaves room for 23 actions, 557 to 579.
inline constexpr int kMenuFirstAiAction = 557;
// Limited by the Return shortcuts, which begin at 593: items 580 to 592 make 13 places.
inline constexpr int kMenuFirstNextSteps = 580;
// Favourites.
inline constexpr int kMenuNewGeneralFavourite = 414;
inline constexpr int kMenuNewExcellentFavourite = 415;
inline constexpr int kMenuNewGoodFavourite = 416;
inline constexpr int kMenuNewSatisfactoryFavourite = 417;
inline constexpr int kMenuNewParagraphFavourite = 418;
inline constexpr int kMenuNewTargetFavourite = 419;
inline constexpr int kMenuDeleteAllFavourites = 427;
inline constexpr int kMenuExportFavourites = 428;
inline constexpr int kMenuImportFavourites = 429;
// Statement banks.
inline constexpr int kMenuDeleteCustomBanks = 430;
inline constexpr int kMenuImportMainBrandBanks = 431;
inline constexpr int kMenuImportHaldruneBanks = 432;
// Help, links and support.
inline constexpr int kMenuInstructions = 601;
inline constexpr int kMenuServerStatus = 602;
// Runs SwitchTutorial, which is connected by ConnectFieldAdvance together with the Return
// shortcuts.
inline constexpr int kMenuShowTutorial = 603;
// The Return shortcuts of the edit windows.
inline constexpr int kMenuTeacherEditReturn = 593;
// Each edit window needs an item of its own for Return, because NextFieldOnReturn tells the chains
// apart by this id. The set is not consecutive: 593 and 594, then 598 to 600.
inline constexpr int kMenuFormEditReturn = 594;
inline constexpr int kMenuSubjectEditReturn = 598;
inline constexpr int kMenuReportEditReturn = 599;
inline constexpr int kMenuStudentEditReturn = 600;
inline constexpr int kMenuNewsletter = 604;
inline constexpr int kMenuCompetitions = 605;
inline constexpr int kMenuFacebookPage = 606;
inline constexpr int kMenuFacebookWrite = 607;
inline constexpr int kMenuTwitterFeed = 608;
inline constexpr int kMenuTwitterWrite = 609;
inline constexpr int kMenuReview = 610;
inline constexpr int kMenuOpenCacheLocation = 611;
inline constexpr int kMenuClearCache = 612;
inline constexpr int kMenuClearAndRefresh = 613;
inline constexpr int kMenuSupportBackup = 614;
inline constexpr int kMenuSupportMessage = 615;
inline constexpr int kMenuWhatsAppSupport = 616;
inline constexpr int kMenuSupportEmail = 617;
inline constexpr int kMenuReferral = 618;
inline constexpr int kMenuShowSpeed = 620;
inline constexpr int kMenuHighVisibilityErrors = 621;
inline constexpr int kMenuShowSubjectWordCount = 622;

// ---------------------------------------------------------------------------
// Status bar 0 of the main window and its fields.
inline constexpr int kMainStatusBar = 0;
// Fields are counted from 0 and number 1 has no name here, so the named ones are 0 and 2 to 5.
inline constexpr int kStatusWordCount = 0;
inline constexpr int kStatusProgress = 2;
// Written by CountDownAutoSave, and only when the text differs from the one shown last.
inline constexpr int kStatusAutoSave = 3;
// Set together with kStatusConnectionText by ShowConnectionState, so the image and the words
// change in the same step.
inline constexpr int kStatusConnectionImage = 4;
inline constexpr int kStatusConnectionText = 5;

// Timers of window 7.
inline constexpr int kRenderTimer = 0;
inline constexpr int kToolbarTimer = 1;
// Timer numbers are used again in other windows: 2 is kSecondTimer here and kLoginSlateTimer in
// the log-in window, so a number needs its window to be understood.
inline constexpr int kSecondTimer = 2;
inline constexpr int kSecondTimerInterval = 1000;  // ms

// Starting splitter positions.
inline constexpr int kBankPanelsHeight = 290;  // splitter 5 = inner height - 290
inline constexpr int kStudentSideWidth = 286;  // splitter 6
// The same figure as kStudentSideWidth. Change both if the upper and lower dividers are to start
// at equal positions.
inline constexpr int kSearchPanelWidth = 286;  // splitter 41

// A toolbar button's command: 4096 + n posts menu event n; below 4096 it names
// the pop-up menu shown under the button; -1 does nothing (separators).
inline constexpr int kToolbarPostsMenu = 4096;
// Being below kToolbarPostsMenu as well, it must be told apart before a command is taken for a
// menu number. For comparison, kMenuSave is posted as 4096 + 141 = 4237, while a bare 2 names the
// print menu.
inline constexpr int kToolbarNoCommand = -1;
// Menu events posted from the report editor toolbar carry this type and the
// keyboard modifiers of the click as data.
inline constexpr int kEditorToolbarEventType = 0x40000;

// ---------------------------------------------------------------------------
// Images: places in the icon list loaded at start-up.
inline constexpr int kImageMiscellaneous = 0;
// Image numbers are positions counted from 0, so putting an icon into the middle of the list
// shifts each one after it and all constants that name them.
inline constexpr int kImageDownload = 47;
inline constexpr int kImageCopy = 48;
inline constexpr int kImageRefresh = 52;
inline constexpr int kImageCancel = 54;
inline constexpr int kImageHelp = 64;
inline constexpr int kImageGdprBackup = 73;
inline constexpr int kImageMessenger = 77;
inline constexpr int kImageWhatsApp = 78;
inline constexpr int kImageDownloadRestore = 79;
inline constexpr int kImageMessages = 80;
// Five images for the five items from kMenuFirstSmile on; the number is the item's minus 256.
inline constexpr int kImageFirstSmile = 82;  // 82 to 86
inline constexpr int kImageFirstTick = 87;   // 87 to 90
inline constexpr int kImageFirstCross = 91;  // 91 to 94
inline constexpr int kImageSave = 95;
inline constexpr int kImageSave2 = 96;
inline constexpr int kImageSearch = 97;
inline constexpr int kImageAdmin = 99;
inline constexpr int kImageQuickstart = 105;
inline constexpr int kImageSeparator = 109;
inline constexpr int kImageBrand = 124;
inline constexpr int kImageGroup = 126;
inline constexpr int kImageSpellcheck = 127;
inline constexpr int kImagePdf = 132;
inline constexpr int kImageWordExport = 134;
inline constexpr int kImageRtfExport = 135;
inline constexpr int kImageFavouriteMain = 136;
inline constexpr int kImageFavouriteSecond = 137;
inline constexpr int kImageSort = 138;
inline constexpr int kImagePrint = 139;
inline constexpr int kImageBackup = 140;
inline constexpr int kImageAttendance = 141;
// Taken from the admin header so that both subsystems show the same picture.
inline constexpr int kImageAssessment = admin::ids::kImageAssessmentStyle;
inline constexpr int kImageImportMainBanks = 144;
inline constexpr int kImageImportHaldrune = 145;
inline constexpr int kImageEditMenu = 149;
inline constexpr int kImageCut = 150;
inline constexpr int kImagePasteAi = 151;
inline constexpr int kImagePaste = 152;
inline constexpr int kImageUndo = 153;
inline constexpr int kImageRedo = 154;
inline constexpr int kImageBold = 155;
inline constexpr int kImageItalic = 156;
inline constexpr int kImageUnderline = 157;
inline constexpr int kImageStrike = 158;
inline constexpr int kImageLeft = 159;
inline constexpr int kImageRight = 160;
inline constexpr int kImageView = 161;
inline constexpr int kImageManual = 163;
inline constexpr int kImageDebug = 164;
inline constexpr int kImageStack = 165;
inline constexpr int kImageClock = 128;
inline constexpr int kImageFacebook = 168;
inline constexpr int kImageFacebookLike = 169;
inline constexpr int kImageTwitter = 170;
inline constexpr int kImageTwitterLike = 171;
inline constexpr int kImageFeedback = 172;
inline constexpr int kImageImage = 173;
// Sixteen images, matched one to one by the custom bullet items 352 to 367.
inline constexpr int kImageFirstBullet = 174;  // 174 to 189
inline constexpr int kImageGrades = admin::ids::kImageGrades;
inline constexpr int kImagePlus = 200;
inline constexpr int kImageEdit = 201;
inline constexpr int kImageRemove = 203;
inline constexpr int kImageGdpr = 216;
inline constexpr int kImageSmtp = 217;
inline constexpr int kImageAi = 218;
inline constexpr int kImageTutorial = 231;
inline constexpr int kImageQuit = 236;
inline constexpr int kImageDetails = admin::ids::kImageSchoolDetails;
inline constexpr int kImageColour = 242;
inline constexpr int kImageFontsColours = 243;
inline constexpr int kImageMargins = 244;
inline constexpr int kImagePast = 246;
inline constexpr int kImageTeachers = 254;
inline constexpr int kImageStudents = 255;
inline constexpr int kImageForms = 257;
inline constexpr int kImageBanks = 258;
inline constexpr int kImageSubjects = 259;
inline constexpr int kImageProfiles = layouts::kImageProfiles;
inline constexpr int kImageReports = 261;
inline constexpr int kImageDocuments = 262;
inline constexpr int kImageManagement = 263;
inline constexpr int kImageReferral = 264;
inline constexpr int kImageFullPage = 265;
inline constexpr int kImageSmaller = 266;
// Last place of the loaded list: 267 is kIconListSize - 1.
inline constexpr int kImageLarger = 267;

// Icon values: a base image plus an overlay number times 4096.
inline constexpr int kOverlayStep = 4096;
// Overlay n stands for two neighbouring pictures, the mask at 2n - 1 and the overlay at 2n: for 8
// these are 15 and 16.
inline constexpr int kOverlayInformation = 8;  // mask 15, overlay 16
// 47 + 8 * 4096 = 32815. Dividing by 4096 gives back overlay 8 with remainder 47, the base image;
// this works as long as base numbers stay below 4096.
inline constexpr int kIconDownloadInformation = kImageDownload + kOverlayInformation * kOverlayStep;
inline constexpr int kImageNotepad = 131;
// By the same rule as kOverlayInformation, 2 * 19 - 1 = 37 and 2 * 19 = 38.
inline constexpr int kOverlayCodes = 19;  // mask 37, overlay 38
// 131 + 19 * 4096 = 77955.
inline constexpr int kIconRawEdit = kImageNotepad + kOverlayCodes * kOverlayStep;

// Interface font of the main toolbar captions ("Arial,10").
inline constexpr int kFontToolbarCaption = 100;

// ====================================================================
// Start-up, the log-in window and the copy-program window
// ===========================================================================

// ---------------------------------------------------------------------------
// Windows (the log-in window's number is the core's, whose message and
// progress windows name it).
inline constexpr int kTeacherLoginWindow = core::ids::kTeacherLoginWindow;
inline constexpr int kCopyProgramWindow = 2;

// ---------------------------------------------------------------------------
// The log-in window (window 1).
inline constexpr int kLoginWidth = 662;
inline constexpr int kLoginHeight = 574;

// The log-in window's numbers start right after the main window's kStatementsScrollBar at 75. This
// is also kFirstLoginGadget, so a gadget put in front of it means changing both.
inline constexpr int kAccountCombo = 76;
inline constexpr int kAccountSearchButton = 77;
inline constexpr int kAccountRefreshButton = 78;
inline constexpr int kUserList = 79;
inline constexpr int kPasswordField = 80;
inline constexpr int kShowPasswordToggle = 81;
inline constexpr int kLoginButton = 82;
inline constexpr int kInstallKindLabel = 83;
inline constexpr int kLoginHelpButton = 84;
inline constexpr int kOptionsToggle = 85;
inline constexpr int kEmailSupportButton = 86;
inline constexpr int kMessageSupportButton = 87;
inline constexpr int kServerStatusButton = 88;
inline constexpr int kUseSslToggle = 89;
inline constexpr int kConnectionLabel = 90;
inline constexpr int kConnectionCombo = 91;
inline constexpr int kBetaToggle = 92;
inline constexpr int kProxyToggle = 93;
inline constexpr int kProxyLabel = 94;
inline constexpr int kPortLabel = 95;
inline constexpr int kProxyUserLabel = 96;
inline constexpr int kProxyPasswordLabel = 97;
inline constexpr int kProxyHostField = 98;
inline constexpr int kProxyPortSpin = 99;
inline constexpr int kTunnelToggle = 100;
inline constexpr int kProxyTypeCombo = 101;
inline constexpr int kProxyUserField = 102;
inline constexpr int kProxyPasswordField = 103;
inline constexpr int kOfflineModeButton = 104;
inline constexpr int kGdprExportButton = 105;
// The log-in window's fixed gadgets run from 76 to 106.
inline constexpr int kFirstLoginGadget = 76;
// One past kGdprExportButton, the last of these with a name. A loop over the range must include
// both ends: 106 - 76 + 1 = 31 gadgets.
inline constexpr int kLastLoginGadget = 106;

// Timer of the log-in window: the slate renderer's frame check, every second.
inline constexpr int kLoginSlateTimer = 2;
// The same length as kSecondTimerInterval, but set on its own, so either can be changed alone.
inline constexpr int kLoginSlateTimerInterval = 1000;  // ms

// Menu events of the log-in window's shortcuts (Ctrl+L and Ctrl+D are the
// main window's kMenuLegalNotice and kMenuOpenCacheLocation).
inline constexpr int kLoginReturnMenu = 2;  // Return

// ---------------------------------------------------------------------------
// The copy-program window (window 2).
inline constexpr int kCopyToDesktopButton = 116;
// A gadget number only: menu item 117 is kMenuGdprInformation and has nothing to do with this
// button.
inline constexpr int kCopyToStickButton = 117;
inline constexpr int kCopyBrowseButton = 118;
inline constexpr int kCopyContinueButton = 119;
inline constexpr int kCopyHelpButton = 120;
inline constexpr int kCopyEmailSupportButton = 121;
inline constexpr int kCopyMessageSupportButton = 122;

// ---------------------------------------------------------------------------
// Interface fonts loaded at start-up, 100 to 111 (the others are the core's
// and kFontToolbarCaption).
inline constexpr int kFontSmallLabel = 105;     // "Arial,7,b"
inline constexpr int kFontFixed = 108;          // "Lucida Sans Typewriter,10"
inline constexpr int kFontVeryLarge = 109;      // "Arial,70,b"
inline constexpr int kFontHeading = 110;        // "Arial,20,b"
// The same face and size as kFontToolbarCaption under a number of its own, so one can be changed
// without the other.
inline constexpr int kFontPlain = 111;          // "Arial,10"

// ---------------------------------------------------------------------------
// Images of the start-up's windows, and the pictures made at start-up.
inline constexpr int kImageTaskCreated = 39;
inline constexpr int kImageTaskEmpty = 40;
inline constexpr int kImageTaskStarted = 41;
// Not the next number after 41, so the state images cannot be reached by adding a state to
// kImageTaskCreated; kStateIconFirst lists them instead.
inline constexpr int kImageTaskFinished = 45;
inline constexpr int kImageLogin = 46;
inline constexpr int kImageArtUp = 49;
inline constexpr int kImageArtDown = 50;
inline constexpr int kImageRound = 51;
// Equal to kImageAutopick further down, which differs only in one capital letter.
// ConnectionIndicatorOf uses that other name for "Offline"; keep both at the same value.
inline constexpr int kImageAutoPick = 55;
// Shown in the status bar for server choices 2 and 3; kImageDirect stands for 0 and 1, and
// kImageWindows for 4 and above.
inline constexpr int kImageCurl = 56;
inline constexpr int kImageDirect = 57;
inline constexpr int kImageWindows = 58;
inline constexpr int kImageHttp = 59;
inline constexpr int kImageSocks4 = 60;
inline constexpr int kImageSocks5 = 61;
inline constexpr int kImageSsl = 68;
inline constexpr int kImageSslOff = 69;
inline constexpr int kImageTunnel = 70;
inline constexpr int kImagePaused = 72;
inline constexpr int kImagePassword = 74;
inline constexpr int kImageDesktop = 100;
inline constexpr int kImageNetwork = 101;
inline constexpr int kImageDownloads = 102;
inline constexpr int kImageUsb = 103;

// One more than kImageLarger, the highest place. It has to grow with the list.
inline constexpr int kIconListSize = 268;       // images 0 to 267
// Takes the first number after the icon list. If the list gets longer this must move up too, or
// the made picture would share a number with a loaded icon.
inline constexpr int kImageOnePixel = 268;      // 1 x 1, 24 bits
// The small pictures have numbers of the layouts subsystem, whose tools use them as well.
inline constexpr int kImageAiSmall = layouts::kToolAiImage;          // "ai" at 25 x 25
inline constexpr int kImageCopySmall = layouts::kToolCopyImage;      // "copy" at 25 x 25
inline constexpr int kImageArtUpSmall = layouts::kToolArtUpImage;    // 12 x 12
inline constexpr int kImageArtDownSmall = layouts::kToolArtDownImage;  // 12 x 12


// ===========================================================================
// Event loop, student list, idle work, timers and shutdown
// ===========================================================================
// Windows the loop's close and size handling names.
inline constexpr int kSlateWindow = 8;
inline constexpr int kSchoolDetailsWindow = admin::ids::kSchoolDetailsWindow;
inline constexpr int kFontsWindow = admin::ids::kFontsAndColoursWindow;
inline constexpr int kImagesWindow = 21;
inline constexpr int kImageEditWindow = 22;
inline constexpr int kTeachersWindow = 23;
inline constexpr int kFormsWindow = 26;
inline constexpr int kLayoutsWindow = layouts::kLayoutsWindow;
inline constexpr int kLayoutEditorWindow = layouts::kLayoutEditWindow;
inline constexpr int kAdvancedLayoutEditorWindow = layouts::kAdvancedEditWindow;
inline constexpr int kCustomSurfaceWindow = 32;
inline constexpr int kGridLayoutWindow = 33;
inline constexpr int kStudentsWindow = 37;
inline constexpr int kStudentWizardWindow = roster::ids::kStudentWizardWindow;
inline constexpr int kSubjectsWindow = 41;
inline constexpr int kReportsWindow = 43;
inline constexpr int kDocumentsWindow = 46;
inline constexpr int kSaveListWindow = core::ids::kSaveListWindow;
inline constexpr int kLocalRestoreWindow = core::ids::kLocalRestoreWindow;
inline constexpr int kPrintingWindow = core::ids::kPrintingWindow;
inline constexpr int kPreviewWindow = 50;
inline constexpr int kSpellcheckerWindow = 51;
inline constexpr int kClueWindow = core::ids::kClueWindow;
inline constexpr int kTutorialPlayerWindow = core::ids::kTutorialPlayerWindow;
inline constexpr int kClueCanvas = 143;        // fills the clue window
inline constexpr int kTutorialPlayerCanvas = 144;  // holds the player's buttons
inline constexpr int kLegacyPastReportsWindow = exchange::ids::kLegacyPastReportsWindow;
inline constexpr int kStudentManagerWindow = 56;
inline constexpr int kAssessmentWindow = 57;
inline constexpr int kStatementBanksWindow = 59;
inline constexpr int kAttendanceWindow = 58;
inline constexpr int kRawEditWindow = writing::ids::kRawEditWindow;
// An edit window's number is that of its list window plus one: 23 and 24 for teachers, 26 and 27
// for forms, 37 and 38 for students, 41 and 42 for subjects, 43 and 44 for reports.
inline constexpr int kTeacherEditWindow = 24;
inline constexpr int kFormEditWindow = 27;
inline constexpr int kStudentEditWindow = 38;
inline constexpr int kSubjectEditWindow = 42;
inline constexpr int kReportEditWindow = 44;
inline constexpr int kGradesWindow = admin::ids::kGradesWindow;
inline constexpr int kGradeScaleList = admin::ids::kGradeScaleList;  // the Grades window's list of scales
// Inclusive, so a loop over the banners covers 68 numbers. A window numbered above 67 is left out
// until this is raised.
inline constexpr int kLastBannerWindow = 67;  // windows 0 to 67 may have a title banner
// Gadgets of other windows that the size handling moves.
inline constexpr int kImagesList = 489;
inline constexpr int kImageEditArea = 498;
inline constexpr int kImageEditButtonLeft = 512;
inline constexpr int kImageEditButtonRight = 513;
inline constexpr int kTeachersList = 514;
inline constexpr int kFormsList = 543;
inline constexpr int kBanksList = 565;
inline constexpr int kBanksButtonLeft = 573;
inline constexpr int kBanksButtonRight = 574;
inline constexpr int kBanksHelpButton = 566;
inline constexpr int kBanksRefreshButton = 567;
inline constexpr int kBanksDeleteButton = 568;
inline constexpr int kBanksAddButton = 569;
inline constexpr int kBanksCombineButton = 570;  // hidden
inline constexpr int kBanksIncludedList = 571;
inline constexpr int kBanksAvailableList = 572;
inline constexpr int kLayoutsList = layouts::kLayoutsList;
inline constexpr int kLayoutEditorListA = layouts::kLayoutEditSections;
inline constexpr int kLayoutEditorListB = layouts::kLayoutEditSubjects;
inline constexpr int kAdvancedEditorListA = layouts::kAdvancedEditTypes;
inline constexpr int kAdvancedEditorListB = layouts::kAdvancedEditSections;
inline constexpr int kStudentsList = 748;
inline constexpr int kStudentWizardList = roster::ids::kStudentWizardList;
inline constexpr int kStudentWizardButtonLeft = roster::ids::kStudentWizardOkButton;
inline constexpr int kStudentWizardButtonRight = roster::ids::kStudentWizardCancelButton;
inline constexpr int kSubjectsList = 796;
inline constexpr int kReportsList = 811;
inline constexpr int kDocumentsList = 824;
inline constexpr int kManagerContainer = 830;
inline constexpr int kManagerCanvas = 831;
inline constexpr int kManagerVScroll = 832;
inline constexpr int kManagerHScroll = 833;
inline constexpr int kAssessmentContainer = 836;
inline constexpr int kAssessmentCanvas = 837;
inline constexpr int kAssessmentVScroll = 838;
inline constexpr int kAssessmentHScroll = 839;
// The gadget whose hint FieldHintText builds from the program title; here it is named for the size
// handling.
inline constexpr int kSchoolDetailsEditor = admin::ids::kSchoolAlertField;
// The same gadget as kHintSchoolLabel, so what the size handling moves is the line that
// ShowFieldHints writes to and clears.
inline constexpr int kSchoolDetailsBelowEditor = admin::ids::kSchoolHintLine;
inline constexpr int kFontsList = admin::ids::kFontsScrollArea;
inline constexpr int kSaveListList = core::ids::kSaveListList;
inline constexpr int kLocalRestoreList = core::ids::kLocalRestoreTree;
inline constexpr int kLegacyColumnsTrackBar = exchange::ids::kLegacyColumnsTrackBar;
inline constexpr int kLegacyFileCombo = exchange::ids::kLegacyFileCombo;
inline constexpr int kLegacyStudentCombo = exchange::ids::kLegacyStudentCombo;
inline constexpr int kLegacySubjectCountCombo = exchange::ids::kLegacySubjectCountCombo;
inline constexpr int kLegacyFormCombo = exchange::ids::kLegacyFormCombo;
inline constexpr int kLegacyCanvas = exchange::ids::kLegacyCanvas;
inline constexpr int kLegacyScrollBar = exchange::ids::kLegacyScrollBar;
// Gadgets the idle work watches.
inline constexpr int kGridColumnSpin = 723;
// FollowGridSpins watches 723 to 727. Its array does not follow numeric order, so an index there
// is not the gadget number minus 723.
inline constexpr int kGridLineWidthSpin = 727;
inline constexpr int kGridRowsSpin = 724;
inline constexpr int kGridOuterGapSpin = 725;
inline constexpr int kGridInnerGapSpin = 726;
// Mirrored into the encrypt field of the school details, and only while their draft is loaded.
inline constexpr int kEncryptLocalBox = admin::ids::kSchoolEncryptLocalBox;
// Mirrored into the encrypt2 field under the same condition as kEncryptLocalBox.
inline constexpr int kEncryptServerBox = admin::ids::kSchoolEncryptServerBox;
// Copied into border0, and kBorderPages1Box into border1, while the fonts window is open; a change
// clears the drawn flags so that the pages are drawn again.
inline constexpr int kBorderPage0Box = admin::ids::kBorderPage0Box;
inline constexpr int kBorderPages1Box = admin::ids::kBorderPages1Box;
inline constexpr int kCustomSurfaceZoom = 695;
// Form combos of other windows refilled with the main window's.
inline constexpr int kTeacherFormCombo = 528;
inline constexpr int kFormNextCombo = 556;
inline constexpr int kStudentFormCombo = 786;
inline constexpr int kManagerFormCombo = 756;
inline constexpr int kWizardFormCombo = roster::ids::kStudentWizardFormCombo;
inline constexpr int kQuickstartFormCombo = 167;
inline constexpr int kSubjectBankCombo = 805;
// Fields with a hint and the hint labels of their windows (the field hints).
inline constexpr int kHintTeacherLabel = 537;  // teacher window (24)
// A field named in this block gets its hint only through a row in kFieldHints that pairs it with
// the label of its own window.
inline constexpr int kHintTeacherName = 523;
inline constexpr int kHintTeacherUsername = 524;
inline constexpr int kHintTeacherPassword = 525;
inline constexpr int kHintTeacherPasswordAgain = 526;
// The same gadget as kTeacherFormCombo, which the refilling of form combos uses; renumbering must
// change both.
inline constexpr int kHintTeacherForm = 528;
inline constexpr int kHintTeacherAccess = 532;
inline constexpr int kHintTeacherPastAccess = 533;
inline constexpr int kHintTeacherSubjects = 534;
inline constexpr int kHintFormLabel = 560;  // form window (27)
inline constexpr int kHintFormName = 551;
inline constexpr int kHintFormCsvNames = 557;
// The advanced layout editor's note line doubles as its hint label, so a lost focus empties
// whatever the note shows.
inline constexpr int kHintLayoutLabel = layouts::kAdvancedEditNote;  // advanced layout editor (30)
inline constexpr int kHintLayoutName = layouts::kAdvancedEditName;
inline constexpr int kHintSubjectLabel = 808;  // subject window (42)
inline constexpr int kHintSubjectName = 804;
inline constexpr int kHintReportLabel = 821;  // report window (44)
inline constexpr int kHintReportName = 819;
inline constexpr int kHintStudentLabel = 793;  // student window (38)
inline constexpr int kHintStudentUpn = 780;
inline constexpr int kHintStudentForename = 781;
inline constexpr int kHintStudentKnownAs = 782;
inline constexpr int kHintStudentSurname = 783;
inline constexpr int kHintStudentEmail = 789;
inline constexpr int kHintSchoolLabel = admin::ids::kSchoolHintLine;  // School Details (12)
inline constexpr int kHintPageLabel = 484;  // format and page settings (20)
// kFieldHints reaches the first five margins as 464 + 0 to 464 + 4 and the sixth by
// kHintLastMarginMm.
inline constexpr int kHintFirstMarginMm = 464;  // 464 to 469: margins in millimetres
// 464 + 5. Directly after it comes kHintMarginPixels, which has a different hint, so a seventh
// millimetre margin does not fit here.
inline constexpr int kHintLastMarginMm = 469;
inline constexpr int kHintMarginPixels = 470;
inline constexpr int kHintOddHeader = 471;
inline constexpr int kHintEvenHeader = 472;
inline constexpr int kHintOddFooter = 473;
inline constexpr int kHintEvenFooter = 474;
// Tutorial player gadgets (handled by the tutorial) and referral window gadgets.
inline constexpr int kTutorialFirstGadget = core::ids::kTutorialPlayPauseButton;
// The end of the range is itself a button, so a test for the tutorial's gadgets must include it.
inline constexpr int kTutorialLastGadget = core::ids::kTutorialStopButton;
inline constexpr int kReferralFirstGadget = 188;
// Inclusive: the referral window has the four numbers 188 to 191.
inline constexpr int kReferralLastGadget = 191;
// Printing progress window 49.
inline constexpr int kPrintingText = core::ids::kPrintingStepText;
inline constexpr int kPrintingProgress = core::ids::kPrintingProgressBar;
inline constexpr int kPrintingCancel = core::ids::kPrintingCancelButton;
inline constexpr int kPrintingWindowWidth = 700;
inline constexpr int kPrintingWindowHeight = 110;
// Pop-up menu 11: the student list's menu.
inline constexpr int kStudentListMenu = 11;
// This item and the next stand between kMenuAttendance, 146, and kMenuGroupWriting, 149.
inline constexpr int kMenuSetAttendedForAll = 147;
inline constexpr int kMenuSetTotalForAll = 148;
// Layout i is item 47 + i, with i from 0 to 18, so the last is 65.
inline constexpr int kMenuFirstForcedLayout = 47;  // 47 to 65
// The same 19 layouts in the same way: 66 + 18 = 84.
inline constexpr int kMenuFirstSetLayout = 66;     // 66 to 84
// Holds for both blocks. With 20, the last forced layout would be item 66, the first of the
// set-layout items, and the last set layout would be 85, kMenuFormLayoutSetting.
inline constexpr int kLayoutMenuItemCount = 19;
inline constexpr int kMenuFormLayoutSetting = 85;
// Student list drawing.
inline constexpr int kStudentRowHeight = 27;
inline constexpr int kStudentHeaderHeight = 100;
// As high as one row of the list, kStudentRowHeight.
inline constexpr int kStudentHeaderHeightNarrow = 27;
inline constexpr int kStudentNarrowWidth = 282;
inline constexpr int kStudentColumnsLeft = 180;
inline constexpr int kStudentColumnWidth = 60;
// Font 106 also goes by the name kFontStatementList.
inline constexpr int kFontStudentList = 106;  // "Arial,11,b"
// Idle work and timers.
inline constexpr int kTutorialTimer = core::ids::kTutorialTimer;
// The name ConnectionIndicatorOf uses for the offline state; the start-up images call the same
// place kImageAutoPick.
inline constexpr int kImageAutopick = 55;
// 12 * 2048 is 6 * 4096, so this is kImageMessages with overlay 6 in steps of kOverlayStep, and 12
// is the overlay picture, 2 * 6. The value is 24656.
inline constexpr int kIconAdminMessage = 80 + 12 * 2048;  // "messages" with the "o_error" overlay
// The order is what counts: the index is the state, from 0 to 4, and the numbers are those of
// kImageRound and the four kImageTask constants. An index beyond 4 would read past the array.
inline constexpr int kStateIconFirst[] = {51, 39, 40, 41, 45};  // round, created, empty, started, finished
inline constexpr int kStateIconSize = 20;
inline constexpr int kSlateFrameLimit = 80;
// 7 * 24 * 60 * 60 * 1000 milliseconds. DoIdleWork asks the program to quit once the millisecond
// clock has passed InactivityDeadline.
inline constexpr long long kInactivityMs = 604800000LL;  // 7 days
}  // namespace mainwindow::ids
