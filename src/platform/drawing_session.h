#pragma once
// Internal to the platform layer: the open drawing of a thread.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "platform/image_store.h"

namespace plat::detail {

// Words measured and shaped in one vector font on one thread (vector_drawing.cpp).
struct TextCache;

// The vector state that SaveVectorState keeps.
struct VectorState {
  QTransform transform;
  bool clipped = false;
  QPainterPath clip;  // device pixels
  QBrush source{QColor(0, 0, 0)};
  // The vector font at a reference size, and the scale from it to the size
  // asked for: glyphs are laid out and measured at the reference size and
  // scaled, so that fractional sizes scale widths exactly.
  QFont font;
  double font_scale = 1;
  bool has_font = false;
  // The words of this font measured and shaped so far on this thread (null
  // until the font is first measured).
  std::shared_ptr<TextCache> text_cache;
};

struct DrawingSession {
  DrawTarget target;
  ImageRef image;     // the image drawn on (kept alive while drawing)
  QImage canvas_view; // a canvas's pixels seen as a plain 96 dpi picture
  QPaintDevice* device = nullptr;
  std::unique_ptr<QPainter> own_painter;
  QPainter* painter = nullptr;  // own_painter, or the print job's
  double dpi = 96;

  // Raster state.
  unsigned mode = kDrawDefault;
  QFont raster_font;
  bool has_raster_font = false;

  // The areas every operation is kept to (LimitDrawingTo); none when
  // limited is false.
  bool limited = false;
  QRegion limit;

  // Vector state.
  VectorState vector;
  std::vector<VectorState> saved;
  QPainterPath path;

  // Which settings the painter holds now: kText is the vector settings with
  // the transform scaled by text_scale and the pen of text_pen, as vector
  // text is drawn; a run of words in one font and colour sets them once.
  enum class Applied { kNone, kRaster, kVector, kText } applied = Applied::kNone;
  double text_scale = 1;
  QBrush text_pen;
  // With kText: whether words may wait to be painted together (PaintGlyphs).
  bool text_queued = false;
  double text_determinant = 0;  // of the kText transform, when text_queued

  // The glyphs of words drawn one after another in one font under the kText
  // settings, not painted yet: they are painted as one glyph run before the
  // painter is used for anything else, its settings change or the pixels
  // are read. Only where the raster engine blends each glyph in turn from
  // its glyph cache, so the pixels are those of painting word by word.
  QRawFont queued_font;
  std::vector<std::uint32_t> queued_glyphs;
  std::vector<QPointF> queued_positions;

  // The picture behind an image or canvas target (nullptr for a printer).
  QImage* Pixels();
  // Prepares the painter for raster work (device pixels, no clip, aliased).
  void UseRaster();
  // Prepares it for vector work (transform, clip, anti-aliased).
  void UseVector();
  // Prepares it for vector text at a scale from the reference size.
  void UseVectorText(double scale);
  // Paints a glyph run of vector text at origin under the kText settings,
  // or queues its glyphs behind those of the words before it.
  void PaintGlyphs(const QPointF& origin, const QGlyphRun& run);
  // A run with an underline, overline or strike-through.
  void PaintDecoratedGlyphs(const QPointF& origin, const QGlyphRun& run);
  // Paints the queued glyphs, if any.
  void PaintQueuedGlyphs();
  // Draws an image object at (x, y) scaled to width x height (negative: its
  // own size), blended by its alpha and opacity (0 to 255).
  void PaintImage(int number, double x, double y, double width, double height, int opacity);
};

// This thread's open drawing, or nullptr.
DrawingSession* CurrentDrawing();
// Paints the vector text this thread's drawing holds back, if any, so that
// its pixels can be read.
void PaintQueuedText();

// Printer pages: the print job's painter and page size (printing.cpp).
QPainter* PrintJobPainter();
bool ClaimPrintJobDrawing(bool claim);

}  // namespace plat::detail
