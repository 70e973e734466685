#pragma once
// The two layout editor windows: the normal layout window (window 29), whose
// sections are the lettered ones of a normal layout and whose tree offers
// the school's subjects not yet in it, and the advanced layout window
// (window 30), whose sections are numbered by type and whose tree offers the
// thirteen section types. This builds and fills them; their buttons are
// handled by the main loop, which edits EditedSectionList and refills the
// lists.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// The section list being edited (a normal layout's without its border
// digit), and the normal layout's border digit.
inline std::string EditedSectionList;
inline std::int32_t EditedLayoutBorder = 1;

// The first section of a new normal layout: a front page with an empty art
// text, 2500 high, followed by a page break.
inline constexpr std::string_view kNewFrontPage = "F,,2500,1";

// The rows of the normal window's list (section, height, words) and of the
// advanced window's (type, details, box, height, words), "\n"-separated, and
// the type whose icon and colour a section takes.
std::string NormalSectionRow(std::string_view section);
std::int32_t NormalSectionType(std::string_view section);
std::string AdvancedSectionRow(std::string_view section);

// Opens window 29 for the current layout of LayoutList (existing 1) or a new
// layout (existing 0); clone 1 edits a copy named "... clone" without an id.
// An owner of 0 reuses the window as it is; otherwise a window 29 or 30 in
// use refuses with "Cannot open window as it's already in use.".
void OpenLayoutEditWindow(const std::string& user, const std::string& password, std::int32_t layoutId, int existing,
                          int owner, int clone);
// Opens window 30 the same way; a non-empty preset list (a converted normal
// layout) replaces the layout's list, name and id, and presetOrientation
// (0 or 1; -1 none) its orientation.
void OpenAdvancedLayoutEditWindow(const std::string& user, const std::string& password, std::int32_t layoutId,
                                  int existing, int owner, std::string_view presetList, std::string_view presetName,
                                  std::int32_t presetId, int clone, std::int32_t presetOrientation = -1);

// Fills window 29's subject tree and section list from EditedSectionList.
// An empty mask rebuilds the list; a mask ("." for a selected row, one
// character per section) rewrites the rows in place and selects them.
void FormatSectionListLines(std::string_view mask);
// The same for window 30's list.
void FillLayoutSectionsList(std::string_view mask);

// Sets the three border toggles of window 29 so that only the one of the
// border is down.
void ShowLayoutBorder(std::int32_t border);

// The sections of a list, split at ":" (none for an empty or blank list).
std::vector<std::string> SplitSections(std::string_view list);

// The section editors (custom surface, grid): whether `window` may be opened
// for `owner`. A window still open for a section refuses with "Cannot open
// window as it's already in use."; otherwise the owner is disabled.
bool ClaimSectionEditorWindow(int window, int owner);

// Opens a section editor window that does not exist yet: hidden, a sizable
// tool window centred on its owner (on the screen without one), with its
// title banner (core::kTitleBannerHeight high, with bannerIcon) across the
// top and `height` pixels under it for the gadgets. False when the window
// cannot be opened.
bool OpenSectionEditorWindow(int window, int owner, int width, int height, int bannerIcon);

}  // namespace layouts
