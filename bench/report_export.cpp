// A year group's reports written out: 300 two-page reports exported to PDF
// (one file per student, and one combined file with a bookmark per student)
// with 1, 2 and all drawing threads, beside the same pages printed into a
// PDF file through the platform's printer in the same run (the reference).
// Counters: pages per second and the bytes written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/personal_settings.h"
#include "core/records.h"
#include "layouts/fonts.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/pdf_export.h"
#include "layouts/print_pages.h"
#include "layouts/writer_box_drawing.h"
#include "pdf/pdf_writer.h"
#include "platform/gui_application.h"
#include "platform/print.h"
#include "writing/writer_box.h"

namespace {

using namespace writing;

constexpr int kStudents = 300;

const char* const kWords[] = {"Tom", "has", "worked", "hard", "this", "term", "and", "his", "reading",
                              "has", "improved;", "he", "writes", "with", "growing", "confidence."};

std::string Paragraph(int words, int seed) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i == 0 ? "" : " ") + std::string(kWords[(i + seed) % 16]);
  return text;
}

WriterBox& Add(std::int32_t type, std::int32_t height, std::string text = {}) {
  WriterBox box;
  box.type = type;
  box.height = height;
  box.text = std::move(text);
  return WriterBoxList.Add(std::move(box));
}

// A report of a title and eight subjects that paginates to two pages.
void BuildReport(int student) {
  WriterBoxList.Clear();
  Add(BoxHeader, 200);
  Add(BoxTitle, 0, "End of Term Report - Summer");
  for (int subject = 0; subject < 8; ++subject) {
    Add(BoxSubjectStart, 23).border = 1;
    Add(BoxSubHeading, 0, "Subject " + std::to_string(subject + 1)).border = 1;
    Add(BoxReportText, 0, Paragraph(70, student + subject)).border = 1;
    Add(BoxSubjectEnd, 23).border = 1;
  }
  Add(BoxFooter, 200);
  Add(BoxPageGap, 80);
}

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("veltrano_bench_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

std::uintmax_t SizeOf(const std::filesystem::path& file) {
  std::error_code ignored;
  const auto size = std::filesystem::file_size(file, ignored);
  return ignored ? 0 : size;
}

// The pages of one student into the open PDF document; its page count.
int ExportStudent(int student, bool bookmark, int jpeg) {
  BuildReport(student);
  layouts::EditorDrawingMode = 0;
  layouts::PrintablePageWidth = PageWidth / 2;
  const layouts::PreparedPages prepared = layouts::BeginPageOutput();
  const std::string pages = layouts::ParsePageRanges(prepared.lastPage);
  layouts::ExportPagesToPdf(student + 1, pages, jpeg, bookmark ? "Student " + std::to_string(student + 1) : "", 0);
  layouts::ReleaseOutputImages();
  return static_cast<int>(layouts::PageListEntries(pages).size());
}

void Report(benchmark::State& state, std::int64_t pages, std::uintmax_t bytes) {
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = static_cast<double>(layouts::OutputDrawingThreads);
}

int Threads(const benchmark::State& state) {
  return state.range(0) > 0 ? static_cast<int>(state.range(0))
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// One PDF per student (JPEG pictures, the default quality's per-student kind).
void BM_ExportPerStudent(benchmark::State& state) {
  layouts::OutputDrawingThreads = Threads(state);
  std::int64_t pages = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int s = 0; s < kStudents; ++s) {
      pdf::PdfCreateEntry("", "", "");
      pages += ExportStudent(s, false, 1);
      const auto file = Folder() / ("student" + std::to_string(s) + ".pdf");
      pdf::PdfSaveEntry(file.string());
      bytes += SizeOf(file);
    }
  }
  Report(state, pages, bytes);
}

// One combined PDF with a bookmark per student (PNG pictures).
void BM_ExportCombined(benchmark::State& state) {
  layouts::OutputDrawingThreads = Threads(state);
  std::int64_t pages = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    pdf::PdfCreateEntry("", "", "");
    for (int s = 0; s < kStudents; ++s) pages += ExportStudent(s, true, 0);
    const auto file = Folder() / "combined.pdf";
    pdf::PdfSaveEntry(file.string());
    bytes = SizeOf(file);
  }
  Report(state, pages, bytes);
}

// The reference: the same pages printed into a PDF file through the
// platform's printer (Qt's PDF printer at 300 dots per inch).
void BM_PrintToPdfReference(benchmark::State& state) {
  layouts::OutputDrawingThreads = Threads(state);
  std::int64_t pages = 0;
  std::uintmax_t bytes = 0;
  const auto file = Folder() / "printed.pdf";
  for (auto _ : state) {
    plat::PrintSettings settings;
    settings.pdf_file = file.string();
    plat::UsePrinter(settings);
    plat::StartPrinting("Summer");
    for (int s = 0; s < kStudents; ++s) {
      if (s > 0) plat::NewPrinterPage();
      BuildReport(s);
      layouts::EditorDrawingMode = 0;
      layouts::PrintablePageWidth = plat::PrinterPageWidth();
      const layouts::PreparedPages prepared = layouts::BeginPageOutput();
      pages += layouts::PrintReportPages(layouts::ParsePageRanges(prepared.lastPage), 0).sides;
      layouts::ReleaseOutputImages();
    }
    plat::StopPrinting();
    bytes = SizeOf(file);
  }
  Report(state, pages, bytes);
}

BENCHMARK(BM_ExportPerStudent)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportCombined)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PrintToPdfReference)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  plat::EnsureGuiApplication();
  core::SchoolDetails = core::SchoolDetailsRecord{};
  layouts::LoadInterfaceFonts();
  layouts::LoadSchoolFonts();
  pdf::PdfInitWriter();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
