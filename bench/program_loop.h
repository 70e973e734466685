#pragma once
// The program as the benchmarks that click through it run it: pointed at a
// local report server with a new teacher's defaults on this computer, signed
// in with quiet log-in windows (quiet_sign_in.h), its main window built as
// the start-up builds it (WireProgram), and its main loop run pass by pass.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/run_main_window.h"
#include "app/wiring.h"
#include "core/builtin_secrets.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "files/connection_settings.h"
#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/system.h"
#include "quiet_sign_in.h"
#include "server/server_globals.h"
#include "support/report_server.h"

namespace bench {

// Signs `login` in to `account` of the running server and builds the main
// window, the program's files under `data`; "" when done, else why not.
inline std::string StartSignedIn(const reportserver::ReportServer& server, const std::filesystem::path& data,
                                 const std::string& account, const std::string& login, const std::string& password) {
  core::SetServerDataFolder(data);
  core::Connection = core::ConnectionSettingsValues{};
  core::Connection.ProxyEnabled = 0;
  core::Connection.ServerAddress = server.BaseUrl();
  core::Connection.CaFile = server.CaFile().string();
  core::ProxySettingsFile = data / "proxy.txt";
  // The defaults the start-up gives a new teacher on this computer.
  core::AssignSettingDefaults(plat::ProcessorCount());
  core::SettingsFilePath = data / "personal.txt";
  core::ProgramTitle = "Veltrano";
  core::ProgramVersion = "2025.0300";
  core::MainBrandActive = 1;
  core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  server::ServerChoice.store(0);
  // The log-in with quiet windows, as the tests sign in.
  if (!SignInQuietly(account, login, password,
                     [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })) {
    return "the log-in failed: " + server::LastServerError;
  }
  // The main window as the program builds it, with the program's services.
  UseAccountQuietly(account, login, data / "statements");
  std::filesystem::create_directories(core::StatementsFolder);
  mainwindow::ClearLoopHandlers();
  mainwindow::WireProgram();
  mainwindow::QuitRequested = 0;
  if (!mainwindow::BuildMainWindowForUser() || !mainwindow::FinishMainWindowStartUp()) {
    return "the main window could not be built";
  }
  return "";
}

// The program's main loop (mainwindow::MainEventLoop's pass) until `done`
// or the time limit; false at the limit.
template <class Done>
bool RunLoopUntil(Done done, int limitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (!done()) {
    if (Clock::now() - start > std::chrono::milliseconds(limitMs)) return false;
    const plat::Event event = plat::TakeEvent();
    if (!event) {
      mainwindow::DoIdleWork();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      mainwindow::DispatchEvent(event);
    }
  }
  return true;
}

// The load average of the last minute, as /proc/loadavg gives it.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  in >> first;
  return first;
}

}  // namespace bench
