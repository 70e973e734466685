// Laying out and drawing report paragraphs: 1000 paragraphs of about 120
// words, each measured and then drawn into a page-wide image at 300 dots per
// inch (2480 dots across), as the output of a school's reports does it;
// on one thread, on four drawing threads, and, for comparison, the same
// words as plain text through Qt's own QTextLayout.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/records.h"
#include "layouts/fonts.h"
#include "layouts/rich_text.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/gui_application.h"
#include "platform/image.h"
#include "qt_text_reference.h"
#include "ratio.h"
#include "writing/writer_box.h"

namespace {

constexpr int kParagraphs = 1000;
constexpr int kThreads = 4;
constexpr int kPageWidthDots = 2480;  // A4 at 300 dpi
constexpr double kScale = kPageWidthDots / 2100.0;
constexpr int kLeft = 100;
constexpr int kRight = 2000;

const char* const kWords[] = {
    "has",      "worked",   "hard",     "this",   "term",      "and",     "reading", "improved",
    "writes",   "with",     "growing",  "confidence", "in",    "lessons", "the",     "a",
    "homework", "always",   "careful",  "shows",  "real",      "progress", "science", "experiments",
    "number",   "fluent",   "should",   "aim",    "to",        "check",   "answers", "more",
    "group",    "ideas",    "valued",   "helpful", "friendly", "focused", "questions", "thoughtful"};

struct Paragraph {
  std::string tagged;  // with tags and placeholders, for the renderer
  std::string plain;   // the words the reader sees, for QTextLayout
  std::vector<bench::StyledRun> runs;  // bold, italic and coloured words of plain
};

// About 120 words with some bold and italic runs, colours and pronoun
// groups; the plain form has the student's name and pronouns filled in.
std::vector<Paragraph> MakeParagraphs() {
  std::mt19937 random(2026);
  std::vector<Paragraph> paragraphs(kParagraphs);
  for (Paragraph& p : paragraphs) {
    p.tagged = "[He/She]";
    p.plain = "Tom";
    for (int w = 1; w < 120; ++w) {
      std::string word = kWords[random() % std::size(kWords)];
      const unsigned kind = random() % 40;
      std::string tagged = word;
      if (kind == 0) {
        tagged = "[b]" + word + "[/b]";
      } else if (kind == 1) {
        tagged = "[i]" + word + "[/i]";
      } else if (kind == 2) {
        tagged = "[blue]" + word + "[/blue]";
      } else if (kind == 3) {
        tagged = "[he/she]";
        word = "he";
      } else if (kind == 4) {
        tagged = "[his/her]";
        word = "his";
      }
      const char* after = kind == 5 ? "." : (kind == 6 ? "," : "");
      p.tagged += " " + tagged + after;
      p.plain += " ";
      if (kind <= 2) {
        p.runs.push_back({static_cast<int>(p.plain.size()), static_cast<int>(word.size()), kind == 0, kind == 1,
                          kind == 2 ? 0x0000FF : 0});
      }
      p.plain += word + after;
    }
    p.tagged += ".";
    p.plain += ".";
  }
  return paragraphs;
}

const std::vector<Paragraph>& Paragraphs() {
  static const std::vector<Paragraph> paragraphs = MakeParagraphs();
  return paragraphs;
}

void Prepare() {
  static const bool ready = [] {
    plat::EnsureGuiApplication();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    core::CurrentStudentKnownAs = "Tom";
    core::CurrentStudentForename = "Tom";
    core::CurrentStudentGender = core::GenderBoy;
    return layouts::LoadInterfaceFonts() && layouts::LoadSchoolFonts();
  }();
  if (!ready) std::abort();
}

// Measures a paragraph, then draws it into an image of its height.
void RenderParagraph(const std::string& text, int measuringImage) {
  writing::WriterBox box;
  box.type = writing::BoxReportText;
  layouts::RichTextContext context;
  plat::StartDrawing(plat::ImageOutput(measuringImage));
  const int height = layouts::DrawRichText(box, 0, text, 0, kLeft, kRight, layouts::kReportFontSlot, 0, 0xFFFFFF, 1,
                                           0, 0, context);
  plat::StopDrawing();
  const int image = plat::CreateImage(plat::kNewImage, kPageWidthDots,
                                      static_cast<int>(std::lround(height * kScale)) + 1, 24, plat::kWhite);
  plat::StartDrawing(plat::ImageOutput(image));
  plat::ScaleCoordinates(kScale, kScale);
  layouts::DrawRichText(box, 1, text, 0, kLeft, kRight, layouts::kReportFontSlot, 0, 0xFFFFFF, 1, 0, 0, context);
  plat::StopDrawing();
  benchmark::DoNotOptimize(plat::ImagePixel(image, 200, 20));
  plat::FreeImage(image);
}

void RenderRange(std::size_t from, std::size_t to) {
  const int measuring = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
  for (std::size_t i = from; i < to; ++i) RenderParagraph(Paragraphs()[i].tagged, measuring);
  plat::FreeImage(measuring);
}

void BM_RenderTextOneThread(benchmark::State& state) {
  Prepare();
  for (auto _ : state) RenderRange(0, kParagraphs);
  state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_RenderTextOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_RenderTextFourThreads(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back(RenderRange, static_cast<std::size_t>(t) * kParagraphs / kThreads,
                           static_cast<std::size_t>(t + 1) * kParagraphs / kThreads);
    }
    for (std::thread& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_RenderTextFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The same words laid out and drawn with QTextLayout in the same face and
// size, with the same bold, italic and coloured runs: measured (line by
// line) and drawn into a page-wide image.
QFont ReferenceFont() {
  QFont font(QString::fromStdString(plat::FamilyForFace("Arial")));
  font.setPixelSize(static_cast<int>(std::lround(layouts::ScaledFontSize(layouts::kReportFontSlot, 0) * kScale)));
  return font;
}

void QtRange(const QFont& font, std::size_t from, std::size_t to) {
  const double width = (kRight - kLeft) * kScale;
  for (std::size_t i = from; i < to; ++i) {
    const Paragraph& p = Paragraphs()[i];
    bench::DrawWithQtTextLayout(p.plain, p.runs, font, width, kPageWidthDots, kLeft * kScale);
  }
}

void BM_QtTextLayoutOneThread(benchmark::State& state) {
  Prepare();
  const QFont font = ReferenceFont();
  for (auto _ : state) QtRange(font, 0, kParagraphs);
  state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_QtTextLayoutOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_QtTextLayoutFourThreads(benchmark::State& state) {
  Prepare();
  const QFont font = ReferenceFont();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back(QtRange, font, static_cast<std::size_t>(t) * kParagraphs / kThreads,
                           static_cast<std::size_t>(t + 1) * kParagraphs / kThreads);
    }
    for (std::thread& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_QtTextLayoutFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_RenderTextOneThread", "BM_QtTextLayoutOneThread"},
                               {"BM_RenderTextFourThreads", "BM_QtTextLayoutFourThreads"}});
}
