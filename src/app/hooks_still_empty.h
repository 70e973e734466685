#pragma once
// The hooks that WireProgram leaves empty because the service behind them is
// not built yet, each with the work that fills it. The wiring test compares
// this list with the hooks that are empty after WireProgram: the work that
// builds a service assigns its hook in wiring.cpp and takes its line off
// here. The list only shrinks; it is empty when the program is complete.
// (Hooks that are empty on purpose, because their caller then uses its own
// default, are marked fallsBack in ProgramHooks and are not listed here.)

#include <string_view>

namespace mainwindow {

struct StillEmptyHook {
  std::string_view name;  // as ProgramHooks names it
  std::string_view work;  // the open work that fills it
};

inline constexpr std::string_view kSavingWork = "issue 20: editor commands, undo and redo, saving";
inline constexpr std::string_view kBanksWork = "issue 22: statement banks, favourites and the spellchecker";
inline constexpr std::string_view kGroupWork = "issue 23: AI rewriting and group writing";
// Work that no open issue names yet.
inline constexpr std::string_view kAdministrationWork =
    "administration windows: teachers, forms, students, subjects, report periods, documents, school details";
inline constexpr std::string_view kStudentManagerWork = "administration: the student manager and assessment grid";
inline constexpr std::string_view kWizardsWork = "administration: the quick-start wizard and the student windows";
inline constexpr std::string_view kTutorialWork = "administration: the tutorial player and the clue tour";
inline constexpr std::string_view kGdprWork = "administration: the GDPR data export and the support request";
inline constexpr std::string_view kFieldHintsWork = "main window: the field hints of the dialog windows";

inline constexpr StillEmptyHook kHooksStillEmpty[] = {
    // The server client's list hooks.
    {"server::ListHooks().fillHeadDeputyCombos", kAdministrationWork},
    {"server::ListHooks().fillTeachersList", kAdministrationWork},
    {"server::ListHooks().fillFormsListGadget", kAdministrationWork},
    {"server::ListHooks().fillStudentsListGadget", kAdministrationWork},
    {"server::ListHooks().fillSubjectsListGadget", kAdministrationWork},
    {"server::ListHooks().fillReportsListGadget", kAdministrationWork},
    {"server::ListHooks().fillDocumentsList", kAdministrationWork},
    // The core's selection services and the tutorial player.
    {"core::SelectionHooks.drawStudentManagerList", kStudentManagerWork},
    {"core::SelectionHooks.buildAssessmentGrid", kStudentManagerWork},
    {"core::TutorialPlayerServices.showToolbarClue", kTutorialWork},
    {"core::TutorialPlayerServices.stopTutorial", kTutorialWork},
    {"core::TutorialPlayerServices.playingChanged", kTutorialWork},
    // The start-up's administration services.
    {"mainwindow::StartupHooks::composeSupportMessage", kGdprWork},
    {"mainwindow::StartupHooks::openGdprExportWindow", kGdprWork},
    // The main window and its event loop.
    {"mainwindow::Services().openStudentEditWindow", kWizardsWork},
    {"mainwindow::Services().openQuickstartWizard", kWizardsWork},
    {"mainwindow::Services().showToolbarClue", kTutorialWork},
    {"mainwindow::Services().drawStudentManagerList", kStudentManagerWork},
    {"mainwindow::Services().drawAssessmentGrid", kStudentManagerWork},
    {"mainwindow::Services().fieldHints", kFieldHintsWork},
};

}  // namespace mainwindow
