/*
 * Builds each picture by painting an entry's layers, bottom first, on a transparent canvas. Render
 * asks RenderLayer for every layer at the size of its placement rectangle; theme icons and
 * drawings are loaded there, while a mask goes back into Render for the entry it names. Finished
 * pictures stay in done_, and rendering_ lists the paths under way, so a loop of masks ends in an
 * error. Failure travels up as a null image with a text in error. WritePicture and ContactSheet
 * take the finished images.
 */
#include "icon_render.h"

#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace mkicons {
namespace {

// The part of a size x size (or w x h) canvas that a layer fills.
QRect PlacementRect(Placement placement, QSize size, double scale) {
  const int w = size.width();
  const int h = size.height();
  QRectF r(0, 0, w, h);
  // On a 48 x 48 canvas, f = 0.7 gives 33.6 pixels at an offset of 7.2, which rounds to a 34 pixel
  // square at (7, 7).
  auto centred = [&](double f) {
    return QRectF((w - w * f) / 2.0, (h - h * f) / 2.0, w * f, h * f);
  };
  const double corner = 0.55;
  switch (placement) {
    case Placement::kFull: break;
    case Placement::kCentre: r = centred(0.7); break;
    case Placement::kInset: r = centred(0.84); break;
    case Placement::kTopLeft: r = QRectF(0, 0, w * corner, h * corner); break;
    case Placement::kTopRight: r = QRectF(w - w * corner, 0, w * corner, h * corner); break;
    case Placement::kBottomLeft: r = QRectF(0, h - h * corner, w * corner, h * corner); break;
    // On 48 x 48 the corner is 26.4 pixels wide and starts at 21.6; rounding gives 26 pixels from
    // 22, which still ends at the edge.
    case Placement::kBottomRight:
      r = QRectF(w - w * corner, h - h * corner, w * corner, h * corner);
      break;
  }
  // Shrinks or grows about the centre: a full 48 pixel square at scale 0.6 becomes 28.8 pixels
  // starting at 9.6.
  if (scale != 1.0) {
    const QPointF c = r.center();
    r = QRectF(c.x() - r.width() * scale / 2, c.y() - r.height() * scale / 2,
               r.width() * scale, r.height() * scale);
  }
  // A side never drops below one pixel, so a tiny scale cannot lead to an empty image, which
  // Render would take for a failure.
  return QRect(qRound(r.x()), qRound(r.y()), qMax(1, qRound(r.width())),
               qMax(1, qRound(r.height())));
}

// The fill is needed because a new QImage holds undefined pixels.
QImage Blank(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The weights add up to 1000, so white stays 255 and a grey keeps its value; pure red gives 76.
int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Recolours in place: grey, fill, tint, opacity, in that order.
void Recolour(QImage& image, const Layer& layer) {
  if (!layer.grey && !layer.fill && !layer.tint && layer.opacity == 1.0) return;
  // The colours are set per pixel without regard to alpha, so the pixels must be in straight form;
  // in premultiplied form a half-clear pixel could not take the plain fill value.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      QRgb c = row[x];
      int r = qRed(c), g = qGreen(c), b = qBlue(c), a = qAlpha(c);
      if (layer.grey) r = g = b = Luma(c);
      // A fill replaces the result of grey. A tint after it sees one lightness everywhere, so the
      // two together give one flat colour.
      if (layer.fill) {
        r = (*layer.fill >> 16) & 0xFF;
        g = (*layer.fill >> 8) & 0xFF;
        b = *layer.fill & 0xFF;
      }
      if (layer.tint) {
        // Colourise: light stays light, shade stays dark, the middle takes the colour.
        const double l = Luma(qRgb(r, g, b)) / 255.0;
        auto mix = [l](int channel) {
          const double t = channel / 255.0;
          // Two straight lines meet at l = 0.5, where the result is the tint itself; black stays 0
          // and white stays 255. With a tint channel of 200, a lightness of 0.25 gives 2 * 0.25 *
          // 200 = 100.
          const double v = l < 0.5 ? 2 * l * t : 1 - 2 * (1 - l) * (1 - t);
          return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
        };
        r = mix((*layer.tint >> 16) & 0xFF);
        g = mix((*layer.tint >> 8) & 0xFF);
        b = mix(*layer.tint & 0xFF);
      }
      a = static_cast<int>(std::lround(a * layer.opacity));
      row[x] = qRgba(r, g, b, a);
    }
  }
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Only pointers to the entries are kept, so the vector must outlive the renderer and must not be
// changed meanwhile.
IconRenderer::IconRenderer(const std::vector<IconEntry>& entries, SourceFolders folders)
    : folders_(std::move(folders)) {
  for (const IconEntry& e : entries) {
    // A variant has the same name as its numbered entry; leaving it out makes a mask reference
    // always find the numbered one.
    if (!e.secondBrand) numbered_[e.name] = &e;
  }
}

QImage IconRenderer::Render(const IconEntry& entry, std::string& error) {
  const std::string key = OutputPath(entry);
  // The output path is the key because the name alone would mix up an entry and its variant. The
  // caller must pass an empty error, since any text left in it makes the check after painting
  // fail.
  if (const auto it = done_.find(key); it != done_.end()) return it->second;
  if (std::find(rendering_.begin(), rendering_.end(), key) != rendering_.end()) {
    error = entry.name + " depends on itself";
    return {};
  }
  rendering_.push_back(key);
  const QSize size(entry.width, entry.height);
  QImage canvas = Blank(size);
  {
    QPainter painter(&canvas);
    for (const Layer& layer : entry.layers) {
      QImage part = RenderLayer(layer, size, error);
      // Leaving the loop instead of returning lets pop_back run, so rendering_ stays balanced
      // after a failure.
      if (part.isNull()) break;
      const QRect rect = PlacementRect(layer.placement, size, layer.scale);
      painter.drawImage(rect.topLeft(), part);
    }
  }
  rendering_.pop_back();
  // Each level puts its name in front, so a fault inside a mask reads "a.ico: b.ico: ..." from the
  // outer entry to the inner one. A failed entry is not kept and is tried again when next asked
  // for.
  if (!error.empty()) {
    error = entry.name + ": " + error;
    return {};
  }
  done_[key] = canvas;
  return canvas;
}

QImage IconRenderer::RenderLayer(const Layer& layer, QSize size, std::string& error) {
  // Render computes this same rectangle but uses only its corner, so the part returned must have
  // exactly its size.
  const QRect rect = PlacementRect(layer.placement, size, layer.scale);
  QImage part;
  switch (layer.kind) {
    case LayerKind::kOxygen:
      part = LoadOxygen(layer.reference, std::max(rect.width(), rect.height()), error);
      break;
    case LayerKind::kTango:
      part = RenderSvg(folders_.tango + "/" + layer.reference + ".svg", rect.size(), error);
      break;
    case LayerKind::kDrawn:
      part = RenderSvg(folders_.drawn + "/" + layer.reference, rect.size(), error);
      break;
    case LayerKind::kMask:
      part = MakeMask(layer, rect.size(), error);
      break;
  }
  if (part.isNull()) return part;
  // Only an Oxygen picture can differ in size here, as the other kinds are made to measure. A 64 x
  // 64 icon for a 60 x 40 box becomes 40 x 40, drawn 10 pixels from the left.
  if (part.size() != rect.size()) {
    // Theme pictures are square; keep the proportions and centre them.
    QImage fitted = Blank(rect.size());
    const QImage scaled = part.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&fitted);
    p.drawImage((rect.width() - scaled.width()) / 2, (rect.height() - scaled.height()) / 2, scaled);
    p.end();
    part = fitted;
  }
  Recolour(part, layer);
  return part;
}

QImage IconRenderer::LoadOxygen(const std::string& reference, int side, std::string& error) {
  // The smallest ready size that is not smaller than wanted, else the largest.
  static const int kSizes[] = {16, 22, 32, 48, 64, 128, 256};
  QString best;
  for (int s : kSizes) {
    const QString path = QString::fromStdString(folders_.oxygen) +
                         QStringLiteral("/%1x%1/").arg(s) + QString::fromStdString(reference) +
                         QStringLiteral(".png");
    if (!QFile::exists(path)) continue;
    // Each existing size replaces the smaller one before it. For a side of 26 the search stops at
    // 32; if only 16 and 22 exist, 22 remains and is enlarged later.
    best = path;
    if (s >= side) break;
  }
  if (best.isEmpty()) {
    error = "no Oxygen icon " + reference + " in " + folders_.oxygen;
    return {};
  }
  QImage image(best);
  if (image.isNull()) {
    error = "cannot read " + best.toStdString();
    return {};
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage IconRenderer::RenderSvg(const std::string& path, QSize size, std::string& error) {
  QSvgRenderer renderer(QString::fromStdString(path));
  if (!renderer.isValid()) {
    error = "cannot read the drawing " + path;
    return {};
  }
  // Without this the renderer would stretch the drawing to fill a box of other proportions.
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage image = Blank(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  return image;
}

QImage IconRenderer::MakeMask(const Layer& layer, QSize size, std::string& error) {
  const auto it = numbered_.find(layer.reference);
  if (it == numbered_.end()) {
    error = "no entry " + layer.reference + " to cut out";
    return {};
  }
  // This may start a whole nested rendering; the numbered entry need not have been made before.
  QImage source = Render(*it->second, error);
  if (source.isNull()) return {};
  if (source.size() != size) {
    source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Every pixel within `grow` of a visible overlay pixel becomes opaque, so
  // the overlay gets a clear margin around it on the picture it is cut into.
  const int w = size.width();
  const int h = size.height();
  const int g = layer.grow;
  QImage mask = Blank(size);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < w; ++x) {
      bool hit = false;
      for (int dy = -g; dy <= g && !hit; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= h) continue;
        // Reading through constScanLine keeps source from detaching: it may share its pixels with
        // the copy in done_.
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(yy));
        for (int dx = -g; dx <= g; ++dx) {
          const int xx = x + dx;
          // The reach is a disc, not a square: with g = 2 the offset (2, 0) counts, since 4 <= 4,
          // but (2, 1) gives 5 and does not. With g = 0 only the pixel itself counts.
          if (xx < 0 || xx >= w || dx * dx + dy * dy > g * g) continue;
          if (qAlpha(in[xx]) > 0) {
            hit = true;
            break;
          }
        }
      }
      // The mask is black unless the layer's own fill or tint recolours it in RenderLayer
      // afterwards.
      if (hit) out[x] = qRgba(0, 0, 0, 255);
    }
  }
  return mask;
}

bool WritePicture(const QImage& image, const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (file.endsWith(QStringLiteral(".jpg"))) {
    // JPEG has no alpha channel, so the picture is first laid on an opaque ground.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    QImageWriter writer(file, "jpeg");
    writer.setQuality(90);
    return writer.write(flat);
  }
  QImageWriter writer(file, "png");
  writer.setCompression(100);  // Qt 6 counts 0 to 100, 100 the smallest file
  return writer.write(image.convertToFormat(QImage::Format_ARGB32));
}

QImage ContactSheet(const std::vector<IconEntry>& entries, const std::vector<QImage>& pictures,
                    int cell) {
  const int columns = 16;
  const int cellW = cell + 28;
  const int cellH = cell + 26;
  // Rounds up, so 17 entries take two rows. The two vectors run in parallel: pictures needs one
  // image for each entry, and a null one leaves its cell with the caption only.
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(9);
  p.setFont(font);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int x = static_cast<int>(i % columns) * cellW;
    const int y = static_cast<int>(i / columns) * cellH;
    const IconEntry& e = entries[i];
    const QImage& picture = pictures[i];
    if (e.secondBrand) p.fillRect(x + 1, y + 1, cellW - 2, cellH - 2, QColor(238, 232, 246));
    if (!picture.isNull()) {
      const QImage shown =
          picture.scaled(cell, cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      p.drawImage(x + (cellW - shown.width()) / 2, y + 3 + (cell - shown.height()) / 2, shown);
    }
    const QString number = e.secondBrand ? QStringLiteral("cv") : QString::number(e.number);
    QString name = QString::fromStdString(e.name);
    name.chop(name.size() - name.lastIndexOf('.'));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(x, y + cell + 4, cellW, 10), Qt::AlignHCenter, number);
    p.setPen(Qt::black);
    p.drawText(QRect(x, y + cell + 14, cellW, 11), Qt::AlignHCenter,
               p.fontMetrics().elidedText(name, Qt::ElideRight, cellW - 2));
  }
  p.end();
  return sheet;
}

}  // namespace mkicons
