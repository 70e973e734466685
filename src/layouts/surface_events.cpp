/*
 * Turns mouse, button and text events into edits of the surface's art text, where each line is one
 * object and its line number is its identity. An edit reads the text from the gadget, splits it
 * into lines, changes or reorders them, writes the joined text back and redraws the canvas.
 * Selection and drag state live in shared variables between events, so whatever replaces or
 * renumbers the lines must also update or clear the selection. ConnectSurfaceEditor ties the
 * handlers to their gadgets, and Ok packs text and settings into a section string for the window
 * that opened the editor.
 */
#include "layouts/surface_events.h"

#include <array>
#include <string>
#include <vector>

#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/text_input_window.h"
#include "layouts/custom_surface_art.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/ids.h"
#include "layouts/layout_events.h"
#include "layouts/writer_box_drawing.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"

namespace mainwindow {

namespace {

using namespace layouts;
using Type = plat::GadgetEventType;

// The kind buttons in the order a press looks at them.
constexpr std::array<int, 7> kKindButtons = {kSurfaceLogo, kSurfacePortrait, kSurfaceFrame, kSurfaceTextObject,
                                             kSurfaceImage, kSurfaceCircle, kSurfaceBox};

// The notepad picture with the edit overlay.
constexpr int kEditTextIcon = 16515;


// Splits at each line feed and keeps empty lines: "a\n" gives "a" and "", and an empty text gives
// one empty line. Joined therefore restores exactly the text that was split.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = text.find('\n', start);
    // On the last line lf is npos, so the count is huge and substr stops at the end of the text.
    lines.push_back(text.substr(start, lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
  return text;
}

// The art as Lines needs it, since Lines splits at "\n" alone and knows no other line end.
std::string ArtText() { return SurfaceTextLines(plat::GetGadgetText(kSurfaceText)); }

// The grabbed edges and the anchor may stay as they are, because the press that starts the next
// drag sets both.
void ClearEditing() {
  SurfaceSelectedObject = 0;
  SurfaceDragActive = false;
}

// The edges are a sum of 8 top, 4 bottom, 2 left and 1 right. Opposite corners share a cursor: 5
// is bottom right and 10 is top left, on the same diagonal.
plat::Cursor CursorFor(std::int32_t edges) {
  switch (edges) {
    case 1: case 2: return plat::Cursor::kLeftRight;
    case 4: case 8: return plat::Cursor::kUpDown;
    case 5: case 10: return plat::Cursor::kLeftUpRightDown;
    case 6: case 9: return plat::Cursor::kLeftDownRightUp;
    default: return plat::Cursor::kDefault;
  }
}

// Mouse moves arrive constantly, so the gadget is touched only when the cursor differs from the
// one last set.
void SetCursor(plat::Cursor cursor) {
  if (static_cast<int>(cursor) == CustomSurfaceCursor) return;
  CustomSurfaceCursor = static_cast<int>(cursor);
  plat::SetGadgetCursor(kSurfaceCanvas, cursor);
}

// Draws the whole text on the open drawing with `line` marked at (x, y).
void DrawMarked(const std::string& text, double x, double y, std::int32_t line, double scale) {
  // The caller may already have scaled the drawing. Resetting first lets the white box cover the
  // output in dots and keeps the scale from being applied twice.
  plat::ResetCoordinates();
  plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::RGB(255, 255, 255));
  plat::ScaleCoordinates(scale, scale);
  DrawCustomSurfaceArt(1, text, x / scale, y / scale, line, 1, BoxDrawingOptionsInForce().art);
}

// Canvas dots per layout unit, read from the open drawing, so call it only after StartDrawing. The
// fallback of 1 keeps callers from dividing by zero when the output has no width.
double CanvasScale() {
  const double scale = static_cast<double>(plat::OutputWidth()) / DesignerPageWidth;
  return scale == 0 ? 1.0 : scale;
}

}  // namespace

// Handles a canvas event in a fixed order: add an object if a kind button is down, find what lies
// under the mouse, update the selection, apply the drag or text edit, then redraw. Only a left
// button down starts a drag; the other presses just select, and a double click also edits text.
void HandleSurfaceCanvas() {
  const Type type = static_cast<Type>(CurrentEventType);
  if (type == Type::kMouseLeave || type == Type::kLeftButtonUp) {
    SurfaceDragActive = false;
    return;
  }
  const bool press = type == Type::kLeftClick || type == Type::kRightClick || type == Type::kLeftButtonDown ||
                     type == Type::kLeftDoubleClick;
  if (!press && type != Type::kMouseEnter && type != Type::kMouseMove) return;
  const double x = CurrentEvent.x;
  const double y = CurrentEvent.y;
  SurfaceLastMouse = {x, y};
  std::string text = ArtText();
  if (core::ReadWholeNumber(plat::GetGadgetText(kSurfaceHeight)) <= 0) return;
  if (!plat::StartDrawing(plat::CanvasOutput(kSurfaceCanvas))) return;
  const double scale = CanvasScale();
  SurfaceCanvasScale = scale;
  plat::ScaleCoordinates(scale, scale);

  bool added = false;
  if (type == Type::kLeftButtonDown) {
    for (int button : kKindButtons) {
      if (plat::GetGadgetState(button) == 0) continue;
      plat::SetGadgetState(button, 0);
      // The new line goes in front of the text, so the object is number 1 and every older object
      // moves up by one. Edges of 0 make the drag that follows move the whole object.
      text = NewSurfaceObjectLine(button, x / scale, y / scale) + text;
      plat::SetGadgetText(kSurfaceText, text);
      SurfaceSelectedObject = 1;
      SurfaceDragActive = true;
      SurfaceDragAnchor = {x, y};
      SurfaceGrabbedEdges = 0;
      added = true;
      break;
    }
  }

  // The result packs two numbers: the remainder is the object's line, 0 for none, and the quotient
  // is the edges under the mouse. Top left of object 3 comes back as 10 * kArtHandleFactor + 3.
  const std::int32_t hit = DrawCustomSurfaceArt(1, text, x / scale, y / scale, -1, 0, BoxDrawingOptionsInForce().art);
  std::int32_t object = hit % kArtHandleFactor;
  std::int32_t edges = hit / kArtHandleFactor;
  // While dragging, the mouse can slip off the handle, so the cursor follows the edges that were
  // grabbed.
  SetCursor(CursorFor(edges == 0 && SurfaceDragActive ? SurfaceGrabbedEdges : edges));
  if (press) {
    // A press that just added an object keeps it selected and dragged.
    if (!added) {
      SurfaceSelectedObject = object;
      SurfaceGrabbedEdges = edges;
    }
  } else if (SurfaceSelectedObject > 0) {
    object = SurfaceSelectedObject;
    edges = SurfaceGrabbedEdges;
  }

  if (SurfaceSelectedObject > 0) {
    std::vector<std::string> lines = Lines(text);
    const std::size_t n = static_cast<std::size_t>(SurfaceSelectedObject);
    // The selection is only a line number, so it is checked against the text as it is now.
    if (n <= lines.size()) {
      std::string read = lines[n - 1];
      read.erase(0, read.find_first_not_of(' ') == std::string::npos ? read.size() : read.find_first_not_of(' '));
      SurfaceObject line = ReadSurfaceObject(read);
      if (type == Type::kLeftDoubleClick) {
        // The button release may go to the input window instead of the canvas, so the drag ends
        // before it opens.
        SurfaceDragActive = false;
        // The input window shows each "|" as a line break and gives them
        // back as "|"; its Cancel gives the text unchanged.
        if (line.kind == "text") line.text = core::AskForTextInput(line.text, "Edit text field", kEditTextIcon);
      } else if (type == Type::kLeftButtonDown && !SurfaceDragActive) {
        SurfaceDragAnchor = {x, y};
        SurfaceDragActive = true;
      } else if (SurfaceDragActive) {
        const double dx = x - SurfaceDragAnchor[0];
        const double dy = y - SurfaceDragAnchor[1];
        // The line already holds the movement so far, so each step counts only from the last one.
        // With the anchor at 100, moves to 104 and 107 give 4 and then 3.
        SurfaceDragAnchor = {x, y};
        DragSurfaceObject(line, SurfaceGrabbedEdges, dx, dy, scale);
      }
      const std::string rebuilt = WriteSurfaceObject(line);
      if (rebuilt != read) {
        lines[n - 1] = rebuilt;
        text = Joined(lines);
        plat::SetGadgetText(kSurfaceText, text);
      }
    }
  }
  DrawMarked(text, x, y, SurfaceSelectedObject > 0 ? SurfaceSelectedObject : object, scale);
  plat::StopDrawing();
}

namespace {

void MoveSurfaceObject(int step) {
  std::vector<std::string> lines = Lines(ArtText());
  const int n = SurfaceSelectedObject;
  const int other = n + step;
  if (n <= 0 || other <= 0 || other > static_cast<int>(lines.size()) || n > static_cast<int>(lines.size())) return;
  std::swap(lines[static_cast<std::size_t>(n - 1)], lines[static_cast<std::size_t>(other - 1)]);
  SurfaceSelectedObject = other;
  const std::string text = Joined(lines);
  plat::SetGadgetText(kSurfaceText, text);
  if (!plat::StartDrawing(plat::CanvasOutput(kSurfaceCanvas))) return;
  DrawMarked(text, SurfaceLastMouse[0], SurfaceLastMouse[1], other, CanvasScale());
  plat::StopDrawing();
}

void DeleteSurfaceObject() {
  std::vector<std::string> lines = Lines(ArtText());
  const int n = SurfaceSelectedObject;
  if (n <= 0 || n > static_cast<int>(lines.size())) return;
  // The line goes, its line feed with it; the last line leaves the one before.
  lines.erase(lines.begin() + (n - 1));
  std::string text = Joined(lines);
  if (n > static_cast<int>(lines.size()) && !lines.empty()) text += "\n";
  plat::SetGadgetText(kSurfaceText, text);
  RedrawCustomSurfaceCanvas(0.0, 0.0, 0, 1);
  SurfaceSelectedObject = 0;
}

void LoadSurfaceTemplate() {
  const int item = plat::GetGadgetState(kSurfaceTemplates);
  if (item <= 0) return;
  // Item data holds the template's index plus one, so an item without data gives -1 and fails the
  // range check below.
  const std::int64_t index = plat::GetGadgetItemData(kSurfaceTemplates, item) - 1;
  const std::vector<SurfaceTemplate>& templates = LayoutTemplateList();
  if (index >= 0 && index < static_cast<std::int64_t>(templates.size()) &&
      (core::IsBlankText(plat::GetGadgetText(kSurfaceText)) ||
       core::ConfirmAction(
           "load this template, it will replace what you have now (you may have to adjust the custom fonts and/or "
           "margins)"))) {
    const SurfaceTemplate& chosen = templates[static_cast<std::size_t>(index)];
    plat::SetGadgetText(kSurfaceText, chosen.artText);
    // The template's text replaces the whole art, line ends and all.
    CustomSurfaceArtCrLf = std::string_view(chosen.artText).find("\r\n") != std::string_view::npos;
    plat::SetGadgetText(kSurfaceHeight, std::to_string(chosen.height));
    plat::SetGadgetState(kSurfaceHeight, chosen.height);
    plat::SetGadgetState(kSurfaceBreak, chosen.pageBreak);
    // The old line numbers mean nothing in the new text, and the canvas must take the template's
    // height.
    ClearEditing();
    FitCustomSurfaceCanvas();
  }
  // Going back to item 0, even after a refusal, lets the same template be chosen again.
  plat::SetGadgetState(kSurfaceTemplates, 0);
}

}  // namespace

std::string CheckSurfaceHeight(std::string_view typed) {
  const std::string_view text = core::TrimBlanks(typed);
  std::int32_t value = 0;
  // At most five characters are accepted, so the number read stays small. "2970" passes, "2971"
  // fails the range, and "-5" and "12.5" fail on their characters.
  bool digits = !text.empty() && text.size() <= 5;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (digits) value = core::ReadWholeNumber(text);
  if (!digits || value < 1 || value > 2970) return "The height should be a whole number from 1 to 2970.";
  return {};
}

namespace {

// Builds the section in the owner's own format. For the advanced layout, border 2 and height 400
// give "11,2,400," followed by the art; for other owners the art comes after "F," and the height
// and a page break flag of 0 or 1 close it. A refused height leaves the editor open with nothing
// stored.
void SaveSurface() {
  const std::string height(core::TrimBlanks(plat::GetGadgetText(kSurfaceHeight)));
  if (const std::string problem = CheckSurfaceHeight(height); !problem.empty()) {
    core::ShowWarningMessage(problem);
    return;
  }
  const int owner = plat::GetWindowData(kSurfaceWindow);
  if (owner == 0) return;  // not open for a section
  const std::string art = core::EncodeServerValue(SurfaceTextToStore(plat::GetGadgetText(kSurfaceText)));
  std::string section;
  if (owner == kAdvancedEditWindow)
    section = "11," + std::to_string(std::max(plat::GetGadgetState(kSurfaceBorder), 0)) + "," + height + "," + art;
  else
    section = "F," + art + "," + height + "," + std::to_string(plat::GetGadgetState(kSurfaceBreak) == 1 ? 1 : 0);
  // After an add the palette offers the footer next.
  StoreEditorSection(kSurfaceWindow, owner, section, 10);
}

}  // namespace

void ConnectSurfaceEditor() {
  SetGadgetHandler(kSurfaceHelp, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kSurfaceTemplates, [] {
    if (CurrentEventIs(Type::kChange)) LoadSurfaceTemplate();
  });
  SetGadgetHandler(kSurfaceDelete, DeleteSurfaceObject);
  SetGadgetHandler(kSurfaceOk, SaveSurface);
  SetGadgetHandler(kSurfaceCancel, [] { CloseEditorSection(kSurfaceWindow, plat::GetWindowData(kSurfaceWindow)); });
  SetGadgetHandler(kSurfaceHeight, FitCustomSurfaceCanvas);
  SetGadgetHandler(kSurfaceScale, FitCustomSurfaceCanvas);
  SetGadgetHandler(kSurfaceCanvas, HandleSurfaceCanvas);
  SetGadgetHandler(kSurfaceText, [] {
    if (!CurrentEventIs(Type::kChange)) return;
    // Typing can add or remove lines, so a kept number could point at another object.
    ClearEditing();
    RedrawCustomSurfaceCanvas(0.0, 0.0, 0, 1);
  });
  SetGadgetHandler(kSurfaceUp, [] { MoveSurfaceObject(-1); });
  SetGadgetHandler(kSurfaceDown, [] { MoveSurfaceObject(1); });
  for (int button : kKindButtons) {
    // Releases the other kind buttons so that at most one stays down. The pressed one keeps its
    // state until a left button down on the canvas uses it up.
    SetGadgetHandler(button, [button] {
      for (int other : kKindButtons)
        if (other != button) plat::SetGadgetState(other, 0);
      RedrawCustomSurfaceCanvas(0.0, 0.0, 0, 1);
      ClearEditing();
    });
  }
  SetWindowSizeHandler(kSurfaceWindow, [] { ResizeLayoutDesigner(0); });
}

}  // namespace mainwindow
