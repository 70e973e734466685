#pragma once
// The school's own words in the program's texts, and the bilingual labels of
// schools that print their reports in English and Welsh.
//
// Texts are written with the placeholders "[Student]", "[Students]",
// "[student]", "[students]", "[Form]", "[Forms]", "[form]" and "[forms]";
// ApplyTerminology shows them as the school chose in its details (Pupil or
// Student, Class or Form). Labels (subject names, headings, the labels of
// custom surfaces) go through MapLabelText, which gives the Welsh word or both
// words from the translation table "translate.txt" of the packed resources.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace core {

// The translation table with LF line ends (LoadLanguageTable).
extern std::string LanguageTableText;
// English label (exact case) to the text shown for it in the current mode.
extern std::map<std::string, std::string, std::less<>> BilingualLabelMap;

// The text with the terminology placeholders replaced by the words chosen in
// SchoolDetails (pupil, class_). "[Student]", "[Students]", "[Form]" and
// "[Forms]" match as written; "[student]", "[students]", "[form]" and
// "[forms]" match in any letter case and give the lower-case word.
std::string ApplyTerminology(std::string_view text);

// The word of a terminology tag "[$,word]" of a report text: under the second
// brand "Student", "student", "Form" and "form" show "Pupil", "pupil",
// "Class" and "class"; under the main brand they show as written. Any other
// word shows in lower case.
std::string BrandTerminologyWord(std::string_view word, bool secondBrand);

// The text with exactly "[$,Student]", "[$,student]", "[$,Form]" and
// "[$,form]" replaced by BrandTerminologyWord of their word; other spellings
// ("[$,STUDENT]") stay as they are.
std::string ApplyBrandTerminology(std::string_view text, bool secondBrand);

// Takes the text of "translate.txt" (UTF-8, lines of an English label, a TAB
// and its Welsh form) as LanguageTableText, every CR turned into LF and every
// pair of LFs into one, and builds the empty map of mode 0. Empty text (the
// entry is missing) leaves an empty table.
void LoadLanguageTable(std::string_view fileText);

// Rebuilds BilingualLabelMap for a label mode (the school's translate
// setting): 0 or less English only (empty map), 1 the translation, 2 label
// " / " translation, 3 translation " / " label; above 3 the same three forms
// of the next column of the table. Returns false, doing nothing, when the
// mode is the one built last; true when the map was rebuilt.
bool BuildBilingualNameMap(std::int32_t mode);

// The text to show for a label: while the school's translate setting is
// above 0, a whole label of the map, or a label before the first ":" (at the
// second character or later) followed by the rest from the ":" on, is shown
// by its map entry; any other text is returned unchanged.
std::string MapLabelText(std::string_view text);

}  // namespace core
