#include "app/startup.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "app/brand.h"
#include "app/disassembler_library.h"
#include "app/login_window.h"
#include "app/self_update.h"
#include "app/shutdown.h"
#include "app/startup_resources.h"
#include "app/wiring.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/student_array.h"
#include "files/connection_settings.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/startup_state.h"
#include "pdf/pdf_writer.h"
#include "platform/application.h"
#include "platform/colour.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "server/list_downloads.h"
#include "server/login.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "writing/spelling.h"

namespace fs = std::filesystem;

namespace mainwindow {

namespace {

// A system message box titled with the program's title (before any window).
void ShowSystemMessage(std::string_view title, std::string_view text) {
  plat::MessageRequester(title, text, plat::MessageFlag::kOk | plat::MessageFlag::kIconError);
}

// The user's folders as the system names them, unless something set them.
void FillUserFolders() {
  core::UserFolderSet& f = core::UserFolders;
  if (f.documents.empty()) f.documents = plat::UserFolder(plat::UserFolderKind::kDocuments);
  if (f.app_data.empty()) f.app_data = plat::UserFolder(plat::UserFolderKind::kAppData);
  if (f.home.empty()) f.home = plat::UserFolder(plat::UserFolderKind::kHome);
  if (f.temp.empty()) f.temp = plat::UserFolder(plat::UserFolderKind::kTemp);
}

// Steps 6 to 9: the data folder and the command line. False when the
// program must end.
bool ChooseDataFolder(const StartUpOptions& options) {
  if (!options.folders) FillUserFolders();
  const FolderSystem system = options.folders ? *options.folders : SystemFolderSystem();
  if (options.folders) core::UserFolders = options.folders->folders;

  // The command line is read first: a folder it names ("-path", "-documents",
  // "-temp") takes the place of the one the rules would choose, and the
  // rules then make and copy nothing outside it (they still name the
  // install kind).
  const CommandLineValues values = ReadCommandLine(options.parameters, system);
  const InstallPlace place = DetectInstallPlace(ProgramFilePath, system, !values.base);
  InstallKind = place.kind;
  fs::path base = place.base;
  if (values.base) base = *values.base;
  else if (InstallKind == InstallKinds::kOrdinary || InstallKind == InstallKinds::kCdrom)
    base = ChooseDataFolderBase(core::DataFolderName, system);
  if (values.accountCode) core::AccountCode = *values.accountCode;
  if (values.username) core::LoginUsername = *values.username;
  if (values.password) core::LoginPassword = *values.password;
  if (!values.errorTitle.empty())
    core::ShowErrorMessage(values.errorTitle + std::string(1, core::kMessageTitleSeparator) + values.errorParameter);

  const std::optional<fs::path> folder = CompleteDataFolder(base, core::DataFolderName);
  if (!folder) {
    ShowSystemMessage(core::ProgramTitle,
                      std::string(kCannotCreateCacheFolder) + (fs::absolute(base) / core::DataFolderName).string());
    return false;
  }
  std::error_code ec;
  fs::current_path(*folder, ec);
  core::SetServerDataFolder(*folder);
  // What writes cut short by an earlier run left behind (their old files stand).
  core::RemoveInterruptedWrites(*folder);
  return true;
}

// Step 15 and 16: the packed resources and the interface fonts. False when
// the program must end.
bool LoadResources(core::PackedResourceStore store) {
  plat::CreateImage(ids::kImageOnePixel, 1, 1, 24, plat::RGB(0, 0, 0));
  std::optional<ResourceFailure> failure = LoadTextResources(store);
  if (!failure) failure = LoadIconImages(store, core::SecondBrandActive == 1);
  if (!failure) StartDecodingLoginPictures();
  if (!failure) failure = LoadInterfaceFonts();
  if (!failure) return true;
  WaitForLoginPictures();
  if (failure->title.empty()) {
    core::ShowErrorMessage(failure->message);
  } else {
    ShowSystemMessage(failure->title, failure->message);
  }
  return false;
}

// The values of the current log-in from an earlier start (tests start the
// program more than once).
void ClearLogInValues() {
  core::AccountCode.clear();
  core::LoginUsername.clear();
  core::LoginPassword.clear();
  core::OfflineMode = 0;
  server::LoginAttemptCount = 0;
  server::LoginCompleted = 0;
}

}  // namespace

fs::path StartedProgramPath(const std::string& argument0) {
  std::error_code ec;
  if (argument0.find('/') != std::string::npos) return fs::absolute(argument0, ec).lexically_normal();
  if (const char* path = std::getenv("PATH")) {
    std::string_view folders(path);
    while (!folders.empty()) {
      const std::size_t colon = folders.find(':');
      const fs::path candidate = fs::path(std::string(folders.substr(0, colon))) / argument0;
      if (::access(candidate.c_str(), X_OK) == 0) return fs::absolute(candidate, ec).lexically_normal();
      folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
  }
  return fs::path(plat::ProgramFilePath()).parent_path() / argument0;
}

StartUpEnd StartUp(const StartUpOptions& options) {
  ResetStartUpState();
  // The system's fonts are listed while the data folder is chosen and the
  // resources are unpacked; the interface fonts wait for the list. The
  // accessibility bridge's wait for the session bus, which the first gadget
  // with text would have, is taken meanwhile.
  plat::PrepareFontList();
  plat::PrepareAccessibility();
  ClearLogInValues();
  InactivityDeadline = MillisecondClock() + kInactivityLimit;
  pdf::PdfInitWriter();

  // The title and the brand from the name the program was started under.
  ProgramFilePath = options.programPath;
  ProgramFolder = ProgramFilePath.parent_path();
  // Windows and texts name the brand; the data sub-folder keeps the file's
  // own name, under which the stored data has always been.
  core::DataFolderName = ProgramTitleFromPath(ProgramFilePath.string());
  const ProgramMode mode = ModeForTitle(core::DataFolderName);
  ApplyBrand(mode);
  SetProgramTitle(mode == ProgramMode::kSelfUpdate ? core::DataFolderName : ActiveBrandDetails().name);
  if (mode == ProgramMode::kSelfUpdate) {
    const SelfUpdateResult update =
        RunSelfUpdate(fs::path(plat::ProgramFilePath()), options.parameters, DefaultSelfUpdateServices());
    if (update.started) return StartUpEnd::kSelfUpdated;
    ShowSelfUpdateProblem(update.failure);
    return StartUpEnd::kEnded;
  }

  if (!ChooseDataFolder(options)) return StartUpEnd::kEnded;

  core::AssignSettingDefaults(plat::ProcessorCount());
  if (options.installErrorHandler) {
    std::vector<std::string> arguments{ProgramFilePath.string()};
    arguments.insert(arguments.end(), options.parameters.begin(), options.parameters.end());
    InstallRuntimeErrorHandler(plat::ProgramFilePath(), arguments);
  }
  if (!LoadResources(options.store ? *options.store : core::ProgramResourceStore())) return StartUpEnd::kEnded;
  core::ReadConnectionSettings();

  const LoginEnd end = RunTeacherLoginWindow();
  WaitForLoginPictures();
  // Started once the window was painted; also when it never was.
  StartDictionaryIndexing();
  LoadDisassemblerInBackground();
  if (end == LoginEnd::kEndProgram) return StartUpEnd::kEnded;
  if (core::ConnectionSettingsChanged != 0) core::WriteConnectionSettings();
  if (end == LoginEnd::kQuit || QuitRequested != 0) return StartUpEnd::kQuit;

  // The signed-in teacher's account.
  FreeTeacherLoginWindow();
  // The dictionary was unpacked while the log-in window was up: damaged, it
  // ends the program before anything is written, as a missing one does.
  if (!writing::DictionaryBlockSound()) {
    core::ShowErrorMessage(std::string(kCannotLoadDictionary));
    return StartUpEnd::kEnded;
  }
  if (!core::SetUpAccountFolders(core::AccountCode, core::LoginUsername)) {
    // Another copy of the program works in this teacher's folder: this one
    // ends before it reads or writes anything there.
    core::ShowWarningMessage("Already running" + std::string(1, core::kMessageTitleSeparator) + core::ProgramTitle +
                             " is already running for " + core::LoginUsername + " of the account " +
                             core::AccountCode + " on this computer.\r\rPlease carry on in the copy that is "
                             "open, or close it and start " + core::ProgramTitle + " again.");
    return StartUpEnd::kEnded;
  }
  core::ConvertColourSettings();
  core::LoadSettings();
  core::BuildStudentSortKeys();
  std::error_code ec;
  fs::current_path(core::AccountFolder, ec);
  return StartUpEnd::kSignedIn;
}

int ProgramMain(int argc, char** argv) {
  if (RuntimeErrorReportRequested()) return RunRuntimeErrorReport(argc, argv);
  // The packed texts and icons are unpacked while the toolkit starts, under
  // the brand of the name the program was started under (as StartUp finds it).
  const std::string_view startedAs = argc > 0 ? argv[0] : "veltrano";
  StartUnpackingResources(core::ProgramResourceStore(),
                          ModeForTitle(ProgramTitleFromPath(startedAs)) == ProgramMode::kSecondBrand);
  plat::Application app(argc, argv);

  StartUpOptions options;
  options.programPath = StartedProgramPath(std::string(startedAs));
  options.parameters = plat::ProgramArguments();
  WipePasswordArguments(argc, argv);
  const int exitCode = RunProgram(options);
  // A start that ended before the resources were loaded (a self-update) has
  // its unpacking still running: it ends before the program's statics do.
  DropUnpackedResources();
  return exitCode;
}

int RunProgram(const StartUpOptions& options) {
  WireProgram();
  const StartUpEnd end = StartUp(options);
  int exitCode = 0;
  if (end == StartUpEnd::kQuit) {
    // The log-in ended in a quit: an update accepted there (a forced one, or
    // one offered when the window was closed) is fetched now.
    HandOverToUpdate();
  } else if (end == StartUpEnd::kSignedIn) {
    if (StartupHooks::runMainWindow) {
      exitCode = StartupHooks::runMainWindow();
    } else {
      core::BuildRequesterWindow(-1);
      core::ShowClickOkMessage("Signed in" + std::string(1, core::kMessageTitleSeparator) +
                               server::LoginFullName + " (" + core::LoginUsername + ") is signed in to the account " +
                               core::AccountCode + ".");
    }
  }
  RemoveRuntimeErrorHandler();
  // The run is over: the teacher's folder is free for the next one.
  core::AccountFolderLock().Release();
  return exitCode;
}

}  // namespace mainwindow
