#pragma once
// Fonts: numbered font slots.
//
// A font is loaded once into a slot (the program uses 1 to 98 for report
// fonts and 100 to 111 for interface fonts) from a face name, a size in
// points (fractional sizes are kept) and style flags, and is then chosen by
// its slot number when drawing (draw.h) or when a gadget shows text.
//
// Faces: the school's Windows faces are drawn with installed free fonts that
// have the same metrics ("Arial" -> Liberation Sans, "Times New Roman" ->
// Liberation Serif, "Courier New" -> Liberation Mono, "Calibri" -> Carlito,
// "Cambria" -> Caladea, ...); such a face counts as available. A face that is
// neither installed nor one of those is replaced by the system's nearest font,
// and the result says so (substituted), so the caller can tell the user.
//
// Slots may be loaded and freed on any thread; drawing threads read them.
#include <string>
#include <vector>

namespace plat {

// Style flags of LoadFont.
enum FontStyle : unsigned {
  kFontPlain = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
  kFontHighQuality = 16,  // anti-aliased text
};

struct FontLoadResult {
  bool loaded = false;       // the slot holds a font
  bool substituted = false;  // the face is not available; another font stands in
  std::string family;        // the installed family that draws the font
};

// Loads face at size points with the style flags into slot (0 and up),
// replacing what the slot held. An empty face is refused (not loaded); so is
// a size not above 0.
FontLoadResult LoadFont(int slot, const std::string& face, double points, unsigned style);
// Starts reading the system's font list on a worker thread (the first
// LoadFont, or anything asking for the faces, waits for it), so that the
// start-up does other work meanwhile. Needs the application.
void PrepareFontList();
// Starts loading the system's font configuration (most of the time the font
// list takes) on a worker thread. Needs no application: the program calls it
// as it starts, before its libraries are set up; the application calls it
// too, and a second call does nothing.
void StartFontConfiguration();
void FreeFont(int slot);
bool IsFont(int slot);

// What a slot was loaded with; 0 / empty / kFontPlain for an empty slot.
double FontPoints(int slot);
std::string FontFace(int slot);     // the face asked for
std::string FontFamily(int slot);   // the installed family drawing it
unsigned FontStyleOf(int slot);

// Metrics of a slot's font at a pixel size (its em height in pixels), in
// pixels. All 0 for an empty slot.
struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double height = 0;       // ascent + descent: the line height
  double line_spacing = 0; // height plus the font's leading
  double average_char_width = 0;
};
FontMetrics FontSlotMetrics(int slot, double pixel_size);

// Whether a face can be drawn without a substitute (installed itself, or
// through its metric-compatible equivalent), and the family that draws it.
bool FaceAvailable(const std::string& face);
std::string FamilyForFace(const std::string& face);

// The families installed on the system, sorted.
std::vector<std::string> InstalledFonts();

// The desktop's logical dots per inch (vertical); 96 when there is no screen.
int DesktopDpi();

}  // namespace plat
