#pragma once
// The start-up benchmark's data folder and start-up options, shared by the
// benchmark and its child program (main.cpp beside this file).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"

namespace bench::startup {

namespace fs = std::filesystem;

// The child's switches: the log-in window, or the minimal Qt window.
constexpr const char* kChildSwitch = "--startup-child";
constexpr const char* kMinimalWindowSwitch = "--minimal-window-child";
// The data folder handed to that run.
constexpr const char* kFolderVariable = "VELTRANO_BENCH_STARTUP_FOLDER";

// A data folder of the benchmark's own, with connection settings that point
// at a closed loopback port (closing the log-in window asks for updates).
// Made by the benchmark before it starts a run; a started run (given the
// folder) finds it ready, as the program finds its data folder.
inline fs::path BenchFolder() {
  static const fs::path folder = [] {
    const char* given = std::getenv(kFolderVariable);
    const fs::path f = given != nullptr ? fs::path(given)
                                        : fs::temp_directory_path() /
                                              ("veltrano-bench-startup-" + std::to_string(::getpid()));
    std::error_code ec;
    if (given != nullptr && fs::exists(f / "data/veltrano/proxy.txt", ec)) return f;
    fs::create_directories(f / "data/veltrano");
    std::ofstream(f / "data/veltrano/proxy.txt", std::ios::binary)
        << "\xEF\xBB\xBF\r\nServerAddress = https://127.0.0.1:9\r\nMoveProgram = 0\r\n";
    return f;
  }();
  return folder;
}

inline mainwindow::StartUpOptions Options() {
  mainwindow::StartUpOptions options;
  options.programPath = BenchFolder() / "bin/veltrano";
  options.parameters = {"-path", (BenchFolder() / "data").string()};
  mainwindow::FolderSystem system;
  system.folders.documents = BenchFolder() / "home/Documents";
  system.folders.app_data = BenchFolder() / "home/share";
  system.folders.home = BenchFolder() / "home";
  system.folders.temp = BenchFolder() / "tmp";
  system.isMountPoint = [](const fs::path&) { return false; };
  options.folders = system;
  options.installErrorHandler = false;
  return options;
}

}  // namespace bench::startup
