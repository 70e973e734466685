/*
 * Settles box heights in place on a WriterBox, keeping no state of its own. One function holds a
 * measured content height within the box's limits; the other fills in a height or maximum left at
 * 0. A limit of 0 means no limit to the first.
 */
#include "layouts/section_heights.h"

#include <cmath>

namespace layouts {

namespace {

constexpr std::int32_t kBlankLineHeight = 25;
constexpr std::int32_t kDefaultHeight = 50;
constexpr std::int32_t kDefaultMaximum = 200;

// A limit in layout units: a negative one counts lines.
std::int32_t LimitHeight(std::int32_t limit, double lineHeight) {
  // A limit of -3 with a line height of 42.5 gives 127.5, which lround takes to 128.
  return limit < 0 ? static_cast<std::int32_t>(std::lround(-limit * lineHeight)) : limit;
}

}  // namespace

bool IsMeasuredBoxType(std::int32_t type) {
  using namespace writing;
  return type == BoxTitle || type == BoxSubHeading || type == BoxReportText || type == BoxPreText ||
         type == BoxPostText || type == BoxContinuation || type == BoxGrid;
}

void ApplyMeasuredHeight(writing::WriterBox& box, std::int32_t measured) {
  box.height = measured;
  box.cut = 0;
  if (box.type == writing::BoxGrid) {
    box.min_height = box.max_height = measured;
    return;
  }
  if (box.min_height != 0) {
    const std::int32_t minimum = LimitHeight(box.min_height, box.line_height);
    if (minimum > box.height) box.height = minimum;
  }
  // The maximum is applied last, so it wins over a larger minimum; a height equal to it is not
  // cut.
  if (box.max_height != 0) {
    const std::int32_t maximum = LimitHeight(box.max_height, box.line_height);
    if (maximum < box.height) {
      box.height = maximum;
      box.cut = 1;
    }
  }
}

void ApplyEditorDefaultHeights(writing::WriterBox& box) {
  using namespace writing;
  const bool blankLine = box.type == BoxBlankLine;
  if (box.height == 0) box.height = box.skip != 0 ? 0 : blankLine ? kBlankLineHeight : kDefaultHeight;
  // The text types keep their 0, so their height stays unlimited.
  if (box.max_height == 0) {
    if (blankLine) {
      box.max_height = kBlankLineHeight;
    } else if (box.type != BoxPreText && box.type != BoxReportText && box.type != BoxPostText &&
               box.type != BoxContinuation) {
      box.max_height = kDefaultMaximum;
    }
  }
}

}  // namespace layouts
