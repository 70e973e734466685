#include "core/parallel.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/beside_thread.h"
#include "support/child_process.h"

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

// The threads are made once and serve call after call (what each keeps for
// itself, its glyph caches, stays); a call from within the work, and a call
// from a child process, still runs every index.
TEST(ForEachOnThreadsTest, ThreadsAreKeptFromCallToCall) {
  ForEachOnThreads(64, 4, [](std::size_t) {});
  const std::size_t made = plat::WorkThreadsMade();
  std::mutex mutex;
  std::set<std::thread::id> seen;
  for (int call = 0; call < 50; ++call) {
    ForEachOnThreads(64, 4, [&](std::size_t) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      const std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
  }
  EXPECT_EQ(plat::WorkThreadsMade(), made);
  EXPECT_GE(seen.size(), 2u);  // the caller and kept threads

  std::atomic<int> inner{0};
  ForEachOnThreads(4, 4, [&](std::size_t) { ForEachOnThreads(10, 3, [&](std::size_t) { ++inner; }); });
  EXPECT_EQ(inner.load(), 40);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> runs{0};
    ForEachOnThreads(100, 4, [&](std::size_t) { ++runs; });
    ::_exit(runs.load() == 100 ? 0 : 1);
  }
  int status = 0;
  std::string failure;
  ASSERT_TRUE(reportserver::AwaitChild(child, std::chrono::seconds(60), "the forked child's threads to run", status,
                                       failure))
      << failure;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Work handed to the threads in the background runs every index once,
// beside calls that wait meanwhile, and is all done once waited for (also
// when nobody waits but its end).
TEST(ForEachOnThreadsTest, BackgroundWorkRunsBesideTheCallsThatWait) {
  std::vector<std::atomic<int>> background(500);
  std::vector<std::atomic<int>> waited(200);
  {
    plat::BackgroundWork work(background.size(), 3, [&](std::size_t n) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      ++background[n];
    });
    for (int call = 0; call < 5; ++call) {
      ForEachOnThreads(waited.size(), 4, [&](std::size_t n) { ++waited[n]; });
    }
    for (std::size_t n = 0; n < waited.size(); ++n) EXPECT_EQ(waited[n], 5) << n;
    work.Wait();
    for (std::size_t n = 0; n < background.size(); ++n) EXPECT_EQ(background[n], 1) << n;
  }
  std::atomic<int> runs{0};
  { plat::BackgroundWork unwaited(100, 2, [&](std::size_t) { ++runs; }); }
  EXPECT_EQ(runs.load(), 100);
  { plat::BackgroundWork alone(10, 0, [&](std::size_t) { ++runs; }); }
  EXPECT_EQ(runs.load(), 110);
}

// A call that waits does not wait for background work to run out: the work
// threads busy with it come over between two of its indexes (each index of
// the call sleeps, so that the caller alone would take them all). The
// caller, waiting for them, runs none of the background work.
TEST(ForEachOnThreadsTest, WaitingCallsTakeTheThreadsFromBackgroundWork) {
  std::vector<std::atomic<int>> background(2000);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> ranByCaller{0};
  plat::BackgroundWork work(background.size(), 3, [&](std::size_t n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (std::this_thread::get_id() == caller) ++ranByCaller;
    ++background[n];
  });
  // The background work has its threads.
  const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (background[3].load() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), started) << "the background work did not start within 60 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::mutex mutex;
  std::set<std::thread::id> seen;
  ForEachOnThreads(12, 4, [&](std::size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::lock_guard<std::mutex> lock(mutex);
    seen.insert(std::this_thread::get_id());
  });
  std::size_t ranMeanwhile = 0;
  for (const std::atomic<int>& runs : background) ranMeanwhile += static_cast<std::size_t>(runs.load());
  EXPECT_GE(seen.size(), 2u);
  EXPECT_LT(ranMeanwhile, background.size());
  EXPECT_EQ(ranByCaller.load(), 0);
  work.Wait();
  for (std::size_t n = 0; n < background.size(); ++n) EXPECT_EQ(background[n], 1) << n;
}

}  // namespace
}  // namespace core
