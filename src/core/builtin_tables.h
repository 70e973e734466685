#pragma once
// The tables built into the program: layout section types, section
// templates, the built-in subjects, year groups, seasons, word lists, month
// and day names, languages and the special characters. They are filled once
// and never change; the containers of the school's data are in records.h.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace core {

// Soundex letters and their digits, position for position.
inline constexpr std::string_view SoundexLetters = "bfpvcgjkqsxzdtlmnr";
inline constexpr std::string_view SoundexDigits = "111122222222334556";

// ---------------------------------------------------------------------------
// Layout section types (index = section type). Type 13, the page break that
// pagination inserts, has no row: its record is empty.
struct LayoutSectionTypeRecord {
  std::string_view name;
  std::int32_t largeImage = 0;  // image numbers of the icon list
  std::int32_t smallImage = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};
inline constexpr int LayoutSectionTypeCount = 13;
inline constexpr int LayoutSectionTypeTableSize = 14;
extern const std::array<LayoutSectionTypeRecord, LayoutSectionTypeTableSize> LayoutSectionTypeTable;

// ---------------------------------------------------------------------------
// Section templates offered by the layout windows.

// Turns a stored template body into its text: trailing "~" characters are
// removed, every "$" becomes TAB and every "\" becomes CR.
std::string DecodeTemplateBody(std::string_view stored);

// A text template of the section dialogs (signatures, attendance, grades, ...).
struct SignatureTemplateRecord {
  std::string name;
  std::string text;
};
// A custom-surface template: an art text, its height in layout units and
// whether a page break follows the front page (1) or not (0).
struct LayoutTemplateRecord {
  std::string name;
  std::string artText;
  std::int32_t height = 0;
  std::int32_t breakAfter = 0;
};
// A grid template: the cell text and the grid kind (0 to 3), columns and rows.
struct GridTemplateRecord {
  std::string name;
  std::string cellText;
  std::int32_t kind = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};
const std::vector<SignatureTemplateRecord>& SignatureTemplateList();
const std::vector<LayoutTemplateRecord>& LayoutTemplateList();
const std::vector<GridTemplateRecord>& GridTemplateList();

// Border shapes by border digit.
extern const std::array<std::string_view, 4> BorderShapeNames;
extern const std::array<std::int32_t, 4> BorderShapeImages;

// ---------------------------------------------------------------------------
// The built-in subjects. The title is the subject's statement bank.
struct TemplateSubjectRecord {
  std::int32_t number = 0;  // running number from 0
  std::int32_t id = 0;      // the template id; SubjectList holds it negated
  std::string_view name;
  std::string_view title;
};

// The title of a built-in subject from the title as stored: an empty title
// becomes the name, "*" becomes empty, "*" followed by more becomes the name;
// the subject with id 42 is titled "Return Slip".
constexpr std::string_view TemplateSubjectTitle(std::int32_t id, std::string_view name,
                                                std::string_view storedTitle) {
  if (id == 42) return "Return Slip";
  if (storedTitle.empty()) return name;
  if (storedTitle == "*") return {};
  if (storedTitle.front() == '*') return name;
  return storedTitle;
}

inline constexpr int TemplateSubjectCount = 129;
// The template left out when the built-in subjects are copied into SubjectList.
inline constexpr std::int32_t SkippedTemplateSubjectId = 41;
extern const std::array<TemplateSubjectRecord, TemplateSubjectCount> TemplateSubjectList;

// ---------------------------------------------------------------------------
// Word tables.

struct NextStepsSeedRecord {
  std::int32_t enabled = 0;
  std::string_view word;
};
extern const std::array<NextStepsSeedRecord, 11> NextStepsSeedTable;

// School years, ids -2 ("Nursery 1") to 14.
extern const std::array<YearGroupRecord, 17> YearGroupList;

// "Summer", "Spring", "Winter": the place is the season's number.
extern const std::array<std::string_view, 3> SeasonList;

// Age words, index = age (0 to 21).
extern const std::array<std::string_view, 22> AgeWordTable;

// Auto-save periods in minutes by the auto-save choice (0 = off).
extern const std::array<std::int32_t, 6> AutoSaveMinutes;

// Image type id to name.
extern const std::array<std::string_view, 4> ImageTypeNames;

// Index 1 "January" to 12 "December"; index 0 empty.
extern const std::array<std::string_view, 13> MonthNames;
// Index 0 "Sunday" to 6 "Saturday".
extern const std::array<std::string_view, 7> DayNames;

// The first record of the statement bank list: the favourites bank.
inline constexpr std::string_view FavouritesBankName = "*Favourites";
inline constexpr std::string_view FavouritesBankText = "*Favourites";
inline constexpr std::string_view FavouritesBankKind = "Favourites";

// Quick-replace word groups: row k (from 1) gives group number k to each of
// its "|"-separated words.
extern const std::array<std::string_view, 18> QuickReplaceWordGroupRows;
using WordGroupMap = std::map<std::string, std::int32_t, std::less<>>;
// Word (case kept) to group number.
const WordGroupMap& QuickReplaceWordGroups();
// A working copy of the finished map.
WordGroupMap& QuickReplaceWordGroupsCopy();

// Languages and their countries.
extern const std::array<LanguageRecord, 18> LanguageList;

// Latin-1 codes of the special-character menu, entries 0 to 83 (84 unused).
inline constexpr int SpecialCharacterCount = 84;
extern const std::array<std::int32_t, 85> SpecialCharacterTable;

// Word lists of the memorable passwords.
extern const std::array<std::string_view, 127> MemorableWordList1;
extern const std::array<std::string_view, 232> MemorableWordList2;

// The example text of the AI settings window.
extern const std::string_view SampleReportParagraph;

}  // namespace core
