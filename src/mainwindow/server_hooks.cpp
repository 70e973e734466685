/*
 * Fills the server client's table of callbacks, so that server code can show progress, messages
 * and questions without calling the window kit itself. Each callback is a lambda that captures
 * nothing and hands its arguments on to core or platform calls, in a few cases after turning a
 * flag round or translating a code. The table is the one object server::UiHooks() refers to, so
 * the callbacks have to be set before server code uses them.
 */
#include "mainwindow/server_hooks.h"

#include <string>

#include "core/help_links.h"
#include "core/ids.h"
#include "core/message_window.h"
#include "core/program_values.h"
#include "core/progress_window.h"
#include "core/window_banner.h"
#include "platform/gadget.h"
#include "platform/window.h"
#include "server/ui_hooks.h"

namespace mainwindow {

void ConnectServerClientToWindows() {
  server::ServerUiHooks& hooks = server::UiHooks();
  hooks.showProgressStep = [](std::string_view text, int total, bool tall) {
    core::ShowProgressStep(text, total, tall);
  };
  hooks.setWaitWindowVisible = [](bool visible) {
    plat::HideWindow(core::ids::kInternetAccessWindow, !visible);
  };
  hooks.setWaitWindowBanner = [](std::string_view caption, int image) {
    core::WindowBannerEntry& banner = core::WindowBannerTable[core::ids::kInternetAccessWindow];
    // The caption is copied into a string of the banner's own, because the view need not outlive
    // the call.
    banner.caption = std::string(caption);
    banner.icon = image;
    core::PaintWindowBanner(core::ids::kInternetAccessWindow);
  };
  hooks.enableWaitCancel = [] { plat::DisableGadget(core::ids::kProgressCancelButton, false); };
  hooks.waitWhileProcessingEvents = [](int milliseconds) { core::WaitWhileProcessingEvents(milliseconds); };
  hooks.setStatusBarProgress = [](int statusBar, int value) {
    if (statusBar == core::ids::kInternetAccessStatusBar) core::SetProgressBar(value);
  };
  hooks.showWarningMessage = [](std::string_view message) { core::ShowWarningMessage(message); };
  hooks.showClickOkMessage = [](std::string_view message, int image) { core::ShowClickOkMessage(message, image); };
  hooks.showErrorWithDetail = [](std::string_view message, std::string_view detail) {
    // The detail goes into core::LastServerError first, since the call below is given only the
    // message.
    core::LastServerError = std::string(detail);
    core::ShowErrorWithDetail(message);
  };
  hooks.askYesNo = [](std::string_view message) {
    return core::AskYesNo(message, 0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes;
  };
  // Mode 2 asks for a name and an e-mail address, other modes for a name and a position. The
  // fields are filled before the window is shown. Both texts are read back whichever button ended
  // it, so the caller has to look at button first: 0 is Ok, 2 is everything else.
  hooks.askContactDetails = [](std::string_view message, int image, int mode, std::string_view name,
                               std::string_view second) {
    const bool email = mode == 2;
    const int secondField = email ? core::ids::kMessageEmailField : core::ids::kMessagePositionCombo;
    plat::SetGadgetText(core::ids::kMessageFullNameField, name);
    plat::SetGadgetText(secondField, second);
    server::ContactFieldsAnswer answer;
    const std::int32_t button = core::ShowMessageWindow(
        message, core::MessageFlags::kOkCancel | core::MessageFlags::kQuestion, image,
        email ? core::ContactFields::kNameAndEmail : core::ContactFields::kNameAndPosition);
    answer.button = button == core::MessageAnswer::kOk ? 0 : 2;
    answer.name = plat::GetGadgetText(core::ids::kMessageFullNameField);
    answer.second = plat::GetGadgetText(secondField);
    return answer;
  };
  hooks.openUrlWithFallback = [](std::string_view url, std::string_view fallback) {
    core::OpenUrlWithFallback(url, fallback);
  };
}

}  // namespace mainwindow
