// Drawing a student's report in the report editor: a cached report of three
// pages and fourteen subjects (a front page of art, a title, a report text
// of about 110 words and a grade grid per subject) is opened as the program
// opens it, then every box is drawn again by the editor's drawing steps,
// with one drawing thread and with four. Each step takes at most
// RenderThreadCount boxes and waits for them, and the main window's drawing
// timer runs a step every 16 ms: "ms_per_step" is what one step takes.
// For comparison the same words are laid out and drawn with Qt's own
// QTextLayout into images of the same sizes on one thread; "ratio" is the
// report's time over that reference's, measured in the same run.
//
// Typing into a report box: 200 characters typed into the middle of a
// 600-word report text, each key as the editor handles it: the typed word
// converted when a word break is typed, the character inserted at the
// caret, the box measured with its word areas recorded (and the editor
// laid out again when the box grew a line), then the drawing step that
// draws the box again (only the lines the key changed:
// "part_drawn_per_key"). "ms_per_key"
// stands beside the 16 ms of the drawing timer's step ("frame_ms"); the
// reference lays out and draws the same plain text with QTextLayout once
// per key, in the same iterations ("ratio") and as a benchmark of its own
// (the RATIO line, the median of interleaved rounds).
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "core/date_text.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/server_value.h"
#include "layouts/fonts.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/application.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/window.h"
#include "qt_text_reference.h"
#include "ratio.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

constexpr int kSubjects = 14;
constexpr int kStudent = 7;
constexpr int kReport = 2;

const char* const kWords[] = {"has", "worked", "hard", "this", "term", "and", "reading", "improved", "writes",
                              "with", "growing", "confidence", "in", "lessons", "the", "a", "homework", "always",
                              "careful", "shows", "real", "progress", "should", "aim", "to", "check", "answers"};

std::string Paragraph(std::mt19937& random, std::string* plain) {
  std::string text = "[forename]";
  *plain = "Sam";
  for (int w = 0; w < 110; ++w) {
    const std::string word = kWords[random() % std::size(kWords)];
    const bool bold = random() % 30 == 0;
    text += " " + (bold ? "[b]" + word + "[/b]" : word);
    *plain += " " + word;
  }
  text += ". [He/She] should be proud.";
  *plain += ". He should be proud.";
  return text;
}

// The school's lists with one student whose report is cached.
void MakeSchool(std::vector<std::string>& plainTexts) {
  core::SchoolDetails = core::SchoolDetailsRecord{};
  core::SchoolDetails.report = kReport;
  core::CurrentReportId = kReport;
  core::OfflineMode.store(1);
  std::string sections =
      "1F," + core::EncodeServerValue("frame c,1250,1800,2300,3\r\ntext c,700,c,title:[school]\r\n"
                                      "text c,900,c,large:[forename] [surname]\r\nbox c,1500,800,500,$e0,$f0,$ff,$ff,4") +
      ",2500,1";
  const std::string gridSpec = core::EncodeServerValue("1,3,2,10,10");
  const std::string gridCells = core::EncodeServerValue("Effort\tProgress\tAttainment\r=Good/Fair\t=!8/!9\t^8f8Secure");
  std::mt19937 random(2026);
  for (int s = 1; s <= kSubjects; ++s) {
    core::SubjectRecord subject;
    subject.id = s;
    subject.name = "Subject " + std::to_string(s);
    core::SubjectList.Add(subject);
    sections += ":S," + std::to_string(s) + ",,,,0,0,0,0:G," + std::to_string(s) + "," + gridCells + ",0," + gridSpec;
    if (s == kSubjects / 2) sections += ":B";
    core::ParagraphRecord p;
    p.report_id = kReport;
    p.student_id = kStudent;
    p.subject_id = s;
    std::string plain;
    p.body = Paragraph(random, &plain);
    p.cached = 1;
    plainTexts.push_back(plain);
    core::ParagraphMap[std::to_string(100 + s)] = p;
  }
  core::LayoutRecord layout;
  layout.id = 9;
  layout.sectionlist = sections;
  core::LayoutList.Add(layout);
  core::FormRecord form;
  form.id = 1;
  form.name = "7A";
  form.profile_id = 9;
  core::FormList.Add(form);
  core::StudentRecord student;
  student.id = kStudent;
  student.forename = student.knownas = "Sam";
  student.surname = "Jones";
  student.form_id = 1;
  core::StudentList.Add(student);
  core::StudentArray[0] = student;
  core::StudentArrayCount = 1;
  core::CurrentStudentId = kStudent;
  core::DocumentRecord document;
  document.id = 70;
  document.form_id = 1;
  document.downloadStamp = core::NowDateValue();
  core::DocumentMap[core::DocumentKey(kReport, kStudent)] = document;
}

struct Report {
  std::vector<std::string> plainTexts;
};

const Report& OpenReport() {
  static const Report report = [] {
    Report r;
    // The editor's canvases are widgets: a whole application object.
    static int argc = 1;
    static char name[] = "bench_editor_drawing";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process (widgets outlive the benchmarks).
    new plat::Application(argc, argv);
    if (!layouts::LoadInterfaceFonts() || !layouts::LoadSchoolFonts()) std::abort();
    MakeSchool(r.plainTexts);
    mainwindow::WireProgram();
    mainwindow::MainWindowSetup setup;
    setup.programTitle = setup.conditions.programTitle = "Veltrano";
    if (!mainwindow::BuildMainWindow(setup)) std::abort();
    plat::ResizeWindow(mainwindow::ids::kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1400, 900);
    mainwindow::HandleMainWindowSize();
    mainwindow::SetStartingSplitterPositions();
    if (writing::LoadStudentDocument("", "", 1) != kStudent) std::abort();
    return r;
  }();
  return report;
}

bool AllDrawn() {
  return std::all_of(writing::WriterBoxList.begin(), writing::WriterBoxList.end(),
                     [](const writing::WriterBox& box) { return box.drawn != 0; });
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The reference: the report's words through QTextLayout into images of the
// report texts' canvases, on one thread.
double DrawWithQt(const Report& report) {
  const Clock::time_point start = Clock::now();
  const writing::WriterBox* first = nullptr;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxReportText) first = &box;
  }
  const double scale = first != nullptr ? first->scale : 0.5;
  QFont font(QString::fromStdString(plat::FamilyForFace("Arial")));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(layouts::ScaledFontSize(layouts::kReportFontSlot, 0) * scale))));
  const double width = 1900 * scale;
  for (const std::string& text : report.plainTexts) {
    bench::DrawWithQtTextLayout(text, font, width, static_cast<int>(std::lround(2100 * scale)), 100 * scale);
  }
  return Milliseconds(start);
}

void BM_EditorDrawsTheWholeReport(benchmark::State& state) {
  const Report& report = OpenReport();
  core::Settings.RenderThreadedEnabled = 1;
  core::Settings.RenderThreadCount = static_cast<std::int32_t>(state.range(0));
  double reportMs = 0;
  double referenceMs = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    writing::ClearAllDrawnFlags();
    const Clock::time_point start = Clock::now();
    while (!AllDrawn()) {
      layouts::DrawWriterBoxesThreaded();
      ++steps;
    }
    reportMs += Milliseconds(start);
    state.PauseTiming();
    referenceMs += DrawWithQt(report);
    state.ResumeTiming();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["boxes"] = static_cast<double>(writing::WriterBoxList.size());
  state.counters["steps"] = static_cast<double>(steps) / iterations;
  state.counters["ms_per_step"] = reportMs / static_cast<double>(steps);
  state.counters["qt_ms"] = referenceMs / iterations;
  state.counters["ratio"] = reportMs / referenceMs;
}
BENCHMARK(BM_EditorDrawsTheWholeReport)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Where the time of a whole report goes: each box drawn on the calling
// thread, the time summed by the kind of box.
void BM_EachBoxOnTheWindowThread(benchmark::State& state) {
  OpenReport();
  std::map<std::int32_t, double> byType;
  for (auto _ : state) {
    for (writing::WriterBox& box : writing::WriterBoxList) {
      const Clock::time_point start = Clock::now();
      layouts::DrawWriterBox(box, 1);
      byType[box.type] += Milliseconds(start);
    }
  }
  for (const auto& [type, ms] : byType) {
    state.counters["type" + std::to_string(type) + "_ms"] = ms / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_EachBoxOnTheWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A report text of 600 words, with a few style tags and placeholders, and
// the same words as plain text for the reference.
std::string LongReportText(std::string* plain) {
  std::mt19937 random(600);
  std::string text = "[forename]";
  *plain = "Sam";
  for (int w = 1; w < 600; ++w) {
    const std::string word = kWords[random() % std::size(kWords)];
    const unsigned kind = random() % 40;
    text += " " + (kind == 0 ? "[b]" + word + "[/b]" : kind == 1 ? std::string("[he/she]") : word);
    *plain += " " + (kind == 1 ? std::string("he") : word);
  }
  text += ".";
  *plain += ".";
  return text;
}

// 200 characters as a teacher types them, pronouns included.
const std::string& TypedText() {
  static const std::string typed = [] {
    std::string t;
    while (t.size() < 200) t += " he has made good progress and his reading is much better than before.";
    return t.substr(0, 200);
  }();
  return typed;
}

// The reference of the typing: the paragraph as plain text, laid out and
// drawn with QTextLayout once for every key typed into its middle.
void DrawTypedParagraphWithQt(const std::string& plain, const QFont& font, double scale) {
  std::string typedPlain = plain;
  for (const char c : TypedText()) {
    typedPlain.insert(typedPlain.size() / 2, 1, c);
    bench::DrawWithQtTextLayout(typedPlain, font, 1900 * scale, static_cast<int>(std::lround(2100 * scale)),
                                100 * scale);
  }
}

void BM_TypingIntoAReportBox(benchmark::State& state) {
  OpenReport();
  writing::WriterBox* box = nullptr;
  for (writing::WriterBox& b : writing::WriterBoxList) {
    b.active = 0;
    if (box == nullptr && b.type == writing::BoxReportText && b.canvas != 0) box = &b;
  }
  if (box == nullptr) std::abort();
  box->locked = 0;
  std::string plain;
  const std::string text = LongReportText(&plain);
  const auto middle = static_cast<std::int32_t>(text.find(' ', text.size() / 2));
  const double scale = box->scale;
  QFont font(QString::fromStdString(plat::FamilyForFace("Arial")));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(layouts::ScaledFontSize(layouts::kReportFontSlot, 0) * scale))));
  const auto reset = [&] {
    box->text = text;
    box->active = 1;
    box->caret = box->selection_start = box->selection_end = middle;
    writing::RefreshEditedBox(*box, 1);
    while (!AllDrawn()) layouts::DrawWriterBoxesThreaded();
  };
  // Where a key's time goes: the box measured with its word areas, the
  // editor laid out again, the drawing step that draws the box.
  writing::ReportEditorHooks& hooks = writing::EditorHooks();
  const auto measure = hooks.measureEditedBox;
  const auto layOut = hooks.layoutReportEditor;
  double measureMs = 0;
  double layoutMs = 0;
  double stepMs = 0;
  hooks.measureEditedBox = [&](writing::WriterBox& b) {
    const Clock::time_point start = Clock::now();
    measure(b);
    measureMs += Milliseconds(start);
  };
  hooks.layoutReportEditor = [&](int force) {
    const Clock::time_point start = Clock::now();
    layOut(force);
    layoutMs += Milliseconds(start);
  };
  double typingMs = 0;
  double referenceMs = 0;
  double measureTotalMs = 0;
  double layoutTotalMs = 0;
  double stepTotalMs = 0;
  std::int64_t keys = 0;
  std::uint64_t partDrawings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    const std::uint64_t partsBefore = layouts::PartBoxDrawings();
    measureMs = layoutMs = stepMs = 0;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    for (const char c : TypedText()) {
      if (c == ' ' || c == '.') writing::ConvertWordAtCursor();
      writing::InsertTextAtCaret(std::string(1, c), 0, 0, 1);
      // The drawing timer's next step draws what the key changed.
      const Clock::time_point step = Clock::now();
      while (!AllDrawn()) layouts::DrawWriterBoxesThreaded();
      stepMs += Milliseconds(step);
      ++keys;
    }
    typingMs += Milliseconds(start);
    state.PauseTiming();
    partDrawings += layouts::PartBoxDrawings() - partsBefore;
    measureTotalMs += measureMs;
    layoutTotalMs += layoutMs;
    stepTotalMs += stepMs;
    const Clock::time_point qtStart = Clock::now();
    DrawTypedParagraphWithQt(plain, font, scale);
    referenceMs += Milliseconds(qtStart);
    state.ResumeTiming();
  }
  if (box->text.size() < text.size() + TypedText().size() || box->text.find("[=he/she]") == std::string::npos) {
    state.SkipWithError("the typed text was not inserted and converted");
  }
  box->active = 0;
  hooks.measureEditedBox = measure;
  hooks.layoutReportEditor = layOut;
  const auto perKey = [keys](double ms) { return ms / static_cast<double>(keys); };
  state.counters["ms_per_key"] = perKey(typingMs);
  state.counters["measure_ms_per_key"] = perKey(measureTotalMs);
  state.counters["layout_ms_per_key"] = perKey(layoutTotalMs);
  state.counters["draw_step_ms_per_key"] = perKey(stepTotalMs);
  state.counters["edit_ms_per_key"] = perKey(typingMs - measureTotalMs - layoutTotalMs - stepTotalMs);
  state.counters["frame_ms"] = 16;
  state.counters["qt_ms_per_key"] = perKey(referenceMs);
  state.counters["ratio"] = typingMs / referenceMs;
  // Box drawings that painted only the lines a key changed, per key.
  state.counters["part_drawn_per_key"] = static_cast<double>(partDrawings) / static_cast<double>(keys);
}
BENCHMARK(BM_TypingIntoAReportBox)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The typing's reference as a benchmark of its own, for the RATIO line: the
// same 200 keys, each a layout and drawing of the paragraph with QTextLayout.
void BM_QtTextLayoutTypedParagraph(benchmark::State& state) {
  OpenReport();
  const writing::WriterBox* box = nullptr;
  for (const writing::WriterBox& b : writing::WriterBoxList) {
    if (box == nullptr && b.type == writing::BoxReportText && b.canvas != 0) box = &b;
  }
  if (box == nullptr) std::abort();
  std::string plain;
  LongReportText(&plain);
  QFont font(QString::fromStdString(plat::FamilyForFace("Arial")));
  font.setPixelSize(
      std::max(1, static_cast<int>(std::lround(layouts::ScaledFontSize(layouts::kReportFontSlot, 0) * box->scale))));
  for (auto _ : state) DrawTypedParagraphWithQt(plain, font, box->scale);
}
BENCHMARK(BM_QtTextLayoutTypedParagraph)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_QtTextLayoutSameWords(benchmark::State& state) {
  const Report& report = OpenReport();
  for (auto _ : state) DrawWithQt(report);
}
BENCHMARK(BM_QtTextLayoutSameWords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_TypingIntoAReportBox", "BM_QtTextLayoutTypedParagraph"}});
}
