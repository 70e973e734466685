#pragma once
// The program's icons as windows use them: icon values (a base image with an
// overlay), 16 x 16 copies for lists and menus, list items with icons and
// colour-chooser buttons.
//
// Images are numbered by their place in the icon list loaded at start-up
// (image n is the n-th icon). The first 38 icons after image 0 come in
// pairs: mask 2k - 1 and overlay picture 2k of overlay number k.
//
// An icon value holds the base image in its low 12 bits and the overlay
// number k above them: value = base + k x 4096 (ids::kOverlayStep).
//
// Window thread only.

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

// The image object that shows icon n of the icon list, or plat::kNoImage
// when that icon is not loaded. Every icon is looked up through here.
int IconImage(int n);

// A new picture of an icon value: with useOverlay, a copy of the base image
// with overlay k cut in (the pixels where mask 2k - 1 is not transparent are
// cleared, then overlay 2k is drawn over them); without, a plain copy of
// image `value`. plat::kNoImage when the base image does not exist. The
// caller frees the picture.
int CopyIconWithOverlay(int value, bool useOverlay = true);

// The program's 16 x 16 copies of the icons, by icon number (0 = none made).
inline constexpr int kSmallIconCount = 281;
extern std::array<int, kSmallIconCount> SmallIconTable;

// The 16 x 16 copy of icon n (1 to 280), made on first use and kept for the
// whole run; plat::kNoImage when n is below 1, the icon does not exist or
// the copy could not be made (the next call tries again).
int GetSmallIconHandle(int n);

// Adds an item to a list, combo box or tree at position (-1: at the end):
// the text with the school's terminology, the 16 x 16 copy of icon `image`
// (none when there is none) and, for trees, the item's level in `flags`.
void AddListItemWithIcon(int gadget, int position, std::string_view text, int image, int flags);

// Appends an item as above, sets its data value to itemData and, when
// frontColour is not 0, its text colour (0x00BBGGRR).
void AddColouredListItem(int gadget, std::int64_t itemData, std::string_view text, int image, int flags,
                         int frontColour);

// Paints a colour-chooser button into a canvas gadget (the colour with the
// "colour" icon in the square at its right end, framed) and keeps the colour
// (0x00BBGGRR) as the gadget's data value.
void PaintColourSwatch(int canvas, int colour);

}  // namespace core
