#pragma once
// Building the writer boxes of the current student's report from the
// student's layout and paragraphs, and keeping them consistent afterwards.
//
// BuildWriterBoxes fills WriterBoxList from scratch: one box per section of
// the layout (a normal layout's lettered sections expanded first), a Header
// box before the first section of each page and a Footer box after its last,
// a Page Gap box between pages. It also publishes the student's values that
// the placeholders and the renderer read (core/records.h and
// writing/placeholders.h). Window thread only, and only while no box is
// being drawn (the build starts by waiting for the drawing threads).

#include <cstdint>
#include <string>

namespace writing {

// Page gap between two pages of the editor, layout units.
inline constexpr std::int32_t PageGapHeight = 80;

// The orientation of the layout of the last build (0 portrait, else
// landscape); the page size follows it.
inline std::int32_t LastLayoutOrientation = 0;

// Group writing: the subject's name as the title shows it, and the text
// written for every chosen student.
inline std::string GroupWritingSubjectName;
inline std::string GroupText;

// The text of group writing's hint box.
inline constexpr const char* kGroupWritingHint =
    "Write as if you are writing just for [forename] [surname].   For example, use [forename] if you want to "
    "write a forename and [he/she], [his/her], etc when writing with regard to pronouns.";

// Fills WriterBoxList for CurrentStudentId in CurrentReportId (or, in group
// writing, with the seven boxes of the group's text). Without a report
// period, a student record or the student's layout the list stays empty.
void BuildWriterBoxes();

// After the subjects or the school details were downloaded again: titles
// and sub-headings take their subject's name again, report texts and grids
// their subject's bank, language and country and their paragraph's values
// (the paragraph in memory, else the change waiting to be sent). A box
// whose shown text changed is drawn again.
void RefreshWriterBoxTexts();

// Ask for drawing again: every box; every report-text box that is not
// locked (a box a drawing thread still draws excepted).
void ClearAllDrawnFlags();
void ClearReportBoxDrawnFlags();
// Every box of a type (Box... of writer_box.h).
void ClearDrawnFlagOfType(std::int32_t type);

// Fits every box of a type to its content again (EditorHooks().fitWriterBoxHeight),
// after the font it is drawn in changed.
void RefitBoxesOfType(std::int32_t type);

}  // namespace writing
