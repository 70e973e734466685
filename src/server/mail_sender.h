#pragma once
// Sending one e-mail message over SMTP in the background: plain, with
// implicit TLS ("SSL/TLS") or upgraded with STARTTLS, with attachments held
// in memory. The window thread starts the send and polls its progress.
//
// Certificates are always verified (the connection settings' CA file is
// trusted besides the system's). A log-in is never sent over an unencrypted
// connection, and STARTTLS that the server does not offer fails the send
// rather than going on in the clear. Header values lose their control
// characters and are folded into lines of at most 78 characters where their
// words allow (never over 998); a subject or mailer name that is not plain
// ASCII, or holds a word too long for a line, goes in RFC 2047 encoded
// words, one to a line. Every address is checked before it is used. The password is
// only handed to libcurl, never logged or kept in an error text.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace server {

// The encryption choices of the e-mail window.
inline constexpr std::int32_t kMailUnencrypted = 0;
inline constexpr std::int32_t kMailSslTls = 1;
inline constexpr std::int32_t kMailStartTls = 2;

// Progress values besides a byte count.
inline constexpr std::int64_t kMailConnected = -1;
inline constexpr std::int64_t kMailError = -2;
inline constexpr std::int64_t kMailSent = -3;

struct MailAttachment {
  std::string name;      // the file name shown to the recipient
  std::string mimeType;  // "image/png", "image/jpeg"
  std::vector<std::uint8_t> data;
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::string mailer;  // X-Mailer
  std::vector<MailAttachment> attachments;
};

struct MailServer {
  std::string host;
  std::int32_t port = 25;
  std::int32_t security = kMailUnencrypted;
  std::string user;
  std::string password;
  std::string caFile;  // trusted besides the system's authorities; empty for none
};

// An address a message may name: one "@" with text on both sides, no
// blanks, control characters, angle brackets, commas or semicolons.
bool IsValidMailAddress(std::string_view address);
// A header value on one line: CR, LF and TAB become blanks, other control
// characters are dropped.
std::string CleanHeaderValue(std::string_view value);
// The message as sent: headers and a MIME body (for tests of its form).
std::string ComposeMailText(const MailMessage& message, const std::string& boundary);

class MailSender {
 public:
  MailSender() = default;
  ~MailSender();
  MailSender(const MailSender&) = delete;
  MailSender& operator=(const MailSender&) = delete;

  // Starts sending in the background; false (with Error()) when the
  // message or server is refused before anything is sent.
  bool Start(const MailServer& server, const MailMessage& message);
  // kMailConnected, a byte count, kMailSent or kMailError; 0 before the
  // connection.
  std::int64_t Progress() const { return progress_.load(std::memory_order_acquire); }
  bool Done() const { return Progress() == kMailSent || Progress() == kMailError; }
  // Stops a send under way at once, at whatever step it is (connecting,
  // sending, awaiting the server's answer), and waits for it. It ends with
  // kMailSent when the server's answer to the message came before, else
  // with kMailError (and NotKnown() when the message went whole).
  void Cancel();
  // Why the send failed or was refused (the server's own answer when it
  // refused: its last answer of 400 or more); read once Done() or Start
  // failed.
  const std::string& Error() const { return error_; }
  // A failed send whose message went whole and whose answer from the
  // server never came (lost, or cancelled while awaited): the server may
  // have taken it.
  bool NotKnown() const { return not_known_.load(); }

 private:
  void Run(MailServer server, std::string text, std::string envelopeFrom, std::vector<std::string> recipients);

  std::atomic<std::int64_t> progress_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> not_known_{false};
  std::string error_;
  // The transfer's multi handle and its connection's socket while they
  // exist, for Cancel to wake a wait of the transfer and to end a wait of
  // the connection (libcurl awaits the answer to a message in a wait of its
  // own).
  std::mutex wake_mutex_;
  void* multi_ = nullptr;
  int socket_ = -1;

  static int OpenSocket(void* sender, int purpose, void* address);
  static int CloseSocket(void* sender, int socket);
  std::thread thread_;
};

}  // namespace server
