// mkicons: makes the program's icons and pictures from the icon mapping.
//
//   mkicons --mapping FILE --drawn DIR --oxygen DIR --tango DIR --out DIR
//           [--sheet FILE]
//
// Writes every entry of the mapping below --out (icons/*.png, images/*),
// removing any other file there, and, with --sheet, a contact sheet of them
// all (a palette PNG for the docs).
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "icon_mapping.h"
#include "icon_render.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mkicons --mapping FILE --drawn DIR --oxygen DIR --tango DIR --out DIR "
               "[--sheet FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    if (i + 1 >= argc || key.rfind("--", 0) != 0) return Usage();
    args[key.substr(2)] = argv[i + 1];
  }
  for (const char* required : {"mapping", "drawn", "oxygen", "tango", "out"}) {
    if (!args.count(required)) return Usage();
  }

  // Text for the contact sheet needs the font database of a GUI application;
  // no display is needed.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);

  QFile file(QString::fromStdString(args["mapping"]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mkicons: cannot read %s\n", args["mapping"].c_str());
    return 1;
  }
  const QByteArray text = file.readAll();
  const mkicons::MappingResult mapping =
      mkicons::ParseMapping(std::string_view(text.constData(), text.size()));
  if (!mapping.errors.empty()) {
    for (std::string_view e : mapping.errors) {
      // "line N: ..." is written "FILE:N: ..." as compilers write their errors.
      if (e.starts_with("line ")) e.remove_prefix(5);
      std::fprintf(stderr, "%s:%.*s\n", args["mapping"].c_str(), static_cast<int>(e.size()),
                   e.data());
    }
    return 1;
  }

  mkicons::IconRenderer renderer(mapping.entries,
                                 {args["oxygen"], args["tango"], args["drawn"]});
  const QString out = QString::fromStdString(args["out"]);
  for (const char* sub : {"icons", "images"}) {
    if (!QDir().mkpath(out + "/" + sub)) {
      std::fprintf(stderr, "mkicons: cannot make %s/%s\n", args["out"].c_str(), sub);
      return 1;
    }
  }
  std::vector<QImage> pictures;
  int failures = 0;
  for (const mkicons::IconEntry& entry : mapping.entries) {
    std::string error;
    QImage picture = renderer.Render(entry, error);
    if (picture.isNull()) {
      std::fprintf(stderr, "%s:%d: %s\n", args["mapping"].c_str(), entry.line, error.c_str());
      ++failures;
    } else if (!mkicons::WritePicture(picture,
                                      args["out"] + "/" + mkicons::OutputPath(entry))) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", mkicons::OutputPath(entry).c_str());
      ++failures;
    }
    pictures.push_back(picture);
  }
  if (failures) return 1;

  // The two folders are this tool's alone: a file the mapping no longer makes
  // (a renamed or removed entry) goes, so the packer does not store it.
  std::set<QString> made;
  for (const mkicons::IconEntry& entry : mapping.entries) {
    made.insert(QDir::cleanPath(out + "/" + QString::fromStdString(mkicons::OutputPath(entry))));
  }
  for (const char* sub : {"icons", "images"}) {
    QDir folder(out + "/" + sub);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
      const QString path = QDir::cleanPath(folder.filePath(name));
      if (!made.count(path)) QFile::remove(path);
    }
  }

  if (args.count("sheet")) {
    const QImage sheet = mkicons::ContactSheet(mapping.entries, pictures, 40)
                             .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (!sheet.save(QString::fromStdString(args["sheet"]), "png", 9)) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", args["sheet"].c_str());
      return 1;
    }
  }
  std::printf("mkicons: %zu pictures written\n", mapping.entries.size());
  return 0;
}
