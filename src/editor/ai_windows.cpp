/*
 * Runs the AI commands of the report editor and their three windows: settings, copy and the list
 * of actions. A menu command builds a prompt, sends it and puts the answer straight in at the
 * caret, while AI Copy shows the answer first and inserts it on Paste. Answers are turned into
 * templates before they are inserted. The windows are built once, hidden on closing and filled
 * again on opening. Key, organisation and actions live in the shared core tables, and the Ok
 * buttons send them to the server. InstallAiHandlers connects it all.
 */
#include "editor/ai_windows.h"

#include <algorithm>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/menus.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/request.h"
#include "server/school_details_upload.h"
#include "server/transport.h"
#include "writing/ai_chat.h"
#include "writing/editing_commands.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/statement_text.h"
#include "writing/writer_box.h"

namespace mainwindow {

using namespace ids;
using namespace aigadgets;

namespace {

constexpr int kImageActionsBanner = 71;
// The banner runs across the top; the gadgets stand under it.
constexpr int kTop = core::kTitleBannerHeight;
constexpr int kEnabledColour = plat::RgbColour(32, 48, 112);
constexpr int kDisabledColour = plat::RgbColour(160, 0, 0);
constexpr std::string_view kProviderSite = "https://platform.openai.com";

// The window each dialog was opened from, 0 while it is closed. CloseAiWindow enables that window
// again.
int AiSettingsOwner = 0;
int AiCopyOwner = 0;
int AiActionsOwner = 0;

// The pupil whose text AiCopyText is: the AI Copy window works for that
// pupil alone, and only while that pupil's report is open.
std::int32_t AiCopyStudentId = 0;

bool AiCopyPupilShown() { return AiCopyStudentId == core::CurrentStudentId; }

// Empties the result box and the result Paste would put in: Paste pastes
// only the result the box shows.
void ClearAiCopyResult() {
  AiResultTemplate.clear();
  plat::SetGadgetText(kCopyResult, "");
}

// A CR LF pair and a lone CR each become one LF, so "a\r\nb\rc" gives three lines. Answers and
// results pass through here before TemplatiseText.
std::string CrLfAsLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Expects bare LF line ends, as CrLfAsLf leaves them; a CR LF in the input would come out with two
// CRs.
std::string LfAsCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// Quotes go first, so that blanks inside them are trimmed as well: a pasted "\" abc \"" gives
// "abc".
std::string WithoutQuotes(std::string text) {
  std::erase(text, '"');
  return std::string(core::TrimBlanks(text));
}

bool InSchoolCurrentPeriod() { return core::CurrentReportId == core::SchoolDetails.report; }

void ShowAiError(std::string_view text) {
  core::ShowMessageWindow("AI\x1b" + std::string(text), core::MessageFlags::kError, kImageAi);
}

// The name of the k-th enabled action, empty when there is none.
std::string EnabledAction(int k) {
  // k counts from 0 over the enabled slots only. With slots on, off, on and k = 1, the first slot
  // lowers k to 0, the second is passed over and the third gives the name. A negative k finds
  // nothing.
  for (const core::AiActionRecord& action : core::AiActionTable) {
    if (action.enabled == 0) continue;
    if (k-- == 0) return action.name;
  }
  return {};
}

// The k-th comment word the writing menu offered: the editor lists the word
// of each entry whose action slot is enabled.
std::string EnabledCommentWord(int k) {
  // Word i depends on action slot i, so the two tables must keep the same order and the action
  // table must have at least as many slots.
  for (std::size_t i = 0; i < core::NextStepsSeedTable.size(); ++i) {
    if (core::AiActionTable[i].enabled == 0) continue;
    if (k-- == 0) return std::string(core::NextStepsSeedTable[i].word);
  }
  return {};
}

void FillActionCombo(int combo) {
  plat::ClearGadgetItems(combo);
  for (const core::AiActionRecord& action : core::AiActionTable)
    if (action.enabled != 0) plat::AddGadgetItem(combo, -1, action.name);
  // Choosing the first entry gives "Perform action" a text to work with from the start.
  if (plat::CountGadgetItems(combo) > 0) plat::SetGadgetState(combo, 0);
}

// The window is only hidden, so RaiseWindow finds it again with its gadgets. Enabling the owner
// matters for the Actions window, whose opener is disabled while it is up. Setting owner to 0
// keeps a second close from enabling a window that something else has disabled since.
void CloseAiWindow(int window, int& owner) {
  plat::HideWindow(window, true);
  if (owner != 0 && plat::IsWindow(owner)) core::SetWindowDisabled(owner, false);
  owner = 0;
}

void Banner(int window, std::string_view caption, int icon) {
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = std::string(caption);
  banner.icon = icon;
  // The gadgets are placed from kTop downwards, so the banner must have just that height or it
  // would cover them or leave a gap.
  banner.bannerHeight = kTop;
  core::PaintWindowBanner(window);
}

void Button(int gadget, int x, int y, int w, std::string_view caption, int icon = 0) {
  core::CreateImageButton(gadget, x, y, w, 25, ShownText(caption), core::kPushButton, icon);
}

// A window h pixels high under its banner.
bool OpenDialog(int window, int w, int h, int owner) {
  using plat::WindowFlag;
  // The window starts hidden so that the opening functions can fill it before it is seen. The
  // height h counts from the lower edge of the banner.
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kCentreOwner | WindowFlag::kSystemMenu | WindowFlag::kCloseBox;
  return plat::OpenWindow(window, 0, 0, w, kTop + h, core::ProgramTitle, flags, owner) >= 0;
}

// Reads a reply into a window's status line; the text, when one came, goes
// to useText. A reply that never came says why in the status line.
void ShowReplyInWindow(const writing::AiChatResult& answer, int status, int progress,
                       const std::function<void(const std::string&)>& useText) {
  // Text and cost are read independently: an answer can bring text without a cost, and then the
  // status line tells the failure, if there is one. The progress bar goes back to 0 in every case.
  if (answer.reply.empty()) {
    plat::SetGadgetText(status, answer.failure);
  } else {
    writing::AiTokenCounts counts;
    const writing::AiReplyReading reading = writing::ReadAiReply(answer.reply, counts);
    if (reading.hasText) useText(reading.text);
    if (reading.costRead) {
      plat::SetGadgetText(status, writing::AiCostText(reading.cost));
      // Usage is reported only when tokens were counted, and the outcome of the report is ignored,
      // so it cannot spoil an answer already shown.
      if (reading.cost.total > 0)
        (void)writing::ReportAiTokenUsage(core::LoginUsername, core::LoginPassword, reading.cost.total, 0);
    } else if (!reading.failure.empty()) {
      plat::SetGadgetText(status, reading.failure);
    }
  }
  plat::SetGadgetState(progress, 0);
}

void BuildSettingsWindow(int owner) {
  // When no window opens, nothing is built, and RaiseWindow notices it by asking for the window
  // afterwards.
  if (!OpenDialog(kAiSettingsWindow, 1038, 603, owner)) return;
  Banner(kAiSettingsWindow, "AI Settings", kImageAi);
  Button(kSettingsHelp, 4, kTop + 4, 90, "Help", kImageHelp);
  Button(kSettingsActions, 98, kTop + 4, 184, "Actions", kImageEdit);
  Button(kSettingsUsage, 286, kTop + 4, 184, "Usage");
  plat::ProgressBarGadget(kSettingsProgress, 474, kTop + 8, 370, 17, 0, 100);
  Button(kSettingsOk, 850, kTop + 4, 90, "Ok");
  Button(kSettingsCancel, 944, kTop + 4, 90, "Cancel", kImageCancel);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 56, 90, 25, "Org-ID:");
  // Organisation and key start empty here because OpenAiSettingsWindow fills them at each opening.
  plat::StringGadget(kSettingsOrganisation, 98, kTop + 52, 372, 25, "");
  plat::TextGadget(plat::kAnyNumber, 474, kTop + 56, 90, 25, "Secret Key:");
  plat::StringGadget(kSettingsKey, 568, kTop + 52, 372, 25, "", plat::GadgetFlag::kPassword);
  Button(kSettingsFind, 944, kTop + 52, 90, "Find");
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 90, 90, 25, "Sample:");
  plat::EditorGadget(kSettingsSample, 98, kTop + 86, 936, 180, plat::GadgetFlag::kWordWrap);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 276, 90, 25, "Action:");
  plat::ComboBoxGadget(kSettingsAction, 98, kTop + 272, 742, 25);
  Button(kSettingsPerform, 844, kTop + 272, 190, "Perform action", kImageAi);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 310, 90, 25, "Result:");
  plat::EditorGadget(kSettingsResult, 98, kTop + 306, 936, 240, plat::GadgetFlag::kWordWrap | plat::GadgetFlag::kReadOnly);
  plat::TextGadget(kSettingsStatus, 98, kTop + 552, 936, 25, "");
  plat::CloseGadgetList();
  // The gadget list is closed by now; the entries go in by gadget number, which works at any time
  // after the combo box exists.
  FillActionCombo(kSettingsAction);
}

void BuildCopyWindow(int owner) {
  if (!OpenDialog(kAiCopyWindow, 1038, 603, owner)) return;
  Banner(kAiCopyWindow, "AI Copy", kImageAi);
  Button(kCopyHelp, 4, kTop + 4, 90, "Help", kImageHelp);
  plat::ProgressBarGadget(kCopyProgress, 98, kTop + 8, 652, 17, 0, 100);
  Button(kCopyPaste, 754, kTop + 4, 184, "Paste", kImageAi);
  Button(kCopyCancel, 944, kTop + 4, 90, "Cancel", kImageCancel);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 56, 90, 25, "Original:");
  // Both texts are read-only. Paste inserts AiResultTemplate and not the text of the result box,
  // so typing in the box would have no effect on the report.
  plat::EditorGadget(kCopyOriginal, 98, kTop + 52, 936, 200, plat::GadgetFlag::kWordWrap | plat::GadgetFlag::kReadOnly);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 264, 90, 25, "Action:");
  plat::ComboBoxGadget(kCopyAction, 98, kTop + 260, 742, 25);
  Button(kCopyPerform, 844, kTop + 260, 190, "Perform action", kImageAi);
  plat::TextGadget(plat::kAnyNumber, 4, kTop + 298, 90, 25, "Result:");
  plat::EditorGadget(kCopyResult, 98, kTop + 294, 936, 252, plat::GadgetFlag::kWordWrap | plat::GadgetFlag::kReadOnly);
  plat::TextGadget(kCopyStatus, 98, kTop + 552, 936, 25, "");
  plat::CloseGadgetList();
  FillActionCombo(kCopyAction);
}

void BuildActionsWindow(int owner) {
  if (!OpenDialog(kAiActionsWindow, 944, 632, owner)) return;
  Banner(kAiActionsWindow, "Actions", kImageActionsBanner);
  Button(kActionsHelp, 4, kTop + 4, 90, "Help", kImageHelp);
  Button(kActionsRefresh, 98, kTop + 4, 90, "Refresh", kImageRefresh);
  Button(kActionsEdit, 192, kTop + 4, 90, "Edit", kImageEdit);
  Button(kActionsDefaults, 286, kTop + 4, 90, "Defaults");
  Button(kActionsOk, 756, kTop + 4, 90, "Ok");
  Button(kActionsCancel, 850, kTop + 4, 90, "Cancel", kImageCancel);
  // The list fills the rest of the window: 81 + 551 is the 632 given to OpenDialog.
  plat::ListIconGadget(kActionsList, 0, kTop + 81, 944, 551, "Name", 900, plat::GadgetFlag::kCheckBoxes);
  plat::SetGadgetToolTip(kActionsList, "Click 'Refresh' to see more accurate data.");
  plat::CloseGadgetList();
  // One empty row for each action slot: FillAiActionsList and SaveActionRows only work on rows
  // that exist, and row i stands for slot i of the table.
  for (int i = 0; i < core::AiActionCount; ++i) plat::AddGadgetItem(kActionsList, -1, "");
}

// Brings a window up for a new owner (0: the last one), building it first.
bool RaiseWindow(int window, int& lastOwner, int owner, void (*build)(int)) {
  if (owner == 0) owner = lastOwner;
  if (plat::IsWindow(window)) {
    // A window that exists is not built again; it only changes its owner.
    if (owner != lastOwner) core::SetWindowOwner(window, owner);
  } else {
    build(owner);
    // A failed build leaves lastOwner as it was, and the caller must not touch the window's
    // gadgets.
    if (!plat::IsWindow(window)) return false;
  }
  lastOwner = owner;
  return true;
}

// All rows are gone through, so the caller need not know which tick has changed.
void RecolourActionRows() {
  for (int i = 0; i < plat::CountGadgetItems(kActionsList); ++i) {
    const bool ticked = (plat::GetGadgetItemState(kActionsList, i) & plat::ItemState::kChecked) != 0;
    plat::SetGadgetItemColour(kActionsList, i, plat::ColourKind::kFront, ticked ? kEnabledColour : kDisabledColour);
  }
}

void EditActionRow() {
  const int row = plat::GetGadgetState(kActionsList);
  // The state is negative when no row is selected.
  if (row < 0) return;
  const std::string previous = plat::GetGadgetItemText(kActionsList, row);
  const std::string answer = plat::InputRequester(core::ProgramTitle, "Action", previous);
  // Cancel keeps the row as it was.
  if (answer.empty()) return;
  plat::SetGadgetItemText(kActionsList, row, answer);
  // A row that was edited is taken as wanted, so it is ticked even if it was off. The table itself
  // does not change until Ok.
  plat::SetGadgetItemState(kActionsList, row, plat::ItemState::kChecked);
  plat::SetGadgetItemColour(kActionsList, row, plat::ColourKind::kFront, kEnabledColour);
}

void DefaultActionRows() {
  int row = 0;
  for (std::string_view name : core::BuiltinAiActions) {
    // Stops at the shorter of the two lists. Rows beyond the built-in names keep their text and
    // tick.
    if (row >= plat::CountGadgetItems(kActionsList)) break;
    plat::SetGadgetItemText(kActionsList, row, name);
    plat::SetGadgetItemState(kActionsList, row, plat::ItemState::kChecked);
    ++row;
  }
  RecolourActionRows();
}

void SaveActionRows() {
  for (int i = 0; i < core::AiActionCount && i < plat::CountGadgetItems(kActionsList); ++i) {
    core::AiActionRecord& action = core::AiActionTable[static_cast<std::size_t>(i)];
    action.enabled = (plat::GetGadgetItemState(kActionsList, i) & plat::ItemState::kChecked) != 0 ? 1 : 0;
    std::string name = plat::GetGadgetItemText(kActionsList, i);
    // A CR ends the instruction in the prompts built from these names, so one inside a name would
    // cut the instruction short.
    std::erase(name, '\r');
    action.name = std::string(core::TrimBlanks(name));
  }
  // Any result but 0 counts as success. Otherwise the window stays open with its rows, and Ok can
  // be pressed again.
  if (server::UpdateAiActions(core::LoginUsername, core::LoginPassword, 0) != 0) {
    CloseAiWindow(kAiActionsWindow, AiActionsOwner);
  } else {
    core::ShowErrorWithDetail("Unable to save actions.");
  }
}

// "Perform action" of AI Settings: tries the typed key and organisation
// only; the stored ones come back afterwards.
void TryActionWithTypedKey() {
  // The key is checked before anything is changed, so leaving here needs no restoring.
  const std::string key = WithoutQuotes(plat::GetGadgetText(kSettingsKey));
  if (key.empty()) {
    core::ShowWarningMessage(writing::kAiNoKeyText);
    return;
  }
  const std::string storedKey = core::SchoolDetails.openaikey;
  const std::string storedOrganisation = core::SchoolDetails.openaiorg;
  // The typed key is encoded just as SaveAiSettings stores it, because the request has to find it
  // in the same form as a saved one.
  core::SchoolDetails.openaikey = core::EncodeServerValue(key, true);
  core::SchoolDetails.openaiorg = WithoutQuotes(plat::GetGadgetText(kSettingsOrganisation));
  plat::SetGadgetText(kSettingsStatus, kWaitingForAiText);
  plat::SetGadgetText(kSettingsResult, "");
  const std::string sample(core::TrimBlanks(plat::GetGadgetText(kSettingsSample)));
  // While the window is disabled, neither Ok nor a second "Perform action" can be pressed with the
  // typed values standing in for the stored ones.
  core::SetWindowDisabled(kAiSettingsWindow, true);
  const writing::AiChatResult answer = writing::SendAiChatRequest(
      "rewrite the text below " + core::ToLowerText(plat::GetGadgetText(kSettingsAction)) + "\r" + sample,
      kSettingsProgress);
  // The stored values return before the answer is looked at, so the result of the attempt makes no
  // difference to them.
  core::SchoolDetails.openaikey = storedKey;
  core::SchoolDetails.openaiorg = storedOrganisation;
  ShowReplyInWindow(answer, kSettingsStatus, kSettingsProgress,
                    [](const std::string& text) { plat::SetGadgetText(kSettingsResult, text); });
  core::SetWindowDisabled(kAiSettingsWindow, false);
}

void SaveAiSettings() {
  core::SchoolDetails.openaiorg = WithoutQuotes(plat::GetGadgetText(kSettingsOrganisation));
  const std::string key = WithoutQuotes(plat::GetGadgetText(kSettingsKey));
  // No key is stored as an empty text and not as an encoded one: the other functions test
  // openaikey.empty() to learn whether AI is set up.
  core::SchoolDetails.openaikey = key.empty() ? std::string() : core::EncodeServerValue(key, true);
  if (server::UpdateSchoolDetails(core::LoginUsername, core::LoginPassword, 0) != 0) {
    CloseAiWindow(kAiSettingsWindow, AiSettingsOwner);
  } else {
    core::ShowErrorWithDetail("Unable to save AI settings.");
  }
}

void RewriteInCopyWindow() {
  // The window's text is its pupil's: with another pupil's report open
  // (a click that came after the choice of another pupil) it goes.
  if (!AiCopyPupilShown()) {
    CloseAiWindow(kAiCopyWindow, AiCopyOwner);
    return;
  }
  // Only the current period's text can take the result (the window may
  // have stayed open while another period was chosen).
  if (!AiAllowedInShownPeriod()) return;
  if (core::SchoolDetails.openaikey.empty()) {
    core::ShowWarningMessage(writing::kAiNoKeyText);
    return;
  }
  plat::SetGadgetText(kCopyStatus, kWaitingForAiText);
  // Clearing before the request means that a failed one leaves no older result behind for Paste.
  ClearAiCopyResult();
  // The window shows the pupil's own names; the service reads the made-up
  // pupil's, whose names the answer's templating takes back.
  const std::string source = writing::CurrentPupilAsMadeUp(core::TrimBlanks(plat::GetGadgetText(kCopyOriginal)));
  // Disabled for the length of the request, so that a second one cannot be started from this
  // window and Paste has to wait for the answer.
  core::SetWindowDisabled(kAiCopyWindow, true);
  const writing::AiChatResult answer = writing::SendAiChatRequest(
      "rewrite the text below " + core::ToLowerText(plat::GetGadgetText(kCopyAction)) + "\r" + source, kCopyProgress);
  ShowReplyInWindow(answer, kCopyStatus, kCopyProgress, [](const std::string& text) {
    // The answer is kept as a template for Paste, and the box shows that template with the current
    // pupil's names and pronouns filled in. Line ends are LF in the template and CR LF in the box.
    AiResultTemplate = writing::TemplatiseText(CrLfAsLf(text), 1);
    plat::SetGadgetText(kCopyResult,
                        LfAsCrLf(writing::ResolvePronounPlaceholders(AiResultTemplate, 1, core::SecondBrandActive != 0)));
  });
  core::SetWindowDisabled(kAiCopyWindow, false);
}

void PasteAiResult() {
  // A result goes only into the report of the pupil it was written for.
  if (AiCopyPupilShown() && AiAllowedInShownPeriod()) {
    (void)writing::InsertTextAtCaret(writing::TemplatiseText(CrLfAsLf(AiResultTemplate), 1), 0, 1, 0, 1, 0, 0);
  }
  // The window closes even when nothing was inserted because the pupil or the period did not
  // match.
  CloseAiWindow(kAiCopyWindow, AiCopyOwner);
}

}  // namespace

// The prompt names the made-up pupil and not the real one; only the noun for the gender is taken
// from the current pupil. TemplatiseText later works on the answer written about that name.
std::string AiWritingPrompt(std::string_view commentWord) {
  const std::string word = core::ToLowerText(commentWord);
  const std::string noun = writing::GenderNoun(core::CurrentStudentGender);
  // Compared in lower case, so "Next Steps" is recognised too. This subject asks for separate
  // suggestions with a bullet mark on each line, any other for one paragraph.
  if (core::ToLowerText(core::CurrentSubjectName) == "next steps") {
    return "As if written by a primary school teacher, write a few suggestions for the parents of a " + noun +
           " called " + std::string(writing::kMadeUpForename) + " that is '" + word +
           "' at school.  Start each suggestion on a new line, starting each line with the text '[bullet]' followed "
           "immediately by the text.";
  }
  return "Write a paragraph, as if written by a primary school teacher, about a " + noun + " called " +
         std::string(writing::kMadeUpForename) + " who is '" + word + "' at the " + core::CurrentSubjectName +
         " subject.";
}

// The steps run from the inside out: placeholders are resolved first, which puts the current
// pupil's names into the text, and only then can CurrentPupilAsMadeUp exchange them. In the other
// order, the names would be filled in after the exchange and go out with the prompt.
std::string AiRewritePrompt(std::string_view action) {
  return "Using easy to understand words, rewrite the text below " + core::ToLowerText(action) + "\r" +
         writing::CurrentPupilAsMadeUp(writing::ResolvePronounPlaceholders(
             core::ReplaceAll(writing::ActiveSelectionText, "\n", "\r\n"), 1, core::SecondBrandActive != 0));
}

// A refusal shows its message here, so callers just return. They test MainBrandActive first, and
// the message does not appear when AI is off altogether.
bool AiAllowedInShownPeriod() {
  if (InSchoolCurrentPeriod()) return true;
  core::ShowWarningMessage(kAiPastPeriodText);
  return false;
}

void RunAiEditorCommand(int menu) {
  // A past period's text cannot change: the (charged) answer would be lost.
  if (core::MainBrandActive == 0 || !AiAllowedInShownPeriod()) return;
  std::string prompt;
  // One handler serves both menu groups. Numbers from kMenuFirstNextSteps upwards are comment
  // words, lower ones are actions, so the actions must be numbered below. An item two above the
  // start of its group stands for the third enabled entry. An empty name means that no such entry
  // is enabled, and nothing is sent.
  if (menu >= kMenuFirstNextSteps) {
    const std::string word = EnabledCommentWord(menu - kMenuFirstNextSteps);
    if (word.empty()) return;
    prompt = AiWritingPrompt(word);
  } else {
    const std::string action = EnabledAction(menu - kMenuFirstAiAction);
    if (action.empty()) return;
    prompt = AiRewritePrompt(action);
  }
  const writing::AiChatResult answer = writing::SendAiChatRequest(prompt, 1);
  if (answer.reply.empty()) {
    ShowAiError(answer.failure);
    return;
  }
  writing::AiTokenCounts counts;
  const writing::AiReplyReading reading = writing::ReadAiReply(answer.reply, counts);
  // With no text there is nothing to insert; the failure is shown only if the reading gave one.
  if (!reading.hasText) {
    if (!reading.failure.empty()) ShowAiError(reading.failure);
    return;
  }
  (void)writing::InsertTextAtCaret(writing::TemplatiseText(CrLfAsLf(reading.text), 1));
  // The text is already in the report at this point, so the cost message, or the failure to read a
  // cost, does not hold it back.
  if (reading.costRead) {
    if (reading.cost.total > 0)
      (void)writing::ReportAiTokenUsage(core::LoginUsername, core::LoginPassword, reading.cost.total, 0);
    core::ShowClickOkMessage("AI\x1b" + writing::AiCostText(reading.cost), kImageAi);
  } else {
    ShowAiError(reading.failure);
  }
}

void StartAiCopy() {
  if (core::MainBrandActive == 0 || !AiAllowedInShownPeriod()) return;
  // Without a key an administrator is taken to the settings, and other users are told whom to wait
  // for.
  if (core::SchoolDetails.openaikey.empty()) {
    if (core::UserIsAdministrator != 0) {
      OpenAiSettingsWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
    } else {
      core::ShowClickOkMessage("Sorry!\x1bYour administrator hasn't entered any AI settings.\r\rAI isn't available "
                               "until they have done this.",
                               kImageAi);
    }
    return;
  }
  // The text of an earlier opening is offered again only for its own pupil.
  if (!AiCopyPupilShown()) AiCopyText.clear();
  if (const writing::WriterBox* box = writing::ActiveReportTextBox()) {
    const std::string selected = writing::SelectedBoxText(*box);
    // A new selection replaces the kept text. Without one, the text of the last opening is used
    // again, if it belongs to this pupil.
    if (!selected.empty()) AiCopyText = selected;
  }
  // Must follow the comparison above, which would otherwise always find the same pupil, and come
  // before the window opens, since Perform and Paste both check this id.
  AiCopyStudentId = core::CurrentStudentId;
  if (AiCopyText.empty()) {
    // The literal is in two parts because "F" is a hexadecimal digit: written in one piece, the
    // escape would take it in and read \x1bF.
    core::ShowClickOkMessage("Hint\x1b" "First highlight some text!.", kImageAi);
    return;
  }
  OpenAiCopyWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
}

void OpenAiSettingsWindow(std::string_view, std::string_view, int owner) {
  if (!RaiseWindow(kAiSettingsWindow, AiSettingsOwner, owner, BuildSettingsWindow)) return;
  // The fields are filled from the stored details each time, so entries dropped with Cancel do not
  // come back.
  plat::SetGadgetText(kSettingsOrganisation, core::SchoolDetails.openaiorg);
  plat::SetGadgetText(kSettingsKey, core::SchoolDetails.openaikey.empty()
                                        ? std::string()
                                        : core::DecodeServerValue(core::SchoolDetails.openaikey));
  plat::SetGadgetText(kSettingsStatus, "");
  plat::SetGadgetText(kSettingsResult, "");
  // A sample the user has typed stays from one opening to the next; the built-in paragraph comes
  // in only when the box is blank. That paragraph marks its line ends with a backslash and an "n",
  // two characters, which are replaced here.
  const std::string sample = plat::GetGadgetText(kSettingsSample);
  if (sample.find_first_not_of(" \t\r\n") == std::string::npos)
    plat::SetGadgetText(kSettingsSample, core::ReplaceAll(core::SampleReportParagraph, "\\n", "\r\n"));
  plat::SetGadgetState(kSettingsProgress, 0);
  FillAiActionsList();
  plat::HideWindow(kAiSettingsWindow, false);
}

void OpenAiCopyWindow(std::string_view, std::string_view, int owner) {
  if (!RaiseWindow(kAiCopyWindow, AiCopyOwner, owner, BuildCopyWindow)) return;
  plat::SetGadgetText(kCopyStatus, "");
  // An answer from an earlier opening must not be pasted in place of one for the new text.
  ClearAiCopyResult();
  plat::SetGadgetText(kCopyOriginal, writing::ResolvePronounPlaceholders(core::ReplaceAll(AiCopyText, "\n", "\r\n"), 1,
                                                                           core::SecondBrandActive != 0));
  plat::SetGadgetState(kCopyProgress, 0);
  plat::HideWindow(kAiCopyWindow, false);
}

void CloseAiCopyOfAnotherPupil() {
  // Does nothing when the window was never built or is hidden, so it can be called whenever the
  // pupil may have changed.
  if (!AiCopyPupilShown() && plat::IsWindow(kAiCopyWindow) && !plat::IsWindowHidden(kAiCopyWindow))
    CloseAiWindow(kAiCopyWindow, AiCopyOwner);
}

void OpenAiActionsWindow(int owner) {
  if (!RaiseWindow(kAiActionsWindow, AiActionsOwner, owner, BuildActionsWindow)) return;
  // Filling before showing also discards edits that were cancelled, since those lived in the rows
  // alone.
  FillAiActionsList();
  plat::HideWindow(kAiActionsWindow, false);
}

void FillAiActionsList() {
  // The list exists only once the Actions window has been built, and OpenAiSettingsWindow calls
  // this without knowing whether it has.
  if (!plat::IsGadget(kActionsList)) return;
  for (int i = 0; i < core::AiActionCount && i < plat::CountGadgetItems(kActionsList); ++i) {
    const core::AiActionRecord& action = core::AiActionTable[static_cast<std::size_t>(i)];
    plat::SetGadgetItemText(kActionsList, i, action.name);
    plat::SetGadgetItemState(kActionsList, i, action.enabled != 0 ? plat::ItemState::kChecked : 0);
    plat::SetGadgetItemColour(kActionsList, i, plat::ColourKind::kFront,
                              action.enabled != 0 ? kEnabledColour : kDisabledColour);
  }
}

void InstallAiHandlers() {
  // With the brand off no handler is set, so the AI menus and gadgets stay without effect from
  // here.
  if (core::MainBrandActive == 0) return;
  // The range covers the actions and the comment words together; RunAiEditorCommand tells them
  // apart by the number.
  SetMenuHandler(kMenuFirstAiAction, kMenuFirstNextSteps + 10, [] { RunAiEditorCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuAiCopy, StartAiCopy);
  SetMenuHandler(kMenuAiSettings, [] { OpenAiSettingsWindow(core::LoginUsername, core::LoginPassword, kMainWindow); });

  SetGadgetHandler(kSettingsHelp, [] { core::OpenHelpTopic("AI_configuration"); });
  SetGadgetHandler(kSettingsFind, [] {
    core::OpenUrlWithFallback(std::string(kProviderSite) + "/account/api-keys");
    core::OpenUrlWithFallback(std::string(kProviderSite) + "/account/org-settings");
  });
  SetGadgetHandler(kSettingsPerform, TryActionWithTypedKey);
  SetGadgetHandler(kSettingsActions, [] {
    // The settings stay disabled while the actions are edited. Passing that window as owner is
    // what makes CloseAiWindow enable it again.
    core::SetWindowDisabled(kAiSettingsWindow, true);
    OpenAiActionsWindow(kAiSettingsWindow);
  });
  SetGadgetHandler(kSettingsUsage, [] { core::OpenUrlWithFallback(std::string(kProviderSite) + "/account/usage"); });
  SetGadgetHandler(kSettingsOk, SaveAiSettings);
  SetGadgetHandler(kSettingsCancel, [] { CloseAiWindow(kAiSettingsWindow, AiSettingsOwner); });

  SetGadgetHandler(kCopyHelp, [] { core::OpenHelpTopic("AI_Copy"); });
  SetGadgetHandler(kCopyPerform, RewriteInCopyWindow);
  SetGadgetHandler(kCopyPaste, PasteAiResult);
  SetGadgetHandler(kCopyCancel, [] { CloseAiWindow(kAiCopyWindow, AiCopyOwner); });

  SetGadgetHandler(kActionsList, [] {
    // A double click edits the row; a single click may have changed a tick, so the colours are
    // brought into line.
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kLeftDoubleClick)) EditActionRow();
    else if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kLeftClick)) RecolourActionRows();
  });
  SetGadgetHandler(kActionsHelp, [] { core::OpenHelpTopic("AI_Actions"); });
  SetGadgetHandler(kActionsRefresh, [] {
    core::ShowProgressStep("Downloading latest AI actions", 1);
    (void)server::DownloadSchoolDetails(core::AccountCode, core::LoginUsername, core::LoginPassword, 0, 1);
    core::ShowProgressStep("", 0);
    // The rows are filled from the table whether or not the download succeeded, so edits not yet
    // saved with Ok are lost on "Refresh".
    FillAiActionsList();
  });
  SetGadgetHandler(kActionsEdit, EditActionRow);
  SetGadgetHandler(kActionsDefaults, DefaultActionRows);
  SetGadgetHandler(kActionsOk, SaveActionRows);
  SetGadgetHandler(kActionsCancel, [] { CloseAiWindow(kAiActionsWindow, AiActionsOwner); });
}

}  // namespace mainwindow
