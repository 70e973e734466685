#include "platform/application.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>

#include <malloc.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/beside_thread.h"
#include "platform/font.h"
#include "platform/font_store.h"
#include "platform/http_client.h"
#include "platform/menu.h"
#include "platform/ui_internal.h"
#include "platform/window.h"

namespace plat {

void KeepNumbersLocaleFree() {
  // Qt takes the user's locale for everything; numbers in files, requests and
  // report texts are always written and read with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Output runs make and free pictures of several megabytes on every work
  // thread, student after student. With the allocator's own limits, which
  // follow the largest block freed so far, such memory went back to the
  // system every few students and came back page by page (a page fault
  // each, and each return stops the other threads of the process while
  // their address tables are flushed): more of it the more threads drew.
  // The limits are fixed instead: blocks up to 32 MB (a page's picture at
  // the default quality is about 6 MB) come from the allocator's heaps, and
  // a heap gives back only what exceeds 32 MB free at its top.
  (void)::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  (void)::mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

namespace {
// A value of a bus address: every byte but the plain ones as %XX.
std::string BusAddressValue(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}
}  // namespace

void KeepSessionBusFromLaunching() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (given != nullptr && *given != '\0') return;
  // No transport of this name: the library fails at once, starting nothing.
  std::string address = "disabled:";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) address = "unix:path=" + BusAddressValue(socket);
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

namespace {
std::unique_ptr<QApplication>& TheApplication() {
  static std::unique_ptr<QApplication> app;
  return app;
}
}  // namespace

Application::Application(int& argc, char** argv) {
  if (QCoreApplication::instance() == nullptr) {
    KeepSessionBusFromLaunching();
    KeepFreedMemoryForReuse();
    StartFontConfiguration();
    TheApplication() = std::make_unique<QApplication>(argc, argv);
    detail::SetToolkitRunning(true);
    // The program decides when to quit; closing windows never ends it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    KeepNumbersLocaleFree();
  }
}

Application::~Application() {
  if (!TheApplication()) return;
  detail::WaitForFontList();
  // The work threads' glyph caches hold the toolkit's fonts.
  EndWorkThreads();
  EndHttpClient();
  detail::SetToolkitRunning(false);
  // Windows and menus go before the toolkit that owns their widgets.
  for (int window : WindowNumbers()) FreeWindow(window);
  std::vector<int> menus;
  for (auto& [number, menu] : detail::Ui().menus) menus.push_back(number);
  for (int menu : menus) FreeMenu(menu);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TheApplication().reset();
}

bool ApplicationStarted() { return QCoreApplication::instance() != nullptr; }

void PrepareAccessibility() {
  if (QCoreApplication::instance() != nullptr) (void)QAccessible::isActive();
}

bool HeadlessDisplay() {
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

}  // namespace plat
