/*
 * Shows a window with four large choices and runs its own event loop until one is clicked or the
 * window is closed. A single local table holds the gadget, caption, icon and result of each
 * choice; it is used first to create the buttons and then to turn a click back into a CopyChoice
 * value. The caller's banner text serves both as the heading and to word the "continue" button.
 * The window's entry in the shared banner table is filled before painting and released before the
 * window is freed.
 */
#include "app/copy_program_window.h"

#include "app/brand.h"
#include "app/startup.h"
#include "core/program_values.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"

namespace mainwindow {

namespace {

constexpr int kWidth = 474;
constexpr int kHeight = 429;
constexpr int kStripHeight = 33;
// The heights fit together: the fourth choice starts at 52 + 3 * 87 = 313 and ends at 396, exactly
// where the strip begins (429 - 33). Changing one of them means changing the others.
constexpr int kChoiceHeight = 83;
constexpr int kEventWait = 1000;  // ms

}  // namespace

// The words looked for come from the headings of CopyOfferHeading: "Running from a CDROM..." gives
// the CD-ROM caption. Rewording a heading there without its key word would bring up the Downloads
// caption here.
std::string ContinueRunningCaption(std::string_view bannerText) {
  const std::string lower = core::ToLowerText(bannerText);
  if (lower.find("cdrom") != std::string::npos) return "Continue running from CD-ROM...";
  if (lower.find("welcome") != std::string::npos) return "Continue running from Welcome Pack...";
  return "Continue running from Downloads folder...";
}

std::int32_t OpenCopyProgramWindow(std::string_view bannerText) {
  const int window = ids::kCopyProgramWindow;
  // Opened hidden and shown only once all the buttons are in place.
  plat::OpenWindow(window, 0, 0, kWidth, kHeight, core::ProgramTitle,
                   plat::WindowFlag::kHidden | plat::WindowFlag::kCentreScreen | plat::WindowFlag::kToolWindow |
                       plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox);

  // The strip of help and support buttons, kept at the window's foot by the banner.
  const int strip = plat::ContainerGadget(plat::kAnyNumber, 0, kHeight - kStripHeight, kWidth, kStripHeight);
  // Until the list is closed, gadgets go into the strip and are placed relative to it. Each gap is
  // 4: 4 + 90 + 4 = 98, 98 + 184 + 4 = 286, and 286 + 184 leaves 4 of the width of 474.
  plat::OpenGadgetList(strip);
  core::CreateImageButton(ids::kCopyHelpButton, 4, 4, 90, 25, "Help");
  core::CreateImageButton(ids::kCopyEmailSupportButton, 98, 4, 184, 25, "Email Support", core::kPushButton,
                          ids::kImageMessages);
  core::CreateImageButton(ids::kCopyMessageSupportButton, 286, 4, 184, 25, "Message Support", core::kPushButton,
                          ids::kImageMessenger);
  plat::CloseGadgetList();

  core::WindowBannerEntry& banner = core::WindowBannerTable[window];
  banner.caption = std::string(bannerText);
  banner.icon = ids::kImageDownload;
  banner.buttonBar = strip;
  core::PaintWindowBanner(window);

  const std::string title = core::ProgramTitle;
  // The Browse caption is split after "\x1b" because the "C" of "Copy" is a hexadecimal digit and
  // would otherwise be read as part of the escape.
  struct Choice {
    int gadget;
    std::string caption;
    int icon;
    std::int32_t result;
  } const choices[] = {
      {ids::kCopyToDesktopButton, "Copy to your Desktop.\x1bRecommended for most users.", ids::kImageDesktop,
       CopyChoice::kDesktop},
      {ids::kCopyToStickButton,
       "Copy to USB memory stick.\x1bWhen copied to memory stick, " + title +
           " is\rcompletely portable.  You can write your reports from\rvirtually any Windows computer.",
       ids::kImageUsb, CopyChoice::kMemoryStick},
      {ids::kCopyBrowseButton, "Browse...\x1b" "Copy " + title + " to a specific folder or Network drive.",
       ids::kImageNetwork, CopyChoice::kFolder},
      {ids::kCopyContinueButton, ContinueRunningCaption(bannerText), ids::kImageDownloads, CopyChoice::kContinue},
  };
  int y = 52;
  for (const Choice& choice : choices) {
    core::CreateImageButton(choice.gadget, 4, y, 466, kChoiceHeight, choice.caption, core::kPushButton, choice.icon,
                            0, 0, {}, true);
    y += kChoiceHeight + 4;
  }
  plat::HideWindow(window, false);

  // -1 means no answer yet. All CopyChoice values are 0 or more, so closing the window (0) ends
  // the loop too.
  std::int32_t result = -1;
  while (result < 0) {
    const plat::Event event = plat::WaitEvent(kEventWait);
    // Gadget events pass whatever window they name, as the gadget number alone decides below;
    // other events count only for this window.
    if (event.window != window && event.kind != plat::EventKind::kGadget) continue;
    switch (event.kind) {
      case plat::EventKind::kClose:
        result = CopyChoice::kClosed;
        break;
      case plat::EventKind::kDeactivate:
      case plat::EventKind::kMove:
        // Takes the focus back, so the question stays in front until it is answered.
        plat::ActivateWindow(window);
        break;
      case plat::EventKind::kGadget:
        // The help and support buttons match no choice, so the result stays -1 and the window
        // stays open.
        for (const Choice& choice : choices)
          if (event.gadget == choice.gadget) result = choice.result;
        if (event.gadget == ids::kCopyHelpButton) core::OpenHelpTopic("Run_Menu");
        // The hook may be unset; the click then does nothing.
        if (event.gadget == ids::kCopyEmailSupportButton && StartupHooks::composeSupportMessage)
          StartupHooks::composeSupportMessage({}, {}, 0);
        if (event.gadget == ids::kCopyMessageSupportButton) core::OpenUrlWithFallback(ActiveBrandDetails().messagingPage);
        break;
      default:
        break;
    }
  }
  core::ReleaseWindowBanner(window);
  plat::FreeWindow(window);
  return result;
}

}  // namespace mainwindow
