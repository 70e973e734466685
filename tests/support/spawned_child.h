#pragma once
// A child process the tests start with an environment of their own (the
// shipped program, a virtual display, a window manager), its standard and
// error output going to a file; ended (killed when it will not end) with the
// object.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

extern char** environ;

namespace reportserver {

class SpawnedChild {
 public:
  // The program is looked for on the PATH; a descriptor of this process
  // without FD_CLOEXEC stays open in the child.
  SpawnedChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& own : environment) replaced |= own.rfind(name + "=", 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~SpawnedChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      AwaitOrKillChild(pid_);
    }
  }
  SpawnedChild(const SpawnedChild&) = delete;
  SpawnedChild& operator=(const SpawnedChild&) = delete;
  bool started() const { return pid_ > 0 || ended_; }
  pid_t pid() const { return pid_; }
  // Whether the child still runs; once it has ended, `how()` says how.
  bool Running() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return pid_ > 0;
    pid_ = -1;
    ended_ = true;
    how_ = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                             : "ended by signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  const std::string& how() const { return how_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string how_;
};

}  // namespace reportserver
