#pragma once
// Internal to the window layer: the registry of numbered windows, gadgets,
// status bars and menus, and the helpers the parts of the layer share.
// Never included outside src/platform/.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"

class QButtonGroup;
class QComboBox;
class QMenu;
class QShortcut;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QProgressBar;

namespace plat::detail {

struct WindowRecord {
  QPointer<QWidget> widget;
  unsigned flags = 0;
  int data = 0;
  int owner = kNoOwner;
  std::map<int, QTimer*> timers;
  std::map<std::pair<int, int>, std::vector<QShortcut*>> shortcuts;  // (key, modifiers)
  std::function<void(int)> moveCallback;
  std::function<void(const SystemNotification&)> messageCallback;
  int statusBar = -1;
  int keyColour = kNoColour;  // transparent key colour of a layered window
  int minW = kLeaveUnchanged, minH = kLeaveUnchanged, maxW = kLeaveUnchanged, maxH = kLeaveUnchanged;
  QPointer<QWidget> focusWhileDisabled;  // the focus it had when it was disabled
  QPointer<QWidget> activeBefore;        // the window that was active when it was shown or activated
};

struct GadgetRecord {
  int number = -1;
  GadgetKind kind = GadgetKind::kNone;
  int window = -1;
  unsigned flags = 0;
  QPointer<QWidget> widget;
  std::int64_t data = 0;
  GadgetCallback callback;
  int image = -1;          // image gadget, image button face
  int pressedImage = -1;   // toggle image button
  int scrollMaximum = 0;   // scroll bar: as given (positions end at max - page + 1)
  int scrollPage = 1;
  std::string dateMask;
  int splitFirst = -1, splitSecond = -1, firstMinimum = 0, secondMinimum = 0;
  std::vector<QTreeWidgetItem*> treeOrder;  // tree: items in expanded order
  int dragType = 0;        // private drag source type
  int dropPrivateType = 0; // private drop target type
  bool dropFiles = false;
  int cursor = 0;
};

struct StatusField {
  int width = -1;
  QLabel* label = nullptr;
  QProgressBar* progress = nullptr;
  int image = -1;
};

struct StatusBarRecord {
  int window = -1;
  QPointer<QWidget> widget;
  std::vector<StatusField> fields;
};

struct MenuRecord {
  QMenu* menu = nullptr;  // owned by the record
  int window = -1;        // shown over this window last
};

// Every numbered object of the layer. One instance; GUI thread only.
struct UiRegistry {
  std::map<int, WindowRecord> windows;
  std::map<int, GadgetRecord> gadgets;
  std::map<int, StatusBarRecord> statusBars;
  std::map<int, MenuRecord> menus;
  GadgetList current;
  std::vector<GadgetList> listStack;
  std::vector<QMenu*> menuBuild;  // current menu, then opened sub-menus
  int defaultFontSlot = -1;
  int lastCreatedGadget = -1;     // for option groups
  QPointer<QButtonGroup> lastOptionGroup;
  int nextFreeWindow = kFirstFreeNumber;
  int nextFreeGadget = kFirstFreeNumber;
  int nextFreeStatusBar = kFirstFreeNumber;
  int nextFreeMenu = kFirstFreeNumber;
};
UiRegistry& Ui();

// Resolves kAnyNumber to the next number not in `records` (counting on from
// `next`); other negative numbers are refused (-1).
template <typename Map>
int ClaimNumber(int number, const Map& records, int& next) {
  if (number == kAnyNumber) {
    while (records.count(next)) ++next;
    return next++;
  }
  return number < 0 ? -1 : number;
}

// A value read from a widget, 0 when there is none.
template <typename Read>
int Measure(QWidget* widget, Read read) {
  return widget != nullptr ? read(widget) : 0;
}

// Lookups: nullptr when the number is unknown or its widget is gone.
WindowRecord* FindWindow(int window);
GadgetRecord* FindGadget(int gadget);
QWidget* WindowWidgetOf(int window);
QWidget* GadgetWidgetOf(int gadget);
// The gadget a widget (or one of its inner widgets) belongs to, or -1.
int GadgetOfWidget(const QObject* object);
// The widget that holds the gadgets of a gadget list (nullptr when none).
QWidget* ListWidget(const GadgetList& list);
// The width the widest cell of a list's column asks (its text, icon and
// margins as the list draws them); 0 for a list without rows.
int WidestCellOfColumn(const QTreeWidget* tree, int column);
// The width a combo box's opened list needs to show the item whole: its
// icon and text as the list draws them, the list's frame and, with more
// items than it shows at once, its scroll bar.
int ComboListWidthFor(const QComboBox* combo, int item);

// Event queue.
void PushEvent(const Event& event);
// Raises a gadget event: fills in the window, runs the bound callback, queues it.
void RaiseGadgetEvent(int gadget, GadgetEventType type, Event event = {});
void RaiseWindowEvent(int window, EventKind kind);
// Widgets of freed windows and gadgets are deleted at the next read of the
// queue, never while one of their own signals may still be running.
void DisposeWidget(QWidget* widget);
// True for a widget that was disposed (or lies in one): it raises no events.
inline bool Disposed(const QObject* object) {
  for (; object != nullptr; object = object->parent())
    if (object->property("platDisposed").toBool()) return true;
  return false;
}
// Drops queued events of a window or gadget that is being freed.
// Nothing typed yet, as at the program's start (the test driver's fresh start).
void ForgetTypingTime();
void ForgetQueuedEvents(int window, int gadget);
// Before a canvas is freed: its clicks held or queued keep the point of the
// window they were made at (Event::atWindowPoint).
void PlaceHeldClicks(int gadget);
// Counts again the keys among the held events (after some were dropped).
void RecountHeldKeys();
// A window disabled while a press held for one of its canvases waits for its
// release: the release can no longer reach it, and the press would be taken
// later for a drag that never ends. The release (and its click) is held
// after it, where the pointer was last held.
void EndHeldPresses(int window);
// A click on `gadget` (a canvas that takes the keyboard, a list) held while
// a field or list has the keyboard: the gadget takes it now, so that the keys
// typed after the click reach it (held) and not the field.
void TakeKeyboardFromField(int gadget);

// Windows with a transparent key colour take their shape again from what
// they show (after a canvas in them was drawn on, or a resize).
void RefreshWindowShape(int window);

// Status bars lay themselves out along the window's bottom edge.
void LayoutStatusBar(int window);
// The window a status bar belongs to is being freed.
void ForgetStatusBarsOf(int window);

// The beeps sounded so far (frequency, length), for the test driver.
std::vector<std::pair<int, int>>& BeepRecord();
// Keys: Windows virtual-key numbers <-> Qt keys; modifier bits <-> Qt.
int VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(int key);
int ModifiersFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers QtModifiers(int modifiers);

// Text conversions.
inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
inline std::string U(const QString& text) { return text.toStdString(); }
// "\r\n" and "\r" to "\n".
QString NormaliseLineBreaks(QString text);

// Colours: 0x00BBGGRR <-> QColor.
QColor QColourOf(int colour);
int ColourOf(const QColor& colour);

// A 16x16 icon of image object `image` (a null icon when there is none).
QIcon SmallIconOf(int image);
// The whole image object as a pixmap (null when none).
QPixmap PixmapOf(int image);

// Dates in masks like "%dd/%mm/%yyyy": seconds since 1970 (UTC date), 0
// for an empty text, -1 when the text does not match.
std::int64_t ParseMaskedDate(std::string_view mask, std::string_view text);
std::string FormatMaskedDate(std::string_view mask, std::int64_t date);

// Image buttons: shows the face or pressed image for the button's state.
void RefreshButtonFace(int gadget);

// Trees: items in pre-order (parents before children); rebuilt when empty.
const std::vector<QTreeWidgetItem*>& TreeOrder(GadgetRecord& g);
// Item `item` of a list icon (row) or tree (pre-order index), or nullptr.
QTreeWidgetItem* TreeItemOf(GadgetRecord& g, int item);

// Canvas gadgets.
QWidget* NewCanvasWidget(QWidget* parent, int gadget, unsigned flags);
void SetCanvasCursor(QWidget* canvas, int cursor);

// Drag and drop on a gadget's widget.
void InstallDropHandling(int gadget);
void InstallDragSource(int gadget);
inline constexpr const char* kPrivateMime = "application/x-veltrano-private";

// Runs `action` inside the first paint event of the window (or one of its
// gadgets) after this call.
void WatchFirstPaint(int window, std::function<void()> action);

// Whether a WaitEvent call is under way: the code holding the loop waits for
// something (an answer, a click) rather than being the program's idle loop.
bool InsideEventWait();

}  // namespace plat::detail
