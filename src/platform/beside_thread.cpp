#include "platform/beside_thread.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace plat {

void MoveOffThisProcessor(std::thread& thread) {
  if (!thread.joinable()) return;
  const int here = ::sched_getcpu();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (here < 0 || here >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (CPU_COUNT(&allowed) < 2 || !CPU_ISSET(here, &allowed)) return;
  CPU_CLR(here, &allowed);
  // A refusal leaves the thread where the system put it.
  (void)::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

BesideThread::BesideThread(std::function<void()> work) {
  std::packaged_task<void()> task(std::move(work));
  std::shared_future<void> done = task.get_future().share();
  thread_ = std::thread(std::move(task));
  done_ = std::move(done);
  MoveOffThisProcessor(thread_);
}

BesideThread& BesideThread::operator=(BesideThread&& other) noexcept {
  if (this != &other) {
    Join();
    thread_ = std::move(other.thread_);
    done_ = std::move(other.done_);
  }
  return *this;
}

}  // namespace plat
