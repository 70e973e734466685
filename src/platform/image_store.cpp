// The numbered image objects: creation, copies, sizes and pixels.
#include "platform/image_store.h"

#include <QPainter>
#include <QTransform>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <iterator>
#include <vector>

#include "platform/drawing_session.h"
#include "platform/image.h"
#include "platform/qt_bridge.h"

namespace plat {
namespace detail {
namespace {

// Every image object of the program, by number.
struct ImageTable {
  std::shared_mutex mutex;
  std::unordered_map<int, ImageRef> images;
  int next_free = kFirstFreeImage;
  // Encoded pictures not decoded yet, by number, and the numbers being
  // decoded (outside the lock, so that several decode at once). Taken before
  // `mutex`, never while holding it.
  std::mutex pending_mutex;
  std::condition_variable decoded;
  std::unordered_map<int, std::pair<std::string, unsigned>> pending;
  std::unordered_set<int> decoding;
  // Pending and being decoded.
  std::atomic<std::size_t> pending_count{0};

  void CountPending() { pending_count.store(pending.size() + decoding.size()); }
};

// The number this thread is decoding: its own store of the picture does not
// wait for the decoding to end.
thread_local int tDecodingHere = kNoImage;

ImageTable& Table() {
  static ImageTable table;
  return table;
}

// Images are drawn on at the desktop's nominal 96 dots per inch, so that a
// font's point size gives the same pixels on every picture.
constexpr int kDotsPerMeter96Dpi = 3780;

// The pixels of big pictures freed lately, kept for the next picture of the
// same size: a run of output makes and frees pictures of a few sizes by the
// hundred (each box of every student), and taking fresh memory for each one
// from the system costs more than drawing on it. Bounded in bytes; the
// pictures kept longest go first.
class FreedPixels {
 public:
  static constexpr qsizetype kSmallest = 64 * 1024;
  static constexpr qsizetype kMostBytes = 48 * 1024 * 1024;

  void Keep(QImage picture) {
    const qsizetype bytes = picture.sizeInBytes();
    if (bytes < kSmallest || bytes > kMostBytes || !picture.isDetached()) return;
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(picture));
    bytes_ += bytes;
    while (bytes_ > kMostBytes) {
      bytes_ -= kept_.front().sizeInBytes();
      kept_.erase(kept_.begin());
    }
  }

  // A kept picture of this size and format (its pixels as they were left),
  // or a null one.
  QImage Take(int width, int height, QImage::Format format) {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      if (it->width() != width || it->height() != height || it->format() != format) continue;
      QImage picture = std::move(*it);
      kept_.erase(std::next(it).base());
      bytes_ -= picture.sizeInBytes();
      return picture;
    }
    return QImage();
  }

 private:
  std::mutex mutex_;
  std::vector<QImage> kept_;
  qsizetype bytes_ = 0;
};

// Never destroyed: a picture may be freed by another object's destructor at
// the program's end, after the statics made later than it are gone.
FreedPixels& Freed() {
  static FreedPixels* const freed = new FreedPixels;
  return *freed;
}

}  // namespace

QImage::Format FormatForDepth(int depth) {
  return depth == 32 ? QImage::Format_RGBA8888 : QImage::Format_RGB32;
}

bool SizeAllowed(long long width, long long height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

namespace {

ImageRef FindStoredImage(ImageTable& table, int image) {
  std::shared_lock lock(table.mutex);
  auto it = table.images.find(image);
  return it == table.images.end() ? nullptr : it->second;
}

// Drops encoded bytes kept under a number that is being stored or freed; a
// decoding of that number under way on another thread is waited for, so that
// its picture does not come back after the caller's change.
void DropPending(ImageTable& table, int image) {
  if (table.pending_count.load() == 0) return;
  std::unique_lock lock(table.pending_mutex);
  if (image != tDecodingHere) {
    table.decoded.wait(lock, [&] { return table.decoding.count(image) == 0; });
  }
  if (table.pending.erase(image) != 0) table.CountPending();
}

}  // namespace

ImageRef FindImage(int image) {
  // What this thread's drawing holds back belongs in the pixels read.
  PaintQueuedText();
  auto& table = Table();
  if (ImageRef found = FindStoredImage(table, image)) return found;
  if (table.pending_count.load() == 0) return nullptr;
  std::unique_lock lock(table.pending_mutex);
  // Another thread may be decoding it, or have decoded it meanwhile.
  table.decoded.wait(lock, [&] { return table.decoding.count(image) == 0; });
  if (ImageRef found = FindStoredImage(table, image)) return found;
  auto it = table.pending.find(image);
  if (it == table.pending.end()) return nullptr;
  const auto [bytes, options] = std::move(it->second);
  table.pending.erase(it);
  table.decoding.insert(image);
  lock.unlock();
  // Pictures under other numbers are decoded and looked up meanwhile.
  tDecodingHere = image;
  DecodeDeferredImage(image, bytes, options);
  tDecodingHere = kNoImage;
  lock.lock();
  table.decoding.erase(image);
  table.CountPending();
  lock.unlock();
  table.decoded.notify_all();
  return FindStoredImage(table, image);
}

int StoreImage(int image, QImage picture, int depth) {
  if (picture.isNull() || !SizeAllowed(picture.width(), picture.height())) return kNoImage;
  if (image < 0 && image != kNewImage) return kNoImage;
  auto record = std::make_shared<ImageRecord>();
  record->depth = depth == 32 ? 32 : 24;
  const QImage::Format format = FormatForDepth(record->depth);
  if (picture.format() != format) picture = picture.convertToFormat(format);
  if (picture.isNull()) return kNoImage;
  // Own the pixels outright: a picture still shared with another QImage would
  // let a raw pixel write change both.
  if (!picture.isDetached()) picture = picture.copy();
  if (picture.isNull()) return kNoImage;
  picture.setDotsPerMeterX(kDotsPerMeter96Dpi);
  picture.setDotsPerMeterY(kDotsPerMeter96Dpi);
  record->image = std::move(picture);

  auto& table = Table();
  if (image != kNewImage) DropPending(table, image);
  std::unique_lock lock(table.mutex);
  if (image == kNewImage) {
    while (table.images.count(table.next_free) != 0) {
      table.next_free = table.next_free == INT32_MAX ? kFirstFreeImage : table.next_free + 1;
    }
    image = table.next_free;
    table.next_free = image == INT32_MAX ? kFirstFreeImage : image + 1;
  }
  table.images[image] = std::move(record);
  return image;
}

QImage* ImageObject(int image) {
  ImageRef record = FindImage(image);
  return record ? &record->image : nullptr;
}

}  // namespace detail

using detail::FindImage;
using detail::ImageRef;
using detail::StoreImage;

namespace {

// A picture of the size, from the freed ones when one fits.
QImage NewPicture(int width, int height, int depth) {
  if (depth != 24 && depth != 32) return QImage();
  if (!detail::SizeAllowed(width, height)) return QImage();
  const QImage::Format format = detail::FormatForDepth(depth);
  QImage picture = detail::Freed().Take(width, height, format);
  return picture.isNull() ? QImage(width, height, format) : picture;
}

}  // namespace

int CreateImage(int image, int width, int height, int depth, Colour background) {
  QImage picture = NewPicture(width, height, depth);
  if (picture.isNull()) return kNoImage;
  const Colour pixel = depth == 32 ? background : WithAlpha(background, 255);
  picture.fill(QColor(Red(pixel), Green(pixel), Blue(pixel), Alpha(pixel)));
  return StoreImage(image, std::move(picture), depth);
}

int CreateImageForPainting(int width, int height, int depth) {
  QImage picture = NewPicture(width, height, depth);
  if (picture.isNull()) return kNoImage;
  return StoreImage(kNewImage, std::move(picture), depth);
}

void FreeImage(int image) {
  auto& table = detail::Table();
  detail::DropPending(table, image);
  ImageRef freed;
  {
    std::unique_lock lock(table.mutex);
    const auto found = table.images.find(image);
    if (found == table.images.end()) return;
    freed = std::move(found->second);
    table.images.erase(found);
  }
  // Pixels nothing else holds serve the next picture of their size.
  if (freed.use_count() == 1 && !freed->drawing.load()) detail::Freed().Keep(std::move(freed->image));
}

void DeferImageDecoding(int image, std::string bytes, unsigned options) {
  if (image < 0 || image >= kFirstFreeImage) return;
  auto& table = detail::Table();
  FreeImage(image);
  std::lock_guard lock(table.pending_mutex);
  table.pending[image] = {std::move(bytes), options};
  table.CountPending();
}

bool IsImage(int image) { return FindImage(image) != nullptr; }

int CopyImage(int source, int target) {
  ImageRef record = FindImage(source);
  if (!record) return kNoImage;
  return StoreImage(target, record->image.copy(), record->depth);
}

int TurnImage(int source, int target, int quarterTurns, bool mirror) {
  ImageRef record = FindImage(source);
  if (!record) return kNoImage;
  // A plain share of the pixels until something new is made of them (the
  // store copies a picture that is still shared).
  QImage turned = mirror ? record->image.mirrored(true, false) : record->image;
  const int quarters = ((quarterTurns % 4) + 4) % 4;
  // Quarter turns take Qt's exact pixel rotation, no resampling.
  if (quarters != 0) turned = turned.transformed(QTransform().rotate(90.0 * quarters));
  return StoreImage(target, std::move(turned), record->depth);
}

bool ResizeImage(int image, int width, int height, ResizeMode mode) {
  if (!detail::SizeAllowed(width, height)) return false;
  ImageRef record = FindImage(image);
  if (!record || record->drawing) return false;
  if (record->image.width() == width && record->image.height() == height) return true;
  QImage scaled = record->image.scaled(
      width, height, Qt::IgnoreAspectRatio,
      mode == ResizeMode::kSmooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  scaled = scaled.convertToFormat(detail::FormatForDepth(record->depth));
  if (scaled.isNull()) return false;
  scaled.setDotsPerMeterX(record->image.dotsPerMeterX());
  scaled.setDotsPerMeterY(record->image.dotsPerMeterY());
  // In place: the record and its QImage stay the same objects.
  record->image = std::move(scaled);
  return true;
}

namespace {

int GrabFrom(const QImage& source, int depth, int target, int x, int y, int width, int height) {
  if (!detail::SizeAllowed(width, height)) return kNoImage;
  QImage part(width, height, detail::FormatForDepth(depth));
  if (part.isNull()) return kNoImage;
  part.fill(depth == 32 ? QColor(0, 0, 0, 0) : QColor(0, 0, 0));
  {
    QPainter painter(&part);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), source, QRect(x, y, width, height));
  }
  return StoreImage(target, std::move(part), depth);
}

}  // namespace

int GrabImage(int source, int target, int x, int y, int width, int height) {
  ImageRef record = FindImage(source);
  if (!record) return kNoImage;
  return GrabFrom(record->image, record->depth, target, x, y, width, height);
}

int GrabCanvasImage(int gadget, int target, int x, int y, int width, int height) {
  detail::PaintQueuedText();
  QImage* backing = detail::CanvasBackingImage(gadget);
  if (backing == nullptr || backing->isNull()) return kNoImage;
  return GrabFrom(*backing, 24, target, x, y, width, height);
}

int ImageWidth(int image) {
  ImageRef record = FindImage(image);
  return record ? record->image.width() : 0;
}

int ImageHeight(int image) {
  ImageRef record = FindImage(image);
  return record ? record->image.height() : 0;
}

int ImageDepth(int image) {
  ImageRef record = FindImage(image);
  return record ? record->depth : 0;
}

Colour ImagePixel(int image, int x, int y) {
  ImageRef record = FindImage(image);
  if (!record) return 0;
  const QImage& picture = record->image;
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return 0;
  std::uint32_t pixel;
  std::memcpy(&pixel, picture.constScanLine(y) + 4 * x, 4);
  return detail::ColourOfPixel(picture, pixel);
}

void SetImagePixel(int image, int x, int y, Colour colour) {
  ImageRef record = FindImage(image);
  if (!record) return;
  QImage& picture = record->image;
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
  if (record->depth == 24) colour = WithAlpha(colour, 255);
  const std::uint32_t pixel = detail::PixelOfColour(picture, colour);
  std::memcpy(picture.scanLine(y) + 4 * x, &pixel, 4);
}

PixelBuffer ImagePixels(int image) {
  ImageRef record = FindImage(image);
  if (!record) return {};
  QImage& picture = record->image;
  return {picture.bits(), picture.width(), picture.height(),
          static_cast<int>(picture.bytesPerLine()), record->depth};
}

std::vector<std::uint8_t> ReadImagePixels(int image) {
  ImageRef record = FindImage(image);
  if (!record) return {};
  const QImage& picture = record->image;
  const size_t row = static_cast<size_t>(picture.width()) * 4;
  std::vector<std::uint8_t> out(row * picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    std::uint8_t* to = out.data() + row * y;
    for (int x = 0; x < picture.width(); ++x) {
      const std::uint32_t pixel = detail::ColourOfPixel(picture, from[x]);
      std::memcpy(to + 4 * x, &pixel, 4);
    }
  }
  return out;
}

bool WriteImagePixels(int image, const std::vector<std::uint8_t>& rgba) {
  ImageRef record = FindImage(image);
  if (!record) return false;
  QImage& picture = record->image;
  const size_t row = static_cast<size_t>(picture.width()) * 4;
  if (rgba.size() != row * picture.height()) return false;
  const std::uint32_t opaque = record->depth == 24 ? 0xFF000000u : 0;
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    const std::uint8_t* from = rgba.data() + row * y;
    for (int x = 0; x < picture.width(); ++x) {
      std::uint32_t colour;
      std::memcpy(&colour, from + 4 * x, 4);
      line[x] = detail::PixelOfColour(picture, colour) | opaque;
    }
  }
  return true;
}

}  // namespace plat
