/*
 * Wires the grid layout editor's gadgets to their actions. The gadgets' own state and data hold
 * the settings while the window is open; the handlers read or change them there, then measure the
 * grid, redraw the preview or hand the finished section to the window that owns the editor.
 * Measuring is followed by a refresh, because the height it stores decides how tall the canvas is.
 * A clicked cell comes back from the drawing code through the globals GridHitRow and
 * GridHitColumn.
 */
#include "layouts/grid_events.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/server_value.h"
#include "core/text_util.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "layouts/grid_cell_text.h"
#include "layouts/grid_drawing.h"
#include "layouts/grid_layout_editor.h"
#include "layouts/ids.h"
#include "layouts/layout_events.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"

namespace mainwindow {

namespace {

using namespace layouts;
using Type = plat::GadgetEventType;


// The first call stores the needed height in the height gadget, the second resizes the canvas to
// it.
void Measure() {
  DrawGridLayoutPreview(1, -1, -1);
  RefreshGridLayoutPreview();
}

void ChooseColour(int swatch) {
  if (!CurrentEventIs(Type::kLeftClick)) return;
  const int colour = plat::ColourRequester(static_cast<int>(plat::GetGadgetData(swatch)));
  if (colour < 0) return;  // cancelled: the old colour stays
  // GridSpecificationFromGadgets takes the colour from the swatch's gadget data, so the refresh
  // below already draws with the new one.
  core::PaintColourSwatch(swatch, colour);
  RefreshGridLayoutPreview();
}

// Item 0 is the prompt, so item data holds the list index plus one. Only cell text that is not
// blank needs the confirmation. Whatever the answer, the box returns to the prompt.
void LoadGridTemplate() {
  const int item = plat::GetGadgetState(kGridTemplates);
  if (item <= 0) return;
  const std::int64_t index = plat::GetGadgetItemData(kGridTemplates, item) - 1;
  const std::vector<GridTemplate>& templates = GridTemplateList();
  if (index >= 0 && index < static_cast<std::int64_t>(templates.size()) &&
      (core::IsBlankText(plat::GetGadgetText(kGridCellText)) ||
       core::ConfirmAction("load this template, it will replace what you have now (you may have to adjust the grid "
                           "fonts and/or margins)"))) {
    const GridTemplate& chosen = templates[static_cast<std::size_t>(index)];
    plat::SetGadgetText(kGridCellText, chosen.cellText);
    plat::SetGadgetState(kGridKind, chosen.kind);
    plat::SetGadgetState(kGridRows, chosen.rows);
    plat::SetGadgetText(kGridRows, std::to_string(chosen.rows));
    plat::SetGadgetState(kGridColumns, chosen.columns);
    plat::SetGadgetText(kGridColumns, std::to_string(chosen.columns));
    Measure();
  }
  plat::SetGadgetState(kGridTemplates, 0);
}

// Cell text with its rows separated by CR LF, as stored.
std::string StoredCellText() {
  const std::string rows = GridCellTextOfEditor();
  std::string stored;
  // The single CR between rows grows to CR LF: "a\rb" becomes "a\r\nb".
  for (char c : rows) stored += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return stored;
}

void SaveGrid() {
  const int owner = plat::GetWindowData(kGridWindow);
  if (owner == 0) return;  // not open for a section
  const std::string problem =
      CheckGridNumbers(plat::GetGadgetData(kGridHeight), plat::GetGadgetState(kGridColumns),
                       plat::GetGadgetState(kGridRows), plat::GetGadgetState(kGridOuterGap),
                       plat::GetGadgetState(kGridInnerGap), plat::GetGadgetState(kGridLineWidth));
  if (!problem.empty()) {
    core::ShowWarningMessage(problem);
    return;
  }
  const int item = plat::GetGadgetState(kGridEditSubject);
  const std::string subject = std::to_string(item >= 0 ? plat::GetGadgetItemData(kGridEditSubject, item) : 0);
  const std::string height = plat::GetGadgetText(kGridHeight);
  // The specification contains commas of its own, so it is encoded to stay one field of the
  // section.
  const std::string spec = core::EncodeServerValue(GridSpecificationFromGadgets());
  const std::string cells = core::EncodeServerValue(StoredCellText());
  std::string section;
  // The advanced window's section runs type, border, subject, height, specification, cells; the
  // other form has no border and puts the cells third. Height and specification are fields 4 and 5
  // in both, and OpenGridLayoutEditWindow reads these same positions.
  if (owner == kAdvancedEditWindow)
    section = "12," + std::to_string(std::max(plat::GetGadgetState(kGridBorder), 0)) + "," + subject + "," + height +
              "," + spec + "," + cells;
  else
    section = "G," + subject + "," + cells + "," + height + "," + spec;
  // After an add the palette offers a subject start next.
  StoreEditorSection(kGridWindow, owner, section, 2);
}

void ClickCell() {
  if (!CurrentEventIs(Type::kLeftClick) || GridLayoutZoom == 0) return;
  // Canvas pixels become layout units: at a zoom of 0.5 a click at pixel 100 is unit 200.
  const double x = std::round(CurrentEvent.x / GridLayoutZoom);
  const double y = std::round(CurrentEvent.y / GridLayoutZoom);
  // Cleared first, because the preview returns without a hit test when the grid has no height, and
  // an old hit would then open a cell.
  GridHitColumn = 0;
  DrawGridLayoutPreview(0, x, y);
  if (GridHitColumn > 0) {
    std::string text = EditGridCellText(GridCellTextOfEditor(), GridHitColumn, GridHitRow);
    for (char& c : text)
      if (c == '\r') c = '\n';
    plat::SetGadgetText(kGridCellText, text);
  }
  // The hit test painted the canvas white without drawing the grid, so it is drawn again even when
  // no cell was found.
  DrawGridLayoutPreview(0, -1, -1);
}

}  // namespace

void ConnectGridEditor() {
  SetGadgetHandler(kGridHelp, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kGridCalcHeight, Measure);
  SetGadgetHandler(kGridHeight, RefreshGridLayoutPreview);
  SetGadgetHandler(kGridTemplates, [] {
    if (CurrentEventIs(Type::kChange)) LoadGridTemplate();
  });
  SetGadgetHandler(kGridOk, SaveGrid);
  SetGadgetHandler(kGridCancel, [] { CloseEditorSection(kGridWindow, plat::GetWindowData(kGridWindow)); });
  SetGadgetHandler(kGridBorder, RefreshGridLayoutPreview);
  SetGadgetHandler(kGridScale, RefreshGridLayoutPreview);
  SetGadgetHandler(kGridImageScale, RefreshGridLayoutPreview);
  SetGadgetHandler(kGridKind, [] {
    if (CurrentEventIs(Type::kChange)) Measure();
  });
  for (int swatch : {kGridLineColour, kGridHeaderColour, kGridCellColour})
    SetGadgetHandler(swatch, [swatch] { ChooseColour(swatch); });
  SetGadgetHandler(kGridCanvas, ClickCell);
  SetGadgetHandler(kGridCellText, [] {
    if (CurrentEventIs(Type::kChange)) DrawGridLayoutPreview(0, -1, -1);
  });
  // Not forced, so an event that leaves the size as it was causes no new layout.
  SetWindowSizeHandler(kGridWindow, [] { ResizeGridLayoutWindow(0); });
}

}  // namespace mainwindow
