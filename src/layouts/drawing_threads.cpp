// Drawing the editor's writer boxes a few at a time, on drawing threads,
// and releasing the boxes when another report replaces them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/personal_settings.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "layouts/writer_box_drawing.h"
#include "platform/gadget.h"
#include "platform/image.h"

namespace layouts {

namespace {

using writing::WriterBox;
using Clock = std::chrono::steady_clock;

constexpr int kThreadStartWaitMs = 20;
constexpr int kManyBusy = 5;

// One box given to a drawing thread. The job holds the box, so that the
// box lives as long as the thread draws it, and the thread's context, from
// which the window thread takes the caret scroll once the box is drawn.
struct DrawingJob {
  std::shared_ptr<WriterBox> box;
  BoxDrawingOptions options;
  RichTextContext context;
};

void RunJob(DrawingJob& job) {
  if (DrawingThreadGate) DrawingThreadGate(*job.box);
  DrawWriterBox(*job.box, 1, 0, 0, job.options, job.context);
}

// The jobs handed out and not yet collected (window thread only). Declared
// before the threads, which are therefore ended before the jobs go.
std::vector<std::unique_ptr<DrawingJob>> RunningJobs;

// The drawing threads. Each waits for a job in its slot, draws the box and
// clears the slot and then the box's busy flag: the window thread, which
// sees the flag cleared, then neither finds the thread busy nor has it touch
// the job again. Threads are kept between steps, so that the fonts and
// glyphs each has loaded stay loaded; one is added when all are drawing.
class DrawingThread {
 public:
  DrawingThread() : thread_([this] { Run(); }) {}
  ~DrawingThread() {
    slot_.store(&stop_, std::memory_order_release);
    slot_.notify_one();
    thread_.join();
  }
  DrawingThread(const DrawingThread&) = delete;
  DrawingThread& operator=(const DrawingThread&) = delete;

  bool Idle() const { return slot_.load(std::memory_order_acquire) == nullptr; }
  void Give(DrawingJob* job) {
    slot_.store(job, std::memory_order_release);
    slot_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      slot_.wait(nullptr, std::memory_order_acquire);
      DrawingJob* job = slot_.load(std::memory_order_acquire);
      if (job == &stop_) return;
      WriterBox* box = job->box.get();
      RunJob(*job);
      // A stop asked for meanwhile stays in the slot.
      slot_.compare_exchange_strong(job, nullptr, std::memory_order_acq_rel);
      box->busy.store(0);
    }
  }

  DrawingJob stop_;  // the slot's value that ends the thread
  std::atomic<DrawingJob*> slot_{nullptr};
  std::thread thread_;
};

// Window thread only.
std::vector<std::unique_ptr<DrawingThread>> DrawingThreads;

// An idle drawing thread, made when none is; nullptr when no thread can be
// started.
DrawingThread* IdleThread() {
  for (const std::unique_ptr<DrawingThread>& thread : DrawingThreads) {
    if (thread->Idle()) return thread.get();
  }
  try {
    DrawingThreads.push_back(std::make_unique<DrawingThread>());
  } catch (const std::system_error&) {
    return nullptr;
  }
  return DrawingThreads.back().get();
}

// Window thread only.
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

// Collects the jobs whose boxes are drawn and releases the boxes kept aside
// whose drawing has ended.
void CollectEndedJobs() {
  std::erase_if(RunningJobs, [](const std::unique_ptr<DrawingJob>& job) {
    if (job->box->busy.load() != 0) return false;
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

// Hands a box to a drawing thread and waits up to 20 ms for it.
bool StartJob(const std::shared_ptr<WriterBox>& box, const BoxDrawingOptions& options) {
  DrawingThread* thread = IdleThread();
  if (thread == nullptr) return false;
  auto job = std::make_unique<DrawingJob>();
  job->box = box;
  job->options = options;
  job->context = EditorContextOf(*box, options);
  job->context.areas = nullptr;
  box->busy.store(1);
  thread->Give(job.get());
  RunningJobs.push_back(std::move(job));
  const Clock::time_point start = Clock::now();
  while (box->busy.load() != 0 && ElapsedMs(start) < kThreadStartWaitMs) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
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
    // A box a thread still draws (one left past the drawing time-out) is
    // not read here at all: its thread writes its drawn flag.
    if (box.busy.load() != 0) continue;
    if (box.canvas == 0 || box.drawn != 0) continue;
    if (box.type == writing::BoxPageGap) {
      box.drawn = 1;
      continue;
    }
    if (threaded) {
      if (!StartJob(writing::WriterBoxList.WeakRef(i).lock(), options)) break;
      ++started;
    } else {
      DrawWriterBox(box, 1);
    }
    if (CountedType(box.type, threaded)) ++counted;
  }
  if (started == 0) return;
  // The threads still drawing are polled every 5 ms (10 ms while five or
  // more draw); a step whose boxes are all drawn does not wait at all.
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

void ReleaseWriterBox(std::size_t index) {
  if (index >= writing::WriterBoxList.size()) return;
  if (writing::WriterBoxList[index].busy.load() != 0) {
    ReleaseLater.push_back(writing::WriterBoxList.WeakRef(index).lock());
  } else {
    ReleaseBox(writing::WriterBoxList[index]);
  }
  writing::WriterBoxList.Remove(index);
}

std::size_t BoxesAwaitingRelease() { return ReleaseLater.size(); }

void WaitUntilNoDrawingThreadDraws() {
  if (!DrawingThreadsRunning()) return;
  const WaitScope scope;
  // A drawing always ends: the change waits for it, and the teacher is
  // asked about threaded drawing once the wait passes the step's time-out.
  const Clock::time_point start = Clock::now();
  bool asked = false;
  while (DrawingThreadsRunning()) {
    Sleep(5);
    if (!asked && ElapsedMs(start) > DrawingStepTimeoutMs) {
      asked = true;
      std::int32_t busy = 0;
      for (const WriterBox& box : writing::WriterBoxList) busy += box.busy.load() != 0 ? 1 : 0;
      for (const std::shared_ptr<WriterBox>& box : ReleaseLater) busy += box->busy.load() != 0 ? 1 : 0;
      AskToStopThreadedDrawing(std::max(busy, 1));
    }
  }
  CollectEndedJobs();
}

bool DrawingThreadsRunning() {
  const auto busy = [](const WriterBox& box) { return box.busy.load() != 0; };
  return BusyCount() != 0 ||
         std::any_of(ReleaseLater.begin(), ReleaseLater.end(), [&](const auto& box) { return busy(*box); }) ||
         std::any_of(writing::WriterBoxList.begin(), writing::WriterBoxList.end(), busy);
}

}  // namespace layouts
