// The registry of numbered objects and the small conversions every part of
// the window layer uses.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QTabWidget>

#include <cstdio>
#include <ctime>

#include "platform/qt_bridge.h"
#include "platform/ui_internal.h"

namespace plat::detail {

// Maps the numbers callers hold to live Qt widgets, and converts images, colours, keys, modifiers
// and dates to and from the program's own form. Lookups share one registry, built on the first
// call to Ui(); FindWindow and FindGadget treat an entry whose widget is gone as absent, and the
// other lookups build on them, so a stale number gives null instead of a dangling pointer. The
// conversions keep no state and report failure in the value they return: a null pixmap or icon,
// key 0, date -1 or an empty string.
UiRegistry& Ui() {
  static UiRegistry registry;
  return registry;
}

WindowRecord* FindWindow(int window) {
  auto& windows = Ui().windows;
  auto it = windows.find(window);
  if (it == windows.end() || it->second.widget.isNull()) return nullptr;
  return &it->second;
}

GadgetRecord* FindGadget(int gadget) {
  auto& gadgets = Ui().gadgets;
  auto it = gadgets.find(gadget);
  if (it == gadgets.end() || it->second.widget.isNull()) return nullptr;
  return &it->second;
}

QWidget* WindowWidgetOf(int window) {
  WindowRecord* w = FindWindow(window);
  return w != nullptr ? w->widget.data() : nullptr;
}

QWidget* GadgetWidgetOf(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr ? g->widget.data() : nullptr;
}

// Walks up the parents, so a helper widget inside a gadget, such as a viewport, still yields the
// gadget's number. The property is read before the window test, so a top-level widget that carries
// it counts too; -1 when nothing up to the window has it.
int GadgetOfWidget(const QObject* object) {
  for (; object != nullptr; object = object->parent()) {
    QVariant v = object->property("platGadget");
    if (v.isValid()) return v.toInt();
    // A window can have a parent in another window; climbing past it would find a gadget that
    // doesn't contain this object.
    if (object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow()) break;
  }
  return -1;
}

// A negative gadget number means the window itself. A scroll area yields its inner widget and a
// panel the page of the given tab, not the outer frame. Null for a missing gadget, a tab out of
// range, or a canvas without the container flag.
QWidget* ListWidget(const GadgetList& list) {
  if (list.gadget < 0) return WindowWidgetOf(list.window);
  GadgetRecord* g = FindGadget(list.gadget);
  if (g == nullptr) return nullptr;
  switch (g->kind) {
    case GadgetKind::kContainer: return g->widget;
    case GadgetKind::kCanvas: return (g->flags & GadgetFlag::kContainer) ? g->widget.data() : nullptr;
    case GadgetKind::kScrollArea: return static_cast<QScrollArea*>(g->widget.data())->widget();
    case GadgetKind::kPanel: {
      auto* tabs = static_cast<QTabWidget*>(g->widget.data());
      return list.tab >= 0 && list.tab < tabs->count() ? tabs->widget(list.tab) : nullptr;
    }
    default: return nullptr;
  }
}

QString NormaliseLineBreaks(QString text) {
  // Pairs go first: were lone "\r" replaced before them, "a\r\nb" would end up as "a\n\nb" with an
  // extra empty line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QColor QColourOf(int colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// Alpha is dropped, so a half transparent red gives the same number as an opaque one.
int ColourOf(const QColor& colour) { return RgbColour(colour.red(), colour.green(), colour.blue()); }

QPixmap PixmapOf(int image) {
  if (image < 0) return {};
  QImage* img = ImageObject(image);
  if (img == nullptr || img->isNull()) return {};
  return QPixmap::fromImage(*img);
}

QIcon SmallIconOf(int image) {
  QPixmap pixmap = PixmapOf(image);
  if (pixmap.isNull()) return {};
  // The aspect ratio is not kept: a 32x16 image is squeezed to 16x16.
  if (pixmap.width() != 16 || pixmap.height() != 16)
    pixmap = pixmap.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return QIcon(pixmap);
}

// --- Keys ---------------------------------------------------------------

namespace {
struct KeyPair {
  int vk;
  int qt;
};
// Searched in both directions with the first match winning, so a value repeated in either column
// would make one direction lose a key.
constexpr KeyPair kKeys[] = {
    {Key::kBack, Qt::Key_Backspace}, {Key::kTab, Qt::Key_Tab},         {Key::kReturn, Qt::Key_Return},
    {Key::kShift, Qt::Key_Shift},    {Key::kControl, Qt::Key_Control}, {Key::kAlt, Qt::Key_Alt},
    {Key::kPause, Qt::Key_Pause},    {Key::kCapsLock, Qt::Key_CapsLock}, {Key::kEscape, Qt::Key_Escape},
    {Key::kSpace, Qt::Key_Space},    {Key::kPageUp, Qt::Key_PageUp},   {Key::kPageDown, Qt::Key_PageDown},
    {Key::kEnd, Qt::Key_End},        {Key::kHome, Qt::Key_Home},       {Key::kLeft, Qt::Key_Left},
    {Key::kUp, Qt::Key_Up},          {Key::kRight, Qt::Key_Right},     {Key::kDown, Qt::Key_Down},
    {Key::kInsert, Qt::Key_Insert},  {Key::kDelete, Qt::Key_Delete},   {Key::kAdd, Qt::Key_Plus},
    {Key::kSubtract, Qt::Key_Minus},
};
}  // namespace

int VirtualKeyFromQt(int qtKey) {
  // Qt has separate codes for the keypad's Enter and for Shift+Tab. Both fold into the plain key
  // here, so converting back gives Key_Return and Key_Tab.
  if (qtKey == Qt::Key_Enter) return Key::kReturn;
  if (qtKey == Qt::Key_Backtab) return Key::kTab;
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // Relies on both runs of function keys being consecutive: F5 is Key_F1 + 4 and becomes kF1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return Key::kF1 + (qtKey - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  if (key >= Key::kF1 && key <= Key::kF12) return Qt::Key_F1 + (key - Key::kF1);
  for (const KeyPair& k : kKeys)
    if (k.vk == key) return k.qt;
  return key;  // other printable characters are their own Qt keys
}

// Other Qt modifiers, such as the keypad and Meta flags, are dropped.
int ModifiersFromQt(Qt::KeyboardModifiers modifiers) {
  int m = 0;
  if (modifiers & Qt::ShiftModifier) m |= Modifier::kShift;
  if (modifiers & Qt::AltModifier) m |= Modifier::kAlt;
  if (modifiers & Qt::ControlModifier) m |= Modifier::kControl;
  return m;
}

Qt::KeyboardModifiers QtModifiers(int modifiers) {
  Qt::KeyboardModifiers m;
  if (modifiers & Modifier::kShift) m |= Qt::ShiftModifier;
  if (modifiers & Modifier::kAlt) m |= Qt::AltModifier;
  if (modifiers & Modifier::kControl) m |= Qt::ControlModifier;
  return m;
}

// --- Dates ----------------------------------------------------------------

namespace {
// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: -1 gives era -1, not 0, so
  // yoe stays within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February 11; 153 is the length of five months from March. 1 March
  // gives 0, 1 January 306 and 29 February 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make 400 years, and 719468 lie between 0000-03-01 and 1970-01-01. For 1970-01-01,
  // era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

// Gives seconds since 1970 without any time zone shift, 0 for blank text and -1 when the text
// doesn't fit the mask or names no real date. Fields the mask lacks keep their defaults, so
// "01:30" under "%hh:%ii" gives 5400.
std::int64_t ParseMaskedDate(std::string_view mask, std::string_view text) {
  if (text.find_first_not_of(" \t") == std::string_view::npos) return 0;
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  size_t t = 0;
  // Takes exactly `digits` digits, so "3/05" fails under "%dd/%mm". On failure neither the
  // position nor `out` changes.
  auto readNumber = [&](size_t digits, int& out) {
    if (t + digits > text.size()) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
      char c = text[t + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    t += digits;
    out = v;
    return true;
  };
  for (size_t m = 0; m < mask.size();) {
    std::string_view rest = mask.substr(m);
    bool ok = true;
    // The four-digit year must be tested before "%yy", which is also its prefix. Two-digit years
    // land in 2000 to 2099.
    if (rest.substr(0, 5) == "%yyyy") ok = readNumber(4, year), m += 5;
    else if (rest.substr(0, 3) == "%yy") ok = readNumber(2, year), year += 2000, m += 3;
    else if (rest.substr(0, 3) == "%mm") ok = readNumber(2, month), m += 3;
    else if (rest.substr(0, 3) == "%dd") ok = readNumber(2, day), m += 3;
    else if (rest.substr(0, 3) == "%hh") ok = readNumber(2, hour), m += 3;
    else if (rest.substr(0, 3) == "%ii") ok = readNumber(2, minute), m += 3;
    else if (rest.substr(0, 3) == "%ss") ok = readNumber(2, second), m += 3;
    else {
      // Anything that isn't a known field, a stray "%" included, must appear in the text as it
      // stands.
      ok = t < text.size() && text[t] == mask[m];
      ++t, ++m;
    }
    if (!ok) return -1;
  }
  // Text left over after the mask is used up is refused.
  if (t != text.size()) return -1;
  // The month is checked before DaysInMonth uses it. The time parts need no lower bound, since
  // readNumber accepts no sign.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return -1;
  std::int64_t value = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return value == 0 ? -1 : value;  // 0 means "empty"; the epoch itself is not a date we show
}

// Works in UTC as ParseMaskedDate does, and pads with zeros to the widths it reads. "%yy" loses
// the century: 1999 is written "99", which would be read back as 2099.
std::string FormatMaskedDate(std::string_view mask, std::int64_t date) {
  if (date <= 0) return {};
  std::time_t seconds = static_cast<std::time_t>(date);
  std::tm tm{};
  if (gmtime_r(&seconds, &tm) == nullptr) return {};  // past the calendar's last year
  std::string out;
  char buffer[12];  // any int, sign included
  for (size_t m = 0; m < mask.size();) {
    std::string_view rest = mask.substr(m);
    auto put = [&](int value, const char* format, size_t length) {
      std::snprintf(buffer, sizeof buffer, format, value);
      out += buffer;
      m += length;
    };
    if (rest.substr(0, 5) == "%yyyy") put(tm.tm_year + 1900, "%04d", 5);
    else if (rest.substr(0, 3) == "%yy") put((tm.tm_year + 1900) % 100, "%02d", 3);
    else if (rest.substr(0, 3) == "%mm") put(tm.tm_mon + 1, "%02d", 3);
    else if (rest.substr(0, 3) == "%dd") put(tm.tm_mday, "%02d", 3);
    else if (rest.substr(0, 3) == "%hh") put(tm.tm_hour, "%02d", 3);
    else if (rest.substr(0, 3) == "%ii") put(tm.tm_min, "%02d", 3);
    else if (rest.substr(0, 3) == "%ss") put(tm.tm_sec, "%02d", 3);
    else out += mask[m++];
  }
  return out;
}

}  // namespace plat::detail
