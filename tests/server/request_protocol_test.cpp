// The request protocol: check values, bodies, replies, status sentences, the
// base address, and the common sender against the local server.

#include <gtest/gtest.h>

#include "server/ids.h"
#include "server/request.h"
#include "server/server_fixture.h"
#include "support/protocol_values.h"

namespace {

using server_test::Header;
using server_test::ServerClientTest;

TEST(RequestCheckValues, AgreeWithTheServersCheckStrings) {
  core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  const reportserver::ProtocolConstants constants = reportserver::DefaultProtocolConstants();
  for (const char* text : {"brookfield", "dokafor", "", "O'Kafor maths 7", "Bl\xC3\xA5" "b\xC3\xA6r-7A"}) {
    EXPECT_EQ(server::ComputeRequestCheck(text), reportserver::ComputeRequestCheck(constants, text)) << text;
    EXPECT_EQ(server::DigestPassword(text), reportserver::DigestPassword(constants, text)) << text;
  }
  // The offline check of the last log-in is a value of its own.
  EXPECT_NE(server::ComputeLastLoginCheck("dokafor"), server::ComputeRequestCheck("dokafor"));
  EXPECT_EQ(server::ComputeLastLoginCheck("dokafor").size(), 40u);
}

TEST(RequestCheckValues, ComeFromTheSecretsTableInForce) {
  core::BuiltinSecrets changed = core::DefaultBuiltinSecrets();
  const std::string before = server::ComputeRequestCheck("x");
  changed.requestCheckPrefix = "AAAAAAA";
  core::SetBuiltinSecrets(changed);
  EXPECT_NE(server::ComputeRequestCheck("x"), before);
  core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  EXPECT_EQ(server::ComputeRequestCheck("x"), before);
}

TEST(RequestBody, CredentialPartOpensTheBodyAndValuesKeepTheirCharacters) {
  server::RequestMembers members = server::RequestMembers::object();
  members["name"] = "St John's \"Upper\" \\ Form";
  members["old"] = server::NumberText(-12);
  server::RequestMembers leading = server::RequestMembers::object();
  leading["report"] = "2";
  const std::string text = server::RequestBodyText(server::CredentialBody("HWright", "pass", members, leading));
  const auto parsed = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"report", "username", "password", "check", "name", "old"}));
  EXPECT_EQ(parsed["username"], "hwright");
  EXPECT_EQ(parsed["check"], server::ComputeRequestCheck("hwright"));
  EXPECT_EQ(parsed["password"], server::DigestPassword("pass"));
  EXPECT_EQ(parsed["name"], "St John's \"Upper\" \\ Form");
  EXPECT_EQ(parsed["old"], "-12");
  // Text that is not UTF-8 cannot break the body either.
  members["name"] = std::string("bad \xFF byte");
  EXPECT_NO_THROW(nlohmann::json::parse(server::RequestBodyText(server::CredentialBody("a", "b", members))));
}

TEST(ServerReplies, AreJudgedInOrder) {
  struct Case {
    std::string error, reply;
    server::ReplyState state;
    std::string failureStart;
  };
  const Case cases[] = {
      {"Request failed.", "{\"status\":\"ok\"}", server::ReplyState::kTransportError, "Request failed."},
      {"", "", server::ReplyState::kNoReply, std::string(server::kNoReplyText)},
      {"", "*", server::ReplyState::kNoReply, std::string(server::kNoReplyText)},
      {"", "Internal error", server::ReplyState::kNotJson, "Cannot open JSON data.\r\r"},
      {"", "[1,2]", server::ReplyState::kNotObject, std::string(server::kNotAnObjectText)},
      {"", "{\"Status\":\"OK\"}", server::ReplyState::kObject, ""},
  };
  for (const Case& c : cases) {
    server::ServerRequestBlock block;
    block.Error = c.error;
    block.Reply = c.reply;
    const server::ServerReply reply = server::ReadServerReply(block);
    EXPECT_EQ(reply.state, c.state) << c.reply;
    EXPECT_TRUE(reply.failure.starts_with(c.failureStart)) << reply.failure;
  }
}

TEST(ServerReplies, StatusInAnyLetterCase) {
  std::string refusal;
  EXPECT_TRUE(server::ReplyStatusOk(nlohmann::json::parse(R"({"STATUS":"Ok"})"), &refusal));
  EXPECT_FALSE(server::ReplyStatusOk(nlohmann::json::parse(R"({"status":"Incorrect username or password."})"),
                                     &refusal));
  EXPECT_EQ(refusal, "Incorrect username or password.");
  EXPECT_FALSE(server::ReplyStatusOk(nlohmann::json::parse(R"({"users":[]})"), &refusal));
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(server::ReplyNumber(nlohmann::json::parse("\"-42abc\"")), -42);
  EXPECT_EQ(server::ReplyNumber(nlohmann::json::parse("\"abc\"")), 0);
  EXPECT_EQ(server::ReplyNumber(nlohmann::json::parse("\"17\"")), 17);
  EXPECT_EQ(server::ReplyNumber(nlohmann::json::parse("17")), 17);
}

TEST(HttpStatusMessages, ShowTheSentenceOfAKnownCodeElseTheText) {
  const std::string s503(server::HttpStatusSentence(503));
  EXPECT_EQ(s503,
            "The server is not ready to handle the request. Common causes are the server  is down for maintenance "
            "or is overloaded.");
  EXPECT_EQ(server::HttpStatusMessageBody("503\r\nService Unavailable"), s503);
  EXPECT_EQ(server::HttpStatusMessageBody(" 4 04\r\nNot Found"), server::HttpStatusSentence(404));
  EXPECT_EQ(server::HttpStatusMessageBody("Request failed."), "Request failed.");
  EXPECT_EQ(server::HttpStatusMessageBody("299\r\nOdd"), "299\r\nOdd");
  EXPECT_EQ(server::HttpStatusMessageBody("0"), "0");
  int known = 0;
  for (int code = 100; code < 600; ++code) known += server::HttpStatusSentence(code).empty() ? 0 : 1;
  EXPECT_EQ(known, 40);
}

TEST(BaseAddress, ByBrandHostChoiceAndSecurity) {
  server::TransportSettings settings;
  EXPECT_EQ(server::BuildServerBaseUrl(0, 1, "getforms", settings), "https://reports1.veltrano.net/live/");
  EXPECT_EQ(server::BuildServerBaseUrl(3, 1, "getforms", settings), "https://reports2.veltrano.net/live/");
  settings.SecondBrandActive = 1;
  EXPECT_EQ(server::BuildServerBaseUrl(4, 1, "getforms", settings), "https://reports1.corvinel.net/live/");
  // The version check always asks the main brand's hosts.
  EXPECT_EQ(server::BuildServerBaseUrl(5, 1, "version", settings), "https://reports2.veltrano.net/live/");
  // "ServerSSL" off gives plain HTTP for a loopback host only.
  settings.ServerSslEnabled = 0;
  EXPECT_EQ(server::BuildServerBaseUrl(0, 1, "getforms", settings), "https://reports1.corvinel.net/live/");
  settings.ServerAddress = "https://127.0.0.1:8443/";
  EXPECT_EQ(server::BuildServerBaseUrl(1, 1, "getforms", settings), "http://127.0.0.1:8443/live/");
  settings.ServerSslEnabled = 1;
  EXPECT_EQ(server::BuildServerBaseUrl(1, 1, "getforms", settings), "https://127.0.0.1:8443/live/");
  settings.ServerAddress = "reports.example.org:9000";
  settings.ServerSslEnabled = 0;
  EXPECT_EQ(server::BuildServerBaseUrl(0, 0, "getforms", settings), "https://reports.example.org:9000/live/");
  EXPECT_EQ(server::UpdateSiteUrl(settings), "https://reports.example.org:9000/");
}

TEST(PlainHttp, OnlyLoopbackAddressLiteralsAndLocalhostAreLoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"localhost", true},         {"LocalHost", true},           {"127.0.0.1", true},
      {"127.255.1.2", true},       {"::1", true},                 {"[::1]", true},
      {"0:0:0:0:0:0:0:1", true},   {"127.evil.example", false},   {"127.0.0.1.evil.example", false},
      {"127.0.0.1@evil.example", false}, {"128.0.0.1", false},    {"evil.example", false},
      {"", false},                 {"::2", false},                {"localhost.evil.example", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(server::IsLoopbackHost(host), loopback) << host;

  // With "ServerSSL" off the address is read by the URL parser: a host that
  // only begins like a loopback address gets HTTPS.
  server::TransportSettings settings;
  settings.ServerSslEnabled = 0;
  const std::pair<const char*, const char*> addresses[] = {
      {"127.evil.example:8080", "https://127.evil.example:8080/live/"},
      {"127.0.0.1@evil.example:8080", "https://127.0.0.1@evil.example:8080/live/"},
      {"http://127.0.0.1.evil.example", "https://127.0.0.1.evil.example/live/"},
      {"http://127.0.0.1:8443", "http://127.0.0.1:8443/live/"},
      {"[::1]:8443", "http://[::1]:8443/live/"},
      {"localhost", "http://localhost/live/"},
  };
  for (const auto& [address, base] : addresses) {
    settings.ServerAddress = address;
    EXPECT_EQ(server::BuildServerBaseUrl(0, 1, "getforms", settings), base) << address;
  }
}

// "127.0.0.1@evil.example" names the host evil.example with the user name
// "127.0.0.1": such an address is refused before any transport connects.
TEST(PlainHttp, AnAddressWithAUserPartIsNeverRequested) {
  for (const int mode : {server::kConnectionDirect, server::kConnectionCurl, server::kConnectionSystem}) {
    for (const char* address : {"http://127.0.0.1@evil.example:8080/", "https://user:secret@reports.example.org/"}) {
      SCOPED_TRACE(address);
      server::ServerRequestBlock block;
      block.Settings.ServerSslEnabled = 0;
      block.Settings.ConnectionMode = mode;
      block.Settings.ServerAddress = address;
      EXPECT_EQ(server::PerformHttpRequest("validate", "{\"password\":\"digest\"}", block, 0), "");
      EXPECT_NE(block.Error.find("is not valid"), std::string::npos) << block.Error;
      EXPECT_TRUE(block.NeverReachedServer);
      block.Error.clear();
      EXPECT_EQ(server::PerformHttpRequest(std::string(address) + "live/x", "{}", block, 0), "");
      EXPECT_NE(block.Error.find("is not valid"), std::string::npos) << block.Error;
    }
  }
}

TEST(Replies, AHostileReplyIsRefusedWithAReasonAndNeverEndsTheProgram) {
  struct Case {
    std::string reply;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"status":"ok","id":1e400})", "number overflow"},
      {R"({"status":"ok","id":-1e400})", "number overflow"},
      {R"({"status":"ok","id":1e309})", "number overflow"},
      {"{\"status\":\"ok\",\"forms\":" + std::string(10000, '[') + std::string(10000, ']') + "}", "nests deeper"},
  };
  for (const Case& c : cases) {
    server::ServerRequestBlock block;
    block.Reply = c.reply;
    const server::ServerReply reply = server::ReadServerReply(block);
    EXPECT_EQ(reply.state, server::ReplyState::kNotJson);
    EXPECT_TRUE(reply.failure.starts_with(server::kCannotOpenJsonText)) << reply.failure;
    EXPECT_NE(reply.failure.find(c.reason), std::string::npos) << reply.failure;
  }
}

TEST(RequestKinds, OnlyReadingRequestsMayBeRepeated) {
  for (const char* command : {"getforms", "getusernames", "getstatus", "validate", "version", "downloadimage",
                              "downloaddocument"}) {
    EXPECT_TRUE(server::RequestOnlyReads(command, "{}")) << command;
  }
  for (const char* command : {"saveparagraph", "uploadstudent", "deleteform", "updatedetails", "subscribe",
                              "createuser", "updatetokens"}) {
    EXPECT_FALSE(server::RequestOnlyReads(command, "{}")) << command;
  }
  EXPECT_TRUE(server::RequestOnlyReads("https://www.veltrano.net/downloads/Veltrano.exe", ""));
  EXPECT_FALSE(server::RequestOnlyReads("https://api.openai.com/v1/chat/completions", "{}"));
}

TEST_F(ServerClientTest, SendServerRequestCarriesPasswordsWithApostrophesAndAccents) {
  EXPECT_EQ(server::SendServerRequest("DOKAFOR", server_test::kDeputyPassword, "GetForms",
                                      server::RequestMembers::object(), 0),
            1)
      << server::LastServerError;
  EXPECT_EQ(server::SendServerRequest(server_test::kTutor, server_test::kTutorPassword, "getforms",
                                      server::RequestMembers::object(), 0),
            1)
      << server::LastServerError;
  const auto sent = server_.RequestsFor("getforms");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body["username"], "dokafor");
  EXPECT_EQ(sent[0].body["check"], server::ComputeRequestCheck("dokafor"));
  EXPECT_EQ(Header(sent[0], "Content-Type"), "application/json; charset=UTF-8");
}

TEST_F(ServerClientTest, SendServerRequestReportsTheRefusalText) {
  EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, "wrong", "getforms", server::RequestMembers::object(), 0),
            0);
  EXPECT_EQ(server::LastServerError, "Incorrect username or password.");
  // A teacher asking for the administrator's command.
  EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "allowbackup",
                                      server::RequestMembers::object(), 0),
            0);
  EXPECT_EQ(server::LastServerError, "You do not have permission to do this.");
}

TEST_F(ServerClientTest, TheWaitMovesTheGivenStatusBarAtLeastOnce) {
  std::vector<std::pair<int, int>> progress;
  server::UiHooks().setStatusBarProgress = [&progress](int bar, int value) { progress.emplace_back(bar, value); };
  // A quick answer, well within the first 250 ms.
  ASSERT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                      server::RequestMembers::object(), server::kWaitWindowStatusBar),
            1)
      << server::LastServerError;
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0], std::make_pair(server::kWaitWindowStatusBar, 0));
  // Without a status bar nothing is moved.
  progress.clear();
  ASSERT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                      server::RequestMembers::object(), 0),
            1);
  EXPECT_TRUE(progress.empty());
}

}  // namespace
