#pragma once
// The tag vocabulary of report texts.
//
// A report text is plain text with bracketed tags: "[" name, then arguments
// each introduced by ",", then "]"; a closing tag is "[/" name "]". Names
// compare without regard to case and arguments are trimmed. The renderer
// (layouts/rich_text.h) interprets the tags when it draws; the texts keep
// them as typed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace writing {

// Fields of a tag's inner text (between the brackets), split at ",".
// TagField gives field n (from 1) as written, "" when there is none;
// TagFieldLower the same trimmed of blanks and in lower case; TagName is
// TagFieldLower(inner, 1).
std::string TagField(std::string_view inner, int n);
std::string TagFieldLower(std::string_view inner, int n);
std::string TagName(std::string_view inner);
int TagFieldCount(std::string_view inner);

// Style bits of the style tags: "b" 1 (bold), "i" 2 (italic), "u" 4
// (underline), "s" 8 (strike-out). 0 for any other name.
inline constexpr std::int32_t StyleBold = 1;
inline constexpr std::int32_t StyleItalic = 2;
inline constexpr std::int32_t StyleUnderline = 4;
inline constexpr std::int32_t StyleStrikeOut = 8;
std::int32_t StyleTagBit(std::string_view name);

// The text colour (RGB, red in the low byte) of a colour tag name ("red",
// "green", "blue", "purple", "pink", "black"); none for any other name.
std::optional<std::int32_t> ColourTagColour(std::string_view name);

// The formatting tags in the narrow sense: the style and colour names.
inline constexpr std::array<std::string_view, 10> FormattingTagNames = {
    "b", "i", "u", "s", "red", "green", "blue", "purple", "pink", "black"};

// The longest leading run of characters that are, without regard to case,
// the letters a to z, the apostrophe, the backtick, "-", "_" or one of
// "àèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ"; a final apostrophe is dropped. The
// spelling marks and the pronoun marks of the editor test this part of a word.
std::string LeadingWordLetters(std::string_view text);

}  // namespace writing
