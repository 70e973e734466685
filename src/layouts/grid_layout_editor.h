#pragma once
// The grid layout editor (window 33): one grid section of the layout a layout
// editor has open, a G section of a normal layout or a section of type 12 of
// an advanced one. The grid's settings live in the window's gadgets, its cell
// text in the text editor under the preview, its height in the data of the
// height label.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// The window that opened window 33 (29 or 30); 0 while closed.
inline std::int32_t GridLayoutOwnerWindow = 0;
// Canvas dots per layout unit of the preview.
inline double GridLayoutZoom = 1.0;

// A built-in grid template.
struct GridTemplate {
  std::string name;
  std::string cellText;  // rows separated by "\r\n", cells by TAB
  std::int32_t kind = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};
const std::vector<GridTemplate>& GridTemplateList();

// The grid specification the gadgets give: kind, columns, rows, outer and
// inner gap, line width, the line, header and cell colours in upper-case
// hexadecimal without leading zeros, and the image scale.
std::string GridSpecificationFromGadgets();
// A colour as a grid specification writes it ("0" for black).
std::string GridColourText(int colour);

// The checks of the numbers in the editor before Ok: empty when they are in
// their ranges, else the message that refuses them.
std::string CheckGridNumbers(std::int64_t height, int columns, int rows, int outerGap, int innerGap, int lineWidth);

// Opens window 33 for the section at `index` of EditedSectionList (Edit) or a
// new one (-1, or an empty or missing section). Owner 0 reuses the last
// owner; an open window refuses a second opening.
void OpenGridLayoutEditWindow(std::int32_t index, std::int32_t owner);
// Draws the preview, measures the grid's height into the height label
// (recalculate 1) or hit-tests the point (layout units; -1, -1 none).
void DrawGridLayoutPreview(int recalculate, double pointX, double pointY);
// Sizes the preview for the scale and the height and redraws it.
void RefreshGridLayoutPreview();
// Lays the gadgets out for the window's size (force 0: only when it changed).
void ResizeGridLayoutWindow(int force);

// The editor's cell text with rows separated by CR, as the grid drawer reads it.
std::string GridCellTextOfEditor();

}  // namespace layouts
