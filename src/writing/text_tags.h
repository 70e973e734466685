#pragma once
// The tag vocabulary of report texts, and the operations that keep the tags
// of the report-text box being edited consistent.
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

// True for a tag that changes only how letters look: a style, colour or
// font tag, opening or closing (the inner text between the brackets).
// Standing inside a word ("res[s]earch[/s]ed") it leaves one word, for the
// word count and the spelling check alike.
bool KeepsWordWhole(std::string_view inner);

// The length of the run of such tags that begins at `at` in `text` (from
// its first "[" to its last "]"), 0 when no tag that keeps a word whole
// begins there. Letters on both sides of the run are one word.
std::size_t WordKeepingTagsLength(std::u32string_view text, std::size_t at);

// True when a bracketed group's inner text is a tag of the vocabulary: a
// closing tag (it begins with "/") or a group whose name is a tag name
// (styles, colours, "font", "c", "r", "l", "raw", the pictures, "grid",
// "grades", "pageno", "pageno+1"), whatever its arguments hold. A gender
// group such as "he/she" is none.
bool IsReportTextTag(std::string_view inner);

// ---- Editing the tags of the active report-text box ------------------------------

// What these operations (and the pronoun conversion of pronoun_conversion.h)
// read and change of the active report-text box. The editor finds its
// active box (the first report-text box with the active flag) and passes
// references to that box's fields:
//
//   ReportTextView view{box.text, box.caret, box.selection_start, box.selection_end, box.locked};
//
// Positions count characters (code points) from 0, 0 being before the
// first; the selection ends come in either order and equal ends mean no
// selection. A position outside the text reads as the nearest end. Nothing
// is changed while locked is not 0.
struct ReportTextView {
  std::string& text;
  std::int32_t& caret;
  std::int32_t& selection_start;
  std::int32_t& selection_end;
  std::int32_t locked = 0;
};

// Tidies the style tags: without regard to case, each in one left-to-right
// pass over what the previous one left, doubled tags ("[b][b]" -> "[b]",
// "[/b][/b]" -> "[/b]"), then empty pairs ("[b][/b]", "[/b][b]" removed),
// then pairs around one space ("[b] [/b]", "[/b] [b]" -> " "), for b, i, u
// and s. The caret and selection stay with the characters they were next to.
// True when the text changed: the editor then refreshes the box.
bool TidyFormattingTags(ReportTextView box);

// Removes every style and colour tag, opening and closing, regardless of
// case; other tags and placeholders stay. The caret and selection stay with
// their characters. True when the text changed: the editor refreshes the box.
bool StripAllFormattingTags(ReportTextView box);

// Widens the selection so that it neither begins nor ends inside a
// bracketed group (the caret inside "[he/she]" selects the whole group).
// Leaves the selection ends in order (start <= end); the caret stays. False,
// with nothing changed, for a locked box; otherwise the editor marks the box
// for redrawing.
bool ExpandSelectionToTags(ReportTextView box);

// 1 when, looking back from the selection start (from the character just
// before it), wanted is met before stopper, both compared without regard to
// case; else 0 (also for a locked box).
std::int32_t FindTagBeforeSelection(const ReportTextView& box, std::string_view wanted, std::string_view stopper);

// 1 when, looking forward from the character just before the selection end
// (the first character when it is 0), wanted is met before stopper; else 0.
std::int32_t FindTagAfterSelection(const ReportTextView& box, std::string_view wanted, std::string_view stopper);

// The text that toggles a style ("b", "i", "u" or "s") over the selection,
// for the editor's Bold, Italic, Underline and Strike-through commands: with
// t the selected text without its own opening and closing tags of that style,
// "[/b]" + t + "[b]" when the style is open before the selection and closed
// after it, "[/b]" + t when it is open before and not closed after, else
// "[b]" + t + "[/b]". The command replaces the selection with it
// (ReplaceSelectionText or the editor's insertion) and then calls
// TidyFormattingTags.
std::string StyleToggleText(const ReportTextView& box, std::string_view style);

// Replaces the selection by the text: caret and both selection ends then
// stand after the inserted text. False, with nothing changed, for a locked box.
bool ReplaceSelectionText(ReportTextView box, std::string_view replacement);

}  // namespace writing
