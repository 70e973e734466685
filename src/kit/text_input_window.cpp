/*
 * Lets the user edit one text in a window with its own event loop, and returns only when that
 * input has ended. The window is built on first use and afterwards just hidden, so each call sets
 * caption, icon and text again before showing it. While the loop runs it stands in for the main
 * event loop, which is why it passes on the main window's size changes and the timer events. Bars
 * stand for line breaks outside the editor and are converted on the way in and on the way out.
 */
#include "kit/text_input_window.h"

#include "core/ids.h"
#include "core/program_values.h"
#include "core/text_util.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/modal_loop.h"
#include "kit/window_banner.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

namespace {

constexpr int kInputWidth = 756;
constexpr int kWindowHeight = 284;
constexpr int kButtonBarHeight = 33;
constexpr int kEditorMarginWidth = 8;
constexpr int kEditorMarginHeight = 114;
// The loop wakes at least this often (ms) while nothing happens.
constexpr int kPollInterval = 10;

void BuildTextInputWindow() {
  plat::GadgetListScope keep;
  // Without the custom surface editor the window has no owner and is centred on the screen
  // instead.
  const int owner = plat::IsWindow(ids::kCustomSurfaceEditWindow) ? ids::kCustomSurfaceEditWindow : plat::kNoOwner;
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSizeBox | plat::WindowFlag::kToolWindow |
                         plat::WindowFlag::kCloseBox |
                         (owner == plat::kNoOwner ? plat::WindowFlag::kCentreScreen : plat::WindowFlag::kCentreOwner);
  if (plat::OpenWindow(ids::kTextInputWindow, 0, 0, kInputWidth, kWindowHeight, ProgramTitle, flags, owner) < 0)
    return;
  WindowBannerEntry& banner = WindowBannerTable[ids::kTextInputWindow];
  plat::EditorGadget(ids::kTextInputEditor, 4, 52, 748, 141, plat::GadgetFlag::kWordWrap);
  // Stored in the banner entry, so that PaintWindowBanner keeps the bar at the foot of the window
  // and as wide as it when the size changes.
  banner.buttonBar =
      plat::ContainerGadget(plat::kAnyNumber, 0, kWindowHeight - kButtonBarHeight, kInputWidth, kButtonBarHeight);
  if (plat::OpenGadgetList(banner.buttonBar)) {
    CreateImageButton(ids::kTextInputHelpButton, 4, 4, kButtonWidth, kButtonHeight, "Help");
    CreateImageButton(ids::kTextInputOkButton, 568, 4, kButtonWidth, kButtonHeight, "Ok");
    CreateImageButton(ids::kTextInputCancelButton, 662, 4, kButtonWidth, kButtonHeight, "Cancel");
    plat::CloseGadgetList();
  }
}

void LayOutTextInputWindow() {
  const int w = plat::WindowWidth(ids::kTextInputWindow);
  const int h = plat::WindowHeight(ids::kTextInputWindow);
  // Only the size follows the window; the editor's position stays. At 800 x 400 it becomes 792 x
  // 286.
  plat::ResizeGadget(ids::kTextInputEditor, plat::kLeaveUnchanged, plat::kLeaveUnchanged, w - kEditorMarginWidth,
                     h - kEditorMarginHeight);
  // The buttons keep their distance from the right edge, Cancel one step and Ok two; Help stays at
  // the left.
  plat::ResizeGadget(ids::kTextInputCancelButton, w - kButtonStep, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     plat::kLeaveUnchanged);
  plat::ResizeGadget(ids::kTextInputOkButton, w - 2 * kButtonStep, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                     plat::kLeaveUnchanged);
}

// The editor's text with each line break (CR LF, CR or LF) written as "|".
std::string LineBreaksToBars(std::string_view text) {
  // The pair CR LF must go first: replaced singly, its two characters would turn one line break
  // into two bars, "a||b" instead of "a|b".
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", "|"), "\r", "|"), "\n", "|");
}

}  // namespace

std::string AskForTextInput(std::string_view text, std::string_view caption, int icon) {
  if (!plat::IsWindow(ids::kTextInputWindow)) BuildTextInputWindow();
  // A click or close still queued for the window was meant for the text it
  // showed before (a quick second click on Ok): it must not end this input
  // unseen.
  plat::DiscardWindowEvents(ids::kTextInputWindow);
  WindowBannerEntry& banner = WindowBannerTable[ids::kTextInputWindow];
  banner.caption = caption;
  banner.icon = icon;
  PaintWindowBanner(ids::kTextInputWindow);
  plat::SetGadgetText(ids::kTextInputEditor, ReplaceAll(text, "|", "\n"));

  // Remembered so that the end of the input restores the state found here; an editor that was
  // already disabled stays disabled.
  const bool editorWasDisabled = plat::IsWindowDisabled(ids::kCustomSurfaceEditWindow);
  plat::DisableWindow(ids::kCustomSurfaceEditWindow, true);
  plat::HideWindow(ids::kTextInputWindow, false);
  plat::ActivateWindow(ids::kTextInputWindow);
  plat::SetActiveGadget(ids::kTextInputEditor);

  // Starts as the text passed in, and only Ok replaces it, so every other way out returns the
  // original unconverted.
  std::string result(text);
  for (bool done = false; !done;) {
    const plat::Event event = plat::WaitEvent(kPollInterval);
    switch (event.kind) {
      case plat::EventKind::kClose:
        // A close event of any other window is taken from the queue and leaves the input running.
        done = event.window == ids::kTextInputWindow || event.window == ids::kMainWindow;
        break;
      case plat::EventKind::kSize:
        if (event.window == ids::kMainWindow) ForwardMainWindowSize();
        if (event.window == ids::kTextInputWindow) LayOutTextInputWindow();
        // The range is tested before the table is indexed, and icon 0 marks a window without a
        // banner.
        if (event.window >= 0 && event.window <= 67 && WindowBannerTable[event.window].icon != 0)
          PaintWindowBanner(event.window);
        break;
      case plat::EventKind::kGadget:
        if (event.gadget == ids::kTextInputOkButton) {
          result = LineBreaksToBars(plat::GetGadgetText(ids::kTextInputEditor));
          done = true;
        } else if (event.gadget == ids::kTextInputCancelButton) {
          done = true;
        } else if (event.gadget == ids::kTextInputHelpButton) {
          OpenHelpTopic("");
        }
        break;
      case plat::EventKind::kTimer:
        ForwardTimerEvent(event);
        break;
      default:
        break;
    }
  }

  // Done before the input window is hidden, because a disabled window cannot take over the
  // activation.
  plat::DisableWindow(ids::kCustomSurfaceEditWindow, editorWasDisabled);
  plat::HideWindow(ids::kTextInputWindow, true);
  return result;
}

}  // namespace core
