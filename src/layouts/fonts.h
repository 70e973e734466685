#pragma once
// Font specifications and the numbered font slots of the reports.
//
// A font specification text has up to four ","-fields: face ("Arial" when
// empty; "script" asks for a script face), size in points (10 when empty),
// style letters "b", "i", "u", "s", and a colour "#rrggbb" (its value:
// core::FontSpecColour). Each is loaded
// into numbered slots: a family takes 16 slots (its first slot plus the
// style bits 1 bold, 2 italic, 4 underline, 8 strike-out), a single font one
// slot. The school's 23 fonts live in slots 1 to 98, the interface fonts in
// 100 to 111; slot 99 ([font,main]) is never loaded.
//
// Fonts are loaded on the window thread before any drawing starts and again
// only when the school's fonts change; drawing threads only select slots.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace layouts {

inline constexpr int kFontSlotCount = 113;  // slots 0 to 112

// First slots of the school's fonts (families: report, header, footer, pre
// and post text).
inline constexpr int kReportFontSlot = 1;
inline constexpr int kHeaderFontSlot = 17;
inline constexpr int kFooterFontSlot = 33;
inline constexpr int kPreTextFontSlot = 49;
inline constexpr int kPostTextFontSlot = 65;
inline constexpr int kCommandFontSlot = 81;  // slots from here on have no style variants
inline constexpr int kRulerFontSlot = 82;
inline constexpr int kGridHeadingFontSlot = 83;
inline constexpr int kGridTextFontSlot = 84;
inline constexpr int kGradesFontSlot = 85;
inline constexpr int kSignatureFontSlot = 86;
inline constexpr int kCustomFontSlot = 87;  // custom fonts 0 to 9: 87 to 96
inline constexpr int kTitleFontSlot = 97;
inline constexpr int kSubtitleFontSlot = 98;
inline constexpr int kMainFontSlot = 99;
// Interface fonts.
inline constexpr int kToolbarFontSlot = 100;
inline constexpr int kBannerFontSlot = 101;
inline constexpr int kRequesterFontSlot = 102;
inline constexpr int kRequesterSmallFontSlot = 103;
inline constexpr int kSmallFontSlot = 104;
inline constexpr int kLargeFontSlot = 106;
inline constexpr int kLargerFontSlot = 107;
inline constexpr int kFixedFontSlot = 108;

inline constexpr int kFamilyVariants = 15;  // lastVariant of a family

// The base size of every slot as it was last loaded: for a school font the
// loaded size in points on a 96-dots-per-inch desktop (four times the
// specification's size x 0.75), for an interface font its size in points.
extern std::array<std::atomic<double>, kFontSlotCount> LoadedFontTable;

// The fields of a specification as loading reads them.
struct FontSpecFields {
  std::string face;   // "Arial" when empty
  double size = 10;   // 10 when it reads as 0 or less
  std::string style;  // lower case
};
FontSpecFields ReadFontSpec(std::string_view spec);

// size x 72 / the desktop's vertical dots per inch.
double DesktopPixelsToPoints(double size);

// Loads slots firstSlot .. firstSlot + lastVariant from a specification
// (lastVariant 15 for a family, 0 for a single font); resolution 1 for the
// school's fonts (four times the size on the screen), 0 for the interface
// fonts. A face that is not available is replaced by Arial after a message
// ("script" first by a script face, without one). False, after the "Font
// error" message, when not even Arial loads: at start-up the program then
// ends; elsewhere the caller keeps the fonts it had.
bool LoadFontWithFallback(int firstSlot, std::string_view spec, int lastVariant, int resolution);

// The interface fonts (slots 100 to 111). False as LoadFontWithFallback.
bool LoadInterfaceFonts();

// The school's 23 fonts from core::SchoolDetails, in the order of
// core::SchoolFontKeys, their colours derived again from their
// specifications (core::ConvertColourSettings).
// False as LoadFontWithFallback (the loading stops there).
bool LoadSchoolFonts();

// First slot and whether it is a family, by index of core::SchoolFontKeys.
struct SchoolFontSlot {
  int slot = 0;
  bool family = false;
};
SchoolFontSlot SchoolFontSlotOf(int keyIndex);

// The vector font size of a slot: LoadedFontTable[slot] x 1.333 + extra / 50.
double ScaledFontSize(int slot, int extra);

// Makes the slot the vector font of this thread's drawing at its scaled
// size, unless slot and extra equal the current ones; a slot that was never
// loaded leaves the font unchanged. Returns the slot, which the caller keeps
// as its current slot together with extra.
int SelectScaledFont(int slot, int extra, int currentSlot, int currentExtra);

// The font tag "[font,name]": the slot and colour for a name (trimmed, lower
// case). An empty or unknown name gives the report font and its colour;
// interface fonts are black.
struct FontTagChoice {
  int slot = kReportFontSlot;
  std::int32_t colour = 0;
};
FontTagChoice FontTagSlot(std::string_view name);

}  // namespace layouts
