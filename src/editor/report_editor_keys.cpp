// The report editor's keys and typing: caret movement, line breaks, tabs,
// deletion over hidden tags, typed characters with their pronoun
// conversion, and the size limit of boxes.
#include <algorithm>
#include <optional>
#include <string>

#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "kit/window_utils.h"
#include "layouts/rich_text.h"
#include "mainwindow/ids.h"
#include "platform/menu.h"
#include "platform/ui_types.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/statement_text.h"

namespace mainwindow {

using writing::WriterBox;

namespace {

using Text = std::u32string;

std::int32_t Length(const Text& text) { return static_cast<std::int32_t>(text.size()); }

std::string Utf8(const Text& text, std::int32_t from, std::int32_t to) {
  from = std::clamp(from, 0, Length(text));
  to = std::clamp(to, from, Length(text));
  return core::FromUtf32(std::u32string_view(text).substr(std::size_t(from), std::size_t(to - from)));
}

bool TagsHidden() { return core::Settings.ShowCommands == 0; }

// Text changes go to the box holding the caret: a key that reaches another
// box's canvas (the focus moved without a click) changes nothing.
bool HoldsCaret(const WriterBox& box) { return writing::ActiveReportBox() == &box; }

// The size limit: a box cut at its maximum height takes nothing more while
// the school forces the limits.
bool OverSizeLimit(const WriterBox& box) {
  return core::SchoolDetails.forcedlimits != 0 && box.max_height != 0 && box.cut != 0;
}

// Keeps the box's positions inside its text.
void ClampPositions(WriterBox& box) {
  const auto n = static_cast<std::int32_t>(core::ToUtf32(box.text).size());
  box.caret = std::clamp(box.caret, 0, n);
  box.selection_start = std::clamp(box.selection_start, 0, n);
  box.selection_end = std::clamp(box.selection_end, 0, n);
}

// Inserts at the caret of the box (which holds the caret).
std::int32_t Insert(std::string_view text, std::int32_t allowEmpty, std::int32_t forceLayout, std::int32_t reveal,
                    std::int32_t recordUndo) {
  return writing::InsertTextAtCaret(text, allowEmpty, forceLayout, reveal, recordUndo, 0, 0);
}

// The placeholder before or after the range, resolved to what it shows,
// decides the replacement of a hidden tag that Backspace or Delete enters.
std::string Resolved(const Text& text, std::int32_t from, std::int32_t to, std::int32_t before) {
  const std::string context = Utf8(text, 0, std::max(before - 1, 0));
  return writing::ResolvePronounPlaceholders(Utf8(text, from, to), writing::HasNoAlternativeGroups(context),
                                             core::MainBrandActive == 0);
}

std::string DropLast(std::string s) {
  Text t = core::ToUtf32(s);
  if (!t.empty()) t.pop_back();
  return core::FromUtf32(t);
}

std::string DropFirst(std::string s) {
  Text t = core::ToUtf32(s);
  if (!t.empty()) t.erase(t.begin());
  return core::FromUtf32(t);
}

// Inside a hidden tag the character at `from` (scanning back from it) lies
// after a "[": the tag is replaced by the words it shows and the range
// becomes the one character at s of the new text. False when the character
// lies in no tag.
bool ResolveTagAround(WriterBox& box, std::int32_t scanFrom, std::int32_t s) {
  Text text = core::ToUtf32(box.text);
  std::int32_t open = -1;
  for (std::int32_t p = scanFrom; p >= 0; --p) {
    if (text[std::size_t(p)] == U'[') {
      open = p;
      break;
    }
    if (text[std::size_t(p)] == U']') break;
  }
  if (open < 0) return false;
  std::int32_t close = -1;
  for (std::int32_t p = std::max(box.selection_start, box.selection_end); p < Length(text); ++p) {
    if (text[std::size_t(p)] == U']') {
      close = p + 1;
      break;
    }
    if (text[std::size_t(p)] == U'[') break;
  }
  if (close < 0) return false;
  box.selection_start = open;
  box.selection_end = close;
  const std::string words = writing::ResolvePronounPlaceholders(
      Utf8(text, open, close), writing::HasNoAlternativeGroups(Utf8(text, 0, std::max(open - 1, 0))),
      core::MainBrandActive == 0);
  Insert(words, 1, 0, 1, 0);
  box.selection_start = s;
  box.selection_end = s + 1;
  return true;
}

// Records the box's text before a change as an undo step.
void PushUndoStep(const WriterBox& box) {
  if (auto& push = writing::EditorHooks().pushUndoSnapshot) push(core::CurrentStudentId, box.subject, box.text, box.caret, 1);
}

// A deletion or a typed character over a selection is an undo step of its
// own; other changes record one at the box's first change only.
std::int32_t UndoStepDue(const WriterBox& box) {
  return box.change_count == 0 || box.selection_start != box.selection_end ? 1 : 0;
}

void Backspace(WriterBox& box) {
  if (!BoxEditable(box) || !HoldsCaret(box)) return;
  ClampPositions(box);
  const std::int32_t recordUndo = UndoStepDue(box);
  std::string replacement;
  if (box.selection_start == box.selection_end) {
    const Text text = core::ToUtf32(box.text);
    box.selection_start = std::max(box.selection_start - 1, 0);
    const std::int32_t start = box.selection_start;
    if (TagsHidden() && start > 0) {
      if (text[std::size_t(start)] == U']') {
        for (std::int32_t p = start - 1; p >= 0; --p) {
          if (text[std::size_t(p)] == U'[') {
            box.selection_start = p;
            break;
          }
          if (text[std::size_t(p)] == U']') break;
        }
        replacement = DropLast(Resolved(text, box.selection_start, box.selection_end, box.selection_start));
      } else {
        ResolveTagAround(box, start, start);
      }
    }
  }
  Insert(replacement, 1, 0, 1, recordUndo);
}

void Delete(WriterBox& box) {
  if (!BoxEditable(box) || !HoldsCaret(box)) return;
  ClampPositions(box);
  const std::int32_t recordUndo = UndoStepDue(box);
  std::string replacement;
  std::int32_t place = -1;
  if (box.selection_start != box.selection_end) {
    place = std::min(box.selection_start, box.selection_end);
  } else {
    const Text text = core::ToUtf32(box.text);
    const std::int32_t caret = box.selection_end;
    box.selection_end = std::min(box.selection_end + 1, Length(text));
    if (TagsHidden() && box.selection_end < Length(text) && caret < Length(text)) {
      if (text[std::size_t(caret)] == U'[') {
        for (std::int32_t p = caret + 1; p < Length(text); ++p) {
          if (text[std::size_t(p)] == U']') {
            box.selection_end = p + 1;
            break;
          }
          if (text[std::size_t(p)] == U'[') break;
        }
        replacement = DropFirst(Resolved(text, caret, box.selection_end, caret));
        place = box.selection_start;
      } else {
        ResolveTagAround(box, caret, caret);
      }
    }
  }
  Insert(replacement, 1, 0, 1, recordUndo);
  if (place >= 0) box.caret = box.selection_start = box.selection_end = place;
}

void Enter(WriterBox& box) {
  const Text text = core::ToUtf32(box.text);
  const std::int32_t caret = std::clamp(box.caret, 0, Length(text));
  std::string bullet;
  for (std::int32_t p = caret - 1; p >= 0; --p) {
    if (text[std::size_t(p)] != U'\n') continue;
    const std::string head = core::ToLowerText(Utf8(text, p + 1, p + 9));
    if (head == "[bullet]" || head == "[bullet,") {
      std::int32_t end = p + 1;
      while (end < Length(text) && text[std::size_t(end)] != U']') ++end;
      bullet = Utf8(text, p + 1, std::min(end + 1, Length(text)));
    }
    break;
  }
  Insert("\n" + bullet, 0, 0, 1, box.change_count == 0 ? 1 : 0);
  FitWriterBoxHeight(box);
}

// The cell whose position is the caret, or none. Where a line wraps, the
// line's end and the next line's first character share a position: the
// character, where the caret is drawn, is taken.
const layouts::DrawnWordArea* CellOfCaret(const WriterBox& box) {
  const layouts::DrawnWordArea* found = nullptr;
  for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) {
    if (cell.character_position != box.caret) continue;
    if (!cell.character.empty()) return &cell;
    if (found == nullptr) found = &cell;
  }
  return found;
}

// The column a run of Up and Down keeps, as a desktop text box does: the x
// where the caret stood at the run's first press. The run goes on while the
// caret and the text are as its last press left them; any other key ends it.
struct KeptColumn {
  std::int64_t box = 0;
  std::int32_t caret = -1;
  std::string text;
  int x = 0;
};
KeptColumn UpDownColumn;

void ForgetKeptColumn() { UpDownColumn = KeptColumn{}; }

// Up or Down: the caret goes to the line above or below, to the place
// nearest the kept column (before the character whose middle lies right of
// it, else to the line's end). On the first line Up leaves it; on the last
// Down takes it to the end of the text.
void MoveUpOrDown(WriterBox& box, bool up) {
  const Text text = core::ToUtf32(box.text);
  bool passed = false;
  if (const layouts::DrawnWordArea* at = CellOfCaret(box)) {
    const bool running = UpDownColumn.box == box.id.value() && UpDownColumn.caret == box.caret &&
                         UpDownColumn.text == box.text;
    const int tx = running ? UpDownColumn.x : at->x1;
    const int ty = up ? at->y1 - 10 : at->y2 + 10;
    // The top of the target line: that of the last line starting at or above ty.
    std::optional<int> top;
    for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList)
      if (cell.y1 <= ty && ty < cell.y2 && (!top || cell.y1 > *top)) top = cell.y1;
    if (top) {
      const layouts::DrawnWordArea* last = nullptr;
      const layouts::DrawnWordArea* chosen = nullptr;
      for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) {
        if (cell.y1 != *top) continue;
        if (chosen == nullptr && 2 * tx < cell.x1 + cell.x2) chosen = &cell;
        last = &cell;
      }
      if (chosen == nullptr) chosen = last;
      // The end of a wrapped line shares its position with the next line's
      // start: the caret stays on this line, before its last character.
      if (chosen == last && chosen->character.empty() && chosen->character_position < Length(text) &&
          text[std::size_t(chosen->character_position)] != U'\n') {
        const layouts::DrawnWordArea* before = nullptr;
        for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList)
          if (cell.y1 == *top && &cell != chosen && !cell.character.empty()) before = &cell;
        if (before != nullptr) chosen = before;
      }
      box.caret = chosen->character_position;
      passed = true;
    } else if (!up) {
      box.caret = Length(text);
    }
    UpDownColumn = {box.id.value(), 0, {}, tx};
  } else {
    box.caret = up ? 0 : Length(text);
    ForgetKeptColumn();
  }
  box.caret = std::clamp(box.caret, 0, Length(text));
  if (passed && TagsHidden()) {
    if (up) {
      for (std::int32_t p = box.caret - 1; p >= 0 && box.caret > 0; --p) {
        if (text[std::size_t(p)] == U'[') {
          box.caret = p;
          break;
        }
        if (text[std::size_t(p)] == U']') break;
      }
    } else {
      for (std::int32_t p = box.caret + 1; p < Length(text); ++p) {
        if (text[std::size_t(p)] == U']') {
          box.caret = p + 1;
          break;
        }
        if (text[std::size_t(p)] == U'[') break;
      }
    }
  }
  if (UpDownColumn.box != 0) {
    UpDownColumn.caret = box.caret;
    UpDownColumn.text = box.text;
  }
}

void MoveLeft(WriterBox& box) {
  const Text text = core::ToUtf32(box.text);
  box.caret = std::clamp(box.caret - 1, 0, Length(text));
  if (box.caret > 0 && TagsHidden() && text[std::size_t(box.caret)] == U']') {
    for (std::int32_t p = box.caret - 1; p >= 0; --p) {
      if (text[std::size_t(p)] == U'[') {
        box.caret = p;
        break;
      }
      if (text[std::size_t(p)] == U']') break;
    }
  }
}

void MoveRight(WriterBox& box) {
  const Text text = core::ToUtf32(box.text);
  box.caret = std::clamp(box.caret + 1, 0, Length(text));
  if (box.caret < Length(text) && TagsHidden() && text[std::size_t(box.caret - 1)] == U'[') {
    for (std::int32_t p = box.caret; p < Length(text); ++p) {
      if (text[std::size_t(p)] == U']') {
        box.caret = p + 1;
        break;
      }
      if (text[std::size_t(p)] == U'[') break;
    }
  }
}

// After a caret move: with Shift the selection runs from the anchor to the
// caret, the anchor kept in selection start; without, nothing is selected.
void SelectFromAnchor(WriterBox& box, std::int32_t anchor, bool shift) {
  box.selection_start = shift ? anchor : box.caret;
  box.selection_end = box.caret;
  box.drawn = 0;
}

// ActiveSelectionText follows a selection made or dropped with the keys.
void NoteKeySelection(const WriterBox& box) {
  if (box.active != 0) writing::ActiveSelectionText = writing::SelectedBoxText(box);
}

bool IsWordEnd(char32_t c) {
  return c == U' ' || c == U'.' || c == U'!' || c == U',' || c == U';' || c == U':' || c == U'?' || c == U'"';
}

}  // namespace

std::int32_t SelectionAnchor(const WriterBox& box) {
  if (box.selection_start == box.selection_end) return box.caret;
  return box.caret == box.selection_start ? box.selection_end : box.selection_start;
}

// The word conversion before a caret move puts both selection ends at the
// caret. The selection must survive it: its ends and the caret are put back,
// those after the converted word moved by the length the word gained.
void ConvertKeepingSelection(WriterBox& box) {
  const Text before = core::ToUtf32(box.text);
  const std::int32_t start = box.selection_start;
  const std::int32_t end = box.selection_end;
  const std::int32_t caret = box.caret;
  if (!ConvertActiveWord(box)) {
    box.selection_start = start;
    box.selection_end = end;
    box.caret = caret;
    return;
  }
  const Text after = core::ToUtf32(box.text);
  std::int32_t same = 0;  // characters the two texts share at their starts
  while (same < Length(before) && same < Length(after) && before[std::size_t(same)] == after[std::size_t(same)]) ++same;
  const std::int32_t grown = Length(after) - Length(before);
  const auto moved = [&](std::int32_t p) { return p <= same ? p : std::max(p + grown, same); };
  box.selection_start = moved(start);
  box.selection_end = moved(end);
  // With a selection the caret stays at its end; without, it stays where
  // the conversion put it.
  if (start != end) box.caret = moved(caret);
}

void SetShowCommands(std::int32_t shown) {
  core::Settings.ShowCommands = shown;
  if (plat::IsMenu(ids::kViewMenu)) plat::SetMenuItemChecked(ids::kViewMenu, ids::kMenuShowCommands, shown != 0);
  LayoutReportEditor(1);
  if (auto& draw = writing::EditorHooks().drawStatementList) draw();
  core::WriteSettingNumber("RenderCommands", shown);
}

void FinishEditorKey(const WriterBox& box) {
  const std::int32_t atStart = writing::CaretBeforeNaming(box);
  if (atStart == writing::CaretInEmptyText) return;
  writing::CaretInEmptyText = atStart;
  if (auto& draw = writing::EditorHooks().drawStatementList) draw();
}

void HandleEditorKeyDown(WriterBox& box, int key, int modifiers) {
  using plat::Key;
  const bool shift = (modifiers & plat::Modifier::kShift) != 0;
  const bool editable = BoxEditable(box);
  const bool firstChange = box.change_count == 0;
  ClampPositions(box);
  // Every key that moves the caret or changes the text but Up and Down ends
  // their run.
  if (key == Key::kReturn || key == Key::kTab || key == Key::kBack || key == Key::kDelete || key == Key::kLeft ||
      key == Key::kRight || key == Key::kHome || key == Key::kEnd)
    ForgetKeptColumn();
  switch (key) {
    case Key::kReturn:
      if (!editable || !HoldsCaret(box)) break;
      if (OverSizeLimit(box)) {
        core::PlayBeep(kLimitBeepHz, kBeepMs);
        break;
      }
      Enter(box);
      break;
    case Key::kTab:
      if (!editable || box.active == 0) break;
      if (OverSizeLimit(box)) {
        core::PlayBeep(kLimitBeepHz, kBeepMs);
        break;
      }
      ConvertActiveWord(box);
      Insert("\t", 0, 0, 1, firstChange ? 1 : 0);
      break;
    case Key::kBack:
      Backspace(box);
      break;
    case Key::kDelete:
      Delete(box);
      break;
    case Key::kUp:
    case Key::kDown:
    case Key::kLeft:
    case Key::kRight:
    case Key::kHome:
    case Key::kEnd: {
      // The caret moves and the anchor stays: with Shift the selection is
      // what lies between them, growing or shrinking as the caret goes.
      if (editable && box.active != 0) ConvertKeepingSelection(box);
      const std::int32_t anchor = SelectionAnchor(box);
      if (key == Key::kUp || key == Key::kDown) {
        // The areas of this box's characters as it is laid out now: other
        // drawing since they were recorded may have replaced them.
        RecordBoxCells(box);
        MoveUpOrDown(box, key == Key::kUp);
      } else if (key == Key::kLeft) MoveLeft(box);
      else if (key == Key::kRight) MoveRight(box);
      else box.caret = key == Key::kEnd ? Length(core::ToUtf32(box.text)) : 0;
      box.caret = std::clamp(box.caret, 0, Length(core::ToUtf32(box.text)));
      SelectFromAnchor(box, anchor, shift);
      NoteKeySelection(box);
      break;
    }
    default:
      break;
  }
  ClampPositions(box);
  FinishEditorKey(box);
}

void HandleEditorCharacter(WriterBox& box, char32_t ch) {
  if (!BoxEditable(box) || !HoldsCaret(box)) return;
  ForgetKeptColumn();
  if (OverSizeLimit(box)) {
    core::PlayBeep(kLimitBeepHz, kBeepMs);
    return;
  }
  ClampPositions(box);
  std::string typed;
  core::AppendUtf8(typed, ch);
  // A bracket cannot be typed while tags are hidden, unless "[" shows them.
  if (TagsHidden() && (ch == U']' || (ch == U'[' && core::Settings.AutoShowCommands == 0))) return;
  // A character typed over a selection replaces it, the text before being
  // an undo step of its own.
  const bool overSelection = box.selection_start != box.selection_end;
  if (overSelection) {
    PushUndoStep(box);
    // With tags hidden the selection goes first: the word the character
    // ends is the one before it.
    if (TagsHidden()) Insert("", 1, 0, 0, 0);
  }
  if (!TagsHidden()) {
    Insert(typed, 0, 0, 0, 0);
    box.selection_start = box.selection_end = box.caret;
    if (ch == U']' && core::Settings.AutoShowCommands != 0) SetShowCommands(0);
    FinishEditorKey(box);
    return;
  }
  if (ch == U'[') {
    SetShowCommands(1);
    Insert(typed, 0, 0, 0, 0);
    box.selection_start = box.selection_end = box.caret;
    FinishEditorKey(box);
    return;
  }
  Text text = core::ToUtf32(box.text);
  // Typing inside a hidden tag: the tag gives way to the words it shows.
  if (box.selection_start == box.selection_end && box.caret < Length(text)) {
    std::int32_t open = -1;
    for (std::int32_t p = box.caret - 1; p >= 0; --p) {
      if (text[std::size_t(p)] == U']') break;
      if (text[std::size_t(p)] == U'[') {
        open = p;
        break;
      }
    }
    std::int32_t close = -1;
    if (open >= 0) {
      for (std::int32_t p = box.caret; p < Length(text); ++p) {
        if (text[std::size_t(p)] == U'[') break;
        if (text[std::size_t(p)] == U']') {
          close = p + 1;
          break;
        }
      }
    }
    if (open >= 0 && close >= 0) {
      const layouts::DrawnWordArea* at = CellOfCaret(box);
      const bool noted = at != nullptr;
      const int nx = noted ? at->x1 : 0;
      const int ny = noted ? at->y2 : 0;
      box.selection_start = open;
      box.selection_end = close;
      const std::string words = writing::ResolvePronounPlaceholders(
          Utf8(text, open, close), writing::HasNoAlternativeGroups(Utf8(text, 0, close)), core::MainBrandActive == 0);
      writing::InsertTextAtCaret(words, 1, 1, 0, 0, 0, 0);
      if (noted) {
        for (const layouts::DrawnWordArea& cell : layouts::DrawnWordAreaList) {
          if (cell.x1 < nx && nx <= cell.x2 && cell.y1 <= ny && ny <= cell.y2) {
            box.caret = box.selection_start = box.selection_end = cell.character_position + 1;
            break;
          }
        }
      }
      ClampPositions(box);
      text = core::ToUtf32(box.text);
    }
  }
  bool converted = false;
  if (IsWordEnd(ch)) {
    std::int32_t start = box.caret;
    while (start > 0 && writing::IsWordLetter(text[std::size_t(start - 1)])) --start;
    auto from = static_cast<std::size_t>(start);
    typed = writing::TypedWordToPlaceholder(text, from, static_cast<std::size_t>(box.caret), typed,
                                            core::CurrentStudentGender) +
            typed;
    box.selection_start = static_cast<std::int32_t>(from);
    box.selection_end = box.caret;
    converted = true;
  }
  if ((box.change_count == 0 || converted) && !overSelection) PushUndoStep(box);
  Insert(typed, 0, 0, 0, 0);
  box.selection_start = box.selection_end = box.caret;
  ++box.change_count;
  FinishEditorKey(box);
}

}  // namespace mainwindow
