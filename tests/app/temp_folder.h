#pragma once
// The core tests' temporary folder and file helpers; a file written here gets
// its folder made first (the start-up tests write into data folders that the
// program has not made yet).
#include <filesystem>
#include <string_view>

#include "core/temp_folder.h"

namespace mainwindow_test {

using core_test::ReadBytes;
using core_test::TempFolder;

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  core_test::WriteBytes(path, bytes);
}

}  // namespace mainwindow_test
