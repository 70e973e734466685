// A year group's reports written out: 300 two-page reports of the sample
// layouts exported to PDF at the default quality (one file per student, and
// one combined file with a bookmark per student) with 1, 2, 4 and all drawing
// threads, each student's pictures encoded while the next one is drawn as
// the program's run does, beside the same pages printed into a PDF file through the
// platform's printer in the same run (the reference). Each run advances a
// progress bar and takes the window's events as the Printing window does.
// Counters: pages per second, pages per report and the bytes written.
// After the table: the thread sweep of each export (its time on 1, 2, 4 and
// all threads, each against one thread, and whether more threads were ever
// slower than fewer, told only where the machine has the cores to draw on
// more), and the ratio of each export on all threads to the
// reference. A run that ended in an error, or a reference that did not run,
// fails the benchmark (a FAILED line with the reason, exit 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <thread>
#include <sched.h>
#include <unistd.h>

#include "core/personal_settings.h"
#include "core/records.h"
#include "kit/progress_window.h"
#include "layouts/fonts.h"
#include "layouts/layout_file.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/pdf_export.h"
#include "layouts/print_pages.h"
#include "layouts/writer_box_drawing.h"
#include "pdf/pdf_writer.h"
#include "platform/application.h"
#include "platform/gadget.h"
#include "platform/print.h"
#include "platform/window.h"
#include "ratio.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

using namespace writing;

constexpr int kStudents = 300;
constexpr std::int32_t kReport = 2;
constexpr int kWordsPerParagraph = 40;
constexpr int kProgressWindow = 49;
constexpr int kProgressBar = 199;

// The sample layouts whose reports run to two pages; the students take them
// in turn.
const char* const kLayouts[] = {"alt EYFS.pfl", "EYFS with Tables.pfl"};

const char* const kWords[] = {"Tom", "has", "worked", "hard", "this", "term", "and", "his", "reading",
                              "has", "improved;", "he", "writes", "with", "growing", "confidence."};

std::string Paragraph(int words, int seed) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i == 0 ? "" : " ") + std::string(kWords[(i + seed) % 16]);
  return text;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The school of the run: the sample layouts with their subjects, a form
// per layout and the year group's students, each with a paragraph of about
// 40 words for every subject of the period.
void SetUpSchool() {
  core::SubjectList.Clear();
  core::LayoutList.Clear();
  core::FormList.Clear();
  core::StudentList.Clear();
  core::ParagraphMap.clear();
  core::ReportList.Clear();
  core::SchoolDetails = core::SchoolDetailsRecord{};
  core::SchoolDetails.report = kReport;
  core::SchoolDetails.name = "Hillside Primary School";
  core::CurrentReportId = kReport;
  core::ReportRecord report;
  report.id = kReport;
  report.name = "Summer 2026";
  core::ReportList.Add(report);

  std::int32_t nextSubject = 1;
  const auto match = [&nextSubject](std::vector<layouts::LayoutFileSubject>& subjects) {
    for (layouts::LayoutFileSubject& subject : subjects) {
      subject.id = layouts::MatchLayoutSubject(subject);
      if (subject.id != 0) continue;
      core::SubjectRecord record;
      record.id = subject.id = nextSubject++;
      record.name = subject.name;
      record.bank = subject.bank;
      record.language = "English";
      record.country = "United Kingdom";
      core::SubjectList.Add(record);
    }
  };
  const auto folder = std::filesystem::path(VELTRANO_TEST_DATA_DIR) / ".." / ".." / "resources" / "Layouts";
  std::int32_t layoutId = 30;
  for (const char* name : kLayouts) {
    const layouts::ReadLayout read = layouts::ReadLayoutDefinition(ReadFile(folder / name), match);
    if (!read.error.empty()) continue;
    core::LayoutRecord layout;
    layout.id = layoutId;
    layout.name = read.name;
    layout.sectionlist = read.sectionList;
    layout.advanced = read.advanced;
    layout.orientation = read.orientation;
    core::LayoutList.Add(layout);
    core::FormRecord form;
    form.id = layoutId;
    form.name = "Year " + std::to_string(layoutId - 29);
    form.profile_id = layoutId;
    core::FormList.Add(form);
    ++layoutId;
  }
  const std::int32_t forms = std::max<std::int32_t>(layoutId - 30, 1);
  std::int32_t paragraph = 1;
  for (int s = 0; s < kStudents; ++s) {
    core::StudentRecord student;
    student.id = s + 1;
    student.forename = student.knownas = std::string(kWords[s % 16]) + "-" + std::to_string(s + 1);
    student.surname = "Pupil";
    student.upn = "A" + std::to_string(1000 + s);
    student.form_id = 30 + s % forms;
    student.gender = core::GenderBoy;
    core::StudentList.Add(student);
    for (std::int32_t subject = 1; subject < nextSubject; ++subject) {
      core::ParagraphRecord p;
      p.student_id = s + 1;
      p.report_id = kReport;
      p.subject_id = subject;
      p.body = p.original = Paragraph(kWordsPerParagraph, s + subject);
      p.words = kWordsPerParagraph;
      core::ParagraphMap[std::to_string(paragraph++)] = p;
    }
  }
}

// The writer boxes of a student's report, as the editor builds them.
void BuildReport(int student) {
  core::CurrentStudentId = student + 1;
  BuildWriterBoxes();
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

// A student drawn, whose pictures are encoded while the next one is drawn
// (as the program's PDF run does).
struct Drawn {
  std::unique_ptr<layouts::PdfPagesAhead> pages;
  int count = 0;  // pages
  int student = 0;
};

Drawn DrawStudent(int student, int jpeg) {
  BuildReport(student);
  layouts::EditorDrawingMode = 0;
  layouts::PrintablePageWidth = PageWidth / 2;
  const layouts::PreparedPages prepared = layouts::BeginPageOutput();
  const std::string pages = layouts::ParsePageRanges(prepared.lastPage);
  Drawn drawn;
  drawn.pages = std::make_unique<layouts::PdfPagesAhead>(student + 1, pages, jpeg);
  drawn.count = static_cast<int>(layouts::PageListEntries(pages).size());
  drawn.student = student;
  layouts::ReleaseOutputImages();
  return drawn;
}

// Every student in turn: `write` adds each one's pages to the open PDF
// document once the next one is drawn. The pages written.
template <class Write>
std::int64_t ExportAll(int jpeg, bool bookmark, Write write) {
  std::int64_t pages = 0;
  Drawn pending;  // drawn, its pages still to be written (none while `pages` is null)
  const auto flush = [&] {
    write(pending.student, [&] {
      pending.pages->Write(bookmark ? "Student " + std::to_string(pending.student + 1) : "", kProgressBar);
    });
    pages += pending.count;
    pending = Drawn{};
  };
  for (int s = 0; s < kStudents; ++s) {
    Drawn next = DrawStudent(s, jpeg);
    if (pending.pages) flush();
    pending = std::move(next);
  }
  if (pending.pages) flush();
  return pages;
}

void Report(benchmark::State& state, std::int64_t pages, std::uintmax_t bytes) {
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = static_cast<double>(layouts::OutputDrawingThreads);
  state.counters["pages_per_report"] = static_cast<double>(pages) / kStudents;
}

// One thread for each processor this process may use (run under taskset,
// the ones it was given).
int AvailableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// 0 asks for all.
int Threads(const benchmark::State& state) {
  return state.range(0) > 0 ? static_cast<int>(state.range(0)) : AvailableCores();
}

// One PDF per student (JPEG pictures, the default quality's per-student kind).
void BM_ExportPerStudent(benchmark::State& state) {
  layouts::OutputDrawingThreads = Threads(state);
  std::int64_t pages = 0;
  std::uintmax_t bytes = 0;
  bool failed = false;
  for (auto _ : state) {
    bytes = 0;
    pages += ExportAll(1, false, [&](int student, const std::function<void()>& addPages) {
      pdf::PdfCreateEntry("", "", "");
      addPages();
      const auto file = Folder() / ("student" + std::to_string(student) + ".pdf");
      if ((!pdf::PdfSaveEntry(file.string()) || SizeOf(file) == 0) && !failed) {
        failed = true;
        state.SkipWithError(("student " + std::to_string(student + 1) + "'s PDF file was not written").c_str());
      }
      bytes += SizeOf(file);
    });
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
    pages += ExportAll(0, true, [](int, const std::function<void()>& addPages) { addPages(); });
    const auto file = Folder() / "combined.pdf";
    if (!pdf::PdfSaveEntry(file.string()) || SizeOf(file) == 0) state.SkipWithError("the combined PDF file was not written");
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
      pages += layouts::PrintReportPages(layouts::ParsePageRanges(prepared.lastPage), kProgressBar).sides;
      layouts::ReleaseOutputImages();
    }
    plat::StopPrinting();
    bytes = SizeOf(file);
  }
  Report(state, pages, bytes);
}

BENCHMARK(BM_ExportPerStudent)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportCombined)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PrintToPdfReference)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The table, then the sweep and the ratios.
class SweepReporter : public bench::CheckedReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto threads = run.counters.find("threads");
      const int n = threads == run.counters.end() ? 0 : static_cast<int>(threads->second.value);
      times_[run.run_name.function_name].emplace_back(n, run.GetAdjustedRealTime());
    }
    CheckedReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto reference = times_.find("BM_PrintToPdfReference");
    for (const auto& [name, sweep] : times_) {
      if (name == "BM_PrintToPdfReference" || sweep.empty()) continue;
      double one = 0;
      for (const auto& [threads, time] : sweep) {
        if (threads == 1) one = time;
      }
      std::string line;
      bool slower = false;
      bool compared = false;
      const int cores = AvailableCores();
      for (std::size_t i = 0; i < sweep.size(); ++i) {
        char text[96];
        std::snprintf(text, sizeof text, " %d: %.0f ms (%.2fx)", sweep[i].first, sweep[i].second,
                      one > 0 ? one / sweep[i].second : 0.0);
        line += text;
        for (std::size_t j = 0; j < i; ++j) {
          // Only runs that draw on more cores are told apart: more threads
          // than cores draw on the cores there are, the same work again.
          if (std::min(sweep[j].first, cores) >= std::min(sweep[i].first, cores)) continue;
          compared = true;
          // Runs within 3% of each other count as alike on a shared machine.
          if (sweep[i].second > sweep[j].second * 1.03) slower = true;
        }
      }
      std::printf("SWEEP %s threads:%s; %s\n", name.c_str(), line.c_str(),
                  !compared ? "no verdict: these runs draw on the same cores here"
                  : slower  ? "SLOWER with more threads"
                            : "never slower with more threads");
      if (reference != times_.end() && !reference->second.empty()) {
        std::printf("RATIO %s/all threads / BM_PrintToPdfReference = %.2f\n", name.c_str(),
                    sweep.back().second / reference->second.back().second);
      } else if (!filtered_) {
        const std::string reason = failures_.ReasonOf("BM_PrintToPdfReference");
        failures_.MarkTold("BM_PrintToPdfReference");
        failures_.Fail("the reference BM_PrintToPdfReference of " + name + " did not run" +
                       (reason.empty() ? std::string() : ": " + reason) + "; no ratio");
      }
    }
    failures_.TellErrors();
  }

  // filtered: the command line chose the benchmarks.
  explicit SweepReporter(bool filtered) : filtered_(filtered) {}

 private:
  bool filtered_ = false;
  std::map<std::string, std::vector<std::pair<int, double>>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  plat::Application application(argc, argv);
  layouts::LoadInterfaceFonts();
  layouts::LoadSchoolFonts();
  pdf::PdfInitWriter();
  SetUpSchool();
  // The Printing window's progress bar, and its events taken while a run goes.
  plat::OpenWindow(kProgressWindow, 0, 0, 700, 110, "Printing", plat::WindowFlag::kHidden);
  plat::ProgressBarGadget(kProgressBar, 8, 40, 680, 20, 0, 100);
  layouts::PumpOutputEvents = core::TakeWaitingEvents;
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered = filtered || std::string_view(argv[i]).starts_with("--benchmark_filter");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SweepReporter reporter(filtered);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return reporter.Failed() ? 1 : 0;
}
