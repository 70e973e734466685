#pragma once
// The start-up benchmark's reference: one empty Qt window of the log-in
// window's size, the process ending at its first paint. (A first paint fills
// the whole window in fresh shared memory, whose cost grows with its area.)
#include <QApplication>
#include <QWidget>
#include <unistd.h>

namespace bench {

// The log-in window's size (the start-up child checks it against the program's).
inline constexpr int kMinimalWindowWidth = 662;
inline constexpr int kMinimalWindowHeight = 574;

class FirstPaintWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { ::_exit(0); }
};

// `fill`, when given, puts gadgets into the window before it is shown.
inline int RunMinimalWindow(int argc, char** argv, void (*fill)(QWidget&) = nullptr) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(kMinimalWindowWidth, kMinimalWindowHeight);
  if (fill != nullptr) fill(window);
  window.show();
  app.exec();
  return 1;
}

}  // namespace bench
