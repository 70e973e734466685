#pragma once
// Inside the transport: one attempt on one transport. Not for other files.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/transport.h"

namespace server::detail {

// An address split into its parts by libcurl's URL parser; port 443 for
// "https", else 80, unless the address names another. None for an address
// the parser refuses and for one with a user name or password part.
struct UrlParts {
  std::string url;     // the whole address as the parser reads it, without a fragment
  std::string scheme;  // lower case
  std::string host;    // without brackets
  int port = 0;
  std::string portText;  // ":<port>" when the address names a port other than 80, else empty
  std::string path;      // without the leading "/"
  std::string query;     // without the "?"
};
std::optional<UrlParts> SplitUrl(std::string_view url);

// The path with every byte outside the unreserved characters, "/" and "%"
// written as "%XX".
std::string PercentEncodePath(std::string_view path);

struct Attempt {
  const TransportSettings* settings = nullptr;
  std::string url;     // the full address
  UrlParts parts;
  std::string method;  // "POST" with a body, else "GET"
  std::string body;
  std::string command;  // as given to the request (for failure texts)
  bool binary = false;
  bool mayRepeat = true;   // the request only reads: a transport may send it again by itself
  bool aiService = false;  // the AI service over HTTPS: its key goes along
  int idlePollLimit = 100;
  std::atomic<std::int64_t>* receivedSize = nullptr;
};

struct AttemptResult {
  bool answered = false;     // an HTTP answer arrived
  int status = 0;            // its status
  std::string reason;        // its reason phrase
  std::string body;          // its bytes
  std::string error;         // the failure text when no answer came (empty: none)
  bool notSent = false;      // surely never reached the server
  bool fixedModeEnds = false;  // in a fixed ConnectionMode this failure ends the attempts
};

AttemptResult RunHttpClientAttempt(const Attempt& attempt);
// systemSettings: take the proxy from the environment instead of the settings.
AttemptResult RunCurlAttempt(const Attempt& attempt, bool systemSettings);

// The request's User-Agent on the platform's client and with a body on the
// system transport.
inline constexpr std::string_view kBrowserAgent = "Firefox 54.0";
inline constexpr std::string_view kJsonContentType = "application/json; charset=UTF-8";

// A request's failure when libcurl cannot be used.
inline constexpr std::string_view kCannotStartCurl =
    "Unable to start cURL, you should (re)install LibCurl and/or restart your computer.";
// The system's certificate authorities and those of a PEM file as one PEM
// text; false when the file cannot be read or holds no certificate.
bool TrustedCertificateAuthorities(const std::string& caFile, std::string& pem);

}  // namespace server::detail
