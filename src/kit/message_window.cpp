#include "kit/message_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/modal_loop.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/requester.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

namespace {

// Window 0's measures, in pixels.
constexpr int kWindowWidth = 756;
constexpr int kInitialHeight = 600;
constexpr int kBannerHeight = 48;
constexpr int kTextCanvasWidth = 732;
constexpr int kTextLeft = 4;
constexpr int kTextRight = 724;  // lines wrap here
constexpr int kTextMargin = 8;
constexpr int kMinTextHeight = 50;
constexpr int kMaxVisibleText = 570;
constexpr int kScrollAreaExtra = 24;
constexpr int kRowGap = 4;
constexpr int kRowHeight = 29;
constexpr int kFirstButtonX = 662;
constexpr int kLabelDrop = 4;
constexpr int kScrollStep = 30;

constexpr std::array<std::string_view, 9> kPositions{
    "Head Teacher",         "Deputy Head Teacher", "Business Manager", "School Governor", "School Administrator",
    "School Bursar",        "School Secretary",    "ICT Coordinator",  "DPO"};

constexpr std::string_view kDontShowAgain = "Don't show me this again.";

// A message that comes up while the teacher works in another window of the
// program leaves the keyboard there until it is answered: every key typed
// goes on, in its order, to where she was typing, however long the message
// has been up. It is answered with the mouse, or by Return or Escape pressed
// as an answer: alone, after a pause of kAnswerPauseMs with no key (within a
// run of typing they are part of it). A question is answered with the mouse
// only: its Yes may repeat what was just done.
constexpr long long kAnswerPauseMs = kMessageAnswerPauseMs;
// The menu events of window 0 that Return and Escape pressed so post (its
// own Return key posts ids::kMessageReturnMenu).
constexpr int kReturnAloneMenu = ids::kMessageReturnMenu + 1;
constexpr int kEscapeAloneMenu = ids::kMessageReturnMenu + 2;

struct WindowState {
  int window;
  bool disabled;
};

// One message being shown; a message shown while another waits stacks on it.
struct MessageCall {
  std::string text;
  std::int32_t flags = 0;
  std::int32_t icon = 0;
  ContactFields contact = ContactFields::kNone;
  bool ticked = false;  // the box's state while a later message covers it
  std::uint64_t number = 0;
  // While guarded the message leaves the keyboard with the window below and
  // the other windows enabled; `saved` holds their states when it is not.
  bool guarded = false;
  std::vector<WindowState> saved{};
};

std::vector<MessageCall*> g_calls;
std::uint64_t g_messagesShown = 0;
std::optional<int> g_deferredParent;   // the owner of window 0 while it waits to be built
int g_checkBox = 0;                     // the "Don't show me this again." box while shown
int g_measureImage = plat::kNoImage;    // a 1 x 1 picture to measure texts on

// Windows whose enabled state a message changes.
bool IsDisabledDuringMessage(int window) {
  return window >= 1 && window <= 67 && window != ids::kClueWindow && window != ids::kTutorialPlayerWindow;
}


std::vector<WindowState> DisableOtherWindows() {
  std::vector<WindowState> saved;
  for (int w : plat::WindowNumbers()) {
    if (!IsDisabledDuringMessage(w)) continue;
    saved.push_back({w, plat::IsWindowDisabled(w)});
    plat::DisableWindow(w, true);
  }
  return saved;
}

void RestoreWindows(const std::vector<WindowState>& saved) {
  for (const WindowState& s : saved)
    if (plat::IsWindow(s.window)) plat::DisableWindow(s.window, s.disabled);
}

int MeasureBody(std::string_view body) {
  if (body.empty()) return 0;
  if (!plat::IsImage(g_measureImage)) g_measureImage = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
  if (!plat::StartDrawing(plat::ImageOutput(g_measureImage))) return 0;
  const int height = DrawFormattedMessageText(kTextMargin, kTextLeft, kTextRight, body, false);
  plat::StopDrawing();
  return height;
}

void DrawBody(std::string_view body) {
  if (!plat::StartDrawing(plat::CanvasOutput(ids::kMessageTextCanvas))) return;
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  plat::SetDrawMode(plat::kDrawDefault);
  plat::Box(0, 0, w, h, plat::RGB(64, 64, 64));
  plat::Box(1, 1, w - 2, h - 2, plat::kWhite);
  DrawFormattedMessageText(kTextMargin, kTextLeft, kTextRight, body, true);
  plat::StopDrawing();
}

void FreeCheckBox() {
  if (g_checkBox != 0 && plat::IsGadget(g_checkBox)) plat::FreeGadget(g_checkBox);
  g_checkBox = 0;
}

// Window 0 takes the keyboard; Return or the space bar answers Ok or Yes.
void TakeKeyboard() {
  plat::ActivateWindow(ids::kRequesterWindow);
  if (plat::GetGadgetData(ids::kMessageOkButton) == 1) plat::SetActiveGadget(ids::kMessageOkButton);
  else if (plat::GetGadgetData(ids::kMessageYesButton) == 1) plat::SetActiveGadget(ids::kMessageYesButton);
}

// Fills window 0 with one message and shows it.
void PresentMessage(const MessageCall& call) {
  // A click, Return or close still queued for the window was meant for what
  // it showed before (a quick second click on the last message's Ok): it
  // must not answer this message unseen.
  plat::DiscardWindowEvents(ids::kRequesterWindow);
  const MessageParts parts = SplitMessageText(call.text);
  const MessageKindInfo kind = MessageKindDetails(MessageKindOfFlags(call.flags));
  WindowBannerEntry& banner = WindowBannerTable[ids::kRequesterWindow];
  banner.caption = parts.hasTitle ? parts.title : std::string(kind.caption);
  banner.icon = (call.icon != 0 && IconImage(call.icon & 0xFFF) != plat::kNoImage) ? call.icon : kind.icon;
  PaintWindowBanner(ids::kRequesterWindow);

  const bool contact = call.contact != ContactFields::kNone;
  const bool position = call.contact == ContactFields::kNameAndPosition;
  ShowGadgetWithFlag(ids::kMessageFullNameLabel, contact);
  ShowGadgetWithFlag(ids::kMessageFullNameField, contact);
  ShowGadgetWithFlag(ids::kMessagePositionLabel, contact && position);
  ShowGadgetWithFlag(ids::kMessagePositionCombo, contact && position);
  ShowGadgetWithFlag(ids::kMessageEmailLabel, contact && !position);
  ShowGadgetWithFlag(ids::kMessageEmailField, contact && !position);

  const MessageButtons buttons = MessageButtonsOfFlags(call.flags);
  ShowGadgetWithFlag(ids::kMessageHelpButton, buttons.help);
  ShowGadgetWithFlag(ids::kMessageOkButton, buttons.ok);
  ShowGadgetWithFlag(ids::kMessageCancelButton, buttons.cancel);
  ShowGadgetWithFlag(ids::kMessageYesButton, buttons.yes);
  ShowGadgetWithFlag(ids::kMessageNoButton, buttons.no);

  int textHeight = std::max(kTextMargin + MeasureBody(parts.body) + kTextMargin, kMinTextHeight);
  const int scrollArea = banner.contentGadget;
  // The inner area is centred across the scroll area and the text sits half
  // the spare height below its top, so the framed text has an even margin.
  SetGadgetAttributesIfChanged(scrollArea, kTextCanvasWidth, textHeight + kScrollAreaExtra / 2);
  plat::ResizeGadget(ids::kMessageTextCanvas, 0, kScrollAreaExtra / 2, kTextCanvasWidth, textHeight);
  const int visible = std::clamp(textHeight, kMinTextHeight, kMaxVisibleText) + kScrollAreaExtra;
  plat::ResizeGadget(scrollArea, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged, visible);
  int row = plat::GadgetY(scrollArea) + visible + kRowGap;

  FreeCheckBox();
  if (parts.dontShowAgainBox) {
    plat::GadgetListScope keep;
    plat::UseGadgetList(ids::kRequesterWindow);
    g_checkBox = std::max(plat::CheckBoxGadget(plat::kAnyNumber, kTextLeft, row, kTextRight, kButtonHeight,
                                               kDontShowAgain),
                          0);
    plat::SetGadgetState(g_checkBox, call.ticked ? 1 : 0);
    row += kRowHeight;
  }

  int x = kFirstButtonX;
  for (int button : {ids::kMessageCancelButton, ids::kMessageOkButton, ids::kMessageNoButton, ids::kMessageYesButton}) {
    if (plat::GetGadgetData(button) != 1) continue;
    plat::ResizeGadget(button, x, row, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
    x -= kButtonStep;
  }
  plat::ResizeGadget(ids::kMessageHelpButton, kTextLeft, row, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  for (int label : {ids::kMessageFullNameLabel, ids::kMessagePositionLabel, ids::kMessageEmailLabel})
    plat::ResizeGadget(label, plat::kLeaveUnchanged, row + kLabelDrop, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  for (int field : {ids::kMessageFullNameField, ids::kMessagePositionCombo, ids::kMessageEmailField})
    plat::ResizeGadget(field, plat::kLeaveUnchanged, row, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  plat::ResizeWindow(ids::kRequesterWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     row + kRowHeight);

  DrawBody(parts.body);

  plat::SetWindowTopMost(ids::kRequesterWindow, true);
  plat::HoldOffActivation(ids::kRequesterWindow, call.guarded);
  plat::HideWindow(ids::kRequesterWindow, false);
  if (!call.guarded) TakeKeyboard();
}

// Before window 0 exists: the system's message box.
std::int32_t ShowSystemMessage(std::string_view text, std::int32_t flags) {
  const MessageParts parts = SplitMessageText(text, true);
  std::string body = parts.body;
  if (!parts.extra.empty()) body += "\r\r" + parts.extra;
  const std::int32_t answer = plat::MessageRequester(parts.hasTitle ? parts.title : ProgramTitle,
                                                     ReplaceAll(body, "\r", "\n"), static_cast<unsigned>(flags));
  if (plat::IsWindow(ids::kTeacherLoginWindow)) plat::ActivateWindow(ids::kTeacherLoginWindow);
  return answer;
}

// The answer of Return or Escape pressed alone to a message that leaves the
// keyboard below: Ok, or Cancel for Escape where it shows; none to a
// question, which waits for the mouse.
std::int32_t AnswerOfKeyAlone(int menu) {
  if (plat::GetGadgetData(ids::kMessageYesButton) == 1) return -1;
  if (menu == kEscapeAloneMenu && plat::GetGadgetData(ids::kMessageCancelButton) == 1)
    return MessageAnswer::kCancel;
  if (menu == kEscapeAloneMenu || menu == kReturnAloneMenu) return MessageAnswer::kOk;
  return -1;
}

std::int32_t WaitForAnswer(MessageCall& call) {
  bool playing = plat::GetGadgetState(ids::kTutorialPlayPauseButton) != 0;
  std::int32_t answer = -1;
  std::optional<plat::InputHold> hold;
  std::optional<plat::KeysAlone> keys;
  if (call.guarded) {
    hold.emplace();
    keys.emplace(ids::kRequesterWindow, kReturnAloneMenu, kEscapeAloneMenu, kAnswerPauseMs);
  }
  while (answer < 0) {
    const plat::Event event = plat::WaitEventForever();
    // Keys typed into another window before the message came up, or while
    // it leaves the keyboard there, go there once the program's loop takes
    // events again (the editing keys too), as do the clicks into the report
    // boxes, the toolbars, the pupil list and lists; another window's new
    // size or list choice is laid out and followed then.
    if (event.window != ids::kRequesterWindow && event.window != ids::kTutorialPlayerWindow &&
        plat::IsEventToHold(event)) {
      if (!plat::HoldEvent(event)) RefuseHeldKey(event);
      continue;
    }
    switch (event.kind) {
      case plat::EventKind::kClose:
        // A close still queued for a window that is no longer shown (a
        // quick second click on the close box of a window whose own loop
        // has ended) is not an answer to this message.
        // While guarded, the other windows take clicks: a close of one of
        // them is a click on a command, which a wait consumes.
        if (call.guarded && event.window != ids::kRequesterWindow) break;
        if (plat::IsWindow(event.window) && !plat::IsWindowHidden(event.window)) answer = MessageAnswer::kCancel;
        break;
      case plat::EventKind::kGadget:
        // A click queued for a button this message does not show (a quick
        // second click on the previous message's Ok) answers nothing.
        if (event.window == ids::kRequesterWindow && plat::IsGadget(event.gadget) &&
            plat::IsGadgetHidden(event.gadget))
          break;
        switch (event.gadget) {
          case ids::kMessageHelpButton: answer = MessageAnswer::kHelp; break;
          case ids::kMessageYesButton: answer = MessageAnswer::kYes; break;
          case ids::kMessageNoButton: answer = MessageAnswer::kNo; break;
          case ids::kMessageOkButton: answer = MessageAnswer::kOk; break;
          case ids::kMessageCancelButton: answer = MessageAnswer::kCancel; break;
          default: HandleTutorialPlayerButton(event.gadget, playing); break;
        }
        break;
      case plat::EventKind::kMenu:
        if (event.window != ids::kRequesterWindow) break;
        if (call.guarded) {
          answer = AnswerOfKeyAlone(event.menu);
          break;
        }
        if (event.menu != ids::kMessageReturnMenu) break;
        if (plat::GetGadgetData(ids::kMessageYesButton) == 1) answer = MessageAnswer::kYes;
        else if (plat::GetGadgetData(ids::kMessageOkButton) == 1) answer = MessageAnswer::kOk;
        break;
      case plat::EventKind::kMove:
      case plat::EventKind::kRestore:
        plat::ActivateWindow(ids::kRequesterWindow);
        break;
      case plat::EventKind::kTimer:
        ForwardTimerEvent(event);
        break;
      default:
        break;
    }
  }
  return answer;
}

}  // namespace

void DeferRequesterWindow(int parentWindow) {
  if (plat::IsWindow(ids::kRequesterWindow)) {
    BuildRequesterWindow(parentWindow);
    return;
  }
  g_deferredParent = parentWindow;
}

void BuildRequesterWindow(int parentWindow) {
  g_deferredParent.reset();
  if (plat::IsWindow(ids::kRequesterWindow)) ReleaseWindowBanner(ids::kRequesterWindow);
  FreeCheckBox();
  plat::GadgetListScope keep;
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kCentreScreen | plat::WindowFlag::kToolWindow |
                         plat::WindowFlag::kCloseBox | plat::WindowFlag::kNoGadgetList;
  if (plat::OpenWindow(ids::kRequesterWindow, 0, 0, kWindowWidth, kInitialHeight, ProgramTitle, flags,
                       plat::IsWindow(parentWindow) ? parentWindow : plat::kNoOwner) < 0)
    return;
  plat::UseGadgetList(ids::kRequesterWindow);

  WindowBannerEntry& banner = WindowBannerTable[ids::kRequesterWindow];
  banner.caption = "Requester";
  banner.icon = ids::kIconError;
  banner.contentGadget = plat::ScrollAreaGadget(plat::kAnyNumber, 0, kBannerHeight, kWindowWidth, 400, kWindowWidth,
                                                400, kScrollStep, plat::GadgetFlag::kCentred);
  if (plat::OpenGadgetList(banner.contentGadget)) {
    plat::CanvasGadget(ids::kMessageTextCanvas, 0, 0, 10, 10);
    plat::CloseGadgetList();
  }
  PaintWindowBanner(ids::kRequesterWindow);

  CreateImageButton(ids::kMessageHelpButton, kTextLeft, 0, kButtonWidth, kButtonHeight, "Help");
  plat::TextGadget(ids::kMessageFullNameLabel, 4, 0, 90, 21, "Full Name", plat::GadgetFlag::kRight);
  plat::StringGadget(ids::kMessageFullNameField, 98, 0, 184, kButtonHeight, "");
  plat::TextGadget(ids::kMessagePositionLabel, 286, 0, 90, 21, "Position", plat::GadgetFlag::kRight);
  plat::ComboBoxGadget(ids::kMessagePositionCombo, 380, 0, 184, kButtonHeight, plat::GadgetFlag::kEditable);
  for (std::string_view p : kPositions) plat::AddGadgetItem(ids::kMessagePositionCombo, -1, p);
  plat::SetGadgetState(ids::kMessagePositionCombo, 0);
  plat::TextGadget(ids::kMessageEmailLabel, 286, 0, 90, 21, "E-Mail", plat::GadgetFlag::kRight);
  plat::StringGadget(ids::kMessageEmailField, 380, 0, 278, kButtonHeight, "");
  CreateImageButton(ids::kMessageYesButton, 0, 0, kButtonWidth, kButtonHeight, "Yes");
  CreateImageButton(ids::kMessageNoButton, 0, 0, kButtonWidth, kButtonHeight, "No");
  CreateImageButton(ids::kMessageOkButton, 0, 0, kButtonWidth, kButtonHeight, "Ok");
  CreateImageButton(ids::kMessageCancelButton, 0, 0, kButtonWidth, kButtonHeight, "Cancel");
  plat::AddKeyboardShortcut(ids::kRequesterWindow, plat::Key::kReturn, 0, ids::kMessageReturnMenu);
}

std::int32_t ShowMessageWindow(std::string_view text, std::int32_t flags, std::int32_t icon, ContactFields contact) {
  const std::string shown = ReplaceAll(ApplyTerminology(text), "\r\n", "\r");
  if (!plat::IsWindow(ids::kRequesterWindow) && g_deferredParent) BuildRequesterWindow(*g_deferredParent);
  if (!plat::IsWindow(ids::kRequesterWindow) || !plat::IsGadget(ids::kMessageOkButton))
    return ShowSystemMessage(shown, flags);

  MessageCall call;
  call.text = shown;
  call.flags = flags;
  call.icon = icon;
  call.contact = contact;
  call.number = ++g_messagesShown;
  if (!g_calls.empty() && g_checkBox != 0) g_calls.back()->ticked = plat::GetGadgetState(g_checkBox) != 0;
  // With no other window active last there is no typing for the guard to
  // keep (a desktop may pass the activation between windows as it comes up).
  // A message that asks for contact details takes the keyboard for them.
  const int active = plat::ActiveWindow();
  const int typedInto = plat::LastActiveWindow();
  call.guarded = typedInto >= 0 && typedInto != ids::kRequesterWindow && contact == ContactFields::kNone;
  if (!call.guarded) call.saved = DisableOtherWindows();
  g_calls.push_back(&call);
  PresentMessage(call);

  std::int32_t answer = WaitForAnswer(call);
  if (call.guarded) {
    call.guarded = false;
    plat::HoldOffActivation(ids::kRequesterWindow, false);
  }

  if (g_checkBox != 0) {
    if (plat::GetGadgetState(g_checkBox) != 0) answer += MessageAnswer::kDontShowAgain;
    FreeCheckBox();
  }
  g_calls.pop_back();
  // The windows are enabled before the message goes, so that the window it
  // hands the keyboard back to (as it is hidden) can take it at once.
  RestoreWindows(call.saved);
  if (g_calls.empty()) {
    plat::SetWindowTopMost(ids::kRequesterWindow, false);
    plat::HideWindow(ids::kRequesterWindow, true);
  } else {
    PresentMessage(*g_calls.back());
  }
  if (active >= 0 && plat::IsWindow(active)) plat::ActivateWindow(active);
  return answer;
}

int MessageCheckBoxGadget() { return g_checkBox; }

std::string MessageTextShown() { return g_calls.empty() ? std::string() : g_calls.back()->text; }

bool MessageLeavesKeyboardBelow() { return !g_calls.empty() && g_calls.back()->guarded; }

std::uint64_t MessageNumberShown() { return g_calls.empty() ? 0 : g_calls.back()->number; }

std::int32_t ShowWarningMessage(std::string_view text, std::int32_t icon, std::int32_t flags) {
  return ShowMessageWindow(text, (flags & ~MessageFlags::kKindMask) | MessageFlags::kWarning, icon);
}

std::int32_t ShowErrorMessage(std::string_view text, std::int32_t flags) {
  return ShowMessageWindow(text, (flags & ~MessageFlags::kKindMask) | MessageFlags::kError);
}

std::int32_t AskYesNo(std::string_view text, std::int32_t icon, std::int32_t flags) {
  return ShowMessageWindow(text, (flags & ~MessageFlags::kButtonMask) | MessageFlags::kYesNo, icon);
}

std::int32_t AskYesNoCancel(std::string_view text, std::int32_t icon, std::int32_t flags) {
  return ShowMessageWindow(text, (flags & ~MessageFlags::kButtonMask) | MessageFlags::kYesNoCancel, icon);
}

void ShowClickOkMessage(std::string_view text, std::int32_t icon) {
  ShowMessageWindow(std::string(text) + "\r\rClick OK to continue...", MessageFlags::kInformation, icon);
}

bool ConfirmAction(std::string_view action, std::int32_t icon, std::string_view question) {
  std::string text = "Sure?";
  text += kMessageTitleSeparator;
  text += std::string(question) + " " + std::string(action) + "?";
  return AskYesNo(text, icon, MessageFlags::kQuestion) == MessageAnswer::kYes;
}

void ShowNothingSelected(bool multiSelectTip) {
  std::string text = "Nothing selected!";
  text += kMessageTitleSeparator;
  text += "You should select an item first.";
  if (multiSelectTip)
    text += "\r\rTip: You can usually select more than one item by using the CTRL and/or SHIFT keys whilst clicking.";
  ShowWarningMessage(text);
}

void ShowErrorWithDetail(std::string_view text) {
  std::string shown(text);
  if (!LastServerError.empty() && OfflineMode.load() == 0) {
    std::string_view detail = LastServerError;
    if (detail.size() >= 6 && ToLowerText(detail.substr(0, 6)) == "error:") detail = TrimBlanks(detail.substr(6));
    shown += "\r\rThere is an error message that might help discover what the problem is:\r\r";
    shown += detail;
  }
  ShowMessageWindow(shown, MessageFlags::kError);
}

}  // namespace core
