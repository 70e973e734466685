#pragma once
// Renders the entries of the icon mapping with Qt (a build tool, so it uses
// Qt Gui and Qt Svg directly).
#include <QImage>

#include <map>
#include <string>
#include <vector>

#include "icon_mapping.h"

namespace mkicons {

struct SourceFolders {
  std::string oxygen;  // the Oxygen theme's "base" folder (NxN/<context>/<icon>.png)
  std::string tango;   // the Tango theme's "scalable" folder (<context>/<icon>.svg)
  std::string drawn;   // our own drawings
};

class IconRenderer {
 public:
  IconRenderer(const std::vector<IconEntry>& entries, SourceFolders folders);

  // The entry's picture at its size (ARGB32 premultiplied), made once and
  // kept; a null image with a message in error when a source is missing or
  // cannot be read.
  QImage Render(const IconEntry& entry, std::string& error);

 private:
  QImage RenderLayer(const Layer& layer, QSize size, std::string& error);
  QImage LoadOxygen(const std::string& reference, int side, std::string& error);
  QImage RenderSvg(const std::string& path, QSize size, std::string& error);
  QImage MakeMask(const Layer& layer, QSize size, std::string& error);

  std::map<std::string, const IconEntry*> numbered_;  // by name
  std::map<std::string, QImage> done_;                // by output path
  std::vector<std::string> rendering_;                // guards against loops
  SourceFolders folders_;
};

// Writes a picture as PNG, or as JPEG (quality 90, on white) for a ".jpg"
// name. False when the file cannot be written.
bool WritePicture(const QImage& image, const std::string& path);

// A contact sheet of every entry, in table order, each with its number
// (or "cv") and name under it; icons drawn at `cell` pixels.
QImage ContactSheet(const std::vector<IconEntry>& entries, const std::vector<QImage>& pictures,
                    int cell);

}  // namespace mkicons
