// The edit-conflict window (window 9): built at the first conflict, then only
// hidden and shown again. It runs its own event loop until the teacher
// answers (Escape, like the close box, decides later); the main window's
// timers keep running meanwhile.

#include <string>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/terminology.h"
#include "kit/help_links.h"
#include "kit/image_button.h"
#include "kit/modal_loop.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/paragraph_saving.h"

namespace server {

namespace {

constexpr int kWindowWidth = 944;
// The banner runs across the top; the gadgets stand under it.
constexpr int kTop = core::kTitleBannerHeight;
constexpr int kWindowHeight = kTop + 300;
constexpr int kPollInterval = 1000;

int LastConflictOwner = core::ids::kMainWindow;

void BuildEditConflictWindow(int owner) {
  plat::GadgetListScope keep;
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(kEditConflictWindow, 0, 0, kWindowWidth, kWindowHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  core::WindowBannerEntry& banner = core::WindowBannerTable[kEditConflictWindow];
  banner.caption = "Subject updated whilst you were editing.  Decide which version to keep?";
  banner.icon = kConflictImage;
  banner.bannerHeight = kTop;
  core::PaintWindowBanner(kEditConflictWindow);

  core::CreateImageButton(kConflictHelpButton, 4, kTop + 4, 90, 25, "Help");
  core::CreateImageButton(kConflictUseYoursButton, 98, kTop + 4, 372, 25, "Use your text", core::kPushButton,
                          kConflictChoiceImage);
  core::CreateImageButton(kConflictUseOthersButton, 474, kTop + 4, 278, 25, "Use other teacher's text", core::kPushButton,
                          kConflictChoiceImage);
  core::CreateImageButton(kConflictDecideLaterButton, 756, kTop + 4, 184, 25, "Decide later", core::kPushButton,
                          kDecideLaterImage);
  plat::TextGadget(kConflictStudentText, 4, kTop + 56, 466, 25, "");
  plat::TextGadget(kConflictSubjectText, 474, kTop + 56, 466, 25, "");
  plat::TextGadget(kConflictYourLabel, 4, kTop + 85, 466, 25, "You wrote:");
  plat::TextGadget(kConflictOtherLabel, 474, kTop + 85, 466, 25, "");
  const unsigned editor = plat::GadgetFlag::kReadOnly | plat::GadgetFlag::kWordWrap;
  plat::EditorGadget(kConflictYourText, 4, kTop + 110, 466, 141, editor);
  plat::EditorGadget(kConflictOtherText, 474, kTop + 110, 466, 141, editor);
  plat::AddKeyboardShortcut(kEditConflictWindow, plat::Key::kEscape, 0, kConflictEscapeMenu);
}

}  // namespace

int AskParagraphConflict(std::int32_t student, std::int32_t subject, std::int32_t otherUser, const std::string& yours,
                         const std::string& theirs, int owner) {
  if (owner == 0) owner = LastConflictOwner;
  LastConflictOwner = owner;
  if (plat::IsWindow(kEditConflictWindow)) {
    if (plat::IsWindow(owner) && plat::GetWindowOwner(kEditConflictWindow) != owner)
      core::SetWindowOwner(kEditConflictWindow, owner);
  } else {
    BuildEditConflictWindow(owner);
    if (!plat::IsWindow(kEditConflictWindow)) return kDecideLater;
  }
  // A click or close still queued for the window was meant for the conflict
  // it showed before (a quick second click on an answer): it must not decide,
  // unseen, whose text this paragraph keeps.
  plat::DiscardWindowEvents(kEditConflictWindow);
  plat::SetGadgetText(kConflictStudentText,
                      core::ApplyTerminology("[Student]: ") + core::StudentNameById(student));
  plat::SetGadgetText(kConflictSubjectText, "Subject: " + core::SubjectNameById(subject));
  plat::SetGadgetText(kConflictOtherLabel, core::UserFullNameById(otherUser, true) + " wrote:");
  // Both texts as the report shows them, not its placeholders and tags.
  const auto& asShown = SavingHooks().textAsShown;
  plat::SetGadgetText(kConflictYourText, asShown ? asShown(student, subject, yours) : yours);
  plat::SetGadgetText(kConflictOtherText, asShown ? asShown(student, subject, theirs) : theirs);

  const bool ownerWasDisabled = plat::IsWindow(owner) && plat::IsWindowDisabled(owner);
  if (plat::IsWindow(owner)) plat::DisableWindow(owner, true);
  plat::HideWindow(kEditConflictWindow, false);
  plat::SetWindowTopMost(kEditConflictWindow, true);
  plat::ActivateWindow(kEditConflictWindow);

  int answer = -1;
  while (answer < 0) {
    const plat::Event event = plat::WaitEvent(kPollInterval);
    // Keys typed into the report before the window came up go there
    // once the program's loop takes events again.
    if (event.window != kEditConflictWindow && plat::IsTypingEvent(event)) {
      plat::HoldEvent(event);
      continue;
    }
    switch (event.kind) {
      case plat::EventKind::kClose:
        if (event.window == kEditConflictWindow) answer = kDecideLater;
        break;
      case plat::EventKind::kMenu:
        // Escape decides later, the answer that loses no text.
        if (event.window == kEditConflictWindow && event.menu == kConflictEscapeMenu) answer = kDecideLater;
        break;
      case plat::EventKind::kGadget:
        if (event.gadget == kConflictUseYoursButton) answer = kUseYourText;
        else if (event.gadget == kConflictUseOthersButton) answer = kUseOtherText;
        else if (event.gadget == kConflictDecideLaterButton) answer = kDecideLater;
        else if (event.gadget == kConflictHelpButton) core::OpenHelpTopic("");
        break;
      case plat::EventKind::kSize:
      case plat::EventKind::kMove:
        if (event.window == kEditConflictWindow) core::PaintWindowBanner(kEditConflictWindow);
        if (event.window == core::ids::kMainWindow && event.kind == plat::EventKind::kSize)
          core::ForwardMainWindowSize();
        break;
      case plat::EventKind::kTimer:
        core::ForwardTimerEvent(event);
        break;
      default:
        break;
    }
  }

  // The owner is enabled before the window goes, so that it can take the
  // keyboard back at once.
  if (plat::IsWindow(owner)) plat::DisableWindow(owner, ownerWasDisabled);
  plat::SetWindowTopMost(kEditConflictWindow, false);
  plat::HideWindow(kEditConflictWindow, true);
  return answer;
}

}  // namespace server
