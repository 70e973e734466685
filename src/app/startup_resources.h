#pragma once
// The packed resources turned into the program's working resources at
// start-up: the version text, the translation table, the spelling
// dictionary (indexed on its own thread), the forename list, the numbered
// icons and pictures with the few made from them, and the interface fonts.
// Everything is loaded once and kept for the whole run (window thread).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/forename_genders.h"
#include "core/resource_store.h"
#include "kit/icon_names.h"

namespace mainwindow {

// ---- Version ----------------------------------------------------------------
// The version text of a "Version" entry (4 bytes: a little-endian date
// value, seconds since 1970 without a time zone): the year, "r", then the
// hour of the year scaled to 0..10000 over a leap year, written with four
// digits d1 d2 d3 d4 as "d1.d2.d3d4". 27 August 2024 15:48 gives
// "2024r6.5.74". Empty for an entry that is not 4 bytes.
std::string ProgramVersionFromStamp(std::span<const std::uint8_t> entry);

// ---- Forenames ("names.dat") -------------------------------------------------
// Lower-case forename to gender: 0 either, 1 boy, 2 girl. The table lives in
// core (forename_genders.h), where the student windows and imports read it.
using core::ForenameGenderTable;
using core::ForenameGenderMap;

// The records of a "names.dat" block: a little-endian record count, then per
// record a gender character, the forename and a zero byte. A later record of
// the same forename replaces an earlier one. Reading stops at the end of the
// block (a damaged count reads only the records that are there).
ForenameGenderTable ReadNamesFile(std::span<const std::uint8_t> block);

// ---- Icons and pictures ---------------------------------------------------------
// The icon list (kit/icon_names.h): image n is loaded from the n-th name.
using core::IconNameTable;
using core::kIconNameCount;

// The store entry of an icon-list name: "icons\<name>.png" for a name ending
// in "ico" (its last three letters replaced), "images\<name>" otherwise; the
// second brand's variant has "cv_" before the file name.
std::string IconEntryName(std::string_view name, bool secondBrandVariant = false);

// Made at start-up from the icons.
extern std::int32_t UpdateBlinkImage;                   // "download" with the information overlay
extern std::array<std::int32_t, 5> StudentStateIcons;   // 20 x 20: none, created, empty, started, finished

// ---- Fonts ------------------------------------------------------------------------
struct InterfaceFont {
  int slot;
  std::string_view specification;  // face, size and style letters
};
// Fonts 100 to 111 in the order they are loaded.
extern const std::array<InterfaceFont, 12> InterfaceFontTable;

// ---- Loading ----------------------------------------------------------------------
// How loading ended: empty when everything the start-up needs was loaded;
// otherwise the message and, for a system message box, its title.
struct ResourceFailure {
  std::string title;          // empty: an error message of the message window
  std::string message;
};
inline constexpr std::string_view kCannotLoadDictionary = "Cannot load dictionary.";
inline constexpr std::string_view kCannotLoadNames = "Cannot load names.";
inline constexpr std::string_view kErrorLoadingTitle = "Error loading";
inline constexpr std::string_view kFontErrorTitle = "Font error";

// Unpacks the store's text entries and the icon list (as LoadTextResources
// and LoadIconImages would, under the brand given) on a thread of its own
// and returns at once. The program calls it before the toolkit starts, which
// keeps its own thread busy for milliseconds; the two loaders then take what
// was unpacked ahead (waiting for it if need be) when asked for the same
// store and brand, once each, and unpack for themselves otherwise.
void StartUnpackingResources(core::PackedResourceStore store, bool secondBrand);
// Waits for an unpacking ahead that is still running and drops what it
// unpacked and nothing took.
void DropUnpackedResources();

// "Version", "translate.txt", "dictionary.dat" (its packed bytes kept for
// StartDictionaryIndexing), "names.dat" and the built-in subjects. Sets the
// version text, the translation table, ForenameGenderMap.
std::optional<ResourceFailure> LoadTextResources(core::PackedResourceStore store);
// Starts unpacking and indexing the dictionary LoadTextResources kept, on
// the dictionary thread, without waiting for it; nothing when none is kept.
// The start-up calls it once the log-in window is shown: the dictionary is
// needed only once a teacher writes, and its thread would compete with the
// window's building.
void StartDictionaryIndexing();

// Loads the icon list into images 0 to 267 (under the second brand a "cv_"
// variant where the store has one).
std::optional<ResourceFailure> LoadIconImages(core::PackedResourceStore store, bool secondBrand);
// Makes the images derived from the icons (the report editor's small tool
// icons, the pupils' state icons, the update notice's picture). The log-in
// window needs none of them: the start-up makes them on the worker that
// decodes the log-in window's pictures (WaitForLoginPictures waits for both).
void MakeSizedIconCopies();

// Loads the interface fonts 100 to 111.
std::optional<ResourceFailure> LoadInterfaceFonts();

}  // namespace mainwindow
