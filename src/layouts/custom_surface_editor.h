#pragma once
// The custom surface editor (window 32): one custom surface section of the
// layout a layout editor has open, the front page of a normal layout or a
// section of type 11 of an advanced one. The art text in the window's text
// editor is the only model of the objects; the preview beside it draws that
// text, and the mouse edits it line by line through the helpers below.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// The window that opened window 32 (29 normal, 30 advanced); 0 while closed.
inline std::int32_t CustomSurfaceOwnerWindow = 0;
// Canvas dots per layout unit of the preview.
inline double CustomSurfaceZoom = 1.0;
// The cursor shape last given to the preview (a plat::Cursor; -1 none yet).
inline int CustomSurfaceCursor = -1;
// Whether the art text opened in window 32 ended its lines with CR LF: its
// Ok writes them so again (the text box shows them as LF).
inline bool CustomSurfaceArtCrLf = false;

// A built-in surface template.
struct SurfaceTemplate {
  std::string name;
  std::string artText;  // lines separated by "\n"
  std::int32_t height = 0;
  std::int32_t pageBreak = 0;
};
const std::vector<SurfaceTemplate>& LayoutTemplateList();

// Opens window 32 for the section at `index` of EditedSectionList (Edit) or a
// new one (index -1, or an empty or missing section). Owner 0 reuses the last
// opening's owner; an open window refuses a second opening.
void OpenCustomSurfaceEditWindow(std::int32_t index, std::int32_t owner);
// Redraws the preview from the editor's text; the drawer's result, 0 when
// nothing was drawn. The point is in canvas dots.
std::int32_t RedrawCustomSurfaceCanvas(double pointX, double pointY, std::int32_t selectedLine, std::int32_t draw);
// Sizes the preview for the chosen scale and redraws it.
void FitCustomSurfaceCanvas();
// Lays the gadgets out for the window's size (force 0: only when it changed).
void ResizeLayoutDesigner(int force);

// --- Editing one object line ------------------------------------------------------

// An object line taken apart: kind, ","-fields (lower case, trimmed) and the
// text after the first ":" following the kind.
struct SurfaceObject {
  std::string kind;
  std::vector<std::string> fields;
  std::string text;
};
SurfaceObject ReadSurfaceObject(std::string_view line);
// The line rebuilt: kind with a capital first letter, the fields, ":" and the
// text when there is one.
std::string WriteSurfaceObject(const SurfaceObject& object);

// Edge bits of a grabbed object: 8 top, 4 bottom, 2 left, 1 right; 0 moves it.
// Applies a mouse movement of (dx, dy) canvas dots at `scale` dots per layout
// unit: a move, or a resize that keeps widths and heights at 30 or more and
// an x of "l", "c" or "r" in place ("c" grows on both sides).
void DragSurfaceObject(SurfaceObject& object, std::int32_t edges, double dx, double dy, double scale);

// The new object line a kind button makes at (x, y) layout units; gadget is
// the kind button (698 to 704).
std::string NewSurfaceObjectLine(int kindButton, double x, double y);

// The art text with CR LF and lone CR turned into LF.
std::string SurfaceTextLines(std::string_view text);
// The art text of the text box with the line ends it was opened with
// (CustomSurfaceArtCrLf): CR LF, else LF.
std::string SurfaceTextToStore(std::string_view text);

}  // namespace layouts
