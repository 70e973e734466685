// Sending e-mail through a real SMTP server on loopback: STARTTLS and
// implicit TLS with a log-in under the tests' certificate authority, what
// is refused before anything is sent (a log-in in the clear, bad
// addresses), no fall-back from STARTTLS, an untrusted certificate, header
// values that cannot break out of their line, and long subjects folded into
// short lines that unfold to the whole subject, a refusal told in the
// server's own words, and Cancel at every step of a send.
#include "server/mail_sender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/base64.h"
#include "support/held_port.h"
#include "support/smtp_peer.h"

namespace server {
namespace {

using reportserver::SmtpPeer;

MailServer ServerOf(const SmtpPeer& peer, std::int32_t security) {
  MailServer server;
  server.host = "127.0.0.1";
  server.port = peer.port();
  server.security = security;
  server.user = "teacher";
  server.password = "s3cret";
  server.caFile = peer.ca_file();
  return server;
}

MailMessage Report() {
  MailMessage message;
  message.from = "office@school.example";
  message.to = {"parent@home.example", "other@home.example"};
  message.subject = "School report for Ann Lee (Summer 2024).";
  message.body = "Please find attached the school report.\r\n";
  message.mailer = "Veltrano";
  message.attachments.push_back({"page2of2.png", "image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}});
  message.attachments.push_back({"page1of2.png", "image/png", {0x89, 'P', 'N', 'G', 4, 5, 6}});
  return message;
}

// Sends and waits; the last progress value.
std::int64_t Send(MailSender& sender, const MailServer& server, const MailMessage& message) {
  if (!sender.Start(server, message)) return kMailError;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!sender.Done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return sender.Progress();
}

std::string HeaderLine(const std::string& message, const std::string& name) {
  const std::size_t at = message.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t end = message.find("\r\n", at + 2);
  return message.substr(at + 2, end - at - 2);
}

TEST(MailSender, DeliversOverStartTlsAndImplicitTlsWithALogIn) {
  for (const auto& [mode, security] : {std::pair{"starttls", kMailStartTls}, std::pair{"implicit", kMailSslTls}}) {
    SCOPED_TRACE(mode);
    SmtpPeer peer(mode);
    ASSERT_TRUE(peer.ready());
    MailSender sender;
    ASSERT_EQ(Send(sender, ServerOf(peer, security), Report()), kMailSent) << sender.Error();
    const auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& m = messages[0];
    EXPECT_EQ(HeaderLine("\r\n" + m, "X-Envelope-To"), "X-Envelope-To: parent@home.example,other@home.example");
    EXPECT_EQ(HeaderLine(m, "Subject"), "Subject: School report for Ann Lee (Summer 2024).");
    EXPECT_EQ(HeaderLine(m, "X-Mailer"), "X-Mailer: Veltrano");
    const std::size_t second = m.find("filename=\"page2of2.png\"");
    const std::size_t first = m.find("filename=\"page1of2.png\"");
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
  }
}

// A refusal is told in the server's own words, whatever the server said
// after it (QUIT's "221" among them), at the recipient as at the data.
TEST(MailSender, ARefusalIsToldInTheServersOwnWords) {
  for (const auto& [fault, answer] : {std::pair{"reject:1", "550 5.1.1 Mailbox unavailable"},
                                      std::pair{"refuse:1", "554 5.7.1 Message refused by the school's mail policy"}}) {
    SCOPED_TRACE(fault);
    SmtpPeer peer("starttls", 0, {}, fault);
    ASSERT_TRUE(peer.ready());
    MailSender sender;
    EXPECT_EQ(Send(sender, ServerOf(peer, kMailStartTls), Report()), kMailError);
    EXPECT_EQ(sender.Error(), answer);
    EXPECT_FALSE(sender.NotKnown());
    EXPECT_TRUE(peer.Messages().empty());
  }
}

// Waits until `done` holds; false at the bound.
bool AwaitTrue(const std::function<bool()>& done, int seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Cancel stops a send at once, at every step: connecting (a server that
// never says a word), half through the data (a server that stops reading
// a message larger than the connection's buffers) and awaiting the answer
// to a message the server took; and it tells what is known: a message that
// went whole without an answer may have been taken, one cut short was not.
TEST(MailSender, CancelAnswersWithinASecondAtEveryStepAndKeepsWhatIsKnown) {
  enum class Step { kConnecting, kDuringTheData, kAwaitingTheAnswer };
  for (const Step step : {Step::kConnecting, Step::kDuringTheData, Step::kAwaitingTheAnswer}) {
    SCOPED_TRACE(static_cast<int>(step));
    reportserver::SilentPort silent;
    // The server's pause outlasts any test: only Cancel ends the send.
    SmtpPeer peer("starttls", 10, {}, step == Step::kDuringTheData ? "stall:1" : "hold:1");
    ASSERT_TRUE(peer.ready());
    MailServer server = ServerOf(peer, kMailStartTls);
    MailMessage message = Report();
    if (step == Step::kConnecting) server.port = silent.Port();
    if (step == Step::kDuringTheData) message.attachments[0].data.assign(16u << 20, 0x5A);
    MailSender sender;
    ASSERT_TRUE(sender.Start(server, message)) << sender.Error();
    switch (step) {
      case Step::kConnecting: ASSERT_TRUE(silent.AwaitConnection(30000)); break;
      case Step::kDuringTheData: ASSERT_TRUE(AwaitTrue([&] { return sender.Progress() > 0; })); break;
      case Step::kAwaitingTheAnswer: ASSERT_TRUE(AwaitTrue([&] { return peer.Messages().size() == 1; })); break;
    }
    const auto asked = std::chrono::steady_clock::now();
    sender.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(sender.Progress(), kMailError);
    EXPECT_EQ(sender.NotKnown(), step == Step::kAwaitingTheAnswer) << sender.Error();
    EXPECT_EQ(sender.Error().find("s3cret"), std::string::npos);
  }
}

TEST(MailSender, RefusesALogInWithoutEncryptionAndNeverFallsBackFromStartTls) {
  SmtpPeer plain("plain");
  ASSERT_TRUE(plain.ready());
  MailSender sender;
  EXPECT_FALSE(sender.Start(ServerOf(plain, kMailUnencrypted), Report()));
  EXPECT_NE(sender.Error().find("unencrypted"), std::string::npos);
  EXPECT_EQ(sender.Error().find("s3cret"), std::string::npos);
  // A server that offers no STARTTLS is not spoken to in the clear.
  EXPECT_EQ(Send(sender, ServerOf(plain, kMailStartTls), Report()), kMailError);
  EXPECT_TRUE(plain.Messages().empty());
}

TEST(MailSender, AnUntrustedCertificateFailsTheSend) {
  SmtpPeer peer("implicit");
  ASSERT_TRUE(peer.ready());
  MailServer server = ServerOf(peer, kMailSslTls);
  server.caFile.clear();
  MailSender sender;
  EXPECT_EQ(Send(sender, server, Report()), kMailError);
  EXPECT_FALSE(sender.Error().empty());
  EXPECT_TRUE(peer.Messages().empty());
}

TEST(MailSender, HeaderValuesStayOnTheirLineAndAddressesAreChecked) {
  SmtpPeer peer("starttls");
  ASSERT_TRUE(peer.ready());
  MailMessage message = Report();
  message.subject = "Report\r\nBcc: thief@elsewhere.example";
  message.to = {"parent@home.example"};
  MailSender sender;
  ASSERT_EQ(Send(sender, ServerOf(peer, kMailStartTls), message), kMailSent) << sender.Error();
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(HeaderLine(messages[0], "Subject"), "Subject: Report  Bcc: thief@elsewhere.example");
  EXPECT_EQ(HeaderLine(messages[0], "Bcc"), "");
  EXPECT_EQ(messages[0].find("thief@elsewhere.example>"), std::string::npos);

  struct Case {
    const char* address;
    bool valid;
  };
  const Case cases[] = {
      {"parent@home.example", true}, {"a@b", true},        {"", false},
      {"no-at-sign", false},         {"two@@at", false},   {"@home.example", false},
      {"parent@", false},            {"a b@c.d", false},   {"a@c.d\r\nRCPT TO:<x@y>", false},
      {"<a@c.d>", false},            {"a@c.d,b@e.f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidMailAddress(c.address), c.valid) << c.address;
  message.to = {"parent@home.example\r\nRCPT TO:<thief@elsewhere.example>"};
  EXPECT_FALSE(sender.Start(ServerOf(peer, kMailStartTls), message));
}

TEST(MailSender, NonAsciiSubjectIsEncoded) {
  MailMessage message = Report();
  message.subject = "Zeugnis für Jörg";
  const std::string text = ComposeMailText(message, "b");
  EXPECT_NE(text.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_EQ(text.find("für"), std::string::npos);

  // A long run of bytes that are not whole UTF-8 characters (a damaged
  // subject) is still encoded, in words of bounded length, and the encoding
  // ends.
  message.subject = "e\xF3" + std::string(200, '\x9F');
  const std::string damaged = ComposeMailText(message, "b");
  const std::size_t subject = damaged.find("Subject: =?UTF-8?B?");
  ASSERT_NE(subject, std::string::npos);
  EXPECT_LT(damaged.find("\r\n", subject), subject + 200);
}

// The lines of a header field: its first line and the folded ones after it.
std::vector<std::string> FieldLines(const std::string& message, const std::string& name) {
  std::vector<std::string> lines;
  std::size_t at = message.find("\r\n" + name + ": ");
  if (at == std::string::npos) return lines;
  at += 2;
  do {
    const std::size_t end = message.find("\r\n", at);
    lines.push_back(message.substr(at, end - at));
    at = end + 2;
  } while (at < message.size() && (message[at] == ' ' || message[at] == '\t'));
  return lines;
}

// A field's value unfolded (RFC 5322) and, when it is in encoded words,
// decoded (RFC 2047; blanks between encoded words do not count).
std::string FieldValue(const std::vector<std::string>& lines, const std::string& name) {
  std::string unfolded;
  for (const std::string& line : lines) unfolded += line;
  std::string value = unfolded.substr(name.size() + 2);
  if (!value.starts_with("=?UTF-8?B?")) return value;
  std::string decoded;
  std::size_t at = 0;
  while ((at = value.find("=?UTF-8?B?", at)) != std::string::npos) {
    const std::size_t end = value.find("?=", at + 10);
    const auto bytes = core::Base64DecodeToNewBlock(value.substr(at + 10, end - at - 10));
    if (bytes) decoded.append(bytes->begin(), bytes->end());
    at = end + 2;
  }
  return decoded;
}

std::size_t LongestLine(const std::string& text) {
  std::size_t longest = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - at);
    at = end + 2;
  }
  return longest;
}

std::string Repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(MailSender, LongSubjectsAreFoldedIntoShortLinesAndUnfoldWhole) {
  struct Case {
    const char* what;
    std::string subject;
    std::size_t longestLine;  // of the Subject field
    bool encoded;
  };
  const Case cases[] = {
      {"words", Repeated("Report for Ann Lee, ", 2000), 78, false},
      {"runs of blanks", Repeated("Ann" + std::string(90, ' '), 2000) + "   ", 998, false},
      {"one word longer than a line", std::string(2000, 'x'), 76, true},
      {"not plain ASCII", Repeated("Zeugnis f\xC3\xBCr J\xC3\xB6rg ", 2000), 76, true},
      {"a short one", "School report", 78, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MailMessage message = Report();
    message.subject = c.subject;
    const std::string text = ComposeMailText(message, "b");
    EXPECT_LE(LongestLine(text), 998u);
    const std::vector<std::string> lines = FieldLines(text, "Subject");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(FieldValue(lines, "Subject"), c.subject);
    EXPECT_EQ(lines[0].starts_with("Subject: =?UTF-8?B?"), c.encoded);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), c.longestLine) << line;
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos);  // no blank line
      if (c.encoded) EXPECT_LE(line.size() - line.find("=?"), 75u) << line;  // one encoded word of 75 at most
    }
  }
}

TEST(MailSender, ASubjectOf2000BytesArrivesWhole) {
  SmtpPeer peer("starttls");
  ASSERT_TRUE(peer.ready());
  MailMessage message = Report();
  message.subject = Repeated("School report for Ann Lee (Summer 2024). ", 2000);
  MailSender sender;
  ASSERT_EQ(Send(sender, ServerOf(peer, kMailStartTls), message), kMailSent) << sender.Error();
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_LE(LongestLine(messages[0]), 998u);
  EXPECT_EQ(FieldValue(FieldLines(messages[0], "Subject"), "Subject"), message.subject);
}

}  // namespace

// A server that takes the message and answers it at once, and then never
// answers QUIT: the send is told as sent when the message's answer came,
// not after the wait for QUIT's.
TEST(MailSender, ASendIsDoneWhenTheMessageIsAnsweredNotWhenQuitIs) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::atomic<bool> quitAsked{false};
  std::atomic<bool> finish{false};
  std::thread peer([&] {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    const auto say = [c](std::string_view line) { (void)!::write(c, line.data(), line.size()); };
    say("220 quiet.example ESMTP\r\n");
    std::string pending;
    bool inData = false;
    char buffer[4096];
    while (!finish.load()) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::read(c, buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, std::size_t(got));
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (inData) {
          if (line == ".") {
            inData = false;
            say("250 2.0.0 Queued\r\n");
          }
          continue;
        }
        if (line.rfind("EHLO", 0) == 0) say("250 quiet.example\r\n");
        else if (line.rfind("DATA", 0) == 0) { inData = true; say("354 Go ahead\r\n"); }
        else if (line.rfind("QUIT", 0) == 0) quitAsked = true;  // never answered
        else say("250 OK\r\n");
      }
    }
    ::close(c);
  });
  MailServer server;
  server.host = "127.0.0.1";
  server.port = ntohs(address.sin_port);
  server.security = kMailUnencrypted;
  MailSender sender;
  ASSERT_TRUE(sender.Start(server, Report())) << sender.Error();
  // A sender that waits for QUIT's answer waits for libcurl's own bound
  // (two minutes), far beyond this one.
  EXPECT_TRUE(AwaitTrue([&] { return sender.Done(); }, 10)) << "quit asked: " << quitAsked.load();
  EXPECT_EQ(sender.Progress(), kMailSent) << sender.Error();
  sender.Cancel();
  finish = true;
  peer.join();
  ::close(listener);
}
}  // namespace server
