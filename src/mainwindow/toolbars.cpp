/*
 * Builds three lists of buttons and paints them on canvases, then turns mouse events on those
 * canvases into posted menu events, pop-up menus or messages. Painting comes before hit testing:
 * PaintToolbar stores the left and right edge of each button, and ToolbarButtonAt and the tip
 * positions read those edges. Each toolbar also remembers the size, hovered button and tip it last
 * showed, so that repeated mouse moves cost no redrawing. Scaled icon copies belong to the buttons
 * and are released through FreeCache. SetToolbarButton changes one button in place, using the
 * geometry and back colour left by the last paint.
 */
#include "mainwindow/toolbars.h"

#include <algorithm>
#include <utility>

#include "core/personal_settings.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace mainwindow {

namespace {

using namespace ids;

constexpr int kWhiteRgb = 0xFFFFFF;
constexpr plat::Colour kHighlight = plat::RGB(224, 224, 224);
constexpr plat::Colour kFrame = plat::RGB(64, 64, 64);

std::string TrimmedLower(std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); }

// The image object of icon n, or -1 when it is not loaded.
int IconObject(int image) {
  // Icon places start at 1, and Look.iconImage is tested before it is called, so without a loader
  // the toolbars draw no icons.
  if (image < 1 || !Look.iconImage) return -1;
  const int object = Look.iconImage(image);
  return object >= 0 && plat::IsImage(object) ? object : -1;
}

// Opaque RGB colour of a button's 0x00BBGGRR value.
plat::Colour Opaque(int rgb) { return plat::WithAlpha(static_cast<plat::Colour>(rgb), 255); }

// Splits a command into its two ranges: with kToolbarPostsMenu at 4096, 4096 + 25 gives menu event
// 25, while 25 alone gives -1 and is left to be a pop-up menu's number. The mask only works
// because the limit is a power of two.
int PostsMenu(int command) { return command >= kToolbarPostsMenu ? (command & (kToolbarPostsMenu - 1)) : -1; }

// The button has no destructor to release its copy, so this must run before a button is dropped.
// Zeroing the number makes a second call do nothing.
void FreeCache(ToolbarButton& b) {
  if (b.cacheImage != 0) plat::FreeImage(b.cacheImage);
  b.cacheImage = 0;
  b.cacheSource = 0;
}

// Keeps the button's icon scaled to size s.
void RefreshIconCache(ToolbarButton& b, int s) {
  // A copy is stale when it was made from another icon, at another size, or when its image no
  // longer exists.
  if (b.cacheImage != 0 && (b.cacheSource != b.image || b.cacheSize != s || !plat::IsImage(b.cacheImage)))
    FreeCache(b);
  // With no copy made, cacheImage stays 0 and DrawIcon skips the button; the next call tries
  // again.
  if (b.cacheImage != 0 || b.image == 0) return;
  const int source = IconObject(b.image);
  if (source < 0) return;
  // The scaling is done on a copy because the source icon is shared and would lose its own size.
  const int copy = plat::CopyImage(source, plat::kAnyNumber);
  if (copy == plat::kNoImage) return;
  b.cacheImage = copy;
  b.cacheSize = s;
  // cacheSource is set only after the resize worked, so a copy left at the wrong size is never
  // kept.
  if (plat::ResizeImage(copy, s, s)) {
    b.cacheSource = b.image;
  } else {
    FreeCache(b);
  }
}

// Turns the icon square grey, touching only pixels inside the canvas.
void GreySquare(int x0, int y0, int size, int minX) {
  // The loops are clamped to the output because the square of the last button may run past the
  // right edge. minX is the first column that may change: 1 keeps the frame line at the left, 0
  // allows the whole width.
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  for (int y = std::max(y0, 0); y < std::min(y0 + size, h); ++y) {
    for (int x = std::max(x0, minX); x < std::min(x0 + size, w); ++x) {
      const plat::Colour c = plat::Point(x, y);
      // The plain mean of the three parts: pure red (255, 0, 0) becomes 85 in each.
      const int g = (plat::Red(c) + plat::Green(c) + plat::Blue(c)) / 3;
      plat::Plot(x, y, plat::RGB(g, g, g));
    }
  }
}

// Needs RefreshIconCache first. Alpha blending lets the button's back colour show through the
// icon, so that back must already be painted; the default mode is restored for the drawing that
// follows.
void DrawIcon(const ToolbarButton& b) {
  if (b.cacheImage == 0) return;
  plat::SetDrawMode(plat::kDrawAlphaBlend);
  plat::DrawImage(b.cacheImage, b.iconX, b.iconY);
  plat::SetDrawMode(plat::kDrawDefault);
}

// The tip of a button: why it is greyed, when it says so (the message's
// text without its title, on one line).
std::string ButtonTip(const ToolbarButton& b) {
  // A reason counts only while the button is greyed; it may stay stored on a button that is active
  // again.
  if (b.greyed == 0 || b.greyedReason.empty()) return b.tooltip;
  // The escape character ends the title: "Title", escape, "First.", two carriage returns,
  // "Second." gives "First. Second." Without an escape the whole text is the body.
  const std::size_t title = b.greyedReason.find('\x1b');
  const std::string body = title == std::string::npos ? b.greyedReason : b.greyedReason.substr(title + 1);
  return core::ReplaceAll(body, "\r\r", " ");
}

void SetCanvasTooltip(Toolbar& bar, int hovered) {
  const std::string tip =
      hovered > 0 ? ShownText(ButtonTip(bar.buttons[static_cast<std::size_t>(hovered - 1)])) : std::string();
  // Mouse moves arrive in quick succession, so the gadget's tip is set only when its text differs
  // from the last one.
  if (tip == bar.lastTooltip) return;
  bar.lastTooltip = tip;
  plat::SetGadgetToolTip(bar.canvas, tip);
}

// The middle of the named button, relative to its canvas: edges 48 and 88 give 68. It relies on
// the edges of the last paint, and gives 0 for a name that is not found.
int TipX(const Toolbar& bar, std::string_view name) {
  const std::string key = TrimmedLower(name);
  for (const auto& b : bar.buttons)
    if (TrimmedLower(b.name) == key) return (b.left + b.right) / 2;
  return 0;
}

// Adds up the positions of nested gadgets, which turns a position inside the innermost one into
// one relative to the outermost one's parent. A negative position counts as 0.
int GadgetXSum(std::initializer_list<int> gadgets) {
  int sum = 0;
  for (int g : gadgets) sum += std::max(plat::GadgetX(g), 0);
  return sum;
}
int GadgetYSum(std::initializer_list<int> gadgets) {
  int sum = 0;
  for (int g : gadgets) sum += std::max(plat::GadgetY(g), 0);
  return sum;
}

}  // namespace

// Equal texts give false, as does an empty latest text; a latest text that only adds characters to
// the program's counts as greater. The unsigned casts keep bytes above 127 after the ASCII ones
// whether or not char is signed.
bool NewerVersionWaiting(const VersionTexts& v) {
  return std::lexicographical_compare(v.program.begin(), v.program.end(), v.latest.begin(), v.latest.end(),
                                      [](char a, char b) {
                                        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                      });
}

// Appends at the right end. Growing the vector can move its buttons, so a reference to one must
// not be held across this call.
void AddToolbarButton(Toolbar& bar, int image, std::string_view name, int command, std::string_view tooltip,
                      int textColour, int backColour) {
  ToolbarButton b;
  b.image = image & (kToolbarPostsMenu - 1);
  b.name = std::string(name);
  b.command = command;
  b.textColour = textColour;
  b.backColour = backColour;
  // An empty tip falls back to the name, as for "Paste from Word" in the editor toolbar.
  b.tooltip = tooltip.empty() ? std::string(name) : std::string(tooltip);
  bar.buttons.push_back(std::move(b));
}

void AddMainToolbarButton(int image, std::string_view name, int command, std::string_view tooltip, int textColour,
                          int backColour) {
  AddToolbarButton(MainToolbarButtons, image, name, command, tooltip, textColour, backColour);
}
void AddStudentToolbarButton(int image, std::string_view name, int command, std::string_view tooltip,
                             int textColour, int backColour) {
  AddToolbarButton(StudentToolbarButtons, image, name, command, tooltip, textColour, backColour);
}
void AddEditorToolbarButton(int image, std::string_view name, int command, std::string_view tooltip, int textColour,
                            int backColour) {
  AddToolbarButton(EditorToolbarButtons, image, name, command, tooltip, textColour, backColour);
}

// The order of the calls is the order on screen. Buttons are appended to what is there, so a
// rebuild has to call ClearToolbars first or each button appears twice.
void BuildMainToolbar(const MenuConditions& c, const VersionTexts& versions) {
  // Wrapped numbers are posted as menu events on a click; the bare ones below, such as kPrintMenu,
  // open a pop-up menu.
  auto menu = [](int n) { return kToolbarPostsMenu + n; };
  auto add = [](int image, std::string_view name, int command, std::string_view tip) {
    AddMainToolbarButton(image, name, command, tip, 0, kWhiteRgb);
  };
  add(kImageManagement, "Manager", menu(kMenuStudentManager), "[Student] manager");
  add(kImageAssessment, "Assessment", menu(kMenuStudentAssessment), "[Student] assessment");
  add(kImageGroup, "Tandemloom", menu(kMenuGroupWriting), "Write subject for multiple [students] simultaneously");
  add(kImageSave, "Save", menu(kMenuSave), "Save any changes");
  add(kImagePrint, "Print", kPrintMenu, "Print reports...");
  add(kImageSpellcheck, "Spellchecker", menu(kMenuSpellchecker), "Spellcheck reports");
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImageBackup, "Backups", kBackupMenu, "Backup and recovery...");
  if (!c.offline && NewerVersionWaiting(versions))
    add(kImageDownload, "Update", menu(kMenuUpdate),
        "An update is available, it is advised you update to the latest version of " + c.programTitle);
  if (!c.offline && c.administrator) add(kImageAdmin, "Admin", kAdminMenu, "Administrator functions...");
  add(kImageView, "View", kViewMenu, "Personal view settings...");
  if (!c.offline) add(kImageHelp, "Help", kHelpMenu, "Help and other useful information...");
  add(kImageDebug, "Advanced", kAdvancedMenu, "Special advanced menu, please keep confidential!");
  // Hides the button just added, so this must stay directly after its add call.
  // SetMainToolbarButtonState can show it later by name.
  MainToolbarButtons.buttons.back().shown = 0;
  add(kImageQuit, "Quit", menu(kMenuQuit), "Save any changes and exit " + c.programTitle);
}

void BuildStudentToolbar() {
  auto menu = [](int n) { return kToolbarPostsMenu + n; };
  auto add = [](int image, std::string_view name, int command, std::string_view tip) {
    AddStudentToolbarButton(image, name, command, tip, 0, kWhiteRgb);
  };
  add(kImageLeft, "Previous", menu(kMenuPreviousStudent), "Previous [student]");
  add(kImageRight, "Next", menu(kMenuNextStudent), "Next [student]");
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImagePlus, "Add", menu(kMenuAddStudent), "Add [student]");
  add(kImageEdit, "Edit", menu(kMenuEditStudent), "Edit [student]");
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImageSort, "Sort", kSortMenu, "Sort [students]...");
}

// Appends the buttons themselves along with their tips, so a second call without ClearToolbars
// would double them.
void SetEditorToolbarTips(const MenuConditions& c) {
  auto menu = [](int n) { return kToolbarPostsMenu + n; };
  auto add = [](int image, std::string_view name, int command, std::string_view tip) {
    AddEditorToolbarButton(image, name, command, tip, 0, kWhiteRgb);
  };
  constexpr std::string_view kScaleHint = " subject text (shift=fast, CTRL=slow, shift+CTRL=reset)";
  add(kImageFullPage, "Full page", menu(kMenuFullPage), "Show a taller report editor view");
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImageCut, "Cut", menu(kMenuCut), "Cut text");
  add(kImageCopy, "Copy", menu(kMenuCopy), "Copy text");
  add(kImagePasteAi, "PasteAI", menu(kMenuSmartPaste), "Smart paste");
  add(kImagePaste, "Paste from Word", menu(kMenuPasteFromWord), "");
  add(kImageEditMenu, "More", kEditorMoreMenu, "More functions...");
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImageBold, "Bold", menu(kMenuBold), "Set text to bold");
  add(kImageItalic, "Italic", menu(kMenuItalic), "Set text to italic");
  add(kImageUnderline, "Underline", menu(kMenuUnderline), "Underline text");
  add(kImageStrike, "Strike", menu(kMenuStrike), "Strikeout text");
  add(kImageFontsColours, "Colour", kTextColourMenu, "Change text colour...");
  add(kImageSmaller, "Smaller", menu(kMenuTextSmaller), "Slightly smaller" + std::string(kScaleHint));
  add(kImageLarger, "Larger", menu(kMenuTextLarger), "Slightly larger" + std::string(kScaleHint));
  add(kImageSeparator, "", kToolbarNoCommand, "");
  add(kImageUndo, "Undo", menu(kMenuUndo), "Undo change to text");
  add(kImageRedo, "Redo", menu(kMenuRedo), "Redo change to text");
  if (c.mainBrand) add(kImageAi, "AI", menu(kMenuAiCopy), "");
  // Both brands use the same name and command, so lookups by name work whichever icon is chosen.
  add(c.mainBrand ? kImageFavouriteMain : kImageFavouriteSecond, "Favourite", kFavouritesMenu, "");
}

void ClearToolbars() {
  for (Toolbar* bar : {&MainToolbarButtons, &StudentToolbarButtons, &EditorToolbarButtons}) {
    // The copies must be freed while the buttons still hold their numbers; after clear() nothing
    // would know them.
    for (auto& b : bar->buttons) FreeCache(b);
    bar->buttons.clear();
    // Forgetting the size keeps the next unforced paint from taking the rebuilt toolbar for an
    // unchanged one.
    bar->lastWidth = bar->lastHeight = -1;
    bar->lastHovered = 0;
    bar->lastTooltip.clear();
  }
}

// Lays out and paints the whole toolbar, and is the only place that sets the edges used for hit
// testing. The result is 0 on every path, so it says nothing about whether anything was drawn.
int PaintToolbar(Toolbar& bar, int hovered, bool force) {
  // The splitter's position means something only once it has been laid out.
  if (bar.captions && ScreenDrawingNormal && plat::IsGadget(kToolbarSplitter) &&
      plat::GadgetHeight(kToolbarSplitter) > 0)
    core::Settings.ToolbarHeightSetting = plat::GetGadgetState(kToolbarSplitter);
  const int w = plat::GadgetWidth(bar.canvas);
  const int h = plat::GadgetHeight(bar.canvas);
  if (hovered < 0) hovered = bar.lastHovered;
  // Changes of image, greying or visibility are not part of this test; callers that change those
  // must force the paint or draw the button themselves.
  if (!force && w == bar.lastWidth && h == bar.lastHeight && hovered == bar.lastHovered) return 0;
  // When drawing can't start, the last size and hover stay as they were, so a later call tries
  // again.
  if (!plat::StartDrawing(plat::CanvasOutput(bar.canvas))) return 0;

  int s = 0;
  int lineHeight = 0;
  int x = 4;
  int boxY = 0;
  if (bar.captions) {
    plat::DrawingFont(kFontToolbarCaption);
    lineHeight = plat::TextHeight("|");
    // The 12 pixels are three gaps of 4: above the icon, between icon and caption, and below the
    // caption. A height of 70 with a line of 14 gives an icon of 44, a caption at 52 and its end
    // at 66.
    s = h - lineHeight - 12;
    plat::Box(0, 0, w, h, plat::kWhite);
  } else {
    plat::SetDrawMode(plat::kDrawOutlined);
    // One row taller than the canvas, so the bottom line of the frame falls outside it and only
    // the top and sides show.
    plat::Box(0, 0, w, h + 1, kFrame);
    plat::SetDrawMode(plat::kDrawDefault);
    plat::Box(1, 1, w - 2, h, plat::kWhite);
    s = h - 8;
    x = 5;
    boxY = 1;
  }

  bool afterHighlight = false;
  for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
    ToolbarButton& b = bar.buttons[i];
    if (b.shown == 0) {
      // A hidden button takes no room, and its edges are reset so that those of an earlier paint
      // don't linger.
      b.left = b.right = -1;
      continue;
    }
    const bool separator = b.image == kImageSeparator;
    const int captionWidth = bar.captions ? plat::TextWidth(b.name) : 0;
    int bw = separator ? s / 2 : s;
    // A caption wider than the icon widens the button: an icon of 40 under a caption of 60 makes
    // it 60 wide.
    if (bar.captions && captionWidth > s) bw = captionWidth;
    b.left = x;
    b.right = x + bw;
    // Each box also covers the 4-pixel gaps on both sides, so neighbouring boxes overlap. With x =
    // 4 and width 40 the box spans 0 to 48, and the next button, at 48, would start its box at 44
    // and cut into a highlight; after a highlighted button it therefore starts at 48, with the
    // same right end.
    int boxX = x - 4;
    int boxW = bw + 8;
    if (afterHighlight) {
      boxX = x;
      boxW = bw + 4;
    }
    plat::Colour text = Opaque(b.textColour);
    plat::Colour back = Opaque(b.backColour);
    const bool highlighted = static_cast<int>(i) + 1 == hovered && !separator;
    if (highlighted) {
      text = plat::kBlack;
      back = Opaque(static_cast<int>(kHighlight));
    }
    afterHighlight = highlighted;
    // Kept without alpha so that SetToolbarButton can later clear the icon square in the colour it
    // stands on.
    b.paintedBack = static_cast<std::int32_t>(back & 0xFFFFFF);
    // Centres the icon in a widened button: width 60 and icon 40 put it 10 pixels in.
    b.iconX = x + (bw - s) / 2;
    b.iconY = 4;
    b.iconSize = s;
    // Buttons beyond the right edge still get their positions, but are not drawn.
    if (x < w) {
      if (s >= 1) RefreshIconCache(b, s);
      plat::Box(boxX, boxY, boxW, bar.captions ? h : h, back);
      if (bar.captions && !b.name.empty())
        plat::DrawText(x + (bw - captionWidth) / 2, 4 + s + 4, b.name, text, back);
      DrawIcon(b);
      if (b.greyed != 0) GreySquare(b.iconX, 4, s, 0);
    }
    x += bw + 4;
  }
  plat::StopDrawing();
  bar.lastWidth = w;
  bar.lastHeight = h;
  bar.lastHovered = hovered;
  return 0;
}

int PaintMainToolbar(int hovered, bool force) { return PaintToolbar(MainToolbarButtons, hovered, force); }
int PaintStudentToolbar(int hovered, bool force) { return PaintToolbar(StudentToolbarButtons, hovered, force); }
int PaintEditorToolbar(int hovered, bool force) { return PaintToolbar(EditorToolbarButtons, hovered, force); }

// -1 for image or greyed keeps the present value. Only the first button with that name changes,
// and an unknown name is ignored.
void SetToolbarButton(Toolbar& bar, std::string_view name, int image, int greyed) {
  if (image != -1 && IconObject(image) < 0) return;
  const std::string key = core::ToLowerText(name);
  auto it = std::find_if(bar.buttons.begin(), bar.buttons.end(),
                         [&](const ToolbarButton& b) { return core::ToLowerText(b.name) == key; });
  if (it == bar.buttons.end()) return;
  ToolbarButton& b = *it;
  const int newImage = image == -1 ? b.image : image;
  const int newGreyed = greyed == -1 ? b.greyed : greyed;
  // Checked for a kept icon too: when it is not loaded, the greying is left unchanged as well.
  if (IconObject(newImage) < 0) return;
  if (newImage == b.image && newGreyed == b.greyed) return;
  b.image = newImage;
  b.greyed = newGreyed;
  // The new state is already stored here; a button that is hidden or was never painted has no
  // valid square to redraw.
  if (b.shown == 0 || b.iconSize < 1 || !plat::IsGadget(bar.canvas)) return;
  if (!plat::StartDrawing(plat::CanvasOutput(bar.canvas))) return;
  RefreshIconCache(b, b.iconSize);
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  // Column 0 is spared because the icon-only toolbars have their frame line there.
  const int x0 = std::max(b.iconX, 1);
  const int x1 = std::min(b.iconX + b.iconSize, w);
  const int y1 = std::min(b.iconY + b.iconSize, h);
  // The old icon has to be wiped first, since the new one is blended and would let it show
  // through.
  if (x1 > x0 && y1 > b.iconY) plat::Box(x0, b.iconY, x1 - x0, y1 - b.iconY, Opaque(b.paintedBack));
  if (b.cacheImage != 0) {
    // Drawn through a clip of the square: only pixels inside the canvas change.
    plat::SetDrawMode(plat::kDrawAlphaBlend);
    plat::DrawImage(b.cacheImage, b.iconX, b.iconY);
    plat::SetDrawMode(plat::kDrawDefault);
  }
  if (b.greyed != 0) GreySquare(b.iconX, b.iconY, b.iconSize, 1);
  plat::StopDrawing();
}

void SetMainToolbarButton(std::string_view name, int image, int greyed) {
  SetToolbarButton(MainToolbarButtons, name, image, greyed);
}
void SetStudentToolbarButton(std::string_view name, int image, int greyed) {
  SetToolbarButton(StudentToolbarButtons, name, image, greyed);
}
void SetEditorToolbarButton(std::string_view name, int image, int greyed) {
  SetToolbarButton(EditorToolbarButtons, name, image, greyed);
}

// Nothing is repainted, because the reason shows only in the tip and in the message after a click;
// the tip picks it up at the next mouse move over the button.
void SetMainToolbarGreyedReason(std::string_view name, std::string_view reason) {
  const std::string key = core::ToLowerText(name);
  for (ToolbarButton& b : MainToolbarButtons.buttons)
    if (core::ToLowerText(b.name) == key) b.greyedReason = std::string(reason);
}

void SetMainToolbarButtonState(std::string_view name, int shown) {
  const std::string key = core::ToLowerText(name);
  for (auto& b : MainToolbarButtons.buttons) {
    if (core::ToLowerText(b.name) != key) continue;
    b.shown = shown;
    // Forced, because showing or hiding a button moves those to its right while the size and hover
    // compared by PaintToolbar may be unchanged.
    PaintMainToolbar(0, true);
  }
}

// Passes -1 as the image, so the icons stay. Names missing from a toolbar, such as "admin" when
// that button was not added, are skipped by SetToolbarButton.
void SetToolbarButtonsEnabled(int greyed) {
  for (std::string_view name : {"manager", "assessment", "save", "print", "backups", "admin"})
    SetMainToolbarButton(name, -1, greyed);
  for (std::string_view name : {"previous", "next", "add", "edit", "sort"})
    SetStudentToolbarButton(name, -1, greyed);
}

// The button's middle within the canvas plus the offsets of the gadgets around it, so the toolbar
// must have been painted before.
int StudentToolbarTipX(std::string_view name) {
  return TipX(StudentToolbarButtons, name) +
         GadgetXSum({kStudentToolbar, kStudentListArea, kSidesSplitter, kPanelsSplitter});
}
int StudentToolbarTipY() {
  return std::max(plat::GadgetHeight(kStudentToolbar), 0) / 2 +
         GadgetYSum({kStudentToolbar, kSidesSplitter, kPanelsSplitter});
}
int EditorToolbarTipX(std::string_view name) {
  return TipX(EditorToolbarButtons, name) + GadgetXSum({kEditorToolbar, kEditorSide});
}
int EditorToolbarTipY() {
  return std::max(plat::GadgetHeight(kEditorToolbar), 0) / 2 +
         GadgetYSum({kEditorToolbar, kSidesSplitter, kPanelsSplitter});
}

Toolbar* ToolbarOfCanvas(int canvas) {
  for (Toolbar* bar : {&MainToolbarButtons, &StudentToolbarButtons, &EditorToolbarButtons})
    if (bar->canvas == canvas) return bar;
  return nullptr;
}

// Uses the edges of the last paint: 4 and 44 accept x from 5 to 43. The gaps between buttons give
// 0, and a button added but not yet painted has both edges at 0 and can't be hit.
int ToolbarButtonAt(const Toolbar& bar, int x) {
  for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
    const auto& b = bar.buttons[i];
    if (b.shown != 0 && b.left < x && x < b.right) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Moves and clicks both refresh tip and highlight; only a click goes on to act. The returned
// action stays at its -1 defaults unless a menu event was posted or a pop-up menu shown.
ToolbarAction HandleToolbarEvent(const plat::Event& event) {
  ToolbarAction action;
  Toolbar* bar = ToolbarOfCanvas(event.gadget);
  if (bar == nullptr || event.kind != plat::EventKind::kGadget) return action;
  using T = plat::GadgetEventType;
  switch (event.type) {
    case T::kMouseLeave:
      PaintToolbar(*bar, 0, false);
      return action;
    case T::kLeftButtonDown:
      // Also stores 0 for a press beside the buttons, which replaces what an earlier press left.
      bar->pressed = ToolbarButtonAt(*bar, event.x);
      return action;
    case T::kMouseMove:
    case T::kLeftClick:
      break;
    default:
      return action;
  }
  const int hovered = ToolbarButtonAt(*bar, event.x);
  SetCanvasTooltip(*bar, hovered);
  PaintToolbar(*bar, hovered, false);
  if (event.type != T::kLeftClick) return action;
  // As a desktop's button: a button acts when the left button goes down and
  // up on it; a drag begun on one button and let go elsewhere does nothing.
  const int pressed = std::exchange(bar->pressed, 0);
  // The stored press was taken and reset above, so one press can't serve two clicks. For a press
  // on button 2 and release on button 3, this returns without acting.
  if (hovered == 0 || hovered != pressed) return action;
  const ToolbarButton& b = bar->buttons[static_cast<std::size_t>(hovered - 1)];
  if (b.greyed != 0 && !b.greyedReason.empty()) {
    core::ShowClickOkMessage(b.greyedReason);
    return action;
  }
  // Greyed buttons without a reason and separators, whose command is negative, end here.
  if (b.greyed != 0 || b.command < 0) return action;
  if (const int item = PostsMenu(b.command); item >= 0) {
    // Only the editor's events carry Shift and Control; the tips of its Smaller and Larger buttons
    // promise a different step for those keys.
    if (bar == &EditorToolbarButtons)
      plat::PostMenuEvent(kMainWindow, item, kEditorToolbarEventType,
                          event.modifiers & (plat::Modifier::kShift | plat::Modifier::kControl));
    else
      plat::PostMenuEvent(kMainWindow, item);
    action.menuEvent = item;
    return action;
  }
  // Moves the pop-up 4 pixels left, to where the button's painted box normally begins; for the
  // editor toolbar it opens at the button's own edge.
  const int shift = bar == &EditorToolbarButtons ? 0 : 4;
  action.popupMenu = b.command;
  action.popupX = plat::GadgetScreenX(bar->canvas) + b.left - shift;
  action.popupY = plat::GadgetScreenY(bar->canvas) + plat::GadgetHeight(bar->canvas);
  plat::ShowPopupMenu(b.command, kMainWindow, action.popupX, action.popupY);
  return action;
}

void HandleToolbarAreaResize() {
  const int w = plat::GadgetWidth(kToolbarStrip);
  const int h = plat::GadgetHeight(kToolbarStrip);
  // The canvas must be resized before painting, as PaintToolbar takes its size from the gadget.
  plat::ResizeGadget(kMainToolbar, plat::kLeaveUnchanged, plat::kLeaveUnchanged, w, h);
  if (w > ToolbarPaintedWidth || h > ToolbarPaintedHeight) {
    PaintMainToolbar(0, false);
    ToolbarPaintedWidth = w;
    ToolbarPaintedHeight = h;
  }
}

}  // namespace mainwindow
