// The idle work of the main loop: what changes without an event of its own.
#include <array>

#include "core/builtin_tables.h"
#include "core/date_text.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/settings_drafts.h"
#include "core/student_array.h"
#include "kit/icon_images.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/window.h"
#include "server/transport.h"
#include "writing/editor_hooks.h"

namespace mainwindow {

using namespace ids;

namespace {

// Paired by index with GridSeen: the two arrays must keep the same length and order.
constexpr std::array<int, 5> kGridSpins = {kGridColumnSpin, kGridLineWidthSpin, kGridRowsSpin, kGridOuterGapSpin,
                                           kGridInnerGapSpin};
// Starts at -1, so the first real value of a spin counts as a change and draws the preview. The
// values outlive the gadgets: a spin that comes back with its old value causes no redraw.
std::array<int, 5> GridSeen = {-1, -1, -1, -1, -1};

void RestartSlate() {
  if (SlateReinitRequested == 0) return;
  // Read before the slate window is called with 0, as that call may change SlateInUse.
  const bool reopen = SlateInUse != 0;
  OpenSlateWindow(0, kMainWindow);
  if (reopen) OpenSlateWindow(1, kMainWindow);
  SlateReinitRequested = 0;
}

// Redraws once for each spin that changed: two changes in one pass give two redraws.
void FollowGridSpins() {
  for (std::size_t i = 0; i < kGridSpins.size(); ++i) {
    if (!plat::IsGadget(kGridSpins[i])) continue;
    const int state = plat::GetGadgetState(kGridSpins[i]);
    if (state == GridSeen[i]) continue;
    GridSeen[i] = state;
    if (Services().redrawGridLayoutPreview) Services().redrawGridLayoutPreview();
  }
}

// Copies a check box into a field of the school details; true when it changed.
bool MirrorCheckBox(int gadget, std::int32_t& field) {
  // A missing box leaves the field alone, so closing the window does not reset the setting.
  if (!plat::IsGadget(gadget)) return false;
  const int state = plat::GetGadgetState(gadget);
  if (state == field) return false;
  field = state;
  return true;
}

// The two warnings are mirror images: the first box warns when it is switched on, the second when
// it is switched off. MirrorCheckBox stores the new state before the message opens, so the same
// change is not reported again.
void FollowEncryptionBoxes() {
  if (core::SchoolDetailsDraftLoaded != 1) return;
  auto& d = core::SchoolDetails;
  if (MirrorCheckBox(kEncryptLocalBox, d.encrypt) && d.encrypt != 0)
    core::ShowWarningMessage(
        "Not recommended.\x1b"
        "Report information is usually encypted when stored locally on your computer.\r\r"
        "This option increases the strength of this encryption to AES-256 (very strong).\r\r"
        "Our support staff will not be able to help recover information if this is enabled.");
  if (MirrorCheckBox(kEncryptServerBox, d.encrypt2) && d.encrypt2 == 0)
    core::ShowWarningMessage(
        "Not recommended.\x1b"
        "When report information is sent to our servers it is usually pre-encrypted with AES-256.\r\r"
        "It remains encrypted on our servers and is decrypted on your computer when it is sent back.\r\r"
        "Normally you would only turn this feature off if your country bans information being encrypted.");
}

void FollowBorderBoxes() {
  if (core::FontsWindowOpen != 1) return;
  for (auto [box, field] : {std::pair{kBorderPage0Box, &core::SchoolDetails.border0},
                            std::pair{kBorderPages1Box, &core::SchoolDetails.border1}}) {
    // MirrorCheckBox stands first in the condition so that the field is updated even when no
    // clearAllDrawnFlags service is set.
    if (MirrorCheckBox(box, *field) && Services().clearAllDrawnFlags) Services().clearAllDrawnFlags();
  }
}

void ShowAdminMessageOnce() {
  if (AdminMessageShown != 0) return;
  // Set before the message is shown and also when the alert is empty, so an alert filled in later
  // is not shown unless the flag is reset.
  AdminMessageShown = 1;
  if (!core::SchoolDetails.alert.empty())
    core::ShowClickOkMessage("Important administration message:\x1b" + core::SchoolDetails.alert,
                             kIconAdminMessage);
}

void ApplyPanScroll() {
  // Without an editor area the pending distance is kept for a later pass.
  if (PendingPanScroll == 0 || !plat::IsGadget(kEditorArea)) return;
  const int y = plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY);
  plat::SetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY, y + PendingPanScroll);
  PendingPanScroll = 0;
}

void FollowSwipe() {
  if (core::GroupWritingMode != 0) return;
  // Keeps only the bits that have just appeared: with 4 seen before and 12 now, 12 & ~4 leaves 8,
  // a step back. If 4 and 8 are both new, 8 wins because it is tested last.
  const std::int32_t fresh = GestureFlags & ~GestureFlagsSeen;
  GestureFlagsSeen = GestureFlags;
  int step = 0;
  if ((fresh & 4) != 0) step = 1;
  if ((fresh & 8) != 0) step = -1;
  if (step == 0 || core::StudentArrayCount <= 1) return;
  // Must run while CurrentStudentId still names the student being left.
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  // Stays 0 when the current student is not in the list; of five students, a step forward then
  // goes to index 1 and a step back to 4.
  int position = 0;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[static_cast<std::size_t>(i)].id == core::CurrentStudentId) position = i;
  position += step;
  if (position < 0) position = core::StudentArrayCount - 1;
  if (position >= core::StudentArrayCount) position = 0;
  core::CurrentStudentId = core::StudentArray[static_cast<std::size_t>(position)].id;
  const std::int32_t loaded = LoadCurrentStudentDocument(false);
  if (Services().drawStudentManagerList) Services().drawStudentManagerList(loaded);
  if (Services().drawAssessmentGrid) Services().drawAssessmentGrid(loaded);
}

void AddUserWordsWhenReady() {
  if (UserWordsAdded != 0 || !Services().dictionaryReady || !Services().dictionaryReady()) return;
  if (Services().addUserWords) Services().addUserWords(core::UserWordsText);
  UserWordsAdded = 1;
  // Acted on in the next pass, since DoIdleWork tests this flag before it gets here.
  SpellingRedrawRequested = 1;
}

// A save is due only below zero, so with auto save off the 0 set here prevents one. A due save
// waits until the main window is active and group writing is off.
void CountDownAutoSave() {
  std::string text = "Off";
  AutoSaveSecondsLeft = 0;
  if (core::Settings.AutoSaveChoice > 0) {
    AutoSaveSecondsLeft = static_cast<std::int32_t>(NextAutoSaveTime - core::NowDateValue());
    text = core::FormatDuration(AutoSaveSecondsLeft, "Now...", false);
  }
  if (text != ShownAutoSaveText) {
    ShownAutoSaveText = text;
    plat::SetStatusBarText(kMainStatusBar, kStatusAutoSave, "Auto save: " + text);
  }
  if (AutoSaveSecondsLeft < 0 && plat::ActiveWindow() == kMainWindow && core::GroupWritingMode == 0) {
    // A new time is set only when the save returns true; otherwise the countdown stays negative
    // and the next pass tries again.
    if (Services().saveParagraphsToServer && Services().saveParagraphsToServer(false)) ScheduleAutoSave();
    core::UpdateStudentStatuses(-1);
    if (Services().drawAssessmentGrid) Services().drawAssessmentGrid(-1);
  }
}

}  // namespace

void ScheduleAutoSave() {
  const int choice = core::Settings.AutoSaveChoice;
  if (choice < 1 || choice >= static_cast<int>(core::AutoSaveMinutes.size())) return;
  // The choice is an index into the table and an entry is in minutes: an entry of 10 gives a time
  // 600 seconds ahead. A choice outside the table returns above and leaves the old time.
  NextAutoSaveTime = core::NowDateValue() + 60LL * core::AutoSaveMinutes[static_cast<std::size_t>(choice)];
}

// Below 4, the parity gives the server and the pair gives the transport: 3 is odd and in the
// second pair, so "Server 2" with the curl image.
ConnectionIndicator ConnectionIndicatorOf(std::int32_t serverChoice) {
  if (serverChoice < 0) return {"Offline", kImageAutopick};
  const char* text = serverChoice % 2 == 0 ? "Server 1" : "Server 2";
  if (serverChoice <= 1) return {text, kImageDirect};
  if (serverChoice <= 3) return {text, kImageCurl};
  return {serverChoice == 4 ? "Server 1" : "Server 2", kImageWindows};
}

void ShowConnectionState() {
  if (core::ServerUnreachable.load() != 0 || core::OfflineMode.load() != 0) server::ServerChoice.store(-1);
  // Loaded once, so the icon and the text describe the same choice even if ServerChoice changes
  // meanwhile.
  const std::int32_t choice = server::ServerChoice.load();
  if (choice == ShownConnectionState) return;
  ShownConnectionState = choice;
  const ConnectionIndicator shown = ConnectionIndicatorOf(choice);
  plat::SetStatusBarImage(kMainStatusBar, kStatusConnectionImage, core::GetSmallIconHandle(shown.icon));
  plat::SetStatusBarText(kMainStatusBar, kStatusConnectionText, shown.text);
}

// One pass of polling: each step compares a flag or gadget with what it saw last and returns
// quickly when nothing changed. Request flags are cleared before their service is called, so a
// request made during the call is kept for the next pass.
void DoIdleWork() {
  RestartSlate();
  if (SpellingRedrawRequested != 0) {
    SpellingRedrawRequested = 0;
    if (Services().clearReportBoxDrawnFlags) Services().clearReportBoxDrawnFlags();
  }
  if (ShowSubjectWhenIdle != 0) {
    ShowSubjectWhenIdle = 0;
    if (writing::EditorHooks().scrollToSubject) writing::EditorHooks().scrollToSubject(core::CurrentSubjectName);
  }
  FollowGridSpins();
  FollowEncryptionBoxes();
  FollowBorderBoxes();
  ShowAdminMessageOnce();
  ApplyPanScroll();
  FollowSwipe();
  AddUserWordsWhenReady();
  CountDownAutoSave();
  ShowConnectionState();
  if (MillisecondClock() > InactivityDeadline) QuitRequested = 1;
}

}  // namespace mainwindow
