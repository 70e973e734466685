#pragma once
// Custom surfaces: freely composed areas of a report page (typically its
// front page) described by an art text, one object a line:
//
//   logo|image|portrait|formphoto|classphoto x,y,width,height:image name
//   frame x,y,width,height,border width,red,green,blue,red step,green step,blue step
//   circle x,y,radius,red,green,blue,alpha,border width,red,green,blue,alpha
//   box x,y,width,height,red,green,blue,alpha,border width,red,green,blue,alpha
//   text x,y,alignment,font name:text with [placeholders], "|" between lines
//
// Lines end with CR LF, CR or LF and are numbered from 1; a blank line or one
// beginning with ";" is skipped but keeps its number. Positions are layout
// units (tenths of a millimetre) from the page's left edge and the surface's
// top; x and y are an object's centre (a text's anchor and the bottom of its
// first line). An x field may be "l" (or empty: the left margin), "c" (half
// the page width) or "r" (the page width less the right margin). Numbers may
// be written in decimal, "$" hexadecimal or "%" binary.
//
// The drawer runs on the writer-box drawing threads as well as on the
// window thread: it keeps its state in locals and only reads the image
// store, the school's settings and the current student's pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// One object line of an art text.
struct ArtLine {
  int number = 0;                   // line number, from 1
  std::string kind;                 // in lower case (as written for a line without a blank)
  std::vector<std::string> fields;  // between the first blank and the first ":" after it, trimmed
  std::optional<std::string> text;  // after that ":"
};

// The lines of an art text that hold an object (blank and ";" lines left out).
std::vector<ArtLine> ReadArtText(std::string_view artText);

// "logo", "image", "portrait", "formphoto" and "classphoto": the kinds that
// show a picture.
bool IsPictureKind(std::string_view kind);

// The layout designer's page, which the custom surface editor draws on.
inline std::int32_t DesignerPageWidth = 2100;
inline std::int32_t DesignerPageHeight = 2970;

// The view options the drawer reads (from the window thread's settings).
struct ArtOptions {
  std::int32_t editorDrawing = 0;        // 1 while drawing for the report editor
  std::int32_t showMissingPortraits = 0;  // a placeholder for a missing portrait or form photo
  std::int32_t showImageBorder = 0;       // pictures outlined in the editor
  std::int32_t secondBrand = 0;           // the words of the terminology placeholders
};

// The return value's parts: the selected line and the handle code.
inline constexpr std::int32_t kArtHandleFactor = 65536;
// Handle codes: 1 right edge, 2 left edge, 4 bottom edge, 8 top edge, and
// their sums for the corners (5 bottom right, 6 bottom left, 9 top right,
// 10 top left).

// Draws the objects of an art text on the calling thread's open vector
// drawing, whose coordinates are layout units of the page (the designer's
// page with designerPage 1). With draw 0 nothing is drawn but the selection.
// selectedLine -1 selects the first object, in the order the objects are
// taken, whose area holds the point (pointX, pointY); a line number above 0
// selects that line's object; 0 selects nothing. A selected object is
// tinted and outlined, and with the point inside it near an edge (under 30
// units) a handle is drawn there (never for text). Objects are drawn from
// the last line to the first, so the first line is on top; a hit test takes
// them from the first. Returns the selected line (0 when none) plus 65536
// times the handle code.
std::int32_t DrawCustomSurfaceArt(std::int32_t designerPage, std::string_view artText, double pointX, double pointY,
                                  std::int32_t selectedLine, std::int32_t draw, const ArtOptions& options);

}  // namespace layouts
