#pragma once
// A child process that a test starts fresh (posix_spawn, never a fork of the
// threaded test program) and waits for with a bound. Its standard and error
// output go to one pipe and, when asked, a report descriptor of its own to
// another; both are read while it runs. A child that has not ended at the
// bound has its stack taken (gdb, itself bounded, when it is installed) and
// is killed, and the wait says what it waited for and where the child stood.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace reportserver {

struct BoundedRun {
  bool ended = false;  // by itself, within the bound
  int status = 0;      // its wait status once ended
  std::string report;  // what it wrote to its report descriptor
  std::string output;  // its standard and error output
  std::string stall;   // when it did not end: what was waited for, where it stood
};

class BoundedChild {
 public:
  // Starts `arguments` (argument 0 is the program's path) with this
  // process's environment less the variables named in `dropped` (prefixes),
  // plus `added`. With `reportDescriptor` >= 0 the child finds the report
  // pipe's writing end at that descriptor.
  BoundedChild(const std::vector<std::string>& arguments, const std::vector<std::string>& added,
               const std::vector<std::string>& dropped = {}, int reportDescriptor = -1) {
    int output[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    if (reportDescriptor >= 0 && ::pipe2(report, O_CLOEXEC) != 0) {
      CloseBoth(output);
      return;
    }
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      bool drop = false;
      for (const std::string& prefix : dropped) drop |= std::strncmp(*e, prefix.c_str(), prefix.size()) == 0;
      if (!drop) environment.push_back(*e);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    if (reportDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, report[1], reportDescriptor);
    // The test program may block signals its child must take as they come.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    output_ = output[0];
    if (reportDescriptor >= 0) {
      ::close(report[1]);
      report_fd_ = report[0];
    }
    if (pid_ <= 0) {
      Close(output_);
      Close(report_fd_);
    }
  }
  ~BoundedChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    Close(output_);
    Close(report_fd_);
  }
  BoundedChild(const BoundedChild&) = delete;
  BoundedChild& operator=(const BoundedChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads the child's output until its report holds `text`, `bound` at
  // most from now; false when the child ended or the bound passed first.
  bool AwaitReport(const std::string& text, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (report_.find(text) == std::string::npos) {
      if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline) return false;
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        ended_ = true;
      }
      Pump(20);
    }
    return true;
  }

  // Reads the child's output until it ends, `bound` at most from now. At
  // the bound the child's stack is taken and the child killed; `stall` then
  // names `waitedFor`, the child's report so far, its last output and its
  // stack.
  BoundedRun Wait(std::chrono::milliseconds bound, const std::string& waitedFor) {
    using Clock = std::chrono::steady_clock;
    BoundedRun run;
    if (pid_ <= 0 && !ended_) {
      run.stall = "the child for " + waitedFor + " could not be started";
      return run;
    }
    const auto deadline = Clock::now() + bound;
    // Once the child has ended, output still on its way (from a process it
    // left behind holding the pipes) is read for a moment longer at most.
    auto drainUntil = ended_ ? Clock::now() + std::chrono::seconds(2) : Clock::time_point::max();
    for (;;) {
      if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        ended_ = true;
        drainUntil = Clock::now() + std::chrono::seconds(2);
      }
      if (output_ < 0 && report_fd_ < 0 && pid_ < 0) break;
      const auto now = Clock::now();
      if (pid_ < 0 && now >= drainUntil) break;
      if (pid_ > 0 && now >= deadline) {
        run.stall = Stall(bound, waitedFor);
        break;
      }
      // The child's end is seen within 20 ms even while it writes nothing.
      Pump(20);
    }
    Close(output_);
    Close(report_fd_);
    run.ended = ended_;
    run.status = status_;
    run.report = report_;
    run.output = output_text_;
    return run;
  }

 private:
  static void CloseBoth(int fds[2]) {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Reads what `fd` holds now without waiting; closes it at its end.
  static void ReadReady(int& fd, std::string& into) {
    if (fd < 0) return;
    for (;;) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0) return;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      Close(fd);
      return;
    }
  }
  static std::string Tail(const std::string& text, std::size_t size) {
    if (text.empty()) return "(nothing)";
    return text.size() <= size ? text : "..." + text.substr(text.size() - size);
  }
  // The stack of every thread of the child, by gdb within half a minute.
  std::string Stack() const {
    if (::access("/usr/bin/gdb", X_OK) != 0) return "(no stack: gdb is not installed)";
    BoundedChild gdb({"/usr/bin/gdb", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p",
                      std::to_string(pid_), "-ex", "thread apply all bt"},
                     {}, {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"});
    const BoundedRun taken = gdb.Wait(std::chrono::seconds(30), "gdb to take the stack");
    if (!taken.ended) return "(no stack: gdb did not answer within 30 s)";
    const std::size_t first = taken.output.find("\nThread ");
    return first == std::string::npos ? "(no stack: " + Tail(taken.output, 2000) + ")"
                                      : taken.output.substr(first + 1);
  }
  // Waits up to `milliseconds` for output, and reads what came.
  void Pump(int milliseconds) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {output_, report_fd_})
      if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    ::poll(fds, count, milliseconds);
    ReadReady(output_, output_text_);
    ReadReady(report_fd_, report_);
  }
  std::string Stall(std::chrono::milliseconds bound, const std::string& waitedFor) {
    std::string stall = "waited " + std::to_string(bound.count()) + " ms for " + waitedFor + ", but child " +
                        std::to_string(pid_) + " did not end.\nIts report so far: " + Tail(report_, 2000) +
                        "\nIts last output: " + Tail(output_text_, 2000) + "\nIts stack: " + Stack();
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return stall;
  }

  pid_t pid_ = -1;
  bool ended_ = false;  // by itself
  int status_ = 0;
  int output_ = -1;
  int report_fd_ = -1;
  std::string output_text_;
  std::string report_;
};

}  // namespace reportserver
