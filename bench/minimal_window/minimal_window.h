#pragma once
// The start-up benchmark's reference: one empty Qt window, the process
// ending at its first paint.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <unistd.h>

namespace bench {

class FirstPaintWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { ::_exit(0); }
};

inline int RunMinimalWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(400, 300);
  window.show();
  app.exec();
  return 1;
}

// The least a log-in window shows: a caption, a line edit and a button, each
// in the window's own font; the process ends at the window's first paint.
inline int RunTextWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(400, 300);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(11);
  font.setBold(true);
  auto* label = new QLabel(QStringLiteral("Username:"), &window);
  label->setFont(font);
  label->setGeometry(4, 10, 90, 25);
  auto* edit = new QLineEdit(&window);
  edit->setFont(font);
  edit->setGeometry(98, 10, 200, 25);
  auto* button = new QPushButton(QStringLiteral("Login"), &window);
  button->setFont(font);
  button->setGeometry(302, 10, 90, 25);
  window.show();
  app.exec();
  return 1;
}

}  // namespace bench
