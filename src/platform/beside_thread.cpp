#include "platform/beside_thread.h"

#include <pthread.h>
#include <sched.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace plat {

bool MoveOffThisProcessor(std::thread& thread) {
  if (!thread.joinable()) return false;
  const int here = ::sched_getcpu();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (here < 0 || here >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  if (CPU_COUNT(&allowed) < 2 || !CPU_ISSET(here, &allowed)) return false;
  CPU_CLR(here, &allowed);
  // A refusal leaves the thread where the system put it.
  return ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed) == 0;
}

std::thread StartThreadBeside(std::function<void()> work) {
  // The thread waits until it has been moved, then takes its maker's
  // processors back: had it done so first, the move would keep it off the
  // maker's processor for good.
  enum : int { kBeingPlaced, kMoved, kLeft };
  auto placed = std::make_shared<std::atomic<int>>(kBeingPlaced);
  cpu_set_t makers;
  CPU_ZERO(&makers);
  const bool known = ::sched_getaffinity(0, sizeof makers, &makers) == 0;
  std::thread thread([placed, makers, known, work = std::move(work)] {
    placed->wait(kBeingPlaced);
    if (placed->load() == kMoved && known) (void)::pthread_setaffinity_np(::pthread_self(), sizeof makers, &makers);
    work();
  });
  placed->store(MoveOffThisProcessor(thread) ? kMoved : kLeft);
  placed->notify_one();
  return thread;
}

BesideThread::BesideThread(std::function<void()> work) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
  std::shared_future<void> done = task->get_future().share();
  thread_ = StartThreadBeside([task] { (*task)(); });
  done_ = std::move(done);
}

BesideThread& BesideThread::operator=(BesideThread&& other) noexcept {
  if (this != &other) {
    Join();
    thread_ = std::move(other.thread_);
    done_ = std::move(other.done_);
  }
  return *this;
}

namespace {

std::atomic<std::size_t> ThreadsMade{0};

// The largest number of work threads kept.
constexpr int kMostKeptThreads = 64;

}  // namespace

// One call's indexes, taken one at a time by its caller and the work
// threads; `done` counts the indexes whose work has returned.
struct WorkBatch {
  std::size_t count = 0;
  std::function<void(std::size_t)> owned;  // a background batch's own copy
  const std::function<void(std::size_t)>* work = nullptr;
  int helpers = 0;  // work threads that may take part (besides the caller)
  int joined = 0;   // work threads taking part now (under the pool's lock)
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};

  std::mutex failure_mutex;
  std::exception_ptr failure;  // the first exception the work threw

  bool Exhausted() const { return next.load() >= count; }
  // Runs indexes until none is left; the number run.
  std::size_t Take() {
    std::size_t ran = 0;
    while (TakeOne()) ++ran;
    return ran;
  }

  // Runs one index, when one is left. What the work throws is kept for the
  // caller, who waits for every index before passing it on (RunOnWorkThreads
  // and BackgroundWork::Wait rethrow the first).
  bool TakeOne() {
    const std::size_t k = next.fetch_add(1);
    if (k >= count) return false;
    const bool was = InBatch;
    InBatch = true;
    try {
      (*work)(k);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
    InBatch = was;
    return true;
  }
  void PassOnFailure() {
    if (failure) std::rethrow_exception(failure);
  }

  // Set on a thread while it runs a batch's work: a call made from that work
  // does not wait for threads that may be busy with the caller's own batch.
  static thread_local bool InBatch;
};
thread_local bool WorkBatch::InBatch = false;

namespace {

// The kept work threads and the batches waiting for them: the ones a caller
// waits for first, in the order they came, then the background ones.
class KeptThreads {
 public:
  KeptThreads() = default;
  ~KeptThreads() { End(); }
  KeptThreads(const KeptThreads&) = delete;
  KeptThreads& operator=(const KeptThreads&) = delete;

  void Add(const std::shared_ptr<WorkBatch>& batch, bool background) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Grow(std::min(batch->helpers, kMostKeptThreads));
    const Queued entry{batch, background};
    if (background) {
      queue_.push_back(entry);
    } else {
      queue_.insert(std::find_if(queue_.begin(), queue_.end(), [](const Queued& q) { return q.background; }), entry);
    }
    NoteCallerWaiting();
    Wake(batch->helpers);
  }

  // The caller's part: takes what is left of the batch, then waits for the
  // work threads to run the indexes they took. It takes no other work
  // meanwhile: one picture of background work can take longer than the
  // rest of the batch, and the caller (a run's next step) would return that
  // much later.
  void Finish(WorkBatch& batch) {
    const std::size_t ran = batch.Take();
    if (ran > 0) Count(batch, ran);
    std::unique_lock<std::mutex> lock(mutex_);
    Remove(batch);
    finished_.wait(lock, [&] { return batch.done.load() >= batch.count; });
  }

  void End() {
    std::vector<std::thread> threads;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads) thread.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
  }

 private:
  struct Queued {
    std::shared_ptr<WorkBatch> batch;
    bool background = false;
    WorkBatch* operator->() const { return batch.get(); }
  };

  // (Under mutex_.)
  void Wake(int helpers) {
    if (helpers >= static_cast<int>(threads_.size())) {
      wake_.notify_all();
    } else {
      for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }
  }
  void Grow(int wanted) {
    // Room first: a thread made could not be dropped unjoined.
    threads_.reserve(static_cast<std::size_t>(std::max(wanted, 0)));
    while (static_cast<int>(threads_.size()) < wanted) {
      // Started off this processor, where it would first wait for this
      // thread's time slice.
      try {
        threads_.push_back(StartThreadBeside([this] { Serve(); }));
      } catch (const std::system_error&) {
        break;
      }
      ThreadsMade.fetch_add(1);
    }
  }
  void Remove(const WorkBatch& batch) {
    std::erase_if(queue_, [&](const Queued& q) { return q.batch.get() == &batch; });
    NoteCallerWaiting();
  }
  // Whether a batch a caller waits for has indexes left and room for one
  // more work thread (under mutex_). A thread running background work
  // leaves it for that batch between two indexes.
  void NoteCallerWaiting() {
    callerWaiting_.store(std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) {
      return !q.background && q->joined < q->helpers && !q->Exhausted();
    }));
  }
  void Count(WorkBatch& batch, std::size_t ran) {
    if (batch.done.fetch_add(ran) + ran >= batch.count) {
      // Taken under the lock, so that a waiter between its test and its
      // sleep does not miss the call.
      const std::lock_guard<std::mutex> lock(mutex_);
      finished_.notify_all();
    }
  }

  // The first batch with indexes left that may take one more thread
  // (under mutex_); batches with none left leave the queue.
  std::shared_ptr<WorkBatch> NextBatch(bool& background) {
    std::erase_if(queue_, [](const Queued& q) { return q->Exhausted(); });
    std::shared_ptr<WorkBatch> next;
    for (const Queued& q : queue_) {
      if (q->joined < q->helpers) {
        ++q->joined;
        background = q.background;
        next = q.batch;
        break;
      }
    }
    NoteCallerWaiting();
    return next;
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::shared_ptr<WorkBatch> batch;
      bool background = false;
      wake_.wait(lock, [&] { return stop_ || (batch = NextBatch(background)) != nullptr; });
      if (stop_) return;
      lock.unlock();
      std::size_t ran = 0;
      if (background) {
        while (!callerWaiting_.load(std::memory_order_relaxed) && batch->TakeOne()) ++ran;
      } else {
        ran = batch->Take();
      }
      if (ran > 0) Count(*batch, ran);
      lock.lock();
      // Left with indexes still to run, the batch may take a thread again.
      --batch->joined;
      batch.reset();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<Queued> queue_;
  std::atomic<bool> callerWaiting_{false};
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The threads of this process: a child made by fork has none of its
// parent's, and leaves the parent's record alone.
struct KeptThreadsOfProcess {
  pid_t process = 0;
  KeptThreads* threads = nullptr;
  ~KeptThreadsOfProcess() {
    if (process == ::getpid()) delete threads;
  }
};
std::mutex KeptMutex;
KeptThreadsOfProcess Kept;

KeptThreads* TheKeptThreads(bool make) {
  const std::lock_guard<std::mutex> lock(KeptMutex);
  if (Kept.process != ::getpid()) {
    Kept.threads = nullptr;
    Kept.process = ::getpid();
  }
  if (Kept.threads == nullptr && make) Kept.threads = new KeptThreads;
  return Kept.threads;
}

// A call's threads of its own.
void RunOnNewThreads(WorkBatch& batch, int helpers) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
  for (int t = 0; t < helpers; ++t) {
    try {
      threads.push_back(StartThreadBeside([&batch] { batch.Take(); }));
    } catch (const std::system_error&) {
      break;
    }
    ThreadsMade.fetch_add(1);
  }
  batch.Take();
  for (std::thread& thread : threads) thread.join();
}

int HelpersFor(std::size_t count, int helpers) {
  return static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(helpers, 0)), count > 0 ? count - 1 : 0));
}

}  // namespace

void RunOnWorkThreads(std::size_t count, int helpers, const std::function<void(std::size_t)>& work) {
  auto batch = std::make_shared<WorkBatch>();
  batch->count = count;
  batch->work = &work;
  batch->helpers = HelpersFor(count, helpers);
  if (batch->helpers == 0) {
    batch->Take();
  } else if (WorkBatch::InBatch) {
    // Work that runs on a work thread gets threads of its own: the kept
    // ones may all be waiting for it.
    RunOnNewThreads(*batch, batch->helpers);
  } else {
    KeptThreads* kept = TheKeptThreads(true);
    kept->Add(batch, false);
    kept->Finish(*batch);
  }
  batch->PassOnFailure();
}

BackgroundWork::BackgroundWork(std::size_t count, int helpers, std::function<void(std::size_t)> work) {
  batch_ = std::make_shared<WorkBatch>();
  batch_->count = count;
  batch_->owned = std::move(work);
  batch_->work = &batch_->owned;
  batch_->helpers = std::clamp(helpers, 0, kMostKeptThreads);
  if (batch_->helpers > 0 && count > 0 && !WorkBatch::InBatch) TheKeptThreads(true)->Add(batch_, true);
}

BackgroundWork::~BackgroundWork() {
  // Unwaited, what the work threw goes unseen.
  try {
    Wait();
  } catch (...) {
  }
}

void BackgroundWork::Wait() {
  if (!batch_) return;
  if (batch_->helpers > 0 && batch_->count > 0 && !WorkBatch::InBatch) {
    TheKeptThreads(true)->Finish(*batch_);
  } else {
    batch_->Take();
  }
  const std::shared_ptr<WorkBatch> batch = std::move(batch_);
  batch->PassOnFailure();
}

std::size_t WorkThreadsMade() { return ThreadsMade.load(); }

void EndWorkThreads() {
  if (KeptThreads* threads = TheKeptThreads(false)) threads->End();
}

}  // namespace plat
