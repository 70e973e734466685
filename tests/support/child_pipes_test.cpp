// The children the tests start hold only their own pipes: a pipe opened
// for one child and left open in a later one would keep it from seeing its
// input end, so that a wait for the first waits on the second instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "core/temp_folder.h"
#include "support/bounded_child.h"
#include "support/lock_holder.h"
#include "support/smtp_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pipes open in a child started now, one "/proc/self/fd/N" a line.
std::string PipesOfANewChild() {
  reportserver::BoundedChild child({"/usr/bin/find", "-L", "/proc/self/fd", "-maxdepth", "1", "-type", "p"}, {});
  const reportserver::BoundedRun run = child.Wait(std::chrono::seconds(30), "find to list its pipes");
  EXPECT_TRUE(run.ended) << run.stall;
  std::istringstream lines(run.output);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("/proc/self/fd/", 0) == 0) kept += line + "\n";
  }
  return kept;
}

// A child started before them holds the pipes the test program was given
// when it started (its output pipe is 1 and 2).
TEST(ChildPipes, AChildStartedLaterHoldsNoPipeOfAnEarlierOne) {
  const std::string given = PipesOfANewChild();
  reportserver::SmtpPeer peer("plain");
  ASSERT_TRUE(peer.ready());
  core_test::TempFolder folder;
  reportserver::LockHolderProcess holder;
  ASSERT_TRUE(holder.Hold(folder.path() / "running.lock"));
  EXPECT_EQ(PipesOfANewChild(), given);
}

// Two holders at once: the first lets go of its lock as soon as it is told
// to, whatever the second, started after it, still holds.
TEST(ChildPipes, AHolderEndsWhenReleasedWhileALaterOneRuns) {
  core_test::TempFolder folder;
  reportserver::LockHolderProcess first;
  reportserver::LockHolderProcess second;
  ASSERT_TRUE(first.Hold(folder.path() / "first.lock"));
  ASSERT_TRUE(second.Hold(folder.path() / "second.lock"));
  const Clock::time_point start = Clock::now();
  std::string failure;
  EXPECT_TRUE(first.Release(&failure)) << failure;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  reportserver::LockHolderProcess again;
  EXPECT_TRUE(again.Hold(folder.path() / "first.lock")) << "the first lock is still held";
}

}  // namespace
