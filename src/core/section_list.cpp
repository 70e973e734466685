/*
 * Splits section lists without copying: the views returned point into the caller's text, which
 * must outlive them.
 */
#include "core/section_list.h"

#include "core/unicode_text.h"
#include "core/whole_number.h"

namespace core {

std::vector<std::string_view> ActiveSections(std::string_view sectionList) {
  std::vector<std::string_view> sections;
  for (;;) {
    const std::size_t colon = sectionList.find(':');
    const std::string_view section = TrimBlanks(sectionList.substr(0, colon));
    // The "*" is looked for after trimming, so "1,5: *2 ::3" gives "1,5" and "3".
    if (!section.empty() && section.front() != '*') sections.push_back(section);
    if (colon == std::string_view::npos) break;
    sectionList.remove_prefix(colon + 1);
  }
  return sections;
}

std::string_view SectionField(std::string_view section, int n) {
  // Empty fields count: in "1,,7" field 3 is "7". An n below 1 reads as 1.
  for (int field = 1; field < n; ++field) {
    const std::size_t comma = section.find(',');
    if (comma == std::string_view::npos) return {};
    section.remove_prefix(comma + 1);
  }
  return TrimBlanks(section.substr(0, section.find(',')));
}

std::int32_t SectionNumber(std::string_view section, int n) {
  return ReadCheckedWholeNumber(SectionField(section, n)).value_or(0);
}

}  // namespace core
