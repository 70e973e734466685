// Sending e-mail through a real SMTP server on loopback: STARTTLS and
// implicit TLS with a log-in under the tests' certificate authority, what
// is refused before anything is sent (a log-in in the clear, bad
// addresses), no fall-back from STARTTLS, an untrusted certificate, and
// header values that cannot break out of their line.
#include "server/mail_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
}

}  // namespace
}  // namespace server
