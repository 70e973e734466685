#include "platform/application.h"

#include <QApplication>
#include <QGuiApplication>

#include <memory>

namespace plat {
namespace {
std::unique_ptr<QApplication>& TheApplication() {
  static std::unique_ptr<QApplication> app;
  return app;
}
}  // namespace

Application::Application(int& argc, char** argv) {
  if (QCoreApplication::instance() == nullptr) {
    TheApplication() = std::make_unique<QApplication>(argc, argv);
    // The program decides when to quit; closing windows never ends it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }
}

Application::~Application() { TheApplication().reset(); }

bool ApplicationStarted() { return QCoreApplication::instance() != nullptr; }

bool HeadlessDisplay() {
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

}  // namespace plat
