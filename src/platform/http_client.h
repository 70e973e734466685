#pragma once
// The platform's own HTTP client (libcurl behind a plain interface).
//
// One call performs one request and returns when it has finished, failed or
// been aborted, so it is meant for a request thread; it may run on several
// threads at once, the requests then going side by side. The requests are
// performed on network threads of the client's own, which keep the
// connections between requests (one per proxy and per certificate authority
// file's certificates: a connection never serves a request of another
// trust or proxy); EndHttpClient ends them. Certificates are always
// verified: against the system's certificate authorities and, when `caFile`
// names a PEM file, its certificates too. Redirects are not followed. The reply is decompressed
// when the server compresses it. A loopback host (localhost, 127.0.0.0/8,
// ::1) is always reached directly, whatever the proxy.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

enum class HttpProxyType { kNone, kHttp, kSocks4, kSocks5 };

struct HttpProxy {
  HttpProxyType type = HttpProxyType::kNone;
  std::string host;
  int port = 0;
  std::string user;      // empty: no credentials
  std::string password;
};

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST", ...
  std::string url;             // absolute, UTF-8; percent-encoded as needed
  std::string body;            // sent as it stands (POST)
  std::vector<std::pair<std::string, std::string>> headers;
  // false: ask for an uncompressed reply ("Accept-Encoding: identity").
  bool allowCompression = false;
  // false: the body is never sent twice. Without it the client sends a
  // request again by itself (once, on a new connection) when the connection
  // closes before any answer; with it such a request fails instead, and it
  // goes over a kept connection only when that served a request in the
  // last seconds (servers close connections left idle).
  bool allowResend = true;
  HttpProxy proxy;
  std::string caFile;
  // The request is aborted after this many polls of 100 ms in which no
  // further reply byte arrived (0: no limit).
  int idlePollLimit = 0;
  // Set to non-zero by another thread to abort the request (polled every 100 ms).
  const std::atomic<std::int32_t>* abortFlag = nullptr;
  // Called on the calling thread after each poll and at the end with the
  // reply bytes received so far and the expected total (-1 when unknown).
  std::function<void(std::int64_t received, std::int64_t total)> progress;
};

enum class HttpOutcome {
  kFinished,     // an HTTP answer arrived (any status)
  kFailed,       // the network or the peer failed
  kAborted,      // the abort flag was set
  kIdleTimeout,  // nothing arrived for idlePollLimit polls
  kCannotStart,  // the request could not be made: a bad address, an
                 // unreadable certificate authority file, a SOCKS4 proxy
};

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::kCannotStart;
  int status = 0;             // the HTTP status code when finished
  std::string reasonPhrase;   // "OK", "Service Unavailable", ...
  std::string body;           // the reply bytes
  std::string errorText;      // the client's own description of a failure
  // True when the request surely never left this computer: the connection
  // (or proxy, or TLS handshake) failed before the request was written.
  bool notSent = false;
};

HttpResponse PerformHttp(const HttpRequest& request);

// Ends the client's network threads, when they were started: requests under way
// fail and the kept connections close (the Application does, before the
// toolkit goes). A later request starts them again.
void EndHttpClient();

}  // namespace plat
