#pragma once
// The reference of the text drawing benchmarks: plain words laid out with
// Qt's own QTextLayout, wrapped to a width (measured line by line), then
// drawn anti-aliased into a white image of their height. Styled runs give
// words in bold, italic or a colour, as the renderer's tags do.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace bench {

// Characters [start, start + length) of the text (ASCII) in a style of their own.
struct StyledRun {
  int start = 0;
  int length = 0;
  bool bold = false;
  bool italic = false;
  unsigned rgb = 0;
};

inline void DrawWithQtTextLayout(const std::string& text, const std::vector<StyledRun>& runs, const QFont& font,
                                 double width, int imageWidth, double left) {
  QTextLayout layout(QString::fromStdString(text), font);
  if (!runs.empty()) {
    QList<QTextLayout::FormatRange> formats;
    for (const StyledRun& run : runs) {
      QTextLayout::FormatRange range;
      range.start = run.start;
      range.length = run.length;
      if (run.bold) range.format.setFontWeight(QFont::Bold);
      if (run.italic) range.format.setFontItalic(true);
      if (run.rgb != 0) range.format.setForeground(QColor::fromRgb(run.rgb));
      formats.append(range);
    }
    layout.setFormats(formats);
  }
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

inline void DrawWithQtTextLayout(const std::string& text, const QFont& font, double width, int imageWidth,
                                 double left) {
  DrawWithQtTextLayout(text, {}, font, width, imageWidth, left);
}

}  // namespace bench
