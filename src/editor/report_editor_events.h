#pragma once
// The report editor's own events: what a writer box's canvas receives
// (mouse, keys, typed characters, focus, wheel) once the main loop's
// dispatch finds no handler of its own for the canvas, the clicks on the
// boxes' margin controls, and the pop-up menus of a right click.
//
// Boxes are named by their writer box id and looked up in WriterBoxList on
// every use, so that a list rebuilt for another student never leaves a name
// pointing at a freed box.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/recovery_file.h"
#include "writing/paragraph_queue.h"
#include "writing/writer_box.h"

namespace mainwindow {

// --- Editor state -------------------------------------------------------------
// The box of the last editor event (0: none yet) and its text as the event
// found it. The raw edit, recover, restore and reset commands act on it.
inline std::int64_t CurrentWriterBoxId = 0;
inline std::string CurrentWriterBoxText;
// The box holding the caret, read by the menu commands; 0 when none.
inline std::int64_t ActiveWriterBoxId = 0;
// 1 from a left press in a report-text box until its release.
inline std::int32_t EditorMouseDragging = 0;
// The selected text of the active box and the flag of a caret at the start
// of its text are the editing commands' (writing::ActiveSelectionText,
// writing::CaretInEmptyText).

// The statement panel's subject as the clicks last pointed it.
inline std::string StatementPanelSubjectKey;
inline std::string StatementPanelLanguage;
inline std::string StatementPanelCountry;
// The AI Copy window's result text; emptied when the AI actions menu opens.
inline std::string AiResultText;
// The records of the recovery file loaded last (menu 151); the context menu
// offers "Recover" while there are any.
inline std::vector<core::RecoveryTextRecord> RecoveryTextList;

// The boxes named above, looked up in WriterBoxList; nullptr when the box is
// gone (or, for the active box, no longer holds the caret).
writing::WriterBox* CurrentWriterBox();
writing::WriterBox* ActiveWriterBox();
// The box whose canvas is this gadget; nullptr when none.
writing::WriterBox* WriterBoxOfCanvas(int gadget);
writing::WriterBox* WriterBoxById(std::int64_t id);

// Rights: an editable box may change (the one guard of every command that
// changes a box: not locked, the school's current report period, not drawn
// by a thread); a selectable one takes the caret and a selection. Past
// report periods are read-only for everybody.
using writing::BoxEditable;
bool BoxSelectable(const writing::WriterBox& box);

// --- The canvas events --------------------------------------------------------
// The main loop's default gadget handler: the event in CurrentEvent. A box
// that a drawing thread still draws takes no event but the wheel's scroll.
void HandleEditorGadgetEvent();

// Pieces of it, for the handlers of each kind (x, y in layout units of the
// box).
void HandleReportTextMouse(writing::WriterBox& box, int type, int x, int y, int modifiers = 0);
void HandleEditorKeyDown(writing::WriterBox& box, int key, int modifiers);
void HandleEditorCharacter(writing::WriterBox& box, char32_t character);
void HandleReportTextClick(writing::WriterBox& box, int x, int y, int h, int modifiers);
void HandleHeadingClick(writing::WriterBox& box, bool rightClick);
// The subject of the box the caret went to becomes the current one and the
// statement panel shows its bank (as a click on the box does).
void FollowCaretSubject(writing::WriterBox& box);
void HandleGridClick(writing::WriterBox& box, int x, int y, int h);

// Draws the box with the caret recording the cells of its drawn characters.
void RecordBoxCells(writing::WriterBox& box);
// Converts the word at the caret of the box (when it is active and
// editable) into its placeholder; true when it changed.
bool ConvertActiveWord(writing::WriterBox& box);
// ConvertActiveWord with the selection and the caret kept, moved by what
// the word gained where they lie after it.
void ConvertKeepingSelection(writing::WriterBox& box);
// The end of the box's selection that stays while Shift with a key or a
// click moves the caret: the end away from the caret; the caret itself when
// nothing is selected.
std::int32_t SelectionAnchor(const writing::WriterBox& box);
// The ending step of every key: the caret-at-start flag follows the caret
// and the statement list is redrawn when it changes.
void FinishEditorKey(const writing::WriterBox& box);
// Steps the text scale of a report-text box that BoxEditable allows to
// change (else nothing happens): 10, 50 with Shift, 1 with Control, back to
// 0 with both; kept within -100 to 100 (a high beep at the limit); the box
// is marked edited and fitted, and the step's beep sounded.
void StepTextSize(writing::WriterBox& box, bool larger, int modifiers);
// Switches the tags of report texts shown (1) or hidden (0).
void SetShowCommands(std::int32_t shown);

// Beeps of the editor: a refused character or an out-of-range size.
inline constexpr int kLimitBeepHz = 2000;
inline constexpr int kBeepMs = 100;

// --- Pop-up menus --------------------------------------------------------------
void ShowReportTextMenu(writing::WriterBox& box);
void ShowGridMenu(writing::WriterBox& box);
void ShowGradesMenu();
// The other words of a word's alternatives group, in menu order; empty when
// the word (compared exactly) is in no group.
std::vector<std::string> WordAlternatives(std::string_view word);

}  // namespace mainwindow
