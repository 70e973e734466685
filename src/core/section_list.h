#pragma once
// The section list of a report layout (LayoutRecord.sectionlist): sections
// joined by ":", the fields of a section by ","; a section whose first
// character is "*" is switched off. Readers trim every section of blanks and
// skip the empty ones. The layouts subsystem gives the fields their meaning;
// these helpers only split the text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

// The sections that count, in order: trimmed, neither empty nor switched off.
std::vector<std::string_view> ActiveSections(std::string_view sectionList);

// Field n (from 1) of a section, trimmed of blanks; empty when it has none.
std::string_view SectionField(std::string_view section, int n);

// Field n read as a whole number (ReadCheckedWholeNumber); 0 when empty or
// missing, and when the number does not fit 32 bits: a damaged number never
// stands for another one (a subject id or a section type that exists).
std::int32_t SectionNumber(std::string_view section, int n);

}  // namespace core
