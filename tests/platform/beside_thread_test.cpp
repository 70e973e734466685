#include "platform/beside_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat {
namespace {

cpu_set_t AffinityOf(std::thread& thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
  return set;
}

cpu_set_t OwnAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// Runs `check` on a thread of its own limited to the first `count` processors
// the process may use (all of them for 0), so that the test's own thread keeps
// its processors.
template <class Check>
void OnThreadLimitedTo(int count, Check check) {
  std::thread([&] {
    cpu_set_t set = OwnAffinity();
    if (count > 0) {
      cpu_set_t limited;
      CPU_ZERO(&limited);
      for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < count; ++cpu)
        if (CPU_ISSET(cpu, &set)) CPU_SET(cpu, &limited), ++kept;
      ASSERT_EQ(::sched_setaffinity(0, sizeof limited, &limited), 0);
    }
    check();
  }).join();
}

TEST(BesideThreadTest, NewThreadLeavesItsMakersProcessor) {
  const cpu_set_t own = OwnAffinity();
  if (CPU_COUNT(&own) < 2) GTEST_SKIP() << "one processor only";
  for (int count : {2, 0}) {
    OnThreadLimitedTo(count, [] {
      const cpu_set_t maker = OwnAffinity();
      std::atomic<bool> release{false};
      std::thread worker([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      MoveOffThisProcessor(worker);
      const cpu_set_t moved = AffinityOf(worker);
      release = true;
      worker.join();
      // All of the maker's processors but one, the one it ran on.
      EXPECT_EQ(CPU_COUNT(&moved), CPU_COUNT(&maker) - 1);
      cpu_set_t outside;
      CPU_AND(&outside, &moved, &maker);
      EXPECT_TRUE(CPU_EQUAL(&outside, &moved));
    });
  }
}

TEST(BesideThreadTest, OneProcessorLeavesTheThreadWhereItIs) {
  OnThreadLimitedTo(1, [] {
    const cpu_set_t maker = OwnAffinity();
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    std::thread worker([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ran = true;
    });
    MoveOffThisProcessor(worker);
    const cpu_set_t kept = AffinityOf(worker);
    release = true;
    worker.join();
    EXPECT_TRUE(CPU_EQUAL(&kept, &maker));
    EXPECT_TRUE(ran);
  });
  std::thread finished([] {});
  finished.join();
  MoveOffThisProcessor(finished);  // not a running thread: nothing to move
}

// A thread started beside its maker leaves the maker's processor only to
// start: its work may run on every processor the maker may. Held off one for
// good, on two processors every such thread (the kept work threads, each
// student's writer of a PDF run) would be kept to the other one, and queue
// there while the maker's processor idled.
TEST(BesideThreadTest, WorkMayRunOnEveryProcessorOfItsMaker) {
  const cpu_set_t own = OwnAffinity();
  if (CPU_COUNT(&own) < 2) GTEST_SKIP() << "one processor only";
  for (int count : {2, 0}) {
    OnThreadLimitedTo(count, [count] {
      const cpu_set_t maker = OwnAffinity();
      // Kept work threads made here, with this thread's processors.
      EndWorkThreads();
      std::mutex mutex;
      std::vector<std::pair<std::string, cpu_set_t>> seen;
      const std::thread::id makerId = std::this_thread::get_id();
      const auto note = [&](const std::string& where) {
        if (std::this_thread::get_id() == makerId) return;
        const std::lock_guard<std::mutex> lock(mutex);
        seen.emplace_back(where, OwnAffinity());
      };
      BesideThread([&] { note("beside thread"); }).Done().get();
      std::thread started = StartThreadBeside([&] { note("thread started beside"); });
      started.join();
      // Slow enough items that the helpers take some.
      const auto slowly = [](const auto& work) {
        return [work](std::size_t) {
          work();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
      };
      RunOnWorkThreads(8, 1, slowly([&] { note("kept work thread"); }));
      BackgroundWork background(8, 1, slowly([&] { note("background work"); }));
      background.Wait();
      // A call from work on a work thread gets threads of its own.
      RunOnWorkThreads(2, 1, [&](std::size_t) {
        RunOnWorkThreads(8, 1, slowly([&] { note("a work thread's own helper"); }));
      });
      EndWorkThreads();
      for (const std::string where :
           {"beside thread", "thread started beside", "kept work thread", "a work thread's own helper"}) {
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == where; }))
            << where << " never ran (processors " << count << ")";
      }
      for (const auto& [where, affinity] : seen) {
        EXPECT_TRUE(CPU_EQUAL(&affinity, &maker))
            << where << " may run on " << CPU_COUNT(&affinity) << " of its maker's " << CPU_COUNT(&maker)
            << " processors";
      }
    });
  }
}

TEST(BesideThreadTest, RunsTheWorkAndWaitsForIt) {
  std::atomic<int> runs{0};
  {
    BesideThread work([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ++runs;
    });
    EXPECT_TRUE(work.Started());
  }
  EXPECT_EQ(runs, 1) << "destroyed before its work had run";

  std::atomic<bool> firstRan{false};
  std::atomic<bool> secondRan{false};
  BesideThread first([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    firstRan = true;
  });
  first = BesideThread([&] { secondRan = true; });
  EXPECT_TRUE(firstRan) << "replaced before its work had run";
  first.Done().get();
  EXPECT_TRUE(secondRan);

  BesideThread idle;
  EXPECT_FALSE(idle.Started());
}

TEST(BesideThreadTest, PassesOnWhatTheWorkThrew) {
  BesideThread work([] { throw std::runtime_error("damaged picture"); });
  try {
    work.Done().get();
    FAIL() << "nothing was passed on";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "damaged picture");
  }
}

}  // namespace
}  // namespace plat
