// Vector drawing: coordinates, paths, fills, strokes, clipping, text, images.
//
// The path is kept in device pixels, each segment mapped by the transform in
// force when it was added; painting maps it back through the transform in
// force then. So a path drawn under one transform stays where it was drawn,
// while a stroke's width follows the transform at the time of stroking.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/drawing_session.h"
#include "platform/font_store.h"

namespace plat {

using detail::CurrentDrawing;
using detail::DrawingSession;

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor VectorColour(Colour c) { return QColor(Red(c), Green(c), Blue(c), Alpha(c)); }

// Marks the painter as needing the vector settings again.
DrawingSession* Changing() {
  DrawingSession* s = CurrentDrawing();
  if (s != nullptr && (s->applied == DrawingSession::Applied::kVector ||
                       s->applied == DrawingSession::Applied::kText)) {
    s->applied = DrawingSession::Applied::kNone;
  }
  return s;
}

DrawingSession* Vector() {
  DrawingSession* s = CurrentDrawing();
  if (s != nullptr) s->UseVector();
  return s;
}

QPointF ToUser(const DrawingSession& s, QPointF device) {
  bool invertible = false;
  const QTransform inverse = s.vector.transform.inverted(&invertible);
  return invertible ? inverse.map(device) : device;
}

// The current path in the user units of now.
QPainterPath UserPath(const DrawingSession& s) {
  bool invertible = false;
  const QTransform inverse = s.vector.transform.inverted(&invertible);
  return invertible ? inverse.map(s.path) : QPainterPath();
}

QPointF PathCursor(const DrawingSession& s) { return ToUser(s, s.path.currentPosition()); }

// Adds a shape given in user units to the path.
void AddUserShape(DrawingSession& s, const QPainterPath& shape) {
  s.path.addPath(s.vector.transform.map(shape));
}

void EndPath(DrawingSession& s) {
  const QPointF cursor = s.path.currentPosition();
  // Emptied in place: a piece of text ends a path, and its memory serves
  // the next.
  s.path.clear();
  s.path.setFillRule(Qt::OddEvenFill);
  s.path.moveTo(cursor);
}

QGradientStops StopsOf(const LinearGradient& gradient) {
  QGradientStops stops;
  for (const GradientStop& stop : gradient.stops) {
    stops.append({std::clamp(stop.position, 0.0, 1.0), VectorColour(stop.colour)});
  }
  return stops;
}

}  // namespace

// ---- Coordinates ---------------------------------------------------------------

void ResetCoordinates() {
  if (DrawingSession* s = Changing()) s->vector.transform = QTransform();
}

void ScaleCoordinates(double sx, double sy) {
  if (DrawingSession* s = Changing()) s->vector.transform.scale(sx, sy);
}

void RotateCoordinates(double x, double y, double angle) {
  if (DrawingSession* s = Changing()) s->vector.transform.translate(x, y).rotate(angle).translate(-x, -y);
}

void TranslateCoordinates(double dx, double dy) {
  if (DrawingSession* s = Changing()) s->vector.transform.translate(dx, dy);
}

void UserToDevice(double x, double y, double& dx, double& dy) {
  DrawingSession* s = CurrentDrawing();
  const QPointF p = s ? s->vector.transform.map(QPointF(x, y)) : QPointF(x, y);
  dx = p.x();
  dy = p.y();
}

void DeviceToUser(double dx, double dy, double& x, double& y) {
  DrawingSession* s = CurrentDrawing();
  const QPointF p = s ? ToUser(*s, QPointF(dx, dy)) : QPointF(dx, dy);
  x = p.x();
  y = p.y();
}

void SaveVectorState() {
  if (DrawingSession* s = CurrentDrawing()) s->saved.push_back(s->vector);
}

void RestoreVectorState() {
  DrawingSession* s = Changing();
  if (s == nullptr || s->saved.empty()) return;
  s->vector = std::move(s->saved.back());
  s->saved.pop_back();
}

// ---- Paths ---------------------------------------------------------------------

void MovePathCursor(double x, double y) {
  if (DrawingSession* s = CurrentDrawing()) s->path.moveTo(s->vector.transform.map(QPointF(x, y)));
}

void AddPathLine(double x, double y) {
  if (DrawingSession* s = CurrentDrawing()) s->path.lineTo(s->vector.transform.map(QPointF(x, y)));
}

void AddPathBox(double x, double y, double width, double height) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  QPainterPath box;
  box.addRect(QRectF(x, y, width, height));
  AddUserShape(*s, box);
}

void AddPathEllipse(double cx, double cy, double rx, double ry) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  QPainterPath ellipse;
  ellipse.addEllipse(QPointF(cx, cy), rx, ry);
  AddUserShape(*s, ellipse);
}

void AddPathCircle(double cx, double cy, double radius) { AddPathEllipse(cx, cy, radius, radius); }

void AddPathCurve(double x1, double y1, double x2, double y2, double x3, double y3) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  const QTransform& t = s->vector.transform;
  s->path.cubicTo(t.map(QPointF(x1, y1)), t.map(QPointF(x2, y2)), t.map(QPointF(x3, y3)));
}

namespace {

// Reads SVG-like path text into a path in user units.
class SegmentParser {
 public:
  explicit SegmentParser(std::string_view text, QPointF start) : text_(text), point_(start), start_(start) {}

  bool Parse(QPainterPath& path) {
    char command = 0;
    while (SkipSeparators(), pos_ < text_.size()) {
      const char c = text_[pos_];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        command = c;
        ++pos_;
      } else if (command == 0) {
        return false;  // numbers before any command
      }
      if (!Apply(command, path)) return false;
      // After a move, further pairs of numbers are lines.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
      if (command == 'Z' || command == 'z') command = 0;
    }
    return true;
  }

 private:
  void SkipSeparators() {
    while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ',')) {
      ++pos_;
    }
  }

  bool Number(double& value) {
    SkipSeparators();
    if (pos_ >= text_.size()) return false;
    const std::string token(text_.substr(pos_, std::min<size_t>(64, text_.size() - pos_)));
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || !std::isfinite(value)) return false;
    pos_ += static_cast<size_t>(end - token.c_str());
    return true;
  }

  bool Point(bool relative, QPointF& p) {
    double x = 0, y = 0;
    if (!Number(x) || !Number(y)) return false;
    p = relative ? point_ + QPointF(x, y) : QPointF(x, y);
    return true;
  }

  bool Apply(char command, QPainterPath& path) {
    const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
    QPointF a, b, c;
    double v = 0;
    switch (std::toupper(static_cast<unsigned char>(command))) {
      case 'M':
        if (!Point(relative, a)) return false;
        path.moveTo(a);
        point_ = start_ = a;
        return true;
      case 'L':
        if (!Point(relative, a)) return false;
        path.lineTo(a);
        point_ = a;
        return true;
      case 'H':
        if (!Number(v)) return false;
        point_ = QPointF(relative ? point_.x() + v : v, point_.y());
        path.lineTo(point_);
        return true;
      case 'V':
        if (!Number(v)) return false;
        point_ = QPointF(point_.x(), relative ? point_.y() + v : v);
        path.lineTo(point_);
        return true;
      case 'C':
        if (!Point(relative, a) || !Point(relative, b) || !Point(relative, c)) return false;
        path.cubicTo(a, b, c);
        point_ = c;
        return true;
      case 'Q':
        if (!Point(relative, a) || !Point(relative, b)) return false;
        path.quadTo(a, b);
        point_ = b;
        return true;
      case 'Z':
        path.closeSubpath();
        point_ = start_;
        return true;
      default: return false;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  QPointF point_;
  QPointF start_;
};

}  // namespace

bool AddPathSegments(std::string_view segments) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return false;
  const QPointF cursor = PathCursor(*s);
  QPainterPath added;
  added.moveTo(cursor);
  if (!SegmentParser(segments, cursor).Parse(added)) return false;
  s->path.connectPath(s->vector.transform.map(added));
  return true;
}

void ClosePath() {
  if (DrawingSession* s = CurrentDrawing()) s->path.closeSubpath();
}

void ResetPath() {
  if (DrawingSession* s = CurrentDrawing()) EndPath(*s);
}

bool IsPathEmpty() {
  DrawingSession* s = CurrentDrawing();
  return s == nullptr || s->path.isEmpty();
}

double PathCursorX() {
  DrawingSession* s = CurrentDrawing();
  return s ? PathCursor(*s).x() : 0;
}

double PathCursorY() {
  DrawingSession* s = CurrentDrawing();
  return s ? PathCursor(*s).y() : 0;
}

// ---- Painting ------------------------------------------------------------------

void VectorSourceColour(Colour colour) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  const QColor wanted = VectorColour(colour);
  // Each piece of text sets its colour: the brush is kept while it holds it.
  if (s->vector.source.style() == Qt::SolidPattern && s->vector.source.color() == wanted &&
      s->vector.source.transform().isIdentity()) {
    return;
  }
  s->vector.source = QBrush(wanted);
}

void VectorSourceGradient(const LinearGradient& gradient) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  QLinearGradient brush(QPointF(gradient.x1, gradient.y1), QPointF(gradient.x2, gradient.y2));
  brush.setStops(StopsOf(gradient));
  s->vector.source = QBrush(brush);
}

void FillPath(bool preserve) {
  DrawingSession* s = Vector();
  if (s == nullptr) return;
  s->painter->fillPath(UserPath(*s), s->vector.source);
  if (!preserve) EndPath(*s);
}

void StrokePath(double width, const StrokeStyle& style, bool preserve) {
  DrawingSession* s = Vector();
  if (s == nullptr) return;
  QPen pen(s->vector.source, width > 0 ? width : 1);
  pen.setCapStyle(style.cap == LineCap::kRound    ? Qt::RoundCap
                  : style.cap == LineCap::kSquare ? Qt::SquareCap
                                                  : Qt::FlatCap);
  pen.setJoinStyle(style.join == LineJoin::kRound   ? Qt::RoundJoin
                   : style.join == LineJoin::kBevel ? Qt::BevelJoin
                                                    : Qt::MiterJoin);
  if (!style.dashes.empty()) {
    // Qt counts dash lengths in pen widths.
    QList<qreal> pattern;
    for (double d : style.dashes) pattern.append(std::max(d, 0.0) / pen.widthF());
    if (pattern.size() % 2 != 0) pattern.append(pattern.back());
    pen.setDashPattern(pattern);
  }
  s->painter->strokePath(UserPath(*s), pen);
  if (!preserve) EndPath(*s);
}

void FillVectorOutput() {
  DrawingSession* s = Vector();
  if (s == nullptr) return;
  bool invertible = false;
  const QTransform inverse = s->vector.transform.inverted(&invertible);
  if (!invertible) return;
  QPainterPath whole;
  whole.addPolygon(inverse.map(QPolygonF(QRectF(0, 0, s->device->width(), s->device->height()))));
  s->painter->fillPath(whole, s->vector.source);
}

void ClipPath(bool preserve) {
  DrawingSession* s = Changing();
  if (s == nullptr) return;
  s->vector.clip = s->vector.clipped ? s->vector.clip.intersected(s->path) : s->path;
  s->vector.clipped = true;
  if (!preserve) EndPath(*s);
}

void ResetClip() {
  DrawingSession* s = Changing();
  if (s == nullptr) return;
  s->vector.clipped = false;
  s->vector.clip = QPainterPath();
}

void LimitDrawingTo(const std::vector<PixelArea>& areas) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  QRegion region;
  for (const PixelArea& a : areas) {
    if (a.width > 0 && a.height > 0) region += QRect(a.x, a.y, a.width, a.height);
  }
  s->limited = !areas.empty();
  s->limit = region;
  s->applied = DrawingSession::Applied::kNone;  // the painter takes the limit at the next operation
}

// ---- Text ----------------------------------------------------------------------

namespace detail {

// The words measured and shaped in one font on one device resolution, on
// one thread: a report repeats its words, and a box is measured before it is
// drawn, so each word is measured once and shaped once however often it is
// laid out and drawn.
struct TextCache {
  struct Word {
    double advance = 0;  // at the reference size
    bool shaped = false;
    QList<QGlyphRun> runs;  // with the baseline at the font's ascent
  };
  // Words beyond this many start the cache afresh.
  static constexpr std::size_t kMaxWords = 8192;
  // Told apart from every other cache of the run (CurrentVectorTextFont).
  const std::uint64_t serial = NextSerial();
  static std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
  }
  // By the word's UTF-8 text, as it is asked for: a word found costs no
  // conversion.
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Word, WordHash, std::equal_to<>> words;
  // The font's line height and ascent at the reference size (negative until
  // first asked for).
  double height = -1;
  double ascent = -1;
};

}  // namespace detail

namespace {

using detail::TextCache;

// The em height at which vector text is laid out before it is scaled.
constexpr double kReferenceEm = 256;

// A slot's vector font as this thread last made it: the slot's font at the
// reference size for one resolution, and its cache, kept while the slot
// stays as it was (SlotFontChanges), so that choosing a font again costs a
// look-up rather than a new font and its key.
struct SlotVectorFont {
  std::uint64_t changes = 0;
  bool loaded = false;  // false: the slot was empty
  QFont font;
  std::shared_ptr<TextCache> cache;
};

// This thread's caches by font and resolution. Kept past the drawing that
// made them; at most kMaxFonts fonts, beyond which the table starts afresh
// (a drawing keeps the cache of its own font alive meanwhile).
struct TextCaches {
  static constexpr std::size_t kMaxFonts = 64;
  std::unordered_map<QString, std::shared_ptr<TextCache>> by_font;
  // By slot, device resolution and the drawing's dpi.
  std::map<std::tuple<int, int, double>, SlotVectorFont> by_slot;
  ~TextCaches() {
    // Glyphs hold font engines that must not outlive the application: at
    // the program's end the last thread's caches are left to the system.
    if (QCoreApplication::instance() == nullptr) {
      for (auto& entry : by_font) new std::shared_ptr<TextCache>(std::move(entry.second));
      for (auto& entry : by_slot) new SlotVectorFont(std::move(entry.second));
    }
  }
};

TextCaches& ThreadTextCaches() {
  thread_local TextCaches caches;
  return caches;
}

int DeviceDpi(const QPaintDevice* device) { return device ? device->logicalDpiY() : 96; }

std::shared_ptr<TextCache> CacheFor(const QFont& font, const QPaintDevice* device) {
  TextCaches& caches = ThreadTextCaches();
  const QString key = font.key() + QLatin1Char('@') + QString::number(DeviceDpi(device));
  auto it = caches.by_font.find(key);
  if (it != caches.by_font.end()) return it->second;
  if (caches.by_font.size() >= TextCaches::kMaxFonts) caches.by_font.clear();
  auto cache = std::make_shared<TextCache>();
  caches.by_font.emplace(key, cache);
  return cache;
}

// The vector font of a slot on this drawing; nullptr for an empty slot.
const SlotVectorFont* VectorFontOfSlot(int slot, const DrawingSession& s) {
  TextCaches& caches = ThreadTextCaches();
  const auto key = std::make_tuple(slot, DeviceDpi(s.device), s.dpi);
  auto it = caches.by_slot.find(key);
  if (it != caches.by_slot.end() && it->second.changes == detail::SlotFontChanges()) {
    return it->second.loaded ? &it->second : nullptr;
  }
  SlotVectorFont made;
  QFont font;
  made.loaded = detail::SlotFont(slot, font, made.changes);
  if (made.loaded) {
    made.font = detail::FontAtPixels(font, kReferenceEm, s.dpi, true);
    made.cache = CacheFor(made.font, s.device);
  }
  if (it == caches.by_slot.end()) {
    if (caches.by_slot.size() >= TextCaches::kMaxFonts) caches.by_slot.clear();
    it = caches.by_slot.emplace(key, SlotVectorFont()).first;
  }
  it->second = std::move(made);
  return it->second.loaded ? &it->second : nullptr;
}

struct ScaledFont {
  const QFont* font;
  double scale;
  TextCache* cache;
};

ScaledFont VectorFontOf(DrawingSession& s) {
  if (!s.vector.has_font) {
    s.vector.font = detail::FontAtPixels(QFont(), kReferenceEm, s.dpi, true);
    s.vector.font_scale = 12 / kReferenceEm;
    s.vector.has_font = true;
    s.vector.text_cache.reset();
  }
  if (!s.vector.text_cache) s.vector.text_cache = CacheFor(s.vector.font, s.device);
  return {&s.vector.font, s.vector.font_scale, s.vector.text_cache.get()};
}

// The font's own metrics, measured once.
void MeasureFont(const ScaledFont& f, const QPaintDevice* device) {
  if (f.cache->height >= 0) return;
  const QFontMetricsF metrics(*f.font, device);
  f.cache->height = metrics.height();
  f.cache->ascent = metrics.ascent();
}

TextCache::Word& CachedWord(const ScaledFont& f, const QPaintDevice* device, std::string_view text) {
  auto& words = f.cache->words;
  auto it = words.find(text);
  if (it != words.end()) return it->second;
  if (words.size() >= TextCache::kMaxWords) words.clear();
  TextCache::Word word;
  word.advance = QFontMetricsF(*f.font, device).horizontalAdvance(ToQString(text));
  return words.emplace(std::string(text), std::move(word)).first->second;
}

// The word's glyphs, shaped on first use; their baseline is put at the
// font's own ascent, where drawing a string would put it.
const QList<QGlyphRun>& ShapedRuns(const ScaledFont& f, QPaintDevice* device, std::string_view text,
                                   TextCache::Word& word) {
  if (word.shaped) return word.runs;
  QTextLayout layout(ToQString(text), *f.font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout.endLayout();
  if (line.isValid()) {
    word.runs = layout.glyphRuns();
    MeasureFont(f, device);
    const double shift = f.cache->ascent - line.ascent();
    if (shift != 0) {
      for (QGlyphRun& run : word.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p.ry() += shift;
        run.setPositions(positions);
      }
    }
  }
  word.shaped = true;
  return word.runs;
}

}  // namespace

void VectorFont(int slot, double size) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  const SlotVectorFont* slotFont = VectorFontOfSlot(slot, *s);
  if (slotFont == nullptr) return;
  if (!s->vector.has_font || s->vector.text_cache != slotFont->cache) {
    s->vector.font = slotFont->font;
    s->vector.text_cache = slotFont->cache;
  }
  s->vector.font_scale = std::max(size, 0.0) / kReferenceEm;
  s->vector.has_font = true;
}

double VectorTextWidth(std::string_view text) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  const ScaledFont f = VectorFontOf(*s);
  return CachedWord(f, s->device, text).advance * f.scale;
}

VectorTextFontId CurrentVectorTextFont() {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return {};
  // Asked for every piece measured: without copying the font.
  if (!s->vector.has_font || !s->vector.text_cache) VectorFontOf(*s);
  return {s->vector.text_cache->serial, s->vector.font_scale};
}

double VectorTextHeight(std::string_view) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  const ScaledFont f = VectorFontOf(*s);
  MeasureFont(f, s->device);
  return f.cache->height * f.scale;
}

void DrawVectorText(std::string_view text) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return;
  const ScaledFont f = VectorFontOf(*s);
  TextCache::Word& word = CachedWord(f, s->device, text);
  const QPointF at = PathCursor(*s);
  if (f.scale > 0) {
    // The transform stays scaled for the next word of the same size, so a
    // run of words sets it, and the pen, once, and their glyphs are painted
    // together.
    s->UseVectorText(f.scale);
    const QPointF origin(at.x() / f.scale, at.y() / f.scale);
    for (const QGlyphRun& run : ShapedRuns(f, s->device, text, word)) s->PaintGlyphs(origin, run);
  }
  MovePathCursor(at.x() + word.advance * f.scale, at.y());
}

namespace {

// Lays a paragraph out line by line, at the reference size, while the lines
// fit within height; returns the height used (at the size asked for) and
// sets the number of lines that fit.
double LayOutParagraph(QTextLayout& layout, const ScaledFont& f, std::string_view text, double width,
                       double height, TextAlign align, int& fitting) {
  fitting = 0;
  if (!(f.scale > 0)) return 0;
  QString q = ToQString(text);
  q.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  q.replace(QLatin1Char('\r'), QChar::LineSeparator);
  q.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(q);
  layout.setFont(*f.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setAlignment(align == TextAlign::kCenter  ? Qt::AlignHCenter
                      : align == TextAlign::kRight ? Qt::AlignRight
                                                   : Qt::AlignLeft);
  layout.setTextOption(option);
  const double line_width = std::max(width, 0.0) / f.scale;
  const double limit = height / f.scale;
  double y = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(line_width, 1.0));
    line.setPosition(QPointF(0, y));
    if (y + line.height() > limit + 1e-6) break;
    y += line.height();
    ++fitting;
  }
  layout.endLayout();
  return y * f.scale;
}

}  // namespace

double VectorParagraphHeight(std::string_view text, double width, double height) {
  DrawingSession* s = CurrentDrawing();
  if (s == nullptr) return 0;
  const ScaledFont f = VectorFontOf(*s);
  QTextLayout layout(QString(), *f.font, s->device);
  int fitting = 0;
  return LayOutParagraph(layout, f, text, width, height, TextAlign::kLeft, fitting);
}

void DrawVectorParagraph(std::string_view text, double width, double height, TextAlign align) {
  DrawingSession* s = Vector();
  if (s == nullptr) return;
  const ScaledFont f = VectorFontOf(*s);
  QTextLayout layout(QString(), *f.font, s->device);
  int fitting = 0;
  LayOutParagraph(layout, f, text, width, height, align, fitting);
  if (fitting == 0) return;
  const QPointF at = PathCursor(*s);
  s->painter->save();
  s->painter->translate(at);
  s->painter->scale(f.scale, f.scale);
  s->painter->setPen(QPen(s->vector.source, 0));
  for (int i = 0; i < fitting; ++i) layout.lineAt(i).draw(s->painter, QPointF(0, 0));
  s->painter->restore();
}

// ---- Images --------------------------------------------------------------------

void DrawVectorImage(int image, int opacity, double width, double height) {
  DrawingSession* s = Vector();
  if (s == nullptr) return;
  const QPointF at = PathCursor(*s);
  s->PaintImage(image, at.x(), at.y(), width, height, opacity);
}

}  // namespace plat
