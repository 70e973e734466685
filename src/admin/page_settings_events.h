#pragma once
// The events of the Fonts and Colours and the Format and page settings
// windows (admin/page_settings.h). Both edit core::SchoolDetails in place,
// so that the open report shows every change at once; Ok sends the whole
// school details and closes the window once the server took them; Cancel
// puts back what the window's menu command copied (core/settings_drafts.h)
// and closes it without sending anything.
//
// Fonts and Colours: a Font or Colour button rewrites its entry's
// font description through the system's chooser and brings the report up to
// date for that font; the spin fields, the swatches and the bullets set
// their setting and redraw the report. The page border boxes have no
// handler: the idle work copies them while the window is open.
//
// Format and page settings: a margin's track bar, or its millimetre field
// when it loses the focus, sets the margin and refills the window; the
// header and footer texts, the translation mode and "Not Smart" take effect
// as they change; the other formatting rules are stored by Ok.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mainwindow {

// A margin typed into its field: millimetres with decimals (the box margin:
// whole pixels, scaled 1) read as tenths of a millimetre, rounded, and held
// within the track bar's range 0 to `most`; an empty or unreadable text
// reads as 0.
std::int32_t TypedMargin(std::string_view text, int scale, std::int32_t most);

// Loads an entry's font from a font description (admin::LoadFontEntry in the
// program).
using FontEntryLoader = std::function<bool(int entry, std::string_view spec)>;
// Gives a font entry (window order) a new font description: its font is loaded
// first; when not even the substitute face loads, the entry keeps its
// font description, its previous font is loaded again and the user is told;
// false then. True when the font description was taken (or did not change).
bool TakeFontSpecification(int entry, const std::string& chosen, const FontEntryLoader& load);

// Sets the handlers of both windows' gadgets.
void ConnectPageSettingsWindows();

}  // namespace mainwindow
