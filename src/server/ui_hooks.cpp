#include "server/ui_hooks.h"

#include <chrono>
#include <thread>

#include "platform/application.h"
#include "platform/event.h"

namespace server {

namespace {

// Takes window events in 10 ms waits until the time is used up, counting
// only the waits that found no event, and drops them: the wait windows'
// Cancel buttons act through their own callbacks while the wait runs.
void DefaultWaitWhileProcessingEvents(int milliseconds) {
  if (!plat::ApplicationStarted()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, milliseconds)));
    return;
  }
  int remaining = milliseconds;
  while (remaining > 0) {
    if (!plat::WaitEvent(10)) remaining -= 10;
  }
}

}  // namespace

ServerUiHooks& UiHooks() {
  static ServerUiHooks hooks;
  return hooks;
}

void ShowProgressStep(std::string_view text, int total, bool tall) {
  if (UiHooks().showProgressStep) UiHooks().showProgressStep(text, total, tall);
}

void SetWaitWindowVisible(bool visible) {
  if (UiHooks().setWaitWindowVisible) UiHooks().setWaitWindowVisible(visible);
}

void SetWaitWindowBanner(std::string_view caption, int image) {
  if (UiHooks().setWaitWindowBanner) UiHooks().setWaitWindowBanner(caption, image);
}

void WaitWhileProcessingEvents(int milliseconds) {
  if (UiHooks().waitWhileProcessingEvents) {
    UiHooks().waitWhileProcessingEvents(milliseconds);
  } else {
    DefaultWaitWhileProcessingEvents(milliseconds);
  }
}

void SetStatusBarProgress(int statusBar, int value) {
  if (UiHooks().setStatusBarProgress) UiHooks().setStatusBarProgress(statusBar, value);
}

void ShowWarningMessage(std::string_view message) {
  if (UiHooks().showWarningMessage) UiHooks().showWarningMessage(message);
}

void ShowClickOkMessage(std::string_view message, int image) {
  if (UiHooks().showClickOkMessage) UiHooks().showClickOkMessage(message, image);
}

void ShowErrorWithDetail(std::string_view message, std::string_view detail) {
  if (UiHooks().showErrorWithDetail) UiHooks().showErrorWithDetail(message, detail);
}

bool AskYesNo(std::string_view message) { return UiHooks().askYesNo ? UiHooks().askYesNo(message) : false; }

ContactFieldsAnswer AskContactDetails(std::string_view message, int image, int mode, std::string_view name,
                                      std::string_view second) {
  if (UiHooks().askContactDetails) return UiHooks().askContactDetails(message, image, mode, name, second);
  return {};
}

void OpenUrlWithFallback(std::string_view url, std::string_view fallback) {
  if (UiHooks().openUrlWithFallback) UiHooks().openUrlWithFallback(url, fallback);
}

}  // namespace server
