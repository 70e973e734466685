// The session bus the toolkit is given when the environment names none: the
// session's own at $XDG_RUNTIME_DIR/bus, or an address that starts nothing,
// never the bus library's launcher; an address given is kept.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/application.h"

// A namespace of its own: the unity build puts the tests side by side.
namespace session_bus_test {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) a variable for the test's length.
class Variable {
 public:
  Variable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~Variable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string BusAddress() {
  const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return value != nullptr ? value : "(unset)";
}

TEST(SessionBus, AnEnvironmentWithoutOneNeverLeavesTheLibraryToLaunchOne) {
  const fs::path folder = fs::temp_directory_path() / ("session-bus-" + std::to_string(::getpid()));
  const fs::path withBus = folder / "with bus";  // a space: escaped in the address
  const fs::path withoutBus = folder / "without";
  fs::create_directories(withBus);
  fs::create_directories(withoutBus);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket = (withBus / "bus").string();
  ASSERT_LT(socket.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  // A plain file named "bus" is no bus.
  fs::create_directories(folder / "file");
  std::FILE* file = std::fopen((folder / "file/bus").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  struct Case {
    const char* name;
    std::optional<std::string> given;
    std::optional<std::string> runtime;
    std::string expected;
  };
  std::string escaped = withBus.string();
  escaped.replace(escaped.find(' '), 1, "%20");
  const Case cases[] = {
      {"an address given is kept", "unix:path=/run/elsewhere", withBus.string(), "unix:path=/run/elsewhere"},
      {"unset, the session's bus there", std::nullopt, withBus.string(), "unix:path=" + escaped + "/bus"},
      {"empty, the session's bus there", "", withBus.string(), "unix:path=" + escaped + "/bus"},
      {"unset, no bus in the runtime folder", std::nullopt, withoutBus.string(), "disabled:"},
      {"unset, a file named bus", std::nullopt, (folder / "file").string(), "disabled:"},
      {"unset, no runtime folder", std::nullopt, std::nullopt, "disabled:"},
      {"empty, a runtime folder not absolute", "", "relative", "disabled:"},
  };
  for (const Case& c : cases) {
    const Variable bus("DBUS_SESSION_BUS_ADDRESS", c.given);
    const Variable runtime("XDG_RUNTIME_DIR", c.runtime);
    plat::KeepSessionBusFromLaunching();
    EXPECT_EQ(BusAddress(), c.expected) << c.name;
  }
  ::close(listening);
  fs::remove_all(folder);
}

}  // namespace session_bus_test
