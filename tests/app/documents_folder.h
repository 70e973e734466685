#pragma once
// A Documents folder of the test's own for the teacher: the XDG user
// folders' settings under `root` name `root`/home/Papers as her Documents
// folder while the object lives (XDG_CONFIG_HOME pointed there, then put
// back), so that a chooser's start can be told from the data folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace mainwindow_test {

class DocumentsFolder {
 public:
  explicit DocumentsFolder(const std::filesystem::path& root)
      : folder_(root / "home" / "Papers"), config_(root / "config") {
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(config_);
    std::ofstream(config_ / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << folder_.string() << "\"\n";
    if (const char* before = std::getenv("XDG_CONFIG_HOME")) kept_ = before;
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  ~DocumentsFolder() {
    if (kept_) ::setenv("XDG_CONFIG_HOME", kept_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  DocumentsFolder(const DocumentsFolder&) = delete;
  DocumentsFolder& operator=(const DocumentsFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path config_;
  std::optional<std::string> kept_;
};

}  // namespace mainwindow_test
