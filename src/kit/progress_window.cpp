#include "kit/progress_window.h"

#include <string>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/terminology.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

std::atomic<std::int32_t> RequestAbortFlag{0};
std::int32_t PrintCancelled = 0;
std::int32_t GdprExportClickFlags = 0;
std::int32_t RunExitGadget = 0;
std::atomic<std::int32_t> RunExitClicked{0};
std::int32_t ProgressStepCount = 0;
std::int32_t ProgressStepTotal = 0;

namespace {

constexpr int kProgressWidth = 700;
constexpr int kShortHeight = 81;  // above the status bar; the Cancel button is not seen
constexpr int kTallHeight = 110;  // the Cancel button shows
constexpr int kStepWait = 70;     // ms each step lets events run
constexpr int kEventWait = 10;

void CancelStep(int textGadget, int button) {
  plat::SetGadgetText(textGadget, kCancellingText);
  plat::DisableGadget(button, true);
}

void SetFormHeight(bool tall) {
  plat::ResizeWindow(ids::kInternetAccessWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     plat::StatusBarHeight(ids::kInternetAccessStatusBar) + (tall ? kTallHeight : kShortHeight));
}

}  // namespace

void BuildInternetAccessWindow() {
  plat::GadgetListScope keep;
  // It tells what the program does without taking the keyboard from the
  // window being worked in: what the user types on goes there.
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kCentreScreen | plat::WindowFlag::kToolWindow |
                         plat::WindowFlag::kNoActivation;
  if (plat::OpenWindow(ids::kInternetAccessWindow, 0, 0, kProgressWidth, kShortHeight, ProgramTitle, flags) < 0) return;
  WindowBannerEntry& banner = WindowBannerTable[ids::kInternetAccessWindow];
  banner.caption = "Internet access";
  banner.icon = ids::kImageInternet;
  banner.statusBar = ids::kInternetAccessStatusBar;
  PaintWindowBanner(ids::kInternetAccessWindow);
  plat::TextGadget(ids::kProgressStepText, 4, 56, 692, 25, "Internet", plat::GadgetFlag::kCentre);
  CreateImageButton(ids::kProgressCancelButton, 602, kShortHeight, kButtonWidth, kButtonHeight, "Cancel");
  plat::BindGadgetCallback(ids::kProgressCancelButton, [](const plat::Event& event) {
    if (event.type == plat::GadgetEventType::kLeftClick) CancelServerWait();
  });
  plat::CreateStatusBar(ids::kInternetAccessStatusBar, ids::kInternetAccessWindow);
  plat::AddStatusBarField(ids::kInternetAccessStatusBar, plat::kStatusFieldRest);
  SetFormHeight(false);
}

void EnsureInternetAccessWindow() {
  if (!plat::IsWindow(ids::kInternetAccessWindow)) BuildInternetAccessWindow();
}

void CancelServerWait() {
  RequestAbortFlag = 1;
  CancelStep(ids::kProgressStepText, ids::kProgressCancelButton);
}

void SetProgressBar(int percent) { plat::SetStatusBarProgress(ids::kInternetAccessStatusBar, 0, percent); }

void ShowProgressStep(std::string_view text, std::int32_t total, bool tall) {
  if (text.empty()) {
    plat::HideWindow(ids::kInternetAccessWindow, true);
    if (plat::IsWindow(ids::kTeacherLoginWindow)) plat::SetWindowTopMost(ids::kTeacherLoginWindow, true);
    return;
  }
  EnsureInternetAccessWindow();
  std::string line = ApplyTerminology(text);
  if (total != 0) {
    RequestAbortFlag = 0;
    plat::DisableGadget(ids::kProgressCancelButton, false);
    ProgressStepCount = 1;
    ProgressStepTotal = total;
    SetProgressBar(0);
    SetFormHeight(tall);
  } else {
    ++ProgressStepCount;
  }
  if (ProgressStepTotal > 1)
    line = std::to_string(ProgressStepCount) + "/" + std::to_string(ProgressStepTotal) + " - " + line;
  plat::SetGadgetText(ids::kProgressStepText, line + "...");
  if (ProgressStepCount == 1) {
    if (plat::IsWindow(ids::kTeacherLoginWindow)) plat::SetWindowTopMost(ids::kTeacherLoginWindow, false);
    plat::HideWindow(ids::kInternetAccessWindow, false);
    plat::SetWindowTopMost(ids::kInternetAccessWindow, true);
  }
  plat::ActivateWindow(ids::kInternetAccessWindow);
  WaitWhileProcessingEvents(kStepWait);
}

namespace {

// Acts at once on the clicks the waits of a run listen for (their Cancel);
// holds typing (the editing keys too), the clicks into the report boxes,
// the toolbars, the pupil list and lists, the menu items and buttons
// chosen, the choices made in lists and new window sizes for the program's
// loop, which does them in their turn; drops every other event.
void ActOnWaitEvent(const plat::Event& event) {
  if (event.kind == plat::EventKind::kGadget && event.type == plat::GadgetEventType::kLeftClick) {
    if (RunExitGadget != 0 && event.gadget == RunExitGadget) {
      RunExitClicked = 1;
      RequestAbortFlag = 1;
      return;
    }
    switch (event.gadget) {
      case ids::kGdprExportHelpButton: GdprExportClickFlags |= GdprExportClick::kHelp; return;
      case ids::kGdprExportCancelButton: GdprExportClickFlags |= GdprExportClick::kCancel; return;
      case ids::kProgressCancelButton: CancelServerWait(); return;
      case ids::kPrintingCancelButton:
        PrintCancelled = 1;
        CancelStep(ids::kPrintingStepText, ids::kPrintingCancelButton);
        return;
      default: break;
    }
  }
  if (plat::IsEventToHold(event) && !plat::HoldEvent(event)) RefuseHeldKey(event);
}

}  // namespace

void RefuseHeldKey(const plat::Event& event) {
  if (event.kind == plat::EventKind::kGadget && event.type != plat::GadgetEventType::kKeyDown) return;
  PlayBeep(kHeldKeysBeepHz, kHeldKeysBeepMs);
  if (plat::IsGadget(ids::kProgressStepText) && !plat::IsWindowHidden(ids::kInternetAccessWindow))
    plat::SetGadgetText(ids::kProgressStepText, kHeldKeysFullText);
}

void WaitWhileProcessingEvents(std::int32_t milliseconds) {
  const plat::InputHold hold;
  do {
    const plat::Event event = plat::WaitEvent(kEventWait);
    if (!event) {
      milliseconds -= kEventWait;
      continue;
    }
    ActOnWaitEvent(event);
  } while (milliseconds > 0);
}

void TakeWaitingEvents() {
  // Bounded: a flood of input cannot hold a run up for ever.
  constexpr int kMostEvents = 1000;
  const plat::InputHold hold;
  for (int taken = 0; taken < kMostEvents; ++taken) {
    // A wait of no length: the loop is a wait's, as in WaitWhileProcessingEvents.
    const plat::Event event = plat::WaitEvent(0);
    if (!event) return;
    ActOnWaitEvent(event);
  }
}

}  // namespace core
