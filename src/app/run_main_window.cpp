/*
 * Takes a signed-in user from a finished log-in to the end of the run. RunMainWindow first
 * connects the handlers and builds the window, then finishes the start-up, and enters the event
 * loop only when both steps succeed. The steps share state through globals in core and the
 * settings, so their order matters: messages need their window, drawing needs the fonts and the
 * student array, and the statement panel needs a chosen subject. Parts of the program that may not
 * be installed are reached through Services(), whose entries are tested before use. The window
 * stays hidden until its contents and layout are ready.
 */
#include "app/run_main_window.h"
#include "editor/save_commands.h"

#include <filesystem>
#include <optional>

#include "admin/images_window_events.h"
#include "admin/quickstart_wizard_events.h"
#include "admin/school_windows_events.h"
#include "admin/setup_wizard_events.h"
#include "admin/subjects_window_events.h"
#include "admin/teachers_window_events.h"
#include "app/catalogues.h"
#include "app/help_commands.h"
#include "app/shutdown.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/resource_store.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "editor/ai_windows.h"
#include "editor/editor_commands.h"
#include "editor/email_commands.h"
#include "editor/group_writing.h"
#include "editor/maintenance_commands.h"
#include "editor/output_commands.h"
#include "editor/report_editor_events.h"
#include "editor/spellchecker.h"
#include "editor/tool_windows.h"
#include "editor/view_options.h"
#include "exchange/gdpr_windows_events.h"
#include "exchange/legacy_viewer_events.h"
#include "files/pending_saves.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "layouts/fonts.h"
#include "layouts/grid_events.h"
#include "layouts/layout_events.h"
#include "layouts/layout_lists.h"
#include "layouts/surface_events.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/field_advance.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/settings_windows.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "mainwindow/tutorial.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "roster/documents_windows_events.h"
#include "server/referrals.h"
#include "server/server_globals.h"
#include "server/update_check.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"

namespace mainwindow {

using namespace ids;

namespace {

// Must be written in lower case, because the account code is lowered before it is compared with
// this.
constexpr std::string_view kTermsFreeAccount = "wendlecourt";
constexpr std::string_view kDefaultSubject = "Literacy";

// Decides two things at start-up: such an account is asked neither the terms nor the question
// about update news.
bool TermsFreeAccount() { return core::ToLowerText(core::AccountCode) == kTermsFreeAccount; }

void BuildPrintingWindow() {
  using plat::WindowFlag;
  // A second call leaves the existing window and its Cancel callback as they are.
  if (plat::IsWindow(kPrintingWindow)) return;
  if (plat::OpenWindow(kPrintingWindow, 0, 0, kPrintingWindowWidth, kPrintingWindowHeight, core::ProgramTitle,
                       WindowFlag::kCentreScreen | WindowFlag::kToolWindow | WindowFlag::kHidden) < 0)
    return;
  // The painting call is given only the window number, so the icon and caption have to be in the
  // table before it.
  core::WindowBannerTable[kPrintingWindow].icon = kImagePrint;
  core::WindowBannerTable[kPrintingWindow].caption = "Printing";
  core::PaintWindowBanner(kPrintingWindow);
  plat::TextGadget(kPrintingText, 4, 56, 692, 25, "Printing", plat::GadgetFlag::kCentre);
  plat::ProgressBarGadget(kPrintingProgress, 4, 81, 692, 25, 0, 100);
  core::CreateImageButton(kPrintingCancel, 602, 110, 90, 25, "Cancel");
  plat::BindGadgetCallback(kPrintingCancel, [](const plat::Event& e) {
    if (e.type != plat::GadgetEventType::kLeftClick) return;
    // An installed service takes over the cancelling entirely; PrintCancelled is set here only
    // when there is none.
    if (Services().cancelPrinting) Services().cancelPrinting();
    else core::PrintCancelled = 1;
  });
}

// Step of the start-up: the terms on first use. False when declined.
bool AskTerms(bool& shown) {
  shown = false;
  // Leaves shown false, which tells the caller that no question has been put yet and that the news
  // question may follow.
  if (core::Settings.SeenTermsFlag != 0 || TermsFreeAccount()) return true;
  shown = true;
  const std::int32_t answer =
      core::ShowErrorMessage(TermsText(), core::MessageFlags::kYesNo | core::MessageFlags::kQuestion);
  // Any answer but Yes counts as declined. Nothing is stored then, so the question comes again at
  // the next start.
  if (answer != core::MessageAnswer::kYes) return false;
  // The field serves the rest of this run, the written setting the later ones; both have to change
  // together.
  core::Settings.SeenTermsFlag = 1;
  core::WriteSettingNumber("SeenTerms", 1);
  return true;
}

void ShowOfflineNotice() {
  if (core::OfflineMode.load() == 0) return;
  // The combo stays disabled after the message is closed; nothing in this function enables it
  // again.
  plat::DisableGadget(kReportCombo, true);
  core::ShowWarningMessage(
      "Offline Mode\x1b"
      "You are about to work in offline mode.\r\r"
      "We recommend you only use this mode if you have no other alternative.\r\r"
      "In this mode:\r\r"
      "1)\tThere are no backups being made to our server.\r"
      "2)\tYou will not receive updated school settings.\r"
      "3)\tText written on a different computer might not be present.\r"
      "4)\tNo access to past report documents.\r"
      "\rAs soon as possible after completing using offline mode you should connect this computer to the "
      "Internet and use the program normally...");
}

// Takes events off the queue until none is left and discards them without calling a handler.
void DropWaitingEvents() {
  while (plat::TakeEvent()) {
  }
}

// Gives the name of the first subject with this id, or an empty text when the list has none; the
// caller then keeps the name it already had.
std::string SubjectNameOf(std::int32_t id) {
  for (const auto& subject : core::SubjectList)
    if (subject.id == id) return subject.name;
  return {};
}

}  // namespace

std::string TermsText() {
  return "Terms and Conditions\x1b ~small "
         "This software is supplied \"as is\", without any express or implied warranty, including the implied "
         "warranties of merchantability and fitness for a particular purpose. In no event shall the maker or "
         "the rights holders be liable for any damage arising from the use of this software.\r\r"
         "The software, its visual interface, images, statements and data belong to the rights holders; they "
         "are licensed to you and supplied in confidence, and must not be reproduced, modified, reverse "
         "engineered or used in other software without the written consent of the rights holders. "
         "~normal \r\rDo you agree to these terms and conditions?";
}

// Goes through the boxes in order and fills only what is still missing. A remembered name counts
// only together with a non-zero id. Example: last subject "Maths", id 0, no last bank; a title box
// with subject 4 "History" replaces both, giving "History" and 4. A report text box with subject 7
// and title "Writing" then sets only the bank, to "Writing".
void ChooseStartingSubject() {
  auto& s = core::Settings;
  core::CurrentSubjectName = s.LastSubjectText;
  // Without the service the list is empty, and only the defaults at the end can fill the gaps.
  const auto boxes =
      Services().writerBoxes ? Services().writerBoxes() : std::vector<const writing::WriterBox*>{};
  for (const writing::WriterBox* box : boxes) {
    if (box == nullptr) continue;
    // Worked out anew for each box, since an earlier box may have supplied the subject in the
    // meantime.
    const bool noSubject = core::CurrentSubjectName.empty() || core::CurrentSubjectId == 0;
    if (box->type == writing::BoxTitle) {
      if (noSubject) {
        core::CurrentSubjectName = box->subject_name;
        core::CurrentSubjectId = box->subject;
      }
      continue;
    }
    if (box->type != writing::BoxReportText) continue;
    // The bank is filled independently of the subject, so it can come from a different box than
    // the current subject does.
    if (s.LastBankText.empty()) s.LastBankText = box->subject_title;
    if (core::CurrentSubjectName.empty() || core::CurrentSubjectId == 0) {
      core::CurrentSubjectId = box->subject;
      // The id is taken over even when the subject list does not know it; the name then stays as
      // it was.
      if (std::string name = SubjectNameOf(box->subject); !name.empty()) core::CurrentSubjectName = name;
    }
  }
  // The defaults supply names only. With no usable box, CurrentSubjectId keeps its value, which
  // may be 0.
  if (core::CurrentSubjectName.empty()) core::CurrentSubjectName = kDefaultSubject;
  if (s.LastBankText.empty()) s.LastBankText = kDefaultSubject;
}

void ConnectStudentPanel() {
  InstallStudentPanelHandlers();
  ConnectToolWindows();
  ConnectOutputCommands();
  ConnectEmailCommands();
  ConnectSaveCommands();
  ConnectLayoutWindows();
  SetMenuHandler(kMenuLayouts, [] { layouts::OpenLayoutsWindow(kMainWindow); });
  ConnectSurfaceEditor();
  ConnectGridEditor();
  InstallStatementPanelHandlers();
  ConnectEditorCommands();
  ConnectViewOptions();
  ConnectMaintenanceCommands();
  ConnectAdminCommands();
  ConnectSetupWizard();
  ConnectImagesWindows();
  ConnectSubjectsWindows();
  SetMenuHandler(kMenuSetupWizard, StartSetupWizard);
  admin::ConnectSchoolWindows();
  admin::ConnectQuickstartWizard();
  admin::ConnectTeachersWindows();
  exchange::ConnectLegacyViewer();
  ConnectHelpCommands();
  ConnectTutorial();
  roster::ConnectDocumentsWindows();
  exchange::ConnectGdprWindows();
  server::ConnectReferralWindow();
  InstallSpellcheckerHandlers();
  InstallGroupWritingHandlers();
  InstallAiHandlers();
  ConnectSettingsWindowCommands();
  ConnectFieldAdvance();
  SetGadgetHandler(kToolbarSplitter, HandleToolbarAreaResize);
  // The three toolbars share one handler, which learns from CurrentEvent which canvas was meant.
  for (int canvas : {kMainToolbar, kStudentToolbar, kEditorToolbar})
    SetGadgetHandler(canvas, [] { HandleToolbarEvent(CurrentEvent); });
  SetGadgetHandler(kToolbarStrip, [] {});
  SetGadgetHandler(kSidesSplitter, [] {
    LayoutStudentPanel(DrawStudentList);
    if (Services().layoutReportEditor) Services().layoutReportEditor(0);
  });
  // While group writing is on, the quit command leaves that mode and not the program:
  // QuitRequested stays untouched, and a second quit is needed to end the run.
  SetMenuHandler(kMenuQuit, [] {
    if (core::GroupWritingMode != 0) {
      if (Services().leaveGroupWritingMode) Services().leaveGroupWritingMode();
    } else {
      QuitRequested = 1;
    }
  });
}

void PrepareStudentPanel() {
  // The unsent texts of earlier runs, before the period and the students are
  // chosen: the student list shows their states.
  core::LoadPendingSaves();
  // A stack not on disk yet (a new account's) is written now, not at the
  // first choice of a pupil, which stores the list and would wait for the
  // disk; should this write fail, that choice writes it and tells why not.
  std::error_code ec;
  // With an error code, exists does not throw and gives false on failure, so a path that cannot be
  // checked also leads to an attempt to write.
  if (!std::filesystem::exists(core::PendingSavesPath(), ec)) (void)core::WritePendingSaves(false);
  // Set after the reading and the possible first write, so that code testing the flag does not
  // meet a list still being loaded.
  PendingSavesLoaded.store(true);
  RememberPendingSavesAtStart();
  // The undo and redo history of earlier runs.
  writing::LoadUndoJournal();
  writing::LoadRedoJournal();
  // An id of 0 or below means no report is chosen yet and is passed on as -1.
  core::SelectCurrentReport(core::CurrentReportId > 0 ? core::CurrentReportId : -1, -1);
  // The user's own form is preselected only for the current report period; for another period 0 is
  // passed.
  RefreshFormCombos(ShowingCurrentReportPeriod() ? core::CurrentUserFormId : 0, kFormCombo);
}

bool BuildMainWindowForUser() {
  MainWindowSetup setup;
  setup.programTitle = core::ProgramTitle;
  setup.programVersion = core::ProgramVersion;
  setup.latestVersion = server::LatestVersionText;
  setup.loginUsername = core::LoginUsername;
  setup.userGroups = core::CurrentUserGroups;
  setup.conditions.offline = core::OfflineMode.load() != 0;
  setup.conditions.administrator = core::UserIsAdministrator != 0;
  setup.conditions.mainBrand = core::MainBrandActive != 0;
  setup.conditions.programTitle = core::ProgramTitle;
  // The handlers are in place before the window exists, so its first events already find them.
  ConnectStudentPanel();
  // On failure there are no group buttons to refresh, so the function leaves before that.
  if (!BuildMainWindow(setup, MainWindowHooks())) return false;
  RefreshGroupButtons(-1, 0);
  return true;
}

bool FinishMainWindowStartUp() {
  CreateMainStatusBar();
  core::ReleaseWindowBanner(0);
  core::BuildRequesterWindow(kMainWindow);
  BuildPrintingWindow();
  // Failure here, like declined terms below, leaves the window hidden and keeps the loop from
  // starting.
  if (!layouts::LoadSchoolFonts()) return false;
  BuildCatalogues(core::ProgramResourceStore(), core::StatementsFolder);
  if (Services().rebuildStatementBankList) Services().rebuildStatementBankList();
  if (Services().selectSubjectInPickLists) Services().selectSubjectInPickLists("", -1);
  AddMainWindowShortcuts();
  for (const std::string& search : core::LoadSearchHistory()) plat::AddGadgetItem(kSearchHistoryList, -1, search);

  bool termsShown = false;
  if (!AskTerms(termsShown)) return false;
  // At most one of the two questions comes per start: on a first run the terms are shown and the
  // news waits, and on the next run termsShown is false and the news question is put.
  if (!termsShown && core::Settings.SeenNewsletterFlag == 0 && !TermsFreeAccount())
    server::AskForUpdateNews(server::kNewsNoteAtStartUp);
  ShowOfflineNotice();

  plat::BindWindowMoveCallback(kMainWindow, [](int) { PositionTutorialWindows(); });
  plat::SetWindowMessageCallback(kMainWindow, MainWindowCallback);
  HandleMainWindowSize();
  SetStartingSplitterPositions();
  HandleToolbarAreaResize();
  // The array has to be filled before the next line lays out the panel and draws the student list
  // from it.
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  LayoutStudentPanel(DrawStudentList);
  // Clicks and keys that piled up during the building and the messages must not act on the
  // finished window.
  DropWaitingEvents();
  plat::SetWindowMaximized(kMainWindow, true);
  SetQualityRadioMarks();
  if (Services().layoutReportEditor) Services().layoutReportEditor(1);
  StartMainWindowTimers();
  plat::HideWindow(kMainWindow, false);
  if (SlateEnabled != 0) {
    OpenSlateWindow(0, kMainWindow);
    OpenSlateWindow(1, kMainWindow);
  }
  layouts::EditorDrawingMode = 1;
  ChooseStartingSubject();
  // Relies on ChooseStartingSubject having just run: it guarantees that LastBankText is not empty.
  if (Services().showStatementsForSubject) Services().showStatementsForSubject(core::Settings.LastBankText);
  // The panel shows no box's subject now: the box the caret goes to (the
  // subject last used, once the loop runs) points it at its own bank.
  StatementPanelSubjectKey.clear();
  SelectStartingStatementSource();
  // The first pupil's report opens as any later choice does: at the current
  // subject, its text ready for typing. It was loaded before the subject was
  // chosen, and the editor has its final size only once the loop has run.
  ShowSubjectWhenIdle = 1;
  ScheduleAutoSave();
  plat::EnableGadgetFileDrop(kEditorSide, true);
  // Counted from the end of the start-up, so the time a message stood open does not use up the
  // allowance.
  InactivityDeadline = MillisecondClock() + kInactivityMs;
  return true;
}

int RunMainWindow() {
  // The order of the two calls matters: if the window cannot be built, the second is skipped, as
  // it works on that window's gadgets.
  if (BuildMainWindowForUser() && FinishMainWindowStartUp()) {
    MainEventLoop();
    ShutDown();
  } else {
    // The loop never ran: nothing of this run to save, only a waiting update.
    core::LastServerError.clear();
    HandOverToUpdate();
  }
  // The result is 0 on both paths, so a caller cannot tell declined terms from a normal quit by
  // it.
  return 0;
}

}  // namespace mainwindow
