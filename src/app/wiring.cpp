// The program's composition: every hook whose service exists is assigned
// here, grouped by the subsystem whose hook it is. The hooks still empty are
// listed in hooks_still_empty.h with the work that fills each; the wiring
// test keeps the two lists and the headers in step.
#include "app/wiring.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "admin/forms_windows.h"
#include "admin/forms_windows_events.h"
#include "admin/images_window.h"
#include "admin/images_window_events.h"
#include "admin/page_settings.h"
#include "admin/page_settings_events.h"
#include "admin/quickstart_wizard.h"
#include "admin/quickstart_wizard_events.h"
#include "admin/report_windows.h"
#include "admin/report_windows_events.h"
#include "admin/school_windows.h"
#include "admin/school_windows_events.h"
#include "admin/subjects_window.h"
#include "admin/teachers_window.h"
#include "admin/teachers_window_events.h"
#include "admin/user_access.h"
#include "app/catalogues.h"
#include "app/copy_offer.h"
#include "app/data_folder_choice.h"
#include "app/help_commands.h"
#include "app/run_main_window.h"
#include "app/runtime_error_handler.h"
#include "app/self_update.h"
#include "app/startup.h"
#include "app/startup_resources.h"
#include "core/data_folder_writes.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/selection_services.h"
#include "core/system_info.h"
#include "core/terminology.h"
#include "editor/ai_windows.h"
#include "editor/group_writing.h"
#include "editor/output_commands.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "editor/spellchecker.h"
#include "exchange/gdpr_import_window.h"
#include "exchange/gdpr_windows.h"
#include "exchange/gdpr_windows_events.h"
#include "exchange/legacy_viewer.h"
#include "files/offline_cache.h"
#include "files/pending_saves.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/modal_loop.h"
#include "kit/progress_window.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/email_documents.h"
#include "layouts/grid_layout_editor.h"
#include "layouts/ids.h"
#include "layouts/image_processing.h"
#include "layouts/image_store.h"
#include "layouts/layout_events.h"
#include "layouts/layout_lists.h"
#include "layouts/layout_sections.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/field_hints.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/startup_state.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "mainwindow/tutorial.h"
#include "pdf/pdf_writer.h"
#include "platform/gadget.h"
#include "platform/system.h"
#include "roster/assessment_grid.h"
#include "roster/assessment_grid_events.h"
#include "roster/documents_windows.h"
#include "roster/student_manager.h"
#include "roster/student_manager_events.h"
#include "roster/student_wizard.h"
#include "roster/student_wizard_events.h"
#include "roster/students_window.h"
#include "roster/students_window_events.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/login.h"
#include "server/paragraph_saving.h"
#include "server/request.h"
#include "server/transport.h"
#include "server/ui_hooks.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/favourites.h"
#include "writing/paragraph_queue.h"
#include "writing/placeholders.h"
#include "writing/spelling.h"
#include "writing/statement_banks.h"
#include "writing/student_document.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

namespace {

// --- Small adapters between a hook's form and its service --------------------

// The main window's buttons are the window kit's image buttons, their
// captions in the school's words.
int MainWindowImageButton(int gadget, int x, int y, int w, int h, std::string_view caption, bool toggle, int icon,
                          std::string_view pressedCaption) {
  return core::CreateImageButton(gadget, x, y, w, h, ShownText(caption),
                                 toggle ? core::kToggleButton : core::kPushButton, icon, 0, 0, pressedCaption);
}

void SetScrollBarMaximum(int gadget, std::int32_t maximum) {
  if (plat::IsGadget(gadget)) plat::SetGadgetAttribute(gadget, plat::GadgetAttribute::kMaximum, maximum);
}

// The Student Manager's grid is computed while its window is open.
bool StudentManagerOpen() {
  return roster::StudentManagerVisible != 0 && plat::IsGadget(core::ids::kStudentManagerContainer);
}

std::vector<core::DisplayMode> SystemScreens() {
  std::vector<core::DisplayMode> modes;
  for (const plat::ScreenInfo& screen : plat::Screens()) modes.push_back({screen.width, screen.height, screen.refreshRate});
  return modes;
}

// While the run-time error handler writes the unsent texts the windows must
// not be touched: a failure then goes to the error output only.
std::atomic<bool> SavingAfterFault{false};

void ShowFileFailure(const std::string& message) {
  if (SavingAfterFault.load()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return;
  }
  core::ShowWarningMessage(message);
}

// Writes the stack of unsent texts after a fault, but only once this run has
// read it: an empty list written earlier would replace the texts kept from
// the last run.
void SaveUnsentTextsAfterFault() {
  SavingAfterFault.store(true);
  if (PendingSavesLoaded.load()) core::StorePendingSaves();
}

}  // namespace

void WireProgram() {
  // --- Server client ----------------------------------------------------------
  // Every member left empty on purpose: the server client then shows its wait
  // window and messages with the window kit's own procedures.
  server::UiHooks() = server::ServerUiHooks{};
  // The list downloads of the log-in, in the server client's own order.
  server::InstallLoginSteps();

  server::ServerListHooks& lists = server::ListHooks();
  lists = server::ServerListHooks{};
  lists.refreshFormCombos = [] { RefreshFormCombos(-1, -1); };
  // The downloaded favourites become the statement search's favourites bank.
  lists.storeFavouritesText = writing::StoreFavouritesText;
  // The teacher's own words join the dictionary once it is ready (before
  // that the idle work adds them).
  lists.addUserWords = writing::AddUserWords;
  lists.refreshGroupButtons = [] { RefreshGroupButtons(-1, 1); };
  lists.updateWizardMenuItem = [] { UpdateWizardMenuItem(core::CountVisibleReports()); };
  lists.imageFromBase64 = [](std::string_view base64) { return layouts::ImageFromBase64(-1, base64); };
  // The report's drawing threads read the image table: a change waits for them.
  lists.waitForImageReaders = layouts::WaitUntilNoDrawingThreadDraws;
  // The report editor: the open report's texts after a download of the
  // subjects or the school details, the report reopened after a refresh of
  // every list, and the review markers taken out of downloaded texts.
  lists.refreshWriterBoxTexts = writing::RefreshWriterBoxTexts;
  lists.reloadStudentDocument = [](std::string_view user, std::string_view password) {
    writing::LoadStudentDocument(std::string(user), std::string(password), 1, 1);
  };
  lists.stripReviewMarkers = writing::StripReviewMarkers;
  // Saving report texts queues the editor's changed boxes first; a conflict
  // is asked in the server client's own edit-conflict window.
  server::ParagraphSavingHooks& saving = server::SavingHooks();
  saving = server::ParagraphSavingHooks{};
  saving.queueChangedParagraphs = writing::QueueChangedParagraphs;
  saving.textAsShown = writing::ReportTextAsShown;
  // The layout pickers of the form and student editors, and the subject
  // pickers of the layout dialogs and the grid editor.
  lists.fillLayoutCombos = [] { layouts::FillLayoutCombos(-1, -1); };
  lists.refreshSubjectCombos = [] { layouts::RefreshSubjectCombos(0, -1, false); };
  // The Images window: its list after the images are downloaded again, and
  // menu 120 opening it to manage the images.
  lists.fillImagesList = admin::FillImagesList;
  SetWindowOpener(ids::kMenuImages, [] { admin::OpenImagesWindow(-1, ids::kMainWindow); });
  // Menu 181 opens the viewer of an older program's report files.
  SetWindowOpener(ids::kMenuLegacyPastReports, [] { exchange::OpenLegacyPastReportsWindow(ids::kMainWindow); });

  // --- Core services ------------------------------------------------------------
  core::SelectionServices& selection = core::SelectionHooks;
  selection = core::SelectionServices{};
  selection.fillReportsCombo = FillReportsCombo;
  selection.formFilter = MainFormFilter;
  selection.userMayEditForm = admin::UserMayEditForm;
  selection.setScrollBarMaximum = SetScrollBarMaximum;
  selection.drawStudentList = DrawStudentList;
  selection.studentManagerOpen = StudentManagerOpen;
  // Choosing a pupil opens the pupil's report (and closes the AI Copy window
  // of another pupil); a normal layout's lettered sections are expanded for
  // the school's subjects.
  selection.loadStudentDocument = [](const std::string& user, const std::string& password, int reload, int flag) {
    writing::LoadStudentDocument(user, password, reload, flag);
    CloseAiCopyOfAnotherPupil();
  };
  selection.expandLayoutSectionList = layouts::ExpandLayoutSectionList;

  // --- Report writing -------------------------------------------------------------
  // The report's boxes are drawn and released by the layouts subsystem and
  // laid out in the main window's editor area.
  writing::ReportEditorHooks& editor = writing::EditorHooks();
  editor = writing::ReportEditorHooks{};
  editor.waitForDrawingThreads = layouts::WaitForDrawingThreads;
  editor.fetchImageById = [](const std::string& user, const std::string& password, std::int32_t imageId) {
    return layouts::FetchImageById(user, password, imageId, 0, 1);
  };
  editor.loadPortraitFile = [](std::string_view upn) {
    return layouts::LoadImageFile(upn) != 0 ? layouts::kPortraitFileImage : 0;
  };
  editor.fetchLayoutArtImages = layouts::FetchLayoutArtImages;
  editor.layoutReportEditor = [](int force) { LayoutReportEditor(force); };
  // Every editing command records the box's text before it changes it.
  editor.pushUndoSnapshot = [](std::int32_t student, std::int32_t subject, const std::string& text,
                               std::int32_t cursor, std::int32_t clearRedo) {
    writing::PushUndoSnapshot(student, subject, text, cursor, clearRedo != 0);
  };
  // The editing commands measure the edited box with its word areas (the
  // drawing timer's next step draws it), scroll the editor area and bring a
  // subject into view.
  editor.scrollToSubject = [](const std::string& name) { writing::ScrollToSubject(name); };
  editor.measureEditedBox = [](writing::WriterBox& box) {
    layouts::DrawnWordAreaList.clear();
    layouts::DrawWriterBox(box, 0, 1);
  };
  editor.scrollEditorTo = [](std::int32_t y) {
    if (plat::IsGadget(ids::kEditorArea)) plat::SetGadgetAttribute(ids::kEditorArea, plat::GadgetAttribute::kScrollY, y);
  };
  editor.drawStatementList = [] { DrawStatementList(0, 0); };
  editor.followCaretSubject = FollowCaretSubject;
  // A change of a school font fits the boxes drawn in it again.
  editor.fitWriterBoxHeight = FitWriterBoxHeight;
  // The statement search lays out the main window's statement panel and
  // keeps its search history.
  writing::StatementPanelHooks& panel = writing::PanelHooks();
  panel = writing::StatementPanelHooks{};
  panel.layoutStatementPanel = LayoutStatementPanel;
  panel.rememberSearch = RememberStatementSearch;

  // Timers and size events taken by the message and text input windows' own
  // loops still reach the main window.
  core::SetMainWindowTimerHandler([](int, int timer) { HandleMainWindowTimer(timer); });
  core::SetMainWindowSizeHandler(HandleMainWindowSize);
  core::SetUrlReachabilityProbe(server::ProbeUrlReachable);
  // The screens and resolution named in the log-in request and used by the
  // font loader.
  core::SetDisplayInfoSource({SystemScreens, [] { return static_cast<double>(plat::LogicalDpi()); }});
  // A file that could not be written is told to the user, never only logged.
  core::SetFileFailureHandler(ShowFileFailure);
  core::ShowStatusBarProgress = [](std::int32_t statusBar, std::int32_t value) {
    server::SetStatusBarProgress(statusBar, value);
  };
  core::FinishDataFolderWrites = core::FinishOfflineCopies;

  // --- Main window and event loop -------------------------------------------------
  StartupHooks::runMainWindow = RunMainWindow;
  // The log-in and copy-program windows' help request to support.
  StartupHooks::composeSupportMessage = ComposeSupportMessage;
  SetUnsentWorkSaver(SaveUnsentTextsAfterFault);

  Look = ShownLook{};
  Look.terminology = core::ApplyTerminology;
  Look.smallIcon = core::GetSmallIconHandle;
  Look.iconImage = core::IconImage;

  MainWindowServices& window = MainWindowHooks();
  window = MainWindowServices{};
  window.imageButton = MainWindowImageButton;
  window.prepareStudentPanel = PrepareStudentPanel;
  window.layoutStatementPanels = [] {
    LayoutStatementSearchPanel();
    LayoutStatementPanel();
  };
  window.studentListScrolled = [](const plat::Event&) { StudentListScrollCallback(); };
  window.statementListScrolled = [](const plat::Event&) { StatementListScrolled(); };

  LoopServices& loop = Services();
  loop = LoopServices{};
  loop.dictionaryReady = writing::DictionaryReady;
  loop.addUserWords = writing::AddUserWords;
  // The report editor: its layout, its boxes, the drawing timer's step and
  // its scroll to the caret, and the redrawing asked for by the view options.
  loop.layoutReportEditor = [](int force) { LayoutReportEditor(force); };
  loop.writerBoxes = [] {
    std::vector<const writing::WriterBox*> boxes;
    for (const writing::WriterBox& box : writing::WriterBoxList) boxes.push_back(&box);
    return boxes;
  };
  loop.drawWriterBoxesStep = layouts::DrawWriterBoxesThreaded;
  loop.editorScrollRequest = [] { return layouts::EditorScrollRequest; };
  loop.clearReportBoxDrawnFlags = writing::ClearReportBoxDrawnFlags;
  loop.clearAllDrawnFlags = writing::ClearAllDrawnFlags;
  // Saving: the editor's changes are queued, the queue is sent with the
  // signed-in teacher's log-in, and each save starts the auto-save
  // countdown again. The undo and redo lists go to their journals at
  // shutdown.
  loop.queueChangedParagraphs = writing::QueueChangedParagraphs;
  loop.saveParagraphsToServer = [](bool reportNothing) {
    const bool saved = server::SaveParagraphsToServer(core::LoginUsername, core::LoginPassword, reportNothing);
    if (saved) ScheduleAutoSave();
    return saved;
  };
  loop.writeUndoJournal = [] { writing::WriteUndoJournal(); };
  loop.writeRedoJournal = [] { writing::WriteRedoJournal(); };
  // A restore copy from the Local restore window goes into its box, which
  // is then laid out and drawn again like any edit.
  loop.restoreBackupCopy = [](const core::LocalBackupCopy& copy) {
    if (!writing::RestoreBackupCopy(copy)) return;
    layouts::DrawnWordAreaList.clear();
    LayoutReportEditor(1);
    writing::ClearAllDrawnFlags();
  };
  // The custom surface editor's preview follows its zoom.
  loop.fitCustomSurfaceCanvas = layouts::FitCustomSurfaceCanvas;
  // The grid editor's preview follows its spin fields.
  loop.redrawGridLayoutPreview = [] {
    layouts::DrawGridLayoutPreview(0, -1, -1);
    layouts::RefreshGridLayoutPreview();
  };
  // Subjects and section types dragged onto the layout editors' lists.
  loop.handleDrop = HandleDrop;
  // Group writing ends from the main window's close, menu 0 and the shutdown.
  loop.leaveGroupWritingMode = LeaveGroupWritingMode;

  // --- Layouts and output -----------------------------------------------------------
  // The Layouts window queues the open report's changes before layouts
  // change; the subject pickers' refresh rebuilds the statement banks and the
  // main window's pick lists.
  layouts::LayoutListServices& layoutLists = layouts::LayoutListHooks();
  layoutLists = layouts::LayoutListServices{};
  layoutLists.queueChangedParagraphs = [] {
    if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  };
  layoutLists.rebuildStatementBankList = [] {
    if (Services().rebuildStatementBankList) Services().rebuildStatementBankList();
  };
  // A change of the subjects (a section dialog, the grid editor, a download
  // of the subjects) leaves each bank combo on the bank it shows.
  layoutLists.selectSubjectInPickLists = RefillPickListsKeepingChoices;
  // The statement panel: the banks the school uses, the bank combos and the
  // statements of the current subject.
  loop.rebuildStatementBankList = writing::RebuildStatementBankList;
  loop.selectSubjectInPickLists = SelectSubjectInPickLists;
  loop.showStatementsForSubject = ShowStatementsForSubjectBank;
  // The report editor's canvases are made at run time: their events come
  // to the main loop's default branch.
  SetDefaultGadgetHandler(HandleEditorGadgetEvent);
  // Output: the Printing window's Cancel; the pages of an output are laid
  // out in the editor, and the window's events are taken between pages.
  loop.cancelPrinting = CancelPrinting;
  loop.fillEmailRecipientsList = layouts::FillEmailRecipientsList;
  layouts::LayoutEditorForOutput = LayoutReportEditor;
  layouts::PumpOutputEvents = core::TakeWaitingEvents;

  // --- Administration ---------------------------------------------------------------
  // The Fonts and Colours and the Format and page settings windows, opened
  // by their Admin menu commands for the main window.
  ConnectPageSettingsWindows();
  SetWindowOpener(ids::kMenuFontsAndColours, [] { admin::OpenFontsAndColoursWindow(ids::kMainWindow); });
  SetWindowOpener(ids::kMenuFormatAndPage, [] { admin::OpenFormatAndPageSettingsWindow(ids::kMainWindow); });
  // The School Details and Grades windows behind their menu commands; the
  // teachers download refills the head and deputy choices. The hints of the
  // dialogs' fields are shown before each gadget's handler runs.
  SetWindowOpener(ids::kMenuSchoolDetails, admin::OpenSchoolDetailsFromMenu);
  SetWindowOpener(ids::kMenuGrades, admin::OpenGradesFromMenu);
  lists.fillHeadDeputyCombos = [] { admin::FillHeadDeputyCombos(-1, -1); };
  loop.fieldHints = ShowFieldHints;
  admin::SchoolWindowServices& school = admin::SchoolWindowHooks();
  school = admin::SchoolWindowServices{};
  // A new current period reloads as a choice in the main window's report combo does.
  school.reloadReportPeriod = [] {
    HandleReportPeriodChange();
    if (server::ListHooks().fillDocumentsList) server::ListHooks().fillDocumentsList();
  };
  school.showAssessmentButton = [](std::int32_t style, bool update) {
    if (update) SetMainToolbarButton("Assessment", ids::kImageAssessment, style != 0 ? 0 : 1);
  };
  school.buildStudentActionsMenu = BuildStudentActionsMenu;
  // The logo button asks the Images window for a school logo.
  school.openImagesWindowForLogo = [] { PickImageFor(ids::kSchoolDetailsWindow, 1); };
  // The quick-start wizard, opened by menu 176 and by the main loop's entry
  // on a school without report periods, and the layout wizard (menu 179).
  loop.openQuickstartWizard = admin::OpenQuickstartWizardFromMenu;
  // The toolbar tour: timer 4's next step and the player's services.
  loop.showToolbarClue = [] { ShowToolbarClue(-1, 1); };
  core::SetTutorialPlayerServices(TutorialServices());
  SetWindowOpener(ids::kMenuLayoutWizard, admin::OpenLayoutWizardFromMenu);
  admin::QuickstartWizardServices& wizard = admin::QuickstartWizardHooks();
  wizard = admin::QuickstartWizardServices{};
  wizard.predefinedLayouts = [] {
    std::vector<admin::PredefinedLayoutChoice> choices;
    for (const PredefinedLayoutRecord& layout : PredefinedLayoutList)
      choices.push_back({layout.name, layout.definition});
    return choices;
  };
  wizard.refreshFormCombos = [](std::int32_t formId) { RefreshFormCombos(formId, -1); };
  wizard.reloadReportPeriod = school.reloadReportPeriod;
  wizard.takeOpenedByLoop = [] {
    const bool opened = SetupWizardStarted != 0;
    SetupWizardStarted = 0;
    return opened;
  };
  // The tour's clue of the Add student button follows once the tour exists.
  // A finished wizard starts the tour at the Add button of the pupil list.
  wizard.finished = [] {
    ShowTutorialOption = 1;
    ShowToolbarClue(5, 1);
  };
  // The Subjects window behind menu 132, refilled after each subjects
  // download; its edit window's bank combo is the main window's bank list.
  SetWindowOpener(ids::kMenuSubjects, [] { admin::OpenSubjectsWindow(ids::kMainWindow); });
  lists.fillSubjectsListGadget = admin::FillSubjectsListGadget;
  admin::SubjectWindowServices& subjects = admin::SubjectWindowHooks();
  subjects = admin::SubjectWindowServices{};
  subjects.selectSubjectInPickLists = SelectSubjectInPickLists;
  // The Forms and Reports windows behind their menu commands, their lists
  // refilled after the downloads; School Details adds a report period in
  // the period editor.
  ConnectFormsWindows();
  SetWindowOpener(ids::kMenuForms, OpenFormsFromMenu);
  lists.fillFormsListGadget = admin::FillFormsListGadget;
  admin::FormWindowServices& forms = admin::FormWindowHooks();
  forms = admin::FormWindowServices{};
  forms.fillNextFormCombo = [](std::int32_t formId) { FillFormsCombo(ids::kFormNextCombo, formId, ids::kFormNextCombo); };
  ConnectReportWindows();
  SetWindowOpener(ids::kMenuReports, OpenReportsFromMenu);
  lists.fillReportsListGadget = admin::FillReportsListGadget;
  school.openNewReportPeriodEditor = OpenNewReportPeriodFromSchoolDetails;
  // The Teachers window behind menu 126 and its list after every teachers
  // download; School Details' add button opens the teacher editor for it.
  SetWindowOpener(ids::kMenuTeachers, [] { admin::OpenTeachersWindow(ids::kMainWindow); });
  lists.fillTeachersList = admin::FillTeachersList;
  school.openNewTeacherEditor = [] { admin::OpenNewTeacherEditor(ids::kSchoolDetailsWindow); };
  admin::TeacherWindowServices& teachers = admin::TeacherWindowHooks();
  teachers = admin::TeacherWindowServices{};
  teachers.fillFormCombo = [](std::int32_t formId) { RefreshFormCombos(formId, ids::kTeacherFormCombo); };
  teachers.openNewFormEditor = [] {
    FormEditorAdding = 1;
    admin::OpenFormEditor(core::LoginUsername, core::LoginPassword, -1, admin::ids::kTeacherEditWindow);
  };

  // --- Students ---------------------------------------------------------------------
  // The student wizard behind menu 178: its form combo is one of the main
  // window's form combos, and the forename list guesses its pronouns.
  roster::ConnectStudentWizard();
  SetWindowOpener(ids::kMenuStudentWizard, [] { roster::OpenStudentWizard(ids::kMainWindow); });
  roster::StudentWizardServices& studentWizard = roster::StudentWizardHooks();
  studentWizard = roster::StudentWizardServices{};
  studentWizard.refillFormCombo = [] { RefreshFormCombos(-1, ids::kWizardFormCombo); };
  // The Documents window behind menu 134, its list refilled after every
  // documents download; the Attendance window behind menu 146 lets the
  // assessment grid work while it is shown.
  SetWindowOpener(ids::kMenuDocuments, [] { roster::OpenDocumentsWindow(ids::kMainWindow); });
  lists.fillDocumentsList = roster::FillDocumentsList;
  SetWindowOpener(ids::kMenuAttendance,
                  [] { roster::OpenAttendanceWindow(core::LoginUsername, core::LoginPassword, ids::kMainWindow); });
  roster::DocumentsWindowServices& documents = roster::DocumentsWindowHooks();
  documents = roster::DocumentsWindowServices{};
  documents.attendanceWindowShown = [] { AssessmentGridVisible = 1; };
  // The Students window behind menu 131, its list after every students
  // download; the main list opens the student editor (for a new student
  // when given none). The editor guesses the pronouns from the forenames
  // list. The wizard button follows once the student wizard exists.
  roster::ConnectStudentsWindows();
  SetWindowOpener(ids::kMenuStudents, [] { roster::OpenStudentsWindow(ids::kMainWindow); });
  lists.fillStudentsListGadget = roster::FillStudentsListGadget;
  Services().openStudentEditWindow = roster::OpenStudentEditorFor;
  roster::StudentWindowServices& students = roster::StudentWindowHooks();
  students = roster::StudentWindowServices{};
  students.refreshFormCombos = RefreshFormCombos;
  students.openStudentWizard = roster::OpenStudentWizard;
  // The GDPR import behind menu 125 (its guard admits the administrator):
  // only after a log-in the server validated, never while working offline.
  SetWindowOpener(ids::kMenuGdprImport, [] {
    if (server::LoginCompleted != 1 || core::OfflineMode.load() != 0) {
      core::ShowWarningMessage(server::kWorkingOfflineText);
      return;
    }
    exchange::OpenGdprImportWindow(core::AccountCode, core::LoginUsername, core::LoginPassword, ids::kMainWindow);
  });
  // The Student Manager and Student Assessment windows behind menus 144 and
  // 145 (and the toolbar's buttons): their grids are recomputed by the core
  // and redrawn by the main loop whenever the report's paragraphs change.
  roster::ConnectStudentManager();
  roster::ConnectAssessmentGrid();
  SetWindowOpener(ids::kMenuStudentManager, [] {
    roster::OpenStudentManagerWindow(core::LoginUsername, core::LoginPassword, ids::kMainWindow);
  });
  SetWindowOpener(ids::kMenuStudentAssessment, [] {
    roster::OpenStudentAssessmentWindow(core::LoginUsername, core::LoginPassword, ids::kMainWindow);
  });
  selection.drawStudentManagerList = roster::DrawStudentManagerList;
  selection.buildAssessmentGrid = roster::BuildAssessmentGrid;
  loop.drawStudentManagerList = roster::DrawStudentManagerList;
  loop.drawAssessmentGrid = roster::DrawAssessmentGrid;
  // --- The GDPR data file ------------------------------------------------------
  // The export from the menu (its guard lets the administrator in) and from
  // the log-in window (which checks the administrator's password first).
  SetWindowOpener(ids::kMenuGdprExport, [] {
    exchange::OpenGdprExportWindow(core::LoginUsername, core::LoginPassword, ids::kMainWindow);
  });
  StartupHooks::openGdprExportWindow = [](std::string_view login, std::string_view password, int, int owner) {
    exchange::OpenGdprExportWindow(login, password, owner);
  };
  SetWindowOpener(ids::kMenuGdprInformation, [] { exchange::OpenGdprInformationWindow(ids::kMainWindow); });
}

std::vector<HookState> ProgramHooks() {
  std::vector<HookState> hooks;
  auto add = [&hooks](std::string_view header, std::string_view name, bool set, bool fallsBack = false) {
    hooks.push_back({header, name, set, fallsBack});
  };

  // server/ui_hooks.h: each empty member uses the window kit's procedure.
  {
    constexpr std::string_view h = "src/server/ui_hooks.h";
    const server::ServerUiHooks& u = server::UiHooks();
    add(h, "server::UiHooks().showProgressStep", bool(u.showProgressStep), true);
    add(h, "server::UiHooks().setWaitWindowVisible", bool(u.setWaitWindowVisible), true);
    add(h, "server::UiHooks().setWaitWindowBanner", bool(u.setWaitWindowBanner), true);
    add(h, "server::UiHooks().enableWaitCancel", bool(u.enableWaitCancel), true);
    add(h, "server::UiHooks().waitWhileProcessingEvents", bool(u.waitWhileProcessingEvents), true);
    add(h, "server::UiHooks().setStatusBarProgress", bool(u.setStatusBarProgress), true);
    add(h, "server::UiHooks().showWarningMessage", bool(u.showWarningMessage), true);
    add(h, "server::UiHooks().showClickOkMessage", bool(u.showClickOkMessage), true);
    add(h, "server::UiHooks().showErrorWithDetail", bool(u.showErrorWithDetail), true);
    add(h, "server::UiHooks().askYesNo", bool(u.askYesNo), true);
    add(h, "server::UiHooks().askContactDetails", bool(u.askContactDetails), true);
    add(h, "server::UiHooks().openUrlWithFallback", bool(u.openUrlWithFallback), true);
  }
  {
    constexpr std::string_view h = "src/server/paragraph_saving.h";
    const server::ParagraphSavingHooks& p = server::SavingHooks();
    add(h, "server::SavingHooks().queueChangedParagraphs", bool(p.queueChangedParagraphs));
    add(h, "server::SavingHooks().textAsShown", bool(p.textAsShown));
    // Empty: the edit-conflict window (tests answer for it).
    add(h, "server::SavingHooks().askParagraphConflict", bool(p.askParagraphConflict), true);
  }
  {
    constexpr std::string_view h = "src/server/login.h";
    const server::LoginSteps& s = server::LoginStepsInForce();
    add(h, "server::LoginStepsInForce().schoolDetails", bool(s.schoolDetails));
    add(h, "server::LoginStepsInForce().users", bool(s.users));
    add(h, "server::LoginStepsInForce().requiredPackages", bool(s.requiredPackages));
    add(h, "server::LoginStepsInForce().forms", bool(s.forms));
    add(h, "server::LoginStepsInForce().profiles", bool(s.profiles));
    add(h, "server::LoginStepsInForce().students", bool(s.students));
    add(h, "server::LoginStepsInForce().subjects", bool(s.subjects));
    add(h, "server::LoginStepsInForce().reports", bool(s.reports));
    add(h, "server::LoginStepsInForce().documents", bool(s.documents));
    add(h, "server::LoginStepsInForce().images", bool(s.images));
    add(h, "server::LoginStepsInForce().updateGdprContacts", bool(s.updateGdprContacts));
  }
  {
    constexpr std::string_view h = "src/server/list_hooks.h";
    const server::ServerListHooks& l = server::ListHooks();
    add(h, "server::ListHooks().fillHeadDeputyCombos", bool(l.fillHeadDeputyCombos));
    add(h, "server::ListHooks().refreshFormCombos", bool(l.refreshFormCombos));
    add(h, "server::ListHooks().storeFavouritesText", bool(l.storeFavouritesText));
    add(h, "server::ListHooks().addUserWords", bool(l.addUserWords));
    add(h, "server::ListHooks().refreshGroupButtons", bool(l.refreshGroupButtons));
    add(h, "server::ListHooks().fillLayoutCombos", bool(l.fillLayoutCombos));
    add(h, "server::ListHooks().refreshSubjectCombos", bool(l.refreshSubjectCombos));
    add(h, "server::ListHooks().refreshWriterBoxTexts", bool(l.refreshWriterBoxTexts));
    add(h, "server::ListHooks().updateWizardMenuItem", bool(l.updateWizardMenuItem));
    add(h, "server::ListHooks().fillTeachersList", bool(l.fillTeachersList));
    add(h, "server::ListHooks().fillFormsListGadget", bool(l.fillFormsListGadget));
    add(h, "server::ListHooks().fillStudentsListGadget", bool(l.fillStudentsListGadget));
    add(h, "server::ListHooks().fillSubjectsListGadget", bool(l.fillSubjectsListGadget));
    add(h, "server::ListHooks().fillImagesList", bool(l.fillImagesList));
    add(h, "server::ListHooks().fillReportsListGadget", bool(l.fillReportsListGadget));
    add(h, "server::ListHooks().fillDocumentsList", bool(l.fillDocumentsList));
    add(h, "server::ListHooks().reloadStudentDocument", bool(l.reloadStudentDocument));
    add(h, "server::ListHooks().stripReviewMarkers", bool(l.stripReviewMarkers));
    add(h, "server::ListHooks().imageFromBase64", bool(l.imageFromBase64));
    add(h, "server::ListHooks().waitForImageReaders", bool(l.waitForImageReaders));
  }

  {
    constexpr std::string_view h = "src/core/selection_services.h";
    const core::SelectionServices& s = core::SelectionHooks;
    add(h, "core::SelectionHooks.fillReportsCombo", bool(s.fillReportsCombo));
    add(h, "core::SelectionHooks.formFilter", bool(s.formFilter));
    add(h, "core::SelectionHooks.userMayEditForm", bool(s.userMayEditForm));
    add(h, "core::SelectionHooks.loadStudentDocument", bool(s.loadStudentDocument));
    add(h, "core::SelectionHooks.setScrollBarMaximum", bool(s.setScrollBarMaximum));
    add(h, "core::SelectionHooks.drawStudentList", bool(s.drawStudentList));
    add(h, "core::SelectionHooks.studentManagerOpen", bool(s.studentManagerOpen));
    add(h, "core::SelectionHooks.drawStudentManagerList", bool(s.drawStudentManagerList));
    add(h, "core::SelectionHooks.buildAssessmentGrid", bool(s.buildAssessmentGrid));
    add(h, "core::SelectionHooks.expandLayoutSectionList", bool(s.expandLayoutSectionList));
  }
  {
    constexpr std::string_view h = "src/kit/modal_loop.h";
    const core::TutorialPlayerServices t = core::TutorialPlayerServicesInForce();
    add(h, "core::SetMainWindowTimerHandler", core::MainWindowTimerHandlerSet());
    add(h, "core::SetMainWindowSizeHandler", core::MainWindowSizeHandlerSet());
    add(h, "core::TutorialPlayerServices.showToolbarClue", bool(t.showToolbarClue));
    add(h, "core::TutorialPlayerServices.stopTutorial", bool(t.stopTutorial));
    add(h, "core::TutorialPlayerServices.playingChanged", bool(t.playingChanged));
  }
  add("src/kit/help_links.h", "core::SetUrlReachabilityProbe", core::UrlReachabilityProbeSet());
  // The system shell unless a test puts its own in; never empty.
  add("src/kit/help_links.h", "core::SetShellOpener", true, true);
  {
    constexpr std::string_view h = "src/core/system_info.h";
    const core::DisplayInfoSource d = core::DisplayInfoSourceInForce();
    add(h, "core::DisplayInfoSource.screens", bool(d.screens));
    add(h, "core::DisplayInfoSource.verticalDpi", bool(d.verticalDpi));
  }
  add("src/core/file_util.h", "core::SetFileFailureHandler", core::FileFailureHandlerSet());
  add("src/files/offline_cache.h", "core::ShowStatusBarProgress", bool(core::ShowStatusBarProgress));
  add("src/core/data_folder_writes.h", "core::FinishDataFolderWrites", bool(core::FinishDataFolderWrites));

  {
    constexpr std::string_view h = "src/app/startup.h";
    add(h, "mainwindow::StartupHooks::runMainWindow", bool(StartupHooks::runMainWindow));
    add(h, "mainwindow::StartupHooks::composeSupportMessage", bool(StartupHooks::composeSupportMessage));
    add(h, "mainwindow::StartupHooks::openGdprExportWindow", bool(StartupHooks::openGdprExportWindow));
  }
  {
    // Made fresh by RunSelfUpdate's and OfferProgramCopy's callers from the
    // system's services; tests give their own.
    const SelfUpdateServices update = DefaultSelfUpdateServices();
    constexpr std::string_view u = "src/app/self_update.h";
    add(u, "mainwindow::SelfUpdateServices.wait", bool(update.wait), true);
    add(u, "mainwindow::SelfUpdateServices.askFolder", bool(update.askFolder), true);
    add(u, "mainwindow::SelfUpdateServices.startProgram", bool(update.startProgram), true);
    const CopyOfferServices copy = DefaultCopyOfferServices();
    constexpr std::string_view c = "src/app/copy_offer.h";
    add(c, "mainwindow::CopyOfferServices.chooseCopy", bool(copy.chooseCopy), true);
    add(c, "mainwindow::CopyOfferServices.desktopFolder", bool(copy.desktopFolder), true);
    add(c, "mainwindow::CopyOfferServices.removableRoots", bool(copy.removableRoots), true);
    add(c, "mainwindow::CopyOfferServices.askFolder", bool(copy.askFolder), true);
    add(c, "mainwindow::CopyOfferServices.startProgram", bool(copy.startProgram), true);
  }
  // Empty: the folder's device against its parent's (tests give their own).
  add("src/app/data_folder_choice.h", "mainwindow::FolderSystem.isMountPoint", false, true);
  {
    constexpr std::string_view h = "src/app/runtime_error_handler.h";
    // The start-up installs the handler with the default question window and
    // restart; tests give their own.
    add(h, "mainwindow::RuntimeErrorServices.ask", false, true);
    add(h, "mainwindow::RuntimeErrorServices.restart", false, true);
    add(h, "mainwindow::RuntimeErrorServices.saveUnsentWork", UnsentWorkSaverSet());
  }
  {
    constexpr std::string_view h = "src/mainwindow/menus.h";
    add(h, "mainwindow::Look.terminology", bool(Look.terminology));
    add(h, "mainwindow::Look.smallIcon", bool(Look.smallIcon));
    add(h, "mainwindow::Look.iconImage", bool(Look.iconImage));
  }
  {
    constexpr std::string_view h = "src/mainwindow/main_window.h";
    const MainWindowServices& w = MainWindowHooks();
    add(h, "mainwindow::MainWindowHooks().imageButton", bool(w.imageButton));
    add(h, "mainwindow::MainWindowHooks().prepareStudentPanel", bool(w.prepareStudentPanel));
    add(h, "mainwindow::MainWindowHooks().layoutStatementPanels", bool(w.layoutStatementPanels));
    add(h, "mainwindow::MainWindowHooks().studentListScrolled", bool(w.studentListScrolled));
    add(h, "mainwindow::MainWindowHooks().statementListScrolled", bool(w.statementListScrolled));
  }
  {
    constexpr std::string_view h = "src/mainwindow/main_loop.h";
    const LoopServices& s = Services();
    add("src/kit/loop_handlers.h", "mainwindow::SetDefaultGadgetHandler", DefaultGadgetHandlerSet());
    add(h, "mainwindow::Services().queueChangedParagraphs", bool(s.queueChangedParagraphs));
    add(h, "mainwindow::Services().saveParagraphsToServer", bool(s.saveParagraphsToServer));
    add(h, "mainwindow::Services().layoutReportEditor", bool(s.layoutReportEditor));
    add(h, "mainwindow::Services().leaveGroupWritingMode", bool(s.leaveGroupWritingMode));
    add(h, "mainwindow::Services().writeUndoJournal", bool(s.writeUndoJournal));
    add(h, "mainwindow::Services().writeRedoJournal", bool(s.writeRedoJournal));
    add(h, "mainwindow::Services().fillEmailRecipientsList", bool(s.fillEmailRecipientsList));
    add(h, "mainwindow::Services().openStudentEditWindow", bool(s.openStudentEditWindow));
    add(h, "mainwindow::Services().openQuickstartWizard", bool(s.openQuickstartWizard));
    add(h, "mainwindow::Services().restoreBackupCopy", bool(s.restoreBackupCopy));
    add(h, "mainwindow::Services().writerBoxes", bool(s.writerBoxes));
    add(h, "mainwindow::Services().drawWriterBoxesStep", bool(s.drawWriterBoxesStep));
    add(h, "mainwindow::Services().editorScrollRequest", bool(s.editorScrollRequest));
    add(h, "mainwindow::Services().fitCustomSurfaceCanvas", bool(s.fitCustomSurfaceCanvas));
    add(h, "mainwindow::Services().showToolbarClue", bool(s.showToolbarClue));
    add(h, "mainwindow::Services().clearReportBoxDrawnFlags", bool(s.clearReportBoxDrawnFlags));
    add(h, "mainwindow::Services().clearAllDrawnFlags", bool(s.clearAllDrawnFlags));
    add(h, "mainwindow::Services().redrawGridLayoutPreview", bool(s.redrawGridLayoutPreview));
    add(h, "mainwindow::Services().dictionaryReady", bool(s.dictionaryReady));
    add(h, "mainwindow::Services().addUserWords", bool(s.addUserWords));
    add(h, "mainwindow::Services().drawStudentManagerList", bool(s.drawStudentManagerList));
    add(h, "mainwindow::Services().drawAssessmentGrid", bool(s.drawAssessmentGrid));
    add(h, "mainwindow::Services().rebuildStatementBankList", bool(s.rebuildStatementBankList));
    add(h, "mainwindow::Services().selectSubjectInPickLists", bool(s.selectSubjectInPickLists));
    add(h, "mainwindow::Services().showStatementsForSubject", bool(s.showStatementsForSubject));
    add(h, "mainwindow::Services().cancelPrinting", bool(s.cancelPrinting));
    add(h, "mainwindow::Services().handleDrop", bool(s.handleDrop));
    add(h, "mainwindow::Services().fieldHints", bool(s.fieldHints));
  }
  {
    constexpr std::string_view h = "src/admin/school_windows_events.h";
    const admin::SchoolWindowServices& s = admin::SchoolWindowHooks();
    add(h, "admin::SchoolWindowHooks().reloadReportPeriod", bool(s.reloadReportPeriod));
    add(h, "admin::SchoolWindowHooks().showAssessmentButton", bool(s.showAssessmentButton));
    add(h, "admin::SchoolWindowHooks().buildStudentActionsMenu", bool(s.buildStudentActionsMenu));
    add(h, "admin::SchoolWindowHooks().openNewTeacherEditor", bool(s.openNewTeacherEditor));
    add(h, "admin::SchoolWindowHooks().openNewReportPeriodEditor", bool(s.openNewReportPeriodEditor));
    add(h, "admin::SchoolWindowHooks().openImagesWindowForLogo", bool(s.openImagesWindowForLogo));
  }
  {
    constexpr std::string_view h = "src/admin/quickstart_wizard.h";
    const admin::QuickstartWizardServices& s = admin::QuickstartWizardHooks();
    add(h, "admin::QuickstartWizardHooks().predefinedLayouts", bool(s.predefinedLayouts));
    add(h, "admin::QuickstartWizardHooks().refreshFormCombos", bool(s.refreshFormCombos));
    add(h, "admin::QuickstartWizardHooks().reloadReportPeriod", bool(s.reloadReportPeriod));
    add(h, "admin::QuickstartWizardHooks().takeOpenedByLoop", bool(s.takeOpenedByLoop));
    add(h, "admin::QuickstartWizardHooks().finished", bool(s.finished));
  }
  {
    constexpr std::string_view h = "src/admin/subjects_window.h";
    add(h, "admin::SubjectWindowHooks().selectSubjectInPickLists",
        bool(admin::SubjectWindowHooks().selectSubjectInPickLists));
  }
  {
    constexpr std::string_view h = "src/roster/documents_windows.h";
    add(h, "roster::DocumentsWindowHooks().attendanceWindowShown",
        bool(roster::DocumentsWindowHooks().attendanceWindowShown));
  }
  {
    constexpr std::string_view h = "src/admin/forms_windows_events.h";
    add(h, "admin::FormWindowHooks().fillNextFormCombo", bool(admin::FormWindowHooks().fillNextFormCombo));
  }
  {
    constexpr std::string_view h = "src/admin/teachers_window.h";
    const admin::TeacherWindowServices& t = admin::TeacherWindowHooks();
    add(h, "admin::TeacherWindowHooks().fillFormCombo", bool(t.fillFormCombo));
    add(h, "admin::TeacherWindowHooks().openNewFormEditor", bool(t.openNewFormEditor));
  }
  {
    constexpr std::string_view h = "src/roster/student_wizard.h";
    const roster::StudentWizardServices& w = roster::StudentWizardHooks();
    add(h, "roster::StudentWizardHooks().refillFormCombo", bool(w.refillFormCombo));
  }
  {
    constexpr std::string_view h = "src/roster/students_window.h";
    const roster::StudentWindowServices& r = roster::StudentWindowHooks();
    add(h, "roster::StudentWindowHooks().refreshFormCombos", bool(r.refreshFormCombos));
    add(h, "roster::StudentWindowHooks().openStudentWizard", bool(r.openStudentWizard));
  }
  {
    constexpr std::string_view h = "src/writing/editor_hooks.h";
    const writing::ReportEditorHooks& e = writing::EditorHooks();
    add(h, "writing::EditorHooks().waitForDrawingThreads", bool(e.waitForDrawingThreads));
    add(h, "writing::EditorHooks().fetchImageById", bool(e.fetchImageById));
    add(h, "writing::EditorHooks().loadPortraitFile", bool(e.loadPortraitFile));
    add(h, "writing::EditorHooks().fetchLayoutArtImages", bool(e.fetchLayoutArtImages));
    add(h, "writing::EditorHooks().layoutReportEditor", bool(e.layoutReportEditor));
    add(h, "writing::EditorHooks().scrollToSubject", bool(e.scrollToSubject));
    add(h, "writing::EditorHooks().drawStatementList", bool(e.drawStatementList));
    add(h, "writing::EditorHooks().followCaretSubject", bool(e.followCaretSubject));
    add(h, "writing::EditorHooks().measureEditedBox", bool(e.measureEditedBox));
    add(h, "writing::EditorHooks().scrollEditorTo", bool(e.scrollEditorTo));
    add(h, "writing::EditorHooks().pushUndoSnapshot", bool(e.pushUndoSnapshot));
    add(h, "writing::EditorHooks().fitWriterBoxHeight", bool(e.fitWriterBoxHeight));
  }
  {
    constexpr std::string_view h = "src/layouts/layout_lists.h";
    const layouts::LayoutListServices& l = layouts::LayoutListHooks();
    add(h, "layouts::LayoutListHooks().queueChangedParagraphs", bool(l.queueChangedParagraphs));
    add(h, "layouts::LayoutListHooks().rebuildStatementBankList", bool(l.rebuildStatementBankList));
    add(h, "layouts::LayoutListHooks().selectSubjectInPickLists", bool(l.selectSubjectInPickLists));
  }
  add("src/layouts/pagination.h", "layouts::LayoutEditorForOutput", bool(layouts::LayoutEditorForOutput));
  add("src/layouts/page_output.h", "layouts::PumpOutputEvents", bool(layouts::PumpOutputEvents));
  // Empty in the program: the tests hold a drawing thread there.
  add("src/layouts/writer_box_drawing.h", "layouts::DrawingThreadGate", bool(layouts::DrawingThreadGate), true);
  {
    constexpr std::string_view h = "src/writing/statement_banks.h";
    const writing::StatementPanelHooks& p = writing::PanelHooks();
    add(h, "writing::PanelHooks().layoutStatementPanel", bool(p.layoutStatementPanel));
    add(h, "writing::PanelHooks().rememberSearch", bool(p.rememberSearch));
  }
  // The font folders unless a test puts its own in; never empty.
  add("src/pdf/pdf_writer.h", "pdf::PdfSetSystemFontSource", true, true);
  return hooks;
}

}  // namespace mainwindow
