#pragma once
// Work spread over a few threads.
#include <cstddef>
#include <functional>

namespace core {

// Runs work(0) ... work(count - 1) on up to `threads` threads (the calling
// thread among them), the indexes handed out one at a time; returns when all
// have run. The threads are kept from call to call (plat::RunOnWorkThreads).
// Threads the system refuses leave their share to the others.
void ForEachOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

}  // namespace core
