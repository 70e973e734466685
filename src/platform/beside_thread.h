// Work started on a thread of its own beside the thread that starts it.
//
// The system first queues a new thread on the processor of the thread that
// made it, where it waits for that thread's time slice (milliseconds) even
// while other processors are idle; the two then share one processor until the
// scheduler moves one of them. Work meant to run at the same time as its
// maker (the start-up's font configuration and pictures, a share of a
// parallel loop) is therefore moved off the maker's processor the moment it
// is made: it starts at once and leaves the maker its processor.
#pragma once

#include <functional>
#include <future>
#include <thread>

namespace plat {

// Keeps `thread` off the calling thread's current processor. Nothing changes
// when the process may use one processor only, or the system does not say
// which processors it may use.
void MoveOffThisProcessor(std::thread& thread);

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
