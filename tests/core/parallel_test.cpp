#include "core/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace core {
namespace {

// Every index runs once, whatever the number of threads asked for, also
// when they outnumber the processors the caller may use.
TEST(ForEachOnThreadsTest, EveryIndexRunsOnce) {
  struct Case {
    std::size_t count;
    int threads;
    bool oneProcessor;
  };
  const Case cases[] = {{0, 4, false},   {1, 4, false},  {7, 1, false},  {7, 0, false},
                        {100, 3, false}, {100, 64, false}, {100, 4, true}, {5, 8, true}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(c.count);
    auto spread = [&] { ForEachOnThreads(c.count, c.threads, [&](std::size_t n) { ++runs[n]; }); };
    if (c.oneProcessor) {
      std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        spread();
      }).join();
    } else {
      spread();
    }
    for (std::size_t n = 0; n < c.count; ++n)
      EXPECT_EQ(runs[n], 1) << "index " << n << " of " << c.count << " on " << c.threads << " threads";
  }
}

}  // namespace
}  // namespace core
