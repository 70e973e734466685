#pragma once
// The height rules of a layout's sections, in one place for the report
// editor's layout and for pagination: which boxes take the height their
// content measures, the limits their sections set, and the defaults of the
// editor. Heights are layout units (tenths of a millimetre); a negative
// minimum or maximum counts lines of the box's line height.

#include <cstdint>

#include "writing/writer_box.h"

namespace layouts {

// The box types whose height is the height their content measures: titles,
// sub-headings, report, pre and post texts, grids and continuations.
bool IsMeasuredBoxType(std::int32_t type);

// Gives a measured box its height: a grid takes the measured height as its
// minimum and maximum too; any other box is raised to its minimum and
// lowered to its maximum, which sets `cut`. Clears `cut` first.
void ApplyMeasuredHeight(writing::WriterBox& box, std::int32_t measured);

// The editor's defaults for a box whose section set none: a height of 0
// becomes 25 for a blank line and 50 for the others (0 for a box left out of
// the printed report), a maximum of 0 becomes 25 for a blank line and 200
// for every type but report, pre and post texts and continuations.
void ApplyEditorDefaultHeights(writing::WriterBox& box);

}  // namespace layouts
