#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/beside_thread.h"
#include "platform/system.h"

namespace core {

void ForEachOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) work(k);
  };
  // With a processor for each, the workers keep off this thread's, which
  // takes a share of its own; with fewer, a worker may need it once this
  // thread's share is done.
  const bool beside = plat::ProcessorCount() >= threads;
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(run);
      if (beside) plat::MoveOffThisProcessor(workers.back());
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& worker : workers) worker.join();
}

}  // namespace core
