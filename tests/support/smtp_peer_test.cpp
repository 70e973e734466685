// The tests' SMTP server counts the connections its clients make from the
// first: "mute:N" holds back the greeting of the client's N-th connection,
// whatever the server did to make itself ready.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/smtp_peer.h"

namespace {

// A connection to the peer; `Greeted` reads what it has sent so far.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Takes what came; true once the greeting's line is whole.
  bool Take() {
    char buffer[512];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) text_.append(buffer, static_cast<std::size_t>(n));
    return text_.find("220") == 0 && text_.find("\r\n") != std::string::npos;
  }
  const std::string& text() const { return text_; }

 private:
  int fd_;
  bool connected_ = false;
  std::string text_;
};

// Two connections opened one after the other; the order in which their
// greetings came (0 the first connection), within a bound.
std::vector<int> GreetingOrder(int port) {
  Connection first(port);
  Connection second(port);
  EXPECT_TRUE(first.connected() && second.connected());
  Connection* connections[] = {&first, &second};
  std::vector<int> order;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    pollfd fds[2] = {{first.fd(), POLLIN, 0}, {second.fd(), POLLIN, 0}};
    if (::poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      const bool done = std::find(order.begin(), order.end(), i) != order.end();
      if (!done && (fds[i].revents & (POLLIN | POLLHUP)) != 0 && connections[i]->Take()) order.push_back(i);
    }
  }
  EXPECT_EQ(order.size(), 2u) << "waited 60 s for both greetings; got '" << first.text() << "' and '"
                              << second.text() << "'";
  return order;
}

TEST(SmtpPeerFaults, AMutedConnectionIsTheClientsNthWhateverTheServerMadeToGetReady) {
  struct Case {
    const char* fault;
    std::vector<int> order;  // of the greetings
  };
  const Case cases[] = {{"mute:1", {1, 0}}, {"mute:2", {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The muted greeting comes after 3 s: long after the other one.
    reportserver::SmtpPeer peer("starttls", 3, {}, c.fault);
    ASSERT_TRUE(peer.ready());
    EXPECT_EQ(GreetingOrder(peer.port()), c.order);
    EXPECT_EQ(peer.Connections(), 2);
  }
}

}  // namespace
