/*
 * Builds and fills the window that edits one custom surface section, and holds the helpers that
 * take a line of its art text apart, change it and join it again. Opening copies the section's
 * fields into the gadgets, lays them out for the window's size, then sizes the canvas and draws it
 * from the text box, so the gadgets hold the working state. DragSurfaceObject relies on the
 * lower-case, trimmed fields that ReadSurfaceObject yields, and WriteSurfaceObject makes a line of
 * the result. The owner window decides the order of the section's fields and which of two gadget
 * pairs shows.
 */
#include "layouts/custom_surface_editor.h"

#include <algorithm>
#include <cmath>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/section_list.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_art.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/writer_box_drawing.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace layouts {

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 632;  // under the banner
// The banner runs across the top; the gadgets stand under it.
constexpr int kTop = core::kTitleBannerHeight;
// The least width, height or circle size a resize leaves, in layout units, not canvas dots.
constexpr std::int32_t kMinimumSize = 30;

// The window's inner size at the last layout.
int LaidOutWidth = -1;
// Both sizes outlive the window, so a window built anew at the same size would look laid out
// already; the opening therefore forces the first layout.
int LaidOutHeight = -1;

// The result is a view into the caller's text and must not outlive it. Line ends are not trimmed,
// only spaces and tabs.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Such an x is a placement word and not a number, so a drag must not overwrite it with a computed
// position. The comparison is in lower case, as ReadSurfaceObject lowers the fields.
bool IsPlacedX(std::string_view x) { return x == "c" || x == "l" || x == "r"; }

double Number(std::string_view field) { return static_cast<double>(core::ReadWholeNumber(field)); }

// Halves round away from zero, so 1050.5 becomes "1051". Fields thus stay whole numbers that
// Number can read again at the next drag.
std::string Rounded(double value) { return std::to_string(static_cast<std::int64_t>(std::llround(value))); }

std::string Field(std::string_view section, int n) { return std::string(core::SectionField(section, n)); }

// The section at index of EditedSectionList, trimmed; empty for add.
std::string EditedSectionText(std::int32_t index) {
  if (index < 0 || Trim(EditedSectionList).empty()) return {};
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  // An index past the end yields an empty text, which the opening treats like index -1: it adds a
  // section instead of editing one.
  if (static_cast<std::size_t>(index) >= sections.size()) return {};
  return std::string(Trim(sections[static_cast<std::size_t>(index)]));
}

// Needs the window to be open already, since the gadgets go into it. Rows count from kTop and
// columns step by 94, a 90 wide button and a gap of 4. The scroll area, canvas and text box get
// provisional sizes here; ResizeLayoutDesigner and FitCustomSurfaceCanvas give the real ones.
void BuildWindow() {
  core::CreateImageButton(kSurfaceHelp, 4, kTop + 4, 90, 25, "Help");
  plat::ComboBoxGadget(kSurfaceTemplates, 98, kTop + 4, 372, 25);
  plat::AddGadgetItem(kSurfaceTemplates, -1, "Select and load template...");
  const std::vector<SurfaceTemplate>& templates = LayoutTemplateList();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const int item = plat::AddGadgetItem(kSurfaceTemplates, -1, templates[i].name);
    // The data is the template's index plus one, so the first template carries 1. The prompt at
    // the top of the list gets no data of its own.
    plat::SetGadgetItemData(kSurfaceTemplates, item, static_cast<std::int64_t>(i) + 1);
  }
  plat::SetGadgetState(kSurfaceTemplates, 0);
  core::CreateImageButton(kSurfaceDelete, 474, kTop + 4, 90, 25, "Delete");
  core::CreateImageButton(kSurfaceOk, 662, kTop + 4, 90, 25, "Ok");
  core::CreateImageButton(kSurfaceCancel, 756, kTop + 4, 90, 25, "Cancel");
  plat::TextGadget(kSurfaceBorderLabel, 4, kTop + 56, 90, 25, "Border:", plat::GadgetFlag::kRight);
  // Shares its place with the border label, as the two combo boxes below share theirs.
  // OpenCustomSurfaceEditWindow hides one pair on each opening, so they never show together.
  plat::TextGadget(kSurfaceBreakLabel, 4, kTop + 56, 184, 25, "Break after front page:", plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 286, kTop + 56, 90, 25, "Height:", plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 474, kTop + 56, 90, 25, "Scale:", plat::GadgetFlag::kRight);
  plat::ComboBoxGadget(kSurfaceBorder, 98, kTop + 52, 184, 25);
  for (std::size_t b = 0; b < 3; ++b)
    plat::AddGadgetItem(kSurfaceBorder, -1, core::BorderShapeNames[b],
                        core::GetSmallIconHandle(core::BorderShapeImages[b]));
  plat::ComboBoxGadget(kSurfaceBreak, 192, kTop + 52, 90, 25);
  // The item order matters: the opening sets state 0 for No and 1 for Yes.
  plat::AddGadgetItem(kSurfaceBreak, -1, "No", core::GetSmallIconHandle(kImageCancel));
  plat::AddGadgetItem(kSurfaceBreak, -1, "Yes", core::GetSmallIconHandle(kImageOk));
  plat::SpinGadget(kSurfaceHeight, 380, kTop + 52, 90, 25, 1, 2970, plat::GadgetFlag::kNumeric);
  // Position 0 fits the page to the scroll area's width; positions 1 to 9 divide the layout units
  // by that number.
  plat::TrackBarGadget(kSurfaceScale, 568, kTop + 52, 184, 25, 0, 9, plat::GadgetFlag::kTicks);
  plat::ScrollAreaGadget(kSurfaceScroll, 0, 0, 100, 100, 100, 100, 10);
  // The canvas is created while the scroll area's list is open, so it becomes its child and
  // scrolls with it. The list must be closed again before the text box, which belongs to the
  // window.
  plat::OpenGadgetList(kSurfaceScroll);
  plat::CanvasGadget(kSurfaceCanvas, 25, 25, 50, 50, plat::GadgetFlag::kKeyboard | plat::GadgetFlag::kKeepMouse);
  plat::CloseGadgetList();
  plat::EditorGadget(kSurfaceText, 0, 0, 100, 100);
  // The scroll area and the text box must exist before the splitter, which takes both over and
  // from then on decides their sizes.
  plat::SplitterGadget(kSurfaceSplitter, 4, kTop + 81, kWidth - 8, kHeight - 143, kSurfaceScroll, kSurfaceText,
                       plat::GadgetFlag::kVertical);
  // The preview starts with half the width.
  plat::SetGadgetState(kSurfaceSplitter, (kWidth - 8) / 2);
  // The object kinds are toggle buttons, while Up and Down act once per click and are push
  // buttons.
  struct Tool {
    int gadget;
    int x;
    std::string_view caption;
    int icon;
    bool toggle;
  };
  const Tool tools[] = {{kSurfaceUp, 4, "Up", kImageArtUp, false},
                        {kSurfaceDown, 98, "Down", kImageArtDown, false},
                        {kSurfaceTextObject, 192, "Text", kImageArtText, true},
                        {kSurfaceBox, 286, "Box", kImageArtBox, true},
                        {kSurfaceLogo, 380, "Logo", kImageArtLogo, true},
                        {kSurfaceImage, 474, "Image", kImageArtImage, true},
                        {kSurfacePortrait, 568, "Portrait", kImageArtPortrait, true},
                        {kSurfaceFrame, 662, "Frame", kImageArtFrame, true},
                        {kSurfaceCircle, 756, "Circle", kImageArtCircle, true}};
  for (const Tool& tool : tools)
    core::CreateImageButton(tool.gadget, tool.x, kTop + kHeight - 58, 90, 25, tool.caption,
                            tool.toggle ? core::kToggleButton : core::kPushButton, tool.icon);
  plat::SetGadgetToolTip(kSurfaceUp, "Higher in drawing list (drawn above)");
  plat::SetGadgetToolTip(kSurfaceDown, "Lower in drawing list (drawn below)");
}

}  // namespace

// The list is built at the first call and then stays, so the reference remains valid. The order
// counts, because the combo box items store positions in it.
const std::vector<SurfaceTemplate>& LayoutTemplateList() {
  static const std::vector<SurfaceTemplate> templates = {
      {"Classic",
       "text c,300,c:[school]\nlogo c,900,,900\ntext c,1600,c,1:School Report\n"
       "text c,1800,c,2:Pupil: [forename] [surname]||Teacher[teachers]: [teacher]||Class: [class]||Date: [report]",
       2500, 1},
      {"Classic with information text",
       "text c,150,c:[school]\nlogo c,700,,800\ntext c,1350,c,1:School Report\n"
       "text c,1500,c,2:Pupil: [forename] [surname]||Teacher[teachers]: [teacher]||Class: [class]||Date: [report]\n"
       "text c,2200,c,3:This report booklet is an evaluation of your child's progress.|It is based on a combination "
       "of items including class tests,|assignments, pupil participation in class discussion and|activities, teacher "
       "observations and checklists.\nframe c,2260,1700,300",
       2500, 1},
      {"Boxed",
       "text c,300,c:[school]\nlogo c,850,,850\ntext c,1450,c,1:End of Year Report\nframe c,850,1700,1500\n"
       "text c,1900,c,2:Child's name: [forename] [surname]||Class: [form]||Teacher[teachers]: [teacher]||Date: "
       "[report]\nframe c,2060,1700,640",
       2500, 1},
  };
  return templates;
}

// A CR directly followed by LF counts as one line end, so the LF is skipped: "a\r\nb\rc" becomes
// "a\nb\nc". Without the skip each CR LF would leave an empty line.
std::string SurfaceTextLines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

std::string SurfaceTextToStore(std::string_view text) {
  // Bringing the ends to LF first keeps a CR LF already in the text from becoming CR CR LF below.
  std::string lines = SurfaceTextLines(text);
  if (!CustomSurfaceArtCrLf) return lines;
  std::string stored;
  stored.reserve(lines.size() + lines.size() / 16);
  for (char c : lines) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return stored;
}

// Splits at the first space, then at the first colon after it. "Text C,300,c:[School]" gives the
// kind "text", the fields "c", "300" and "c", and the text "[School]", whose case and spaces are
// kept.
SurfaceObject ReadSurfaceObject(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  SurfaceObject object;
  const std::size_t space = line.find(' ');
  // Without a space there are no fields and no text: the whole line, even with a colon in it, is
  // the kind and keeps its case.
  if (space == std::string_view::npos) {
    object.kind = std::string(Trim(line));
    return object;
  }
  object.kind = core::ToLowerText(std::string(Trim(line.substr(0, space))));
  std::string_view rest = line.substr(space);
  const std::size_t colon = rest.find(':');
  const std::string_view fields = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  if (colon != std::string_view::npos) object.text = std::string(rest.substr(colon + 1));
  const std::string lower = core::ToLowerText(std::string(Trim(fields)));
  if (!lower.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = lower.find(',', start);
      // Empty fields are kept, so later ones hold their numbers: "c,900,,900" gives four fields,
      // the third empty. For the last field comma is npos, and substr cuts the overlong count at
      // the end of the text.
      object.fields.emplace_back(Trim(std::string_view(lower).substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return object;
}

std::string WriteSurfaceObject(const SurfaceObject& object) {
  std::string line = object.kind;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // byte beyond ASCII can be where char is signed.
  if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  std::string fields;
  for (std::size_t i = 0; i < object.fields.size(); ++i) fields += (i > 0 ? "," : "") + object.fields[i];
  // The space is written for a text without fields too, since ReadSurfaceObject looks for the
  // colon only after the first space. A kind alone gets no trailing space.
  if (!fields.empty() || !object.text.empty()) line += " " + fields;
  if (!object.text.empty()) line += ":" + object.text;
  return line;
}

// Fields count from 1: x, y, then width and height, where a circle has one size in field 3 for
// both directions. Mouse dots are divided by scale to give layout units. Where x and y are numbers
// they are the centre, so a resize shifts them by half the movement to hold the opposite edge.
void DragSurfaceObject(SurfaceObject& object, std::int32_t edges, double dx, double dy, double scale) {
  if (scale == 0) scale = 1.0;
  std::vector<std::string>& f = object.fields;
  // Reading a missing field gives an empty one; writing one adds it.
  auto read = [&](std::size_t n) { return n <= f.size() ? f[n - 1] : std::string(); };
  // Growing the vector can move its strings, so a returned reference is good only until the next
  // call; read gives copies for that reason.
  auto field = [&](std::size_t n) -> std::string& {
    if (f.size() < n) f.resize(n);
    return f[n - 1];
  };
  const bool circle = object.kind == "circle";
  if (edges == 0) {
    // An x of "c", "l" or "r" stays as it is, so such an object moves only up and down.
    if (dx != 0 && !IsPlacedX(read(1))) field(1) = Rounded(Number(read(1)) + dx / scale);
    if (dy != 0) field(2) = Rounded(Number(read(2)) + dy / scale);
    return;
  }
  bool circleResized = false;
  // An empty width, as in "logo c,900,,900", is left empty, so dragging a side edge does not
  // change that object.
  if ((edges & 3) != 0 && dx != 0 && !read(3).empty()) {
    double change = dx;
    // A centred object keeps its centre, so the width must grow by twice the movement for the
    // grabbed edge to follow the mouse.
    if (read(1) == "c") change *= 2;
    if (circle) {
      // A circle's size is its radius, so it takes half the change. From x 1000 and size 250,
      // pulling the right edge by 100 units gives size 300 and x 1050; the left edge stays at 750.
      change /= 2;
      circleResized = true;
    }
    // Pulling the left edge leftwards makes dx negative, so subtracting it widens the object. With
    // x 1000, width 500, dx -20 and scale 0.2, the width becomes 600 and x 950, and the right edge
    // stays at 1250.
    double width = (edges & 2) != 0 ? Number(read(3)) - change / scale : Number(read(3)) + change / scale;
    const double centre = Number(read(1)) + dx / scale / 2;
    width = std::max(width, static_cast<double>(kMinimumSize));
    field(3) = Rounded(width);
    if (!IsPlacedX(read(1))) field(1) = Rounded(centre);
  }
  const std::size_t heightField = circle ? 3 : 4;
  // A corner drag on a circle that has already changed its size from dx stops here, otherwise dy
  // would change the same field a second time. With dx 0 the vertical movement still counts.
  if ((edges & 12) != 0 && !circleResized && dy != 0 && !read(heightField).empty()) {
    const double change = circle ? dy / 2 : dy;
    double height = (edges & 8) != 0 ? Number(read(heightField)) - change / scale
                                     : Number(read(heightField)) + change / scale;
    const double centre = Number(read(2)) + dy / scale / 2;
    height = std::max(height, static_cast<double>(kMinimumSize));
    field(heightField) = Rounded(height);
    field(2) = Rounded(centre);
  }
}

// Each suffix brings its own leading comma or colon, because only x and y are put between it and
// the prefix. A frame at (1050.4, 300) gives "frame 1050,300,500,700" and a line end, ready to
// insert as a whole line. Any other gadget number gives an empty string.
std::string NewSurfaceObjectLine(int kindButton, double x, double y) {
  std::string_view prefix;
  std::string_view suffix;
  switch (kindButton) {
    case kSurfaceLogo: prefix = "logo "; break;
    case kSurfacePortrait: prefix = "portrait "; suffix = ",500,700"; break;
    case kSurfaceFrame: prefix = "frame "; suffix = ",500,700"; break;
    case kSurfaceTextObject: prefix = "text "; suffix = ",c:The quick brown fox jumps over the lazy dog."; break;
    case kSurfaceImage: prefix = "image "; suffix = ":image.png"; break;
    case kSurfaceCircle: prefix = "circle "; suffix = ",250,$20,$40,$80,$40,8,$10,$20,$a0,$e0"; break;
    case kSurfaceBox: prefix = "box "; suffix = ",850,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0"; break;
    default: return {};
  }
  return std::string(prefix) + Rounded(x) + "," + Rounded(y) + std::string(suffix) + "\n";
}

void OpenCustomSurfaceEditWindow(std::int32_t index, std::int32_t owner) {
  if (owner == 0) {
    owner = CustomSurfaceOwnerWindow;
  } else if (!ClaimSectionEditorWindow(kSurfaceWindow, owner)) {
    return;
  }
  const std::string section = EditedSectionText(index);
  const bool edit = !section.empty();
  // Noted before the window is opened, as it later decides whether the layout is forced.
  const bool created = !plat::IsWindow(kSurfaceWindow);
  if (created) {
    plat::GadgetListScope keep;
    if (!OpenSectionEditorWindow(kSurfaceWindow, owner, kWidth, kHeight, core::LayoutSectionTypeTable[11].largeImage))
      return;
    BuildWindow();
    CustomSurfaceCursor = -1;
  } else if (owner != CustomSurfaceOwnerWindow) {
    core::SetWindowOwner(kSurfaceWindow, owner);
  }
  CustomSurfaceOwnerWindow = owner;
  plat::SetWindowData(kSurfaceWindow, owner);
  // The owner fixes the field order. A normal layout keeps art, height and page break in fields 2,
  // 3 and 4; an advanced one keeps border, height and art there.
  const bool advanced = owner == kAdvancedEditWindow;
  for (int gadget : {kSurfaceBorderLabel, kSurfaceBorder}) plat::HideGadget(gadget, !advanced);
  for (int gadget : {kSurfaceBreakLabel, kSurfaceBreak}) plat::HideGadget(gadget, advanced);

  core::WindowBannerEntry& banner = core::WindowBannerTable[kSurfaceWindow];
  const int icon = core::LayoutSectionTypeTable[11].largeImage;
  if (edit) {
    banner.caption = "Edit Custom Surface";
    banner.icon = icon;
    const std::string height = Field(section, 3);
    // The canvas functions read the height from the gadget's text and not its state, so both are
    // set, and before the fitting below.
    plat::SetGadgetText(kSurfaceHeight, height);
    plat::SetGadgetState(kSurfaceHeight, core::ReadWholeNumber(height));
    const std::string art = core::DecodeServerValue(Field(section, advanced ? 4 : 2));
    // Noted from the stored art before it goes into the text box, since SurfaceTextToStore relies
    // on this flag to restore the line ends.
    CustomSurfaceArtCrLf = art.find("\r\n") != std::string::npos;
    if (advanced) {
      // The border list has three items, so a stored number outside 0 to 2 is brought to the
      // nearest one.
      plat::SetGadgetState(kSurfaceBorder, std::clamp(core::ReadWholeNumber(Field(section, 2)), 0, 2));
    } else {
      plat::SetGadgetState(kSurfaceBreak, core::ReadWholeNumber(Field(section, 4)) != 0 ? 1 : 0);
    }
    plat::SetGadgetText(kSurfaceText, art);
  } else {
    CustomSurfaceArtCrLf = false;
    banner.caption = "Add Custom Surface";
    banner.icon = icon + kOverlayAdd * kOverlayStep;
    // Only a border list with nothing chosen gets the first item; an earlier choice in a window
    // still open is kept.
    if (plat::GetGadgetState(kSurfaceBorder) < 0) plat::SetGadgetState(kSurfaceBorder, 0);
    plat::SetGadgetState(kSurfaceBreak, 1);
    plat::SetGadgetState(kSurfaceHeight, 2500);
    plat::SetGadgetText(kSurfaceHeight, "2500");
  }
  ResizeLayoutDesigner(created ? 1 : 0);
  // ResizeLayoutDesigner returns early when the size is unchanged, so this call is what brings a
  // new height and art to the canvas of a window already open.
  FitCustomSurfaceCanvas();
  core::PaintWindowBanner(kSurfaceWindow);
  plat::HideWindow(kSurfaceWindow, false);
  plat::ActivateWindow(kSurfaceWindow);
}

// With draw 0 the canvas is not cleared and the drawer is told so, which leaves the returned
// result for the given point. All early returns come before drawing has started, so StopDrawing is
// owed only after StartDrawing succeeds.
std::int32_t RedrawCustomSurfaceCanvas(double pointX, double pointY, std::int32_t selectedLine, std::int32_t draw) {
  if (!plat::IsGadget(kSurfaceCanvas)) return 0;
  const std::string art = SurfaceTextLines(plat::GetGadgetText(kSurfaceText));
  if (core::ReadWholeNumber(plat::GetGadgetText(kSurfaceHeight)) <= 0) return 0;
  if (!plat::StartDrawing(plat::CanvasOutput(kSurfaceCanvas))) return 0;
  // Taken from the canvas's real width and not from CustomSurfaceZoom, so the point and the
  // drawing agree with the rounded canvas size.
  double scale = static_cast<double>(plat::OutputWidth()) / DesignerPageWidth;
  if (scale == 0) scale = 1.0;
  // The clearing precedes the scaling because the output's width and height are in canvas dots;
  // scaled, they would cover the wrong area.
  if (draw != 0) plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::RGB(255, 255, 255));
  plat::ScaleCoordinates(scale, scale);
  const std::int32_t result =
      DrawCustomSurfaceArt(1, art, pointX / scale, pointY / scale, selectedLine, draw, BoxDrawingOptionsInForce().art);
  plat::StopDrawing();
  return result;
}

void FitCustomSurfaceCanvas() {
  if (!plat::IsGadget(kSurfaceCanvas)) return;
  const double fitting = std::max(1.0, static_cast<double>(plat::GadgetWidth(kSurfaceScroll) - 75));
  const int scale = plat::GetGadgetState(kSurfaceScale);
  // Position 4 gives a zoom of 0.25, so a height of 2500 makes a canvas 625 dots high and a
  // scrolled area of 675. Position 0 takes the zoom from the visible width instead.
  CustomSurfaceZoom = scale <= 0 ? fitting / DesignerPageWidth : 1.0 / scale;
  const int height = std::max(0, core::ReadWholeNumber(plat::GetGadgetText(kSurfaceHeight)));
  const int w = static_cast<int>(std::lround(CustomSurfaceZoom * DesignerPageWidth));
  const int h = static_cast<int>(std::lround(CustomSurfaceZoom * height));
  // A height of zero or less still leaves a canvas one dot high, though the redraw then draws
  // nothing.
  plat::ResizeGadget(kSurfaceCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, std::max(w, 1), std::max(h, 1));
  // The extra 50 leaves a margin of 25 on each side, matching the canvas's position at 25, 25.
  core::SetGadgetAttributesIfChanged(kSurfaceScroll, w + 50, h + 50);
  RedrawCustomSurfaceCanvas(0.0, 0.0, 0, 1);
}

void ResizeLayoutDesigner(int force) {
  if (!plat::IsWindow(kSurfaceWindow)) return;
  const int inner = plat::WindowWidth(kSurfaceWindow);
  const int w = inner - 4;
  const int h = plat::WindowHeight(kSurfaceWindow) - kTop - 114;
  // Skipping an unchanged size saves the redraw of the whole art that the fitting at the end
  // brings.
  if (w == LaidOutWidth && h == LaidOutHeight && force == 0) return;
  LaidOutWidth = w;
  LaidOutHeight = h;
  plat::ResizeGadget(kSurfaceScale, plat::kLeaveUnchanged, plat::kLeaveUnchanged, std::max(w - 568, 1),
                     plat::kLeaveUnchanged);
  // At an inner size of 850 by 632 under the banner, w is 846 and h is 518. The splitter becomes
  // 842 by 489 and ends 570 below kTop, and the tool buttons stand at 574. The lower bound of 1
  // keeps a very small window from giving a zero or negative size.
  plat::ResizeGadget(kSurfaceSplitter, plat::kLeaveUnchanged, plat::kLeaveUnchanged, std::max(w - 4, 1),
                     std::max(h - 29, 1));
  for (int gadget : {kSurfaceUp, kSurfaceDown, kSurfaceTextObject, kSurfaceFrame, kSurfaceLogo, kSurfaceImage,
                     kSurfacePortrait, kSurfaceCircle, kSurfaceBox})
    plat::ResizeGadget(gadget, plat::kLeaveUnchanged, kTop + h + 56, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  // Cancel and Ok keep their distance from the right border: at a width of 850 they stand at 756
  // and 662, as BuildWindow placed them.
  plat::ResizeGadget(kSurfaceCancel, inner - 94, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  plat::ResizeGadget(kSurfaceOk, inner - 188, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  FitCustomSurfaceCanvas();
}

}  // namespace layouts
