#include "platform/beside_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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
