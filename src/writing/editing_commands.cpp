/*
 * Carries out editing commands on the report boxes in WriterBoxList. A command looks up the active
 * box, changes its text, caret and selection, then has the box measured and the editor laid out
 * again where needed, mostly through RefreshEditedBox. Caret and selection count characters, so
 * texts are converted to UTF-32 before positions are applied. Drawing, layout, scrolling and undo
 * are reached through EditorHooks, whose callbacks may be unset and are tested before each call.
 * The code also runs a modal window for editing a text in a larger field, and moves the editing
 * focus from box to box.
 */
#include "writing/editing_commands.h"

#include <algorithm>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/modal_loop.h"
#include "kit/window_banner.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "writing/editor_hooks.h"
#include "writing/ids.h"
#include "writing/paragraph_queue.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/statement_text.h"
#include "writing/writer_boxes.h"

namespace writing {

// Gives StudentNamedAtEnd only the text up to the caret and turns its answer round: 0 when the
// student is named there, 1 when not. The caret is clamped first, because substr throws for a
// start past the end and a negative caret would become a huge length.
std::int32_t CaretBeforeNaming(const WriterBox& box) {
  const std::u32string text = core::ToUtf32(box.text);
  const auto caret = static_cast<std::size_t>(std::clamp<std::int32_t>(box.caret, 0, static_cast<std::int32_t>(text.size())));
  return StudentNamedAtEnd(core::FromUtf32(text.substr(0, caret))) ? 0 : 1;
}

// Only ASCII letters and the hyphen belong to a word, so "well-read" is one word, while an
// apostrophe or an accented letter ends it.
bool IsEditorLetter(char32_t c) {
  c = core::AsciiLower(c);
  return (c >= U'a' && c <= U'z') || c == U'-';
}

// ---- The active box -------------------------------------------------------------

std::optional<std::size_t> ActiveReportBoxIndex() {
  // The first active report box wins, so code that activates a box must first clear the flag on
  // the others.
  for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
    const WriterBox& box = WriterBoxList[i];
    if (box.type == BoxReportText && box.active != 0) return i;
  }
  return std::nullopt;
}

// The pointer leads into WriterBoxList and must not be kept across a rebuild of the list.
WriterBox* ActiveReportBox() {
  const std::optional<std::size_t> index = ActiveReportBoxIndex();
  return index ? &WriterBoxList[*index] : nullptr;
}

// Null both when no report box is active and when the active one may not be changed; the commands
// below then do nothing.
WriterBox* EditableReportBox() {
  WriterBox* box = ActiveReportBox();
  return box != nullptr && BoxEditable(*box) ? box : nullptr;
}

std::string ActiveBoxSelection() {
  const WriterBox* box = ActiveReportBox();
  return box != nullptr ? SelectedBoxText(*box) : std::string();
}

// The view stands for the box's own fields: the tag and pronoun commands copy nothing back after
// an operation, so the view must not outlive the box.
ReportTextView TextViewOf(WriterBox& box) {
  return ReportTextView{box.text, box.caret, box.selection_start, box.selection_end, box.locked};
}

namespace {

void FocusCanvas(const WriterBox& box) {
  if (box.canvas != 0 && plat::IsGadget(box.canvas)) plat::SetActiveGadget(box.canvas);
}

void MeasureBox(WriterBox& box) {
  if (EditorHooks().measureEditedBox) EditorHooks().measureEditedBox(box);
}

void ScrollEditorTo(std::int32_t y) {
  if (EditorHooks().scrollEditorTo) EditorHooks().scrollEditorTo(y);
}

// Records the box's text and caret as they are now, so it has to run before the text is changed.
void PushUndo(const WriterBox& box) {
  if (EditorHooks().pushUndoSnapshot) {
    EditorHooks().pushUndoSnapshot(core::CurrentStudentId, box.subject, box.text, box.caret, 1);
  }
}

// Positions stored in a box may lie outside its text. Position 12 in a text of 8 characters gives
// 8, and a negative one gives 0.
std::size_t ClampPosition(std::int32_t position, std::size_t length) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(length)));
}

}  // namespace

// To be called after the text, caret and selection have been set. Returns 1 when the editor was
// laid out again and 0 when redrawing this box was enough.
std::int32_t RefreshEditedBox(WriterBox& box, std::int32_t relayout, std::int32_t revealCaret) {
  MarkBoxEdited(box);
  // A change of the text leaves selected what the box has selected now.
  if (box.active != 0) ActiveSelectionText = SelectedBoxText(box);
  // Read before measuring, which may replace it; the comparison below tells whether the boxes
  // after this one have to move.
  const std::int32_t heightBefore = box.measured;
  MeasureBox(box);
  box.drawn = 0;
  // An edit that keeps the height, such as a letter typed within a line, ends here without the
  // cost of a layout. The caret is then not marked for revealing either, so a caller that needs
  // that must set the flag itself.
  if (relayout == 0 && box.measured == heightBefore) return 0;
  if (EditorHooks().layoutReportEditor) EditorHooks().layoutReportEditor(1);
  if (revealCaret != 0) box.reveal_caret = 1;
  // A box that grew or shrank moves the boxes after it, which the layout
  // marks for drawing where that changes what they show; a forced layout
  // draws every box again.
  if (relayout != 0) ClearAllDrawnFlags();
  return 1;
}

// ---- Text at the caret -----------------------------------------------------------

std::int32_t InsertTextAtCaret(std::string_view text, std::int32_t allowEmpty, std::int32_t forceRelayout,
                               std::int32_t revealCaret, std::int32_t recordUndo, std::int32_t absorbSpace,
                               std::int32_t replaceAll) {
  // When allowEmpty is set, an empty text deletes the selection, or the whole text with
  // replaceAll.
  if (allowEmpty == 0 && text.empty()) return 0;
  WriterBox* box = EditableReportBox();
  if (box == nullptr) return 0;
  FocusCanvas(*box);
  std::u32string characters = core::ToUtf32(box->text);
  std::size_t s = ClampPosition(box->selection_start, characters.size());
  std::size_t e = ClampPosition(box->selection_end, characters.size());
  // The two ends may be stored in either order; the replacement below needs the smaller one first.
  if (s > e) std::swap(s, e);
  if (recordUndo != 0) PushUndo(*box);
  // Widens the replaced range by the space before it. Inserting "." at position 10 of "Good work "
  // moves s to 9, giving "Good work." with the caret at 10. A space that is the first character of
  // the text is kept.
  if (absorbSpace != 0 && !text.empty() && s > 1 && characters[s - 1] == U' ') --s;
  const std::u32string inserted = core::ToUtf32(text);
  if (replaceAll != 0) {
    // With s at 0 the caret lands at the end of the new text.
    s = 0;
    characters = inserted;
  } else {
    characters.replace(s, e - s, inserted);
  }
  box->text = core::FromUtf32(characters);
  const auto after = static_cast<std::int32_t>(s + inserted.size());
  box->caret = after;
  box->selection_start = after;
  box->selection_end = after;
  // A 0 from here does not mean that nothing was inserted, only that no new layout was needed.
  return RefreshEditedBox(*box, forceRelayout, revealCaret);
}

namespace {

// The word scan around the selection, in characters from 1: the first and
// last character of the word (first > last when there is none).
struct WordSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Walks left from the start and right from the end of the selection while the characters are
// letters. With the caret at 6 in "The quick fox", s goes back to 5 and e forward to 9, the span
// of "quick". A caret at 0 gives {1, 0}, no word.
WordSpan ScanWord(const std::u32string& text, const WriterBox& box) {
  std::size_t s = ClampPosition(box.selection_start, text.size());
  std::size_t e = ClampPosition(box.selection_end, text.size());
  if (s > e) std::swap(s, e);
  // Character p (from 1) is text[p - 1].
  for (std::size_t p = s; p >= 1 && IsEditorLetter(text[p - 1]); --p) s = p;
  // With e at 0 there is no character p to read, and p - 1 would wrap round. At the end of the
  // text there is nothing left to extend over.
  if (e >= 1 && e < text.size()) {
    for (std::size_t p = e; p <= text.size() && IsEditorLetter(text[p - 1]); ++p) e = p;
  }
  return {std::max<std::size_t>(s, 1), e};
}

}  // namespace

std::string WordAtCaret() {
  WriterBox* box = EditableReportBox();
  if (box == nullptr) return {};
  const std::u32string text = core::ToUtf32(box->text);
  const WordSpan word = ScanWord(text, *box);
  if (word.last < word.first) return {};
  // Turns the span, which counts from 1, into an offset from 0 and a length: {5, 9} reads 5
  // characters from offset 4.
  return core::FromUtf32(std::u32string_view(text).substr(word.first - 1, word.last - word.first + 1));
}

// Returns 0 on every path, so the result does not tell whether a word was replaced.
std::int32_t ReplaceWordAtCaret(std::string_view word) {
  WriterBox* box = EditableReportBox();
  if (box == nullptr) return 0;
  std::u32string text = core::ToUtf32(box->text);
  const WordSpan span = ScanWord(text, *box);
  // A caret just after a space or other non-letter gives a span of that single character, so a
  // span this short is not replaced.
  if (span.last <= span.first) return 0;
  PushUndo(*box);
  const std::u32string replacement = core::ToUtf32(word);
  text.replace(span.first - 1, span.last - span.first + 1, replacement);
  box->text = core::FromUtf32(text);
  // Puts the caret inside the new word, so that a further scan finds it again. Replacing "quick"
  // at 5 with "slow" gives 5 + 4 / 2 = 7, within "slow".
  const auto caret = static_cast<std::int32_t>(span.first + replacement.size() / 2);
  box->caret = caret;
  box->selection_start = caret;
  box->selection_end = caret;
  MarkBoxEdited(*box);
  MeasureBox(*box);
  box->drawn = 0;
  // Lays out whether or not the height changed, unlike an insertion without a forced layout.
  if (EditorHooks().layoutReportEditor) EditorHooks().layoutReportEditor(1);
  box->reveal_caret = 1;
  ClearAllDrawnFlags();
  return 0;
}

// ---- The raw edit window -----------------------------------------------------------

namespace {

constexpr int kRawEditWidth = 756;
constexpr int kRawEditHeight = 284;
constexpr int kRawEditMargin = 4;
constexpr int kRawEditButtonY = core::kDefaultBannerHeight + 4;
constexpr int kRawEditEditorY = kRawEditButtonY + core::kButtonHeight + 4;
// What the editor leaves of the window's width, a margin of 4 on each side: a window 756 wide
// holds an editor of 748.
constexpr int kRawEditWidthLess = 8;
constexpr int kRawEditHeightLess = 114;
constexpr int kRawEditPollInterval = 10;  // ms

// Creates the window hidden, so that the caller can fill it before it is seen. It is hidden again
// after an edit, not closed, and so serves later edits. If it cannot be opened no gadgets are
// made, and the caller finds out by testing for the window.
void BuildRawEditWindow() {
  plat::GadgetListScope keep;
  const int owner = plat::IsWindow(core::ids::kMainWindow) ? core::ids::kMainWindow : plat::kNoOwner;
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSizeBox | plat::WindowFlag::kCloseBox |
                         (owner == plat::kNoOwner ? plat::WindowFlag::kCentreScreen : plat::WindowFlag::kCentreOwner);
  if (plat::OpenWindow(ids::kRawEditWindow, 0, 0, kRawEditWidth, kRawEditHeight, core::ProgramTitle, flags, owner) <
      0) {
    return;
  }
  core::CreateImageButton(ids::kRawEditHelpButton, kRawEditMargin, kRawEditButtonY, core::kButtonWidth,
                          core::kButtonHeight, "Help");
  core::CreateImageButton(ids::kRawEditOkButton, kRawEditWidth - 2 * core::kButtonStep, kRawEditButtonY,
                          core::kButtonWidth, core::kButtonHeight, "Ok");
  core::CreateImageButton(ids::kRawEditCancelButton, kRawEditWidth - core::kButtonStep, kRawEditButtonY,
                          core::kButtonWidth, core::kButtonHeight, "Cancel");
  plat::EditorGadget(ids::kRawEditEditor, kRawEditMargin, kRawEditEditorY, kRawEditWidth - kRawEditWidthLess, 141, 0);
}

// Keeps Ok and Cancel at the right edge and lets the editor fill the rest; Help stays at the left.
// Sizes stop at 0, since a small window would otherwise give negative ones.
void LayOutRawEditWindow() {
  const int w = plat::WindowWidth(ids::kRawEditWindow);
  const int h = plat::WindowHeight(ids::kRawEditWindow);
  plat::ResizeGadget(ids::kRawEditEditor, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     std::max(0, w - kRawEditWidthLess), std::max(0, h - kRawEditHeightLess));
  plat::ResizeGadget(ids::kRawEditCancelButton, w - core::kButtonStep, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     plat::kLeaveUnchanged);
  plat::ResizeGadget(ids::kRawEditOkButton, w - 2 * core::kButtonStep, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     plat::kLeaveUnchanged);
}

// Report texts break lines with a single LF.
std::string WithLineFeeds(std::string_view text) {
  // Pairs must be replaced before single CRs; the other way round each CR LF would become two line
  // feeds.
  return core::ReplaceAll(core::ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
}

// The box that the window follows, looked up again on every use so that a
// rebuilt list never leaves it dangling.
class FollowedBox {
 public:
  explicit FollowedBox(WriterBox* box) {
    // A null box, or one outside the list, leaves box_ null. Get then returns null and Take and
    // PutBack do nothing, so the window can also edit a text that belongs to no box.
    for (std::size_t i = 0; box != nullptr && i < WriterBoxList.size(); ++i) {
      if (&WriterBoxList[i] == box) {
        index_ = i;
        box_ = box;
        original_ = box->text;
      }
    }
  }
  // The box when it is still in the list and may be changed.
  WriterBox* Get() const {
    // Compares addresses before box_ is read, so a pointer the list no longer holds at that index
    // is never followed.
    if (box_ == nullptr || index_ >= WriterBoxList.size() || &WriterBoxList[index_] != box_) return nullptr;
    return BoxEditable(*box_) ? box_ : nullptr;
  }
  void Take(std::string text) {
    WriterBox* box = Get();
    // An unchanged text returns early and costs no layout or redraw.
    if (box == nullptr || box->text == text) return;
    box->text = std::move(text);
    const auto length = static_cast<std::int32_t>(core::ToUtf32(box->text).size());
    // A shorter text could leave the positions beyond its end: a caret at 40 moves to 25 when the
    // new text has 25 characters.
    box->caret = std::min(box->caret, length);
    box->selection_start = std::min(box->selection_start, length);
    box->selection_end = std::min(box->selection_end, length);
    RefreshEditedBox(*box);
  }
  // Goes through Take, so the text returns only while the box may still be changed. The caret is
  // kept within the text but not moved back to where it was.
  void PutBack() { Take(original_); }

 private:
  WriterBox* box_ = nullptr;
  std::size_t index_ = 0;
  std::string original_;
};

}  // namespace

std::string EditTextInLargeEditor(std::string_view text, WriterBox* box, std::string_view title, int bannerIcon,
                                  std::string_view helpTopic) {
  // Runs its own event loop until Ok, Cancel or a close, and returns the new text after Ok, else
  // the text it was given. While the window is open the box shows the typed text as a preview.
  if (!plat::IsWindow(ids::kRawEditWindow)) BuildRawEditWindow();
  if (!plat::IsWindow(ids::kRawEditWindow)) return std::string(text);
  // A click or close still queued for the window was meant for the text it
  // showed before (a quick second click on Ok): it must not end this edit
  // unseen.
  plat::DiscardWindowEvents(ids::kRawEditWindow);
  core::WindowBannerEntry& banner = core::WindowBannerTable[ids::kRawEditWindow];
  banner.caption = title;
  banner.icon = bannerIcon;
  core::PaintWindowBanner(ids::kRawEditWindow);
  plat::SetGadgetText(ids::kRawEditEditor, std::string(text));

  FollowedBox followed(box);
  // Remembered so that a main window already disabled by someone else is still disabled
  // afterwards.
  const bool mainWasDisabled = plat::IsWindowDisabled(core::ids::kMainWindow);
  plat::DisableWindow(core::ids::kMainWindow, true);
  plat::HideWindow(ids::kRawEditWindow, false);
  plat::ActivateWindow(ids::kRawEditWindow);
  plat::SetActiveGadget(ids::kRawEditEditor);

  std::string result(text);
  bool accepted = false;
  bool changed = false;
  for (bool done = false; !done;) {
    const plat::Event event = plat::WaitEvent(kRawEditPollInterval);
    switch (event.kind) {
      case plat::EventKind::kClose:
        // Closing the main window ends the edit too, and counts as leaving without Ok.
        done = event.window == ids::kRawEditWindow || event.window == core::ids::kMainWindow;
        break;
      case plat::EventKind::kSize:
        // This loop takes the main window's events as well, so its size changes must be passed on
        // here or they would be lost.
        if (event.window == core::ids::kMainWindow) core::ForwardMainWindowSize();
        if (event.window == ids::kRawEditWindow) {
          LayOutRawEditWindow();
          core::PaintWindowBanner(ids::kRawEditWindow);
        }
        break;
      case plat::EventKind::kGadget:
        if (event.window != ids::kRawEditWindow) break;
        if (event.gadget == ids::kRawEditOkButton) {
          // Read straight from the editor, so typing that no timer tick has carried to the box yet
          // is still in the result.
          result = WithLineFeeds(plat::GetGadgetText(ids::kRawEditEditor));
          accepted = true;
          done = true;
        } else if (event.gadget == ids::kRawEditCancelButton) {
          done = true;
        } else if (event.gadget == ids::kRawEditHelpButton) {
          core::OpenHelpTopic(helpTopic);
        } else if (event.gadget == ids::kRawEditEditor && event.type == plat::GadgetEventType::kChange) {
          // Only noted here; the next drawing tick copies the text to the box, so several
          // keystrokes between two ticks cost one refresh.
          changed = true;
        }
        break;
      case plat::EventKind::kTimer:
        if (event.window == core::ids::kMainWindow && event.timer == ids::kMainDrawingTimer && changed) {
          followed.Take(WithLineFeeds(plat::GetGadgetText(ids::kRawEditEditor)));
          changed = false;
        }
        // Passed on whichever timer fired, so that timer work elsewhere goes on while this loop
        // runs.
        core::ForwardTimerEvent(event);
        break;
      default:
        break;
    }
  }
  // A window left without Ok leaves the box as it was when it opened.
  if (!accepted) followed.PutBack();

  // The main window is enabled before this one is hidden, because a disabled window cannot take
  // over the activation.
  plat::DisableWindow(core::ids::kMainWindow, mainWasDisabled);
  plat::HideWindow(ids::kRawEditWindow, true);
  return result;
}

// ---- Moving the editing focus --------------------------------------------------------

namespace {

// Every box but keep loses the active flag; those that had it are drawn again.
void DeactivateOtherBoxes(const WriterBox* keep) {
  // A null keep matches no box, so every active box is cleared.
  for (WriterBox& other : WriterBoxList) {
    if (&other == keep || other.active == 0) continue;
    other.active = 0;
    other.drawn = 0;
  }
}

// Makes the box the active one with the caret at the end of its text. Callers clear the other
// boxes first, as lookups take the first active box they meet.
void ActivateBox(WriterBox& box) {
  FocusCanvas(box);
  if (core::GroupWritingMode == 0) core::CurrentSubjectId = box.subject;
  const auto end = static_cast<std::int32_t>(core::ToUtf32(box.text).size());
  box.caret = end;
  box.selection_start = end;
  box.selection_end = end;
  // Depends on the caret, so it follows the caret's move to the end.
  CaretInEmptyText = CaretBeforeNaming(box);
  MeasureBox(box);
  box.drawn = 0;
  ActiveSelectionText.clear();
  // Must be set before ConvertWordAtCursor, which finds its box through this flag.
  box.active = 1;
  MeasureBox(box);
  ConvertWordAtCursor();
  // The statement panel shows the bank of the subject the caret is in.
  if (core::GroupWritingMode == 0 && EditorHooks().followCaretSubject) EditorHooks().followCaretSubject(box);
}

}  // namespace

// Activates the first report box from index on that is unlocked, not being drawn and has a canvas.
// Returns its index, or -1 when there is none.
std::int32_t ActivateNextReportBox(std::int32_t index) {
  if (index < 0) index = 0;
  std::int32_t headingY = 0;
  for (std::size_t i = static_cast<std::size_t>(index); i < WriterBoxList.size(); ++i) {
    WriterBox& box = WriterBoxList[i];
    // Remembers the last heading passed, so that the scroll shows the box together with its
    // heading. A heading at 400 gives 370 here and a scroll to 340.
    if (box.type == BoxTitle || box.type == BoxSubHeading) headingY = box.canvas_y - 30;
    if (box.type != BoxReportText || box.locked != 0 || box.busy.load() != 0) continue;
    DeactivateOtherBoxes(nullptr);
    if (box.canvas == 0) continue;
    ActivateBox(box);
    ScrollEditorTo(headingY - 30);
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

void ScrollToSubject(std::string_view name) {
  const std::string wanted = core::ToLowerText(name);
  std::size_t i = 0;
  for (; i < WriterBoxList.size(); ++i) {
    const WriterBox& box = WriterBoxList[i];
    if (box.type != BoxTitle) continue;
    // Letter case does not matter in the comparison. In group writing mode the first title is
    // taken whatever its text.
    if (core::GroupWritingMode != 0 || core::ToLowerText(box.text) == wanted) break;
  }
  if (i == WriterBoxList.size()) return;
  ScrollEditorTo(WriterBoxList[i].canvas_y - 30);
  // Looks for the subject's first unlocked report box and stops at the end of the subject, so the
  // focus never moves into the next one. The scroll above stands even if no box is activated.
  for (; i < WriterBoxList.size(); ++i) {
    WriterBox& box = WriterBoxList[i];
    if (box.type == BoxSubjectEnd) return;
    if (box.type != BoxReportText || box.locked != 0) continue;
    // A box a drawing thread still draws is not activated.
    if (box.busy.load() != 0) return;
    DeactivateOtherBoxes(&box);
    if (box.canvas != 0) ActivateBox(box);
    return;
  }
}

// ---- Tag and pronoun operations on the active box ---------------------------------

void TidyFormattingTags() {
  // The overload that takes a view does the work and reports whether it changed anything; the box
  // is refreshed only then.
  WriterBox* box = EditableReportBox();
  if (box != nullptr && TidyFormattingTags(TextViewOf(*box))) RefreshEditedBox(*box);
}

void StripAllFormattingTags() {
  WriterBox* box = EditableReportBox();
  if (box == nullptr) return;
  // The text before is an undo step of its own, recorded once it changed.
  const std::string before = box->text;
  // Copied along with the text because the strip may move the caret. PushUndo cannot be used
  // afterwards, as it would record the text already stripped.
  const std::int32_t caret = box->caret;
  if (!StripAllFormattingTags(TextViewOf(*box))) return;
  if (EditorHooks().pushUndoSnapshot) EditorHooks().pushUndoSnapshot(core::CurrentStudentId, box->subject, before, caret, 1);
  RefreshEditedBox(*box);
}

void ExpandSelectionToTags() {
  WriterBox* box = EditableReportBox();
  // Only the selection changes, so the box is drawn again without being marked as edited, measured
  // or given an undo step.
  if (box != nullptr && ExpandSelectionToTags(TextViewOf(*box))) box->drawn = 0;
}

std::int32_t FindTagBeforeSelection(std::string_view wanted, std::string_view stopper) {
  WriterBox* box = EditableReportBox();
  // 0 also stands for no editable box.
  return box != nullptr ? FindTagBeforeSelection(TextViewOf(*box), wanted, stopper) : 0;
}

std::int32_t FindTagAfterSelection(std::string_view wanted, std::string_view stopper) {
  WriterBox* box = EditableReportBox();
  return box != nullptr ? FindTagAfterSelection(TextViewOf(*box), wanted, stopper) : 0;
}

void ConvertWordAtCursor() {
  WriterBox* box = EditableReportBox();
  if (box == nullptr || !ConvertWordAtCursor(TextViewOf(*box))) return;
  box->change_count += 1;
  // Set here because RefreshEditedBox may return before it reaches its own setting of the flag,
  // when the converted word leaves the height as it was.
  box->reveal_caret = 1;
  RefreshEditedBox(*box);
}

}  // namespace writing
