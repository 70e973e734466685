#pragma once
// The main window's numbered pop-up menus: the items with their ids, texts,
// icons and check marks, built once at start-up (and the texts that follow
// the school's words for student and form).
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mainwindow {

// How menu and toolbar texts and icons are shown: the school's words for the
// placeholders "[Student]", "[form]" ... and the 16 x 16 copy of an icon
// (-1 or 0 when there is none). Set by the start-up once the icon set is
// loaded; left empty, texts get core::ApplyTerminology and items no icon.
struct ShownLook {
  std::function<std::string(std::string_view)> terminology;
  std::function<int(int)> smallIcon;
  // The image object showing icon value n of the icon list (an overlay
  // number above the low 12 bits asks for the composed picture); -1 when
  // not loaded.
  std::function<int(int)> iconImage;
};
inline ShownLook Look;

// The text as shown: the school's words for the placeholders.
std::string ShownText(std::string_view text);

// What the menus depend on besides the personal settings (core::Settings).
struct MenuConditions {
  bool offline = false;        // working from the cached replies
  bool administrator = false;  // the signed-in user is the school's administrator
  bool mainBrand = true;       // the main brand runs (else the second)
  std::string programTitle;    // for "Write about ... on your Facebook page"
  bool showSpeed = false;      // "Show speed" of the advanced menu
};

// Item states of AddMenuItemWithIcon.
inline constexpr int kItemWithIcon = -1;  // shows the 16 x 16 icon of the image
inline constexpr int kItemPlain = -2;     // neither icon nor check mark
// 0 and 1: no icon, check mark off or on.

// Adds an item to the menu being built (or its open sub-menu): the text with
// terminology applied; state kItemWithIcon shows the image's small icon (none
// for image 0 or a missing image), 0 or 1 set the item's check mark in `menu`,
// kItemPlain shows neither.
void AddMenuItemWithIcon(int item, std::string_view text, int image, int state, int menu);

// Opens a sub-menu of the menu being built, its title with terminology
// applied and the small icon of `image` (none for 0).
void OpenSubMenuWithIcon(std::string_view text, int image);

// Builds every pop-up menu of the main window, in the order 1, 2, 4, 3, 5, 6,
// 8, 10, 17, 7, 19, then gives the student-related items their final texts.
void BuildPopupMenus(const MenuConditions& conditions);

// Sets the texts of the print, export and administration items that name
// students and forms, with the school's words applied.
void BuildStudentActionsMenu();

// The wizard item of the administration menu: "Quickstart wizard" while the
// school has no visible report period, "New set of reports wizard" once it
// has. Nothing happens while menu 5 does not exist.
void UpdateWizardMenuItem(int visibleReportCount);
inline std::string WizardTitleText;
inline std::int32_t QuickstartWizardFlag = 0;

}  // namespace mainwindow
