/*
 * Builds the main window's pop-up menus through a platform layer that adds each new entry to the
 * menu being built, or to its open sub-menu. The builders write their items through a few small
 * helpers that end in AddMenuItemWithIcon, which turns placeholders into the school's words and an
 * image number into a small icon. Both conversions read the shared Look, so it has to be filled
 * before BuildPopupMenus runs. Check marks show the settings and conditions at the moment of
 * building. BuildStudentActionsMenu and UpdateWizardMenuItem work on finished menus and change
 * item texts by menu and item id.
 */
#include "mainwindow/menus.h"

#include <array>
#include <initializer_list>
#include <string>

#include "admin/ids.h"
#include "core/builtin_tables.h"
#include "core/personal_settings.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "mainwindow/ids.h"
#include "platform/menu.h"

namespace mainwindow {

namespace {

using namespace ids;

// Shared by OutputSubMenu and BuildStudentActionsMenu, so an item has the same wording when it is
// built and when its text is set again. The brackets mark the placeholder that ShownText replaces.
constexpr std::string_view kSelectedStudents = "Selected [student](s)";
constexpr std::string_view kAllListedStudents = "All listed [students]";

// Gives -1, the value for no icon, whenever there is nothing to show: an image below 1, a
// Look.smallIcon that is not set, or a lookup that returns 0 or less. The test comes before the
// call because calling an empty std::function throws.
int SmallIcon(int image) {
  if (image < 1 || !Look.smallIcon) return -1;
  const int icon = Look.smallIcon(image);
  return icon > 0 ? icon : -1;
}


// An item with its icon.
void Item(int menu, int item, std::string_view text, int image = 0) {
  // With kItemWithIcon the menu argument has no effect; the item lands in whatever menu is being
  // built. The default image 0 becomes -1 in SmallIcon, so such an item shows its text alone.
  AddMenuItemWithIcon(item, text, image, kItemWithIcon, menu);
}
// An item with a check mark.
void Check(int menu, int item, std::string_view text, bool checked) {
  // Here the menu argument does matter: the mark is set by menu and item id after the item is
  // added, so it must name the menu being built.
  AddMenuItemWithIcon(item, text, 0, checked ? 1 : 0, menu);
}

// A sub-menu with the "Selected" and "All listed" items of one output command.
void OutputSubMenu(int menu, std::string_view title, int image, int selectedItem, int allListedItem) {
  // The sub-menu is still open on return and the caller has to close it. BuildBackupMenu relies on
  // this to nest its PDF quality choices under the two items.
  OpenSubMenuWithIcon(title, image);
  Item(menu, selectedItem, kSelectedStudents, image);
  Item(menu, allListedItem, kAllListedStudents, image);
}

// One lambda makes all the pairs, which requires each surname id to be the forename id plus 1.
// SortStudentList derives the sort mode from the id by subtracting kMenuSortForename, so an item's
// place in the menu can change freely but its id cannot.
void BuildSortMenu() {
  plat::CreatePopupMenu(kSortMenu);
  auto pair = [](int first) {
    Item(kSortMenu, first, "Forename, Surname");
    Item(kSortMenu, first + 1, "Surname, Forename");
  };
  pair(kMenuSortForename);
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("[Form]", 0);
  pair(kMenuSortFormForename);
  plat::CloseSubMenu();
  OpenSubMenuWithIcon("Year", 0);
  pair(kMenuSortYearForename);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  // Only the forename id is listed per subject. A further subject needs two consecutive ids within
  // the range that SortStudentList accepts.
  const std::array<std::pair<std::string_view, int>, 4> subjects = {{
      {"Reading", kMenuSortReadingForename},
      {"Writing", kMenuSortWritingForename},
      {"Spelling", kMenuSortSpellingForename},
      {"Mathematics", kMenuSortMathsForename},
  }};
  for (const auto& [title, first] : subjects) {
    OpenSubMenuWithIcon(title, 0);
    pair(first);
    plat::CloseSubMenu();
  }
}

// The settings are read while building, both for the preview title and for the marks. Items inside
// sub-menus still pass the id of the whole menu, because check marks are set by that id.
void BuildPrintMenu() {
  const auto& s = core::Settings;
  constexpr int m = kPrintMenu;
  plat::CreatePopupMenu(m);
  Item(m, kMenuPreview, s.PreviewUsingPdf != 0 ? "Preview as PDF" : "Preview", kImagePrint);
  plat::AddMenuSeparator();
  OutputSubMenu(m, "Print", kImagePrint, kMenuPrintSelected, kMenuPrintAllListed);
  plat::CloseSubMenu();
  OutputSubMenu(m, "Booklet", kImagePrint, kMenuBookletSelected, kMenuBookletAllListed);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("PDF", kImagePdf);
  Check(m, kMenuPreviewUsingPdf, "Preview using PDF", s.PreviewUsingPdf != 0);
  OpenSubMenuWithIcon("Preview PDF Quality", kImagePdf);
  // The marks compare the setting with 0 and 1, so at most one of the two is set and any other
  // value leaves both clear.
  Check(m, kMenuPreviewQualityLow, "127dpi (Lower quality, faster)", s.HighQualityPreviewEnabled == 0);
  Check(m, kMenuPreviewQualityMedium, "254dpi (Medium quality, slower)", s.HighQualityPreviewEnabled == 1);
  plat::CloseSubMenu();
  Check(m, kMenuOpenPdfAfterCreation, "Open PDF Reader after creation", s.OpenPdfAfterCreation != 0);
  // Ends the "PDF" sub-menu, so that the items below go to the top level of the print menu again.
  plat::CloseSubMenu();
  Check(m, kMenuPrintSpareBlankPage, "Print odd extra spare blank page", s.PrintSpareBlankPage != 0);
  Check(m, kMenuPrintDirect, "Render direct to printer (faster, high quality)", s.PrintDirectEnabled != 0);
  Item(m, kMenuSelectPagesToPrint, "Select pages to print", kImageDocuments);
  Check(m, kMenuSkipBlankSubjects, "Skip blank subjects", s.SkipBlankSubjects != 0);
  Check(m, kMenuRotateLandscape, "Rotate landscape 90 degrees", s.RotateLandscapeEnabled != 0);
  Check(m, kMenuSeparateJobs, "Separate jobs to default printer", s.SeparateJobsToDefaultPrinter != 0);
}

void BuildBackupMenu(const MenuConditions& c) {
  const auto& s = core::Settings;
  constexpr int m = kBackupMenu;
  plat::CreatePopupMenu(m);
  // The separator belongs inside the condition; otherwise the menu of other users would begin with
  // one.
  if (c.administrator) {
    Item(m, kMenuGdprExport, "GDPR Data Export", kImageGdprBackup);
    plat::AddMenuSeparator();
  }
  Item(m, kMenuLocalRestore, "Local restore information", kImageBackup);
  plat::AddMenuSeparator();
  // This sub-menu stays open while the quality choices are nested in it, so two closes follow: the
  // first ends "Report PDF Quality", the second "Report as PDF".
  OutputSubMenu(m, "Report as PDF", kImagePdf, kMenuPdfSelected, kMenuPdfAllListed);
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("Report PDF Quality", kImagePdf);
  // The setting runs from 0 to 2 in the order of these items; a value of 1, for example, marks the
  // 254dpi line only.
  Check(m, kMenuPdfQualityLow, "127dpi (Lower quality, faster, small size)", s.HighQualityPdfEnabled == 0);
  Check(m, kMenuPdfQualityMedium, "254dpi (Medium quality, average size)", s.HighQualityPdfEnabled == 1);
  Check(m, kMenuPdfQualityHigh, "508dpi (High quality, slower, large size)", s.HighQualityPdfEnabled == 2);
  plat::CloseSubMenu();
  plat::CloseSubMenu();
  OutputSubMenu(m, "Text to Word", kImageWordExport, kMenuWordSelected, kMenuWordAllListed);
  plat::CloseSubMenu();
  OutputSubMenu(m, "Merge text with RTF document", kImageRtfExport, kMenuMergeSelected, kMenuMergeAllListed);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Item(m, kMenuLegacyPastReports, "Legacy past reports", kImagePast);
}

// A radio group: the item first + chosen is checked.
void Radio(int menu, int first, std::initializer_list<std::string_view> texts, std::int32_t chosen) {
  // The ids must be consecutive and in the order of the texts. With first 100 and chosen 2, items
  // 100, 101 and 102 are compared as 0, 1 and 2, so the third is checked. A chosen value below 0
  // or past the last text leaves the group without a mark.
  int item = first;
  for (std::string_view text : texts) {
    Check(menu, item, text, item - first == chosen);
    ++item;
  }
}

// The three radio groups here treat a setting as a position in the list of texts. Reordering the
// texts, or inserting one before the end, would therefore change what a stored value means.
void BuildViewMenu(const MenuConditions& c) {
  const auto& s = core::Settings;
  constexpr int m = kViewMenu;
  plat::CreatePopupMenu(m);
  OpenSubMenuWithIcon("Statement bank type", 0);
  Radio(m, kMenuBankTypeYears, {"Years", "Levels", "Full"}, s.BankTypeOption);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Check(m, kMenuShowSubjectWordCount, "Show subject word count", s.ShowSubjectWordCount != 0);
  Check(m, kMenuHighVisibilityErrors, "High visibility errors", s.HighVisibilityErrors != 0);
  Check(m, kMenuShowCommands, "Show commands", s.ShowCommands != 0);
  Check(m, kMenuAutoShowCommands, "Auto Show commands", s.AutoShowCommands != 0);
  Check(m, kMenuShowHorizontalRuler, "Show H ruler", s.ShowHorizontalRuler != 0);
  Check(m, kMenuShowVerticalRuler, "Show V ruler", s.ShowVerticalRuler != 0);
  Check(m, kMenuShowPronouns, "Show pronouns", s.ShowPronouns != 0);
  Check(m, kMenuShowQuickReplace, "Show quick replace", s.ShowQuickReplace != 0);
  Check(m, kMenuShowSpellingErrors, "Show spelling errors", s.ShowSpellingErrors != 0);
  Check(m, kMenuShowMissingPortraits, "Show missing portraits", s.ShowMissingPortraits != 0);
  Check(m, kMenuShowImageBorder, "Show image border", s.ShowImageBorder != 0);
  OpenSubMenuWithIcon("Zoom", 0);
  // A RenderScaleSetting of 0 checks "Auto" and 3 checks "x 1.5"; the value is a position, not a
  // scale factor.
  Radio(m, kMenuZoomAuto, {"Auto", "x 2", "x 1.75", "x 1.5", "x 1.25", "x 1", "x 0.75", "x 0.50", "x 0.25"},
        s.RenderScaleSetting);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Item(m, kMenuRemoveAutoPageBreaks, "Remove auto pagebreaks");
  Item(m, kMenuRefreshAutoPageBreaks, "Refresh auto pagebreaks");
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("Auto save", kImageSave);
  // AutoSaveChoice is likewise a position and not a number of minutes: 2 checks "30 Minutes".
  Radio(m, kMenuAutoSaveOff, {"Off", "15 Minutes", "30 Minutes", "60 Minutes", "90 Minutes", "120 Minutes"},
        s.AutoSaveChoice);
  plat::CloseSubMenu();
  // Offline the program works from cached replies, so the refresh item is left out together with
  // its separator, and "Save list" directly follows "Auto save".
  if (!c.offline) {
    Item(m, kMenuRefreshSettings, "Refresh settings", kImageRefresh);
    plat::AddMenuSeparator();
  }
  Item(m, kMenuSaveList, "Save list", kImageStack);
}

void BuildAdminMenu(const MenuConditions& c) {
  constexpr int m = kAdminMenu;
  plat::CreatePopupMenu(m);
  // Administrators find the review and referral items here; BuildHelpMenu adds the same ids for
  // everybody else.
  if (c.administrator) {
    if (c.mainBrand) Item(m, kMenuReview, "Happy? Review on Trustpilot", kImageFeedback);
    Item(m, kMenuReferral, "Refer a school scheme...", kImageReferral);
    plat::AddMenuSeparator();
  }
  // This is only the starting text. UpdateWizardMenuItem finds the item by this id and retitles it
  // according to the number of visible reports.
  Item(m, kMenuQuickstartWizard, "Quickstart wizard", kImageQuickstart);
  Item(m, kMenuStudentWizard, "[Student] wizard", kImageStudents);
  Item(m, kMenuSetupWizard, "Setup wizard", admin::ids::kImageSetup);
  plat::AddMenuSeparator();
  Item(m, kMenuSchoolDetails, "School details", kImageDetails);
  Item(m, kMenuGdprInformation, "GDPR information", kImageGdpr);
  if (c.mainBrand) Item(m, kMenuAiSettings, "AI settings", kImageAi);
  Item(m, kMenuFontsAndColours, "Fonts and colours", kImageFontsColours);
  Item(m, kMenuFormatAndPage, "Format and page settings", kImageMargins);
  Item(m, kMenuImages, "Images", kImageImage);
  Item(m, kMenuGrades, "Grades", kImageGrades);
  plat::AddMenuSeparator();
  Item(m, kMenuReports, "Reports", kImageReports);
  Item(m, kMenuSubjects, "Subjects", kImageSubjects);
  Item(m, kMenuLayouts, "Layouts", kImageProfiles);
  Item(m, kMenuForms, "[Forms]", kImageForms);
  Item(m, kMenuTeachers, "Teachers", kImageTeachers);
  Item(m, kMenuStudents, "[Students]", kImageStudents);
  Item(m, kMenuStatementBanks, "Statement banks", kImageBanks);
  Item(m, kMenuDocuments, "Documents", kImageDocuments);
  plat::AddMenuSeparator();
  Item(m, kMenuEmailDocuments, c.mainBrand ? "E-Mail Documents (experimental)" : "E-Mail Documents", kImageSmtp);
}

void BuildHelpMenu(const MenuConditions& c) {
  constexpr int m = kHelpMenu;
  plat::CreatePopupMenu(m);
  Item(m, kMenuInstructions, "Instructions", kImageManual);
  plat::AddMenuSeparator();
  Item(m, kMenuServerStatus, "Server status", kImageManual);
  plat::AddMenuSeparator();
  Item(m, kMenuSupportMessage, "Send message to Support", kImageMessenger);
  Item(m, kMenuSupportEmail, "Send email to Support", kImageMessages);
  if (c.mainBrand) Item(m, kMenuWhatsAppSupport, "WhatsApp Support", kImageWhatsApp);
  plat::AddMenuSeparator();
  // The opposite of the condition in BuildAdminMenu, so a given user gets the referral item in
  // exactly one of the two menus. The two conditions must stay opposites. The review item also
  // needs the main brand in both places.
  if (!c.administrator) {
    if (c.mainBrand) {
      Item(m, kMenuReview, "Happy? Review on Trustpilot", kImageFeedback);
      plat::AddMenuSeparator();
    }
    Item(m, kMenuReferral, "Refer a school scheme...", kImageReferral);
    plat::AddMenuSeparator();
  }
  Item(m, kMenuNewsletter, "Subscribe to our update newsletter", kImageMessages);
  if (c.mainBrand) Item(m, kMenuCompetitions, "Enter our competitions", kImageBrand);
  plat::AddMenuSeparator();
  Item(m, kMenuFacebookPage, "Our Facebook page", kImageFacebook);
  // The joined text is a temporary string that lives until the end of this statement. That is long
  // enough, because AddMenuItemWithIcon makes its own string from it.
  Item(m, kMenuFacebookWrite, "Write about " + c.programTitle + " on your Facebook page", kImageFacebookLike);
  plat::AddMenuSeparator();
  Item(m, kMenuTwitterFeed, "Our Twitter feed", kImageTwitter);
  Item(m, kMenuTwitterWrite, "Write about " + c.programTitle + " on your Twitter feed", kImageTwitterLike);
  plat::AddMenuSeparator();
  Item(m, kMenuShowTutorial, "Show tutorial", kImageTutorial);
  plat::AddMenuSeparator();
  Item(m, kMenuExitWithoutSaving, "Exit without saving?", kImageQuit);
}

// The special characters of the "Insert" sub-menus, in the order of the
// built-in table; each item's text is its character.
struct CharacterGroup {
  std::string_view title;
  // The number of consecutive table entries the group takes. Its first entry is the sum of the
  // counts of the groups before it.
  int count;
};
// The counts add up to 84, so core::SpecialCharacterTable must have at least that many entries.
// "Grave" covers entries 0 to 9, "Acute" 10 to 21 and "Circumflex" 22 to 31. Changing one count
// shifts all the groups after it, so table and counts have to be changed together.
constexpr std::array<CharacterGroup, 9> kCharacterGroups = {{
    {"Grave", 10},
    {"Acute", 12},
    {"Circumflex", 10},
    {"Tilde", 6},
    {"Umlaut", 11},
    {"Foreign", 19},
    {"Currency", 4},
    {"Math", 8},
    {"Symbols & marks", 4},
}};

// Characters, bullets, smiles, ticks and crosses get their ids by adding a position to a first id,
// and all but the characters get their images in the same way. The order of the texts must
// therefore match the order of those ids and images.
void BuildEditorMoreMenu() {
  constexpr int m = kEditorMoreMenu;
  plat::CreatePopupMenu(m);
  Item(m, kMenuPasteFromWordNoAi, "Paste from Word (no AI)", kImagePaste);
  OpenSubMenuWithIcon("Raw paste (Advanced)", kImagePaste);
  Item(m, kMenuRawPasteLeft, "Left formatting from Word (no AI)");
  Item(m, kMenuRawPasteCenter, "Center formatting from Word (no AI)");
  Item(m, kMenuRawPasteRight, "Right formatting from Word (no AI)");
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("Insert", 0);
  // Runs on across the groups while i starts again in each, so an item's id minus
  // kMenuFirstCharacter is its position in the table. The first item under "Tilde" has index 32,
  // from 10 + 12 + 10.
  int index = 0;
  for (const auto& group : kCharacterGroups) {
    OpenSubMenuWithIcon(group.title, 0);
    for (int i = 0; i < group.count; ++i, ++index) {
      std::string character;
      // The table entry is used as a code point and encoded as UTF-8, so one character may take
      // several bytes.
      core::AppendUtf8(character, static_cast<char32_t>(core::SpecialCharacterTable[index]));
      Item(m, kMenuFirstCharacter + index, character);
    }
    plat::CloseSubMenu();
  }
  plat::AddMenuSeparator();
  Item(m, kMenuBulletDefault, "Bullet (default)");
  OpenSubMenuWithIcon("Bullet (custom)", 0);
  // The position ties text, id and picture together: "Blue S" stands at 5, so it gets
  // kMenuFirstCustomBullet + 5 and kImageFirstBullet + 5.
  constexpr std::array<std::string_view, 16> bullets = {
      "Black L", "Black M", "Black S", "Blue L",  "Blue M",     "Blue S",    "Red L",    "Red M",
      "Red S",   "Green L", "Green M", "Green S", "Black star", "Blue star", "Red star", "Green star"};
  for (int i = 0; i < static_cast<int>(bullets.size()); ++i)
    Item(m, kMenuFirstCustomBullet + i, bullets[i], kImageFirstBullet + i);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  constexpr std::array<std::string_view, 5> smiles = {"Smile - happy", "Smile - pleased", "Smile - ok",
                                                      "Smile - unhappy", "Smile - upset"};
  for (int i = 0; i < static_cast<int>(smiles.size()); ++i)
    Item(m, kMenuFirstSmile + i, smiles[i], kImageFirstSmile + i);
  plat::AddMenuSeparator();
  // One list serves both the ticks and the crosses, so both id ranges and both image ranges must
  // run black, green, blue, red.
  constexpr std::array<std::string_view, 4> colours = {"black", "green", "blue", "red"};
  for (int i = 0; i < 4; ++i)
    Item(m, kMenuFirstTick + i, "Tick - " + std::string(colours[i]), kImageFirstTick + i);
  plat::AddMenuSeparator();
  for (int i = 0; i < 4; ++i)
    Item(m, kMenuFirstCross + i, "Cross - " + std::string(colours[i]), kImageFirstCross + i);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Item(m, kMenuClearFormatting, "Clear formatting");
}

void BuildTextColourMenu() {
  constexpr int m = kTextColourMenu;
  plat::CreatePopupMenu(m);
  // The position is added to kMenuColourBlack, so "Blue" gets that id plus 3. A new colour belongs
  // at the end, or the ids of those after it change.
  constexpr std::array<std::string_view, 6> names = {"Black", "Red", "Green", "Blue", "Purple", "Pink"};
  for (int i = 0; i < static_cast<int>(names.size()); ++i) Item(m, kMenuColourBlack + i, names[i]);
}

void BuildFavouritesMenu() {
  constexpr int m = kFavouritesMenu;
  plat::CreatePopupMenu(m);
  Item(m, kMenuNewGeneralFavourite, "New general statement");
  Item(m, kMenuNewExcellentFavourite, "New excellent statement");
  Item(m, kMenuNewGoodFavourite, "New good statement");
  Item(m, kMenuNewSatisfactoryFavourite, "New satisfactory statement");
  Item(m, kMenuNewParagraphFavourite, "New paragraph");
  Item(m, kMenuNewTargetFavourite, "New target");
  plat::AddMenuSeparator();
  OpenSubMenuWithIcon("Advanced", 0);
  Item(m, kMenuImportFavourites, "Import favourites");
  Item(m, kMenuExportFavourites, "Export favourites", kImageSave2);
  plat::AddMenuSeparator();
  Item(m, kMenuDeleteAllFavourites, "Delete all favourites", kImageRemove);
  plat::CloseSubMenu();
}

void BuildAdvancedMenu(const MenuConditions& c) {
  constexpr int m = kAdvancedMenu;
  plat::CreatePopupMenu(m);
  // Stays open until after "Clear and refresh local settings/data". The statement bank sub-menu
  // opened below is nested in it, and the first close ends only that inner one.
  OpenSubMenuWithIcon("Backup and Recovery", 0);
  if (c.administrator) {
    Item(m, kMenuGdprImport, "Import GDPR data", kImageGdprBackup);
    plat::AddMenuSeparator();
  }
  OpenSubMenuWithIcon("Import custom statement banks", 0);
  if (c.mainBrand) Item(m, kMenuImportMainBrandBanks, "Veltrano", kImageImportMainBanks);
  Item(m, kMenuImportHaldruneBanks, "Haldrune", kImageImportHaldrune);
  plat::AddMenuSeparator();
  Item(m, kMenuDeleteCustomBanks, "Delete all custom statement banks", kImageRemove);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Item(m, kMenuSupportBackup, "Create backup for support");
  Item(m, kMenuLoadSupportRecovery, "Load support recovery data");
  plat::AddMenuSeparator();
  Item(m, kMenuOpenCacheLocation, "Open cache location");
  plat::AddMenuSeparator();
  Item(m, kMenuClearCache, "Clear cache data");
  Item(m, kMenuClearAndRefresh, "Clear and refresh local settings/data");
  plat::CloseSubMenu();
  OpenSubMenuWithIcon("Miscellaneous", 0);
  // This mark comes from the conditions passed in, unlike those of the print, backup and view
  // menus, which come from core::Settings.
  Check(m, kMenuShowSpeed, "Show speed", c.showSpeed);
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  Item(m, kMenuRawEdit, "Raw edit");
}

void BuildCopyMenu() {
  plat::CreatePopupMenu(kCopyMenu);
  Item(kCopyMenu, kMenuCopyReportText, "Copy", kImageCopy);
}

}  // namespace

// Look.terminology takes over completely when it is set; core::ApplyTerminology is used only while
// it is empty.
std::string ShownText(std::string_view text) {
  return Look.terminology ? Look.terminology(text) : core::ApplyTerminology(text);
}

// The item always goes into the menu being built, whatever `menu` says. The text is converted
// first, so callers pass placeholders and must not convert it themselves.
void AddMenuItemWithIcon(int item, std::string_view text, int image, int state, int menu) {
  const std::string shown = ShownText(text);
  if (state == kItemWithIcon) {
    plat::AddMenuItem(item, shown, SmallIcon(image));
    return;
  }
  plat::AddMenuItem(item, shown, -1);
  // kItemPlain is -2 and fails this test, so such an item is left without a check state. The call
  // comes after the item is added because it looks the item up by id.
  if (state >= 0) plat::SetMenuItemChecked(menu, item, state == 1);
}

// The sub-menu takes the entries that follow until plat::CloseSubMenu is called, so each call
// needs its matching close.
void OpenSubMenuWithIcon(std::string_view text, int image) { plat::OpenSubMenu(ShownText(text), SmallIcon(image)); }

// Changes texts in place and adds nothing, so it can run again when the school's words change. The
// print, backup and administration menus must already have been built, since the items are
// addressed by menu and item id.
void BuildStudentActionsMenu() {
  const std::string selected = ShownText(kSelectedStudents);
  const std::string allListed = ShownText(kAllListedStudents);
  for (int item : {kMenuPrintSelected, kMenuBookletSelected}) plat::SetMenuItemText(kPrintMenu, item, selected);
  for (int item : {kMenuPrintAllListed, kMenuBookletAllListed}) plat::SetMenuItemText(kPrintMenu, item, allListed);
  for (int item : {kMenuPdfSelected, kMenuWordSelected, kMenuMergeSelected})
    plat::SetMenuItemText(kBackupMenu, item, selected);
  for (int item : {kMenuPdfAllListed, kMenuWordAllListed, kMenuMergeAllListed})
    plat::SetMenuItemText(kBackupMenu, item, allListed);
  // These three texts repeat the ones in BuildAdminMenu, so a change of wording has to be made in
  // both places.
  plat::SetMenuItemText(kAdminMenu, kMenuStudentWizard, ShownText("[Student] wizard"));
  plat::SetMenuItemText(kAdminMenu, kMenuStudents, ShownText("[Students]"));
  plat::SetMenuItemText(kAdminMenu, kMenuForms, ShownText("[Forms]"));
}

// With a count of 0 the title is "Quickstart wizard" and the flag 1; from 1 upwards it is the new
// set title and the flag 0. If the administration menu does not exist, the title and the flag keep
// their former values too.
void UpdateWizardMenuItem(int visibleReportCount) {
  if (!plat::IsMenu(kAdminMenu)) return;
  WizardTitleText = "Quickstart wizard";
  QuickstartWizardFlag = 1;
  if (visibleReportCount >= 1) {
    WizardTitleText = "New set of reports wizard";
    QuickstartWizardFlag = 0;
  }
  // The text is written only when it differs, so repeated calls with the same outcome leave the
  // menu alone. The title has no placeholders and is set without ShownText.
  if (plat::GetMenuItemText(kAdminMenu, kMenuQuickstartWizard) != WizardTitleText)
    plat::SetMenuItemText(kAdminMenu, kMenuQuickstartWizard, WizardTitleText);
}

// BuildStudentActionsMenu has to stay last, because it sets texts in menus that the calls before
// it create.
void BuildPopupMenus(const MenuConditions& conditions) {
  BuildSortMenu();
  BuildPrintMenu();
  BuildBackupMenu(conditions);
  BuildViewMenu(conditions);
  BuildAdminMenu(conditions);
  BuildHelpMenu(conditions);
  BuildEditorMoreMenu();
  BuildTextColourMenu();
  BuildFavouritesMenu();
  BuildAdvancedMenu(conditions);
  BuildCopyMenu();
  BuildStudentActionsMenu();
}

}  // namespace mainwindow
