#pragma once
// The icon mapping: the readable table (art/icons/mapping.txt) that says
// how each of the program's numbered icons and pictures is made, and the
// second brand's variants. Plain C++, so the tests can read the table too.
//
// One entry a line:
//
//   <number or "cv">  <name as stored>  <size>  <layer> [+ <layer> ...]  [| note]
//
// - number: the image number of the icon list; "cv" marks a second-brand
//   variant of the numbered entry of the same name.
// - name: "m_ok.ico", "sample.png", "classlogo.jpg", ... A name ending in
//   "ico" is written as icons/<name with .ico replaced by .png>, any other
//   name as images/<name>; a variant gets "cv_" before its file name.
// - size: "48" (square) or "466x228".
// - layers, drawn bottom first, each "<kind>:<reference>" with optional
//   "[options]":
//     oxygen:<context>/<icon>   an icon of the Oxygen theme (ready PNG sizes)
//     tango:<context>/<icon>    an icon of the Tango theme (scalable SVG)
//     drawn:<file>              one of our own drawings (art/icons/drawn)
//     mask:<entry name>         the cut-out of an overlay entry: its shape,
//                               grown by a few pixels, opaque
//   options, comma-separated: a placement (full, centre, inset, tl, tr, bl,
//   br: the whole picture, centred at 80 %, or a corner at 55 %),
//   fill=RRGGBB (recolour every pixel, keeping its alpha), tint=RRGGBB
//   (colourise, keeping light and shade), grey, opacity=0.5, scale=0.6
//   (about the placement's centre), grow=N (mask only: pixels to grow).
// - note: free text for the reader.
// Blank lines and lines starting with "#" are comments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkicons {

enum class LayerKind { kOxygen, kTango, kDrawn, kMask };

enum class Placement { kFull, kCentre, kInset, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

struct Layer {
  LayerKind kind = LayerKind::kDrawn;
  std::string reference;        // theme path, drawing file or entry name
  Placement placement = Placement::kFull;
  std::optional<std::uint32_t> fill;  // 0xRRGGBB
  std::optional<std::uint32_t> tint;  // 0xRRGGBB
  bool grey = false;
  double opacity = 1.0;
  double scale = 1.0;
  int grow = 2;
};

struct IconEntry {
  int number = -1;              // image number; -1 for a second-brand variant
  bool secondBrand = false;
  std::string name;             // as stored in the icon list
  int width = 0;
  int height = 0;
  std::vector<Layer> layers;
  std::string note;
  int line = 0;                 // line of the mapping file
};

// The path of an entry's file below the generated resources folder, with "/":
// "icons/m_ok.png", "icons/cv_save.png", "images/sample.png".
std::string OutputPath(const IconEntry& entry);

// The entry name of the packed store for that file: "icons\m_ok.png".
std::string StoreEntryName(const IconEntry& entry);

struct MappingResult {
  std::vector<IconEntry> entries;
  std::vector<std::string> errors;  // "line N: ..." for each fault found
};

// Reads the whole table. Checks each line, that numbers run from 0 without
// gaps or repeats, that no name repeats, that every variant names a numbered
// entry and every mask an entry of the table.
MappingResult ParseMapping(std::string_view text);

}  // namespace mkicons
