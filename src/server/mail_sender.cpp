#include "server/mail_sender.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

#include "core/base64.h"
#include "server/curl_library.h"
#include "server/transport_internal.h"

namespace server {

namespace {

constexpr std::size_t kBase64LineLength = 76;
// The bytes of one RFC 2047 encoded word: 52 Base64 characters make a word
// of 64, so that a line holding one, even after "X-Mailer: ", stays within
// the 76 characters that lines with encoded words may have.
constexpr std::size_t kEncodedWordBytes = 39;
// RFC 5322: header lines are folded to this length where their words
// allow, and never exceed the limit (both without the CR LF).
constexpr std::size_t kFoldedLineLength = 78;
constexpr std::size_t kLongestLine = 998;
constexpr long kConnectTimeoutSeconds = 30;

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

std::string Base64Lines(std::span<const std::uint8_t> bytes) {
  const std::string flat = core::Base64EncodeBuffer(bytes);
  std::string out;
  out.reserve(flat.size() + flat.size() / kBase64LineLength * 2 + 2);
  for (std::size_t i = 0; i < flat.size(); i += kBase64LineLength) {
    out.append(flat, i, kBase64LineLength);
    out += "\r\n";
  }
  return out;
}

// A header field, "name: value" and CR LF, folded (RFC 5322) before the
// blanks of the value so that its lines stay within kFoldedLineLength where
// the words allow it. None when a word would make a line longer than
// kLongestLine. A fold goes before a run of blanks, so that no line is
// blank.
std::optional<std::string> FoldAtBlanks(std::string_view name, std::string_view value) {
  std::string out(name);
  out += ':';
  std::size_t lineLength = out.size();
  bool lineHasWord = false;
  const std::string spaced = " " + std::string(value);
  std::size_t i = 0;
  while (i < spaced.size()) {
    // A piece: a run of blanks and the word after it.
    std::size_t end = spaced.find_first_not_of(' ', i);
    end = end == std::string::npos ? spaced.size() : spaced.find(' ', end);
    if (end == std::string::npos) end = spaced.size();
    const std::string_view piece = std::string_view(spaced).substr(i, end - i);
    const bool onlyBlanks = piece.find_first_not_of(' ') == std::string_view::npos;
    if (lineHasWord && !onlyBlanks && lineLength + piece.size() > kFoldedLineLength) {
      out += "\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
    lineHasWord = true;
    if (lineLength > kLongestLine) return std::nullopt;
    i = end;
  }
  out += "\r\n";
  return out;
}

// A header field whose value is RFC 2047 encoded words, one to a line.
std::string EncodedField(std::string_view name, std::string_view value) {
  std::string out(name);
  out += ':';
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t end = std::min(value.size(), i + kEncodedWordBytes);
    // Never cut a UTF-8 sequence, but always move on: a run of stray
    // continuation bytes is cut where it falls.
    while (end < value.size() && end > i + 1 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    if (i > 0) out += "\r\n";
    out += " =?UTF-8?B?" + core::Base64EncodeBuffer(core::TextBytes(value.substr(i, end - i))) + "?=";
    i = end;
  }
  if (value.empty()) out += ' ';
  out += "\r\n";
  return out;
}

// An unstructured header field (a subject): folded at its blanks, or in
// encoded words when it is not plain ASCII or holds a word too long for a
// line.
std::string TextField(std::string_view name, std::string_view value) {
  const std::string clean = CleanHeaderValue(value);
  if (std::all_of(clean.begin(), clean.end(), [](char c) { return static_cast<unsigned char>(c) < 128; })) {
    if (std::optional<std::string> folded = FoldAtBlanks(name, clean)) return *folded;
  }
  return EncodedField(name, clean);
}

// A file name for a MIME parameter: printable ASCII without quotes.
std::string ParameterValue(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!IsControl(u) && u < 128 && c != '"' && c != '\\') out += c;
  }
  return out.empty() ? "attachment" : out;
}

std::string DateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

// A host name or address: letters, digits, ".", "-", ":" (IPv6) only.
bool IsValidHost(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
  });
}

struct Upload {
  const std::string* text;
  std::size_t sent = 0;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  const std::size_t room = size * count;
  const std::size_t left = upload->text->size() - upload->sent;
  const std::size_t n = std::min(room, left);
  std::copy_n(upload->text->data() + upload->sent, n, buffer);
  upload->sent += n;
  return n;
}

struct Watch {
  std::atomic<std::int64_t>* progress;
  std::atomic<bool>* cancel;
};

int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* watch = static_cast<Watch*>(data);
  if (watch->cancel->load()) return 1;
  if (uploaded > 0) watch->progress->store(uploaded, std::memory_order_release);
  return 0;
}

int OnConnected(void* data, char*, char*, int, int) {
  static_cast<Watch*>(data)->progress->store(kMailConnected, std::memory_order_release);
  return CURL_PREREQFUNC_OK;
}

// The three digits an SMTP answer line begins with; 0 for none.
int AnswerCode(std::string_view line) {
  if (line.size() < 3 || !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// What the server answered, kept from what the transfer tells; what the
// program sends is never looked at.
struct Answers {
  std::string refusal;   // the last answer of 400 or more ("550 ...")
  bool goAhead = false;  // "354": the message's data may go
  int dataAnswer = 0;    // the code of the answer to the data, 0 before it
};

int OnTransferText(CURL*, curl_infotype kind, char* text, std::size_t size, void* data) {
  if (kind != CURLINFO_HEADER_IN) return 0;
  std::string line(text, std::min<std::size_t>(size, 512));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  auto* answers = static_cast<Answers*>(data);
  const int code = AnswerCode(line);
  if (code == 0) return 0;
  if (answers->goAhead && answers->dataAnswer == 0) answers->dataAnswer = code;
  if (code == 354) answers->goAhead = true;
  if (code >= 400) answers->refusal = CleanHeaderValue(line);
  return 0;
}

// A transfer run through a multi handle, so that its waits can be woken.
struct MultiTransfer {
  MultiTransfer(const detail::CurlApi* a, CURLM* m, CURL* h) : api(a), multi(m), handle(h) {}
  MultiTransfer(const MultiTransfer&) = delete;
  MultiTransfer& operator=(const MultiTransfer&) = delete;
  const detail::CurlApi* api;
  CURLM* multi;
  CURL* handle;
  ~MultiTransfer() {
    api->curl_multi_remove_handle(multi, handle);
    api->curl_multi_cleanup(multi);
  }
};

constexpr int kPollMs = 1000;

}  // namespace

bool IsValidMailAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= address.size()) return false;
  if (address.find('@', at + 1) != std::string_view::npos) return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return IsControl(u) || c == ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' ||
           c == ')' || c == '\\';
  });
}

std::string CleanHeaderValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n' || c == '\t') {
      out += ' ';
    } else if (!IsControl(u)) {
      out += c;
    }
  }
  return out;
}

std::string ComposeMailText(const MailMessage& message, const std::string& boundary) {
  std::string to;
  for (const std::string& address : message.to) to += (to.empty() ? "" : ", ") + CleanHeaderValue(address);
  std::string text;
  text += "Date: " + DateHeader() + "\r\n";
  text += "From: " + CleanHeaderValue(message.from) + "\r\n";
  // Addresses are never encoded; one too long for a line (which no server
  // takes anyway) goes as it is.
  text += FoldAtBlanks("To", to).value_or("To: " + to + "\r\n");
  text += TextField("Subject", message.subject);
  if (!message.mailer.empty()) text += TextField("X-Mailer", message.mailer);
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  text += "--" + boundary + "\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  text += Base64Lines(core::TextBytes(message.body));
  for (const MailAttachment& a : message.attachments) {
    const std::string name = ParameterValue(a.name);
    text += "--" + boundary + "\r\n";
    text += "Content-Type: " + ParameterValue(a.mimeType) + "; name=\"" + name + "\"\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    text += Base64Lines(a.data);
  }
  text += "--" + boundary + "--\r\n";
  return text;
}

MailSender::~MailSender() { Cancel(); }

int MailSender::OpenSocket(void* data, int, void* address) {
  auto* sender = static_cast<MailSender*>(data);
  const auto* where = static_cast<const curl_sockaddr*>(address);
  const std::lock_guard<std::mutex> lock(sender->wake_mutex_);
  if (sender->cancel_.load()) return CURL_SOCKET_BAD;
  const int made = ::socket(where->family, where->socktype | SOCK_CLOEXEC, where->protocol);
  if (made >= 0) sender->socket_ = made;
  return made;
}

int MailSender::CloseSocket(void* data, int socket) {
  auto* sender = static_cast<MailSender*>(data);
  const std::lock_guard<std::mutex> lock(sender->wake_mutex_);
  if (sender->socket_ == socket) sender->socket_ = -1;
  return ::close(socket);
}

void MailSender::Cancel() {
  cancel_.store(true);
  {
    const std::lock_guard<std::mutex> lock(wake_mutex_);
    // The connection ends: a wait on it returns at once.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
    if (multi_ != nullptr) {
      if (const detail::CurlApi* api = detail::Curl()) api->curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
  }
  if (thread_.joinable()) thread_.join();
}

bool MailSender::Start(const MailServer& server, const MailMessage& message) {
  Cancel();
  cancel_.store(false);
  not_known_.store(false);
  progress_.store(0);
  error_.clear();
  if (!IsValidHost(server.host) || server.port <= 0 || server.port > 65535) {
    error_ = "The SMTP server's name or port is not valid.";
    return false;
  }
  if (server.security == kMailUnencrypted && !server.user.empty()) {
    error_ = "A log-in is not sent over an unencrypted connection: choose SSL/TLS or STARTTLS.";
    return false;
  }
  if (!IsValidMailAddress(message.from)) {
    error_ = "The sender's address is not valid.";
    return false;
  }
  if (message.to.empty()) {
    error_ = "The message has no recipient.";
    return false;
  }
  for (const std::string& address : message.to) {
    if (!IsValidMailAddress(address)) {
      error_ = "The address '" + CleanHeaderValue(address) + "' is not valid.";
      return false;
    }
  }
  std::string boundary = "=_report_";
  boundary += std::to_string(std::time(nullptr)) + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000);
  std::string text = ComposeMailText(message, boundary);
  try {
    thread_ = std::thread(&MailSender::Run, this, server, std::move(text), message.from, message.to);
  } catch (const std::system_error&) {
    error_ = "The e-mail could not be started.";
    return false;
  }
  return true;
}

void MailSender::Run(MailServer server, std::string text, std::string envelopeFrom,
                     std::vector<std::string> recipients) {
  auto fail = [this](std::string why) {
    error_ = std::move(why);
    progress_.store(kMailError, std::memory_order_release);
  };
  std::string why;
  const detail::CurlApi* const api = detail::Curl(&why);
  if (api == nullptr) return fail("The e-mail could not be started. " + why);
  detail::CurlHandle handle(api->curl_easy_init(), detail::CurlHandleDeleter{api});
  CURL* h = handle.get();
  if (h == nullptr) return fail("The e-mail could not be started.");
  const std::string scheme = server.security == kMailSslTls ? "smtps://" : "smtp://";
  const std::string url = scheme + server.host + ":" + std::to_string(server.port);
  api->curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  api->curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  api->curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (server.security != kMailUnencrypted) api->curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  api->curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api->curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string authorities;
  curl_blob blob{};
  if (!server.caFile.empty()) {
    if (!detail::TrustedCertificateAuthorities(server.caFile, authorities)) {
      return fail("The certificate authority file cannot be read.");
    }
    blob = curl_blob{authorities.data(), authorities.size(), CURL_BLOB_NOCOPY};
    api->curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!server.user.empty()) {
    api->curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
    api->curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
  }
  const std::string from = "<" + envelopeFrom + ">";
  api->curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  detail::CurlList to(nullptr, detail::CurlListDeleter{api});
  for (const std::string& address : recipients) {
    curl_slist* list = api->curl_slist_append(to.get(), ("<" + address + ">").c_str());
    if (list == nullptr) return fail("The e-mail could not be started.");
    to.release();
    to.reset(list);
  }
  api->curl_easy_setopt(h, CURLOPT_MAIL_RCPT, to.get());
  Upload upload{&text};
  api->curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadMessage);
  api->curl_easy_setopt(h, CURLOPT_READDATA, &upload);
  api->curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  api->curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
  Watch watch{&progress_, &cancel_};
  api->curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  api->curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  api->curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
  api->curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnConnected);
  api->curl_easy_setopt(h, CURLOPT_PREREQDATA, &watch);
  api->curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &MailSender::OpenSocket);
  api->curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
  api->curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &MailSender::CloseSocket);
  api->curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
  Answers answers;
  api->curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnTransferText);
  api->curl_easy_setopt(h, CURLOPT_DEBUGDATA, &answers);
  api->curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  CURLM* const multi = api->curl_multi_init();
  if (multi == nullptr) return fail("The e-mail could not be started.");
  std::optional<MultiTransfer> transfer(std::in_place, api, multi, h);
  if (api->curl_multi_add_handle(multi, h) != CURLM_OK) return fail("The e-mail could not be started.");
  {
    const std::lock_guard<std::mutex> lock(wake_mutex_);
    multi_ = multi;
  }
  CURLcode code = CURLE_OK;
  bool finished = false;
  while (!cancel_.load()) {
    int running = 0;
    if (api->curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* done = api->curl_multi_info_read(multi, &left)) {
        if (done->msg == CURLMSG_DONE) code = done->data.result;
      }
      finished = true;
      break;
    }
    if (api->curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(wake_mutex_);
    multi_ = nullptr;
  }
  // The server's answer to the message decides, whatever came after it: a
  // message it took is sent before the connection says goodbye (a server
  // that never answers QUIT holds the closing, not the run).
  if ((finished && code == CURLE_OK) || (answers.dataAnswer >= 200 && answers.dataAnswer < 300)) {
    progress_.store(kMailSent, std::memory_order_release);
    transfer.reset();
    return;
  }
  // A transfer cut short closes its connection without a word more.
  transfer.reset();
  // A message that went whole and whose answer never came may have been taken.
  const bool whole = answers.goAhead && upload.sent == text.size();
  if (!answers.refusal.empty() && (answers.dataAnswer >= 400 || !whole)) return fail(answers.refusal);
  if (whole) {
    not_known_.store(true);
    if (cancel_.load()) return fail("Cancelled while the server's answer to the message was awaited.");
    return fail(std::string("The server's answer to the message was lost (") + api->curl_easy_strerror(code) + ").");
  }
  if (cancel_.load()) return fail("Cancelled.");
  return fail(api->curl_easy_strerror(code));
}

}  // namespace server
