#include "platform/application.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>

#include <clocale>
#include <memory>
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

namespace {
std::unique_ptr<QApplication>& TheApplication() {
  static std::unique_ptr<QApplication> app;
  return app;
}
}  // namespace

Application::Application(int& argc, char** argv) {
  if (QCoreApplication::instance() == nullptr) {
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
