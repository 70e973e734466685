/*
 * Drives a window that walks the misspelt words of report texts and lets the user skip, add,
 * replace or delete each one. A search selects the word in the active box of
 * writing::WriterBoxList and stores it in writing::ActiveSelectionText; the word field,
 * suggestions, user words and a four-canvas picture of the box are then refreshed from that state.
 * Commands that change the text act on that same selection, clear ActiveSelectionText and move the
 * walk on. SpellcheckMode decides what follows the end of a box: a question about starting again,
 * or the next box and then the next student in SpellcheckStudentList. Handlers must be installed
 * before the window's gadgets and menu items can reach this code.
 */
#include "editor/spellchecker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/selection_services.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/fonts.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/menus.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/window.h"
#include "writing/editing_commands.h"
#include "writing/spelling.h"
#include "writing/statement_text.h"
#include "writing/text_tags.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace ids;

namespace {

constexpr int kSpellWord = 843;
constexpr int kSpellResult = 844;
constexpr int kSpellSuggestions = 845;
constexpr int kSpellAdd = 846;
constexpr int kSpellUserWords = 847;
constexpr int kSpellBoxArea = 848;
constexpr int kSpellFirstCanvas = 849;  // 849 to 852
constexpr int kSpellHelp = 853;
constexpr int kSpellDelete = 854;
constexpr int kSpellSkip = 855;
constexpr int kSpellReplace = 856;
constexpr int kSpellDeleteUserWord = 857;
constexpr int kSpellCheckSubject = 858;
constexpr int kSpellCheckSelected = 859;
constexpr int kSpellCheckAll = 860;
constexpr int kSpellStatusBar = 7;
constexpr int kSpellWidth = 944;
constexpr int kSpellViewWidth = 603;
// The picture's report text is drawn at least this many pixels to the em,
// its capitals some 9 pixels high; a page that would draw it smaller (a
// landscape page, a small font) is drawn wider and scrolled sideways to the
// found word.
constexpr double kReadableTextPixels = 13.0;
// The banner runs across the top; the gadgets stand under it.
constexpr int kSpellTop = core::kTitleBannerHeight;
constexpr int kSpellMinHeight = kSpellTop + 371;
constexpr int kSpellMaxHeight = kSpellTop + 976;
// The lists and the box view start here and end this far above the window's bottom.
constexpr int kSpellListsTop = kSpellTop + 81;
// The title banner's height cancels out here: 371 - 81 - 228 leaves a gap of 62 pixels. The size
// handler subtracts the same gap, so at the minimum height the lists get exactly the 228 pixels
// they were created with.
constexpr int kSpellListsBottomGap = kSpellMinHeight - kSpellListsTop - 228;

constexpr plat::Colour kCorrectColour = plat::RGB(0, 160, 0);
constexpr plat::Colour kIncorrectColour = plat::RGB(160, 0, 0);

// The owner used when OpenSpellcheckerWindow is called with 0, and the value compared to decide
// whether an existing window needs a new owner.
int SpellcheckerLastParent = kMainWindow;

// The box view: subject start, heading, report text, subject end.
std::array<writing::WriterBox, 4> SpellcheckBoxView;
// Stays true unless BuildSpellcheckBoxView finds an active, unlocked report-text box; while true
// the four canvases are hidden and not drawn.
bool BoxViewHidden = true;

bool ShowingSchoolCurrentPeriod() { return core::ShowingCurrentReportPeriod(); }

// Every message re-enables the main window; the check keeps it disabled.
void DisableMainAgain() { core::SetWindowDisabled(kMainWindow, true); }

void Warn(std::string_view text) {
  core::ShowWarningMessage(text);
  DisableMainAgain();
}

void Inform(std::string_view text) {
  core::ShowClickOkMessage(text);
  DisableMainAgain();
}

bool Ask(std::string_view text) {
  // Only the result 6 counts as yes, so any other way of leaving the question is taken as a no.
  const bool yes = core::AskYesNo(text, 0, core::MessageFlags::kQuestion) == 6;
  DisableMainAgain();
  return yes;
}

void SetProgress(int value, int maximum) {
  if (plat::IsStatusBar(kSpellStatusBar)) plat::SetStatusBarProgress(kSpellStatusBar, 0, value, 0, maximum);
}
void ProgressToEnd() {
  // The maximum is one more than the number of students, so the bar is not full while the last one
  // is being checked. With three students the loads show 1, 2 and 3 of 4, and the end shows 4 of
  // 4.
  const int maximum = static_cast<int>(SpellcheckStudentList.size()) + 1;
  SetProgress(maximum, maximum);
}

bool InDictionary(std::string_view word) { return writing::IsSpeltRight(word); }

// A word as the teacher reads it: without the style, colour or font tags
// that stand inside it.
std::string WithoutWordTags(const std::string& text) {
  std::string word;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('[', at);
    const std::size_t close = open == std::string::npos ? open : text.find(']', open);
    if (close == std::string::npos) break;
    // A tag that may stand inside a word is dropped and any other tag is copied. If [x] is such a
    // tag, "ab[x]cd" has open 2 and close 4, so "ab" is copied, the scan resumes at 5 and the
    // result is "abcd". A '[' with no ']' after it ends the loop, and the rest is kept as it
    // stands.
    const bool keeps = writing::KeepsWordWhole(std::string_view(text).substr(open + 1, close - open - 1));
    word += text.substr(at, (keeps ? open : close + 1) - at);
    at = close + 1;
  }
  return word + text.substr(std::min(at, text.size()));
}

// Activates the first unlocked report-text box at or after `from`; its
// index, or -1 when there is none. The caret goes to its end.
std::int32_t FocusReportBoxFrom(std::int32_t from) {
  // The index counts boxes of every type, so SpellcheckBoxIndex is a place in the whole
  // WriterBoxList and not a number among the report texts.
  std::int32_t index = 0;
  std::int32_t found = -1;
  for (writing::WriterBox& box : writing::WriterBoxList) {
    if (found < 0 && index >= from && box.type == writing::BoxReportText && box.locked == 0) found = index;
    ++index;
  }
  // Returning before the second loop leaves the active box and its selection as they were when
  // nothing further can be checked.
  if (found < 0) return -1;
  index = 0;
  for (writing::WriterBox& box : writing::WriterBoxList) {
    const bool active = index == found;
    // Only boxes whose active state changes are marked for drawing again; the others keep their
    // picture.
    if (box.active != (active ? 1 : 0)) box.drawn = 0;
    box.active = active ? 1 : 0;
    if (active) {
      // Caret places count characters, not UTF-8 bytes, hence the conversion before taking the
      // size.
      box.caret = static_cast<std::int32_t>(core::ToUtf32(box.text).size());
      box.selection_start = box.selection_end = box.caret;
    }
    ++index;
  }
  return found;
}

// Ends a check of students: the check buttons come back and mode 0 makes a later Skip stay within
// the current subject instead of moving on through the student list.
void ShowOptionsAndIdle() {
  UpdateSpellcheckerOptions(false);
  SpellcheckMode = 0;
}

void LoadStudent(std::int32_t studentId) {
  SetProgress(SpellcheckStudentIndex + 1, static_cast<int>(SpellcheckStudentList.size()) + 1);
  // The changed paragraphs are queued while CurrentStudentId still names the student they belong
  // to. Changing the id or loading the next document first would break that link.
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  core::CurrentStudentId = studentId;
  if (core::SelectionHooks.loadStudentDocument)
    core::SelectionHooks.loadStudentDocument(core::LoginUsername, core::LoginPassword, 1, 0);
}

// The boxes of the loaded document after SpellcheckBoxIndex (from it with
// `inclusive`); true when a word was found and shown.
bool SearchBoxesOfDocument(bool inclusive) {
  // Each pass activates the next unlocked report box and searches it from its first character.
  // With report texts at places 1 and 2, an inclusive start at 0 activates 1, and the next pass
  // looks from 2. A negative index, given or reached, ends the search with false.
  while (SpellcheckBoxIndex >= 0) {
    SpellcheckBoxIndex = FocusReportBoxFrom(inclusive ? SpellcheckBoxIndex : SpellcheckBoxIndex + 1);
    inclusive = false;
    // Called before the search as well, so that the picture follows the newly activated box even
    // when it holds no misspelt word.
    FillUserWordList();
    if (SpellcheckBoxIndex < 0) break;
    if (FindNextMisspeltBox(true)) {
      RefreshUserWordList();
      return true;
    }
  }
  return false;
}

// Moves on through the students of the check; true when a word is shown.
bool SearchNextStudents(bool inclusiveFirst, std::string_view endMessage) {
  bool inclusive = inclusiveFirst;
  for (;;) {
    if (SearchBoxesOfDocument(inclusive)) return true;
    ++SpellcheckStudentIndex;
    if (SpellcheckStudentIndex >= static_cast<std::int32_t>(SpellcheckStudentList.size())) {
      ProgressToEnd();
      Inform(endMessage);
      ShowOptionsAndIdle();
      return false;
    }
    LoadStudent(SpellcheckStudentList[static_cast<std::size_t>(SpellcheckStudentIndex)]);
    // The last search left the index at -1, which would end the next one at once. Place 0 with an
    // inclusive start lets the new document's first box count too.
    SpellcheckBoxIndex = 0;
    inclusive = true;
  }
}

void AdvanceToNextWord() {
  // The rest of the active box always comes first, whatever the mode; only when it has no further
  // misspelt word does the mode matter.
  if (FindNextMisspeltBox(false)) {
    RefreshUserWordList();
    return;
  }
  if (SpellcheckMode == 0) {
    if (Ask("You have checked to the end of the subject, would you like to start again from the beginning?")) {
      if (FindNextMisspeltBox(true)) {
        RefreshUserWordList();
        return;
      }
      ProgressToEnd();
      Inform("No spelling errors found");
    }
    UpdateSpellcheckerOptions(false);
    return;
  }
  // A negative index would make the box search give up immediately. The box just finished is not
  // searched again, because the start is not inclusive.
  if (SpellcheckBoxIndex < 0) SpellcheckBoxIndex = 0;
  SearchNextStudents(false, "No more spelling errors found");
}

// The dictionary is indexed on a worker thread after the start-up; a check
// begun before it is ready waits for it (without it every word would pass),
// a moment at most, as the start-up does. One that cannot come is said so,
// never "No spelling errors found".
bool DictionaryAtHand() {
  if (writing::DictionaryReady()) return true;
  // Tested before the wait, because waiting cannot help when the dictionary's data is unusable.
  if (!writing::DictionaryBlockSound()) {
    Warn("The spelling dictionary could not be read, so spelling cannot be checked.");
    return false;
  }
  // This holds up the calling window thread for at most 30 seconds.
  if (!writing::WaitForDictionary(std::chrono::seconds(30))) {
    Warn("The spelling dictionary is not ready yet. Please try again in a moment.");
    return false;
  }
  return true;
}

// Gathers the students, asks for confirmation where the caution calls for it, then loads the first
// one and starts the walk. The way out without a walk goes through ShowOptionsAndIdle once the
// buttons have been hidden, since otherwise they would stay hidden and the mode would stay set.
void CheckStudents(std::int32_t mode) {
  if (!DictionaryAtHand()) return;
  if (core::StudentArrayCount == 0) {
    Warn(core::ApplyTerminology("No [student]s to check spelling for!"));
    return;
  }
  UpdateSpellcheckerOptions(true);
  SpellcheckMode = mode;
  SpellcheckStudentList.clear();
  std::int32_t form = 0;
  bool differentForms = false;
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
    // Mode 2 takes each listed student. Mode 1 takes the selected ones and also the current
    // student, even when that one is not selected.
    if (mode != 2 && s.selected == 0 && s.id != core::CurrentStudentId) continue;
    SpellcheckStudentList.push_back(s.id);
    // Zero means that no form has been noted yet. The first non-zero form becomes the one that
    // later students are compared with, so forms 4, 4, 7 set differentForms at the third student.
    if (form == 0) form = s.form_id;
    else if (s.form_id != form) differentForms = true;
  }
  const std::string caution = SpellcheckCaution(differentForms, SpellcheckStudentList.size());
  if (!caution.empty()) {
    const std::string question = "Caution required.\x1bYou are about to spell check: ~red \r" + caution +
                                 " ~black \rYou should only do this when you are sure that others have finished "
                                 "editing these [student]s.\r\rAre you sure you want to continue?";
    // The caution lines still hold their bracketed words, so the terminology is applied to the
    // joined question and not just to its fixed part.
    if (!Ask(core::ApplyTerminology(question))) {
      ShowOptionsAndIdle();
      return;
    }
  }
  SpellcheckStudentIndex = 0;
  // Possible in mode 1 when no student is selected and the current one is not in StudentArray;
  // front() below needs at least one entry.
  if (SpellcheckStudentList.empty()) {
    ShowOptionsAndIdle();
    return;
  }
  // SpellcheckStudentIndex must already be 0 here, because LoadStudent reads it for the progress
  // bar.
  LoadStudent(SpellcheckStudentList.front());
  SpellcheckBoxIndex = 0;
  SearchNextStudents(true, "No spelling errors found");
}

void CheckSubject() {
  if (!DictionaryAtHand()) return;
  // The check buttons stay hidden while a found word is being dealt with. They return below when
  // nothing is found, or in AdvanceToNextWord when the walk through the subject ends.
  UpdateSpellcheckerOptions(true);
  SpellcheckMode = 0;
  if (FindNextMisspeltBox(false)) {
    RefreshUserWordList();
    return;
  }
  ProgressToEnd();
  Inform("No spelling errors found");
  UpdateSpellcheckerOptions(false);
}

void AddWord() {
  // The field is trimmed first, so blanks around the word do not count as the space character
  // refused below.
  const std::string w(core::TrimBlanks(plat::GetGadgetText(kSpellWord)));
  if (w.empty()) return Warn("Nothing to add, please try again.");
  if (w.find(' ') != std::string::npos) return Warn("Word cannot be added because it contains a space character.");
  if (const std::string c = core::FirstSpecialCharacter(w); !c.empty())
    return Warn("Word cannot be added because it contains a '" + c + "' character.");
  if (InDictionary(w)) return Warn("Word cannot be added because it is already in the dictionary.");
  if (!writing::AddOrRemoveUserWord(w, false)) return Warn("Unable to add word to user dictionary.");
  // Also checks the word field again, so its result reflects the changed dictionary before the
  // message appears.
  FillUserWordList();
  Inform("Word added to user dictionary.");
  // The user may have corrected the field before pressing Add, so the added spelling also takes
  // the place of the highlighted word. Without a highlighted word, or in another report period,
  // only the dictionary changes.
  if (!writing::ActiveSelectionText.empty() && ShowingSchoolCurrentPeriod()) {
    writing::InsertTextAtCaret(w, 1, 1);
    writing::ClearReportBoxDrawnFlags();
    SpellingRedrawRequested = 1;
    BuildSpellcheckBoxView();
    writing::ActiveSelectionText.clear();
  }
  AdvanceToNextWord();
  ShowSpellcheckerPrompt();
}

// Deletes the highlighted word with the space before it, so that no double
// space is left where the word stood.
void DeleteSelectedWord() {
  writing::WriterBox* box = writing::ActiveReportTextBox();
  if (box == nullptr) return;
  const std::u32string chars = core::ToUtf32(box->text);
  const auto size = static_cast<std::int32_t>(chars.size());
  // A reference to whichever end of the selection is lower, so moving it widens the box's own
  // selection whichever way it was made.
  std::int32_t& start = box->selection_start < box->selection_end ? box->selection_start : box->selection_end;
  start = std::clamp(start, 0, size);
  // In "a bad day" the word "bad" runs from 2 to 5; the start moves back to 1, " bad" is deleted
  // and "a day" remains. A word at the very start has no space before it, and the one after it
  // stays.
  if (start > 0 && chars[static_cast<std::size_t>(start - 1)] == U' ') --start;
  writing::InsertTextAtCaret("", 1, 1);
}

void ReplaceOrDelete(bool replace) {
  const std::string typed = plat::GetGadgetText(kSpellWord);
  // An empty ActiveSelectionText means no found word is waiting to be acted on. Delete needs a
  // non-blank word field too, although it does not use the field's text. Replace inserts the text
  // as typed, untrimmed.
  if (writing::ActiveSelectionText.empty() || core::TrimBlanks(typed).empty() || !ShowingSchoolCurrentPeriod()) return;
  if (replace) writing::InsertTextAtCaret(typed, 1, 1);
  else DeleteSelectedWord();
  writing::ClearReportBoxDrawnFlags();
  BuildSpellcheckBoxView();
  // Cleared before the walk moves on, because AdvanceToNextWord stores the next found word here.
  // Clearing it afterwards would leave Replace and Delete with nothing to act on.
  writing::ActiveSelectionText.clear();
  AdvanceToNextWord();
  ShowSpellcheckerPrompt();
}

// Shared by the suggestions and the user words. A click only copies the row into the word field; a
// double click also puts it in place of the highlighted word and goes on to the next one.
void ChooseFromList(int list) {
  const int item = plat::GetGadgetState(list);
  if (item < 0) return;
  const std::string text = plat::GetGadgetItemText(list, item);
  if (CurrentEventType != static_cast<int>(plat::GadgetEventType::kLeftDoubleClick)) {
    plat::SetGadgetText(kSpellWord, text);
    // False leaves the suggestions as they are, so the list being clicked is not rebuilt and the
    // user can try another row.
    CheckTypedWord(false);
    ShowSpellcheckerPrompt();
    return;
  }
  // When the text may not be changed or no word is waiting, a double click still fills the field
  // and moves the walk on.
  if (!writing::ActiveSelectionText.empty() && ShowingSchoolCurrentPeriod()) {
    writing::InsertTextAtCaret(text, 1, 1);
    BuildSpellcheckBoxView();
    writing::ActiveSelectionText.clear();
  }
  plat::SetGadgetText(kSpellWord, text);
  CheckTypedWord(false);
  AdvanceToNextWord();
  ShowSpellcheckerPrompt();
}

void DeleteUserWord() {
  const int item = plat::GetGadgetState(kSpellUserWords);
  if (item < 0) return Warn("First select a word from the list above.");
  writing::AddOrRemoveUserWord(plat::GetGadgetItemText(kSpellUserWords, item), true);
  SpellingRedrawRequested = 1;
  writing::ClearReportBoxDrawnFlags();
  // A removed word may now count as misspelt in the text, so the active box is searched again from
  // its beginning. FillUserWordList then reloads the list and redraws the picture with the
  // resulting selection.
  FindNextMisspeltBox(true);
  FillUserWordList();
}

// The picture's scale: the page as wide as the view, or wider where the
// report text would read smaller than kReadableTextPixels.
double SpellViewScale(const writing::WriterBox& report) {
  // With a page width of 900 the page scale is 603 / 900 = 0.67. Report text of size 16 needs 13 /
  // 16 = 0.8125 to be readable, so the larger value wins and the picture becomes 732 pixels wide.
  // The lower limit of 1 avoids dividing by zero.
  const double pageScale = static_cast<double>(kSpellViewWidth) / std::max(1, writing::PageWidth);
  const double textSize = layouts::ScaledFontSize(layouts::kReportFontSlot, report.scaler);
  return textSize > 0 ? std::max(pageScale, kReadableTextPixels / textSize) : pageScale;
}

// Scrolls the picture sideways so that the found word (the report's
// selection) stands in the middle of the view.
void ScrollSpellViewToWord(writing::WriterBox& report) {
  // Drawing records word areas in a list shared with the editor. Its contents are set aside, the
  // report is drawn once for its own areas, and the editor's are put back below; otherwise the
  // editor would be left with positions from this picture.
  const std::vector<layouts::DrawnWordArea> editorAreas = std::move(layouts::DrawnWordAreaList);
  layouts::DrawnWordAreaList.clear();
  layouts::DrawWriterBox(report, 0, 1);
  const std::int32_t word = std::min(report.selection_start, report.selection_end);
  int x = 0;
  for (const layouts::DrawnWordArea& area : layouts::DrawnWordAreaList) {
    if (area.character_position != word || area.x2 <= area.x1) continue;
    // Areas are in unscaled page units, so the scale turns them into pixels of the canvas.
    x = static_cast<int>(area.x1 * report.scale);
    break;
  }
  layouts::DrawnWordAreaList = editorAreas;
  // With a view 654 pixels wide, a word at 700 scrolls to 373 and one at 200 to 0. When no area
  // matches the word, x is still 0 and the view goes to the left edge.
  plat::SetGadgetAttribute(kSpellBoxArea, plat::GadgetAttribute::kScrollX,
                           std::max(0, x - plat::GadgetWidth(kSpellBoxArea) / 2));
}

// Creates the window hidden and lays out its gadgets; OpenSpellcheckerWindow shows it once it has
// been filled. If opening fails nothing else is created, and the caller finds out by testing for
// the window.
void BuildSpellcheckerWindow(int parent) {
  using plat::WindowFlag;
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kCentreOwner | WindowFlag::kSystemMenu |
                         WindowFlag::kCloseBox | WindowFlag::kSizeBox;
  if (plat::OpenWindow(kSpellcheckerWindow, 0, 0, kSpellWidth, kSpellMinHeight, core::ProgramTitle, flags, parent) < 0)
    return;
  // The least and greatest widths are equal, so only the height can be changed by the user.
  plat::SetWindowSizeBounds(kSpellcheckerWindow, kSpellWidth, kSpellMinHeight, kSpellWidth, kSpellMaxHeight);
  plat::CreateStatusBar(kSpellStatusBar, kSpellcheckerWindow);
  plat::AddStatusBarField(kSpellStatusBar, plat::kStatusFieldRest);
  core::WindowBannerEntry& banner = core::WindowBannerTable[kSpellcheckerWindow];
  banner.caption = "Spellchecker";
  banner.icon = kImageSpellcheck;
  banner.statusBar = kSpellStatusBar;
  banner.bannerHeight = kSpellTop;
  core::PaintWindowBanner(kSpellcheckerWindow);
  auto button = [](int gadget, int x, int y, int w, std::string_view caption, int icon = 0) {
    core::CreateImageButton(gadget, x, y, w, 25, ShownText(caption), core::kPushButton, icon);
  };
  button(kSpellHelp, 4, kSpellTop + 4, 90, "Help");
  button(kSpellCheckSubject, 98, kSpellTop + 4, 184, "Check subject", kImageSpellcheck);
  button(kSpellCheckSelected, 286, kSpellTop + 4, 278, "Check selected [student](s)", kImageSpellcheck);
  button(kSpellCheckAll, 589, kSpellTop + 4, 184, "Check all listed", kImageSpellcheck);
  button(kSpellDeleteUserWord, 799, kSpellTop + 4, 141, "Delete user word");
  plat::StringGadget(kSpellWord, 4, kSpellTop + 52, 184, 25, "");
  plat::TextGadget(kSpellResult, 192, kSpellTop + 56, 90, 25, "", plat::GadgetFlag::kCentre);
  button(kSpellAdd, 286, kSpellTop + 52, 90, "Add");
  button(kSpellSkip, 380, kSpellTop + 52, 90, "Skip");
  button(kSpellReplace, 474, kSpellTop + 52, 90, "Replace");
  button(kSpellDelete, 568, kSpellTop + 52, 90, "Delete");
  plat::TextGadget(plat::kAnyNumber, 662, kSpellTop + 56, 133, 25, "Suggestions:", plat::GadgetFlag::kCentre);
  plat::TextGadget(plat::kAnyNumber, 799, kSpellTop + 56, 141, 25, "User dictionary:", plat::GadgetFlag::kCentre);
  plat::ListViewGadget(kSpellSuggestions, 662, kSpellTop + 81, 133, 228);
  plat::ListViewGadget(kSpellUserWords, 799, kSpellTop + 81, 141, 228);
  plat::ScrollAreaGadget(kSpellBoxArea, 4, kSpellTop + 81, 654, 228, kSpellViewWidth, 100, 10);
  // Canvases created between this call and CloseGadgetList belong to the scroll area and move with
  // it. Their size here is provisional; BuildSpellcheckBoxView sets the real one.
  plat::OpenGadgetList(kSpellBoxArea);
  for (int i = 0; i < 4; ++i) plat::CanvasGadget(kSpellFirstCanvas + i, 0, 0, kSpellViewWidth, 100);
  plat::CloseGadgetList();
  // The order matters: BuildSpellcheckBoxView takes record 1 as the heading and record 2 as the
  // report text, and stacks the canvases from top to bottom in this order.
  constexpr std::int32_t kTypes[] = {writing::BoxSubjectStart, writing::BoxTitle, writing::BoxReportText,
                                     writing::BoxSubjectEnd};
  for (int i = 0; i < 4; ++i) {
    writing::WriterBox& record = SpellcheckBoxView[static_cast<std::size_t>(i)];
    record = writing::WriterBox{};
    record.canvas = kSpellFirstCanvas + i;
    record.type = kTypes[i];
    record.scale = static_cast<double>(kSpellViewWidth) / std::max(1, writing::PageWidth);
  }
}

}  // namespace

std::string SpellcheckCaution(bool differentForms, std::size_t students) {
  std::string caution;
  if (differentForms) caution += "\r[Students] from different [forms].\r";
  // 35 students pass without a caution and 36 bring one.
  if (students > 35) caution += "\rA large amount of [students].\r";
  return caution;
}

void ShowSpellcheckerPrompt() {
  if (plat::IsStatusBar(kSpellStatusBar))
    plat::SetStatusBarText(kSpellStatusBar, 0, kSpellcheckerPrompt, plat::StatusFieldFlag::kCentre);
}

void UpdateSpellcheckerOptions(bool hideAll) {
  if (plat::IsGadget(kSpellCheckSubject)) {
    // In group writing only the subject check is offered; the two checks of several students stay
    // hidden even when the options are shown.
    const bool group = core::GroupWritingMode != 0;
    plat::HideGadget(kSpellCheckSelected, group || hideAll);
    plat::HideGadget(kSpellCheckAll, group || hideAll);
    plat::HideGadget(kSpellCheckSubject, hideAll);
  }
  ShowSpellcheckerPrompt();
}

bool FindNextMisspeltBox(bool fromStart) {
  for (writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type != writing::BoxReportText || box.active == 0 || box.locked != 0) continue;
    // The finder counts characters from 1, while a selection holds caret places from 0. After a
    // selection from 2 to 5 the search resumes at 6, the first character behind the word.
    const int start = fromStart ? 1 : std::max(box.selection_start, box.selection_end) + 1;
    if (writing::FindMisspeltWord(box.text, start) <= 0) continue;
    // The finder leaves its result in shared variables that another search may overwrite, so they
    // are copied into the box straight away.
    box.selection_start = writing::MisspeltWordStart;
    box.selection_end = writing::MisspeltWordEnd;
    // The caret goes to the middle of the word, for example 12 for a selection from 10 to 15.
    box.caret = box.selection_start + (box.selection_end - box.selection_start) / 2;
    // The selection in the box keeps any tags inside the word, while the text offered for
    // correction has them removed.
    writing::ActiveSelectionText = WithoutWordTags(writing::SelectedBoxText(box));
    box.drawn = 0;
    return true;
  }
  return false;
}

// Shows whether the word field's text is in the dictionary. With listSuggestions the suggestions
// are rebuilt for a wrong word and emptied for a right or blank one; without it the list is left
// alone.
void CheckTypedWord(bool listSuggestions) {
  if (!plat::IsGadget(kSpellWord)) return;
  const std::string w(core::TrimBlanks(plat::GetGadgetText(kSpellWord)));
  if (w.empty()) {
    plat::SetGadgetText(kSpellResult, "");
    if (listSuggestions) plat::ClearGadgetItems(kSpellSuggestions);
    return;
  }
  if (!InDictionary(w)) {
    plat::SetGadgetText(kSpellResult, "Incorrect");
    plat::SetGadgetColour(kSpellResult, plat::ColourKind::kFront, static_cast<int>(kIncorrectColour));
    if (listSuggestions) {
      plat::ClearGadgetItems(kSpellSuggestions);
      writing::BuildSpellingSuggestions(w);
      for (const writing::SpellingSuggestion& s : writing::SpellingSuggestionList)
        plat::AddGadgetItem(kSpellSuggestions, -1, s.text);
    }
    return;
  }
  plat::SetGadgetText(kSpellResult, "Correct");
  plat::SetGadgetColour(kSpellResult, plat::ColourKind::kFront, static_cast<int>(kCorrectColour));
  if (listSuggestions) plat::ClearGadgetItems(kSpellSuggestions);
}

void FillUserWordList() {
  if (!plat::IsWindow(kSpellcheckerWindow)) return;
  plat::ClearGadgetItems(kSpellUserWords);
  for (const std::string& word : writing::UserWordList) plat::AddGadgetItem(kSpellUserWords, -1, word);
  // More than a reload of the list: the typed word is checked again and the picture rebuilt, so
  // callers use this as the general refresh after a change.
  CheckTypedWord(true);
  BuildSpellcheckBoxView();
}

void RefreshUserWordList() {
  // The field is set first, because the check in FillUserWordList reads the word from it.
  if (plat::IsGadget(kSpellWord)) plat::SetGadgetText(kSpellWord, writing::ActiveSelectionText);
  FillUserWordList();
}

void BuildSpellcheckBoxView() {
  if (!plat::IsWindow(kSpellcheckerWindow)) return;
  BoxViewHidden = true;
  // A plain frame height for all four records. The start and end records keep it; the heading and
  // report take theirs from the editor's boxes below.
  const std::int32_t frame = 60 + core::SchoolDetails.boxw + core::SchoolDetails.boxm;
  for (writing::WriterBox& record : SpellcheckBoxView) {
    record.height = record.min_height = record.max_height = record.measured = frame;
    record.height_limit = 0;
  }
  writing::WriterBox& heading = SpellcheckBoxView[1];
  writing::WriterBox& report = SpellcheckBoxView[2];
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) {
      // The loop stops at the active report box, so only a title standing before it in the list
      // sets this height. Where several do, the last one counts.
      heading.height = heading.min_height = heading.max_height = heading.measured =
          static_cast<std::int32_t>(std::lround(box.height + 10.0));
      continue;
    }
    if (box.type != writing::BoxReportText || box.active == 0) continue;
    // Leaving here keeps BoxViewHidden true, so a locked text is not pictured.
    if (box.locked != 0) break;
    BoxViewHidden = false;
    for (writing::WriterBox& record : SpellcheckBoxView) record.border = box.border;
    // Copied field by field because the record must keep its own canvas, type and scale, which
    // differ from those of the editor's box.
    report.subject = box.subject;
    report.heading = box.heading;
    report.locked = box.locked;
    report.text = box.text;
    report.active = box.active;
    report.caret = box.caret;
    report.selection_start = box.selection_start;
    report.selection_end = box.selection_end;
    report.state = box.state;
    report.words = box.words;
    report.min_words = box.min_words;
    report.max_words = box.max_words;
    report.assessment = box.assessment;
    report.assesstext = box.assesstext;
    report.scaler = box.scaler;
    report.height = box.height;
    report.measured = box.measured;
    report.max_height = box.max_height;
    report.min_height = box.min_height;
    report.height_limit = box.height_limit;
    report.subject_name = box.subject_name;
    report.language = box.language;
    report.country = box.country;
    if (core::GroupWritingMode != 0) {
      heading.type = writing::BoxTitle;
      heading.text = "Tandemloom: " + core::MapLabelText(writing::GroupWritingSubjectName);
    } else {
      const std::string s = core::SubjectNameByIdMarkOptional(box.subject, true);
      // A name with a '>' is shown as a sub-heading with only the part behind the first one:
      // "Science>Physics" gives "Physics".
      if (const std::size_t gt = s.find('>'); gt != std::string::npos) {
        heading.type = writing::BoxSubHeading;
        heading.text = core::MapLabelText(s.substr(gt + 1));
      } else {
        heading.type = writing::BoxTitle;
        heading.text = core::MapLabelText(s);
      }
    }
    // Needs report.scaler, which was copied above, to work out the size of the text.
    const double scale = SpellViewScale(report);
    const int viewWidth = static_cast<int>(std::ceil(std::max(1, writing::PageWidth) * scale));
    int y = 0;
    for (writing::WriterBox& record : SpellcheckBoxView) {
      record.scale = scale;
      const int h = static_cast<int>(record.height * record.scale);
      // A canvas is resized only when its place or size differs, so moving from word to word
      // within a box usually leaves the canvases alone.
      if (plat::GadgetHeight(record.canvas) != h || plat::GadgetY(record.canvas) != y ||
          plat::GadgetWidth(record.canvas) != viewWidth)
        plat::ResizeGadget(record.canvas, 0, y, viewWidth, h);
      record.canvas_width = plat::GadgetWidth(record.canvas);
      record.canvas_height = plat::GadgetHeight(record.canvas);
      y += h;
    }
    plat::SetGadgetAttribute(kSpellBoxArea, plat::GadgetAttribute::kInnerHeight, y);
    plat::SetGadgetAttribute(kSpellBoxArea, plat::GadgetAttribute::kInnerWidth, viewWidth);
    break;
  }
  for (writing::WriterBox& record : SpellcheckBoxView) {
    if (!BoxViewHidden) layouts::DrawWriterBox(record, 1);
    plat::HideGadget(record.canvas, BoxViewHidden);
  }
  // Comes last because the scroll position depends on the scale and inner width set above.
  if (!BoxViewHidden) ScrollSpellViewToWord(SpellcheckBoxView[2]);
}

void OpenSpellcheckerWindow(int parent) {
  if (parent != 0) {
    // The window's data holds its parent, and a non-zero value marks the window as in use. A call
    // with parent 0 skips this test and does not disable the parent again.
    if (plat::IsWindow(kSpellcheckerWindow) && plat::GetWindowData(kSpellcheckerWindow) != 0) {
      core::ShowWarningMessage("Cannot open window as already in use.");
      return;
    }
    core::SetWindowDisabled(parent, true);
  } else {
    parent = SpellcheckerLastParent;
  }
  if (plat::IsWindow(kSpellcheckerWindow)) {
    if (parent != SpellcheckerLastParent) core::SetWindowOwner(kSpellcheckerWindow, parent);
  } else {
    BuildSpellcheckerWindow(parent);
    if (!plat::IsWindow(kSpellcheckerWindow)) return;
  }
  SpellcheckerLastParent = parent;
  plat::SetWindowData(kSpellcheckerWindow, parent);
  // From here the check places the caret and selects each word it finds
  // until Skip, Replace or Delete acts on it. Opened straight after the
  // start-up, the start-up's showing of the current subject, still waiting
  // for the first idle moment, would take the caret to the end of that
  // subject's box in the middle of the walk, and the walk would then go on
  // from there, past the rest of the box it was in.
  ShowSubjectWhenIdle = 0;
  writing::WriterBox* active = writing::ActiveReportTextBox();
  // A selection already made in the editor takes precedence over a search, so the window opens on
  // the user's own word, whether or not it is misspelt.
  const std::string w(core::TrimBlanks(active != nullptr ? writing::SelectedBoxText(*active) : std::string()));
  if (!w.empty()) {
    // The word chosen in the editor is kept; its selection never cuts a tag.
    if (writing::ExpandSelectionToTags(
            {active->text, active->caret, active->selection_start, active->selection_end, active->locked}))
      active->drawn = 0;
    writing::ActiveSelectionText = w;
    plat::SetGadgetText(kSpellWord, w);
    FillUserWordList();
  } else if (FindNextMisspeltBox(true) || FindNextMisspeltBox(false)) {
    RefreshUserWordList();
  } else {
    plat::SetGadgetText(kSpellWord, "");
    FillUserWordList();
  }
  UpdateSpellcheckerOptions(false);
  SpellcheckMode = 0;
  plat::HideWindow(kSpellcheckerWindow, false);
  for (int window : {kStudentManagerWindow, kAssessmentWindow, kAttendanceWindow, kRawEditWindow})
    if (plat::IsWindow(window)) plat::DisableWindow(window, true);
}

void InstallSpellcheckerHandlers() {
  SetGadgetHandler(kSpellWord, [] {
    // Suggestions are rebuilt on each change of the text; other events of the field are ignored.
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kChange)) CheckTypedWord(true);
  });
  SetGadgetHandler(kSpellSuggestions, [] { ChooseFromList(kSpellSuggestions); });
  SetGadgetHandler(kSpellUserWords, [] { ChooseFromList(kSpellUserWords); });
  SetGadgetHandler(kSpellAdd, AddWord);
  SetGadgetHandler(kSpellHelp, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kSpellDelete, [] { ReplaceOrDelete(false); });
  SetGadgetHandler(kSpellReplace, [] { ReplaceOrDelete(true); });
  SetGadgetHandler(kSpellSkip, [] {
    AdvanceToNextWord();
    ShowSpellcheckerPrompt();
  });
  SetGadgetHandler(kSpellDeleteUserWord, DeleteUserWord);
  SetGadgetHandler(kSpellCheckSubject, [] {
    CheckSubject();
    ShowSpellcheckerPrompt();
  });
  SetGadgetHandler(kSpellCheckSelected, [] {
    CheckStudents(1);
    ShowSpellcheckerPrompt();
  });
  SetGadgetHandler(kSpellCheckAll, [] {
    CheckStudents(2);
    ShowSpellcheckerPrompt();
  });
  // The scroll area and the four canvases have consecutive numbers, 848 to 852, so one loop gives
  // all five a handler that does nothing.
  for (int canvas = kSpellBoxArea; canvas <= kSpellFirstCanvas + 3; ++canvas) SetGadgetHandler(canvas, [] {});
  // A taller window gives the box view and the two lists the height.
  SetWindowSizeHandler(kSpellcheckerWindow, [] {
    // At the minimum height this gives 371 - 81 - 62 = 228 pixels, and at the maximum 976 - 81 -
    // 62 = 833, with the banner's height cancelling out.
    const int h = plat::WindowHeight(kSpellcheckerWindow) - kSpellListsTop - kSpellListsBottomGap;
    for (int gadget : {kSpellBoxArea, kSpellSuggestions, kSpellUserWords})
      if (plat::IsGadget(gadget)) plat::ResizeGadget(gadget, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                                                     plat::kLeaveUnchanged, std::max(h, 1));
  });

  SetMenuHandler(kMenuSpellchecker, [] {
    if (ShowingSchoolCurrentPeriod()) OpenSpellcheckerWindow(kMainWindow);
  });
  SetMenuHandler(kMenuAddUserWord, [] {
    const writing::WriterBox* box = writing::ActiveReportTextBox();
    if (box != nullptr) writing::AddOrRemoveUserWord(writing::ActiveSelectionText, false);
    // Also when nothing was added: the boxes' spelling marks are drawn again.
    SpellingRedrawRequested = 1;
  });
  // One handler serves the whole range of replacement items; CurrentEventMenu tells which was
  // chosen, and the item's own text is the replacement.
  SetMenuHandler(kMenuFirstSpellingReplacement, kMenuLastSpellingReplacement, [] {
    if (!plat::IsMenu(kEditorPopupMenu)) return;
    writing::ReplaceWordAtCaret(plat::GetMenuItemText(kEditorPopupMenu, CurrentEventMenu));
    // The word replaced is the one the teacher right-clicked, so in view:
    // the view stays where it is rather than keeping the caret a fifth of
    // the view from its edge.
    if (writing::WriterBox* box = writing::ActiveReportTextBox()) box->reveal_caret = 0;
  });
}

}  // namespace mainwindow
