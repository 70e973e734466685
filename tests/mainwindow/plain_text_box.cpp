// A plain desktop text box, nothing more: the shipped program's tests type
// the same keys into it and into a report box, and take its text and
// selection as the desktop's own way of editing.
//
//   plain_text_box STATE X Y   shows the box with its top left corner at
//     (X, Y). Each time its text or selection changes it writes them to the
//     file STATE: the anchor and the caret (characters from 0) and how
//     many times F5 was pressed on the first line; on the second the screen point of each caret position from 0 to
//     the text's length ("x,y", the left edge of the caret, half way down);
//     the text after it. F5 changes nothing else: pressed after other keys
//     and clicks, its count tells that the box has taken them all.
//   plain_text_box --grab FILE   writes a picture of the whole screen to
//     FILE (PPM) and ends.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--grab") == 0) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 2;
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888).save(argv[2], "PPM") ? 0 : 1;
  }
  if (argc < 4) return 2;
  const QString path = QString::fromLocal8Bit(argv[1]);
  QPlainTextEdit box;
  box.setWindowTitle("Plain text box");
  box.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 600, 200);
  int synced = 0;
  const auto write = [&box, &path, &synced] {
    const QTextCursor cursor = box.textCursor();
    QByteArray points;
    QTextCursor at(box.document());
    for (int p = 0; p <= box.document()->characterCount() - 1; ++p) {
      at.setPosition(p);
      const QRect r = box.cursorRect(at);
      const QPoint g = box.viewport()->mapToGlobal(QPoint(r.left(), r.center().y()));
      points += QByteArray::number(g.x()) + "," + QByteArray::number(g.y()) + " ";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::number(cursor.anchor()) + " " + QByteArray::number(cursor.position()) + " " +
               QByteArray::number(synced) + "\n" + points +
               "\n" + box.toPlainText().toUtf8());
    file.commit();
  };
  QObject::connect(&box, &QPlainTextEdit::textChanged, write);
  QObject::connect(&box, &QPlainTextEdit::cursorPositionChanged, write);
  QObject::connect(&box, &QPlainTextEdit::selectionChanged, write);
  // Ctrl+Y is Redo, as on the teachers' desktops (where this desktop has
  // another key for it).
  QObject::connect(new QShortcut(QKeySequence("Ctrl+Y"), &box), &QShortcut::activated, &box, &QPlainTextEdit::redo);
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &box), &QShortcut::activated, [&synced, &write] {
    ++synced;
    write();
  });
  box.show();
  write();
  return application.exec();
}
