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

// The open pieces of work that fill them.
inline constexpr std::string_view kStudentsWork = "students and imports";
inline constexpr std::string_view kStudentManagerWork = "attendance, assessment and the student manager";
inline constexpr std::string_view kGdprWork = "the GDPR data file and legacy past reports";
inline constexpr std::string_view kTutorialWork = "rich-text export and merge, tutorial and help links";

inline constexpr StillEmptyHook kHooksStillEmpty[] = {
    // The server client's list hooks.
    {"server::ListHooks().fillStudentsListGadget", kStudentsWork},
    {"server::ListHooks().fillDocumentsList", kStudentManagerWork},
    // The core's selection services and the tutorial player.
    {"core::SelectionHooks.drawStudentManagerList", kStudentManagerWork},
    {"core::SelectionHooks.buildAssessmentGrid", kStudentManagerWork},
    {"core::TutorialPlayerServices.showToolbarClue", kTutorialWork},
    {"core::TutorialPlayerServices.stopTutorial", kTutorialWork},
    {"core::TutorialPlayerServices.playingChanged", kTutorialWork},
    // The start-up's administration services.
    {"mainwindow::StartupHooks::composeSupportMessage", kTutorialWork},
    // The main window and its event loop.
    {"mainwindow::Services().openStudentEditWindow", kStudentsWork},
    {"mainwindow::Services().showToolbarClue", kTutorialWork},
    {"mainwindow::Services().drawStudentManagerList", kStudentManagerWork},
    {"mainwindow::Services().drawAssessmentGrid", kStudentManagerWork},
};

}  // namespace mainwindow
