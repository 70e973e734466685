#pragma once
// A second process asking for the flock of a file, as a second copy of the
// program does: it takes the lock (or finds it taken), says which, and
// keeps what it got until Release() or the test's end. The child uses only
// calls that are safe after a fork of a process with threads.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace reportserver {

class LockHolderProcess {
 public:
  LockHolderProcess() = default;
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;
  ~LockHolderProcess() { Release(); }

  // Starts the process on `file`; true when it holds the lock.
  bool Hold(const std::filesystem::path& file) {
    Release();
    const std::string path = file.string();
    int told[2];
    int release[2];
    // Neither pipe is left open in another child started later, nor is any
    // other child's in this one: a pipe held elsewhere would keep its
    // reader from ever seeing its end.
    if (::pipe2(told, O_CLOEXEC) != 0) return false;
    if (::pipe2(release, O_CLOEXEC) != 0) {
      ::close(told[0]);
      ::close(told[1]);
      return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      CloseAllBut(told[1], release[0]);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
      (void)!::write(told[1], &held, 1);
      char ignored;
      while (::read(release[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(told[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = '0';
    const bool heard = pid_ > 0 && ::read(told[0], &held, 1) == 1;
    ::close(told[0]);
    return heard && held == '1';
  }

  // Ends the process, and with it its lock. False when it did not end by
  // itself once told to (it is killed then), `failure` saying so.
  bool Release(std::string* failure = nullptr) {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    int status = 0;
    std::string unended;
    const bool ended =
        pid_ <= 0 || AwaitChild(pid_, std::chrono::seconds(30), "the lock's holder to end", status, unended);
    pid_ = -1;
    if (failure != nullptr) *failure = unended;
    return ended;
  }

 private:
  // Closes every descriptor above the standard ones but `a` and `b`.
  static void CloseAllBut(int a, int b) {
    const unsigned low = static_cast<unsigned>(a < b ? a : b);
    const unsigned high = static_cast<unsigned>(a < b ? b : a);
    if (low > 3) ::close_range(3, low - 1, 0);
    if (high > low + 1) ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
  }
  pid_t pid_ = -1;
  int release_ = -1;
};

}  // namespace reportserver
