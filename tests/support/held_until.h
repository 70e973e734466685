#pragma once
// A thread a test holds on purpose (a drawing thread at its gate, say) until
// the test lets it go: a minute at most, so that a test that failed before
// letting go never holds the thread, and with it the run, for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace reportserver {

inline void HoldUntilReleased(const std::atomic<bool>& release, const char* held) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!release.load()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << held << " was not let go within 60 s";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace reportserver
