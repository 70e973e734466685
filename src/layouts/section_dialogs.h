#pragma once
// The section dialogs of the layout editors: the section dialog (window 31)
// for an advanced layout's text-like sections, the subject texts dialog
// (window 34) for a normal layout's subject sections and the subject section
// dialog (window 35) for its pre and post texts. Each is loaded from the
// section `index` (from 0) of EditedSectionList, or cleared to add one
// (index -1). Ok and Cancel are the main loop's.
//
// Window thread only.

#include <cstdint>

namespace layouts {

// section type: 0, 3, 4, 5, 6, 7, 9 or 10.
void OpenLayoutSectionEditWindow(std::int32_t sectionType, std::int32_t index, int owner);
// section type 0 or 5 (the banner's image).
void OpenSubjectTextsEditWindow(std::int32_t sectionType, std::int32_t index, int owner);
// section type 9 ("<") or 10 (">").
void OpenSubjectSectionEditWindow(std::int32_t sectionType, std::int32_t index, int owner);

}  // namespace layouts
