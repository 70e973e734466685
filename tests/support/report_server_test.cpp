// The local report server over HTTPS: TLS with its own authority, loopback
// binding, scripted faults, the request log, data changes and saving.

#include <gtest/gtest.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "support/certificates.h"
#include "support/report_server.h"
#include "support/test_requests.h"

namespace reportserver {
namespace {

using testing::Credentials;
using testing::Decoded;
using testing::WithMembers;

// A client of the kind the program uses: HTTPS with the server's authority.
struct Reply {
  int status = 0;              // 0: no HTTP answer at all
  // Copied from the client's result whether or not an answer came, so a test can tell why a
  // request with status 0 failed.
  httplib::Error error = httplib::Error::Success;
  std::string body;
  httplib::Headers headers;
  // Stays null when no answer came at all, so is_discarded() is true just for a reply that arrived
  // but did not parse.
  Json json;                   // discarded when the body is not JSON
};

// Makes a new client, and so a new connection, for each request. A failed request is not reported
// as a test failure here: it comes back as status 0 with its error, which the tests for dropped
// connections look at.
Reply Post(const ReportServer& server, std::string_view command, const Json& body,
           const httplib::Headers& headers = {}) {
  httplib::SSLClient client("127.0.0.1", server.Port());
  client.set_ca_cert_path(server.CaFile().c_str());
  client.enable_server_certificate_verification(true);
  // Keeps the body as it came over the wire. With decompression on, the library could unpack a
  // reply, and the tests that compare whole bodies would no longer see what the server sent.
  client.set_decompress(false);
  // A server that accepts a request and then says nothing ends as an error after ten seconds
  // instead of hanging the test. The 300 ms delays played below stay far under this.
  client.set_read_timeout(10, 0);
  // The command goes into the path as it stands, with no tidying, which lets a test send an odd
  // path such as "/live/../live/getusers".
  const auto result =
      client.Post(("/live/" + std::string(command)).c_str(), headers, body.dump(), "application/json; charset=UTF-8");
  Reply reply;
  reply.error = result.error();
  if (result) {
    reply.status = result->status;
    reply.body = result->body;
    reply.headers = result->headers;
    // The last argument turns parse exceptions off, so a web page or a cut-off body gives a
    // discarded value and the test goes on.
    reply.json = Json::parse(result->body, nullptr, false);
  }
  return reply;
}

// GoogleTest builds a new fixture for each test, so each one starts its own server on the seed
// school. Faults, edits, login counts and the request log therefore do not carry over from one
// test to the next.
class ReportServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
    // server that did not start.
    ASSERT_TRUE(server.Start(SeedSchoolOptions(), &error)) << error;
  }
  // A login names the school as well as the user: the licence is the account code that
  // AccountCode() gives, added to the credentials the other commands send.
  Reply Validate(std::string_view login, std::string_view password) {
    return Post(server, "validate", WithMembers(Credentials(login, password), {{"licence", "brookfield"}}));
  }

  ReportServer server;
};

TEST_F(ReportServerTest, ValidateOverHttpsWithTheServersAuthority) {
  EXPECT_TRUE(server.Running());
  EXPECT_GT(server.Port(), 0);
  EXPECT_EQ(server.BaseUrl(), "https://127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(server.AccountCode(), "brookfield");

  const Reply ok = Validate("hwright", "Blåbær-7A");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.json["status"], "ok");
  // The seed school's record 4 in "users" is hwright; the saving tests read the login count from
  // that same record.
  EXPECT_EQ(ok.json["id"], 4);
  EXPECT_EQ(ok.headers.find("Content-Type")->second, "application/json; charset=UTF-8");

  // A refused login is still HTTP 200. The refusal stands in the "status" member of the body, so a
  // client that looks at the HTTP code alone would take it for a success.
  const Reply refused = Validate("hwright", "wrong");
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.json["status"], kRefusedLogin);
}

TEST_F(ReportServerTest, ClientsTrustingAnotherAuthorityRefuseTheServer) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folders.
  const auto folder = std::filesystem::temp_directory_path() / ("other-ca-" + std::to_string(::getpid()));
  std::string error;
  const auto other = PrepareCertificates(folder, &error);
  ASSERT_TRUE(other) << error;
  httplib::SSLClient client("127.0.0.1", server.Port());
  client.set_ca_cert_path(other->ca_file.c_str());
  // Host, port and verification are the same as in Post; the authority file is the one difference,
  // so it must be what makes the request fail.
  client.enable_server_certificate_verification(true);
  const auto result = client.Post("/live/getpackages", "{}", "application/json");
  EXPECT_FALSE(result);
  // The exact error matters: a server that was not listening would also give no result, but with a
  // connection error.
  EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
  std::filesystem::remove_all(folder);
}

TEST_F(ReportServerTest, ListCommandAnswersWithTheSeededMembers) {
  const Reply reply = Post(server, "getstudents", Credentials("tbrennan", "history-is-now"));
  ASSERT_EQ(reply.json["status"], "ok");
  ASSERT_EQ(reply.json["students"].size(), 30u);
  // Texts in the replies are encoded, so they go through Decoded before they are compared; the
  // accented letter shows that the round trip keeps characters beyond ASCII. Index 13 is the
  // fourteenth student of the list.
  EXPECT_EQ(Decoded(reply.json["students"][13]["forename"]), "Chloé");
  EXPECT_EQ(reply.json["students"][13]["form_id"], 2);
}

TEST_F(ReportServerTest, UnknownCommandsAndPathsGet404) {
  const Reply unknown = Post(server, "getpayroll", Json::object());
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json["status"], kRefusedUnknown);
  // The path sent is "/live/../live/getusers". Were the ".." resolved, it would name a real
  // command, and missing credentials would not give a 404; the path is thus matched as written.
  EXPECT_EQ(Post(server, "../live/getusers", Json::object()).status, 404);
}

TEST_F(ReportServerTest, FaultsAnswerInsteadOfTheCommand) {
  struct Case {
    const char* what;
    Fault fault;
    int status;
    std::string_view body_start;
  };
  const Case cases[] = {
      {"HTTP status", Fault::Status(503), 503, "<html>"},
      {"web page", Fault::Html(), 200, "<!DOCTYPE html>"},
      {"not JSON", Fault::NotJson(), 200, "Internal error"},
  };
  for (const Case& c : cases) {
    // A fault with no count set plays once, so each case sends two requests: the first gets the
    // fault, the second the command's own reply.
    server.AddFault("getpackages", c.fault);
    const Reply faulted = Post(server, "getpackages", Json::object());
    EXPECT_EQ(faulted.status, c.status) << c.what;
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(faulted.body.rfind(c.body_start, 0), 0u) << c.what << ": " << faulted.body;
    EXPECT_TRUE(faulted.json.is_discarded()) << c.what;
    // Once: the next request is answered.
    EXPECT_EQ(Post(server, "getpackages", Json::object()).json["status"], "ok") << c.what;
  }
  const auto log = server.RequestsFor("getpackages");
  // Three cases of two requests each give six entries. The faults stand at 0, 2 and 4, and the
  // requests answered normally at 1, 3 and 5 with an empty fault name.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].fault, "status 503");
  EXPECT_EQ(log[1].fault, "");
  EXPECT_EQ(log[2].fault, "html");
  EXPECT_EQ(log[4].fault, "not json");
}

TEST_F(ReportServerTest, DroppedConnectionGivesNoAnswer) {
  server.AddFault("validate", Fault::Drop());
  const Reply dropped = Validate("hwright", "Blåbær-7A");
  EXPECT_EQ(dropped.status, 0);
  EXPECT_NE(dropped.error, httplib::Error::Success);
  // A dropped request is logged too, although its client got nothing; at(0) would throw if the
  // entry were missing.
  EXPECT_EQ(server.RequestsFor("validate").at(0).fault, "drop");
  EXPECT_EQ(Validate("hwright", "Blåbær-7A").json["status"], "ok");
}

TEST_F(ReportServerTest, AHeldRequestIsDroppedOnlyAfterItsHold) {
  server.AddFault("validate", Fault::Drop().After(300));
  const auto start = std::chrono::steady_clock::now();
  const Reply dropped = Validate("hwright", "Blåbær-7A");
  // Just a lower bound can be checked, since connecting and the TLS handshake add to the hold. The
  // steady clock keeps a change of the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(dropped.status, 0);
  EXPECT_NE(dropped.error, httplib::Error::Success);
  EXPECT_EQ(server.RequestsFor("validate").at(0).fault, "drop");
}

TEST_F(ReportServerTest, DelayedAnswerComesLateButWhole) {
  // Unlike a drop with a hold, a delay still lets the command run: the full list of users follows
  // once the time is up.
  server.AddFault("getusers", Fault::Delay(300));
  const auto start = std::chrono::steady_clock::now();
  const Reply late = Post(server, "getusers", Credentials("pmorgan", "Head-Teacher-24"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(late.json["status"], "ok");
  EXPECT_EQ(late.json["users"].size(), 5u);
}

TEST_F(ReportServerTest, FaultCountsAndTheWildcard) {
  // A fault set for a command goes before the wildcard, even when the wildcard was added first.
  // The first getforms gets 502 and uses up none of the wildcard's two plays: getusers and the
  // first version take those, and the second version is answered with 200.
  server.AddFault("*", Fault::Status(500).Times(2));
  server.AddFault("getforms", Fault::Status(502).Always());
  EXPECT_EQ(Post(server, "getforms", Json::object()).status, 502);
  EXPECT_EQ(Post(server, "getusers", Json::object()).status, 500);
  EXPECT_EQ(Post(server, "version", Json::object()).status, 500);
  EXPECT_EQ(Post(server, "version", Json::object()).status, 200);
  EXPECT_EQ(Post(server, "getforms", Json::object()).status, 502);
  // An Always fault is not used up by playing, as the second 502 shows; clearing the faults is
  // what ends it here.
  server.ClearFaults();
  EXPECT_EQ(Post(server, "getforms", Json::object()).status, 200);
}

TEST_F(ReportServerTest, AFaultForOneRecordLetsTheOthersPass) {
  // The condition looks at a member of the request body. The request for document 32 does not
  // match, so it passes and leaves the fault's single play for document 33.
  server.AddFault("updatedocument", Fault::Refusal("This report is locked.").When("doc", "33"));
  const Json other = WithMembers(Json{{"doc", "32"}, {"late", "4"}}, Credentials("hwright", "Blåbær-7A"));
  const Json locked = WithMembers(Json{{"doc", "33"}, {"late", "4"}}, Credentials("hwright", "Blåbær-7A"));
  EXPECT_EQ(Post(server, "updatedocument", other).json["status"], "ok");
  EXPECT_EQ(Post(server, "updatedocument", locked).json["status"], "This report is locked.");
  EXPECT_EQ(Post(server, "updatedocument", locked).json["status"], "ok");  // used up
  const auto log = server.RequestsFor("updatedocument");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].fault, "");
  EXPECT_EQ(log[1].fault, "body");
  // Both records end with the same value: 32 got it from the first request, 33 from the third,
  // after the refusal was used up.
  EXPECT_EQ(server.Record("documents", 32)["late"], server.Record("documents", 33)["late"]);
}

// Walking a run request by request: the n-th request from now (or the n-th
// of a command) and each try of it again fail; the next other request ends
// the fault, so the same request later in the run is answered.
TEST_F(ReportServerTest, ASkippingFaultPlaysOnTheNthRequestAndEveryTryOfIt) {
  const Json admin = Credentials("brookfield", "Brookfield#Office1");
  // These two bodies differ in "report" alone. They show that a try counts as the same request
  // when both its command and its body are the same.
  const Json period1 = WithMembers(admin, {{"report", "1"}});
  const Json period2 = WithMembers(admin, {{"report", "2"}});
  // The two faults count on their own. The wildcard passes getusers and getforms, then plays on
  // getstudents until the first getdocuments comes. That request is also the one the second fault
  // skips, so the drop falls on the next getdocuments, at index 7.
  server.AddFault("*", Fault::Status(503).Skip(2).EveryTry());
  server.AddFault("getdocuments", Fault::Drop().Skip(1).EveryTry());
  const struct {
    const char* command;
    const Json* body;
    int status;  // 0: the connection dropped
  } steps[] = {
      {"getusers", &admin, 200},       {"getforms", &admin, 200},       // passed by
      {"getstudents", &admin, 503},    {"getstudents", &admin, 503},    // the third, and its tries
      {"getstudents", &admin, 503},    {"getdocuments", &period1, 200}, // another: used up
      {"getstudents", &admin, 200},    {"getdocuments", &period2, 0},   // the second of its command
      {"getdocuments", &period2, 0},   {"getdocuments", &period1, 200}, // another body ends it
      {"getdocuments", &period2, 200},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(Post(server, steps[i].command, *steps[i].body).status, steps[i].status) << i << " " << steps[i].command;
  const auto log = server.Requests();
  // Dropped requests are in the log as well, so its indexes match those of the steps.
  ASSERT_EQ(log.size(), std::size(steps));
  EXPECT_EQ(log[2].fault, "status 503");
  EXPECT_EQ(log[6].fault, "");
  EXPECT_EQ(log[7].fault, "drop");
}

// A change the server answers as done but does not carry out, and a list
// download answered "ok" without its list.
TEST_F(ReportServerTest, AnUnkeptChangeIsAnsweredAsDoneAndChangesNothing) {
  const Json admin = Credentials("brookfield", "Brookfield#Office1");
  // The record and the stamp are both taken before the change, because a real edit moves both; a
  // change that is not kept must leave each as it was.
  const Json before = server.Record("students", 7);
  const std::string stamp = server.Stamp("students");
  server.AddFault("uploadstudent", Fault::Unkept());
  // "old" names the record to change, here student 7, and "upn" is the new value.
  const Reply student = Post(server, "uploadstudent", WithMembers(admin, {{"old", "7"}, {"upn", "Z999"}}));
  EXPECT_EQ(student.body, R"({"status":"ok"})");
  EXPECT_EQ(server.Record("students", 7), before);
  EXPECT_EQ(server.Stamp("students"), stamp);

  // A text: the reply a stored text gets (its id and length), nothing stored.
  const Json text = server.Record("paragraphs", 1);
  const std::string words = "Not kept.";
  server.AddFault("saveparagraph", Fault::Unkept());
  // The checksum is taken over the plain text while the body travels encoded. "oldcheck" is the
  // checksum of the text stored now, so the request is built as a proper edit of paragraph 1, and
  // "words" is 2 for "Not kept.".
  const Reply saved = Post(server, "saveparagraph",
                           WithMembers(admin, {{"newcheck", std::to_string(TextChecksum(words))},
                                               {"body", EncodeServerValue(words)}, {"report", "2"}, {"state", "2"},
                                               {"assessment", "1"}, {"assesstext", ""}, {"words", "2"},
                                               {"scaler", "0"}, {"grade", ""}, {"document", "31"}, {"subject", "1"},
                                               {"student", "1"}, {"paragraph", "1"},
                                               {"oldcheck", text["checksum"].dump()}}));
  EXPECT_EQ(saved.json.value("status", ""), "ok") << saved.body;
  EXPECT_EQ(saved.json.value("id", 0LL), 1) << saved.body;
  EXPECT_FALSE(saved.json.contains("body")) << saved.body;
  EXPECT_EQ(server.Record("paragraphs", 1), text);

  server.AddFault("getstudents", Fault::BareOk());
  EXPECT_EQ(Post(server, "getstudents", admin).body, R"({"status":"ok"})");
  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].fault, "unkept");
  // A bare ok is logged as "body", the same name a refusal gets, so the log does not tell these
  // two faults apart.
  EXPECT_EQ(log[2].fault, "body");
  // Each was used up: the same change now is carried out.
  EXPECT_EQ(Post(server, "uploadstudent", WithMembers(admin, {{"old", "7"}, {"upn", "Z999"}})).json["status"], "ok");
  EXPECT_EQ(server.Record("students", 7)["upn"], "Z999");
}

TEST_F(ReportServerTest, RepliesAreNeverCompressed) {
  const httplib::Headers gzip = {{"Accept-Encoding", "gzip, deflate, br"}};
  const Reply json = Post(server, "getusers", Credentials("pmorgan", "Head-Teacher-24"), gzip);
  EXPECT_EQ(json.headers.count("Content-Encoding"), 0u);
  EXPECT_EQ(json.json["status"], "ok");
  // The page of a fault is checked besides the reply of a command, as the rule has to hold for
  // both.
  server.AddFault("getusers", Fault::Html());
  const Reply page = Post(server, "getusers", Json::object(), gzip);
  EXPECT_EQ(page.headers.count("Content-Encoding"), 0u);
  EXPECT_EQ(page.body.rfind("<!DOCTYPE", 0), 0u);
}

TEST_F(ReportServerTest, RequestLogKeepsWhatWasSent) {
  const auto before = std::chrono::system_clock::now();
  Json body = {{"report", "2"}};
  // The new members go after those already there.
  body = WithMembers(body, Credentials("hwright", "Blåbær-7A"));  // 'report' first, as getstatus sends it
  Post(server, "getstatus", body, {{"User-Agent", "Firefox 54.0"}});
  // Post sends a dumped Json value, which is valid JSON by its making; a malformed body needs a
  // client of its own.
  httplib::SSLClient raw("127.0.0.1", server.Port());
  raw.set_ca_cert_path(server.CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  raw.Post("/live/getusers", "{'username':'x'}", "application/json");

  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].command, "getstatus");
  // The order of the keys is part of the check. A JSON type that sorted them would give check,
  // password, report, username here.
  std::vector<std::string> keys;
  for (const auto& [key, value] : log[0].body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"report", "username", "password", "check"}));
  EXPECT_EQ(log[0].body["username"], "hwright");
  EXPECT_EQ(log[0].headers.find("User-Agent")->second, "Firefox 54.0");
  EXPECT_GE(log[0].time, before);
  EXPECT_LE(log[0].time, log[1].time);
  EXPECT_TRUE(log[1].body.is_discarded());  // single quotes: not JSON
  EXPECT_EQ(log[1].raw_body, "{'username':'x'}");

  server.ClearRequests();
  EXPECT_TRUE(server.Requests().empty());
}

// The TCP_NODELAY values of this process's connected sockets whose local
// port is `port` (the server's side of its connections).
std::vector<int> NoDelayOfConnectionsOnPort(int port) {
  std::vector<int> values;
  std::error_code ec;
  // Linux lists a process's open descriptors here, one entry per number. If the folder cannot be
  // read, the error code stops the loop before its first turn and the result is empty, which the
  // calling test reports as a failure.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    sockaddr_in remote{};
    socklen_t size = sizeof local;
    // Fails for descriptors that are not sockets, such as files and pipes; sockets of other
    // address families are passed over as well.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET) continue;
    // The call before wrote the length of its address into size, so it is set again.
    size = sizeof remote;
    // A listening socket has no peer, so it drops out here although its local port is the one
    // looked for.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &size) != 0) continue;
    // Client and server live in the same process. The client's end has the server's port as its
    // remote port and another one as its local port, so this leaves the server's end.
    if (ntohs(local.sin_port) != port) continue;
    int value = -1;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0) values.push_back(value);
  }
  return values;
}

// A small reply leaves at once: the server's connections do without
// Nagle's algorithm, which would hold the reply's last segment back until
// the client's delayed acknowledgement (some 40 ms a request).
TEST_F(ReportServerTest, ConnectionsSendWithoutNaglesDelay) {
  httplib::SSLClient client("127.0.0.1", server.Port());
  client.set_ca_cert_path(server.CaFile().c_str());
  client.enable_server_certificate_verification(true);
  // Without keep-alive the connection could be closed after the reply, and there would be no
  // server socket left to look at.
  client.set_keep_alive(true);
  for (int i = 0; i < 2; ++i) {
    const auto result = client.Post("/live/getpackages", "{}", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
  }
  // The kept connection is still open on the server's side.
  const std::vector<int> values = NoDelayOfConnectionsOnPort(server.Port());
  // With no connection found, the loop below would check nothing and the test would pass.
  ASSERT_FALSE(values.empty());
  // An option that is on may read back as a value other than 1, so the test is for not zero.
  for (int value : values) EXPECT_NE(value, 0);
}

// A local IPv4 address other than the loopback one, if the machine has one.
std::optional<std::string> OtherLocalAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* a = list; a != nullptr && !found; a = a->ifa_next) {
    // An interface without an address is listed with a null pointer, which has to be ruled out
    // before the family is read.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    // The text is copied into the string, so it outlives both the buffer and the list freed below.
    found = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  }
  ::freeifaddrs(list);
  return found;
}

TEST_F(ReportServerTest, ListensOnTheLoopbackAddressOnly) {
  const auto other = OtherLocalAddress();
  if (!other) GTEST_SKIP() << "no network address besides the loopback one";
  httplib::SSLClient client(*other, server.Port());
  // With verification off, a certificate that does not fit this address cannot be the cause of the
  // failure. If the server listened here, the request would go through.
  client.enable_server_certificate_verification(false);
  client.set_connection_timeout(2, 0);
  const auto result = client.Post("/live/getpackages", "{}", "application/json");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error(), httplib::Error::Connection);
}

TEST_F(ReportServerTest, DataChangesShowInTheReplies) {
  const std::string stamp = server.Stamp("students");
  ASSERT_TRUE(server.EditRecord("students", 7, {{"forename", "Sacha"}, {"gender", 1}}));
  // Stamps are compared as strings, so a later one must also sort later as text.
  EXPECT_GT(server.Stamp("students"), stamp);
  const Reply students = Post(server, "getstudents", Credentials("hwright", "Blåbær-7A"));
  // Student 7 stands at index 6 of the list.
  EXPECT_EQ(Decoded(students.json["students"][6]["forename"]), "Sacha");
  EXPECT_EQ(students.json["students"][6]["updated_on"], server.Stamp("students"));
  // A field the records do not have is refused, and the reason is kept for LastError().
  EXPECT_FALSE(server.EditRecord("students", 7, {{"shoe_size", 5}}));
  EXPECT_FALSE(server.LastError().empty());

  const std::string details = server.Stamp("details");
  // The nested "variables" are merged into those already there: "pupil" changes and "top" keeps
  // its value.
  ASSERT_TRUE(server.EditDetails({{"gdprdate", ""}, {"variables", {{"pupil", 0}}}}));
  EXPECT_GT(server.Stamp("details"), details);
  const Reply school = Post(server, "getdetails", Credentials("hwright", "Blåbær-7A"));
  const std::string variables = school.json["variables"];
  // Settings are "name=value" pieces parted by carriage returns. Searching with one on each side
  // keeps a longer name or value from matching.
  EXPECT_NE(variables.find("\rpupil=0\r"), std::string::npos);
  EXPECT_EQ(variables.rfind("top=200\r", 0), 0u);  // the other settings stay
  EXPECT_EQ(school.json["gdprdate"], "");

  const long long id = server.AddRecord("users", {{"login", "sjones"}, {"password", "new one"}, {"fullname", "Sam Jones"}});
  // The seed school has five users, so the next id is 6.
  EXPECT_EQ(id, 6);
  EXPECT_EQ(Validate("sjones", "new one").json["status"], "ok");
  // The login is found whatever its case: "SJones" changes the password of "sjones".
  ASSERT_TRUE(server.SetPassword("SJones", "changed"));
  EXPECT_EQ(Validate("sjones", "new one").json["status"], kRefusedLogin);

  const std::string before = server.Stamp("forms");
  server.BumpStamp("forms");
  EXPECT_NE(server.Stamp("forms"), before);
}

TEST(ReportServerSaving, SavedFileReloads) {
  const auto folder = std::filesystem::temp_directory_path() / ("report-server-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto saved = folder / "school.json";
  std::string error;
  std::string students_stamp;
  {
    // The block ends this server before the file is read and opened again. The second server saves
    // to the same file and would not start while this one ran.
    ReportServer server;
    ServerOptions options = SeedSchoolOptions();
    options.save_file = saved;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    // The file is written at the start already, before any change is made.
    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_TRUE(server.EditRecord("paragraphs", 4, {{"body", "[forename] now reads every evening."}}));
    ASSERT_TRUE(server.EditRecord("students", 2, {{"knownas", "Oli"}}));
    // A login changes the data too: it raises the user's login count, which must be 1 after the
    // reload.
    EXPECT_EQ(Post(server, "validate", WithMembers(Credentials("hwright", "Blåbær-7A"), {{"licence", "brookfield"}}))
                  .json["status"],
              "ok");
    students_stamp = server.Stamp("students");
  }
  std::ifstream in(saved);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("Blåbær"), std::string::npos);  // passwords are kept as salted hashes only

  ReportServer server;
  ServerOptions reload;
  reload.data = saved;
  reload.save_file = saved;
  ASSERT_TRUE(server.Start(reload, &error)) << error;
  // Stamps come back from the file as they were and are not made anew at the start.
  EXPECT_EQ(server.Stamp("students"), students_stamp);
  EXPECT_EQ(Decoded(server.Record("students", 2)["knownas"]), "Oli");
  EXPECT_EQ(server.Record("users", 4)["weblogincount"], 1);
  const Reply paragraphs =
      Post(server, "getparagraphs", WithMembers(Credentials("hwright", "Blåbær-7A"), {{"report", "2"}}));
  ASSERT_EQ(paragraphs.json["paragraphs"].size(), 10u);
  EXPECT_EQ(Decoded(paragraphs.json["paragraphs"][3]["body"]), "[forename] now reads every evening.");
  // The checksum is that of the decoded text, not of the encoded form in the reply.
  EXPECT_EQ(paragraphs.json["paragraphs"][3]["checksum"], TextChecksum("[forename] now reads every evening."));
  // Stamps handed out after the reload are later than those saved.
  server.BumpStamp("students");
  EXPECT_GT(server.Stamp("students"), students_stamp);
  server.Stop();
  std::filesystem::remove_all(folder);
}

// Each server rewrites the whole file after every change: a second one on
// the same file would undo the first one's saves, so it does not start while
// the first runs, and starts once the first has stopped.
TEST(ReportServerSaving, OneServerAtATimeSavesToAFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("report-server-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto saved = folder / "school.json";
  ServerOptions options = SeedSchoolOptions();
  options.save_file = saved;
  ReportServer first;
  std::string error;
  ASSERT_TRUE(first.Start(options, &error)) << error;
  ASSERT_TRUE(first.EditRecord("students", 2, {{"knownas", "Oli"}}));

  ServerOptions reload;
  reload.data = saved;
  reload.save_file = saved;
  // One of these starts from the seed school, the other from the saved file itself. Both are
  // refused with the same message, so what counts is the file saved to and not where the data
  // comes from.
  for (const ServerOptions& other : {options, reload}) {
    ReportServer second;
    EXPECT_FALSE(second.Start(other, &error));
    EXPECT_EQ(error, "a report server is already running on " + saved.string() + " (see " +
                         SaveFileLock(saved).string() + ")");
    EXPECT_FALSE(second.Running());
  }
  // The first one's change is still in the file, and it still saves.
  ASSERT_TRUE(first.EditRecord("students", 3, {{"knownas", "Izzy"}}));
  first.Stop();
  ReportServer next;
  ASSERT_TRUE(next.Start(reload, &error)) << error;
  // One edit was made before the refused starts and one after them; finding both shows that the
  // refused servers wrote nothing over the file.
  EXPECT_EQ(Decoded(next.Record("students", 2)["knownas"]), "Oli");
  EXPECT_EQ(Decoded(next.Record("students", 3)["knownas"]), "Izzy");
  next.Stop();
  std::filesystem::remove_all(folder);
}

TEST(ReportServerSaving, BadDataIsReportedAtStart) {
  ReportServer server;
  std::string error;
  ServerOptions options;
  options.data = "/nonexistent/school";
  EXPECT_FALSE(server.Start(options, &error));
  // The message names the path that could not be loaded.
  EXPECT_NE(error.find("/nonexistent/school"), std::string::npos);
  EXPECT_FALSE(server.Running());
}

// A made year group: every pupil listed in the new forms, each with a
// document of the current period holding a text of about 100 words per
// subject of the layout; the same school on every start.
TEST(ReportServerMadeSchool, AYearGroupOfMadePupilsIsServedTheSameEveryTime) {
  ServerOptions options = SeedSchoolOptions();
  options.made_pupils = 300;
  ReportServer server;
  // Started from the same options, to be compared with the first server at the end.
  ReportServer again;
  std::string error;
  ASSERT_TRUE(server.Start(options, &error)) << error;
  ASSERT_TRUE(again.Start(options, &error)) << error;
  const Json admin = Credentials("brookfield", "Brookfield#Office1");

  const Reply students = Post(server, "getstudents", admin);
  ASSERT_EQ(students.json["students"].size(), 300u);
  const Reply forms = Post(server, "getforms", admin);
  std::map<long long, int> pupilsPerForm;
  for (const Json& student : students.json["students"]) ++pupilsPerForm[student["form_id"].get<long long>()];
  // 300 pupils in forms of 30 make ten forms.
  ASSERT_EQ(pupilsPerForm.size(), 10u);
  for (const Json& form : forms.json["forms"]) {
    // The list also holds forms without made pupils, which are passed over. Asking with contains()
    // matters, as reading a missing id with [] would add it to the map.
    if (!pupilsPerForm.contains(form["id"].get<long long>())) continue;
    EXPECT_EQ(form["name"].get<std::string>().substr(0, 1), "9");
    EXPECT_EQ(form["profile_id"], 101);  // "Year 9 report"
    EXPECT_EQ(pupilsPerForm[form["id"].get<long long>()], 30);
  }

  EXPECT_EQ(server.Record("profiles", 101)["name"], "Year 9 report");
  const Reply document = Post(server, "downloaddocument",
                              WithMembers(admin, {{"student", 300}, {"report", 2}, {"document", -1}}));
  ASSERT_EQ(document.json["status"], "ok") << document.body;
  const Json& texts = document.json["paragraphs"];
  ASSERT_EQ(texts.size(), 11u);
  for (const Json& text : texts) {
    const std::string body = Decoded(text["body"]);
    EXPECT_EQ(text["checksum"], TextChecksum(body));
    EXPECT_GE(text["words"].get<int>(), 90);
    EXPECT_LE(text["words"].get<int>(), 110);
  }
  // The earlier period has documents but no texts, so its list is empty.
  const Reply earlier = Post(server, "getparagraphs", WithMembers(admin, {{"report", 1}}));
  EXPECT_TRUE(earlier.json["paragraphs"].empty());

  // Boils a school down to its texts, names and forms, in record order. Fields such as the stamps
  // are left out, so the comparison does not depend on them.
  const auto made = [](const ReportServer& from) {
    std::vector<std::string> texts;
    for (const Json& text : from.Records("paragraphs"))
      texts.push_back(text["student_id"].dump() + "," + text["subject_id"].dump() + "," + Decoded(text["body"]));
    for (const Json& student : from.Records("students"))
      texts.push_back(Decoded(student["knownas"]) + " " + Decoded(student["surname"]) + student["form_id"].dump());
    return texts;
  };
  EXPECT_EQ(made(server), made(again));
  // 600 documents for 300 pupils works out at two a pupil.
  EXPECT_EQ(server.Records("documents").size(), 600u);
}

TEST(Certificates, AreKeptWhileValidAndRemadeWhenBroken) {
  const auto folder = std::filesystem::temp_directory_path() / ("report-server-certs-" + std::to_string(::getpid()));
  std::string error;
  const auto first = PrepareCertificates(folder, &error);
  ASSERT_TRUE(first) << error;
  // The mask keeps the nine permission bits, which must be exactly 0600: the owner may read and
  // write the private key, and nobody else may do either.
  EXPECT_EQ(std::filesystem::status(first->key_file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string ca = read(first->ca_file);
  ASSERT_TRUE(PrepareCertificates(folder, &error));
  EXPECT_EQ(read(first->ca_file), ca);  // the program's setting stays valid between runs

  // The unnamed stream closes at the end of the statement, so the broken text is in the file
  // before the next call reads it.
  std::ofstream(first->cert_file) << "broken";
  ASSERT_TRUE(PrepareCertificates(folder, &error));
  // Breaking the server's certificate alone has the authority made anew as well, so clients that
  // trusted the old ca.pem must take up the new one.
  EXPECT_NE(read(first->ca_file), ca);

  // A server started on the folder serves with those certificates.
  ReportServer server;
  ServerOptions options = SeedSchoolOptions();
  options.cert_dir = folder;
  ASSERT_TRUE(server.Start(options, &error)) << error;
  EXPECT_EQ(server.CaFile(), folder / "ca.pem");
  // Post trusts the file that CaFile() names, so an answer shows that the served certificate
  // belongs to the authority in this folder.
  EXPECT_EQ(Post(server, "getpackages", Json::object()).json["status"], "ok");
  server.Stop();
  EXPECT_TRUE(std::filesystem::exists(folder / "ca.pem"));  // a given folder is kept
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace reportserver
