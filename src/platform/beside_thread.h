// Work started on a thread of its own beside the thread that starts it.
//
// The system first queues a new thread on the processor of the thread that
// made it, where it waits for that thread's time slice (milliseconds) even
// while other processors are idle; the two then share one processor until the
// scheduler moves one of them. Work meant to run at the same time as its
// maker (the start-up's font configuration and pictures, a share of a
// parallel loop) is therefore moved off the maker's processor the moment it
// is made: it starts at once and leaves the maker its processor. Once it runs
// there it may again run on any processor its maker may: a thread kept off
// one processor for good would, on two processors, be held to the other one,
// and wait there behind the threads the system later puts beside it while
// its maker's processor idles.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace plat {

// Keeps `thread` off the calling thread's current processor; whether it was
// moved. Nothing changes when the process may use one processor only, or the
// system does not say which processors it may use.
bool MoveOffThisProcessor(std::thread& thread);

// Starts `work` on a new thread moved off the calling thread's processor;
// once it runs, it may run on every processor the caller may. Throws
// std::system_error when no thread can be made.
std::thread StartThreadBeside(std::function<void()> work);

// `work` run as std::async(std::launch::async, work) runs it (its thread is
// waited for when this is destroyed or assigned), on a thread moved off the
// caller's processor. Throws std::system_error when no thread can be made.
class BesideThread {
 public:
  BesideThread() = default;
  explicit BesideThread(std::function<void()> work);
  BesideThread(BesideThread&& other) noexcept = default;
  BesideThread& operator=(BesideThread&& other) noexcept;
  BesideThread(const BesideThread&) = delete;
  BesideThread& operator=(const BesideThread&) = delete;
  ~BesideThread() { Join(); }

  bool Started() const { return done_.valid(); }
  // Ready once the work has run; get() passes on what it threw.
  const std::shared_future<void>& Done() const { return done_; }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::thread thread_;
  std::shared_future<void> done_;
};

}  // namespace plat

namespace plat {

// Runs work(0) ... work(count - 1) on the calling thread and up to
// `helpers` work threads, handing the indexes out one at a time; returns
// when all have run. The work threads are made once, kept between calls
// (so whatever a thread keeps for itself, such as its glyph caches, stays
// warm) and ended with the Application, or at the program's end without
// one. Calls from several threads at once share them, the indexes of the
// earlier calls handed out first and those of background work (below)
// last; a call made from work running on a work thread gets threads of its
// own, ended when it returns. Threads the system refuses leave their share
// to the others.
void RunOnWorkThreads(std::size_t count, int helpers, const std::function<void(std::size_t)>& work);

struct WorkBatch;

// Work handed to the kept work threads to run while the caller goes on:
// work(0) ... work(count - 1) on up to `helpers` of them, after every call
// of RunOnWorkThreads that waits meanwhile (a thread running background
// work goes over to such a call between two indexes; the caller of a call
// never runs background work). Wait (and the end of the object)
// runs on the caller whatever no thread has taken yet, then waits for the
// rest. Made on a work thread, or with no helpers, it all runs in Wait.
class BackgroundWork {
 public:
  BackgroundWork(std::size_t count, int helpers, std::function<void(std::size_t)> work);
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  void Wait();

 private:
  std::shared_ptr<WorkBatch> batch_;
};

// The work threads made since the program started (RunOnWorkThreads's own,
// and the ones made for a single call).
std::size_t WorkThreadsMade();

// Ends the kept work threads (the Application does, before the toolkit
// goes). A later RunOnWorkThreads makes them again.
void EndWorkThreads();

}  // namespace plat
