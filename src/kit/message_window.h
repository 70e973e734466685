#pragma once
// The message window (window 0): every information, warning, error and
// question of the program. ShowMessageWindow fills it for one message, shows
// it above every other window, runs a loop of its own until the user
// answers, hides it and returns the answer. Before window 0 is built the
// system's message box is shown instead.
//
// Texts follow message_text.h; flags and answers are MessageFlags and
// MessageAnswer. While a message waits the other numbered windows are
// disabled (except the clue window and the tutorial player, whose buttons
// the loop serves) and every timer event goes to the main window's timer
// handler (modal_loop.h); afterwards each window gets back exactly the
// enabled state it had. A message shown while another waits (from a timer
// handler) takes the window over and gives it back when answered.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/message_text.h"

namespace core {

// Contact fields under the message text.
enum class ContactFields : std::int32_t {
  kNone = 0,
  kNameAndPosition = 1,  // "Full Name" (862) and "Position" (864)
  kNameAndEmail = 2,     // "Full Name" (862) and "E-Mail" (866)
};

// Builds window 0 owned by parentWindow (the log-in window while it is
// built, the main window afterwards); a second call replaces the window.
void BuildRequesterWindow(int parentWindow);
// Leaves window 0 to be built, owned by parentWindow, when the first message
// is shown (the log-in window is shown without waiting for it).
void DeferRequesterWindow(int parentWindow);

// Shows a message and returns the answer (plus kDontShowAgain when the box
// was ticked). icon, when not 0 and its base image exists, replaces the
// kind's banner icon. The caller may fill the contact fields before the call
// and reads them after it.
std::int32_t ShowMessageWindow(std::string_view text, std::int32_t flags = 0, std::int32_t icon = 0,
                               ContactFields contact = ContactFields::kNone);

// The "Don't show me this again." box while a message shows one, else 0.
int MessageCheckBoxGadget();
// The text of the message on display (as shown, terminology applied); empty
// while none waits.
std::string MessageTextShown();
// Counts the messages shown in this run: the number of the one on display, 0
// while none waits. One message keeps its number however long it waits.
std::uint64_t MessageNumberShown();
// A message that comes up while the teacher works in another window leaves
// the keyboard there until it is answered; Return or Escape pressed after a
// pause of this long with no key answers it (a question waits for the mouse).
// A teacher stops for up to three seconds within her typing (to think, to
// read back): a key after such a stop is still typing.
inline constexpr long long kMessageAnswerPauseMs = 3500;
// The message shown leaves the keyboard with the window below.
bool MessageLeavesKeyboardBelow();

// The text as a warning (flags with the Warning kind); the answer.
std::int32_t ShowWarningMessage(std::string_view text, std::int32_t icon = 0, std::int32_t flags = 0);
// The text as an error (flags with the Error kind); the answer.
std::int32_t ShowErrorMessage(std::string_view text, std::int32_t flags = 0);
// Yes and No (pass MessageFlags::kQuestion for the Question kind): 6, 7, or
// 2 when a window was closed.
std::int32_t AskYesNo(std::string_view text, std::int32_t icon = 0, std::int32_t flags = 0);
// Yes, No and Cancel: 6, 7 or 2.
std::int32_t AskYesNoCancel(std::string_view text, std::int32_t icon = 0, std::int32_t flags = 0);
// Information with "Click OK to continue..." after the text.
void ShowClickOkMessage(std::string_view text, std::int32_t icon = 0);
// "Sure?": question, a space, action and "?" as a Yes/No question; true for Yes.
bool ConfirmAction(std::string_view action, std::int32_t icon = 0,
                   std::string_view question = "Are you sure you want to");
// "Nothing selected!" with, for multiSelectTip, the tip on selecting more
// than one item.
void ShowNothingSelected(bool multiSelectTip = false);
// The text as an error, followed by the server's error text (LastServerError)
// when there is one and the program is online.
void ShowErrorWithDetail(std::string_view text);

}  // namespace core
