#pragma once
// Ending a peer the tests started (an SMTP server, a print server): waits up
// to five seconds for it to end on its own, then kills it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace reportserver {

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
