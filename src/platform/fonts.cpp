// Font by_slot, face resolution and the desktop's resolution.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/beside_thread.h"
#include "platform/font.h"
#include "platform/font_store.h"
#include "platform/qt_bridge.h"

namespace plat {
namespace {

struct FontRecord {
  QFont font;
  double points = 0;
  std::string face;
  std::string family;
  unsigned style = kFontPlain;
};

struct FontTable {
  std::shared_mutex mutex;
  std::unordered_map<int, FontRecord> by_slot;
  // Counts the changes of by_slot (loads and frees), so that a font taken
  // from a slot can be kept until the slot changes.
  std::atomic<std::uint64_t> changes{0};
};

FontTable& Fonts() {
  static FontTable table;
  return table;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Faces the school's documents name, with the installed free families that
// stand for them, best first. The Liberation, Carlito and Caladea families
// have the metrics of the faces they replace, so text lays out alike.
const std::map<std::string, std::vector<std::string>>& FaceEquivalents() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
      {"helvetica", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}},
      {"arial narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow"}},
      {"times new roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
      {"times", {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"}},
      {"courier new", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
      {"courier", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}},
      {"calibri", {"Carlito"}},
      {"cambria", {"Caladea"}},
      {"lucida sans typewriter", {"DejaVu Sans Mono", "Liberation Mono"}},
      {"lucida console", {"DejaVu Sans Mono", "Liberation Mono"}},
      {"consolas", {"DejaVu Sans Mono", "Liberation Mono"}},
      {"verdana", {"DejaVu Sans"}},
      {"tahoma", {"DejaVu Sans"}},
      {"segoe ui", {"DejaVu Sans", "Liberation Sans"}},
      {"georgia", {"DejaVu Serif", "Liberation Serif"}},
      // Handwriting faces for signatures; "script" asks for any such face.
      {"lucida handwriting", {"Z003", "URW Chancery L", "DejaVu Serif"}},
      {"brush script mt", {"Z003", "URW Chancery L", "DejaVu Serif"}},
      {"brush script mt italic", {"Z003", "URW Chancery L", "DejaVu Serif"}},
      {"script", {"Z003", "URW Chancery L", "DejaVu Serif"}},
  };
  return table;
}

// A family name without the foundry that Qt adds when two foundries offer
// the same family ("Z003 [urw]").
std::string WithoutFoundry(const QString& family) {
  const qsizetype bracket = family.indexOf(QLatin1String(" ["));
  return (bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family).toStdString();
}

// The system's font list read on a worker thread while the start-up goes
// on (QFontDatabase may be used from any thread). The font configuration
// it is read from (most of its time) loads on a worker of its own from the
// program's first step, while the toolkit starts.
struct FontListReading {
  std::mutex mutex;
  BesideThread worker;
  BesideThread configuration;
  // Set while the toolkit runs: the configuration's worker then reads the
  // list itself as soon as the configuration is loaded.
  std::atomic<bool> toolkitRunning{false};
  std::atomic<bool> listRead{false};
};

FontListReading& Reading() {
  static FontListReading reading;
  return reading;
}

// Installed families by lower-case name, made again when the list changes
// (shared: the start-up looks a dozen faces up one after another).
using FamilyNames = std::map<std::string, std::string>;
std::shared_ptr<const FamilyNames> InstalledByLowerName() {
  detail::WaitForFontList();
  static std::mutex mutex;
  static QStringList listed;
  static std::shared_ptr<const FamilyNames> names;
  const QStringList families = QFontDatabase::families();
  std::lock_guard lock(mutex);
  if (!names || families != listed) {
    auto made = std::make_shared<FamilyNames>();
    for (const QString& family : families) {
      const std::string name = WithoutFoundry(family);
      made->emplace(Lower(name), name);
    }
    names = std::move(made);
    listed = families;
  }
  return names;
}

}  // namespace

void PrepareFontList() {
  if (QCoreApplication::instance() == nullptr) return;
  FontListReading& reading = Reading();
  std::lock_guard lock(reading.mutex);
  if (reading.worker.Started()) return;
  reading.worker = BesideThread([configuration = reading.configuration.Done()] {
    if (configuration.valid()) configuration.wait();
    if (!Reading().listRead) (void)QFontDatabase::families();
  });
}

void StartFontConfiguration() {
  FontListReading& reading = Reading();
  std::lock_guard lock(reading.mutex);
  if (reading.configuration.Started()) return;
  try {
    // Loading it twice at once is safe: fontconfig keeps the first.
    auto load = [] {
      FcInit();
      FontListReading& loaded = Reading();
      if (!loaded.toolkitRunning) return;
      (void)QFontDatabase::families();
      loaded.listRead = true;
    };
    reading.configuration = BesideThread(load);
  } catch (const std::system_error&) {
    // No thread: the toolkit loads it when the font list is first read.
  }
}

namespace detail {

void SetToolkitRunning(bool running) {
  FontListReading& reading = Reading();
  reading.toolkitRunning = running;
  if (!running) reading.listRead = false;
}

void WaitForFontList() {
  FontListReading& reading = Reading();
  std::lock_guard lock(reading.mutex);
  reading.worker = {};
  if (reading.configuration.Started()) reading.configuration.Done().wait();
}

bool SlotFont(int slot, QFont& font) {
  std::uint64_t changes = 0;
  return SlotFont(slot, font, changes);
}

bool SlotFont(int slot, QFont& font, std::uint64_t& changes) {
  auto& table = Fonts();
  std::shared_lock lock(table.mutex);
  changes = table.changes.load(std::memory_order_acquire);
  auto it = table.by_slot.find(slot);
  if (it == table.by_slot.end()) return false;
  font = it->second.font;
  return true;
}

std::uint64_t SlotFontChanges() { return Fonts().changes.load(std::memory_order_acquire); }

QFont FontAtPixels(const QFont& font, double pixels, double dpi, bool unhinted) {
  QFont sized = font;
  sized.setPointSizeF(std::max(pixels, 0.01) * 72.0 / (dpi > 0 ? dpi : 96.0));
  if (unhinted) sized.setHintingPreference(QFont::PreferNoHinting);
  return sized;
}

QFont FontForSlot(int slot) {
  QFont font;
  if (SlotFont(slot, font)) return font;
  return QGuiApplication::instance() != nullptr ? QGuiApplication::font() : QFont();
}

}  // namespace detail

std::string FamilyForFace(const std::string& face) {
  const auto names = InstalledByLowerName();
  const FamilyNames& installed = *names;
  const std::string key = Lower(face);
  if (auto it = installed.find(key); it != installed.end()) return it->second;
  const auto& equivalents = FaceEquivalents();
  if (auto it = equivalents.find(key); it != equivalents.end()) {
    for (const std::string& family : it->second) {
      if (auto found = installed.find(Lower(family)); found != installed.end()) return found->second;
    }
  }
  return {};
}

bool FaceAvailable(const std::string& face) { return !FamilyForFace(face).empty(); }

FontLoadResult LoadFont(int slot, const std::string& face, double points, unsigned style) {
  FontLoadResult result;
  if (slot < 0 || face.empty() || !(points > 0) || points > 2000) return result;
  result.family = FamilyForFace(face);
  if (result.family.empty()) {
    result.substituted = true;
    result.family = FamilyForFace("Arial");
    if (result.family.empty()) {
      // Not even Arial's equivalent: whatever the system matches for the
      // face, when it has fonts at all.
      if (QFontDatabase::families().isEmpty()) return result;
      result.family = QFontInfo(QFont(QString::fromStdString(face))).family().toStdString();
    }
  }
  if (result.family.empty()) return result;

  FontRecord record;
  record.font = QFont(QString::fromStdString(result.family));
  record.font.setPointSizeF(points);
  record.font.setBold((style & kFontBold) != 0);
  record.font.setItalic((style & kFontItalic) != 0);
  record.font.setUnderline((style & kFontUnderline) != 0);
  record.font.setStrikeOut((style & kFontStrikeOut) != 0);
  record.font.setStyleStrategy((style & kFontHighQuality) != 0
                                   ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality)
                                   : QFont::PreferDefault);
  record.points = points;
  record.face = face;
  record.family = result.family;
  record.style = style;

  auto& table = Fonts();
  std::unique_lock lock(table.mutex);
  table.by_slot[slot] = std::move(record);
  table.changes.fetch_add(1, std::memory_order_release);
  result.loaded = true;
  return result;
}

void FreeFont(int slot) {
  auto& table = Fonts();
  std::unique_lock lock(table.mutex);
  if (table.by_slot.erase(slot) != 0) table.changes.fetch_add(1, std::memory_order_release);
}

bool IsFont(int slot) {
  auto& table = Fonts();
  std::shared_lock lock(table.mutex);
  return table.by_slot.count(slot) != 0;
}

namespace {

template <typename Field>
auto SlotField(int slot, Field field) -> decltype(field(FontRecord{})) {
  auto& table = Fonts();
  std::shared_lock lock(table.mutex);
  auto it = table.by_slot.find(slot);
  return it == table.by_slot.end() ? decltype(field(FontRecord{})){} : field(it->second);
}

}  // namespace

double FontPoints(int slot) {
  return SlotField(slot, [](const FontRecord& r) { return r.points; });
}

std::string FontFace(int slot) {
  return SlotField(slot, [](const FontRecord& r) { return r.face; });
}

std::string FontFamily(int slot) {
  return SlotField(slot, [](const FontRecord& r) { return r.family; });
}

unsigned FontStyleOf(int slot) {
  return SlotField(slot, [](const FontRecord& r) { return r.style; });
}

FontMetrics FontSlotMetrics(int slot, double pixel_size) {
  QFont font;
  if (!detail::SlotFont(slot, font)) return {};
  // Measured against a 96 dpi picture, where a pixel is a pixel.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  QFontMetricsF metrics(detail::FontAtPixels(font, pixel_size, 96, true), &device);
  FontMetrics m;
  m.ascent = metrics.ascent();
  m.descent = metrics.descent();
  m.height = metrics.height();
  m.line_spacing = metrics.lineSpacing();
  m.average_char_width = metrics.averageCharWidth();
  return m;
}

std::vector<std::string> InstalledFonts() {
  std::vector<std::string> families;
  for (const QString& family : QFontDatabase::families()) families.push_back(WithoutFoundry(family));
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

int DesktopDpi() {
  if (QGuiApplication::instance() == nullptr) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  const int dpi = qRound(screen->logicalDotsPerInchY());
  return dpi > 0 ? dpi : 96;
}

}  // namespace plat
