// A virtual X display (Xvfb) for the tests that drive the shipped program.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace reportserver {

// Xvfb's command line: the first free display, named on `readyFd` once it
// listens. It never resets: an X server resets when its last client leaves,
// and a program connecting just then (while a polling xdotool run ends) is
// dropped and cannot start.
inline std::vector<std::string> XvfbArguments(int readyFd, const std::string& screen) {
  return {"Xvfb", "-displayfd", std::to_string(readyFd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
}

// The display number Xvfb writes on the pipe's read end `fd` (closed here),
// waiting at most 20 s; empty when none came.
inline std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd p{fd, POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    char buffer[16];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t end = number.find('\n');
  return end == std::string::npos ? std::string() : number.substr(0, end);
}

// The first window number among xdotool's output lines (xdotool may print
// a warning line of its own, a window property it could not read, among
// them: only a number is a window); empty when there is none.
inline std::string FirstWindowNumber(const std::string& lines) {
  std::size_t from = 0;
  while (from < lines.size()) {
    const std::size_t end = std::min(lines.find('\n', from), lines.size());
    const std::string line = lines.substr(from, end - from);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
    from = end + 1;
  }
  return {};
}

}  // namespace reportserver
