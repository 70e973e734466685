/*
 * Hands indexed work to the platform's work threads, with the calling thread taking part.
 */
#include "core/parallel.h"

#include <algorithm>

#include "platform/beside_thread.h"

namespace core {

void ForEachOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
  // The caller counts as one thread: 4 asks for 3 helpers, and 0 or less for none.
  plat::RunOnWorkThreads(count, std::max(threads, 1) - 1, work);
}

}  // namespace core
