#pragma once
// Internal to the platform layer: the font slots as Qt fonts.
#include <QFont>
#include <QPaintDevice>

namespace plat::detail {

// The font loaded into a slot at its point size; false for an empty slot.
bool SlotFont(int slot, QFont& font);

// A copy of font whose em height is `pixels` units on a device of `dpi`
// dots per inch. Fractional sizes are kept. Hinting is off when `unhinted`,
// so that widths scale exactly with the size (vector drawing).
QFont FontAtPixels(const QFont& font, double pixels, double dpi, bool unhinted);

// Told by the application when the toolkit has started and when it ends.
void SetToolkitRunning(bool running);
// Waits for the font list PrepareFontList started reading, if any.
void WaitForFontList();

}  // namespace plat::detail
