#pragma once
// Numbered gadgets (controls) inside windows.
//
// Gadget numbers are unique across the program: fixed ones from each
// subsystem's ids.h, or kAnyNumber for a free one (the creating call returns
// it). Creating a number that exists frees the old gadget first.
//
// Gadgets are created into the current gadget list: the window opened last,
// or a container opened with OpenGadgetList. Positions are relative to it.
//
// Setting text, state, items or attributes from code raises no event.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

namespace plat {

enum class GadgetKind {
  kNone,  // no such gadget
  kButton,
  kButtonImage,
  kText,
  kString,
  kEditor,
  kComboBox,
  kCheckBox,
  kOption,
  kSpin,
  kTrackBar,
  kScrollBar,
  kProgressBar,
  kScrollArea,
  kContainer,
  kFrame,
  kSplitter,
  kPanel,
  kCanvas,
  kImage,
  kListView,
  kListIcon,
  kTree,
  kDate,
};

// Creation flags; each applies to the kinds named beside it.
struct GadgetFlag {
  static constexpr unsigned kToggle = 1u << 0;              // button, image button
  static constexpr unsigned kRight = 1u << 1;               // text, string: right-aligned
  static constexpr unsigned kCentre = 1u << 2;              // text: centred
  static constexpr unsigned kBorder = 1u << 3;              // text, container: flat border
  static constexpr unsigned kPassword = 1u << 4;            // string
  static constexpr unsigned kNumeric = 1u << 5;             // string: digits only
  static constexpr unsigned kReadOnly = 1u << 6;            // string, editor
  static constexpr unsigned kWordWrap = 1u << 7;            // editor
  static constexpr unsigned kEditable = 1u << 8;            // combo box
  static constexpr unsigned kVertical = 1u << 9;            // scroll bar, track bar; splitter: side by side
  static constexpr unsigned kTicks = 1u << 10;              // track bar
  static constexpr unsigned kFirstFixed = 1u << 11;         // splitter: first part keeps its size
  static constexpr unsigned kSecondFixed = 1u << 12;        // splitter: second part keeps its size
  static constexpr unsigned kKeyboard = 1u << 13;           // canvas: takes the keyboard focus
  static constexpr unsigned kContainer = 1u << 14;          // canvas: holds gadgets
  static constexpr unsigned kKeepMouse = 1u << 15;          // canvas: keeps the mouse while a button is held
  static constexpr unsigned kNoHeader = 1u << 16;           // list icon
  static constexpr unsigned kFullRowSelect = 1u << 17;      // list icon
  static constexpr unsigned kMultiSelect = 1u << 18;        // list view, list icon
  static constexpr unsigned kAlwaysShowSelection = 1u << 19;// list icon, tree
  static constexpr unsigned kHeaderDragDrop = 1u << 20;     // list icon: columns can be reordered
  static constexpr unsigned kCheckBoxes = 1u << 21;         // list icon, tree
  static constexpr unsigned kGridLines = 1u << 22;          // list icon
  static constexpr unsigned kLines = 1u << 23;              // tree: lines between items
  static constexpr unsigned kExpandButtons = 1u << 24;      // tree
  static constexpr unsigned kFlat = 1u << 25;               // container, scroll area: thin border
  static constexpr unsigned kCentred = 1u << 26;            // scroll area: inner area centred
  static constexpr unsigned kStatic = 1u << 27;             // date: no calendar drop-down (ours has none)
  static constexpr unsigned kNoKeyboard = 1u << 28;         // scroll area: a click on it leaves the keyboard where it is
};

// Creation. Each returns the gadget number, or -1 when there is no current
// gadget list. Text arguments are UTF-8; "\r" or "\n" in a button caption
// breaks the line.
int ButtonGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);
// Face image and, for toggles, the pressed image (image numbers; -1 none).
int ButtonImageGadget(int gadget, int x, int y, int w, int h, int image, unsigned flags = 0,
                      int pressedImage = -1);
int TextGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);
int StringGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);
int EditorGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
int ComboBoxGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
int CheckBoxGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);
// Consecutive option gadgets of one gadget list form one radio group.
int OptionGadget(int gadget, int x, int y, int w, int h, std::string_view text);
int SpinGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, unsigned flags = 0);
int TrackBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, unsigned flags = 0);
// Positions run from minimum to maximum - pageLength + 1.
int ScrollBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, int pageLength,
                    unsigned flags = 0);
int ProgressBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum);
int ScrollAreaGadget(int gadget, int x, int y, int w, int h, int innerWidth, int innerHeight,
                     int scrollStep = 10, unsigned flags = 0);
int ContainerGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
// A captioned frame drawn around gadgets created beside it (not a list).
int FrameGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);
// Holds two existing gadgets, moved into it.
int SplitterGadget(int gadget, int x, int y, int w, int h, int first, int second, unsigned flags = 0);
int PanelGadget(int gadget, int x, int y, int w, int h);
int CanvasGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
int ImageGadget(int gadget, int x, int y, int w, int h, int image, unsigned flags = 0);
int ListViewGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
// First column's title and width; AddGadgetColumn adds more.
int ListIconGadget(int gadget, int x, int y, int w, int h, std::string_view firstTitle, int firstWidth,
                   unsigned flags = 0);
int TreeGadget(int gadget, int x, int y, int w, int h, unsigned flags = 0);
// A date field shown with `mask` ("%dd/%mm/%yyyy"); it may stay empty.
int DateGadget(int gadget, int x, int y, int w, int h, std::string_view mask, unsigned flags = 0);

// The current gadget list: where new gadgets go.
struct GadgetList {
  int window = -1;
  int gadget = -1;  // -1: the window itself
  int tab = -1;     // panel tab
};
GadgetList CurrentGadgetList();
// Makes `window` the current gadget list; returns the previous one.
GadgetList UseGadgetList(int window);
void UseGadgetList(const GadgetList& list);
// Puts new gadgets into a container, scroll area, canvas with kContainer, or
// panel tab (tab index for panels) until CloseGadgetList. Returns false when
// the gadget cannot hold gadgets.
bool OpenGadgetList(int gadget, int tab = -1);
void CloseGadgetList();
// How many gadget lists OpenGadgetList opened and CloseGadgetList has not
// closed yet.
std::size_t OpenGadgetListCount();
// Makes `list` current again and closes the gadget lists opened after
// OpenGadgetListCount() gave `opened`.
void RestoreGadgetList(const GadgetList& list, std::size_t opened);
// Restores the current gadget list when it goes out of scope, closing the
// lists opened meanwhile.
class GadgetListScope {
 public:
  GadgetListScope() : saved_(CurrentGadgetList()), opened_(OpenGadgetListCount()) {}
  ~GadgetListScope() { RestoreGadgetList(saved_, opened_); }
  GadgetListScope(const GadgetListScope&) = delete;
  GadgetListScope& operator=(const GadgetListScope&) = delete;

 private:
  GadgetList saved_;
  std::size_t opened_;
};

bool IsGadget(int gadget);
GadgetKind GadgetType(int gadget);
// The window a gadget lies in, or -1.
int GadgetWindow(int gadget);
// Frees the gadget and every gadget inside it.
void FreeGadget(int gadget);

void HideGadget(int gadget, bool hide);
bool IsGadgetHidden(int gadget);
void DisableGadget(int gadget, bool disable);
bool IsGadgetDisabled(int gadget);

// Position inside its gadget list; kLeaveUnchanged keeps a value.
void ResizeGadget(int gadget, int x, int y, int w, int h);
int GadgetX(int gadget);
int GadgetY(int gadget);
int GadgetWidth(int gadget);
int GadgetHeight(int gadget);
// The size the gadget needs for its content (button captions).
int GadgetRequiredWidth(int gadget);
int GadgetRequiredHeight(int gadget);
// Whether the gadget's text shows whole in its box at its font: a text
// gadget's words, broken only between words, within its width and height;
// a button's, check box's or option's caption on one line; a text field's
// lines without scrolling; a list's column headings each within its
// column, every column in view or within reach of the list's sideways
// scrolling, and the list within its window; the item a combo box shows,
// with its icon, beside the box's arrow. Gadgets without a text of their
// own (and no gadget) fit.
bool GadgetTextFits(int gadget);
// Whether every cell of a list icon's rows shows whole in its column (true
// for any other gadget).
bool GadgetCellsFit(int gadget);
// Whether every item of a combo box shows whole in its opened list (true
// for any other gadget).
bool GadgetItemsFit(int gadget);
// The labels, captions, combo boxes and lists (text gadgets, buttons, check
// boxes, options, combo boxes, lists with columns) of a window, not hidden, whose text
// does not show whole; ascending. Text fields, whose text is the user's to
// scroll through, are left out.
std::vector<int> GadgetsWithCutText(int window);
// Makes the gadget's font smaller, half a point at a time down to 6
// points, until its text shows whole; true when it does. A list's font is
// kept.
bool ShrinkGadgetTextToFit(int gadget);
// Position of the gadget's top-left corner on the screen.
int GadgetScreenX(int gadget);
int GadgetScreenY(int gadget);

// Text: caption, field text, editor text ("\n" line breaks), combo text,
// panel's current tab text, date text.
void SetGadgetText(int gadget, std::string_view text);
std::string GetGadgetText(int gadget);

// State: toggle/check/option 0 or 1; combo, list view, list icon, tree:
// current item (-1 none); panel: current tab; spin, track bar, scroll bar,
// progress bar: value; splitter: separator position; image gadget: image
// number; date: the date (seconds since 1970, 0 empty, -1 invalid).
void SetGadgetState(int gadget, int state);
int GetGadgetState(int gadget);

// One integer of data per gadget (0 when never set).
void SetGadgetData(int gadget, std::int64_t value);
std::int64_t GetGadgetData(int gadget);

enum class GadgetAttribute {
  kMinimum,            // spin, track bar, scroll bar, progress bar
  kMaximum,
  kPageLength,         // scroll bar
  kInnerWidth,         // scroll area
  kInnerHeight,
  kScrollStep,
  kScrollX,            // scroll area: scroll position
  kScrollY,
  kVisibleWidth,       // scroll area: size of the visible part (read)
  kVisibleHeight,
  kFirstMinimumSize,   // splitter
  kSecondMinimumSize,
  kFirstGadget,        // splitter: set at run time; the gadget put out is hidden
  kSecondGadget,
  kTabHeight,          // panel: height of the tab strip (read)
  kPressedImage,       // image button
  kFaceImage,
};
void SetGadgetAttribute(int gadget, GadgetAttribute attribute, int value);
int GetGadgetAttribute(int gadget, GadgetAttribute attribute);

// Keyboard focus. ActiveGadget gives the gadget with the focus in the active
// window (or in `window` when given), -1 for none.
void SetActiveGadget(int gadget);
int ActiveGadget(int window = -1);

void SetGadgetToolTip(int gadget, std::string_view text);
std::string GetGadgetToolTip(int gadget);

void SetGadgetColour(int gadget, ColourKind kind, int colour);
int GetGadgetColour(int gadget, ColourKind kind);

// Fonts by slot number (see the font slots). The default gadget font applies
// to gadgets created after the call; -1 returns to the system's font.
void SetGadgetFont(int gadget, int fontSlot);
void SetDefaultGadgetFont(int fontSlot);

// Image gadgets and image buttons show an image object (number); -1 clears.
void SetGadgetImage(int gadget, int image);

// Text fields: switches between plain and password style, keeping the text.
void SetGadgetPasswordStyle(int gadget, bool password);
void SetGadgetReadOnly(int gadget, bool readOnly);

// Dates: seconds since 1970-01-01 (date only, UTC); 0 = empty, -1 = invalid.
void SetGadgetDate(int gadget, std::int64_t date);
std::int64_t GetGadgetDate(int gadget);

enum class Cursor {
  kDefault,
  kCross,
  kIBeam,
  kHand,
  kBusy,
  kLeftRight,
  kUpDown,
  kLeftUpRightDown,  // diagonal top-left <-> bottom-right
  kLeftDownRightUp,  // diagonal bottom-left <-> top-right
  kMove,
  kInvisible,
};
void SetGadgetCursor(int gadget, Cursor cursor);

// Drag and drop. A drop target posts EventKind::kDrop for files dropped from
// the system (copy action) or for the program's own private drags of
// `privateType`. A drag source starts a private drag of `privateType` when
// the user drags one of its items (list view, list icon, tree) and posts a
// kDragStart gadget event first.
void EnableGadgetFileDrop(int gadget, bool enable = true);
void EnableGadgetPrivateDrop(int gadget, int privateType);
void EnableGadgetDragSource(int gadget, int privateType);

}  // namespace plat
