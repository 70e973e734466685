// The report editor's menu commands (editor_commands.h).

#include "editor/editor_commands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "files/local_backups.h"
#include "files/recovery_file.h"
#include "kit/message_window.h"
#include "layouts/pagination.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/statement_panel.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "writing/editing_commands.h"
#include "writing/paragraph_queue.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/statement_text.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace ids;
using writing::WriterBox;

namespace {

// Latin-1 codes of menus 211 to 294, in menu order.
constexpr std::array<unsigned char, 84> kSpecialCharacters = {
    // grave accent
    192, 200, 204, 210, 217, 224, 232, 236, 242, 249,
    // acute accent
    193, 201, 205, 211, 218, 221, 225, 233, 237, 243, 250, 253,
    // circumflex
    194, 202, 206, 212, 219, 226, 234, 238, 244, 251,
    // tilde
    195, 209, 213, 227, 241, 245,
    // diaeresis
    196, 203, 207, 214, 220, 228, 235, 239, 246, 252, 255,
    // other letters and signs
    161, 191, 199, 231, 223, 186, 170, 216, 248, 197, 229, 198, 230, 222, 254, 208, 240, 171, 187, 162, 163, 165,
    164, 247, 176, 172, 177, 181, 188, 189, 190, 169, 174, 167, 182};
// SpecialCharacterText takes the menu number minus kMenuFirstCharacter as an index into the table.
// A character added or dropped without moving the menu numbers would shift the later entries or
// leave the last menus outside the table, so a mismatch stops the build here.
static_assert(kSpecialCharacters.size() == kMenuLastCharacter - kMenuFirstCharacter + 1);

// The order is that of the colour menus, because ColourWord indexes by the distance from
// kMenuColourBlack: one past it gives "red". The words also serve as the tag names in the report
// text.
constexpr std::array<std::string_view, 6> kColourWords = {"black", "red", "green", "blue", "purple", "pink"};

struct StylePair {
  std::string_view open;
  std::string_view close;
};
// Indexed by the distance from kMenuBold, so the pairs must stay in the order of the style menus
// up to kMenuStrike.
constexpr std::array<StylePair, 4> kStylePairs = {
    StylePair{"[b]", "[/b]"}, StylePair{"[i]", "[/i]"}, StylePair{"[u]", "[/u]"}, StylePair{"[s]", "[/s]"}};

// substr cuts the length to what the text has, so a text shorter than head simply compares
// unequal.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Carets and selections count code points, not bytes: "né" is three bytes in UTF-8 but counts as 2
// here. Using size() would put the caret past the end of accented text.
std::int32_t CharacterCount(std::string_view text) {
  std::int32_t n = 0;
  core::ForEachCodePoint(text, [&n](char32_t) { ++n; });
  return n;
}

// --- Grades --------------------------------------------------------------------------

void GradeCommand(int menu) {
  if (!InCurrentReportPeriod()) return;
  // The menu number only gives a position in GradeMenuMap; the entry there says which grade field
  // (scale) to set and with what.
  const int index = menu - kMenuFirstGrade;
  if (index < 0 || index >= kGradeMenuItemLimit) return;
  const GradeMenuItem item = GradeMenuMap[index];
  if (item.scale < 0 || item.scale >= kGradeFieldCount) return;
  std::string value;
  // A grade of -1 asks for the value, 0 leaves the value empty and so clears the field, and a
  // positive grade is one more than the number stored: 1 stores "0" and 5 stores "4".
  if (item.grade == -1)
    value = TypedGradeValue(
        plat::InputRequester(core::ProgramTitle, "Enter value for grade (blank to delete)", ""));
  else if (item.grade > 0)
    value = std::to_string(item.grade - 1);
  // Looked up only after the requester has closed, so no box pointer is held while the teacher
  // types. No box, or a box with subject 0, stores nothing.
  const WriterBox* opened = CurrentWriterBox();
  const std::int32_t subject = opened != nullptr ? opened->subject : 0;
  if (subject == 0) return;
  std::string old;
  // The old grades come from the subject's report-text box, even when the menu was opened on
  // another kind of box. If the subject has none, old stays empty and the other fields are written
  // blank.
  for (const WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText && box.subject == subject) {
      old = box.grade;
      break;
    }
  writing::SetSubjectGrade(subject, GradeTextWith(old, item.scale, value));
}

// --- Clipboard and raw edit ---------------------------------------------------------------

// Copy and Cut take the active box's selection as it stands; with nothing
// selected they change neither the clipboard nor the text. A cut is an undo
// step of its own.
void CopyCommand(bool cut) {
  const std::string selected = writing::ActiveBoxSelection();
  if (selected.empty()) return;
  // Two copies are kept: the internal one holds the text with its placeholders, which Smart Paste
  // needs, while the system clipboard gets the pronouns resolved and CR LF line ends for other
  // programs.
  InternalClipboard = selected;
  plat::SetClipboardText(ReportTextForClipboard(InternalClipboard));
  // Outside the current period Cut ends here, after the copying: the clipboard is filled and the
  // report text stays.
  if (!cut || !InCurrentReportPeriod()) return;
  writing::InsertTextAtCaret("", 1, 0, 0, 1);
}

// Every paste is an undo step of its own, taken before the change.
void PasteCommand(int menu) {
  if (!InCurrentReportPeriod()) return;
  // Smart Paste works from the internal clipboard alone, so the system clipboard isn't read for
  // it.
  const std::string system = menu == kMenuSmartPaste ? std::string() : plat::GetClipboardText();
  writing::InsertTextAtCaret(PastedText(menu, InternalClipboard, system), 0, 0, 0, 1);
}

void RawEditCommand() {
  if (!InCurrentReportPeriod()) return;
  // Raw edit replaces the whole text of a box at once, which is refused while group writing is on.
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage("Tandemloom restriction:\x1bYou cannot raw edit whilst in Tandemloom.");
    return;
  }
  WriterBox* box = ActiveWriterBox();
  if (box == nullptr || box->type != writing::BoxReportText || !BoxEditable(*box)) return;
  // The large editor follows the typing in the box and puts the text back
  // itself on Cancel; Ok gives the new text.
  const std::string edited = writing::EditTextInLargeEditor(box->text, box, "Raw Edit", kIconRawEdit, "Raw_Edit");
  // The box is looked up again once the large editor has closed, and must still be editable; the
  // earlier pointer isn't relied on. An unchanged text ends here, without a refresh.
  box = ActiveWriterBox();
  if (box == nullptr || !BoxEditable(*box) || edited == box->text) return;
  box->text = edited;
  // The old caret could lie beyond the end of a shortened text, so caret and selection all move to
  // the new end, counted in code points.
  const std::int32_t end = CharacterCount(box->text);
  box->caret = box->selection_start = box->selection_end = end;
  writing::RefreshEditedBox(*box, 1);
}

// --- Small insertions ------------------------------------------------------------------

void PlaceholderCommand(int menu) {
  if (!InCurrentReportPeriod()) return;
  // With nothing highlighted, or a highlight the chosen conversion doesn't apply to, there is no
  // variant and the text stays as it is.
  if (const auto text = PlaceholderVariant(menu, writing::ActiveBoxSelection())) writing::InsertTextAtCaret(*text);
}

void InsertCommand(const std::string& text) {
  // An empty text is what SpecialCharacterText and SymbolTag return for a menu number that stands
  // for no character or symbol, so such a number inserts nothing.
  if (!InCurrentReportPeriod() || text.empty()) return;
  writing::InsertTextAtCaret(text);
}

// Text scale, from the editor toolbar's buttons only: their events carry
// the toolbar's type and the modifier keys of the click. Only a box the
// teacher may change is scaled.
void TextScaleCommand(bool larger) {
  if (CurrentEvent.postedType != kEditorToolbarEventType) return;
  WriterBox* box = writing::EditableReportBox();
  if (box == nullptr) return;
  StepTextSize(*box, larger, CurrentEvent.postedData);
}

// --- Undo, redo, styles and colours --------------------------------------------------------

void UndoRedoCommand(bool undo) {
  if (!InCurrentReportPeriod()) return;
  // Undo follows the box being typed in. With no active report box, the subject already current is
  // kept and used for the search below.
  if (const WriterBox* active = writing::ActiveReportBox()) core::CurrentSubjectId = active->subject;
  WriterBox* box = nullptr;
  for (WriterBox& b : writing::WriterBoxList)
    if (b.type == writing::BoxReportText && b.active != 0 && b.subject == core::CurrentSubjectId) {
      box = &b;
      break;
    }
  // Without the box the snapshot stays where it is.
  if (box == nullptr || !BoxEditable(*box)) return;
  // Snapshots are looked up by pupil and subject. The box's present text and caret go along with
  // the request, so this must come before either is overwritten.
  const std::optional<writing::TextSnapshot> snapshot =
      undo ? writing::TakeUndoSnapshot(core::CurrentStudentId, core::CurrentSubjectId, box->text, box->caret)
           : writing::TakeRedoSnapshot(core::CurrentStudentId, core::CurrentSubjectId, box->text, box->caret);
  if (!snapshot) return;
  box->text = snapshot->text;
  // The stored cursor is held within the restored text: a cursor of 12 in a text of 8 characters
  // becomes 8.
  const std::int32_t caret = std::clamp(snapshot->cursor, 0, CharacterCount(box->text));
  box->caret = box->selection_start = box->selection_end = caret;
  writing::RefreshEditedBox(*box, 1);
}

// A style, a colour and Remove formatting are each an undo step of their
// own, taken before the change: Ctrl+Z gives back the text as it stood,
// the words typed just before them kept.
void StyleCommand(const StylePair& style) {
  const std::string selected = writing::ActiveBoxSelection();
  if (selected.empty() || !InCurrentReportPeriod() || writing::EditableReportBox() == nullptr) return;
  // These two searches make the command a toggle: an opening tag in force before the selection
  // means the style is to be taken off. The closing tag is looked for only then, since
  // StyledSelection ignores openAfter otherwise.
  const bool openBefore = writing::FindTagBeforeSelection(style.open, style.close) != 0;
  const bool openAfter = openBefore && writing::FindTagAfterSelection(style.close, style.open) != 0;
  writing::InsertTextAtCaret(StyledSelection(selected, style.open, style.close, openBefore, openAfter),
                             openBefore ? 1 : 0, 1, 0, 1, 0, 0);
  // Taking a style off can leave pairs with nothing between them: with all of "two" selected in
  // "[b]two[/b]" the text becomes "[b][/b]two[b][/b]". The tidying therefore has to follow the
  // insertion.
  writing::TidyFormattingTags();
}

void ColourCommand(int menu) {
  if (!InCurrentReportPeriod()) return;
  const std::string selected = writing::ActiveBoxSelection();
  if (selected.empty()) {
    core::ShowWarningMessage("You need to select text first.");
    return;
  }
  // Unlike a style, a colour doesn't toggle: the selection is wrapped as it stands, colour tags
  // inside it included, so "Good" under the red menu becomes "[red]Good[/red]".
  const std::string colour(ColourWord(menu));
  writing::InsertTextAtCaret("[" + colour + "]" + selected + "[/" + colour + "]", 0, 1, 0, 1, 0, 0);
}

void RemoveFormattingCommand() {
  if (!InCurrentReportPeriod()) return;
  writing::StripAllFormattingTags();
}

// --- Automatic page breaks ------------------------------------------------------------

void PageBreaksCommand(bool shown) {
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage(shown ? "Tandemloom restriction:\x1bYou cannot refresh page breaks whilst in Tandemloom."
                                   : "Tandemloom restriction:\x1bYou cannot remove page breaks whilst in Tandemloom.");
    return;
  }
  // The breaks change first, because the layout that follows has to place the boxes with the new
  // breaks; the drawn flags are cleared last so that the boxes are drawn again in their new
  // places.
  if (shown) layouts::PaginateWriterBoxes();
  else layouts::RemoveAutoPageBreaks();
  LayoutReportEditor(1);
  writing::ClearAllDrawnFlags();
  layouts::PageBreaksShown = shown ? 1 : 0;
}

// --- Putting an earlier text back -------------------------------------------------------------

// The box the restore commands act on: the one the menu was opened on, when
// it may be changed.
WriterBox* RestorableBox() {
  WriterBox* box = CurrentWriterBox();
  if (box == nullptr || !BoxEditable(*box)) return nullptr;
  return box;
}

// The new text of a report-text box puts the caret at its end; then the
// box is measured again and the editor laid out.
void PutTextBack(WriterBox& box, std::string text) {
  box.text = std::move(text);
  // Only report text has its caret moved; for another type of box the caret fields are left alone.
  if (box.type == writing::BoxReportText) {
    const std::int32_t end = CharacterCount(box.text);
    box.caret = box.selection_start = box.selection_end = end;
  }
  writing::RefreshEditedBox(box, 1);
}

// A box that is neither report text nor a grid gets false without a question, so the calling
// command stops there.
bool ConfirmFor(const WriterBox& box, std::string_view textAction, std::string_view gridAction) {
  if (box.type == writing::BoxReportText) return core::ConfirmAction(textAction);
  if (box.type == writing::BoxGrid) return core::ConfirmAction(gridAction);
  return false;
}

void RecoverCommand() {
  WriterBox* box = RestorableBox();
  if (box == nullptr) return;
  const core::RecoveryTextRecord* found = nullptr;
  // The first record for this pupil and subject wins; the report period isn't compared.
  for (const core::RecoveryTextRecord& record : RecoveryTextList)
    if (record.subject_id == box->subject && record.student_id == core::CurrentStudentId) {
      found = &record;
      break;
    }
  if (found == nullptr) {
    core::ShowWarningMessage("No text found.\x1bUnable to find recovery data for that subject for that [student].");
    return;
  }
  // The text is decoded into a copy before the question is asked, so the record isn't needed once
  // the teacher has answered.
  const std::string text = core::DecodeServerValue(found->text);
  if (!core::ConfirmAction("restore the text from recovery data")) return;
  // The box is looked up afresh after the question, as in the other restore commands; if it has
  // gone or may no longer be changed, nothing is restored.
  box = RestorableBox();
  if (box != nullptr) PutTextBack(*box, text);
}

void DownloadedCopyCommand() {
  WriterBox* box = RestorableBox();
  if (box == nullptr) return;
  const core::ParagraphRecord* found = nullptr;
  // A paragraph must match in subject, report, pupil and document, since the same pupil and
  // subject can occur in more than one report.
  for (const auto& [key, paragraph] : std::as_const(core::ParagraphMap))
    if (paragraph.subject_id == box->subject && paragraph.report_id == core::CurrentReportId &&
        paragraph.student_id == core::CurrentStudentId && paragraph.document_id == core::CurrentDocumentId) {
      found = &paragraph;
      break;
    }
  if (found == nullptr) {
    core::ShowWarningMessage(
        "No text found.\x1bUnable to find original data for that subject for that [student] in that report.");
    return;
  }
  // Copied out of the record before the question, so the paragraph isn't touched after it.
  const std::string original = found->original;
  if (!ConfirmFor(*box, "restore the text from the last downloaded copy", "restore the grid from the last downloaded copy"))
    return;
  box = RestorableBox();
  if (box != nullptr) PutTextBack(*box, original);
}

void LocalCopyCommand(int menu) {
  // A menu number below the first turns into a huge unsigned value, so the one comparison below
  // covers both ends. With 3 backups listed, k from 0 to 2 passes.
  const std::size_t k = static_cast<std::size_t>(menu - kMenuFirstLocalBackup);
  if (k >= core::ItemBackupList.size()) return;
  WriterBox* box = RestorableBox();
  if (box == nullptr) return;
  const core::ItemBackupRecord entry = core::ItemBackupList[k];
  // The file is read before the question is asked: a copy that can't be read ends the command
  // without troubling the teacher.
  std::optional<core::LocalBackupCopy> copy = core::ReadLocalBackupCopy(entry.path);
  if (!copy) return;
  const std::string when = core::RelativeTimeText(entry.date);
  if (!ConfirmFor(*box, "reset the text to " + when, "reset the grid to " + when)) return;
  box = RestorableBox();
  // The grid and the text of a subject share one grade text.
  if (box == nullptr || !writing::SetSubjectGrade(core::BackupSubjectId, copy->grade)) return;
  // A backup with an empty text falls back to the box's default_copy, while its other fields are
  // still taken from the backup.
  std::string text = copy->text.empty() ? box->default_copy : copy->text;
  // The fields are set before PutTextBack, because that call measures the box and lays the editor
  // out.
  box->state = copy->state;
  box->assessment = copy->assessment;
  box->assesstext = copy->assesstext;
  box->words = copy->words;
  box->grade = copy->grade;
  PutTextBack(*box, std::move(text));
}

void ResetCommand() {
  WriterBox* box = RestorableBox();
  if (box == nullptr) return;
  if (!ConfirmFor(*box, "reset the text", "reset the grid")) return;
  box = RestorableBox();
  // Only the text is put back here; unlike a local backup, this sets no grade, words or
  // assessment.
  if (box != nullptr) PutTextBack(*box, box->default_text);
}

}  // namespace

// The gate of the commands that change report text: they return without a message when the open
// report isn't the school's current one.
bool InCurrentReportPeriod() { return core::CurrentReportId == core::SchoolDetails.report; }

// Rebuilds the comma-ended grade list with one field replaced. With three fields, old "2,,5", slot
// 1 and value "4" give "2,4,5,". Fields missing from old come out blank and surplus ones are
// dropped, so the result has kGradeFieldCount fields as long as value holds no comma.
std::string GradeTextWith(std::string_view old, int slot, std::string_view value) {
  std::string grade;
  std::size_t from = 0;
  for (int i = 0; i < kGradeFieldCount; ++i) {
    std::string_view field;
    // After the last field from stands one past the end of old, where substr would throw. For old
    // "7" it is 2 after the first field, so the remaining fields stay empty.
    if (from <= old.size()) {
      std::size_t comma = old.find(',', from);
      if (comma == std::string_view::npos) comma = old.size();
      field = old.substr(from, comma - from);
      from = comma + 1;
    }
    grade += i == slot ? value : field;
    grade += ',';
  }
  return grade;
}

std::string TypedGradeValue(std::string_view typed) {
  // A comma would split the value into two grade fields and shift those behind it, so "1,5" is
  // stored as "15". An entry of only commas and blanks comes out empty, which clears the field.
  return std::string(core::TrimBlanks(core::ReplaceAll(typed, ",", "")));
}

std::string ClipboardToReportText(std::string_view clip) {
  // The CR LF pairs must go first: replacing single CRs first would turn each pair into two line
  // breaks.
  return core::ReplaceAll(core::ReplaceAll(clip, "\r\n", "\n"), "\r", "\n");
}

std::string ReportTextForClipboard(std::string_view text) {
  // Expects text with bare LF line ends, as ClipboardToReportText leaves it; a CR LF already
  // present would become CR CR LF.
  return writing::ResolvePronounPlaceholders(core::ReplaceAll(text, "\n", "\r\n"), 1, core::MainBrandActive == 0);
}

std::string PastedText(int menu, std::string_view internalClipboard, std::string_view systemClipboard) {
  // The placeholder is filled at the time of pasting, so text copied in one subject takes the name
  // of the subject it is pasted into.
  if (menu == kMenuSmartPaste) return core::FillSubjectPlaceholder(internalClipboard, core::CurrentSubjectName);
  const std::string t = ClipboardToReportText(systemClipboard);
  switch (menu) {
    case kMenuPasteFromWord:
      return writing::TemplatiseText(t, 1);
    case kMenuRawPasteLeft:
      return "[raw]" + t + "[/raw]";
    case kMenuRawPasteCenter:
      return "[raw,c]" + t + "[/raw]";
    case kMenuRawPasteRight:
      return "[raw,r]" + t + "[/raw]";
    default:
      return t;
  }
}

std::optional<std::string> PlaceholderVariant(int menu, std::string_view highlighted) {
  // Besides meaning there is nothing to convert, this keeps substr(1) below from being called on
  // an empty text, where it would throw.
  if (highlighted.empty()) return std::nullopt;
  // A marker is two characters, "[*" or "[=", against the single "[" of an automatic placeholder.
  // That is why the cases below skip 2 characters or 1 before putting the new opening in front.
  const bool name = StartsWith(highlighted, "[*");
  const bool pronoun = StartsWith(highlighted, "[=");
  switch (menu) {
    case kMenuPronounAuto:
      if (!name && !pronoun) return std::nullopt;
      // Both markers are two characters long, so one cut serves for either: "[*He/She]" and
      // "[=He/She]" both become "[He/She]".
      return "[" + std::string(highlighted.substr(2));
    case kMenuPronounForce:
      // "[*He/She]" loses two characters and "[He/She]" one; both become "[=He/She]". The
      // characters are dropped without being compared, so the highlight has to begin with the
      // bracket.
      return "[=" + std::string(highlighted.substr(name ? 2 : 1));
    case kMenuPronounForceName:
      return "[*" + std::string(highlighted.substr(pronoun ? 2 : 1));
    case kMenuPronounToHers:
      // Only an exact "[His/Her]" gives the capitalised form; any other highlight gives the
      // lower-case one.
      return std::string(highlighted == "[His/Her]" ? "[His/Hers]" : "[his/hers]");
    case kMenuPronounToHer:
      return std::string(highlighted == "[His/Hers]" ? "[His/Her]" : "[his/her]");
    default:
      return std::nullopt;
  }
}

std::string SpecialCharacterText(int menu) {
  if (menu < kMenuFirstCharacter || menu > kMenuLastCharacter) return {};
  std::string text;
  // A Latin-1 code is also the character's Unicode code point, so it can be encoded directly: the
  // first menu gives 192, "À", which takes two bytes in UTF-8.
  core::AppendUtf8(text, kSpecialCharacters[static_cast<std::size_t>(menu - kMenuFirstCharacter)]);
  return text;
}

std::string SymbolTag(int menu) {
  // Each group ends where the next begins, so the menu numbers must keep the order smiles, ticks,
  // crosses, bullets. The tags count from 1: the third tick menu gives "[tick,3]".
  if (menu >= kMenuFirstSmile && menu < kMenuFirstTick) return "[smile," + std::to_string(menu - kMenuFirstSmile + 1) + "]";
  if (menu >= kMenuFirstTick && menu < kMenuFirstCross) return "[tick," + std::to_string(menu - kMenuFirstTick + 1) + "]";
  if (menu >= kMenuFirstCross && menu < kMenuBulletDefault)
    return "[cross," + std::to_string(menu - kMenuFirstCross + 1) + "]";
  if (menu == kMenuBulletDefault) return "[bullet]";
  // Custom bullets count from 0, unlike the other symbols: the 16 menus give "[bullet,0]" to
  // "[bullet,15]".
  if (menu >= kMenuFirstCustomBullet && menu < kMenuFirstCustomBullet + 16)
    return "[bullet," + std::to_string(menu - kMenuFirstCustomBullet) + "]";
  return {};
}

std::string StyledSelection(std::string_view selected, std::string_view open, std::string_view close,
                            bool openBefore, bool openAfter) {
  // Tags of this same style inside the selection are removed first, in either letter case, so that
  // the new tags don't nest with old ones. Tags of other styles stay.
  const std::string bare = core::ReplaceAllNoCase(core::ReplaceAllNoCase(selected, open, ""), close, "");
  // With "two" selected in "[b]one two three[/b]" this gives "[/b]two[b]", so "one" and "three"
  // stay bold. If no closing tag follows the selection, the style is closed before it and not
  // opened again.
  if (openBefore && openAfter) return std::string(close) + bare + std::string(open);
  if (openBefore) return std::string(close) + bare;
  return std::string(open) + bare + std::string(close);
}

std::string_view ColourWord(int menu) {
  // The check has to come before the cast, which would turn a number below the first colour into a
  // huge index.
  if (menu < kMenuColourBlack || menu > kMenuColourPink) return {};
  return kColourWords[static_cast<std::size_t>(menu - kMenuColourBlack)];
}

void ConnectEditorCommands() {
  // SetMenuHandler takes the first and last menu of a range, both included, hence the -1. One
  // handler serves the whole range and finds the chosen item through CurrentEventMenu.
  SetMenuHandler(kMenuFirstGrade, kMenuFirstGrade + kGradeMenuItemLimit - 1, [] { GradeCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuCopy, [] { CopyCommand(false); });
  SetMenuHandler(kMenuCut, [] { CopyCommand(true); });
  SetMenuHandler(kMenuSmartPaste, kMenuRawPasteRight, [] { PasteCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuRawEdit, RawEditCommand);
  SetMenuHandler(kMenuPronounAuto, kMenuPronounToHer, [] { PlaceholderCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuFirstCharacter, kMenuLastCharacter,
                 [] { InsertCommand(SpecialCharacterText(CurrentEventMenu)); });
  // One range spans all the symbol groups; a number lying between them makes SymbolTag return an
  // empty text, which InsertCommand drops.
  SetMenuHandler(kMenuFirstSmile, kMenuFirstCustomBullet + 15, [] { InsertCommand(SymbolTag(CurrentEventMenu)); });
  SetMenuHandler(kMenuTextSmaller, [] { TextScaleCommand(false); });
  SetMenuHandler(kMenuTextLarger, [] { TextScaleCommand(true); });
  SetMenuHandler(kMenuUndo, [] { UndoRedoCommand(true); });
  SetMenuHandler(kMenuRedo, [] { UndoRedoCommand(false); });
  // The index isn't checked in the handler, so this range must hold exactly as many menus as
  // kStylePairs has pairs.
  SetMenuHandler(kMenuBold, kMenuStrike,
                 [] { StyleCommand(kStylePairs[static_cast<std::size_t>(CurrentEventMenu - kMenuBold)]); });
  SetMenuHandler(kMenuClearFormatting, RemoveFormattingCommand);
  SetMenuHandler(kMenuColourBlack, kMenuColourPink, [] { ColourCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuRemoveAutoPageBreaks, [] { PageBreaksCommand(false); });
  SetMenuHandler(kMenuRefreshAutoPageBreaks, [] { PageBreaksCommand(true); });
  SetMenuHandler(kMenuRecover, RecoverCommand);
  SetMenuHandler(kMenuDownloadRestore, DownloadedCopyCommand);
  // Covers 21 menu numbers whatever the number of backups; LocalCopyCommand ignores those beyond
  // the end of the list.
  SetMenuHandler(kMenuFirstLocalBackup, kMenuFirstLocalBackup + 20, [] { LocalCopyCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuReset, ResetCommand);
}

}  // namespace mainwindow
