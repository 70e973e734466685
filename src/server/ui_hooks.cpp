/*
 * Routes the server client's window calls either to a hook that a test or windowless tool has put
 * in, or to the window kit. Each forwarding function looks up its hook at the moment of the call,
 * so a change takes effect with the next call and one hook can be replaced while the others keep
 * their defaults. The hook table is the one piece of shared state; it has no lock and relies on
 * being used from the window thread alone.
 */
#include "server/ui_hooks.h"

#include "core/ids.h"
#include "kit/help_links.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"

namespace server {

// Built on the first call, so it is ready even for code that runs during static initialisation.
// The reference lets a caller assign new hooks for the whole process.
ServerUiHooks& UiHooks() {
  static ServerUiHooks hooks;
  return hooks;
}

void ShowProgressStep(std::string_view text, int total, bool tall) {
  if (UiHooks().showProgressStep) {
    UiHooks().showProgressStep(text, total, tall);
  } else {
    core::ShowProgressStep(text, total, tall);
  }
}

void SetWaitWindowVisible(bool visible) {
  if (UiHooks().setWaitWindowVisible) {
    UiHooks().setWaitWindowVisible(visible);
  } else {
    // Only showing makes sure the window exists; a request to hide does not build it. HideWindow
    // takes the opposite sense, hence the negation.
    if (visible) core::EnsureInternetAccessWindow();
    plat::HideWindow(core::ids::kInternetAccessWindow, !visible);
  }
}

void SetWaitWindowBanner(std::string_view caption, int image) {
  if (UiHooks().setWaitWindowBanner) {
    UiHooks().setWaitWindowBanner(caption, image);
    return;
  }
  core::EnsureInternetAccessWindow();
  // PaintWindowBanner is given only the window's number, so caption and image must be in the table
  // before it is called.
  core::WindowBannerEntry& banner = core::WindowBannerTable[core::ids::kInternetAccessWindow];
  banner.caption = std::string(caption);
  banner.icon = image;
  core::PaintWindowBanner(core::ids::kInternetAccessWindow);
}

void EnableWaitCancel() {
  if (UiHooks().enableWaitCancel) {
    UiHooks().enableWaitCancel();
  } else {
    plat::DisableGadget(core::ids::kProgressCancelButton, false);
  }
}

void WaitWhileProcessingEvents(int milliseconds) {
  if (UiHooks().waitWhileProcessingEvents) {
    UiHooks().waitWhileProcessingEvents(milliseconds);
  } else {
    core::WaitWhileProcessingEvents(milliseconds);
  }
}

void TakeWaitingEvents() {
  if (UiHooks().waitWhileProcessingEvents) {
    UiHooks().waitWhileProcessingEvents(0);
  } else {
    core::TakeWaitingEvents();
  }
}

void SetStatusBarProgress(int statusBar, int value) {
  if (UiHooks().setStatusBarProgress) {
    UiHooks().setStatusBarProgress(statusBar, value);
  } else if (plat::IsStatusBar(statusBar)) {
    // Without a hook, a number that is no status bar is passed over silently, so callers need not
    // test for the bar themselves.
    plat::SetStatusBarProgress(statusBar, 0, value);
  }
}

void ShowWarningMessage(std::string_view message) {
  if (UiHooks().showWarningMessage) {
    UiHooks().showWarningMessage(message);
  } else {
    core::ShowWarningMessage(message);
  }
}

void ShowClickOkMessage(std::string_view message, int image) {
  if (UiHooks().showClickOkMessage) {
    UiHooks().showClickOkMessage(message, image);
  } else {
    core::ShowClickOkMessage(message, image);
  }
}

void ShowErrorWithDetail(std::string_view message, std::string_view detail) {
  if (UiHooks().showErrorWithDetail) {
    UiHooks().showErrorWithDetail(message, detail);
  } else {
    // The message window adds core::LastServerError, which `detail` is.
    core::ShowErrorWithDetail(message);
  }
}

bool AskYesNo(std::string_view message) {
  if (UiHooks().askYesNo) return UiHooks().askYesNo(message);
  // Any answer other than kYes counts as no.
  return core::AskYesNo(message, 0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes;
}

ContactFieldsAnswer AskContactDetails(std::string_view message, int image, int mode, std::string_view name,
                                      std::string_view second) {
  if (UiHooks().askContactDetails) return UiHooks().askContactDetails(message, image, mode, name, second);
  // Any mode other than 1 is treated as name and e-mail.
  const bool position = mode == 1;
  // The fields exist once the message window is built; the position combo
  // keeps the message window's own choice.
  plat::SetGadgetText(core::ids::kMessageFullNameField, name);
  if (!position) plat::SetGadgetText(core::ids::kMessageEmailField, second);
  ContactFieldsAnswer answer;
  answer.button = core::ShowMessageWindow(message, 0, image,
                                          position ? core::ContactFields::kNameAndPosition
                                                   : core::ContactFields::kNameAndEmail);
  // The texts are read back whichever button closed the window, so the caller must look at
  // `button` before using them.
  answer.name = plat::GetGadgetText(core::ids::kMessageFullNameField);
  answer.second =
      plat::GetGadgetText(position ? core::ids::kMessagePositionCombo : core::ids::kMessageEmailField);
  return answer;
}

void OpenUrlWithFallback(std::string_view url, std::string_view fallback) {
  if (UiHooks().openUrlWithFallback) {
    UiHooks().openUrlWithFallback(url, fallback);
  } else {
    core::OpenUrlWithFallback(url, fallback);
  }
}

}  // namespace server
