#pragma once
// The start-up benchmark's reference: one empty Qt window, the process
// ending at its first paint.
#include <QApplication>
#include <QWidget>
#include <unistd.h>

namespace bench {

class FirstPaintWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { ::_exit(0); }
};

// `fill`, when given, puts gadgets into the window before it is shown.
inline int RunMinimalWindow(int argc, char** argv, void (*fill)(QWidget&) = nullptr) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(400, 300);
  if (fill != nullptr) fill(window);
  window.show();
  app.exec();
  return 1;
}

}  // namespace bench
