/*
 * Records touch and tablet notifications in shared variables, and opens or closes the slate window
 * together with the screen drawn on it. The notification handler only stores flags and a scroll
 * amount; it scrolls nothing itself. OpenSlateWindow keeps the window, SlateOpen, SlateEnabled and
 * the saved setting in step, and asks for the on-screen keyboard once the window is visible.
 */
#include "core/personal_settings.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/window.h"
#include "platform/windows_services.h"

namespace mainwindow {

using namespace ids;

namespace {

bool SlateOpen = false;

}  // namespace

void MainWindowCallback(const plat::SystemNotification& message) {
  using Kind = plat::SystemNotification::Kind;
  switch (message.kind) {
    case Kind::kTabletModeChanged:
      SlateInUse = plat::TabletModeActive() ? 0 : 1;
      SlateReinitRequested = 1;
      break;
    case Kind::kGestureBegin:
      GestureFlags = 0;
      PendingPanScroll = 0;
      break;
    case Kind::kGestureEnd:
      GestureFlags = 0;
      PendingPanScroll = 0;
      break;
    case Kind::kPan:
      // The platform gives each pan step as its movement (the first step
      // of a gesture has none).
      if (message.dx < 0) GestureFlags |= 4;
      // Direction bits add up until a gesture begins or ends: a step to the right and then one
      // down leave 8 | 2 = 10. PendingPanScroll instead holds just the latest step.
      if (message.dx > 0) GestureFlags |= 8;
      if (message.dy < 0) GestureFlags |= 1;
      if (message.dy > 0) GestureFlags |= 2;
      PendingPanScroll = -message.dy;
      break;
  }
}

bool OpenSlateWindow(int open, int parentWindow) {
  if (open == 0) {
    if (SlateOpen) {
      plat::CloseSlateScreen();
      if (plat::IsWindow(kSlateWindow)) plat::FreeWindow(kSlateWindow);
      SlateOpen = false;
      SlateEnabled = 0;
      core::WriteSettingNumber("RenderSlate", 0);
    }
    SlateInUse = 0;
    return true;
  }
  // A slate that is already open skips creation and is merely shown again.
  if (!SlateOpen) {
    if (!plat::SlateScreenAvailable()) return false;
    const int owner = plat::IsWindow(parentWindow) ? parentWindow : kMainWindow;
    if (plat::OpenWindow(kSlateWindow, 0, 0, 800, 600, "Slate",
                         plat::WindowFlag::kBorderless | plat::WindowFlag::kHidden, owner) < 0)
      return false;
    plat::RegisterTouchWindow(kSlateWindow);
    plat::SetWindowMaximized(kSlateWindow, true);
    if (!plat::OpenSlateScreen(kSlateWindow, plat::WindowWidth(kSlateWindow), plat::WindowHeight(kSlateWindow))) {
      // Without a screen the window must go too, as SlateOpen stays false and the next call
      // creates both again.
      plat::FreeWindow(kSlateWindow);
      core::ShowErrorMessage(
          "Unable to initialise DirectX.\x1b"
          "DirectX 9+ cannot be started, it might work if you restart your computer.");
      return false;
    }
    SlateOpen = true;
    SlateEnabled = 1;
    core::WriteSettingNumber("RenderSlate", 1);
  }
  plat::HideWindow(kSlateWindow, false);
  SlateInUse = 1;
  ShowTouchKeyboard(true);
  return true;
}

bool ShowTouchKeyboard(bool show) {
  if (!plat::OnScreenKeyboardAvailable()) return false;
  return show ? plat::ShowOnScreenKeyboard() : true;
}

}  // namespace mainwindow
