#pragma once
// Turning what the teacher writes into a text that fits any student: the
// words that name the current student or the student's gender become
// placeholders of the placeholder language (placeholders.h). Typed words are
// converted one at a time as the caret leaves them (typed pronouns get the
// "=" prefix, typed names "*"); pasted text and the AI service's replies are
// rewritten as a whole by TemplatiseText.
//
// The school's details switch "dumb" (core::SchoolDetails.dumb) turns both
// off. The student is the current one of core/records.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writing/text_tags.h"

namespace writing {

// The characters that make up a word: the letters a to z, the apostrophe,
// the grave accent, "-", "_" and "àèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ", in either
// case.
bool IsWordLetter(char32_t c);

// The leading run of word letters of a text, without a final apostrophe
// ("don't," -> "don't", "Smiths'" -> "Smiths", "(a" -> ""). The editor's
// spelling and pronoun marks look at this part of a word.
std::string LeadingWord(std::string_view text);

// The placeholder for a word the teacher wrote, or the word itself when
// nothing applies. nextChar is the character after the word ("" at the end
// of the text): only a word followed by a space, ".", "!", ",", ";", ":",
// "?", a double quote, a line feed, a tab or the end is converted.
// wordStart is the word's caret position in its text; at 0 the placeholder
// is capitalised. The student's names first (known-as name k, forename f,
// compared without regard to case): k's or k' or f's or f' -> "[*his/her]"
// ("[*His/Her]" at 0), ks or fs -> "[*his/hers]", k -> "[*he/she]" ("[*He/She]"
// at 0), f -> "[forename]"; then the pronouns and nouns of the given gender,
// exactly as written ("she" -> "[=he/she]", "her " -> "[=his/her]", "her."
// -> "[=him/her]", "themself" -> "[=himself/herself]" ...); a code other
// than 1 and 2 converts a boy's words. Nothing is converted while "dumb" is
// set.
std::string WordToPronounPlaceholder(std::string_view word, std::string_view nextChar, std::int32_t genderCode,
                                     std::int32_t wordStart);

// The placeholder for the word text[start, end) the teacher typed, nextChar
// after it, as WordToPronounPlaceholder gives it, with its quotes kept: a
// quote that opens the word moves `start` past it, and a name's apostrophe
// that closes a phrase in single quotes ("'Well done, Sam'") stays a quote
// after the name's placeholder rather than making it the possessive. The
// result replaces text[start, end) (the word itself when nothing applies).
std::string TypedWordToPlaceholder(std::u32string_view text, std::size_t& start, std::size_t end,
                                   std::string_view nextChar, std::int32_t genderCode);

// Converts the word around the caret of the active report-text box, for the
// current student's gender, before the caret leaves it: the word is the run
// of word letters on both sides of the caret; when WordToPronounPlaceholder
// gives something else, that replaces the word and the selection stands
// after it. The caret keeps its position (moved back to the end of the
// placeholder when that is shorter than the word was); when nothing is
// converted the selection is left empty at the caret. Does nothing for a
// locked box or while the view option "Show commands" is on.
//
// True when the word was converted: the editor then counts a change of the
// box (change_count), sets its reveal_caret flag and refreshes it.
bool ConvertWordAtCursor(ReportTextView box);

// A pasted text, or a reply of the AI service, as a template for the current
// student: spaces collapsed, no space before ".", ",", ":", ";", "?", "!"
// and one after them where a letter follows (two after "."), a full stop at
// the end, the student's forename and known-as name as "[*He/She]" (or
// "[He/She]" when nameAsPronoun is not 0) and surname as "[surname]" where
// they are written as names (a capital first letter; the made-up pupil's
// names below in any case), pronouns capitalised at sentence starts,
// gendered words and pairs as unprefixed
// gender groups, the first character in capitals and two spaces at the end.
// Tags stay as they stand and count as word boundaries, as do line breaks;
// numbers keep their "." and ",". An empty text, or any text while "dumb" is
// set, comes back unchanged; a text that is only "." gives "".
std::string TemplatiseText(std::string_view text, std::int32_t nameAsPronoun);

// The made-up pupil the AI service is told about instead of a real one;
// TemplatiseText takes these names in any case, as the pupil's own.
inline constexpr std::string_view kMadeUpForename = "Alex";
inline constexpr std::string_view kMadeUpSurname = "Taylor";

// A pupil's names as the group box compares them.
struct PupilNames {
  std::string forename;
  std::string knownAs;
  std::string surname;
};

// The text with each of the pupils' names, in any case (with anyCase false
// only where written as a name, with a capital first letter) and in each
// form (alone, in quotes, possessive), turned into the made-up pupil's:
// forename and known-as name into kMadeUpForename, surname into
// kMadeUpSurname, the endings as written. Placeholders and tags stay.
std::string PupilNamesAsMadeUp(std::string_view text, const std::vector<PupilNames>& pupils, bool anyCase = true);

// The text as the AI service may read it: the current pupil's names, where
// written as names, as the made-up pupil's (PupilNamesAsMadeUp). Every text
// of a pupil's report sent to the service goes through it.
std::string CurrentPupilAsMadeUp(std::string_view text);

// The text with the made-up pupil's names, in any case, as the name
// placeholders typing gives ("[*He/She]", "[*his/her]" for the possessive,
// "[surname]"), and nothing else changed.
std::string MadeUpNamesAsPlaceholders(std::string_view text);

}  // namespace writing
