/*
 * Sends one request and repeats it over other hosts and transports until a usable reply comes or
 * the attempts run out. PerformHttpRequest drives the loop: it builds the address, has SplitUrl
 * parse it, checks the scheme, and hands an Attempt to RunTransport, which picks the HTTP client
 * or libcurl. ServerChoice is shared between requests, so a report server command starts with the
 * host and transport last tried. Errors, the HTTP status and binary data go into the request
 * block, while a text reply is the return value. RequestAbortFlag cuts the pauses short and ends
 * the loop.
 */
#include "server/transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "core/program_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "platform/http_client.h"
#include "server/curl_library.h"
#include "server/server_globals.h"
#include "server/transport_internal.h"

namespace server {

// Values 0 to 5 pair a transport (value / 2) with a host (value & 1): 3 means transport 1 and the
// second host. A negative value is taken as 0 by the first attempt.
std::atomic<std::int32_t> ServerChoice{kServerChoiceNotRead};

namespace {

using detail::Attempt;
using detail::AttemptResult;
using detail::UrlParts;

constexpr int kCommandAttemptLimit = 10;  // 11 attempts
constexpr int kFullUrlAttemptLimit = 2;   // 3 attempts
constexpr int kPauseBeforeLaterAttemptsMs = 500;
constexpr int kPauseAfterUnusableReplyMs = 2000;
constexpr int kIdlePollLimit = 100;       // 10 s without a reply byte
constexpr int kAiIdlePollLimit = 500;     // 50 s for the AI service
constexpr int kProbeIdlePollLimit = 30;   // 3 s for a link's reachability test

// Changes only A to Z, whatever the locale, and leaves the bytes of UTF-8 text as they are.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && LowerAscii(text.substr(0, prefix.size())) == prefix;
}

// Waits, in short steps, unless Cancel was pressed.
void PauseUnlessAborted(int milliseconds) {
  // The flag is looked at before every 10 ms step, so a press of Cancel ends even a long pause
  // almost at once.
  for (int waited = 0; waited < milliseconds && RequestAbortFlag.load() == 0; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// "host:port/path" of a configured server address, without scheme and
// trailing "/".
std::string AddressWithoutScheme(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return std::string(address);
}

// A fixed mode keeps the host bit and forces the transport: choice 4 in the curl mode gives (4 &
// 1) + 2 = 2, so repeated attempts switch between the two hosts only. Otherwise the choice runs up
// to 5 and starts again at 0.
int ApplyConnectionMode(int choice, int mode) {
  switch (mode) {
    case kConnectionDirect: return choice & 1;
    case kConnectionCurl: return (choice & 1) + 2;
    case kConnectionSystem: return (choice & 1) + 4;
    default: return choice > 5 ? 0 : choice;
  }
}

// CR LF and LF become CR.
std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The pair is taken as one, or CR LF would become two line ends. A CR standing alone is kept
    // by the last branch.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\r';
      ++i;
    } else if (text[i] == '\n') {
      out += '\r';
    } else {
      out += text[i];
    }
  }
  return out;
}

// The reply without a leading byte-order mark and white space.
std::string_view SkipLeadingBlanks(std::string_view reply) {
  if (reply.starts_with("\xEF\xBB\xBF")) reply.remove_prefix(3);
  while (!reply.empty() && (reply.front() == ' ' || reply.front() == '\t' || reply.front() == '\r' ||
                            reply.front() == '\n')) {
    reply.remove_prefix(1);
  }
  return reply;
}

// The handle has to be freed through the same table of libcurl functions that made it, so the
// deleter carries that table.
struct UrlHandleDeleter {
  const detail::CurlApi* api;
  void operator()(CURLU* handle) const { api->curl_url_cleanup(handle); }
};

// One part of a parsed address; none when the address has no such part.
std::optional<std::string> UrlPart(const detail::CurlApi& api, CURLU* handle, CURLUPart part) {
  // libcurl allocates the text, so it is copied and then released with curl_free. With flags 0 the
  // part keeps its percent-encoding, and a port that the address does not name is not filled in.
  char* value = nullptr;
  if (api.curl_url_get(handle, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  api.curl_free(value);
  return text;
}

bool IsWebPage(std::string_view reply) {
  return StartsWithNoCase(reply, "<!doctype") || StartsWithNoCase(reply, "<html");
}

std::atomic<std::int64_t> ConnectionAttempts{0};

// Counts attempts, not requests: a command tried three times adds 3, and a reachability test adds
// 1, whatever the outcome.
void CountConnectionAttempt() { ConnectionAttempts.fetch_add(1); }

AttemptResult RunTransport(int transport, const Attempt& attempt) {
  CountConnectionAttempt();
  switch (transport) {
    case kTransportCurl: return detail::RunCurlAttempt(attempt, false);
    case kTransportSystem: return detail::RunCurlAttempt(attempt, true);
    default: return detail::RunHttpClientAttempt(attempt);
  }
}

}  // namespace

TransportSettings TransportSettingsInForce() {
  const core::ConnectionSettingsValues& c = core::Connection;
  TransportSettings s;
  s.ServerSslEnabled = c.ServerSslEnabled;
  s.ProxyEnabled = c.ProxyEnabled;
  s.CompressionEnabled = c.CompressionEnabled;
  s.ConnectionMode = c.ConnectionMode;
  s.ProxyHost = c.ProxyHost;
  s.ProxyPort = c.ProxyPort;
  s.ProxyTunnel = c.ProxyTunnel;
  s.ProxyType = c.ProxyType;
  s.ProxyUser = c.ProxyUser;
  s.ProxyPassword = c.ProxyPassword;
  s.ServerAddress = c.ServerAddress;
  s.CaFile = c.CaFile;
  s.SecondBrandActive = core::SecondBrandActive;
  s.ProgramTitle = core::ProgramTitle;
  // The key is decoded before it is trimmed, since blanks inside the encoded value only show
  // afterwards; a blank left at an end would go into the Authorization header.
  s.AiKey = std::string(core::TrimBlanks(core::DecodeServerValue(core::SchoolDetails.openaikey)));
  s.AiOrganisation = std::string(core::TrimBlanks(core::SchoolDetails.openaiorg));
  s.AiServiceAddress = c.AiServiceAddress;
  return s;
}

// A scheme in the configured address is dropped and https put in its place, so a setting written
// with http still gives an https address.
std::string AiChatUrl(const TransportSettings& settings) {
  const std::string host =
      settings.AiServiceAddress.empty() ? std::string(kAiServiceHost) : AddressWithoutScheme(settings.AiServiceAddress);
  return "https://" + host + "/v1/chat/completions";
}

// Decides whether the request carries the AI key, so scheme, host and port must all match the
// service in force. The same host on another port does not match; the case of the host name does
// not matter.
bool IsAiServiceAddress(std::string_view scheme, std::string_view host, int port, const TransportSettings& settings) {
  if (scheme != "https") return false;
  const auto service = detail::SplitUrl(AiChatUrl(settings));
  return service && LowerAscii(service->host) == LowerAscii(host) && service->port == port;
}

// No name is looked up: only "localhost" itself or a numeric address can match, and another name
// that resolves to this machine gives false.
bool IsLoopbackHost(std::string_view host) {
  std::string lower = LowerAscii(host);
  if (lower == "localhost") return true;
  // inet_pton does not accept the brackets of an IPv6 address, so they are taken off first.
  if (lower.size() >= 2 && lower.front() == '[' && lower.back() == ']') lower = lower.substr(1, lower.size() - 2);
  in_addr v4{};
  // The top byte in host order must be 127, so the whole 127 block counts, not one address alone.
  if (::inet_pton(AF_INET, lower.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, lower.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The result ends in "/live/", ready for the command to be appended. A configured address replaces
// both hosts of the brand, so the host bit then changes nothing. The 'version' command goes to the
// main brand's hosts even while the second brand is active.
std::string BuildServerBaseUrl(std::int32_t serverChoice, std::int32_t allowSecure, std::string_view command,
                               const TransportSettings& settings) {
  std::string address;
  if (!settings.ServerAddress.empty()) {
    address = AddressWithoutScheme(settings.ServerAddress);
  } else {
    const BrandSites& sites =
        settings.SecondBrandActive != 0 && command != "version" ? kSecondBrandSites : kMainBrandSites;
    address = std::string((serverChoice & 1) == 0 ? sites.firstHost : sites.secondHost);
  }
  const auto parts = detail::SplitUrl("https://" + address);
  // Plain http needs a loopback host as well as the setting or allowSecure turned off; an address
  // that cannot be parsed gets https. PerformHttpRequest passes allowSecure 1, so there
  // ServerSslEnabled decides.
  const bool plain = (settings.ServerSslEnabled != 1 || allowSecure == 0) && parts && IsLoopbackHost(parts->host);
  return (plain ? "http://" : "https://") + address + "/live/";
}

std::string UpdateSiteUrl(const TransportSettings& settings) {
  if (settings.ServerAddress.empty()) return std::string(kMainBrandSites.webSite);
  return "https://" + AddressWithoutScheme(settings.ServerAddress) + "/";
}

// Tells whether a request may be sent again after it may have reached the server. Every command
// that starts with "get" counts as reading, so a command that changes data must not be given such
// a name. A full URL with a body, such as a question to the AI service, does not count.
bool RequestOnlyReads(std::string_view command, std::string_view body) {
  if (StartsWithNoCase(command, "http")) return body.empty();
  static constexpr std::string_view kReading[] = {"validate", "version", "getusernames", "downloadimage",
                                                  "downloaddocument"};
  return command.starts_with("get") || std::find(std::begin(kReading), std::end(kReading), command) != std::end(kReading);
}

// Gives 1 for status 200, -1 when the test ran but ended in a failure or another status, and 0
// when no test could be made: offline, an address that is not http or https, or a client that
// cannot start.
int ProbeUrlReachable(std::string_view address) {
  if (WorkingOffline()) return 0;
  const auto parts = detail::SplitUrl(address);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http")) return 0;
  CountConnectionAttempt();
  plat::HttpRequest request;
  request.url = std::string(address);
  request.caFile = core::Connection.CaFile;
  request.idlePollLimit = kProbeIdlePollLimit;
  const plat::HttpResponse response = plat::PerformHttp(request);
  if (response.outcome == plat::HttpOutcome::kCannotStart) return 0;
  return response.outcome == plat::HttpOutcome::kFinished && response.status == 200 ? 1 : -1;
}

std::int64_t ConnectionAttemptCount() { return ConnectionAttempts.load(); }

namespace detail {

std::optional<UrlParts> SplitUrl(std::string_view url) {
  if (url.find("://") == std::string_view::npos) return std::nullopt;
  const CurlApi* const api = Curl();
  if (api == nullptr) return std::nullopt;
  std::unique_ptr<CURLU, UrlHandleDeleter> handle(api->curl_url(), UrlHandleDeleter{api});
  if (!handle) return std::nullopt;
  CURLU* h = handle.get();
  const std::string text(url);
  // Schemes that libcurl itself does not support get through the parser here, so each caller has
  // to judge the scheme of the result.
  if (api->curl_url_set(h, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return std::nullopt;
  }
  // A user name, password or login options in the address would send the
  // request to another host than the one before the "@" seems to name.
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    if (UrlPart(*api, h, part)) return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = LowerAscii(UrlPart(*api, h, CURLUPART_SCHEME).value_or(""));
  parts.host = UrlPart(*api, h, CURLUPART_HOST).value_or("");
  // The host is kept without IPv6 brackets, the form in which it is compared with the AI service's
  // host; parts.url still has them.
  if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']') {
    parts.host = parts.host.substr(1, parts.host.size() - 2);
  }
  if (parts.scheme.empty() || parts.host.empty()) return std::nullopt;
  parts.port = parts.scheme == "https" ? 443 : 80;
  if (const auto port = UrlPart(*api, h, CURLUPART_PORT); port && *port != "80") {
    int value = 0;
    for (char c : *port) {
      // Checking the size before each multiplication keeps a long row of digits from overflowing:
      // value never gets beyond 65535 * 10 + 9.
      if (c < '0' || c > '9' || value > 65535) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > 65535) return std::nullopt;
    parts.port = value;
    parts.portText = ":" + *port;
  }
  parts.path = UrlPart(*api, h, CURLUPART_PATH).value_or("");
  if (!parts.path.empty() && parts.path.front() == '/') parts.path.erase(0, 1);
  parts.query = UrlPart(*api, h, CURLUPART_QUERY).value_or("");
  // A fragment is not part of what a server is sent, so it is removed before the address is put
  // together again.
  api->curl_url_set(h, CURLUPART_FRAGMENT, nullptr, 0);
  parts.url = UrlPart(*api, h, CURLUPART_URL).value_or(text);
  return parts;
}

// "%" is kept so that an address already encoded is not encoded twice. Other bytes outside the
// list are written as two hex digits: a space, 0x20, gives 2 and 0, thus "%20", and a UTF-8 letter
// of two bytes becomes two such groups.
std::string PercentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '%';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Translates an Attempt into a request of the platform's HTTP client, and its outcome back into an
// AttemptResult. A response with any HTTP status counts as answered; judging the status is left to
// PerformHttpRequest.
AttemptResult RunHttpClientAttempt(const Attempt& attempt) {
  const TransportSettings& s = *attempt.settings;
  plat::HttpRequest request;
  request.method = attempt.method;
  // The address as the URL parser read it, so that both transports go to the
  // same host whatever the two make of an unusual address.
  request.url = attempt.parts.url.empty() ? attempt.url : attempt.parts.url;
  request.body = attempt.body;
  request.headers.emplace_back("User-Agent", std::string(kBrowserAgent));
  if (!attempt.binary) request.headers.emplace_back("Content-Type", std::string(kJsonContentType));
  if (attempt.aiService) {
    // The key goes out only when IsAiServiceAddress accepted the address of this attempt.
    request.headers.emplace_back("Authorization", "Bearer " + s.AiKey);
    if (!s.AiOrganisation.empty()) request.headers.emplace_back("OpenAI-Organization", s.AiOrganisation);
  }
  request.allowCompression = s.CompressionEnabled == 1;
  // The client gets the same rule as the loop in PerformHttpRequest, so that a request that
  // changes data is not sent again below it either.
  request.allowResend = attempt.mayRepeat;
  if (s.UsesProxy()) {
    request.proxy.type = s.ProxyType == kProxySocks4   ? plat::HttpProxyType::kSocks4
                         : s.ProxyType == kProxySocks5 ? plat::HttpProxyType::kSocks5
                                                       : plat::HttpProxyType::kHttp;
    request.proxy.host = s.ProxyHost;
    request.proxy.port = s.ProxyPort;
    request.proxy.user = s.ProxyUser;
    request.proxy.password = s.ProxyPassword;
  }
  request.caFile = s.CaFile;
  request.idlePollLimit = attempt.binary ? 0 : attempt.idlePollLimit;
  request.abortFlag = &RequestAbortFlag;
  if (attempt.receivedSize != nullptr) {
    // The lambda holds a plain pointer to the counter in the request block, which must therefore
    // outlive the call of PerformHttp.
    request.progress = [counter = attempt.receivedSize](std::int64_t received, std::int64_t) {
      counter->store(received);
    };
  }

  const plat::HttpResponse response = plat::PerformHttp(request);
  AttemptResult result;
  switch (response.outcome) {
    case plat::HttpOutcome::kFinished:
      result.answered = true;
      result.status = response.status;
      result.reason = response.reasonPhrase;
      result.body = response.body;
      break;
    case plat::HttpOutcome::kFailed:
      result.error = "Request failed.";
      // Why, in the transport's words (the connection refused, the name not found ...).
      if (!response.errorText.empty()) result.error += " " + response.errorText;
      break;
    case plat::HttpOutcome::kAborted:
    case plat::HttpOutcome::kIdleTimeout:
      result.error = "Request aborted.";
      break;
    case plat::HttpOutcome::kCannotStart:
      result.error = "Direct internet request creation failed.";
      // Why, when the client says (a part of the program missing, say).
      if (!response.errorText.empty()) result.error += " " + response.errorText;
      // Ends the loop when the connection mode is fixed, as each further attempt would use the
      // same client. In the automatic mode the next attempt can still move to another transport.
      result.fixedModeEnds = true;
      break;
  }
  result.notSent = response.notSent;
  return result;
}

}  // namespace detail

// Returns the text reply with CR line ends, "*" when the last answer was a web page, or an empty
// string when the request failed or the reply is binary; the block then tells more. A report
// server command moves ServerChoice as it goes.
std::string PerformHttpRequest(std::string_view command, std::string_view body, ServerRequestBlock& block,
                               int channel) {
  (void)channel;  // every attempt has reply buffers of its own
  const TransportSettings& settings = block.Settings;
  const bool fullUrl = StartsWithNoCase(command, "http");
  const bool onlyReads = RequestOnlyReads(command, body);
  const bool fixedMode = settings.ConnectionMode != kConnectionAutoDetect;
  const int limit = fullUrl ? kFullUrlAttemptLimit : kCommandAttemptLimit;

  // A full URL (the AI service, an update) moves over the transports on a
  // choice of its own, so that it never moves the report server's.
  int choice = ServerChoice.load();
  std::string reply;
  for (int counter = 0;; ++counter) {
    // The first four attempts follow one another without this pause. If all 11 are made, the last
    // seven wait 500 ms each, 3.5 seconds together.
    if (counter > 3) PauseUnlessAborted(kPauseBeforeLaterAttemptsMs);
    if (counter > 0 && RequestAbortFlag.load() != 0) break;
    if (block.BinaryReply) block.ReceivedSize.store(0);
    reply.clear();
    if (choice < 0) choice = 0;
    // A command steps by 1 and so changes the host before the transport: from 0 it goes 1, 2, 3,
    // 4, 5 and back to 0. A full URL names its host, so it steps by 2 to the next transport: 0, 2,
    // 4.
    if (counter > 0) choice += fullUrl ? 2 : 1;
    choice = ApplyConnectionMode(choice, settings.ConnectionMode);
    // Stored before the attempt is made: after a success the next command starts with the pair
    // that worked.
    if (!fullUrl) ServerChoice.store(choice);

    Attempt attempt;
    attempt.settings = &settings;
    attempt.url = fullUrl ? std::string(command) : BuildServerBaseUrl(choice, 1, command, settings) + std::string(command);
    attempt.command = std::string(command);
    attempt.method = body.empty() ? "GET" : "POST";
    attempt.body = std::string(body);
    attempt.binary = block.BinaryReply;
    attempt.mayRepeat = onlyReads;
    attempt.receivedSize = &block.ReceivedSize;
    // Every transport reads the address with libcurl's parser.
    if (std::string why; detail::Curl(&why) == nullptr) {
      block.Error = std::string(detail::kCannotStartCurl) + " " + why;
      block.NeverReachedServer = true;
      break;
    }
    const auto parts = detail::SplitUrl(attempt.url);
    if (!parts) {
      block.Error = "The address '" + attempt.url + "' is not valid.";
      block.NeverReachedServer = true;
      break;
    }
    attempt.parts = *parts;
    // Checked on the parsed address and before anything is sent, so that an http address, whether
    // configured or given as a full URL, is used only for this machine.
    if (attempt.parts.scheme != "https" && !IsLoopbackHost(attempt.parts.host)) {
      block.Error = "Only secure connections are allowed to '" + attempt.parts.host + "'.";
      block.NeverReachedServer = true;
      break;
    }
    attempt.aiService = IsAiServiceAddress(attempt.parts.scheme, attempt.parts.host, attempt.parts.port, settings);
    attempt.idlePollLimit = attempt.aiService ? kAiIdlePollLimit : kIdlePollLimit;

    const AttemptResult result = RunTransport(choice / 2, attempt);
    block.LastHttpStatus = result.answered ? result.status : 0;
    // True only when the transport reports that nothing was sent; then even a request that changes
    // data may be repeated.
    block.NeverReachedServer = !result.answered && result.notSent;
    // A request that may have reached the server is sent once only, unless it only reads.
    const bool mayRepeat = onlyReads || block.NeverReachedServer;
    // Also true for a request that may not be repeated, since its first answer is the only one it
    // will get.
    const bool finalAttempt = counter >= limit || !mayRepeat;
    bool stop = !mayRepeat;
    int pause = 0;

    if (!result.answered) {
      if (!result.error.empty()) block.Error = result.error;
      // Without this the remaining attempts would all fail in the same way.
      if (fixedMode && result.fixedModeEnds) stop = true;
    } else if (result.status != 200 && !(attempt.aiService && SkipLeadingBlanks(result.body).starts_with('{'))) {
      // (The AI service explains a refusal in a JSON error object: that is
      // its reply, read like any other.)
      block.Error = std::to_string(result.status) + "\r\n" + (result.reason.empty() ? "HTTP error" : result.reason);
    } else if (block.BinaryReply) {
      if (result.body.empty()) {
        block.ReceivedSize.store(0);
        block.Error = "Unable to allocate memory for binary data.";
      } else {
        block.ReplyData.assign(result.body.begin(), result.body.end());
        block.ReplySize = static_cast<std::int64_t>(block.ReplyData.size());
        block.ReceivedSize.store(block.ReplySize);
        block.Error.clear();
      }
      // A 200 answer ends a binary download even when its body is empty; other statuses and
      // failures may lead to another attempt.
      stop = true;
    } else {
      block.Error.clear();
      reply = NormaliseLineEnds(result.body);
      // Such a text comes from the web host's application server and not from the program behind
      // it, so it is dropped and the next attempt waits 2 seconds.
      if (reply.find("\"Phusion Passenger\"") != std::string::npos) {
        reply.clear();
        pause = kPauseAfterUnusableReplyMs;
      } else if (IsWebPage(reply)) {
        // The mark keeps a web page apart from no reply at all. It does not end the loop below,
        // but is returned when no attempt is left.
        reply = "*";
        pause = kPauseAfterUnusableReplyMs;
      } else if (!body.empty()) {
        const std::string_view json = SkipLeadingBlanks(reply);
        // An answer to a request with a body has to start with "{", or it is dropped and the
        // request tried again. On the final attempt the text is kept whatever it is, so that the
        // caller can still see it.
        if (json.starts_with('{') || finalAttempt) {
          reply = std::string(json);
        } else {
          reply.clear();
        }
      }
    }

    // An empty text reply counts as none and leads to another attempt. With a limit of 10 the test
    // counter + 1 > limit first holds at counter 10, the eleventh attempt.
    if (stop || (!reply.empty() && reply != "*") || counter + 1 > limit || RequestAbortFlag.load() != 0) break;
    if (pause > 0) PauseUnlessAborted(pause);
  }
  return reply;
}

}  // namespace server
