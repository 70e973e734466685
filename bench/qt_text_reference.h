#pragma once
// The reference of the text drawing benchmarks: plain words laid out with
// Qt's own QTextLayout, wrapped to a width (measured line by line), then
// drawn anti-aliased into a white image of their height.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace bench {

inline void DrawWithQtTextLayout(const std::string& text, const QFont& font, double width, int imageWidth,
                                 double left) {
  QTextLayout layout(QString::fromStdString(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  QImage image(imageWidth, static_cast<int>(std::ceil(y)) + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  layout.draw(&painter, QPointF(left, 0));
  painter.end();
  benchmark::DoNotOptimize(image.pixel(0, 0));
}

}  // namespace bench
