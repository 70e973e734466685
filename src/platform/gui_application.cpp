/*
 * Creates Qt's application object on demand, settling the platform choice before its constructor
 * reads the environment.
 */
#include "platform/gui_application.h"

#include "platform/application.h"

#include <QGuiApplication>

#include <cstdlib>

namespace plat {

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  const bool has_display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && !has_display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static because QGuiApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "veltrano";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  // Must follow the constructor, which on Unix adopts the environment's locale.
  KeepNumbersLocaleFree();
}

}  // namespace plat
