#pragma once
// Drawing on image objects, canvas gadgets and printer pages.
//
// A thread draws between StartDrawing(target) and StopDrawing(); every other
// call here works on that thread's open drawing and does nothing (or returns
// 0) when the thread has none. Each thread has its own drawing, so several
// threads may draw at once, each on its own target; one target takes one
// drawing at a time (a second StartDrawing on it fails until the first stops).
//
// Units: the target's device pixels (printer: dots; OutputWidth/Height give
// the size). Raster operations (Box, Line, DrawText, ...) always work in
// device pixels. Vector operations (paths, vector text, DrawVectorImage) work
// in user units that the coordinate transform (Scale/Rotate/Translate...)
// maps to device pixels; it starts as the identity.
//
// Colours are plat::Colour (colour.h). Vector colours always use their alpha
// byte; raster colours use it only in kDrawAlphaBlend mode.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/colour.h"

namespace plat {

struct DrawTarget {
  enum class Kind { kNone, kImage, kCanvas, kPrinter };
  Kind kind = Kind::kNone;
  int number = 0;  // image or gadget number
};
DrawTarget ImageOutput(int image);
DrawTarget CanvasOutput(int gadget);
DrawTarget PrinterOutput();  // the current page of the print job (print.h)

// False when the target does not exist, is being drawn on already, or this
// thread already has an open drawing.
bool StartDrawing(DrawTarget target);
// Ends this thread's drawing; a canvas then shows what was drawn.
void StopDrawing();
bool IsDrawing();
// The state of a canvas's pixels: a number that a drawing started on the
// canvas, or a change of its size, replaces by one no canvas had before;
// 0 when the gadget is no canvas or was never drawn on.
std::uint64_t CanvasPaintNumber(int gadget);

int OutputWidth();
int OutputHeight();
// Dots per inch of the target: 96 for images and canvases, the printer's
// resolution for a printer page.
double OutputDpi();

// ---- Raster drawing (device pixels) ----------------------------------------

// Mode flags; kDrawDefault draws opaque, with text on its background colour.
enum DrawMode : unsigned {
  kDrawDefault = 0,
  kDrawTransparent = 1,  // text without background
  kDrawOutlined = 2,     // Box and Ellipse draw a 1-pixel outline only
  kDrawAlphaBlend = 4,   // colours blend by their alpha byte
  kDrawAllChannels = 8,  // colours replace the pixels, alpha included
};
void SetDrawMode(unsigned mode);
unsigned CurrentDrawMode();

void Box(int x, int y, int width, int height, Colour colour);
// A 1-pixel line from (x1, y1) to (x2, y2), both end points included.
void Line(int x1, int y1, int x2, int y2, Colour colour);
void Plot(int x, int y, Colour colour);
// The colour at a pixel of an image or canvas (alpha 255 on depth 24); 0 on a
// printer or outside.
Colour Point(int x, int y);
// Ellipse centred on (cx, cy) with radii rx and ry.
void Ellipse(int cx, int cy, int rx, int ry, Colour colour);

struct GradientStop {
  double position = 0;  // 0 to 1 along the gradient
  Colour colour = 0;
};
struct LinearGradient {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<GradientStop> stops;
};
// Fills a box with a linear gradient (given in device pixels).
void GradientBox(int x, int y, int width, int height, const LinearGradient& gradient);

// Draws an image at (x, y), scaled to width x height (-1 keeps its own size),
// blended by its alpha and by opacity (0 to 255).
void DrawImage(int image, int x, int y, int width = -1, int height = -1, int opacity = 255);

// The font of the raster text operations: a loaded font slot at its own
// point size. An empty slot leaves the font unchanged.
void DrawingFont(int slot);
// Draws text with its top-left corner at (x, y) in front, on back unless the
// mode is kDrawTransparent. Returns the x after the text.
int DrawText(int x, int y, std::string_view text, Colour front, Colour back = kWhite);
// Text turned by angle degrees anticlockwise about (x, y), its top-left
// corner at (x, y) before the turn (90 reads upwards). No background.
void DrawRotatedText(int x, int y, std::string_view text, double angle, Colour front);
int TextWidth(std::string_view text);
// The line height of the raster font (ascent + descent).
int TextHeight(std::string_view text);

// ---- Vector drawing (user units) --------------------------------------------

void ResetCoordinates();
void ScaleCoordinates(double sx, double sy);
// Turns by angle degrees clockwise on the output (y grows downward) about
// the point (x, y) of the current user units.
void RotateCoordinates(double x, double y, double angle);
void TranslateCoordinates(double dx, double dy);
// Device pixels of a user point, and back.
void UserToDevice(double x, double y, double& dx, double& dy);
void DeviceToUser(double dx, double dy, double& x, double& y);

// The transform, clip, source and vector font are saved and restored
// together (the path and its cursor are not).
void SaveVectorState();
void RestoreVectorState();

// Paths. Each call adds to the current path; the cursor is where the next
// segment starts.
void MovePathCursor(double x, double y);
void AddPathLine(double x, double y);
void AddPathBox(double x, double y, double width, double height);
void AddPathCircle(double cx, double cy, double radius);
void AddPathEllipse(double cx, double cy, double rx, double ry);
// A cubic Bezier curve from the cursor through two control points to (x3, y3).
void AddPathCurve(double x1, double y1, double x2, double y2, double x3, double y3);
// SVG-like path text: commands M, L, H, V, C, Q, Z (upper case absolute, lower
// case relative) with numbers separated by blanks or commas, e.g.
// "M 10 10 C 20 0 30 0 40 10 L 40 40 Z". False for malformed text, which adds
// nothing.
bool AddPathSegments(std::string_view segments);
void ClosePath();
void ResetPath();
bool IsPathEmpty();
double PathCursorX();
double PathCursorY();

void VectorSourceColour(Colour colour);
void VectorSourceGradient(const LinearGradient& gradient);  // in user units

enum class LineCap { kFlat, kRound, kSquare };
enum class LineJoin { kMiter, kRound, kBevel };
struct StrokeStyle {
  LineCap cap = LineCap::kFlat;
  LineJoin join = LineJoin::kMiter;
  std::vector<double> dashes;  // dash and gap lengths in user units; empty: solid
};

// Fill and stroke end the path unless preserve is set.
void FillPath(bool preserve = false);
void StrokePath(double width, const StrokeStyle& style = {}, bool preserve = false);
// Fills the whole output with the source (the clip still applies).
void FillVectorOutput();
// Narrows the clip to the path (intersected with any clip before).
void ClipPath(bool preserve = false);
void ResetClip();
// Keeps every later operation of this drawing, raster or vector, to the
// listed areas in device pixels (besides any clip); pixels outside stay as
// they are. An empty list lifts the limit. Unlike the clip, the limit is
// not saved and restored with the vector state.
struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
void LimitDrawingTo(const std::vector<PixelArea>& areas);

// The vector font: a loaded slot at an em height of size user units
// (fractional sizes kept). An empty slot leaves the font unchanged.
void VectorFont(int slot, double size);
double VectorTextWidth(std::string_view text);
// What VectorTextWidth measures with now: the font (on this drawing's
// resolution) as a number no other font gets in this run, and the size.
// Equal values give equal widths for equal texts; font 0 when nothing is
// being drawn.
struct VectorTextFontId {
  std::uint64_t font = 0;
  double scale = 0;
  bool operator==(const VectorTextFontId&) const = default;
};
VectorTextFontId CurrentVectorTextFont();
// The line height of the vector font (ascent + descent), whatever the text.
double VectorTextHeight(std::string_view text);
// Draws text with its top-left corner at the cursor in the source colour and
// moves the cursor to its right end. Rotated text: turn the coordinates.
void DrawVectorText(std::string_view text);

enum class TextAlign { kLeft, kCenter, kRight };
// A paragraph wrapped to width, with line breaks kept ("\n", "\r\n" or "\r"):
// the height of the lines that fit within height, and drawing them from the
// cursor (top-left), aligned within width.
double VectorParagraphHeight(std::string_view text, double width, double height);
void DrawVectorParagraph(std::string_view text, double width, double height,
                         TextAlign align = TextAlign::kLeft);

// Draws an image with its top-left corner at the cursor, scaled to width x
// height user units (-1: its own size in pixels), blended by its alpha and
// by opacity (0 to 255).
void DrawVectorImage(int image, int opacity = 255, double width = -1, double height = -1);

}  // namespace plat
