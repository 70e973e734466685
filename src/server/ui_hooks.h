#pragma once
// What the server client needs of the windows: the wait window ("Internet
// access", window 6) with its step line, Cancel button and progress bar, the
// message window, and the system shell. Each member left empty (the usual
// case) uses the window kit's procedure named with it; tests and windowless
// tools put their own in (UiHooks() = ...). All hooks run on the window
// thread.

#include <functional>
#include <string>
#include <string_view>

namespace server {

// Message texts follow MessageText: a title, chr(27) and a body, or a body
// alone. Buttons of the message window's answers: 0 Ok, 2 Cancel, 6 Yes, 7 No.
inline constexpr char kMessageTitleSeparator = '\x1b';

// Answer of the message window with its contact fields.
inline constexpr int kContactAnswerOk = 0;

struct ContactFieldsAnswer {
  int button = 2;      // 0 Ok (kContactAnswerOk), 1 Help, 2 Cancel (closed)
  std::string name;    // "Full Name"
  std::string second;  // "Position" (mode 1) or "E-Mail" (mode 2)
};

struct ServerUiHooks {
  // --- The wait window ------------------------------------------------------
  // core::ShowProgressStep: a non-zero total starts a run of that many steps
  // (and clears RequestAbortFlag), total 0 advances one step, an empty text
  // ends the run and hides the window.
  std::function<void(std::string_view text, int total, bool tall)> showProgressStep;
  // Hides or shows the wait window during a run (around a message).
  std::function<void(bool visible)> setWaitWindowVisible;
  // The banner of the wait window: caption and image ("Internet access" 79,
  // "Offline cache access" 95).
  std::function<void(std::string_view caption, int image)> setWaitWindowBanner;
  // Enables the wait window's Cancel button (each request does at its start).
  std::function<void()> enableWaitCancel;
  // core::WaitWhileProcessingEvents: lets `milliseconds` pass while taking
  // window events in 10 ms waits, counting only the waits that found no
  // event, and acting only on the Cancel buttons of the wait windows (the
  // wait window's calls core::CancelServerWait). Called with 0 for the
  // events already waiting alone (core::TakeWaitingEvents).
  std::function<void(int milliseconds)> waitWhileProcessingEvents;
  // The progress bar in field 0 of a status bar (0 to 100), when it exists.
  std::function<void(int statusBar, int value)> setStatusBarProgress;

  // --- Messages (core's message window) ----------------------------------------
  std::function<void(std::string_view message)> showWarningMessage;
  // ShowClickOkMessage: information, "Click OK to continue..." appended.
  std::function<void(std::string_view message, int image)> showClickOkMessage;
  // ShowErrorWithDetail: the message as an error; the detail (the last
  // server error, core::LastServerError) is added outside offline mode.
  std::function<void(std::string_view message, std::string_view detail)> showErrorWithDetail;
  // AskYesNo with the question icon: true for Yes.
  std::function<bool(std::string_view message)> askYesNo;
  // ShowMessageWindow with an Ok button and contact fields: mode 1 "Full
  // Name" and "Position", mode 2 "Full Name" and "E-Mail", prefilled with
  // the two texts; the fields' texts afterwards.
  std::function<ContactFieldsAnswer(std::string_view message, int image, int mode, std::string_view name,
                                    std::string_view second)>
      askContactDetails;

  // --- System shell -------------------------------------------------------------
  // core::OpenUrlWithFallback: opens the address, or the fallback when the
  // address cannot be reached.
  std::function<void(std::string_view url, std::string_view fallback)> openUrlWithFallback;
};

// The hooks in force (window thread only).
ServerUiHooks& UiHooks();

// The calls the server client makes, each through its hook or its default.
void ShowProgressStep(std::string_view text, int total, bool tall = false);
void SetWaitWindowVisible(bool visible);
void SetWaitWindowBanner(std::string_view caption, int image);
void EnableWaitCancel();
void WaitWhileProcessingEvents(int milliseconds);
// The events already waiting, without waiting for more (the hook is called
// with 0 ms).
void TakeWaitingEvents();
void SetStatusBarProgress(int statusBar, int value);
void ShowWarningMessage(std::string_view message);
void ShowClickOkMessage(std::string_view message, int image = 0);
void ShowErrorWithDetail(std::string_view message, std::string_view detail);
bool AskYesNo(std::string_view message);
ContactFieldsAnswer AskContactDetails(std::string_view message, int image, int mode, std::string_view name,
                                      std::string_view second);
void OpenUrlWithFallback(std::string_view url, std::string_view fallback = {});

}  // namespace server
