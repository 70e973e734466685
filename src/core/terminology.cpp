/*
 * Replaces terminology placeholders in texts and translates labels through a map built from the
 * language table. LoadLanguageTable stores the table and forgets the mode built last;
 * BuildBilingualNameMap then fills BilingualLabelMap for a mode, and MapLabelText reads it. The
 * map is rebuilt only on those calls, so a change of the translate setting needs a new build
 * before labels follow it. The table, the map and the last mode are shared without a lock.
 */
#include "core/terminology.h"

#include <array>

#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"

namespace core {

std::string LanguageTableText;
std::map<std::string, std::string, std::less<>> BilingualLabelMap;

namespace {

// The mode BilingualLabelMap was built for; -1 until the first build.
std::int32_t lastBuiltLabelMode = -1;

struct TermWords {
  std::string_view placeholder;  // as written in the program's texts
  bool anyCase;                  // matched without regard to letter case
  std::string_view chosen;       // the word when the school's setting is 1
  std::string_view other;        // the word when it is 0
};

// In the order of replacement.
constexpr std::array<TermWords, 4> kStudentWords = {{
    {"[Student]", false, "Pupil", "Student"},
    {"[Students]", false, "Pupils", "Students"},
    {"[student]", true, "pupil", "student"},
    {"[students]", true, "pupils", "students"},
}};
// The exact-case rows must come before the any-case ones: "[form]" also matches "[Form]", and run
// first it would turn a capitalised placeholder into the lower-case word.
constexpr std::array<TermWords, 4> kFormWords = {{
    {"[Form]", false, "Class", "Form"},
    {"[Forms]", false, "Classes", "Forms"},
    {"[form]", true, "class", "form"},
    {"[forms]", true, "classes", "forms"},
}};

void ReplaceTermWords(std::string& text, const std::array<TermWords, 4>& table, bool chosen) {
  for (const TermWords& w : table) {
    // Every placeholder starts with "[", so once none is left the remaining rows can't match.
    if (text.find('[') == std::string::npos) return;
    const std::string_view word = chosen ? w.chosen : w.other;
    text = w.anyCase ? ReplaceAllNoCase(text, w.placeholder, word)
                     : ReplaceAll(text, w.placeholder, word);
  }
}

// Field n (from 0) of a TAB-separated line; empty past the end.
std::string_view TabField(std::string_view line, int n) {
  // Each round cuts one field and its TAB off the front. A line with fewer than n TABs ends in the
  // empty text, which the map builder takes as a missing translation.
  for (int i = 0; i < n; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

}  // namespace

std::string ApplyTerminology(std::string_view text) {
  std::string out(text);
  ReplaceTermWords(out, kStudentWords, SchoolDetails.pupil != 0);
  ReplaceTermWords(out, kFormWords, SchoolDetails.class_ != 0);
  return out;
}

std::string BrandTerminologyWord(std::string_view word, bool secondBrand) {
  if (word == "Student" || word == "student" || word == "Form" || word == "form") {
    if (!secondBrand) return std::string(word);
    if (word == "Student") return "Pupil";
    if (word == "student") return "pupil";
    if (word == "Form") return "Class";
    return "class";
  }
  return ToLowerText(word);
}

std::string ApplyBrandTerminology(std::string_view text, bool secondBrand) {
  std::string out(text);
  for (std::string_view word : {"Student", "student", "Form", "form"}) {
    // Saves building the four tags for texts without any. The replacements contain no tag
    // themselves, so the order of the words doesn't matter.
    if (out.find("[$,") == std::string::npos) break;
    out = ReplaceAll(out, "[$," + std::string(word) + "]", BrandTerminologyWord(word, secondBrand));
  }
  return out;
}

void LoadLanguageTable(std::string_view fileText) {
  // CR LF first becomes two LFs and then one. Longer runs may leave empty lines, which
  // BuildBilingualNameMap skips.
  LanguageTableText = ReplaceAll(ReplaceAll(fileText, "\r", "\n"), "\n\n", "\n");
  // The mode check knows nothing of the table. Without this reset, a reload while mode 0 or any
  // other mode is remembered could leave a later build of that same mode undone, with labels from
  // the old table.
  lastBuiltLabelMode = -1;
  BuildBilingualNameMap(0);
}

bool BuildBilingualNameMap(std::int32_t mode) {
  if (mode == lastBuiltLabelMode) return false;
  lastBuiltLabelMode = mode;
  BilingualLabelMap.clear();
  if (mode <= 0) return true;
  // Three modes share a column. Mode 5 gives m = 4, so column 2 and form 1: the label, " / " and
  // the second translation.
  const std::int32_t m = mode - 1;
  const int column = 1 + static_cast<int>(m / 3);  // from 0: the first translation is field 1
  const std::int32_t form = m % 3;
  std::string_view table = LanguageTableText;
  while (!table.empty()) {
    const std::size_t lf = table.find('\n');
    const std::string_view line = TrimBlanks(table.substr(0, lf));
    table.remove_prefix(lf == std::string_view::npos ? table.size() : lf + 1);
    if (line.empty()) continue;
    const std::string_view label = TabField(line, 0);
    const std::string_view translation = TabField(line, column);
    std::string shown;
    if (translation.empty()) {
      // A label without a translation in this column is shown as it is,
      // rather than as an empty heading.
      shown = label;
    } else if (form == 0) {
      shown = translation;
    } else if (form == 1) {
      shown = std::string(label) + " / " + std::string(translation);
    } else {
      shown = std::string(translation) + " / " + std::string(label);
    }
    // When a label occurs on several lines, the last one wins.
    BilingualLabelMap.insert_or_assign(std::string(label), std::move(shown));
  }
  return true;
}

std::string MapLabelText(std::string_view text) {
  // Tests the live setting rather than the mode the map was built for, so switching translation
  // off takes effect even with a filled map.
  if (SchoolDetails.translate <= 0) return std::string(text);
  // The whole text is tried first, so an entry that itself contains a colon wins over the entry
  // for the part before it.
  if (const auto it = BilingualLabelMap.find(text); it != BilingualLabelMap.end()) return it->second;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon >= 1) {
    if (const auto it = BilingualLabelMap.find(text.substr(0, colon)); it != BilingualLabelMap.end()) {
      // The rest keeps its colon: with "Name" mapped to "Enw", "Name: Ann" gives "Enw: Ann".
      return it->second + std::string(text.substr(colon));
    }
  }
  return std::string(text);
}

}  // namespace core
