#pragma once
// The editing commands of the report editor: they change the text, caret and
// selection of the active report-text box on behalf of the editor's keys,
// mouse, menus and dialogs (inserting text, tags and pasted text at the
// caret, replacing the word at the caret by a spelling suggestion, editing a
// box's raw text in a large window, moving the editing focus to the next
// editable box or to a subject), and the tag and pronoun operations of
// text_tags.h and pronoun_conversion.h applied to the active box with its
// refresh.
//
// The active report-text box is the first box of WriterBoxList, in list
// order, of type BoxReportText whose active flag is set; it is changed only
// when BoxEditable (paragraph_queue.h) allows, and every change marks it
// edited for saving. Positions count characters from 0.
//
// Drawing, laying out, scrolling the editor and undo records go through the
// procedures that the composition root plugs into EditorHooks()
// (editor_hooks.h); a hook left empty does nothing. Window thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "writing/text_tags.h"
#include "writing/writer_box.h"

namespace writing {

// ---- Editor state shared with the main window's editor ------------------------

// 1 while the caret of the active box stands where a statement put in reads
// as from a paragraph start: nothing before the caret in its paragraph names
// the student (an empty text, the start of a line, or text without a name
// placeholder or pronoun group), else 0. The statement list reads by it.
inline std::int32_t CaretInEmptyText = 0;

// CaretInEmptyText for a box's text and caret (StudentNamedAtEnd of the
// text before the caret).
std::int32_t CaretBeforeNaming(const WriterBox& box);

// The characters of a word for the spelling commands (EditorLetters): "a" to
// "z" in either case and "-".
bool IsEditorLetter(char32_t c);

// ---- The active box -------------------------------------------------------------

// The index in WriterBoxList of the active report-text box, locked or not;
// none when no report-text box is active. The list's current element is
// left where it was.
std::optional<std::size_t> ActiveReportBoxIndex();
// The active report-text box, or nullptr.
WriterBox* ActiveReportBox();
// The same, or nullptr when BoxEditable refuses it (locked, a past report
// period, still drawn by a thread): the box an editing command may change.
WriterBox* EditableReportBox();
// The text selected in the active report-text box as it stands; empty when
// nothing is selected or no box is active. Copy, Cut, the styles, colours
// and placeholder variants take it.
std::string ActiveBoxSelection();

// The fields of a box that the tag and pronoun operations work on.
ReportTextView TextViewOf(WriterBox& box);

// Refreshes a box whose text a command changed: marks it edited for saving
// (MarkBoxEdited), measures it again with the editor's word areas recorded
// afresh (EditorHooks().measureEditedBox) and clears its drawn flag, so that
// the next drawing step draws it, and only it. For the active box,
// ActiveSelectionText becomes what the box has selected after the change.
// When its measured height now differs, or relayout is set, the editor is
// laid out again (layoutReportEditor with force 1, which marks for drawing
// the boxes whose place on their page shows), and with relayout every box is
// marked for drawing; only then does revealCaret set the box's reveal_caret
// flag.
// 1 when the editor was laid out again, else 0.
std::int32_t RefreshEditedBox(WriterBox& box, std::int32_t relayout = 0, std::int32_t revealCaret = 0);

// ---- Text at the caret -----------------------------------------------------------

// Replaces the selection of the active box by text and puts the caret and
// selection after it. allowEmpty 0: an empty text does nothing (1: an empty
// text deletes the selection). recordUndo: an undo snapshot of the box is
// taken first. absorbSpace: a space just before the selection (not the
// first character) is replaced as well. replaceAll: the text replaces the
// box's whole text. The box is refreshed; forceRelayout lays the editor out
// again even when the height stayed, and revealCaret then asks the next
// drawing to scroll the caret into view. 1 when the editor was laid out
// again, else 0 (also when no unlocked report-text box is active). The
// active box's canvas gets the keyboard focus.
std::int32_t InsertTextAtCaret(std::string_view text, std::int32_t allowEmpty = 0, std::int32_t forceRelayout = 0,
                               std::int32_t revealCaret = 0, std::int32_t recordUndo = 0,
                               std::int32_t absorbSpace = 0, std::int32_t replaceAll = 0);

// The word at the caret of the active unlocked box: the run of EditorLetters
// around the selection, or, when the caret touches no letter, the single
// character just before the caret ("" at the start or with no box).
std::string WordAtCaret();

// Replaces the word at the caret (two letters or more) by word, for a
// spelling suggestion: an undo snapshot first, the caret then in the middle
// of the new word, the editor laid out again. A one-letter word or no
// active unlocked box changes nothing. Always 0.
std::int32_t ReplaceWordAtCaret(std::string_view word);

// Edits text in the raw edit window, a modal window with a loop of its own.
// Ok gives the editor's text with every CR LF and lone CR turned into LF;
// Cancel, closing the window or closing the main window give the text that
// was passed. While the window is open, a given box (unless locked) follows
// the typing at each tick of the main window's drawing timer; on Cancel it
// takes back the text it had when the window opened and is fitted again.
// bannerIcon is an icon value for the window's title banner.
std::string EditTextInLargeEditor(std::string_view text, WriterBox* box, std::string_view title, int bannerIcon,
                                  std::string_view helpTopic);

// ---- Moving the editing focus --------------------------------------------------------

// Activates the first unlocked report-text box with a canvas at or after
// index (0-based in WriterBoxList) that no drawing thread draws: the other
// boxes lose the active flag, the caret goes to the end of its text, the
// current subject becomes its subject (outside group writing), the typed
// word is converted and the editor scrolls to 30 pixels above the last
// heading passed. The index of the box activated, or -1 (nothing changed)
// when none follows.
std::int32_t ActivateNextReportBox(std::int32_t index);

// Scrolls the editor to the title box whose text equals name without regard
// to case (in group writing the first title box) and activates the first
// unlocked report-text box of that subject unless a drawing thread draws it.
// Nothing happens when no title matches.
void ScrollToSubject(std::string_view name);

// ---- Tag and pronoun operations on the active box ---------------------------------

// TidyFormattingTags, StripAllFormattingTags and ConvertWordAtCursor of the
// active unlocked box, which is refreshed when its text changed (a converted
// word also counts a change of the box and asks for the caret to be
// revealed). ExpandSelectionToTags marks the box for drawing. The finders
// give 0 without an active unlocked box.
void TidyFormattingTags();
void StripAllFormattingTags();
void ExpandSelectionToTags();
std::int32_t FindTagBeforeSelection(std::string_view wanted, std::string_view stopper);
std::int32_t FindTagAfterSelection(std::string_view wanted, std::string_view stopper);
void ConvertWordAtCursor();

}  // namespace writing
