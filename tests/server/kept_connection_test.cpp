// The platform's HTTP client keeps its connections between requests: two
// requests in a row to the report server go over one connection (one that
// may not be sent twice only while the connection is fresh), a
// connection is never shared by requests of another trust, a connection the
// server closed costs a request that may be sent again nothing and never
// sends one that may not twice, the connections send without Nagle's
// delay, and abort, the idle limit, requests side by side, more trusts than
// sets of connections kept, the client's end and a forked child still
// behave.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "server/server_fixture.h"

namespace {

using server_test::ServerClientTest;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class KeptConnectionTest : public ServerClientTest {
 protected:
  // A command the server answers (with a refusal: no credentials), sent
  // straight through the platform's client.
  plat::HttpRequest Request(const std::string& command = "getforms", const std::string& body = "{}") const {
    plat::HttpRequest request;
    request.method = "POST";
    request.url = server_.BaseUrl() + "/live/" + command;
    request.body = body;
    request.headers.emplace_back("Content-Type", "application/json");
    request.caFile = server_.CaFile().string();
    return request;
  }

  // Waits until the server logged `count` requests.
  bool ServerSaw(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server_.Requests().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

void ExpectAnswered(const plat::HttpResponse& response) {
  EXPECT_EQ(response.outcome, plat::HttpOutcome::kFinished) << response.errorText;
  EXPECT_EQ(response.status, 200);
}

TEST_F(KeptConnectionTest, RequestsInARowShareOneConnection) {
  // Through the program's own requests, then straight: one that may be
  // sent again and one that may not.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                        server::RequestMembers::object(), 0),
              1)
        << server::LastServerError;
  }
  ASSERT_EQ(server_test::Header(server_.RequestsFor("getforms").at(0), "User-Agent"), "Firefox 54.0");
  ExpectAnswered(plat::PerformHttp(Request()));
  plat::HttpRequest once = Request("uploadform");
  once.allowResend = false;
  ExpectAnswered(plat::PerformHttp(once));
  EXPECT_EQ(server_.Requests().size(), 4u);
  EXPECT_EQ(server_.ConnectionsUsed(), 1u);
}

TEST_F(KeptConnectionTest, ARequestThatMayNotBeSentTwiceTakesAFreshConnectionAfterAPause) {
  // A server closes connections left idle; one that may be closing is not
  // trusted with a body that may not be sent again.
  plat::HttpRequest once = Request("uploadform");
  once.allowResend = false;
  ExpectAnswered(plat::PerformHttp(once));
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  ExpectAnswered(plat::PerformHttp(once));
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);
  ExpectAnswered(plat::PerformHttp(once));
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);
  // A request that may be sent again keeps the connection after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  ExpectAnswered(plat::PerformHttp(Request()));
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);
}

// The TCP_NODELAY option of every socket of this process connected to the
// port.
std::vector<int> NoDelayOfConnectionsTo(int port) {
  std::vector<int> options;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port) {
      continue;
    }
    int noDelay = -1;
    size = sizeof noDelay;
    ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size);
    options.push_back(noDelay);
  }
  return options;
}

TEST_F(KeptConnectionTest, KeptConnectionsSendWithoutDelay) {
  // A body larger than a segment, whose last piece would wait for the
  // server's delayed acknowledgement.
  plat::HttpRequest large = Request("uploadform", "{\"text\":\"" + std::string(200000, 'x') + "\"}");
  for (int i = 0; i < 2; ++i) ExpectAnswered(plat::PerformHttp(large));
  const std::vector<int> options = NoDelayOfConnectionsTo(server_.Port());
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options.front(), 1);
}

TEST_F(KeptConnectionTest, AConnectionIsNeverSharedByAnotherTrust) {
  reportserver::ReportServer other;
  ASSERT_TRUE(other.Start(reportserver::SeedSchoolOptions()));
  const std::filesystem::path both = data_ / "both.pem";
  {
    std::ofstream out(both, std::ios::binary);
    out << FileText(other.CaFile()) << FileText(server_.CaFile());
  }
  ExpectAnswered(plat::PerformHttp(Request()));

  // The kept connection was verified against the server's authority; a
  // request that trusts the system's authorities only, or another
  // authority, still has the server's certificate refused.
  for (const std::string& ca : {std::string(), other.CaFile().string()}) {
    SCOPED_TRACE(ca);
    plat::HttpRequest request = Request();
    request.caFile = ca;
    const plat::HttpResponse refused = plat::PerformHttp(request);
    EXPECT_EQ(refused.outcome, plat::HttpOutcome::kFailed);
    EXPECT_TRUE(refused.notSent);
  }
  EXPECT_EQ(server_.Requests().size(), 1u);

  // Another set of authorities that trusts the server has a connection of
  // its own; the first set's connection is still kept for it.
  plat::HttpRequest request = Request();
  request.caFile = both.string();
  ExpectAnswered(plat::PerformHttp(request));
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);
  ExpectAnswered(plat::PerformHttp(Request()));
  ExpectAnswered(plat::PerformHttp(request));
  EXPECT_EQ(server_.Requests().size(), 4u);
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);
}

TEST_F(KeptConnectionTest, MoreTrustsThanKeptPoolsStillAnswerSideBySide) {
  // Twelve CA files that each trust the server, so thirteen sets of kept
  // connections where eight are kept: the oldest idle ones make room, and
  // the set of a request under way is kept until it ends.
  server_.AddFault("getforms", reportserver::Fault::Delay(1500));
  auto slow = std::async(std::launch::async, [this] { return plat::PerformHttp(Request()); });
  ASSERT_TRUE(ServerSaw(1));
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const std::filesystem::path ca = data_ / ("trust" + std::to_string(i) + ".pem");
    {
      std::ofstream out(ca, std::ios::binary);
      out << FileText(server_.CaFile()) << "\n# copy " << i << "\n";
    }
    plat::HttpRequest request = Request("getstatus");
    request.caFile = ca.string();
    ExpectAnswered(plat::PerformHttp(request));
  }
  ExpectAnswered(slow.get());
  ExpectAnswered(plat::PerformHttp(Request("getstatus")));
}

TEST_F(KeptConnectionTest, AClosedConnectionNeverSendsABodyTwice) {
  struct Case {
    const char* what;
    bool allowResend;
  };
  for (const Case& c : {Case{"may be sent again", true}, Case{"may not be sent again", false}}) {
    SCOPED_TRACE(c.what);
    server_.ClearRequests();
    plat::HttpRequest request = Request("uploadform");
    request.allowResend = c.allowResend;
    ExpectAnswered(plat::PerformHttp(request));

    // The server closes the kept connection while it is idle.
    server_.CloseConnections();
    const plat::HttpResponse after = plat::PerformHttp(request);
    const std::size_t logged = server_.Requests().size() - 1;
    if (c.allowResend) {
      ExpectAnswered(after);
      EXPECT_EQ(logged, 1u);
    } else if (after.outcome == plat::HttpOutcome::kFinished) {
      EXPECT_EQ(logged, 1u);
    } else {
      EXPECT_EQ(after.outcome, plat::HttpOutcome::kFailed);
      EXPECT_LE(logged, 1u);
      EXPECT_TRUE(after.notSent || logged == 1u);
    }

    // The server cuts the kept connection once it has read the request: a
    // request that may be sent again is, on a new connection; one that may
    // not fails as possibly sent.
    ExpectAnswered(plat::PerformHttp(request));
    server_.ClearRequests();
    server_.AddFault("uploadform", reportserver::Fault::Drop());
    const plat::HttpResponse cut = plat::PerformHttp(request);
    if (c.allowResend) {
      ExpectAnswered(cut);
      EXPECT_EQ(server_.Requests().size(), 2u);
    } else {
      EXPECT_EQ(cut.outcome, plat::HttpOutcome::kFailed);
      EXPECT_FALSE(cut.notSent);
      EXPECT_EQ(server_.Requests().size(), 1u);
    }
  }
}

TEST_F(KeptConnectionTest, AbortTheIdleLimitAndProgressStillAct) {
  ExpectAnswered(plat::PerformHttp(Request()));  // a kept connection

  server_.AddFault("getforms", reportserver::Fault::Delay(30000));
  std::atomic<std::int32_t> abort{0};
  plat::HttpRequest request = Request();
  request.abortFlag = &abort;
  int progressCalls = 0;
  bool progressOnCaller = true;
  const std::thread::id caller = std::this_thread::get_id();
  request.progress = [&](std::int64_t, std::int64_t) {
    ++progressCalls;
    progressOnCaller = progressOnCaller && std::this_thread::get_id() == caller;
  };
  std::thread aborter([&] {
    if (ServerSaw(2)) abort.store(1);
  });
  const auto start = std::chrono::steady_clock::now();
  const plat::HttpResponse aborted = plat::PerformHttp(request);
  aborter.join();
  EXPECT_EQ(aborted.outcome, plat::HttpOutcome::kAborted);
  EXPECT_FALSE(aborted.notSent);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_GE(progressCalls, 2);
  EXPECT_TRUE(progressOnCaller);

  server_.AddFault("getforms", reportserver::Fault::Delay(30000));
  plat::HttpRequest idle = Request();
  idle.idlePollLimit = 3;
  EXPECT_EQ(plat::PerformHttp(idle).outcome, plat::HttpOutcome::kIdleTimeout);
  ExpectAnswered(plat::PerformHttp(Request()));
}

TEST_F(KeptConnectionTest, RequestsGoSideBySide) {
  ExpectAnswered(plat::PerformHttp(Request()));
  server_.ClearRequests();
  // A slow request does not hold up the one that comes after it.
  server_.AddFault("getforms", reportserver::Fault::Delay(2500));
  auto slow = std::async(std::launch::async, [this] { return plat::PerformHttp(Request()); });
  ASSERT_TRUE(ServerSaw(1));
  ExpectAnswered(plat::PerformHttp(Request("getstatus")));
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  ExpectAnswered(slow.get());
}

TEST_F(KeptConnectionTest, TheClientsEndFailsWhatIsUnderWayAndALaterRequestStartsItAgain) {
  ExpectAnswered(plat::PerformHttp(Request()));
  server_.ClearRequests();
  server_.AddFault("getforms", reportserver::Fault::Delay(30000));
  auto slow = std::async(std::launch::async, [this] { return plat::PerformHttp(Request()); });
  ASSERT_TRUE(ServerSaw(1));
  plat::EndHttpClient();
  ASSERT_EQ(slow.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const plat::HttpResponse ended = slow.get();
  EXPECT_EQ(ended.outcome, plat::HttpOutcome::kFailed);
  EXPECT_FALSE(ended.notSent);
  server_.ClearFaults();
  ExpectAnswered(plat::PerformHttp(Request()));
  EXPECT_EQ(server_.ConnectionsUsed(), 2u);  // the ended client's connection closed
}

TEST_F(KeptConnectionTest, AForkedChildMakesANetworkThreadOfItsOwn) {
  ExpectAnswered(plat::PerformHttp(Request()));
  // The child gets a copy of every lock as it was at the fork: one that a
  // thread of this process held in the middle of its work (the allocator's
  // under the sanitizers, the TLS library's) stays held in the child for
  // ever. The server's and the client's threads are let finish the request
  // and wait first.
  ASSERT_TRUE(ServerSaw(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const plat::HttpResponse response = plat::PerformHttp(Request());
    ::_exit(response.outcome == plat::HttpOutcome::kFinished && response.status == 200 ? 0 : 1);
  }
  // A child that does not end is a failure, not a test run that never ends.
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the forked child's request did not end within 60 s";
  }
  ASSERT_EQ(ended, child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectAnswered(plat::PerformHttp(Request()));
  EXPECT_EQ(server_.RequestsFor("getforms").size(), 3u);
}

}  // namespace
