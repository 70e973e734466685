#pragma once
// A loopback port held without listening: a connection to it is refused at
// once, and no server can take it while it is held. A test that needs a
// server it cannot reach points the program here, never at the port of a
// server it stopped: once freed, another test's server may take that port.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace reportserver {

// Binds `fd` to a free loopback port (listening on it when asked); the port,
// 0 when none could be had.
inline int BindLoopback(int fd, bool listening) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
  if (listening && ::listen(fd, 16) != 0) return 0;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

class HeldPort {
 public:
  HeldPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), port_(BindLoopback(fd_, false)) {}
  ~HeldPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int Port() const { return port_; }  // 0 when no port could be held
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback port that listens and never answers: a connection to it is
// made (the system takes it) and then waits for ever for the server's first
// word, as with a server that hangs.
class SilentPort {
 public:
  SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), port_(BindLoopback(fd_, true)) {}
  ~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  int Port() const { return port_; }  // 0 when no port could be had
  // Whether a connection came (and waits, never taken) within the time.
  bool AwaitConnection(int milliseconds) const {
    pollfd watched{fd_, POLLIN, 0};
    return ::poll(&watched, 1, milliseconds) == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace reportserver
