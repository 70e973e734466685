/*
 * Turns font settings written as "face,size,style" into loaded fonts in numbered slots, and later
 * picks a slot and size for drawing. The interface fonts and the school's fonts both go through
 * LoadFontWithFallback, which replaces a missing face and records each slot's unrounded size in
 * LoadedFontTable. ScaledFontSize reads that table, so loading has to come before any drawing that
 * scales a font. FontTagSlot maps the name in a text tag to one of these slots and its colour.
 */
#include "layouts/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/requester.h"

namespace layouts {

// Size in points per slot, before rounding; 0 until a load is tried for the slot.
// LoadFontWithFallback writes it, ScaledFontSize reads it.
std::array<std::atomic<double>, kFontSlotCount> LoadedFontTable{};

namespace {

constexpr std::string_view kDefaultFace = "Arial";
constexpr std::string_view kScriptFace = "Brush Script MT Italic";
// Sizes above this would ask the system for fonts of thousands of points.
constexpr double kLargestSpecSize = 500;

// Indexed by the school font's key, so the rows must stay in the order of the keys named beside
// them. With true, the slot is the first of a run that also holds the style variants, and the
// slots after it must be free for them.
constexpr std::array<SchoolFontSlot, core::SchoolFontCount> kSchoolFontSlots = {{
    {kHeaderFontSlot, true},     // headerf
    {kTitleFontSlot, false},     // titlef
    {kSubtitleFontSlot, false},  // subtitlef
    {kPreTextFontSlot, true},    // pref
    {kReportFontSlot, true},     // reportf
    {kPostTextFontSlot, true},   // postf
    {kFooterFontSlot, true},     // footerf
    {kCommandFontSlot, false},   // commandf
    {kRulerFontSlot, false},     // rulerf
    {kGridHeadingFontSlot, false},  // gridhf
    {kGridTextFontSlot, false},  // gridtf
    {kGradesFontSlot, false},    // gradesf
    {kCustomFontSlot + 0, false}, {kCustomFontSlot + 1, false}, {kCustomFontSlot + 2, false},
    {kCustomFontSlot + 3, false}, {kCustomFontSlot + 4, false}, {kCustomFontSlot + 5, false},
    {kCustomFontSlot + 6, false}, {kCustomFontSlot + 7, false}, {kCustomFontSlot + 8, false},
    {kCustomFontSlot + 9, false},  // custom0f to custom9f
    {kSignatureFontSlot, false},   // signaturef
}};

// Loaded at the point size given, one slot each, without variants. The bare numbers are slots too.
constexpr std::array<std::pair<int, std::string_view>, 12> kInterfaceFonts = {{
    {kToolbarFontSlot, "Arial,10"},
    {kBannerFontSlot, "Arial,16,b"},
    {kRequesterFontSlot, "Arial,12,b"},
    {kRequesterSmallFontSlot, "Arial,10,b"},
    {kSmallFontSlot, "Arial,9,b"},
    {105, "Arial,7,b"},
    {kLargeFontSlot, "Arial,11,b"},
    {kLargerFontSlot, "Arial,13,b"},
    {kFixedFontSlot, "Lucida Sans Typewriter,10"},
    {109, "Arial,70,b"},
    {110, "Arial,20,b"},
    {111, "Arial,10"},
}};

// The leading decimal number of a text ("12.5pt" -> 12.5); 0 when none.
double LeadingNumber(std::string_view text) {
  // Only a sign, digits and points are passed on, so an exponent is cut off: "1e5" gives 1. A
  // second point ends the number: "1.2.3" gives 1.2. A number too large for a double becomes 0.
  const std::string s(core::TrimBlanks(text));
  std::size_t n = 0;
  if (n < s.size() && (s[n] == '-' || s[n] == '+')) ++n;
  while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
  const double value = std::strtod(s.substr(0, n).c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

bool SameFace(std::string_view a, std::string_view b) { return core::ToLowerText(a) == core::ToLowerText(b); }

// One attempt: the slot holds the face itself (or its metric-compatible
// equivalent) afterwards.
bool TryLoadFont(int slot, const std::string& face, double points, unsigned style) {
  // A load that succeeded with some other face counts as a failure here, so that the caller
  // chooses the replacement and tells the user.
  const plat::FontLoadResult result = plat::LoadFont(slot, face, points, style);
  return result.loaded && !result.substituted && plat::IsFont(slot);
}

void ShowFontMessage(std::string_view title, const std::string& text) {
  plat::MessageRequester(title, text, plat::MessageFlag::kOk);
}

}  // namespace

// Every field has a fallback, so any text gives a usable result: "Arial,12.5pt,B" gives Arial,
// 12.5 and "b", while an empty text gives Arial at 10 with no style.
FontSpecFields ReadFontSpec(std::string_view spec) {
  FontSpecFields f;
  f.face = std::string(core::TrimBlanks(core::GetTextField(spec, 1, ",")));
  if (f.face.empty()) f.face = std::string(kDefaultFace);
  f.size = LeadingNumber(core::GetTextField(spec, 2, ","));
  // Catches a missing size as well as zero and negative ones.
  if (!(f.size > 0)) f.size = 10;
  f.size = std::min(f.size, kLargestSpecSize);
  f.style = core::ToLowerText(core::GetTextField(spec, 3, ","));
  return f;
}

// A point is 1/72 inch: 48 pixels are 36 points at 96 dpi and 24 points at 144 dpi.
double DesktopPixelsToPoints(double size) { return size * 72.0 / plat::DesktopDpi(); }

// Loads slots firstSlot to firstSlot + lastVariant, both included. Returns false only when the
// default face itself can't be loaded; variants loaded before that stay in their slots.
bool LoadFontWithFallback(int firstSlot, std::string_view spec, int lastVariant, int resolution) {
  const unsigned quality = core::Settings.FontQuality != 0 ? plat::kFontHighQuality : 0u;
  const FontSpecFields fields = ReadFontSpec(spec);
  double points = fields.size;
  double baseSize = fields.size;
  if (resolution == 1) {
    // Four times the size in pixels on the screen. The vector size of the
    // reports keeps the size of a 96 dpi desktop, so that a report lays out
    // alike on every computer.
    points = DesktopPixelsToPoints(4 * fields.size);
    // Size 12 gives 36 on every desktop, though the points loaded differ with its dpi.
    baseSize = 4 * fields.size * 72.0 / 96.0;
  }
  // The font is loaded at whole points, at least 1, while the table keeps the exact size: 10.5 at
  // 96 dpi loads as 32 and is recorded as 31.5.
  const double loadPoints = std::max(1.0, std::round(points));
  std::string face = fields.face;
  bool fromScript = false;
  for (int v = 0; v <= lastVariant; ++v) {
    const int slot = firstSlot + v;
    if (slot >= 0 && slot < kFontSlotCount) LoadedFontTable[static_cast<std::size_t>(slot)] = baseSize;
    unsigned style = quality;
    // The bits of the variant number add to the styles of the setting: variant 5 is bold and
    // underlined, and with "b" in the setting variant 0 is bold too.
    if ((v & 1) != 0 || fields.style.find('b') != std::string::npos) style |= plat::kFontBold;
    if ((v & 2) != 0 || fields.style.find('i') != std::string::npos) style |= plat::kFontItalic;
    if ((v & 4) != 0 || fields.style.find('u') != std::string::npos) style |= plat::kFontUnderline;
    if ((v & 8) != 0 || fields.style.find('s') != std::string::npos) style |= plat::kFontStrikeOut;
    // Ends after three attempts at most: "script", then the script face, then the default face,
    // whose failure returns. The face found is kept for the remaining variants, so the same
    // message isn't repeated for each of them.
    while (!TryLoadFont(slot, face, loadPoints, style)) {
      const std::string substitute(kDefaultFace);
      if (SameFace(face, kDefaultFace)) {
        ShowFontMessage("Font error", "Unable to load the '" + substitute +
                                          "' font.  Please make sure you have this font installed on your computer!");
        return false;
      }
      if (SameFace(face, "script")) {
        face = std::string(kScriptFace);
        fromScript = true;
      } else if (fromScript) {
        ShowFontMessage("Please contact support!!!",
                        "The '" + face +
                            "' is unavailable.  Please contact support with the name of this font because it has "
                            "been added as a substitute in error by another school.\r\rFor now, '" +
                            substitute + "' will be used as a substitute.");
        face = substitute;
      } else {
        ShowFontMessage("Please contact support!!!",
                        "The '" + face +
                            "' is unavailable.  Please contact support with the name of this font and the name of "
                            "it's substitute on this system.\r\rFor now, '" +
                            substitute + "' will be used as a substitute.");
        face = substitute;
      }
    }
  }
  return true;
}

bool LoadInterfaceFonts() {
  for (const auto& [slot, spec] : kInterfaceFonts) {
    if (!LoadFontWithFallback(slot, spec, 0, 0)) return false;
  }
  return true;
}

// An index outside the table gives a default SchoolFontSlot instead of reading past the end.
SchoolFontSlot SchoolFontSlotOf(int keyIndex) {
  if (keyIndex < 0 || keyIndex >= core::SchoolFontCount) return {};
  return kSchoolFontSlots[static_cast<std::size_t>(keyIndex)];
}

// Stops at the first font that fails, leaving the later ones unloaded.
bool LoadSchoolFonts() {
  core::ConvertColourSettings();
  for (int i = 0; i < core::SchoolFontCount; ++i) {
    const core::SchoolFontSpec& font = core::SchoolDetails.fonts[static_cast<std::size_t>(i)];
    const SchoolFontSlot slot = SchoolFontSlotOf(i);
    if (!LoadFontWithFallback(slot.slot, font.spec, slot.family ? kFamilyVariants : 0, 1)) return false;
  }
  return true;
}

// 1.333 turns points into pixels at 96 dpi, and each 50 of extra adds one: a recorded 36 with
// extra 50 gives about 48.99. A slot outside the table counts as size 0.
double ScaledFontSize(int slot, int extra) {
  const double base = slot >= 0 && slot < kFontSlotCount ? LoadedFontTable[static_cast<std::size_t>(slot)].load() : 0;
  return base * 1.333 + extra / 50.0;
}

// Skips the font change when slot and extra are those already in use, so the caller must pass what
// it last selected for the current drawing.
int SelectScaledFont(int slot, int extra, int currentSlot, int currentExtra) {
  if (slot == currentSlot && extra == currentExtra) return slot;
  if (plat::IsFont(slot)) plat::VectorFont(slot, ScaledFontSize(slot, extra));
  return slot;
}

// Names are compared exactly, in lower case. "3" and "custom3" both give the fourth custom font,
// since the count starts at 0. Interface fonts carry colour 0, and an unknown name falls back to
// the report font with its colour.
FontTagChoice FontTagSlot(std::string_view name) {
  using namespace core::school_font;
  const auto school = [](int slot, int key) {
    return FontTagChoice{slot, core::SchoolDetails.fonts[static_cast<std::size_t>(key)].colour};
  };
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    const int n = name[0] - '0';
    // Relies on the custom slots and the custom keys each being numbered consecutively.
    return school(kCustomFontSlot + n, custom0f + n);
  }
  if (name.size() == 7 && name.substr(0, 6) == "custom" && name[6] >= '1' && name[6] <= '9') {
    const int n = name[6] - '0';
    return school(kCustomFontSlot + n, custom0f + n);
  }
  if (name == "header") return school(kHeaderFontSlot, headerf);
  if (name == "footer") return school(kFooterFontSlot, footerf);
  if (name == "pretext") return school(kPreTextFontSlot, pref);
  if (name == "posttext") return school(kPostTextFontSlot, postf);
  if (name == "command") return school(kCommandFontSlot, commandf);
  if (name == "ruler") return school(kRulerFontSlot, rulerf);
  if (name == "title") return school(kTitleFontSlot, titlef);
  if (name == "subtitle") return school(kSubtitleFontSlot, subtitlef);
  static constexpr std::array<std::pair<std::string_view, int>, 9> kInterface = {{
      {"main", kMainFontSlot},
      {"toolbar", kToolbarFontSlot},
      {"banner", kBannerFontSlot},
      {"requester", kRequesterFontSlot},
      {"requestersmall", kRequesterSmallFontSlot},
      {"small", kSmallFontSlot},
      {"large", kLargeFontSlot},
      {"larger", kLargerFontSlot},
      {"fixed", kFixedFontSlot},
  }};
  for (const auto& [tag, slot] : kInterface) {
    if (name == tag) return {slot, 0};
  }
  return school(kReportFontSlot, reportf);
}

}  // namespace layouts
