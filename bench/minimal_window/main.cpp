// The start-up benchmark's second reference: a program that links Qt's
// widgets and nothing else, opens one empty window and ends at its first
// paint. Beside the reference inside the benchmark (the same window from a
// copy of the benchmark, which loads every library the program loads) it
// shows what the program's own libraries cost before main. With
// "--text-window" the window holds the least a log-in window shows.
#include "minimal_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string_view>

namespace {

// The least a log-in window shows: a caption, a line edit and a button, each
// in the window's own font.
void AddLoginGadgets(QWidget& window) {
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
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--text-window")
    return bench::RunMinimalWindow(argc, argv, AddLoginGadgets);
  return bench::RunMinimalWindow(argc, argv);
}
