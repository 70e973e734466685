#pragma once
// Internal to the platform layer: the font slots as Qt fonts.
#include <QFont>
#include <QPaintDevice>

#include <cstdint>

namespace plat::detail {

// The font loaded into a slot at its point size; false for an empty slot.
bool SlotFont(int slot, QFont& font);
// The same, with the count of slot changes (SlotFontChanges) the font was
// read at; set also for an empty slot.
bool SlotFont(int slot, QFont& font, std::uint64_t& changes);
// How many times a slot has been loaded or freed so far: a font read from a
// slot stays the slot's font while this count stays the same.
std::uint64_t SlotFontChanges();

// A copy of font whose em height is `pixels` units on a device of `dpi`
// dots per inch. Fractional sizes are kept. Hinting is off when `unhinted`,
// so that widths scale exactly with the size (vector drawing).
QFont FontAtPixels(const QFont& font, double pixels, double dpi, bool unhinted);

// Told by the application when the toolkit has started and when it ends.
void SetToolkitRunning(bool running);
// Waits for the font list PrepareFontList started reading, if any.
void WaitForFontList();

}  // namespace plat::detail
