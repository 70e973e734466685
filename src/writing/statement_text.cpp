/*
 * Turns a bank statement into the text the list draws and into the text that goes in at the caret.
 * StatementAsShown calls StatementForInsertion to learn whether the statement will open its own
 * paragraph, so the preview follows the same bullet rule as the insertion. SpacedForSelection then
 * fits a text to its surroundings using the box's text and selection. Nothing here changes a box;
 * callers get strings, or a pointer into WriterBoxList.
 */
#include "writing/statement_text.h"

#include <algorithm>

#include "core/text_util.h"
#include "core/unicode_text.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"

namespace writing {

namespace {

bool StartsWithCode(std::string_view t) {
  return t.size() >= 2 && (t[0] == 'M' || t[0] == 'L' || t[0] == 'E') && t[1] >= '0' && t[1] <= '9';
}

bool IsBlankChar(char32_t c) { return c == U' ' || c == U'\n' || c == U'\r' || c == U'\t'; }

// Everything from 0x80 up counts as a word character, so accented letters are spaced like plain
// ones.
bool IsStatementWordCharacter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c >= 0x80;
}

// A character after which a new sentence or word needs a space.
bool EndsWordOrSentence(char32_t c) {
  return IsStatementWordCharacter(c) || std::u32string_view(U".!?,;:)\"'%").find(c) != std::u32string_view::npos;
}

}  // namespace

std::string StatementAsShown(std::string_view text, const StatementReader& reader) {
  if (reader.showCommands || !reader.student) return std::string(text);
  // The replacements run in sequence over the same string, so a placeholder inside the school's
  // name would be filled by a later step.
  std::string out = core::ReplaceAllNoCase(text, "[school]", reader.school);
  out = core::ReplaceAllNoCase(out, "[subject]", reader.subject);
  out = core::ReplaceAllNoCase(out, "[language]", reader.language);
  out = core::ReplaceAllNoCase(out, "[country]", reader.country);
  // Read as the box will read the statement once it is put in: it names the
  // student first when it starts the text, or a paragraph of its own (a
  // bullet).
  const bool paragraphStart =
      reader.caretInEmptyText || StatementForInsertion(text, false, "").starts_with('\n');
  // The reader's name and gender override the current pupil's; the other words stay the pupil's.
  PupilWords pupil = CurrentPupilWords();
  pupil.knownAs = reader.knownAs;
  pupil.gender = reader.gender;
  return ReadAsInReportBox(out, pupil, !paragraphStart, /*hideTags=*/false, reader.secondBrand);
}

std::string StatementForInsertion(std::string_view statement, bool twoSpaces, std::string_view subjectName) {
  std::string t(statement);
  // The code goes first so that a "*" behind it becomes the front character: "M4 *Reads well."
  // ends as "\n[bullet]Reads well. ". A code with no space after it is kept.
  if (StartsWithCode(t)) {
    if (const std::size_t space = t.find(' '); space != std::string::npos) t.erase(0, space + 1);
  }
  if (!t.empty() && t.front() == '*') {
    std::string_view rest = std::string_view(t).substr(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    t = "\n[bullet]" + std::string(rest);
  }
  // Tested before "[subject]" is filled, so a subject name ending in a full stop adds no space.
  if (!t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?')) t += twoSpaces ? "  " : " ";
  return core::ReplaceAllNoCase(t, "[subject]", subjectName);
}

std::string SpacedForSelection(std::string_view statement, const WriterBox& box) {
  std::u32string inserted = core::ToUtf32(statement);
  if (inserted.empty()) return std::string();
  const std::u32string text = core::ToUtf32(box.text);
  const auto size = static_cast<std::int32_t>(text.size());
  // Offsets count code points, not UTF-8 bytes. The selection may run backwards or past the end,
  // hence min, max and clamp.
  const auto s = static_cast<std::size_t>(std::clamp(std::min(box.selection_start, box.selection_end), 0, size));
  const auto e = static_cast<std::size_t>(std::clamp(std::max(box.selection_start, box.selection_end), 0, size));
  if (e < text.size()) {
    if (IsBlankChar(text[e])) {
      while (!inserted.empty() && inserted.back() == U' ') inserted.pop_back();
    } else if (IsStatementWordCharacter(text[e]) && !IsBlankChar(inserted.back())) {
      inserted += U' ';
    }
  }
  // Trimming above may have emptied the text, so this is checked before front(). With the caret
  // after "Good." in "Good.Next", "Well done." becomes " Well done. ".
  if (s > 0 && !inserted.empty() && EndsWordOrSentence(text[s - 1]) && !IsBlankChar(inserted.front()))
    inserted.insert(inserted.begin(), U' ');
  return core::FromUtf32(inserted);
}

WriterBox* ActiveReportTextBox() {
  for (WriterBox& box : WriterBoxList)
    if (box.type == BoxReportText && box.active != 0 && box.locked == 0) return &box;
  return nullptr;
}

std::string SelectedBoxText(const WriterBox& box) {
  const std::u32string text = core::ToUtf32(box.text);
  const auto size = static_cast<std::int32_t>(text.size());
  const std::int32_t a = std::clamp(std::min(box.selection_start, box.selection_end), 0, size);
  const std::int32_t b = std::clamp(std::max(box.selection_start, box.selection_end), 0, size);
  // A bare caret gives a equal to b, hence an empty string.
  return core::FromUtf32(std::u32string_view(text).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

}  // namespace writing
