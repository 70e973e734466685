// Dragging an object across a custom surface of 40 objects in the custom
// surface editor: every mouse event of the drag is handled as the editor
// handles it (the art text read from the editor, a hit-test pass over it,
// the dragged line rewritten, the whole surface drawn again on the preview
// canvas). "ms_per_event" stands beside the 16 ms of a drawing step
// ("frame_ms"). For comparison the same 40 shapes and texts are drawn with
// QPainter into an image of the canvas's size once per event; "ratio" is the
// editor's time over that reference's, measured in the same run.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <string>

#include "layouts/custom_surface_art.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/fonts.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/surface_events.h"
#include "mainwindow/main_loop.h"
#include "platform/application.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// 40 objects: boxes, circles, frames and texts in a grid over the page.
std::string FortyObjects() {
  std::string art;
  for (int i = 0; i < 40; ++i) {
    const int x = 200 + (i % 8) * 230;
    const int y = 150 + (i / 8) * 450;
    switch (i % 4) {
      case 0: art += "box " + std::to_string(x) + "," + std::to_string(y) + ",200,150,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n"; break;
      case 1: art += "circle " + std::to_string(x) + "," + std::to_string(y) + ",90,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n"; break;
      case 2: art += "frame " + std::to_string(x) + "," + std::to_string(y) + ",200,150\n"; break;
      default: art += "text " + std::to_string(x) + "," + std::to_string(y) + ",c:Object " + std::to_string(i) + "\n"; break;
    }
  }
  return art;
}

void OpenEditor() {
  static const bool opened = [] {
    static int argc = 1;
    static char name[] = "bench_surface_drag";
    static char* argv[] = {name, nullptr};
    new plat::Application(argc, argv);  // kept: the window outlives the benchmarks
    if (!layouts::LoadInterfaceFonts() || !layouts::LoadSchoolFonts()) std::abort();
    layouts::EditedSectionList.clear();
    layouts::OpenCustomSurfaceEditWindow(-1, 30);
    if (!plat::IsWindow(layouts::kSurfaceWindow)) std::abort();
    plat::SetGadgetState(layouts::kSurfaceScale, 0);
    layouts::FitCustomSurfaceCanvas();
    return true;
  }();
  (void)opened;
}

void Mouse(plat::GadgetEventType type, int x, int y) {
  mainwindow::CurrentEventGadget = layouts::kSurfaceCanvas;
  mainwindow::CurrentEventType = static_cast<std::int32_t>(type);
  mainwindow::CurrentEvent.x = x;
  mainwindow::CurrentEvent.y = y;
  mainwindow::HandleSurfaceCanvas();
}

void BM_DragAcrossFortyObjects(benchmark::State& state) {
  OpenEditor();
  const std::string art = FortyObjects();
  const double zoom = layouts::CustomSurfaceZoom;
  const int width = plat::GadgetWidth(layouts::kSurfaceCanvas);
  const int height = plat::GadgetHeight(layouts::kSurfaceCanvas);
  QFont font("Arial");
  font.setPixelSize(std::max(1, static_cast<int>(40 * zoom)));
  constexpr int kMoves = 100;
  double editorMs = 0;
  double referenceMs = 0;
  std::int64_t events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::SetGadgetText(layouts::kSurfaceText, art);
    mainwindow::SurfaceSelectedObject = 0;
    mainwindow::SurfaceDragActive = false;
    state.ResumeTiming();
    // Down on the first box's centre, across the page, up.
    const int x0 = static_cast<int>(200 * zoom);
    const int y0 = static_cast<int>(150 * zoom);
    const Clock::time_point start = Clock::now();
    Mouse(plat::GadgetEventType::kLeftButtonDown, x0, y0);
    for (int i = 1; i <= kMoves; ++i) Mouse(plat::GadgetEventType::kMouseMove, x0 + i * width / (kMoves + 20), y0 + i * height / (kMoves + 20));
    Mouse(plat::GadgetEventType::kLeftButtonUp, x0 + width * kMoves / (kMoves + 20), y0);
    editorMs += Milliseconds(start);
    events += kMoves + 2;
    state.PauseTiming();
    const Clock::time_point qtStart = Clock::now();
    QImage image(width, height, QImage::Format_RGB32);
    for (int e = 0; e < kMoves + 2; ++e) {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.fillRect(image.rect(), Qt::white);
      painter.setFont(font);
      for (int i = 0; i < 40; ++i) {
        const double x = (200 + (i % 8) * 230 + (i == 0 ? e : 0)) * zoom;
        const double y = (150 + (i / 8) * 450) * zoom;
        switch (i % 4) {
          case 0: painter.setBrush(QColor(32, 64, 128, 64)); painter.setPen(QPen(QColor(16, 32, 160), 8 * zoom)); painter.drawRect(QRectF(x - 100 * zoom, y - 75 * zoom, 200 * zoom, 150 * zoom)); break;
          case 1: painter.setBrush(QColor(32, 64, 128, 64)); painter.setPen(QPen(QColor(16, 32, 160), 8 * zoom)); painter.drawEllipse(QPointF(x, y), 90 * zoom, 90 * zoom); break;
          case 2: painter.setBrush(Qt::NoBrush); painter.setPen(QPen(Qt::black, 3 * zoom)); painter.drawRect(QRectF(x - 100 * zoom, y - 75 * zoom, 200 * zoom, 150 * zoom)); break;
          default: painter.setPen(Qt::black); painter.drawText(QPointF(x, y), QString("Object %1").arg(i)); break;
        }
      }
    }
    referenceMs += Milliseconds(qtStart);
    state.ResumeTiming();
  }
  if (plat::GetGadgetText(layouts::kSurfaceText).rfind("Box ", 0) != 0) state.SkipWithError("the box was not dragged");
  state.counters["objects"] = 40;
  state.counters["ms_per_event"] = editorMs / static_cast<double>(events);
  state.counters["frame_ms"] = 16;
  state.counters["qt_ms_per_event"] = referenceMs / static_cast<double>(events);
  state.counters["ratio"] = editorMs / referenceMs;
}
BENCHMARK(BM_DragAcrossFortyObjects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
