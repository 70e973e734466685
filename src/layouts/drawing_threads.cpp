// Drawing the editor's writer boxes a few at a time, on drawing threads,
// and releasing the boxes when another report replaces them.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/message_text.h"
#include "core/message_window.h"
#include "core/personal_settings.h"
#include "layouts/writer_box_drawing.h"
#include "platform/gadget.h"
#include "platform/image.h"

namespace layouts {

namespace {

using writing::WriterBox;
using Clock = std::chrono::steady_clock;

constexpr int kThreadStartWaitMs = 20;
constexpr int kManyBusy = 5;

// One box drawn on a thread of its own. The job holds the box, so that the
// box lives as long as the thread draws it, and the thread's context, from
// which the window thread takes the caret scroll once the thread has ended.
struct DrawingJob {
  std::shared_ptr<WriterBox> box;
  BoxDrawingOptions options;
  RichTextContext context;
  std::thread thread;

  ~DrawingJob() {
    if (thread.joinable()) thread.join();
  }
};

// Window thread only.
std::vector<std::unique_ptr<DrawingJob>> RunningJobs;
std::vector<std::shared_ptr<WriterBox>> ReleaseLater;
// Set while a step or a release waits; the time-out question's own loop
// hands timer events on, and a drawing step then does nothing.
int Waiting = 0;

class WaitScope {
 public:
  WaitScope() { ++Waiting; }
  ~WaitScope() { --Waiting; }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

void RunJob(DrawingJob& job) {
  if (DrawingThreadGate) DrawingThreadGate(*job.box);
  DrawWriterBox(*job.box, 1, 0, 0, job.options, job.context);
  job.box->busy.store(0);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t ElapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

void ReleaseBox(WriterBox& box) {
  if (box.canvas != 0 && plat::IsGadget(box.canvas)) plat::FreeGadget(box.canvas);
  box.canvas = 0;
  for (std::int32_t* image : {&box.box_image, &box.second_image}) {
    if (*image != 0 && plat::IsImage(*image)) plat::FreeImage(*image);
    *image = 0;
  }
}

// Joins the threads that have ended and releases the boxes kept aside whose
// threads have ended.
void CollectEndedJobs() {
  std::erase_if(RunningJobs, [](const std::unique_ptr<DrawingJob>& job) {
    if (job->box->busy.load() != 0) return false;
    job->thread.join();
    if (job->context.EditorScrollTarget) EditorScrollRequest = *job->context.EditorScrollTarget;
    return true;
  });
  std::erase_if(ReleaseLater, [](const std::shared_ptr<WriterBox>& box) {
    if (box->busy.load() != 0) return false;
    ReleaseBox(*box);
    return true;
  });
}

std::int32_t BusyCount() {
  std::int32_t busy = 0;
  for (const std::unique_ptr<DrawingJob>& job : RunningJobs) busy += job->box->busy.load() != 0 ? 1 : 0;
  return busy;
}

// Asks whether to switch threaded drawing off; Yes does.
void AskToStopThreadedDrawing(std::int32_t busy) {
  const std::string title = "Drawing timeout for " + std::to_string(busy) + " thread" + (busy == 1 ? "" : "s") + ":";
  const std::string text = title + core::kMessageTitleSeparator + "Do you want to disable threaded drawing?";
  if (core::AskYesNo(text, 0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes) {
    core::Settings.RenderThreadedEnabled = 0;
    core::WriteSettingNumber("RenderThreaded", 0);
  }
}

bool StartJob(const std::shared_ptr<WriterBox>& box, const BoxDrawingOptions& options) {
  auto job = std::make_unique<DrawingJob>();
  job->box = box;
  job->options = options;
  job->context = EditorContextOf(*box, options);
  job->context.areas = nullptr;
  box->busy.store(1);
  try {
    job->thread = std::thread(RunJob, std::ref(*job));
  } catch (const std::system_error&) {
    box->busy.store(0);
    return false;
  }
  for (int waited = 0; waited < kThreadStartWaitMs && box->busy.load() != 0; ++waited) Sleep(1);
  RunningJobs.push_back(std::move(job));
  return true;
}

// Blank lines, subject starts and ends and page gaps are cheap; on threads
// headers and footers are too.
bool CountedType(std::int32_t type, bool threaded) {
  using namespace writing;
  if (type == BoxBlankLine || type == BoxSubjectStart || type == BoxSubjectEnd || type == BoxPageGap) return false;
  return !threaded || (type != BoxHeader && type != BoxFooter);
}

}  // namespace

void DrawWriterBoxesThreaded() {
  if (Waiting != 0) return;
  const WaitScope scope;
  CollectEndedJobs();
  const std::int32_t limit = std::max(core::Settings.RenderThreadCount, 1);
  const bool threaded = core::Settings.RenderThreadedEnabled != 0;
  const BoxDrawingOptions options = BoxDrawingOptionsInForce();
  std::int32_t counted = 0;
  std::int32_t started = 0;
  for (std::size_t i = 0; i < writing::WriterBoxList.size() && counted < limit; ++i) {
    WriterBox& box = writing::WriterBoxList[i];
    if (box.canvas == 0 || box.drawn != 0) continue;
    if (box.type == writing::BoxPageGap) {
      box.drawn = 1;
      continue;
    }
    if (threaded) {
      if (box.busy.load() != 0) continue;
      if (!StartJob(writing::WriterBoxList.WeakRef(i).lock(), options)) break;
      ++started;
    } else {
      DrawWriterBox(box, 1);
    }
    if (CountedType(box.type, threaded)) ++counted;
  }
  if (started == 0) return;
  Sleep(counted >= kManyBusy ? 10 : 5);
  const Clock::time_point start = Clock::now();
  for (;;) {
    const std::int32_t busy = BusyCount();
    if (busy == 0) break;
    Sleep(busy >= kManyBusy ? 10 : 5);
    if (ElapsedMs(start) > DrawingStepTimeoutMs) {
      AskToStopThreadedDrawing(BusyCount());
      break;
    }
  }
  CollectEndedJobs();
}

void WaitForDrawingThreads() {
  const WaitScope scope;
  const Clock::time_point start = Clock::now();
  for (;;) {
    std::int32_t busy = 0;
    for (WriterBox& box : writing::WriterBoxList) {
      if (box.busy.load() != 0) {
        ++busy;
      } else {
        ReleaseBox(box);
      }
    }
    if (busy == 0) break;
    Sleep(busy >= kManyBusy ? 10 : 5);
    if (ElapsedMs(start) > DrawingReleaseTimeoutMs) {
      AskToStopThreadedDrawing(busy);
      // The boxes still drawn are released once their threads end.
      for (std::size_t i = 0; i < writing::WriterBoxList.size(); ++i) {
        if (writing::WriterBoxList[i].busy.load() != 0) ReleaseLater.push_back(writing::WriterBoxList.WeakRef(i).lock());
      }
      break;
    }
  }
  writing::WriterBoxList.Clear();
  CollectEndedJobs();
}

std::size_t BoxesAwaitingRelease() { return ReleaseLater.size(); }

}  // namespace layouts
