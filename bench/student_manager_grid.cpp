// Redrawing the Student Manager's grid of 600 students by 40 subjects after a
// scroll: the scroll bar moves a row (and every tenth redraw a column too)
// and the grid is drawn again as its scroll-bar callback draws it, in the
// window's first size (850 x 600) and in a large one (1600 x 1000).
// "ms_per_redraw" stands beside the 16 ms of a drawing step ("frame_ms").
// For comparison the same picture is drawn through the same platform layer
// from values read beforehand: the same fills, texts, turned titles, icons,
// tints and lines at the same places, without the grid's reading of the
// column list and the students' status texts or its hover bookkeeping;
// "ratio" is the grid's time over that reference's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "layouts/fonts.h"
#include "platform/application.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/window.h"
#include "ratio.h"
#include "roster/ids.h"
#include "roster/student_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStudents = 600;
constexpr int kSubjects = 40;
constexpr int kRedraws = 200;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The school: 40 subjects in one layout, 600 students, a status for most
// paragraphs (every state, word counts up to 250).
void MakeSchool() {
  core::SubjectList.Clear();
  core::LayoutList.Clear();
  core::ParagraphStatusList.Clear();
  core::PendingSaveList.Clear();
  core::ParagraphMap.clear();
  core::LayoutRecord layout;
  layout.id = 1;
  layout.advanced = 1;
  for (int s = 1; s <= kSubjects; ++s) {
    core::SubjectRecord subject;
    subject.id = s;
    subject.name = "Subject " + std::to_string(100 + s);
    core::SubjectList.Add(subject);
    layout.sectionlist += (s > 1 ? ":" : "") + std::string("6,1,") + std::to_string(s);
  }
  core::LayoutList.Add(layout);
  core::StudentArrayCount = 0;
  for (int i = 0; i < kStudents; ++i) {
    core::StudentRecord& e = core::StudentArray[static_cast<std::size_t>(core::StudentArrayCount++)];
    e = core::StudentRecord{};
    e.id = 1000 + i;
    e.profile_id = 1;
    e.displayName = "Student" + std::to_string(i) + " Surname" + std::to_string(i % 37);
    for (int s = 1; s <= kSubjects; ++s) {
      if ((i + s) % 7 == 0) continue;  // no paragraph yet
      core::ParagraphStatusRecord status;
      status.report_id = 1;
      status.student_id = e.id;
      status.subject_id = s;
      status.state_id = (i * 3 + s) % 4;
      status.words = (i * 13 + s * 7) % 251;
      core::ParagraphStatusList.Add(status);
    }
  }
  core::SchoolDetails.report = 1;
  core::CurrentReportId = 1;
  core::CurrentStudentId = 1005;
  core::Settings.ShowSubjectWordCount = 1;
}

void OpenManager() {
  static const bool opened = [] {
    static int argc = 1;
    static char name[] = "bench_student_manager_grid";
    static char* argv[] = {name, nullptr};
    new plat::Application(argc, argv);  // kept: the window outlives the benchmarks
    if (!layouts::LoadInterfaceFonts()) std::abort();
    // The state icons (the icon list is not loaded here): 32 x 32 pictures
    // with some transparency, made 20 x 20 by the grid as at run time.
    int shade = 40;
    for (int image : roster::ids::kStatusIconImages) {
      plat::CreateImage(image, 32, 32, 32, plat::kTransparent);
      if (plat::StartDrawing(plat::ImageOutput(image))) {
        plat::SetDrawMode(plat::kDrawAllChannels);
        plat::Ellipse(16, 16, 14, 14, plat::RGB(shade, 200 - shade, 120));
        plat::StopDrawing();
      }
      shade += 35;
    }
    MakeSchool();
    core::OfflineMode.store(1);  // no status download
    core::SelectionHooks.studentManagerOpen = [] { return roster::StudentManagerVisible != 0; };
    core::SelectionHooks.drawStudentManagerList = roster::DrawStudentManagerList;
    core::SelectionHooks.setScrollBarMaximum = [](int gadget, std::int32_t maximum) {
      plat::SetGadgetAttribute(gadget, plat::GadgetAttribute::kMaximum, maximum);
    };
    roster::OpenStudentManagerWindow("", "", 0);
    if (!plat::IsGadget(roster::ids::kManagerCanvas)) std::abort();
    return true;
  }();
  (void)opened;
}

// The window at a size, its grid's gadgets fitted as the main loop fits them.
void SizeWindow(int width, int height) {
  using namespace roster::ids;
  plat::ResizeWindow(kStudentManagerWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width, height);
  const int ch = height - 48 - 33;
  plat::ResizeGadget(kManagerContainer, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width, ch);
  plat::ResizeGadget(kManagerCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width - 25, ch - 25);
  plat::ResizeGadget(kManagerVScroll, width - 25, plat::kLeaveUnchanged, plat::kLeaveUnchanged, ch - 25);
  plat::ResizeGadget(kManagerHScroll, plat::kLeaveUnchanged, ch - 25, width, plat::kLeaveUnchanged);
}

void Scroll(int redraw) {
  plat::SetGadgetState(roster::ids::kManagerVScroll, redraw % (kStudents - 20));
  plat::SetGadgetState(roster::ids::kManagerHScroll, (redraw / 10) % 10);
}

void ManagerGridRedraw(benchmark::State& state, int width, int height) {
  OpenManager();
  SizeWindow(width, height);
  roster::ManagerPointer.x = 400;
  roster::ManagerPointer.y = 400;
  double ms = 0;
  std::int64_t redraws = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRedraws; ++i) {
      Scroll(i);
      roster::DrawStudentManagerList(-1);
    }
    ms += Milliseconds(start);
    redraws += kRedraws;
  }
  if (roster::ManagerPointer.hoverStudentId == 0) state.SkipWithError("the grid was not drawn");
  state.counters["ms_per_redraw"] = ms / static_cast<double>(redraws);
  state.counters["frame_ms"] = 16;
}

// The same picture from values read beforehand, through the same layer.
void SamePictureDrawnDirectly(benchmark::State& state, int width, int height) {
  OpenManager();
  SizeWindow(width, height);
  const int canvas = roster::ids::kManagerCanvas;
  // Per student and subject the status value and word count, as plain numbers.
  std::vector<std::vector<std::pair<int, int>>> cells(kStudents, std::vector<std::pair<int, int>>(kSubjects));
  const core::CurrentPeriodParagraphs paragraphs;
  for (int i = 0; i < kStudents; ++i)
    for (int s = 0; s < kSubjects; ++s) {
      const core::PeriodParagraphValues* p = paragraphs.Find(1000 + i, s + 1);
      cells[i][s] = p ? std::pair{p->state + 1, p->words} : std::pair{2, 0};
    }
  std::vector<std::string> titles;
  for (int s = 0; s < kSubjects; ++s) titles.push_back("Subject " + std::to_string(101 + s));
  std::vector<int> icons;
  for (int v = 0; v < 5; ++v) icons.push_back(roster::StatusIcon(v));
  const std::string label = core::ApplyTerminology("[Student] name");
  const plat::Colour grey = plat::RGB(64, 64, 64);
  double ms = 0;
  std::int64_t redraws = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < kRedraws; ++r) {
      const int firstRow = r % (kStudents - 20);
      const int firstColumn = (r / 10) % 10;
      if (!plat::StartDrawing(plat::CanvasOutput(canvas))) continue;
      const int w = plat::OutputWidth();
      const int h = plat::OutputHeight();
      plat::SetDrawMode(plat::kDrawDefault);
      plat::Box(0, 0, w, h, plat::kWhite);
      plat::DrawingFont(roster::ids::kFontGridLarge);
      const int th = plat::TextHeight("|");
      plat::DrawText(4, 170 - th, label, grey, plat::kWhite);
      for (int c = firstColumn, x = 150; c < kSubjects && x <= w; ++c, x += 30)
        plat::DrawRotatedText(x + (30 - th) / 2, 166, titles[c], 90, grey);
      for (int i = firstRow, y = 170; i < kStudents && y <= h; ++i, y += 27) {
        plat::DrawingFont(roster::ids::kFontGridLarge);
        plat::DrawText(4, y + (27 - th) / 2, core::StudentArray[static_cast<std::size_t>(i)].displayName, grey,
                       plat::kWhite);
        plat::Box(146, y, w - 146, 27, plat::kWhite);
        if (i == 5) {
          plat::SetDrawMode(plat::kDrawAlphaBlend);
          plat::Box(0, y, w, 27, plat::RGBA(0, 128, 255, 96));
        }
        plat::DrawingFont(roster::ids::kFontGridSmall);
        for (int c = firstColumn, x = 150; c < kSubjects && x <= w; ++c, x += 30) {
          const auto [value, words] = cells[i][c];
          plat::SetDrawMode(plat::kDrawAlphaBlend | plat::kDrawTransparent);
          plat::DrawImage(icons[value], x + 5, y + 3);
          plat::SetDrawMode(plat::kDrawTransparent);
          if (words > 0) {
            const std::string count = std::to_string(words);
            plat::DrawText(x + (30 - plat::TextWidth(count)) / 2, y + (27 - plat::TextHeight(count)) / 2, count,
                           plat::kBlack);
          }
        }
        plat::SetDrawMode(plat::kDrawDefault);
      }
      plat::SetDrawMode(plat::kDrawAlphaBlend);
      plat::Box(390, 0, 30, 170, plat::RGBA(255, 128, 128, 96));
      plat::SetDrawMode(plat::kDrawDefault);
      plat::Line(150, 0, 150, h, plat::kBlack);
      plat::Line(0, 170, w, 170, plat::kBlack);
      plat::StopDrawing();
    }
    ms += Milliseconds(start);
    redraws += kRedraws;
  }
  state.counters["ms_per_redraw"] = ms / static_cast<double>(redraws);
  state.counters["frame_ms"] = 16;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::RatioPair> pairs;
  for (const auto& [w, h] : {std::pair{850, 600}, std::pair{1600, 1000}}) {
    const int width = w;
    const int height = h;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string ours = "BM_ManagerGridRedraw_" + size;
    const std::string reference = "BM_SamePictureDrawnDirectly_" + size;
    benchmark::RegisterBenchmark(ours.c_str(), [width, height](benchmark::State& state) {
      ManagerGridRedraw(state, width, height);
    })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(reference.c_str(), [width, height](benchmark::State& state) {
      SamePictureDrawnDirectly(state, width, height);
    })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    pairs.push_back({ours, reference});
  }
  return bench::RunWithRatios(argc, argv, std::move(pairs));
}
