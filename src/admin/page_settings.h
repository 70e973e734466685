#pragma once
// The two windows of the school-wide page format: "Format and page
// Settings" (window 20: the formatting rules, the margins, the page header
// and footer texts) and "Fonts and Colours" (window 19: the page border, the
// subject box, the bullet and the 23 font descriptions of the reports).
// Both show members of core::SchoolDetails; this file builds and fills them
// and offers the choosers that rewrite one font description. What their
// gadgets do is admin/page_settings_events.h.
//
// Each window is built on its first opening, then only refilled and shown
// again; it blocks the window that opened it (its owner, kept in its window
// data) until its Ok or Cancel closes it.
//
// Window thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/records.h"

namespace admin {

// One font entry of the Fonts and Colours window, in window order.
struct FontEntry {
  std::string_view label;
  int key;          // index of core::SchoolDetails.fonts (core::school_font)
  int slot;         // the first font slot report drawing loads it into
  int lastVariant;  // 15 for a family of style variants, 0 for a single font
};
// The 23 entries; entry k shows preview field kFontPreviewFirst + k with the
// buttons kFontButtonFirst + k and kFontColourButtonFirst + k.
const std::array<FontEntry, 23>& FontEntries();

// The sample text of every preview field.
inline constexpr std::string_view kFontSampleText = "The quick brown fox jumps over the lazy dog.";

// A margin of window 20: its track bar, its field and its member, which
// the field shows in units of `scale` tenths of a millimetre (10: the
// margins, in millimetres with one decimal; 1: the box margin, in whole
// pixels), and the track bar's maximum.
struct MarginSetting {
  int bar;
  int field;
  std::int32_t core::SchoolDetailsRecord::*member;
  int scale;
  std::int32_t most;
};
// Top, bottom, left, right, header, footer and the box margin.
std::span<const MarginSetting> MarginSettings();
// The text a margin's field shows for a value.
std::string MarginFieldText(const MarginSetting& margin, std::int32_t value);

// A header or footer text of window 20 and its member.
struct PageTextSetting {
  int field;
  std::string core::SchoolDetailsRecord::*member;
};
// Front, odd and even header; front, odd and even footer.
std::span<const PageTextSetting> PageTextSettings();

// Builds window 20 on first use (a changed owner becomes the owner of an
// existing one; owner 0 keeps the last owner), fills it and shows it.
void OpenFormatAndPageSettingsWindow(int owner);
// Fills window 20 from the school details: the margins in millimetres and on
// their track bars, the box margin, the header and footer texts, the check
// boxes, the start page and the translation mode.
void RefreshPageSettingsFields();
// A value in tenths of a millimetre as millimetres with one decimal and "."
// as the decimal point (125 gives "12.5").
std::string FormatMillimetres(std::int32_t value);

// Builds window 19 on first use as above, writes the sample text into the
// 23 previews, fills it and shows it.
void OpenFontsAndColoursWindow(int owner);
// Fills window 19 from the school details: each entry's font is loaded
// again from its font description into its slots and shown in its preview in
// the font description's colour; the spin fields, swatches, bullet and page
// border boxes get their settings. False when a font could not be loaded
// (the loading already told the user); the other entries are still filled.
bool FillFontsAndColoursWindow();
// Loads one entry's font from a font description into its slots and shows it
// in the entry's preview; false when not even the substitute face loads.
bool LoadFontEntry(int entry, std::string_view spec);

// The system font chooser preset from a font description (face, size, the
// style letters b, i, u, s and its colour): the chosen font as a new
// font description ("face,size,styles" and ",#RRGGBB" unless black), or the
// font description unchanged when the user cancels.
std::string ChooseFontSpecFont(std::string_view spec);
// The system colour chooser preset with the font description's colour: face,
// size and style of the font description with the chosen colour (left out when
// black), or the font description unchanged when the user cancels.
std::string ChooseFontSpecColour(std::string_view spec);

}  // namespace admin
