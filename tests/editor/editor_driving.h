#pragma once
// Driving the signed-in main window as a teacher does: the program's icons
// and a dictionary loaded as the start-up loads them, a click on a row of
// the student list, the main window's timers run (the writer boxes drawn),
// and clicks and drags on a writer box's canvas in layout units or caret
// positions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_util.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/report_editor_events.h"
#include "icon_mapping.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "writing/writer_box.h"

namespace mainwindow_test {

// The program's icon list as the start-up loads it (image n = icon n), from
// the pictures made at build time.
inline void LoadIconList() {
  const auto mapping = core::ReadWholeFile(std::string(VELTRANO_SOURCE_DIR) + "/art/icons/mapping.txt");
  ASSERT_TRUE(mapping.has_value());
  const std::string resources = std::string(VELTRANO_BINARY_DIR) + "/generated_resources/";
  for (const mkicons::IconEntry& entry : mkicons::ParseMapping(*mapping).entries)
    if (entry.number >= 0) plat::LoadImage(entry.number, resources + mkicons::OutputPath(entry));
}

// A "dictionary.dat" block of whole words.
inline std::vector<std::uint8_t> DictionaryBlock(const std::vector<std::string>& words) {
  std::vector<std::uint8_t> block;
  for (const std::string& w : words) {
    block.push_back(1);
    block.insert(block.end(), w.begin(), w.end());
  }
  block.push_back(0);
  return block;
}

// One pass of the loop for every event that is waiting.
inline void DispatchWaitingEvents() {
  for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
}

// The canvas y of the middle of the row of student index i.
inline int StudentRowY(int i) {
  using namespace mainwindow::ids;
  return mainwindow::StudentListHeader + kStudentRowHeight * i + kStudentRowHeight / 2;
}

inline void ClickStudentRow(int i, int modifiers = 0) {
  using mainwindow::ids::kStudentListCanvas;
  using plat::test::MouseAction;
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kMove, 60, StudentRowY(i), modifiers));
  DispatchWaitingEvents();
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kLeftDown, 60, StudentRowY(i), modifiers));
  ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, MouseAction::kLeftUp, 60, StudentRowY(i), modifiers));
  DispatchWaitingEvents();
}

// Lets the main window's timers run (the drawing timer draws the writer
// boxes) until every box with a canvas is drawn, for half a minute at most.
inline void RunTimers() {
  for (int spent = 0; spent < 30000; spent += 20) {
    plat::test::Pump(20);
    DispatchWaitingEvents();
    bool drawn = true;
    for (const writing::WriterBox& box : writing::WriterBoxList)
      drawn = drawn && (box.canvas == 0 || (box.drawn != 0 && box.busy.load() == 0));
    if (drawn && spent >= 100) return;
  }
  ADD_FAILURE() << "the writer boxes were not drawn";
}

// The row of a listed student, -1 when the student is not listed.
inline int StudentRow(std::int32_t student) {
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[std::size_t(i)].id == student) return i;
  return -1;
}

// Chooses a listed student by a click on the student's row, and lets the
// report be drawn.
inline void ChooseStudent(std::int32_t student, int modifiers = 0) {
  const int row = StudentRow(student);
  ASSERT_GE(row, 0) << "student " << student << " is not listed";
  ClickStudentRow(row, modifiers);
  RunTimers();
}

// The report-text box of a subject, nullptr when the report has none.
inline writing::WriterBox* ReportBoxOf(std::int32_t subject) {
  for (writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText && box.subject == subject) return &box;
  return nullptr;
}

// Presses and releases the left button at (x, y) of a box, in layout units.
inline void ClickBoxAt(const writing::WriterBox& box, int x, int y) {
  const int px = static_cast<int>(x * box.scale + 0.5);
  const int py = static_cast<int>(y * box.scale + 0.5);
  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, plat::test::MouseAction::kLeftDown, px, py));
  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, plat::test::MouseAction::kLeftUp, px, py));
  DispatchWaitingEvents();
}

// The middle of the margin's AI button of a report-text box, in layout units.
inline std::pair<int, int> AiButtonOf(const writing::WriterBox& box) {
  return {writing::PageWidth - 40, static_cast<int>((box.height - 37.5) / 2 + 12)};
}

// Canvas pixels of the middle of the character at a caret position.
inline std::pair<int, int> PointOfPosition(writing::WriterBox& box, std::int32_t position) {
  mainwindow::RecordBoxCells(box);
  for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) {
    if (cell.character_position == position && cell.x2 > cell.x1) {
      return {static_cast<int>((cell.x1 + cell.x2) / 2.0 * box.scale),
              static_cast<int>((cell.y1 + cell.y2) / 2.0 * box.scale)};
    }
  }
  ADD_FAILURE() << "no cell at " << position;
  return {0, 0};
}

// The mouse on a box at a caret position.
inline void MouseAtPosition(writing::WriterBox& box, plat::test::MouseAction action, std::int32_t position) {
  const auto [x, y] = PointOfPosition(box, position);
  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, action, x, y));
  DispatchWaitingEvents();
}

// A click right of the end of the text, on its last line: the caret goes
// to the end.
inline void ClickAfterText(writing::WriterBox& box) {
  using plat::test::MouseAction;
  const auto last = static_cast<std::int32_t>(core::ToUtf32(box.text).size()) - 1;
  const auto [x, y] = PointOfPosition(box, last);
  for (MouseAction action : {MouseAction::kLeftDown, MouseAction::kLeftUp}) {
    ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, action, x + 40, y));
    DispatchWaitingEvents();
  }
}

// Selects the text from one caret position to another by dragging.
inline void DragOverText(writing::WriterBox& box, std::int32_t from, std::int32_t to) {
  using plat::test::MouseAction;
  MouseAtPosition(box, MouseAction::kLeftDown, from);
  MouseAtPosition(box, MouseAction::kMove, to);
  MouseAtPosition(box, MouseAction::kLeftUp, to);
}

inline void RightClickAtPosition(writing::WriterBox& box, std::int32_t position) {
  using plat::test::MouseAction;
  MouseAtPosition(box, MouseAction::kRightDown, position);
  MouseAtPosition(box, MouseAction::kRightUp, position);
}

}  // namespace mainwindow_test
