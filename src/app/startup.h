#pragma once
// The start-up: from the program's first instruction to a signed-in teacher.
//
// First half: the brand from the executable's name (or the self-update
// mode), the data folder and the command line, the defaults, the run-time
// error handler, the packed resources and the interface fonts, the
// connection settings. Then the log-in window with its own loop. Second half,
// after a successful log-in: the connection settings written back when they
// changed, the log-in window freed, the teacher's account folders and
// settings.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_folder_choice.h"
#include "app/runtime_error_handler.h"
#include "core/resource_store.h"

namespace mainwindow {

// What the start-up reads of its surroundings; tests give their own.
struct StartUpOptions {
  // The program as started: the full path of the name it was started under,
  // and its parameters after the name.
  std::filesystem::path programPath;
  std::vector<std::string> parameters;
  // The user's folders and drives; default: the system's.
  std::optional<FolderSystem> folders;
  // The packed resources; default: the store linked into the program.
  std::optional<core::PackedResourceStore> store;
  // The run-time error handler (tests leave it out).
  bool installErrorHandler = true;
};

// How the start-up ended.
enum class StartUpEnd {
  kSignedIn,     // a teacher signed in; the account's folders and settings are set up
  kQuit,         // the log-in window was closed (or a newer forced version takes over)
  kEnded,        // the program ends now without saving (a fatal start-up failure, the
                 // fifth failed log-in, or a copy of the program was started)
  kSelfUpdated,  // the self-update mode started the updated program
};

StartUpEnd StartUp(const StartUpOptions& options);

// What the program does once a teacher has signed in.
struct StartupHooks {
  // Builds and runs the main window; its result is the program's exit code.
  // Unset: a message says who signed in, and the program ends.
  static inline std::function<int()> runMainWindow;
  // The administration's services that the log-in and copy-program windows
  // call: a help request to support (account code, login name; flag 1 as a
  // messaging link, 0 as an e-mail), and the GDPR data export window (login
  // name, password, mode, owner window). Unset: the buttons do nothing.
  static inline std::function<void(std::string_view account, std::string_view login, int flag)>
      composeSupportMessage;
  static inline std::function<void(std::string_view login, std::string_view password, int mode, int owner)>
      openGdprExportWindow;
};

// The program: its one call from main().
int ProgramMain(int argc, char** argv);

// The program once its application object exists: the composition
// (WireProgram), the start-up, then the main window when a teacher signed
// in, or the hand-over to an update accepted at a log-in that ended in a
// quit. The tests that start the program call it with their own options.
int RunProgram(const StartUpOptions& options);

// The full path of the name the program was started under (argv[0]), found
// through PATH when it names no folder; a link keeps its own name.
std::filesystem::path StartedProgramPath(const std::string& argument0);

}  // namespace mainwindow
