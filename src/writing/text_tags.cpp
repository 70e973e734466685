#include "writing/text_tags.h"

#include <algorithm>

#include "core/text_util.h"
#include "core/unicode_text.h"

namespace writing {

std::string TagField(std::string_view inner, int n) { return core::GetTextField(inner, n, ","); }

std::string TagFieldLower(std::string_view inner, int n) {
  return core::ToLowerText(core::TrimBlanks(TagField(inner, n)));
}

std::string TagName(std::string_view inner) { return TagFieldLower(inner, 1); }

int TagFieldCount(std::string_view inner) {
  return static_cast<int>(std::count(inner.begin(), inner.end(), ',')) + 1;
}

std::int32_t StyleTagBit(std::string_view name) {
  if (name == "b") return StyleBold;
  if (name == "i") return StyleItalic;
  if (name == "u") return StyleUnderline;
  if (name == "s") return StyleStrikeOut;
  return 0;
}

namespace {
constexpr std::int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }
}  // namespace

std::optional<std::int32_t> ColourTagColour(std::string_view name) {
  if (name == "red") return Rgb(168, 0, 0);
  if (name == "green") return Rgb(0, 128, 64);
  if (name == "blue") return Rgb(0, 64, 128);
  if (name == "purple") return Rgb(64, 0, 128);
  if (name == "pink") return Rgb(240, 64, 128);
  if (name == "black") return Rgb(0, 0, 0);
  return std::nullopt;
}

std::string LeadingWordLetters(std::string_view text) {
  static constexpr std::u32string_view kAccented = U"àèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ";
  std::size_t pos = 0;
  std::size_t end = 0;  // bytes of the run so far
  bool lastWasApostrophe = false;
  std::size_t beforeLast = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = core::ToLowerCodePoint(core::NextCodePoint(text, pos));
    const bool member = (c >= U'a' && c <= U'z') || c == U'\'' || c == U'`' || c == U'-' || c == U'_' ||
                        kAccented.find(c) != std::u32string_view::npos;
    if (!member) break;
    beforeLast = start;
    lastWasApostrophe = c == U'\'';
    end = pos;
  }
  if (lastWasApostrophe) end = beforeLast;
  return std::string(text.substr(0, end));
}

}  // namespace writing
