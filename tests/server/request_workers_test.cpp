// Requests run on the few request workers kept for the session, and every
// transport keeps its connection between them: requests in a row go over
// one connection on one worker, a connection the server closed is replaced
// without sending a command that changes data twice, and a CA file is read
// again when it changes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/request.h"
#include "server/server_fixture.h"

namespace {

using server_test::Header;
using server_test::ServerClientTest;

struct TransportOfRequest {
  int mode;
  const char* userAgent;
};
constexpr TransportOfRequest kRequestTransports[] = {
    {server::kConnectionDirect, "Firefox 54.0"},
    {server::kConnectionCurl, "Veltrano"},
    {server::kConnectionSystem, "Firefox 54.0"},
};

class RequestWorkersTest : public ServerClientTest {
 protected:
  void SetUp() override {
    // Requests of the system transport take the environment's proxy.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
      unsetenv(name);
    }
    ServerClientTest::SetUp();
  }

  // A command as the program sends it: 1 when the server said "ok".
  static std::int32_t Send(const char* command) {
    return server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, command,
                                     server::RequestMembers::object(), 0);
  }
};

TEST_F(RequestWorkersTest, RequestsInARowShareOneConnectionAndOneWorker) {
  for (const TransportOfRequest& t : kRequestTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    ASSERT_EQ(Send("getforms"), 1) << server::LastServerError;
    server_.ClearRequests();
    const std::size_t workers = server::RequestWorkersMade();
    // Reading commands and one that changes data, each right after another.
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(Send("getforms"), 1) << server::LastServerError;
      Send("uploadform");
    }
    ASSERT_EQ(server_.Requests().size(), 10u);
    EXPECT_EQ(Header(server_.Requests().back(), "User-Agent"), t.userAgent);
    EXPECT_EQ(server_.ConnectionsUsed(), 1u);
    EXPECT_EQ(server::RequestWorkersMade(), workers);
  }
}

TEST_F(RequestWorkersTest, AClosedConnectionIsReplacedWithoutSendingAChangingCommandTwice) {
  for (const TransportOfRequest& t : kRequestTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    ASSERT_EQ(Send("getforms"), 1) << server::LastServerError;

    // The server closes the kept connection while it is idle: a command
    // that changes data reaches it once at most, and the next request goes
    // over a new connection.
    server_.CloseConnections();
    server_.ClearRequests();
    Send("uploadform");
    EXPECT_LE(server_.RequestsFor("uploadform").size(), 1u);
    ASSERT_EQ(Send("getforms"), 1) << server::LastServerError;
    EXPECT_EQ(server_.RequestsFor("getforms").size(), 1u);

    // The server cuts the kept connection once it has read the command: it
    // is not sent again, on that transport or another, and the teacher is
    // told.
    server_.ClearRequests();
    server_.AddFault("uploadform", reportserver::Fault::Drop());
    EXPECT_EQ(Send("uploadform"), 0);
    EXPECT_FALSE(server::LastServerError.empty());
    EXPECT_EQ(server_.RequestsFor("uploadform").size(), 1u);
    // A reading command cut the same way is sent again (but for the
    // system transport chosen alone, whose failures end the attempts).
    if (t.mode != server::kConnectionSystem) {
      server_.AddFault("getforms", reportserver::Fault::Drop());
      EXPECT_EQ(Send("getforms"), 1) << server::LastServerError;
      EXPECT_EQ(server_.RequestsFor("getforms").size(), 2u);
    }
    server_.ClearFaults();
  }
}

TEST_F(RequestWorkersTest, ACaFileIsReadAgainWhenItChanges) {
  reportserver::ReportServer other;
  ASSERT_TRUE(other.Start(reportserver::SeedSchoolOptions()));
  const std::filesystem::path trust = data_ / "trust.pem";
  const auto trustOnly = [&](const std::filesystem::path& authority) {
    std::filesystem::copy_file(authority, trust, std::filesystem::copy_options::overwrite_existing);
  };
  trustOnly(server_.CaFile());
  core::Connection.CaFile = trust.string();
  for (const TransportOfRequest& t : kRequestTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    ASSERT_EQ(Send("getforms"), 1) << server::LastServerError;
  }
  // Another authority in the file's place: the server's certificate is
  // refused on every transport, kept connections or not.
  trustOnly(other.CaFile());
  server_.ClearRequests();
  for (const TransportOfRequest& t : kRequestTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    EXPECT_EQ(Send("getforms"), 0);
  }
  EXPECT_TRUE(server_.Requests().empty());
  trustOnly(server_.CaFile());
  for (const TransportOfRequest& t : kRequestTransports) {
    SCOPED_TRACE(t.mode);
    core::Connection.ConnectionMode = t.mode;
    EXPECT_EQ(Send("getforms"), 1) << server::LastServerError;
  }
}

}  // namespace
