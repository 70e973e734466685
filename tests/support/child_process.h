#pragma once
// Ending a peer the tests started (an SMTP server, a print server): waits up
// to five seconds for it to end on its own, then kills it. Waiting for a
// child that should end by itself, with a bound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace reportserver {

// Waits up to `bound` for the child to end by itself and gives its wait
// status in `status`. At the bound the child is killed and the answer is
// false, `failure` saying what was waited for.
inline bool AwaitChild(pid_t pid, std::chrono::milliseconds bound, const std::string& waitedFor, int& status,
                       std::string& failure) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0) {
      failure = "no child " + std::to_string(pid) + " to wait for " + waitedFor;
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  failure = "waited " + std::to_string(bound.count()) + " ms for " + waitedFor + "; child " + std::to_string(pid) +
            " did not end and was killed";
  return false;
}

inline void AwaitOrKillChild(pid_t pid) {
  if (pid <= 0) return;
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace reportserver
