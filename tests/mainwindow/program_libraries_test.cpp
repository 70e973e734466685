// The libraries the program loads as it starts: Qt Network (with the proxy
// and Kerberos libraries it brings), Qt Print Support and Qt Svg are not
// among them; the modules that need the first two bring them when first used.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The libraries the dynamic loader would load for `file`, as ldd lists them.
std::string LoadedLibraries(const std::string& file) {
  std::string out;
  const std::string command = "ldd '" + file + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
  return out;
}

TEST(ProgramLibraries, NetworkPrintingAndSvgAreLoadedOnlyWhenFirstNeeded) {
  const std::string program = LoadedLibraries(std::string(VELTRANO_BINARY_DIR) + "/src/veltrano");
  ASSERT_NE(program.find("libQt6Widgets"), std::string::npos) << program;
  for (const char* library : {"libQt6Network", "libQt6PrintSupport", "libQt6Svg", "libproxy", "libgssapi"}) {
    EXPECT_EQ(program.find(library), std::string::npos) << library;
  }
  const std::string modules = std::string(VELTRANO_BINARY_DIR) + "/lib/veltrano/";
  EXPECT_NE(LoadedLibraries(modules + "libveltrano-http.so").find("libQt6Network"), std::string::npos);
  EXPECT_NE(LoadedLibraries(modules + "libveltrano-print.so").find("libQt6PrintSupport"), std::string::npos);
}

}  // namespace
