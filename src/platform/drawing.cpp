// Opening and closing drawings, and the raster drawing operations.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/drawing_session.h"
#include "platform/font_store.h"
#include "platform/qt_bridge.h"

namespace plat {
namespace detail {
namespace {

// Owns the calling thread's open drawing, null between drawings. Being per thread, it needs no
// lock; what threads share is guarded by the claims on the targets.
thread_local std::unique_ptr<DrawingSession> current_drawing;

// Canvas gadgets that have a drawing open (one at a time per canvas).
struct CanvasClaims {
  // Guards every other member, since drawings on different threads claim canvases at the same
  // time.
  std::mutex mutex;
  std::set<int> gadgets;
  // The last drawing or size change of each canvas (CanvasPaintNumber).
  std::map<int, std::uint64_t> painted;
  // One counter serves all canvases, so no two states share a number: canvas 3 gets 1, canvas 5
  // gets 2, and canvas 3 drawn on again gets 3. Counting starts at 1, which leaves 0 for "never
  // drawn on".
  std::uint64_t last = 0;
};

CanvasClaims& CanvasClaimTable() {
  static CanvasClaims claims;
  return claims;
}

// Takes or gives back the right to draw on a canvas. A claim fails if the canvas is already
// claimed, and then its paint number stays as it was; a successful one renumbers the canvas at the
// start of the drawing, before any pixel changes.
bool ClaimCanvas(int gadget, bool claim) {
  auto& claims = CanvasClaimTable();
  std::lock_guard lock(claims.mutex);
  if (!claim) return claims.gadgets.erase(gadget) != 0;
  if (!claims.gadgets.insert(gadget).second) return false;
  claims.painted[gadget] = ++claims.last;
  return true;
}

}  // namespace

// Gives the canvas a new paint number, or forgets it when the gadget is gone, after which
// CanvasPaintNumber returns 0. The counter is not reset, so a gadget that reuses the number cannot
// repeat an old state.
void CanvasPixelsChanged(int gadget, bool gone) {
  auto& claims = CanvasClaimTable();
  std::lock_guard lock(claims.mutex);
  if (gone) {
    claims.painted.erase(gadget);
  } else {
    claims.painted[gadget] = ++claims.last;
  }
}

bool CanvasDrawingOpen(int gadget) {
  auto& claims = CanvasClaimTable();
  std::lock_guard lock(claims.mutex);
  return claims.gadgets.count(gadget) != 0;
}

// The pointer stays valid until this thread calls StopDrawing.
DrawingSession* CurrentDrawing() { return current_drawing.get(); }

void PaintQueuedText() {
  if (current_drawing) current_drawing->PaintQueuedGlyphs();
}

// Direct access to the pixels. Waiting glyphs are painted first, or the caller would see a picture
// without the latest text. A printer page has no pixels to give, hence nullptr.
QImage* DrawingSession::Pixels() {
  PaintQueuedGlyphs();
  if (image) return &image->image;
  if (target.kind == DrawTarget::Kind::kCanvas) return &canvas_view;
  return nullptr;
}

// Puts the painter into the raster state unless it is there already. Whatever changes the mode,
// the clip or the limit must set applied to kNone, as SetDrawMode does, or the early return keeps
// the old settings. Pens and brushes are not part of this state; each operation sets its own.
void DrawingSession::UseRaster() {
  // Must precede any change to the painter: the queue is painted with whatever pen, transform and
  // clip are set at that moment. It also keeps text below what is drawn after it.
  PaintQueuedGlyphs();
  if (applied == Applied::kRaster) return;
  // Reset before the clip is set, because the painter reads clip regions through its current
  // transform and the limit is in device pixels.
  painter->setWorldTransform(QTransform());
  if (limited) {
    painter->setClipRegion(limit);
  } else {
    painter->setClipping(false);
  }
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->setCompositionMode((mode & kDrawAllChannels) != 0 ? QPainter::CompositionMode_Source
                                                             : QPainter::CompositionMode_SourceOver);
  applied = Applied::kRaster;
}

// The counterpart of UseRaster for paths, images and vector text, using the same applied flag to
// skip repeated work.
void DrawingSession::UseVector() {
  PaintQueuedGlyphs();
  if (applied == Applied::kVector) return;
  // UseVectorText builds on this state and alters only the transform and the pen, so clip, hints
  // and composition mode still hold.
  if (applied == Applied::kText) {
    // Only the transform differs.
    painter->setWorldTransform(vector.transform);
    applied = Applied::kVector;
    return;
  }
  // The clip path and the limit are both applied under the identity transform, and the user
  // transform is set only after them. In the other order a scale of 2 would also double the clip.
  painter->setWorldTransform(QTransform());
  if (vector.clipped) {
    painter->setClipPath(vector.clip);
    // Intersected rather than set, since a plain setClipRegion would replace the clip path just
    // installed.
    if (limited) painter->setClipRegion(limit, Qt::IntersectClip);
  } else if (limited) {
    painter->setClipRegion(limit);
  } else {
    painter->setClipping(false);
  }
  painter->setWorldTransform(vector.transform);
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  applied = Applied::kVector;
}

namespace {

// The largest glyphs, in device pixels of em height, that the raster engine
// blends from its glyph cache (Qt's own limit and the variable that sets
// it); larger ones it fills as paths.
double CachedGlyphLimit() {
  // Read once per process, so later changes to the variable have no effect. Unset, zero, negative
  // or non-numeric values give 64.
  static const double limit = [] {
    const char* value = std::getenv("QT_MAX_CACHED_GLYPH_SIZE");
    const int set = value != nullptr ? std::atoi(value) : 0;
    return set > 0 ? double(set) : 64.0;
  }();
  return limit;
}

constexpr std::size_t kMaxQueuedGlyphs = 4096;

}  // namespace

// Prepares the painter for glyph runs laid out in units of which one is scale user units.
// PaintGlyphs relies on the text_ fields set here, so call this first. Consecutive calls with
// equal scale and source leave the queue alone, which is what lets several runs be painted
// together.
void DrawingSession::UseVectorText(double scale) {
  if (applied == Applied::kText && text_scale == scale) {
    if (text_pen != vector.source) {
      // Queued glyphs belong to the old source and take the painter's pen when painted, so they go
      // out before the pen changes.
      PaintQueuedGlyphs();
      painter->setPen(QPen(vector.source, 0));
      text_pen = vector.source;
    }
    return;
  }
  UseVector();
  // Glyph coordinates are scaled first and then pass through the user transform: with scale 0.5
  // and a user scale of 4, one glyph unit becomes 2 device pixels.
  const QTransform transform = QTransform(vector.transform).scale(scale, scale);
  painter->setWorldTransform(transform);
  painter->setPen(QPen(vector.source, 0));
  text_pen = vector.source;
  text_scale = scale;
  // The painter's whole transform, as the raster engine judges glyph sizes.
  const QTransform& device = painter->deviceTransform();
  // Only the raster engine gets queued text; on other engines each run is painted at once. Without
  // an affine transform no single determinant would describe the glyph size everywhere.
  text_queued = painter->paintEngine() != nullptr && painter->paintEngine()->type() == QPaintEngine::Raster &&
                device.isAffine();
  // The factor by which the transform enlarges areas; the absolute value lets mirrored text count
  // like upright text.
  text_determinant = text_queued ? std::abs(device.determinant()) : 0;
  applied = Applied::kText;
}

// Paints a run or adds it to the queue. Queued runs share one font, pen and transform, so that
// PaintQueuedGlyphs can paint them in a single call.
void DrawingSession::PaintGlyphs(const QPointF& origin, const QGlyphRun& run) {
  const QRawFont font = run.rawFont();
  // Glyphs filled as paths would blend where they overlap another word's;
  // decorations are drawn per run.
  const double em = font.pixelSize();
  // Stays a tenth below the limit, and compares squares so that the area factor needs no root.
  // With a limit of 64 the bound is 57.6 squared, about 3318. At determinant 0.25, an em of 100
  // gives 2500 and is queued, while 120 gives 3600 and is painted directly.
  const double limit = CachedGlyphLimit() * 0.9;
  const bool queue = text_queued && !run.underline() && !run.overline() && !run.strikeOut() &&
                     em * em * text_determinant < limit * limit;
  if (!queue) {
    // Earlier text is painted first to keep the order of drawing.
    PaintQueuedGlyphs();
    if (run.underline() || run.overline() || run.strikeOut()) {
      PaintDecoratedGlyphs(origin, run);
    } else {
      painter->drawGlyphRun(origin, run);
    }
    return;
  }
  // The size is tested before the run is added, so the queue can pass kMaxQueuedGlyphs by the
  // length of one run.
  if (!queued_glyphs.empty() && (queued_font != font || queued_glyphs.size() >= kMaxQueuedGlyphs)) {
    PaintQueuedGlyphs();
  }
  if (queued_glyphs.empty()) queued_font = font;
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  // Guards against lists of unequal length; the surplus is ignored.
  const qsizetype count = std::min(glyphs.size(), positions.size());
  for (qsizetype i = 0; i < count; ++i) {
    queued_glyphs.push_back(glyphs[i]);
    // As the painter places a run's glyph: its origin plus its position.
    queued_positions.push_back(origin + positions[i]);
  }
}

void DrawingSession::PaintDecoratedGlyphs(const QPointF& origin, const QGlyphRun& run) {
  // The raster engine places the lines of glyphs it blends from its cache
  // by their device positions under the painter's transform again (off
  // towards the page's corner once the transform scales), so the glyphs are
  // painted plain and the lines drawn here, along the run's baseline.
  QGlyphRun plain = run;
  plain.setUnderline(false);
  plain.setOverline(false);
  plain.setStrikeOut(false);
  painter->drawGlyphRun(origin, plain);
  const QRawFont font = run.rawFont();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  const qsizetype count = std::min(glyphs.size(), positions.size());
  if (count == 0) return;
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
  double left = positions[0].x(), right = left, baseline = positions[0].y();
  // Finds the horizontal extent of the run, whatever order its glyphs come in, and takes the
  // lowest glyph origin as baseline. A glyph without a known advance counts as having no width.
  for (qsizetype i = 0; i < count; ++i) {
    const double advance = i < advances.size() ? advances[i].x() : 0;
    left = std::min(left, positions[i].x());
    right = std::max(right, positions[i].x() + advance);
    baseline = std::max(baseline, positions[i].y());
  }
  const double thickness = std::max(font.lineThickness(), 1.0);
  // The pen's own brush, so the lines match the glyphs even when the source is a gradient.
  const QBrush ink = painter->pen().brush();
  const auto line = [&](double top) {
    painter->fillRect(QRectF(origin.x() + left, origin.y() + top, right - left, thickness), ink);
  };
  // Lines are given by their top edge. With baseline 20, underline position 2 and thickness 2, the
  // underline runs from 21 to 23, centred on 22.
  if (run.underline()) line(baseline + font.underlinePosition() - thickness / 2);
  if (run.strikeOut()) line(baseline - font.ascent() / 3 - thickness / 2);
  if (run.overline()) line(baseline - font.ascent());
}

// Paints the waiting glyphs as one run and empties the queue. Positions already include each run's
// origin, hence the origin (0, 0).
void DrawingSession::PaintQueuedGlyphs() {
  if (queued_glyphs.empty()) return;
  QGlyphRun run;
  run.setRawFont(queued_font);
  // The run refers to the queue's arrays without copying them, so they may be cleared only after
  // drawGlyphRun.
  run.setRawData(queued_glyphs.data(), queued_positions.data(), static_cast<int>(queued_glyphs.size()));
  painter->drawGlyphRun(QPointF(0, 0), run);
  queued_glyphs.clear();
  queued_positions.clear();
}

// Shared by raster and vector drawing: x, y and the size are in whatever units the current
// transform sets. A negative width or height means the picture's own, each on its own, and an
// unknown image draws nothing.
void DrawingSession::PaintImage(int number, double x, double y, double width, double height,
                                int opacity) {
  ImageRef source = FindImage(number);
  if (!source) return;
  // Drawing an image onto itself works from a copy.
  const QImage picture = source == image ? source->image.copy() : source->image;
  if (width < 0) width = picture.width();
  if (height < 0) height = picture.height();
  painter->setOpacity(std::clamp(opacity, 0, 255) / 255.0);
  painter->drawImage(QRectF(x, y, width, height), picture);
  // Neither UseRaster nor UseVector sets the opacity, so a value left here would fade everything
  // drawn later.
  painter->setOpacity(1.0);
}

}  // namespace detail

using detail::CurrentDrawing;
using detail::DrawingSession;

DrawTarget ImageOutput(int image) { return {DrawTarget::Kind::kImage, image}; }
DrawTarget CanvasOutput(int gadget) { return {DrawTarget::Kind::kCanvas, gadget}; }
DrawTarget PrinterOutput() { return {DrawTarget::Kind::kPrinter, 0}; }

// Claims the target, then opens a painter on it. The session becomes the thread's current drawing
// only as the last step, so each failure before that must give back its claim and leaves the
// thread without a drawing.
bool StartDrawing(DrawTarget target) {
  if (CurrentDrawing() != nullptr) return false;
  auto session = std::make_unique<DrawingSession>();
  session->target = target;
  switch (target.kind) {
    case DrawTarget::Kind::kImage: {
      session->image = detail::FindImage(target.number);
      // The exchange tests and sets the flag in one step, so of two threads starting on one image
      // only one succeeds. The loser must not clear the flag, which belongs to the other drawing.
      if (!session->image || session->image->drawing.exchange(true)) return false;
      session->device = &session->image->image;
      break;
    }
    case DrawTarget::Kind::kCanvas: {
      QImage* backing = detail::CanvasBackingImage(target.number);
      if (backing == nullptr || backing->isNull()) return false;
      if (!detail::ClaimCanvas(target.number, true)) return false;
      // The same pixels without the widget's device pixel ratio, so that
      // drawing units are the canvas's own pixels.
      session->canvas_view = QImage(backing->bits(), backing->width(), backing->height(),
                                    backing->bytesPerLine(), backing->format());
      // 3780 dots per metre times 0.0254 is about 96 per inch, the resolution draw.h gives for
      // canvases. Fonts sized in points are measured and drawn by it.
      session->canvas_view.setDotsPerMeterX(3780);
      session->canvas_view.setDotsPerMeterY(3780);
      session->device = &session->canvas_view;
      break;
    }
    case DrawTarget::Kind::kPrinter: {
      QPainter* job = detail::PrintJobPainter();
      if (job == nullptr || !detail::ClaimPrintJobDrawing(true)) return false;
      // The painter belongs to the print job and outlives the session. The save here pairs with
      // the restore in StopDrawing, so this drawing's settings do not leak into the next.
      session->painter = job;
      session->device = job->device();
      session->dpi = session->device->logicalDpiY();
      job->save();
      break;
    }
    case DrawTarget::Kind::kNone: return false;
  }
  if (session->painter == nullptr) {
    session->own_painter = std::make_unique<QPainter>();
    if (!session->own_painter->begin(session->device)) {
      // Only images and canvases reach this point, as the printer brings a painter of its own.
      if (session->image) session->image->drawing = false;
      if (target.kind == DrawTarget::Kind::kCanvas) detail::ClaimCanvas(target.number, false);
      return false;
    }
    session->painter = session->own_painter.get();
  }
  // Raster text starts in the application's default font.
  session->raster_font = QFont();
  session->has_raster_font = true;
  detail::current_drawing = std::move(session);
  return true;
}

void StopDrawing() {
  // Moved out first, so the thread counts as not drawing from here on; the session itself is freed
  // on return.
  std::unique_ptr<DrawingSession> session = std::move(detail::current_drawing);
  if (!session) return;
  // Has to come before end or restore, while the painter is still active with the pen and
  // transform the queue needs.
  session->PaintQueuedGlyphs();
  if (session->own_painter) {
    session->own_painter->end();
  } else {
    session->painter->restore();
  }
  // Claims are given up only after the painter has finished, so another thread cannot start on
  // pixels still being painted.
  switch (session->target.kind) {
    case DrawTarget::Kind::kImage: session->image->drawing = false; break;
    case DrawTarget::Kind::kCanvas:
      detail::ClaimCanvas(session->target.number, false);
      detail::CanvasChanged(session->target.number);
      break;
    case DrawTarget::Kind::kPrinter: detail::ClaimPrintJobDrawing(false); break;
    case DrawTarget::Kind::kNone: break;
  }
}

bool IsDrawing() { return CurrentDrawing() != nullptr; }

std::uint64_t CanvasPaintNumber(int gadget) {
  auto& claims = detail::CanvasClaimTable();
  std::lock_guard lock(claims.mutex);
  const auto it = claims.painted.find(gadget);
  return it == claims.painted.end() ? 0 : it->second;
}

int OutputWidth() {
  DrawingSession* s = CurrentDrawing();
  return s ? s->device->width() : 0;
}

int OutputHeight() {
  DrawingSession* s = CurrentDrawing();
  return s ? s->device->height() : 0;
}

double OutputDpi() {
  DrawingSession* s = CurrentDrawing();
  return s ? s->dpi : 0;
}

// ---- Raster ------------------------------------------------------------------

namespace {

// Without a mode that uses alpha, the colour is forced opaque. RGB leaves the alpha byte 0, so
// RGB(255, 0, 0) draws solid red by default but is invisible under kDrawAlphaBlend.
QColor RasterColour(const DrawingSession& s, Colour c) {
  const bool keep_alpha = (s.mode & (kDrawAlphaBlend | kDrawAllChannels)) != 0;
  return QColor(Red(c), Green(c), Blue(c), keep_alpha ? Alpha(c) : 255);
}

// The session, ready for raster work; nullptr when there is none.
DrawingSession* Raster() {
  DrawingSession* s = CurrentDrawing();
  if (s != nullptr) s->UseRaster();
  return s;
}

// Makes negative sizes extend left or up from the given point: x 10 with width -4 becomes x 6 with
// width 4, covering pixels 6 to 9.
QRect Normalised(int x, int y, int width, int height) {
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  return QRect(x, y, width, height);
}

QPen PixelPen(const QColor& colour) {
  QPen pen(colour, 1);
  // The square cap makes a line cover its end pixels too.
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

void SetDrawMode(unsigned mode) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  s->mode = mode;
  // Makes the next operation set the painter up again. Queued text needs no painting here, since
  // UseRaster and UseVector do that before they touch the painter.
  s->applied = DrawingSession::Applied::kNone;
}

unsigned CurrentDrawMode() {
  DrawingSession* s = CurrentDrawing();
  return s ? s->mode : kDrawDefault;
}

void Box(int x, int y, int width, int height, Colour colour) {
  DrawingSession* s = Raster();
  if (s == nullptr || width == 0 || height == 0) return;
  const QRect box = Normalised(x, y, width, height);
  if ((s->mode & kDrawOutlined) != 0) {
    s->painter->setPen(PixelPen(RasterColour(*s, colour)));
    s->painter->setBrush(Qt::NoBrush);
    // An outline drawn with a 1-pixel pen covers one pixel more than the rectangle's size. A box
    // 10 wide at x 0 is therefore drawn as 9 and covers pixels 0 to 9, like the filled one.
    s->painter->drawRect(box.adjusted(0, 0, -1, -1));
  } else {
    s->painter->fillRect(box, RasterColour(*s, colour));
  }
}

void Line(int x1, int y1, int x2, int y2, Colour colour) {
  DrawingSession* s = Raster();
  if (s == nullptr) return;
  if (x1 == x2 && y1 == y2) {
    s->painter->fillRect(QRect(x1, y1, 1, 1), RasterColour(*s, colour));
    return;
  }
  s->painter->setPen(PixelPen(RasterColour(*s, colour)));
  s->painter->drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void Plot(int x, int y, Colour colour) {
  DrawingSession* s = Raster();
  if (s == nullptr) return;
  if (s->image && s->mode == kDrawDefault) {
    QImage& picture = s->image->image;
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    const std::uint32_t pixel = detail::PixelOfColour(picture, WithAlpha(colour, 255));
    std::memcpy(picture.scanLine(y) + 4 * x, &pixel, 4);
    return;
  }
  s->painter->fillRect(QRect(x, y, 1, 1), RasterColour(*s, colour));
}

Colour Point(int x, int y) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  // Reading needs no raster state, so Raster is not called; Pixels still paints any waiting text.
  QImage* picture = s->Pixels();
  if (picture == nullptr || x < 0 || y < 0 || x >= picture->width() || y >= picture->height()) return 0;
  if (s->image) {
    std::uint32_t pixel;
    std::memcpy(&pixel, picture->constScanLine(y) + 4 * x, 4);
    return detail::ColourOfPixel(*picture, pixel);
  }
  const QColor c = picture->pixelColor(x, y);
  return RGBA(c.red(), c.green(), c.blue(), c.alpha());
}

void Ellipse(int cx, int cy, int rx, int ry, Colour colour) {
  DrawingSession* s = Raster();
  if (s == nullptr) return;
  const QColor c = RasterColour(*s, colour);
  if ((s->mode & kDrawOutlined) != 0) {
    s->painter->setPen(PixelPen(c));
    s->painter->setBrush(Qt::NoBrush);
  } else {
    // Pen and brush are both set in either branch, because the painter keeps what the previous
    // operation left.
    s->painter->setPen(Qt::NoPen);
    s->painter->setBrush(c);
  }
  s->painter->drawEllipse(QPoint(cx, cy), rx, ry);
}

void GradientBox(int x, int y, int width, int height, const LinearGradient& gradient) {
  DrawingSession* s = Raster();
  if (s == nullptr || width == 0 || height == 0) return;
  QLinearGradient brush(QPointF(gradient.x1, gradient.y1), QPointF(gradient.x2, gradient.y2));
  for (const GradientStop& stop : gradient.stops) {
    // Positions outside 0 to 1 are moved to the nearer end. If two stops then coincide, the later
    // one replaces the earlier.
    brush.setColorAt(std::clamp(stop.position, 0.0, 1.0), RasterColour(*s, stop.colour));
  }
  s->painter->fillRect(Normalised(x, y, width, height), QBrush(brush));
}

void DrawImage(int image, int x, int y, int width, int height, int opacity) {
  if (DrawingSession* s = Raster()) s->PaintImage(image, x, y, width, height, opacity);
}

void DrawingFont(int slot) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  QFont font;
  if (!detail::SlotFont(slot, font)) return;
  // Only stored: the text calls hand the font to the painter each time, so applied stays valid.
  s->raster_font = font;
  s->has_raster_font = true;
}

int DrawText(int x, int y, std::string_view text, Colour front, Colour back) {
  DrawingSession* s = Raster();
  if (s == nullptr) return x;
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Measured against the target device, so widths on a printer page come out in its dots.
  const QFontMetrics metrics(s->raster_font, s->device);
  const int width = metrics.horizontalAdvance(q);
  if ((s->mode & kDrawTransparent) == 0) {
    s->painter->fillRect(QRect(x, y, width, metrics.height()), RasterColour(*s, back));
  }
  s->painter->setFont(s->raster_font);
  s->painter->setPen(RasterColour(*s, front));
  // The painter places text by its baseline: with y 10 and an ascent of 12 it sits at 22, which
  // puts the top of the line at y.
  s->painter->drawText(QPoint(x, y + metrics.ascent()), q);
  return x + width;
}

void DrawRotatedText(int x, int y, std::string_view text, double angle, Colour front) {
  DrawingSession* s = Raster();
  if (s == nullptr) return;
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(s->raster_font, s->device);
  // Save and restore bring back the raster transform, so applied still tells the truth afterwards.
  s->painter->save();
  s->painter->translate(x, y);
  // The painter turns clockwise for positive angles as y grows downward, hence the minus sign.
  s->painter->rotate(-angle);
  s->painter->setFont(s->raster_font);
  s->painter->setPen(RasterColour(*s, front));
  s->painter->drawText(QPoint(0, metrics.ascent()), q);
  s->painter->restore();
}

int TextWidth(std::string_view text) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  return QFontMetrics(s->raster_font, s->device)
      .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int TextHeight(std::string_view) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  return QFontMetrics(s->raster_font, s->device).height();
}

}  // namespace plat
