/*
 * Runs the window thread's event loop and the close and size handling behind it. MainEventLoop
 * takes one event per pass and gives it to DispatchEvent, which records it in the shared
 * Current... variables and then calls the handler registered for that menu or gadget, or the
 * close, size, drop or timer code. Handlers take no arguments, so that shared state has to be
 * written before they run. Calls into other subsystems go through the Services() table, whose
 * entries may be empty and are tested before each call. Quitting is a flag that the loop reads at
 * the end of a pass, so the handler that sets it still finishes normally.
 */
#include "mainwindow/main_loop.h"

#include <chrono>
#include <thread>
#include <utility>

#include "admin/images_requester.h"
#include "admin/school_windows_events.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace mainwindow {

using namespace ids;

namespace {

void Run(const LoopHandler* handler) {
  // Two ways of having no handler are covered: a null pointer and an empty std::function, which
  // would throw std::bad_function_call if called.
  if (handler != nullptr && *handler) (*handler)();
}

constexpr int kKeep = plat::kLeaveUnchanged;

// Skips a gadget that does not exist, so a layout can run while its window has only some of its
// contents. Passing kKeep for a coordinate or size leaves that value as it is.
void Size(int gadget, int x, int y, int w, int h) {
  if (plat::IsGadget(gadget)) plat::ResizeGadget(gadget, x, y, w, h);
}

// The list under a banner fills the window less 81 pixels.
void FillBelowBanner(int gadget, int w, int h) { Size(gadget, kKeep, kKeep, w, h - 81); }

// A list with two buttons at its bottom right.
void ListWithButtons(int list, int left, int right, int listW, int listH, int w) {
  Size(list, kKeep, kKeep, listW, listH);
  // The right button goes first because the left one is placed from its position. In a window 800
  // wide the right button lands at x 706 and the left at 612; without a right button the left one
  // stays where it is.
  Size(right, w - 94, kKeep, kKeep, kKeep);
  if (plat::IsGadget(right)) Size(left, plat::GadgetX(right) - 94, kKeep, kKeep, kKeep);
}

// A grid window: container, then the canvas and its two scroll bars inside it.
void GridWindow(int container, int canvas, int vertical, int horizontal, int w, int h) {
  // The container must have its new size before it is read back below. A window of 800 by 600
  // gives a container of 800 by 519, a canvas of 775 by 494, the vertical bar at x 775 and the
  // horizontal bar at y 494.
  FillBelowBanner(container, w, h);
  if (!plat::IsGadget(container)) return;
  const int cw = plat::GadgetWidth(container);
  const int ch = plat::GadgetHeight(container);
  Size(canvas, kKeep, kKeep, cw - 25, ch - 25);
  Size(vertical, cw - 25, kKeep, kKeep, ch - 25);
  Size(horizontal, kKeep, ch - 25, cw, kKeep);
}

// Splits the width into three columns, the last one shared by two half-width combos. With w = 766,
// c is 250 and d is 123: the file combo is 250 wide, students run from 258 to 508, forms from 512
// to 635 and subject counts from 639 to 762. Integer division drops remainders, so other widths
// can leave slightly larger gaps.
void LegacyPastReportsSize(int w, int h) {
  const int c = (w - 16) / 3;
  const int d = (c - 4) / 2;
  Size(kLegacyColumnsTrackBar, kKeep, kKeep, w - 384, kKeep);
  Size(kLegacyFileCombo, kKeep, kKeep, c, kKeep);
  Size(kLegacyStudentCombo, c + 8, kKeep, c, kKeep);
  Size(kLegacySubjectCountCombo, w - d - 4, kKeep, d, kKeep);
  Size(kLegacyFormCombo, w - c - 4, kKeep, d, kKeep);
  Size(kLegacyCanvas, kKeep, kKeep, w - 33, h - 114);
  Size(kLegacyScrollBar, w - 29, kKeep, kKeep, h - 114);
}

}  // namespace

// Counts from the steady clock's own unspecified start, so a value means something only against
// another one from here. Changes to the system time do not move it, which keeps deadlines such as
// InactivityDeadline right.
std::int64_t MillisecondClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LoopServices& Services() {
  // Built on the first call, so a subsystem can fill in its entries at any point of the start-up,
  // whatever the order of static initialisation.
  static LoopServices services;
  return services;
}

// Closes a window in two steps: the switch does what is particular to it, then the common end
// releases its owner. A window ignored by the title test gets neither step, though
// CurrentEventWindow already names it.
void HandleWindowClose(int window) {
  CurrentEventWindow = window;
  // A window whose title is empty is disabled while one of its dialogs is open.
  if (!plat::IsWindow(window) || plat::GetWindowTitle(window).empty()) return;
  switch (window) {
    case kSpellcheckerWindow:
      plat::HideWindow(window, true);
      // Every window the Spellchecker disabled when it opened works again.
      for (int w : {kRawEditWindow, kStudentManagerWindow, kAssessmentWindow, kAttendanceWindow})
        if (plat::IsWindow(w)) plat::DisableWindow(w, false);
      break;
    case kMainWindow:
      // In group writing mode a close request leaves the mode instead of ending the program; it
      // takes another one, with the mode at 0, to quit.
      if (core::GroupWritingMode != 0) {
        if (Services().leaveGroupWritingMode) Services().leaveGroupWritingMode();
      } else {
        QuitRequested = 1;
      }
      break;
    case kImagesWindow: {
      // The requester is enabled again here unless it is the main window or no longer exists.
      // Clearing the number afterwards keeps a later close from enabling a window that did not ask
      // for the images this time.
      const int requester = admin::ImagesRequesterWindow;
      if (requester != 0 && requester != kMainWindow && plat::IsWindow(requester))
        core::SetWindowDisabled(requester, false);
      admin::ImagesRequesterWindow = 0;
      plat::HideWindow(window, true);
      break;
    }
    case kSchoolDetailsWindow:
      // Closing the window is its Cancel: the live edits go back.
      admin::CancelSchoolDetails();
      break;
    case kStudentManagerWindow:
      // This name is a reference to the roster's own flag, so clearing it here is seen by the grid
      // code at once.
      StudentManagerVisible = 0;
      plat::HideWindow(window, true);
      break;
    case kAssessmentWindow:
      AssessmentGridVisible = 0;
      plat::HideWindow(window, true);
      break;
    default:
      plat::HideWindow(window, true);
      break;
  }
  // Windows are hidden, never freed: give every owner of a dialog that is
  // no longer shown its title and input back.
  if (plat::IsWindow(window)) {
    // The window's data value holds the number of its owner, 0 meaning none. It is cleared after
    // use so that closing the window again does not enable an owner some other dialog has since
    // disabled.
    const int owner = plat::GetWindowData(window);
    if (owner != 0) {
      core::SetWindowDisabled(owner, false);
      plat::SetWindowData(window, 0);
    }
  }
}

void HandleWindowSize(int window) {
  CurrentEventWindow = window;
  if (!plat::IsWindow(window)) return;
  const int w = plat::WindowWidth(window);
  const int h = plat::WindowHeight(window);
  // A registered size handler replaces the built-in layout for that window altogether; the banner
  // at the end is painted in both cases.
  if (const LoopHandler* handler = WindowSizeHandlerOf(window)) {
    (*handler)();
  } else {
    switch (window) {
      case kMainWindow:
        HandleMainWindowSize();
        // The splitters gave their parts the new size: what the parts hold
        // is laid out again, as after a move of a splitter.
        HandleToolbarAreaResize();
        LayoutStudentPanel(DrawStudentList);
        LayoutStatementSearchPanel();
        LayoutStatementPanel();
        if (Services().layoutReportEditor) Services().layoutReportEditor(0);
        break;
      case kImagesWindow: FillBelowBanner(kImagesList, w, h); break;
      case kImageEditWindow:
        ListWithButtons(kImageEditArea, kImageEditButtonLeft, kImageEditButtonRight, w, h - 172, w);
        break;
      case kStatementBanksWindow:
        ListWithButtons(kBanksList, kBanksButtonLeft, kBanksButtonRight, w - 8, h - core::kTitleBannerHeight - 85, w);
        break;
      case kTeachersWindow: FillBelowBanner(kTeachersList, w, h); break;
      case kFormsWindow: FillBelowBanner(kFormsList, w, h); break;
      case kLayoutsWindow: Size(kLayoutsList, kKeep, kKeep, w, h - core::kTitleBannerHeight - 110); break;
      case kAdvancedLayoutEditorWindow:
        Size(kAdvancedEditorListB, kKeep, kKeep, kKeep, h - core::kTitleBannerHeight - 153);
        Size(kAdvancedEditorListA, kKeep, kKeep, kKeep, h - core::kTitleBannerHeight - 153);
        break;
      case kLayoutEditorWindow:
        Size(kLayoutEditorListA, kKeep, kKeep, kKeep, h - core::kTitleBannerHeight - 153);
        Size(kLayoutEditorListB, kKeep, kKeep, kKeep, h - core::kTitleBannerHeight - 153);
        break;
      case kStudentsWindow: FillBelowBanner(kStudentsList, w, h); break;
      case kSubjectsWindow: FillBelowBanner(kSubjectsList, w, h); break;
      case kStudentWizardWindow:
        ListWithButtons(kStudentWizardList, kStudentWizardButtonLeft, kStudentWizardButtonRight, w, h - 139, w);
        break;
      case kReportsWindow: FillBelowBanner(kReportsList, w, h); break;
      case kDocumentsWindow: FillBelowBanner(kDocumentsList, w, h); break;
      case kStudentManagerWindow:
        GridWindow(kManagerContainer, kManagerCanvas, kManagerVScroll, kManagerHScroll, w, h);
        // Drawn after GridWindow, since the canvas has its new size only then.
        if (Services().drawStudentManagerList) Services().drawStudentManagerList(-1);
        break;
      case kAssessmentWindow:
        GridWindow(kAssessmentContainer, kAssessmentCanvas, kAssessmentVScroll, kAssessmentHScroll, w, h);
        if (Services().drawAssessmentGrid) Services().drawAssessmentGrid(-1);
        break;
      case kSchoolDetailsWindow:
        if (plat::IsGadget(kSchoolDetailsEditor)) {
          const int y = plat::GadgetY(kSchoolDetailsEditor);
          // The editor's height is set first, because the gadget below it is placed from the
          // height read back. With y = 100 and h = 600 the editor becomes 443 high and the next
          // gadget moves to y 546.
          Size(kSchoolDetailsEditor, kKeep, kKeep, kKeep, h - y - 57);
          Size(kSchoolDetailsBelowEditor, kKeep, y + plat::GadgetHeight(kSchoolDetailsEditor) + 3, kKeep, kKeep);
        }
        break;
      case kFontsWindow: Size(kFontsList, kKeep, kKeep, kKeep, h - 81); break;
      case kSaveListWindow: FillBelowBanner(kSaveListList, w, h); break;
      case kLocalRestoreWindow: FillBelowBanner(kLocalRestoreList, w, h); break;
      case kLegacyPastReportsWindow: LegacyPastReportsSize(w, h); break;
      default: break;
    }
  }
  // The range test must stay ahead of the table lookup: a negative number cast to size_t would
  // index far outside the table. Windows whose entry has icon 0 are not painted.
  if (window >= 0 && window <= kLastBannerWindow &&
      core::WindowBannerTable[static_cast<std::size_t>(window)].icon != 0)
    core::PaintWindowBanner(window);
}

// Records the event, then handles it by kind. Just the variables belonging to that kind are
// refreshed, so the others still hold values from earlier events and a handler should read only
// its own kind's.
void DispatchEvent(const plat::Event& event) {
  using plat::EventKind;
  CurrentEvent = event;
  CurrentEventKind = static_cast<std::int32_t>(event.kind);
  switch (event.kind) {
    case EventKind::kClose:
      HandleWindowClose(event.window);
      break;
    case EventKind::kSize:
      HandleWindowSize(event.window);
      break;
    case EventKind::kMenu:
      CurrentEventMenu = event.menu;
      // Menu and gadget events push the inactivity deadline back; size, close, drop and timer
      // events do not do so here, so a running timer does not count as the user being active.
      InactivityDeadline = MillisecondClock() + kInactivityMs;
      Run(MenuHandlerOf(event.menu));
      break;
    case EventKind::kDrop:
      CurrentEventGadget = event.gadget;
      CurrentDropType = static_cast<std::int32_t>(event.dropType);
      if (Services().handleDrop) Services().handleDrop();
      break;
    case EventKind::kGadget: {
      InactivityDeadline = MillisecondClock() + kInactivityMs;
      // A key of the teacher's, taken before the loop was first idle (a
      // busy machine), went where she put the caret: the start-up's
      // showing of the current subject no longer moves it.
      if (event.type == plat::GadgetEventType::kKeyDown || event.type == plat::GadgetEventType::kInput)
        ShowSubjectWhenIdle = 0;
      CurrentEventGadget = event.gadget;
      CurrentEventType = static_cast<std::int32_t>(event.type);
      // Runs after the gadget and event type are recorded, as it gets no arguments and can learn
      // of them only from that state.
      if (Services().fieldHints) Services().fieldHints();
      Run(GadgetHandlerOf(event.gadget));
      break;
    }
    case EventKind::kTimer:
      CurrentEventTimer = event.timer;
      HandleMainWindowTimer(event.timer);
      break;
    default:
      break;
  }
}

void MainEventLoop() {
  // Drops any quit request made before the loop was entered.
  QuitRequested = 0;
  UpdateWizardMenuItem(core::CountVisibleReports());
  // The wizard opens by itself only for an administrator who has no visible reports.
  if (core::CountVisibleReports() == 0 && core::UserIsAdministrator != 0) {
    SetupWizardStarted = 1;
    if (Services().openQuickstartWizard) Services().openQuickstartWizard();
  }
  do {
    // Keys typed and window sizes given during a wait or under a message,
    // held by the loop that took them, go first, as if just come.
    plat::PutBackHeldEvents();
    const plat::Event event = plat::TakeEvent();
    // An event that tests false means nothing was waiting. Idle work therefore runs only once the
    // queue is empty, and a burst of events holds it back.
    if (!event) {
      // Keeps the idle work from seeing the kind of the last event handled; the other event
      // variables keep their values.
      CurrentEventKind = 0;
      DoIdleWork();
      // Without this pause an idle program would spin and use a whole processor core.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      DispatchEvent(event);
    }
  } while (QuitRequested == 0);
}

}  // namespace mainwindow
