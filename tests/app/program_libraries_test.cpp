// The libraries the program loads as it starts: libcurl (with the TLS,
// proxy and Kerberos libraries it brings), Qt Print Support, Qt Svg,
// libcrypto and Capstone are not among them; the modules that need the first
// two bring them when first used, the others are opened by their sonames.
// The modules travel inside the program file, so the program copied alone
// into an empty folder has everything it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "support/command_output.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using reportserver::CommandOutput;

// The libraries the dynamic loader would load for `file`, as ldd lists them.
std::string LoadedLibraries(const fs::path& file) { return CommandOutput("ldd '" + file.string() + "'"); }

const fs::path kVeltranoProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";
const fs::path kModules = fs::path(VELTRANO_BINARY_DIR) / "lib/veltrano";

TEST(ProgramLibraries, LibrariesOpenedOnFirstUseAreNotLinked) {
  const std::string program = LoadedLibraries(kVeltranoProgram);
  ASSERT_NE(program.find("libQt6Widgets"), std::string::npos) << program;
  for (const char* library : {"libcurl", "libQt6Network", "libQt6PrintSupport", "libQt6Svg", "libproxy",
                              "libgssapi", "libcrypto.so", "libcapstone"}) {
    EXPECT_EQ(program.find(library), std::string::npos) << library;
  }
  const std::string http = LoadedLibraries(kModules / "libveltrano-http.so");
  EXPECT_NE(http.find("libcurl"), std::string::npos) << http;
  EXPECT_EQ(http.find("libQt6"), std::string::npos) << http;
  EXPECT_NE(LoadedLibraries(kModules / "libveltrano-print.so").find("libQt6PrintSupport"), std::string::npos);
}

TEST(ProgramLibraries, TheProgramCopiedAloneCarriesItsModules) {
  mainwindow_test::TempFolder folder;
  const fs::path copy = folder / "veltrano";
  ASSERT_TRUE(fs::copy_file(kVeltranoProgram, copy));
  // Nothing is looked for beside the program or where it was built.
  const std::string dynamic = CommandOutput("readelf -d '" + copy.string() + "'");
  ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("RUNPATH"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("RPATH"), std::string::npos) << dynamic;
  const std::string libraries = LoadedLibraries(copy);
  EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("veltrano"), std::string::npos) << libraries;
  // The modules' files are inside it, whole.
  const std::string program = mainwindow_test::ReadBytes(copy);
  for (const char* module : {"libveltrano-http.so", "libveltrano-print.so"}) {
    const std::string bytes = mainwindow_test::ReadBytes(kModules / module);
    ASSERT_GT(bytes.size(), 1000u) << module;
    const auto found = std::search(program.begin(), program.end(),
                                   std::boyer_moore_horspool_searcher(bytes.begin(), bytes.end()));
    EXPECT_NE(found, program.end()) << module;
  }
}

}  // namespace
