// The report editor's canvas events: the dispatch of a writer box's events,
// the caret and selection placed with the mouse, focus and wheel.
#include "editor/report_editor_events.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/report_editor.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/pronoun_conversion.h"
#include "writing/text_tags.h"

namespace mainwindow {

using plat::GadgetEventType;
using writing::WriterBox;

namespace {

constexpr int kWheelStep = 50;

int RoundedPosition(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

// The text from lo to hi (character positions).
std::string TextBetween(const std::u32string& text, std::int32_t lo, std::int32_t hi) {
  const auto n = static_cast<std::int32_t>(text.size());
  lo = std::clamp(lo, 0, n);
  hi = std::clamp(hi, lo, n);
  return core::FromUtf32(std::u32string_view(text).substr(std::size_t(lo), std::size_t(hi - lo)));
}

// With tags hidden neither end of a selection stands inside a tag: lo moves
// before the "[" it follows, hi after the "]" it precedes.
void WidenOverHiddenTags(const std::u32string& text, std::int32_t& lo, std::int32_t& hi) {
  if (core::Settings.ShowCommands != 0) return;
  const auto n = static_cast<std::int32_t>(text.size());
  for (std::int32_t p = lo - 1; p >= 0 && lo > 0; --p) {
    if (text[std::size_t(p)] == U'[') {
      lo = p;
      break;
    }
    if (text[std::size_t(p)] == U']') break;
  }
  for (std::int32_t p = hi; p < n && hi < n; ++p) {
    if (text[std::size_t(p)] == U']') {
      hi = p + 1;
      break;
    }
    if (text[std::size_t(p)] == U'[') break;
  }
}

// The first recorded cell strictly holding the point.
const layouts::DrawnWordArea* CellAt(int x, int y) {
  for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) {
    if (cell.x1 < x && x < cell.x2 && cell.y1 < y && y < cell.y2) return &cell;
  }
  return nullptr;
}

// Every other box loses the caret and is drawn again without it.
void DeactivateOtherBoxes(const WriterBox& keep) {
  for (WriterBox& other : writing::WriterBoxList) {
    if (&other != &keep && other.active != 0) {
      other.active = 0;
      other.drawn = 0;
    }
  }
}

void Activate(WriterBox& box) {
  box.active = 1;
  ActiveWriterBoxId = box.id.value();
}

// Leaving a box: the word at the caret is converted, the selection kept.
void LeaveBox(WriterBox& box) {
  if (!BoxEditable(box) || box.active == 0) return;
  const std::int32_t start = box.selection_start;
  const std::int32_t end = box.selection_end;
  ConvertActiveWord(box);
  box.selection_start = start;
  box.selection_end = end;
}

void Wheel(int notches) {
  if (!plat::IsGadget(ids::kEditorArea)) return;
  const int position = plat::GetGadgetAttribute(ids::kEditorArea, plat::GadgetAttribute::kScrollY);
  plat::SetGadgetAttribute(ids::kEditorArea, plat::GadgetAttribute::kScrollY, position - kWheelStep * notches);
}

}  // namespace

// --- Lookups and rights ---------------------------------------------------------

WriterBox* WriterBoxById(std::int64_t id) {
  if (id == 0) return nullptr;
  for (WriterBox& box : writing::WriterBoxList) {
    if (box.id.value() == id) return &box;
  }
  return nullptr;
}

WriterBox* CurrentWriterBox() { return WriterBoxById(CurrentWriterBoxId); }

WriterBox* ActiveWriterBox() {
  WriterBox* box = WriterBoxById(ActiveWriterBoxId);
  return box != nullptr && box->active != 0 ? box : nullptr;
}

WriterBox* WriterBoxOfCanvas(int gadget) {
  if (gadget <= 0) return nullptr;
  for (WriterBox& box : writing::WriterBoxList) {
    if (box.canvas == gadget) return &box;
  }
  return nullptr;
}

bool BoxSelectable(const WriterBox& box) {
  return box.locked == 0 || (box.locked == 1 && core::CurrentUserCensor == 0);
}

// --- Drawing ----------------------------------------------------------------------

void RecordBoxCells(WriterBox& box) {
  layouts::DrawnWordAreaList.clear();
  layouts::DrawWriterBox(box, 0, 1);
}

bool ConvertActiveWord(WriterBox& box) {
  if (!BoxEditable(box) || box.active == 0 || box.type != writing::BoxReportText) return false;
  if (writing::ActiveReportBox() != &box) return false;
  const std::string before = box.text;
  writing::ConvertWordAtCursor();
  return box.text != before;
}

// --- Mouse editing -------------------------------------------------------------

void HandleReportTextMouse(WriterBox& box, int type, int x, int y, int modifiers) {
  const auto kind = static_cast<GadgetEventType>(type);
  const bool press = kind == GadgetEventType::kLeftButtonDown;
  const bool rightClick = kind == GadgetEventType::kRightClick;
  // A press sets the selection's anchor; with Shift it keeps the anchor of
  // the box's selection and extends it to the point pressed.
  const bool extend = press && (modifiers & plat::Modifier::kShift) != 0 && box.active != 0;
  if (press && BoxEditable(box) && box.active != 0) {
    if (extend) ConvertKeepingSelection(box);
    else ConvertActiveWord(box);
  }
  const std::int32_t anchor = SelectionAnchor(box);
  if (!BoxSelectable(box)) return;
  if (EditorMouseDragging == 1 || press || rightClick) {
    if (press || rightClick) {
      DeactivateOtherBoxes(box);
      // The characters' places are those of the box pressed: the pointer's
      // entering it, which records them, may have come during a wait that
      // held this press and not the entering.
      RecordBoxCells(box);
    }
    EditorMouseDragging = 1;
    if (const layouts::DrawnWordArea* cell = CellAt(x, y)) {
      const std::u32string text = core::ToUtf32(box.text);
      const auto length = static_cast<std::int32_t>(text.size());
      const std::int32_t p = std::clamp(cell->character_position, 0, length);
      box.caret = p;
      if (const std::int32_t before = writing::CaretBeforeNaming(box); before != writing::CaretInEmptyText) {
        // The statement list reads from where the caret now stands.
        writing::CaretInEmptyText = before;
        if (auto& draw = writing::EditorHooks().drawStatementList) draw();
      }
      if (!rightClick) {
        box.selection_end = p;
        if (press) box.selection_start = extend ? anchor : p;
      }
      const bool forward = box.selection_start <= box.selection_end;
      std::int32_t lo = std::clamp(std::min(box.selection_start, box.selection_end), 0, length);
      std::int32_t hi = std::clamp(std::max(box.selection_start, box.selection_end), 0, length);
      if (rightClick && (p < lo || p > hi)) lo = hi = p;
      WidenOverHiddenTags(text, lo, hi);
      writing::ActiveSelectionText = lo == hi ? std::string() : TextBetween(text, lo, hi);
      box.selection_start = forward ? lo : hi;
      box.selection_end = forward ? hi : lo;
    }
    Activate(box);
    layouts::DrawWriterBox(box, 1);
  }
  if (kind == GadgetEventType::kLeftButtonUp) {
    EditorMouseDragging = 0;
    if (writing::ActiveSelectionText.size() >= 2 && writing::ActiveSelectionText.front() == '[' && writing::ActiveSelectionText.back() == ']') {
      box.selection_start = box.selection_end = box.caret;
      writing::ActiveSelectionText.clear();
      layouts::DrawWriterBox(box, 1);
    }
  }
  if (rightClick) {
    EditorMouseDragging = 0;
    ShowReportTextMenu(box);
  }
}

// --- Dispatch --------------------------------------------------------------------

void HandleEditorGadgetEvent() {
  const plat::Event event = CurrentEvent;
  if (!plat::IsGadget(event.gadget) || plat::GadgetType(event.gadget) != plat::GadgetKind::kCanvas) return;
  WriterBox* found = WriterBoxOfCanvas(event.gadget);
  if (found == nullptr) return;
  WriterBox& box = *found;
  // The box's drawing thread reads its text, caret and size: it is left alone.
  if (box.busy.load() != 0) {
    if (event.type == GadgetEventType::kMouseWheel) Wheel(event.wheelDelta);
    return;
  }
  CurrentWriterBoxId = box.id.value();
  CurrentWriterBoxText = box.text;
  const GadgetEventType kind = event.type;
  const int type = static_cast<int>(kind);
  const bool mouse = kind == GadgetEventType::kLeftButtonDown || kind == GadgetEventType::kMouseMove ||
                     kind == GadgetEventType::kLeftButtonUp || kind == GadgetEventType::kLeftClick ||
                     kind == GadgetEventType::kRightClick;
  if (mouse) {
    // Canvas pixels to layout units as the box's drawing maps them: its
    // scale, times the canvas's pixels for each of the width it was laid
    // out at.
    double scale = box.scale > 0 ? box.scale : 1.0;
    if (const int shown = plat::GadgetWidth(event.gadget); shown > 0 && box.canvas_width > 0)
      scale *= double(shown) / box.canvas_width;
    const int x = RoundedPosition(event.x / scale);
    const int y = RoundedPosition(event.y / scale);
    const int h = RoundedPosition(plat::GadgetHeight(event.gadget) / scale);
    switch (box.type) {
      case writing::BoxTitle:
        if (kind == GadgetEventType::kLeftClick || kind == GadgetEventType::kRightClick)
          HandleHeadingClick(box, kind == GadgetEventType::kRightClick);
        break;
      case writing::BoxReportText:
        if (kind == GadgetEventType::kLeftClick) HandleReportTextClick(box, x, y, h, event.modifiers);
        else HandleReportTextMouse(box, type, x, y, event.modifiers);
        break;
      case writing::BoxGrid:
        if (kind == GadgetEventType::kLeftClick) HandleGridClick(box, x, y, h);
        if (kind == GadgetEventType::kRightClick && BoxEditable(box)) ShowGridMenu(box);
        break;
      case writing::BoxSubHeading:
      case writing::BoxPreText:
      case writing::BoxPostText:
        if (kind == GadgetEventType::kRightClick && BoxEditable(box)) ShowGradesMenu();
        break;
      default:
        break;
    }
    return;
  }
  switch (kind) {
    case GadgetEventType::kMouseWheel:
      Wheel(event.wheelDelta);
      break;
    case GadgetEventType::kKeyDown:
      if (box.type == writing::BoxReportText) HandleEditorKeyDown(box, event.key, event.modifiers);
      break;
    case GadgetEventType::kInput:
      if (box.type == writing::BoxReportText && event.character >= 32)
        HandleEditorCharacter(box, static_cast<char32_t>(event.character));
      break;
    case GadgetEventType::kMouseEnter:
    case GadgetEventType::kFocus:
      if (box.type == writing::BoxReportText) RecordBoxCells(box);
      break;
    case GadgetEventType::kLostFocus:
      if (box.type == writing::BoxReportText) LeaveBox(box);
      break;
    default:
      break;
  }
}

}  // namespace mainwindow
