// Writes 500 A4 pages, each one JPEG page picture of about 200 KB with a
// bookmark, as the PDF export does (handing each page's picture over): with
// our writer, and the same pages through libharu and as a bare fwrite of the
// picture bytes for comparison. Every writer is handed the same pictures,
// each page's in a buffer of its own made before the write (untimed), and
// lets each go once it is written, as the export's pages are let go. Reports
// the time and the file size. Each write goes to a fresh file (the previous
// one removed first, untimed). The "Fresh" cases do one write in a newly
// started copy of this program, as a teacher's first export does: each
// child makes the same buffers before its timed write, so that all of them
// start from the same memory.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/jpeg_fixture.h"
#include "pdf/pdf_writer.h"
#include "ratio.h"

extern char** environ;

#ifdef VELTRANO_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

constexpr int kPages = 500;
constexpr int kPictures = 8;  // distinct pictures, each page gets its own copy by name

// A page picture at 127 dpi (1050 x 1485 dots) with text-like noise, so
// that it encodes to about 200 KB, as a report page does.
std::vector<std::uint8_t> PagePicture(unsigned seed) {
  const int width = 1050;
  const int height = 1485;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3), 255);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    const bool textLine = (y / 18) % 2 == 0 && y > 150 && y < height - 150;
    for (int x = 100; x < width - 100 && textLine; ++x) {
      if (random() % 45 == 0) {
        std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(random() % 90);
      }
    }
  }
  return pdftest::EncodeJpegPixels(pixels.data(), width, height, 3, 85);
}

const std::vector<std::vector<std::uint8_t>>& Pictures() {
  static const auto pictures = [] {
    std::vector<std::vector<std::uint8_t>> all;
    for (unsigned i = 0; i < kPictures; ++i) all.push_back(PagePicture(i + 1));
    return all;
  }();
  return pictures;
}

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void ReportSize(benchmark::State& state, const std::string& file) {
  double pictures = 0;
  for (const auto& picture : Pictures()) pictures += static_cast<double>(picture.size());
  state.counters["picture_KB"] = pictures / kPictures / 1024;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);
  std::filesystem::remove(file);
}

// The pictures as the export hands them over: each page's encoded picture in
// a buffer of its own, made before the write as the page encoder makes it.
std::vector<std::vector<std::uint8_t>> gHandedOver;

void MakeHandedOver() {
  const auto& pictures = Pictures();
  gHandedOver.clear();
  for (int page = 0; page < kPages; ++page) {
    gHandedOver.push_back(pictures[static_cast<std::size_t>(page % kPictures)]);
  }
}

bool WriteOurs(const std::string& file) {
  pdf::PdfCreateEntry("", "", "");
  for (int page = 0; page < kPages; ++page) {
    pdf::PdfAddPageEntry("P", "");
    const float width = pdf::PdfPageWidthEntry();
    const float height = pdf::PdfPageHeightEntry();
    pdf::PdfBookmarkEntry("Student " + std::to_string(page + 1), 0, 0);
    pdf::PdfImageEntry(std::to_string(page) + "_1_0.jpg", std::move(gHandedOver[static_cast<std::size_t>(page)]),
                       0, 0, width, height, 0);
  }
  gHandedOver.clear();
  return pdf::PdfSaveEntry(file);
}

// The floor: the same picture bytes written with fwrite, nothing else.
bool WriteBare(const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = true;
  for (int page = 0; page < kPages; ++page) {
    const std::vector<std::uint8_t> picture = std::move(gHandedOver[static_cast<std::size_t>(page)]);
    ok = ok && std::fwrite(picture.data(), 1, picture.size(), out) == picture.size();
  }
  gHandedOver.clear();
  return std::fclose(out) == 0 && ok;
}

#ifdef VELTRANO_HAVE_HPDF
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu error %04X (%u)\n", static_cast<unsigned>(error),
               static_cast<unsigned>(detail));
}

bool WriteHaru(const std::string& file) {
  HPDF_Doc doc = HPDF_New(HaruError, nullptr);
  HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
  for (int page = 0; page < kPages; ++page) {
    HPDF_Page pdfPage = HPDF_AddPage(doc);
    HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // libharu keeps a copy of what it loads.
    const std::vector<std::uint8_t> picture = std::move(gHandedOver[static_cast<std::size_t>(page)]);
    HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, picture.data(), static_cast<HPDF_UINT>(picture.size()));
    HPDF_Page_DrawImage(pdfPage, image, 0, 0, HPDF_Page_GetWidth(pdfPage), HPDF_Page_GetHeight(pdfPage));
    const std::string title = "Student " + std::to_string(page + 1);
    HPDF_Outline outline = HPDF_CreateOutline(doc, nullptr, title.c_str(), nullptr);
    HPDF_Outline_SetDestination(outline, HPDF_Page_CreateDestination(pdfPage));
  }
  gHandedOver.clear();
  const bool ok = HPDF_SaveToFile(doc, file.c_str()) == HPDF_OK;
  HPDF_Free(doc);
  return ok;
}
#endif

using Writer = bool (*)(const std::string&);

Writer WriterNamed(std::string_view name) {
  if (name == "ours") return WriteOurs;
  if (name == "bare") return WriteBare;
#ifdef VELTRANO_HAVE_HPDF
  if (name == "haru") return WriteHaru;
#endif
  return nullptr;
}

void RunWriter(benchmark::State& state, const char* name) {
  const Writer write = WriterNamed(name);
  const std::string file = OutputFile((std::string("bench_pdf_write_") + name + ".pdf").c_str());
  Pictures();
  pdf::PdfInitWriter();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    MakeHandedOver();
    state.ResumeTiming();
    if (!write(file)) state.SkipWithError("the file was not written");
  }
  ReportSize(state, file);
}

void BM_PdfWriteOurWriter(benchmark::State& state) { RunWriter(state, "ours"); }
BENCHMARK(BM_PdfWriteOurWriter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfWriteBareFwrite(benchmark::State& state) { RunWriter(state, "bare"); }
BENCHMARK(BM_PdfWriteBareFwrite)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef VELTRANO_HAVE_HPDF
void BM_PdfWriteLibharu(benchmark::State& state) { RunWriter(state, "haru"); }
BENCHMARK(BM_PdfWriteLibharu)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

// ---- The first write in a fresh process ----------------------------------------

constexpr const char* kChildSwitch = "--fresh-write";

// One write in a new copy of this program, which times it alone (not its
// start, its pictures or the buffers handed over, the same in every child)
// and leaves the seconds in a file.
void RunFreshWriter(benchmark::State& state, const char* name) {
  if (WriterNamed(name) == nullptr) {
    state.SkipWithError("no such writer");
    return;
  }
  const std::string timeFile = OutputFile((std::string("bench_pdf_write_time_") + name).c_str());
  std::string self = "/proc/self/exe";
  std::string child = kChildSwitch;
  std::string writer = name;
  std::string timePath = timeFile;
  char* argv[] = {self.data(), child.data(), writer.data(), timePath.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the fresh write failed");
      return;
    }
    double seconds = -1;
    if (std::FILE* in = std::fopen(timeFile.c_str(), "r")) {
      if (std::fscanf(in, "%lf", &seconds) != 1) seconds = -1;
      std::fclose(in);
    }
    if (seconds < 0) {
      state.SkipWithError("the fresh write left no time");
      return;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove(timeFile);
}

int RunChild(const char* name, const char* timeFile) {
  const Writer write = WriterNamed(name);
  if (write == nullptr) return 2;
  const std::string file = OutputFile((std::string("bench_pdf_write_fresh_") + name + ".pdf").c_str());
  Pictures();
  pdf::PdfInitWriter();
  std::filesystem::remove(file);
  MakeHandedOver();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = write(file);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(file);
  std::FILE* out = std::fopen(timeFile, "w");
  if (!ok || out == nullptr) return 1;
  std::fprintf(out, "%.9f\n", seconds);
  return std::fclose(out) == 0 ? 0 : 1;
}

void BM_FreshPdfWriteOurWriter(benchmark::State& state) { RunFreshWriter(state, "ours"); }
BENCHMARK(BM_FreshPdfWriteOurWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreshPdfWriteBareFwrite(benchmark::State& state) { RunFreshWriter(state, "bare"); }
BENCHMARK(BM_FreshPdfWriteBareFwrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef VELTRANO_HAVE_HPDF
void BM_FreshPdfWriteLibharu(benchmark::State& state) { RunFreshWriter(state, "haru"); }
BENCHMARK(BM_FreshPdfWriteLibharu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == kChildSwitch) return RunChild(argv[2], argv[3]);
  return bench::RunWithRatios(argc, argv,
                              {{"BM_PdfWriteOurWriter", "BM_PdfWriteBareFwrite"},
                               {"BM_PdfWriteOurWriter", "BM_PdfWriteLibharu"},
                               {"BM_FreshPdfWriteOurWriter", "BM_FreshPdfWriteBareFwrite"},
                               {"BM_FreshPdfWriteOurWriter", "BM_FreshPdfWriteLibharu"}});
}
