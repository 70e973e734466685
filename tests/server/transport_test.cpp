// The three transports against the local server: each carries a command,
// certificates are verified, unusable replies move a reading request on,
// a request that changes data is sent once, Cancel stops a slow request,
// status codes show their sentence, and a real HTTP proxy carries requests
// for other hosts while loopback hosts are always reached directly.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/request.h"
#include "server/server_fixture.h"
#include "server/update_check.h"

namespace {

using server_test::Header;
using server_test::ServerClientTest;

struct TransportCase {
  int mode;
  const char* userAgent;
  int choiceAfter;
};
constexpr TransportCase kTransports[] = {
    {server::kConnectionDirect, "Firefox 54.0", 0},
    {server::kConnectionCurl, "Veltrano", 2},
    {server::kConnectionSystem, "Firefox 54.0", 4},
};

// Requests of the system transport take the environment's proxy.
void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
}

class TransportTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ClearProxyEnvironment();
    ServerClientTest::SetUp();
  }
  void TearDown() override {
    ClearProxyEnvironment();
    ServerClientTest::TearDown();
  }

  std::int32_t GetForms() {
    return server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                     server::RequestMembers::object(), 0);
  }
};

TEST_F(TransportTest, EachTransportCarriesACommand) {
  for (const TransportCase& t : kTransports) {
    SCOPED_TRACE(t.mode);
    server_.ClearRequests();
    core::Connection.ConnectionMode = t.mode;
    ASSERT_EQ(GetForms(), 1) << server::LastServerError;
    const auto sent = server_.RequestsFor("getforms");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Header(sent[0], "User-Agent"), t.userAgent);
    EXPECT_EQ(server::ServerChoice.load(), t.choiceAfter);
  }
}

TEST_F(TransportTest, TheFirstRequestStartsFromTheStoredServerChoice) {
  server::ServerChoice.store(server::kServerChoiceNotRead);
  core::Connection.ServerChoice = 2;  // "UsingServer": libcurl
  ASSERT_EQ(GetForms(), 1) << server::LastServerError;
  EXPECT_EQ(Header(server_.RequestsFor("getforms").at(0), "User-Agent"), "Veltrano");
  EXPECT_EQ(server::ServerChoice.load(), 2);
}

TEST_F(TransportTest, ACertificateOfAnUnknownAuthorityIsRefused) {
  reportserver::ReportServer other;
  ASSERT_TRUE(other.Start(reportserver::SeedSchoolOptions()));
  core::Connection.CaFile = other.CaFile().string();
  for (const TransportCase& t : kTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    EXPECT_EQ(GetForms(), 0);
    EXPECT_FALSE(server::LastServerError.empty());
  }
  EXPECT_TRUE(server_.Requests().empty());  // nothing ever reached the server
}

TEST_F(TransportTest, ANonJsonReplyToAReadingCommandMovesToTheNextTransport) {
  server::ServerChoice.store(1);  // the platform's client, second host
  server_.AddFault("getforms", reportserver::Fault::NotJson());
  ASSERT_EQ(GetForms(), 1) << server::LastServerError;
  const auto sent = server_.RequestsFor("getforms");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fault, "not json");
  EXPECT_EQ(Header(sent[0], "User-Agent"), "Firefox 54.0");
  EXPECT_EQ(Header(sent[1], "User-Agent"), "Veltrano");  // libcurl, first host
  EXPECT_EQ(server::ServerChoice.load(), 2);
}

TEST_F(TransportTest, ACommandThatChangesDataIsSentOnce) {
  // A reply that is no answer.
  server_.AddFault("subscribe", reportserver::Fault::NotJson());
  EXPECT_EQ(server::SubscribeToUpdateNews("Helen Wright", "h.wright@brookfield.example", server_test::kAccount,
                                          server_test::kTutor, 0),
            "");
  EXPECT_TRUE(server::LastServerError.starts_with("Cannot open JSON data.\r\r")) << server::LastServerError;
  // A connection cut after the request was sent.
  server_.AddFault("subscribe", reportserver::Fault::Drop());
  EXPECT_EQ(server::SubscribeToUpdateNews("Helen Wright", "h.wright@brookfield.example", server_test::kAccount,
                                          server_test::kTutor, 0),
            "");
  EXPECT_FALSE(server::LastServerError.empty());
  EXPECT_EQ(server_.RequestsFor("subscribe").size(), 2u);
  EXPECT_TRUE(server_.Subscriptions().empty());
  // An HTTP error status.
  server_.AddFault("uploadform", reportserver::Fault::Status(404));
  EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "uploadform",
                                      server::RequestMembers::object(), 0),
            0);
  EXPECT_EQ(server_.RequestsFor("uploadform").size(), 1u);
  EXPECT_EQ(server::HttpStatusMessageBody(server::LastServerError), server::HttpStatusSentence(404));
  // The same cut connection on a reading command is tried again.
  server_.AddFault("getforms", reportserver::Fault::Drop());
  EXPECT_EQ(GetForms(), 1) << server::LastServerError;
  EXPECT_EQ(server_.RequestsFor("getforms").size(), 2u);
}

TEST_F(TransportTest, ACommandThatChangesDataTakesAFreshConnectionAfterAPause) {
  // A server closes connections left idle; a kept connection idle for 3 s
  // is no longer trusted with a body that may not be sent again.
  for (const TransportCase& t : kTransports) {
    SCOPED_TRACE(t.mode);
    server_.ClearRequests();
    core::Connection.ConnectionMode = t.mode;
    // (The server refuses the empty form; it is the connection that counts.)
    auto upload = [] {
      server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "uploadform",
                                server::RequestMembers::object(), 0);
    };
    upload();
    upload();
    const std::size_t kept = server_.ConnectionsUsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(3300));
    upload();
    EXPECT_EQ(server_.RequestsFor("uploadform").size(), 3u);
    EXPECT_EQ(server_.ConnectionsUsed(), kept + 1);
  }
}

TEST_F(TransportTest, AWebPageIsNoAnswerWhileAPaddedReplyIsRead) {
  // A captive portal's page: a reading command is sent again...
  server_.AddFault("getforms", reportserver::Fault::Html());
  ASSERT_EQ(GetForms(), 1) << server::LastServerError;
  EXPECT_EQ(server_.RequestsFor("getforms").size(), 2u);
  // ...a command that changes data is not, and the page counts as no reply.
  server_.AddFault("uploadform", reportserver::Fault::Html());
  EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "uploadform",
                                      server::RequestMembers::object(), 0),
            0);
  EXPECT_EQ(server::LastServerError, server::kNoReplyText);
  EXPECT_EQ(server_.RequestsFor("uploadform").size(), 1u);

  // A reply behind a byte-order mark and blank lines, with LF line ends, is
  // read at once, by reading and changing commands alike.
  server_.AddFault("getforms", reportserver::Fault::Padded());
  ASSERT_EQ(GetForms(), 1) << server::LastServerError;
  EXPECT_EQ(server_.RequestsFor("getforms").size(), 3u);
  server_.AddFault("subscribe", reportserver::Fault::Padded());
  EXPECT_FALSE(server::SubscribeToUpdateNews("Helen Wright", "h.wright@brookfield.example", server_test::kAccount,
                                             server_test::kTutor, 0)
                   .empty());
  EXPECT_EQ(server::LastServerError, "");
  EXPECT_EQ(server_.RequestsFor("subscribe").size(), 1u);
  EXPECT_EQ(server_.Subscriptions().size(), 1u);
}

TEST_F(TransportTest, AStatusCodeShowsItsSentenceAfterEveryAttempt) {
  core::Connection.ConnectionMode = server::kConnectionDirect;
  server_.AddFault("version", reportserver::Fault::Status(503).Always());
  EXPECT_EQ(server::CheckForSoftwareUpdate(), 0);
  EXPECT_EQ(server_.RequestsFor("version").size(), 11u);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_EQ(ui_.warnings[0], "Network system message:\x1b" + std::string(server::HttpStatusSentence(503)));
  EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(TransportTest, CancelStopsASlowRequest) {
  for (const TransportCase& t : kTransports) {
    SCOPED_TRACE(t.mode);
    server_.ClearRequests();
    ui_ = server_test::UiRecord{};
    core::Connection.ConnectionMode = t.mode;
    server_.AddFault("getforms", reportserver::Fault::Delay(30000));
    // Cancel is pressed once the server is busy with the request.
    ui_.duringWait = [this](int) {
      if (!server_.RequestsFor("getforms").empty() && server::RequestAbortFlag.load() == 0) {
        core::CancelServerWait();
      }
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetForms(), 0);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 8);  // far less than the server's delay
    EXPECT_EQ(server::LastServerError, "Request aborted.");
    EXPECT_EQ(server::RequestAbortFlag.load(), 1);
    EXPECT_EQ(server_.RequestsFor("getforms").size(), 1u);  // no further attempt
    server_.ClearFaults();
  }
}

TEST_F(TransportTest, LinksAreTestedForReachability) {
  options_.downloads["Veltrano.exe"] = "program";
  ASSERT_TRUE(StartServer());
  EXPECT_EQ(server::ProbeUrlReachable(server_.BaseUrl() + "/downloads/Veltrano.exe"), 1);
  EXPECT_EQ(server::ProbeUrlReachable(server_.BaseUrl() + "/downloads/Other.exe"), -1);
  EXPECT_EQ(server::ProbeUrlReachable("mailto:office@brookfield.example"), 0);
  const std::string address = server_.BaseUrl() + "/downloads/Veltrano.exe";
  server_.Stop();
  EXPECT_EQ(server::ProbeUrlReachable(address), -1);
}

// --- Through a real HTTP proxy ------------------------------------------------

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool PortAccepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string TinyproxyBinary() {
  for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy", "/usr/local/bin/tinyproxy"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

// A tinyproxy of this test on a free loopback port, logging every request
// line it is sent. It opens tunnels only to port 1, where nothing listens:
// a request for another host is logged and refused, never sent on (its
// host name is not even looked up), so no test traffic leaves this computer.
class Tinyproxy {
 public:
  // `basicAuth` ("user password"), when given, is asked of every client.
  Tinyproxy(const std::string& binary, const std::filesystem::path& folder, std::string basicAuth = {})
      : log_(folder / "tinyproxy.log"), basicAuth_(std::move(basicAuth)) {
    // Another process may take the free port before tinyproxy binds it:
    // tinyproxy then ends at once, and another port is tried.
    for (int attempt = 0; attempt < 10 && !Running(); ++attempt) Launch(binary, folder);
  }
  ~Tinyproxy() { Stop(); }
  // Up and listening: the process still runs and its port accepts.
  bool Running() const {
    if (pid_ <= 0) return false;
    if (::kill(pid_, 0) != 0) return false;
    return PortAccepts(port_);
  }
  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request lines the proxy was sent so far ("CONNECT host:port HTTP/1.1").
  std::vector<std::string> Requests() const {
    std::ifstream in(log_);
    std::string line;
    std::vector<std::string> requests;
    constexpr std::string_view kMark = "Request (file descriptor ";
    while (std::getline(in, line)) {
      const std::size_t at = line.find(kMark);
      const std::size_t colon = at == std::string::npos ? at : line.find("): ", at);
      if (colon != std::string::npos) requests.push_back(line.substr(colon + 3));
    }
    return requests;
  }
  // The tunnels refused for their port after the client was let in (its
  // credentials, when asked for, accepted).
  std::size_t TunnelsRefused() const {
    std::ifstream in(log_);
    std::string line;
    std::size_t count = 0;
    while (std::getline(in, line)) count += line.find("Refused CONNECT method") != std::string::npos ? 1 : 0;
    return count;
  }

 private:
  void Launch(const std::string& binary, const std::filesystem::path& folder) {
    Stop();
    port_ = FreeLoopbackPort();
    const std::filesystem::path config = folder / "tinyproxy.conf";
    std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                          << "Allow 127.0.0.1\nConnectPort 1\nLogLevel " << (basicAuth_.empty() ? "Connect" : "Info")
                          << "\nLogFile \"" << log_.string() << "\"\n";
    if (!basicAuth_.empty()) std::ofstream(config, std::ios::app) << "BasicAuth " << basicAuth_ << "\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(binary.c_str(), binary.c_str(), "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits until it listens or has ended; a loaded machine may take long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      if (PortAccepts(port_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  std::filesystem::path log_;
  std::string basicAuth_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Every transport with a proxy set: the program's own for the platform's
// client and libcurl, the environment's for the system transport.
TEST_F(TransportTest, LoopbackHostsGoDirectAndOtherHostsThroughTheProxy) {
  const std::string binary = TinyproxyBinary();
  if (binary.empty()) GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps.sh installs it)";
  Tinyproxy proxy(binary, data_.path());
  ASSERT_TRUE(proxy.Running());
  options_.downloads["Veltrano.exe"] = "program";
  ASSERT_TRUE(StartServer());
  const std::string port = std::to_string(server_.Port());

  struct Target {
    std::string address;
    bool proxied;
    bool reachesServer;  // the local server answers it
  };
  const Target targets[] = {
      {"https://127.0.0.1:" + port + "/downloads/Veltrano.exe", false, true},
      {"https://localhost:" + port + "/downloads/Veltrano.exe", false, true},
      // Plain HTTP, as with "ServerSSL" off: a proxy would see the whole
      // request, the password's digest too.
      {"http://127.0.0.1:" + port + "/live/validate", false, false},
      {"http://127.8.9.10:" + std::to_string(FreeLoopbackPort()) + "/live/validate", false, false},
      {"https://[::1]:" + std::to_string(FreeLoopbackPort()) + "/live/validate", false, false},
      {"https://reports.invalid/live/validate", true, false},
  };
  for (const int mode : {server::kConnectionDirect, server::kConnectionCurl, server::kConnectionSystem}) {
    core::Connection.ConnectionMode = mode;
    core::Connection.ProxyEnabled = mode == server::kConnectionSystem ? 0 : 1;
    core::Connection.ProxyHost = "127.0.0.1";
    core::Connection.ProxyPort = proxy.Port();
    core::Connection.ProxyType = server::kProxyHttp;
    ClearProxyEnvironment();
    if (mode == server::kConnectionSystem) {
      setenv("https_proxy", proxy.Address().c_str(), 1);
      setenv("http_proxy", proxy.Address().c_str(), 1);
    }
    for (const Target& target : targets) {
      SCOPED_TRACE(std::to_string(mode) + " " + target.address);
      const std::size_t before = proxy.Requests().size();
      server_.ClearRequests();
      server::ServerRequestBlock block;
      block.Settings = server::TransportSettingsInForce();
      server::RequestAbortFlag.store(0);
      server::PerformHttpRequest(target.address, "", block, 0);
      const std::vector<std::string> seen = proxy.Requests();
      if (target.proxied) {
        ASSERT_GT(seen.size(), before) << block.Error;
        EXPECT_TRUE(seen.back().starts_with("CONNECT reports.invalid:443 ")) << seen.back();
        EXPECT_EQ(block.LastHttpStatus, 0);  // the proxy refused the tunnel
      } else {
        EXPECT_EQ(seen.size(), before) << seen.back();
      }
      if (target.reachesServer) {
        EXPECT_EQ(block.LastHttpStatus, 200) << block.Error;
        EXPECT_EQ(server_.RequestsFor("download").size(), 1u);
      }
    }
  }
}

TEST_F(TransportTest, AProxyThatAsksForCredentialsLetsInOnlyTheRightOnes) {
  const std::string binary = TinyproxyBinary();
  if (binary.empty()) GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps.sh installs it)";
  Tinyproxy proxy(binary, data_.path(), "alice s3cret");
  ASSERT_TRUE(proxy.Running());
  for (const int mode : {server::kConnectionDirect, server::kConnectionCurl}) {
    for (const char* password : {"s3cret", "wrong"}) {
      SCOPED_TRACE(std::to_string(mode) + " " + password);
      core::Connection.ConnectionMode = mode;
      core::Connection.ProxyEnabled = 1;
      core::Connection.ProxyHost = "127.0.0.1";
      core::Connection.ProxyPort = proxy.Port();
      core::Connection.ProxyType = server::kProxyHttp;
      core::Connection.ProxyUser = "alice";
      core::Connection.ProxyPassword = password;
      const std::size_t before = proxy.TunnelsRefused();
      server::ServerRequestBlock block;
      block.Settings = server::TransportSettingsInForce();
      server::RequestAbortFlag.store(0);
      server::PerformHttpRequest("https://reports.invalid/live/validate", "", block, 0);
      EXPECT_EQ(block.LastHttpStatus, 0);
      // Let in, the tunnel is then refused for its port; kept out, never.
      EXPECT_EQ(proxy.TunnelsRefused() > before, std::string(password) == "s3cret") << block.Error;
    }
  }
}

}  // namespace
