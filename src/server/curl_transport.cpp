// The libcurl transports: "cURL" with the proxy of the connection settings,
// and "IE Windows Setting", which follows the system's proxy settings (the
// environment's http_proxy, https_proxy, all_proxy and no_proxy). Neither
// takes a proxy to a loopback host.
//
// Each thread that sends requests (a request worker) keeps one libcurl
// handle, and with it the connections the handle made, for as long as the
// requests it sends go under the same proxy and trust; the certificate
// authorities of the CA file are read once, and again only when the file
// changes.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/file_facts.h"
#include "server/curl_library.h"
#include "server/transport_internal.h"

namespace server::detail {

namespace {

constexpr long kProxyConnectTimeoutSeconds = 30;
constexpr int kPauseBeforeTransferMs = 20;
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
// A body that may not be sent twice goes over a kept connection only when
// it served a request this recently (servers close connections left idle).
constexpr long kKeptConnectionTrustedSeconds = 3;

struct Transfer {
  std::string body;
  std::string statusLine;  // the last status line of the reply's headers
  std::atomic<std::int64_t>* receivedSize = nullptr;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->body.append(data, size * count);
  return size * count;
}

size_t ReadHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) transfer->statusLine = std::string(line);
  return size * count;
}

int ReportProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->receivedSize != nullptr) transfer->receivedSize->store(received);
  return RequestAbortFlag.load() != 0 ? 1 : 0;
}

// "HTTP/1.1 503 Service Unavailable\r\n" -> "Service Unavailable".
std::string ReasonOf(std::string_view statusLine) {
  const size_t first = statusLine.find(' ');
  if (first == std::string_view::npos) return {};
  const size_t second = statusLine.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  std::string_view reason = statusLine.substr(second + 1);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) {
    reason.remove_suffix(1);
  }
  return std::string(reason);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  out = bytes.str();
  return true;
}

// The system's certificate authorities and those of the CA file, as one
// PEM text (libcurl takes one source only).
bool ReadTrustedAuthorities(const std::string& caFile, std::string& pem) {
  if (!ReadWholeFile(caFile, pem) || pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return false;
  const CurlApi* api = Curl();
  const curl_version_info_data* info = api != nullptr ? api->curl_version_info(CURLVERSION_NOW) : nullptr;
  std::string system;
  if (ReadWholeFile(info != nullptr && info->cainfo != nullptr ? info->cainfo : kSystemBundle, system)) {
    pem = system + "\n" + pem;
  }
  return true;
}

// The authorities of each CA file as last read; read again when the file
// changed. Null when the file cannot be read or holds no certificate.
std::shared_ptr<const std::string> TrustedAuthorities(const std::string& caFile) {
  struct Read {
    plat::FileFacts facts;
    std::shared_ptr<const std::string> pem;
  };
  static std::mutex mutex;
  static std::map<std::string, Read> read;
  const std::optional<plat::FileFacts> facts = plat::FactsOfFile(caFile);
  if (!facts) return nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = read.find(caFile);
    if (found != read.end() && found->second.facts == *facts) return found->second.pem;
  }
  auto pem = std::make_shared<std::string>();
  if (!ReadTrustedAuthorities(caFile, *pem)) return nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  read[caFile] = Read{*facts, pem};
  return pem;
}

// The libcurl handle this thread keeps, with the connections it holds, and
// what it was used under; a request under another proxy or trust gets a
// new handle, so that no connection serves a request of another trust.
struct KeptHandle {
  CurlHandle handle{nullptr, CurlHandleDeleter{nullptr}};
  std::string key;
  // The authorities the handle was last given: libcurl reads them in place.
  std::shared_ptr<const std::string> authorities;
};
thread_local KeptHandle ThreadHandle;

CURL* HandleFor(const CurlApi& api, const std::string& key) {
  KeptHandle& kept = ThreadHandle;
  if (kept.handle && kept.key == key) {
    api.curl_easy_reset(kept.handle.get());
    return kept.handle.get();
  }
  kept.handle.reset();
  kept.handle = CurlHandle(api.curl_easy_init(), CurlHandleDeleter{&api});
  kept.key = kept.handle ? key : std::string();
  return kept.handle.get();
}

// What keeps two requests' connections apart.
std::string ConnectionKey(const TransportSettings& s, bool systemSettings, const std::string* authorities) {
  std::string key = systemSettings ? "system\n" : "settings\n";
  if (!systemSettings && s.UsesProxy()) {
    key += std::to_string(s.ProxyType) + '\n' + s.ProxyHost + '\n' + std::to_string(s.ProxyPort) + '\n' +
           std::to_string(s.ProxyTunnel) + '\n' + s.ProxyUser + '\n' + s.ProxyPassword + '\n';
  }
  if (authorities != nullptr) key += std::to_string(std::hash<std::string>{}(*authorities)) + ':' + s.CaFile;
  return key;
}

// A body handed to libcurl that cannot be read again: libcurl sends a
// request again by itself when a kept connection turns out closed, and
// such a body makes that fail instead.
struct OnceOnlyBody {
  const std::string* bytes = nullptr;
  std::size_t sent = 0;
};

size_t ReadBodyOnce(char* buffer, size_t size, size_t count, void* user) {
  auto* body = static_cast<OnceOnlyBody*>(user);
  const std::size_t n = std::min(size * count, body->bytes->size() - body->sent);
  std::copy_n(body->bytes->data() + body->sent, n, buffer);
  body->sent += n;
  return n;
}

int RefuseToRewind(void*, curl_off_t, int) { return CURL_SEEKFUNC_CANTSEEK; }

// A loopback host is always reached directly: no proxy, neither the
// settings' nor the environment's, sees what goes to this computer's own
// server (over plain HTTP, the whole request).
void KeepLoopbackDirect(const CurlApi& api, CURL* h, const UrlParts& parts) {
  if (IsLoopbackHost(parts.host)) api.curl_easy_setopt(h, CURLOPT_PROXY, "");
}

std::string WithFullStop(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

AttemptResult RunCurlAttempt(const Attempt& attempt, bool systemSettings) {
  const TransportSettings& s = *attempt.settings;
  AttemptResult result;
  std::string why;
  const CurlApi* const api = Curl(&why);
  if (api == nullptr) {
    result.error = std::string(kCannotStartCurl) + " " + why;
    result.notSent = true;
    return result;
  }
  std::shared_ptr<const std::string> authorities;
  if (!s.CaFile.empty()) {
    authorities = TrustedAuthorities(s.CaFile);
    if (!authorities) {
      result.error = "The certificate authority file '" + s.CaFile + "' cannot be read.";
      result.notSent = true;
      result.fixedModeEnds = true;
      return result;
    }
  }
  CURL* const h = HandleFor(*api, ConnectionKey(s, systemSettings, authorities.get()));
  ThreadHandle.authorities = authorities;
  if (h == nullptr) {
    result.error = kCannotStartCurl;
    result.notSent = true;
    return result;
  }
  const UrlParts& parts = attempt.parts;
  const bool post = !attempt.body.empty();
  std::string host = parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host;
  std::string url = parts.scheme + "://" + host + parts.portText + "/" + PercentEncodePath(parts.path);
  // The system transport keeps a query on a GET; the other drops it.
  if (systemSettings && !post && !parts.query.empty()) url += "?" + parts.query;

  CurlList headers(nullptr, CurlListDeleter{api});
  bool headersComplete = true;
  auto addHeader = [&](const std::string& line) {
    curl_slist* grown = api->curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) {
      headersComplete = false;
      return;
    }
    (void)headers.release();
    headers.reset(grown);
  };
  if (post) {
    if (systemSettings) addHeader("User-Agent: " + std::string(kBrowserAgent));
    if (!attempt.binary) addHeader("Content-Type: " + std::string(kJsonContentType));
  }
  if (attempt.aiService) {
    addHeader("Authorization: Bearer " + s.AiKey);
    if (systemSettings && post && !s.AiOrganisation.empty()) addHeader("OpenAI-Organization: " + s.AiOrganisation);
  }
  if (!headersComplete) {
    result.error = "Unable to allocate memory for header string.";
    result.notSent = true;
    return result;
  }

  Transfer transfer;
  transfer.receivedSize = attempt.receivedSize;
  api->curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  api->curl_easy_setopt(h, CURLOPT_USERAGENT, s.ProgramTitle.c_str());
  api->curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  api->curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
  api->curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  api->curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeaderLine);
  api->curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  api->curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  api->curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  api->curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Certificates are always checked, the host name too.
  api->curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api->curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (authorities) {
    curl_blob blob{const_cast<char*>(authorities->data()), authorities->size(), CURL_BLOB_NOCOPY};
    api->curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    api->curl_easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &blob);
  }
  // Small requests and replies go out at once.
  api->curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
  if (s.CompressionEnabled == 1) api->curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");

  if (!systemSettings) {
    if (s.UsesProxy()) {
      api->curl_easy_setopt(h, CURLOPT_PROXY, s.ProxyHost.c_str());
      api->curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(s.ProxyPort));
      api->curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kProxyConnectTimeoutSeconds);
      if (!s.ProxyUser.empty()) {
        api->curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, s.ProxyUser.c_str());
        api->curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, s.ProxyPassword.c_str());
      }
      const long type = s.ProxyType == kProxySocks4   ? CURLPROXY_SOCKS4
                        : s.ProxyType == kProxySocks5 ? CURLPROXY_SOCKS5
                                                      : CURLPROXY_HTTP;
      api->curl_easy_setopt(h, CURLOPT_PROXYTYPE, type);
      if (s.ProxyTunnel == 1) api->curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    } else {
      // Direct: the environment's proxy is the other transport's.
      api->curl_easy_setopt(h, CURLOPT_PROXY, "");
    }
  }
  KeepLoopbackDirect(*api, h, parts);
  OnceOnlyBody once{&attempt.body, 0};
  if (post && !attempt.mayRepeat) {
    api->curl_easy_setopt(h, CURLOPT_POST, 1L);
    api->curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(attempt.body.size()));
    api->curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadBodyOnce);
    api->curl_easy_setopt(h, CURLOPT_READDATA, &once);
    api->curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, RefuseToRewind);
    // libcurl counts an idle time in whole seconds and gives up a
    // connection only above the limit: 2 gives up one idle for 3 s.
    api->curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, kKeptConnectionTrustedSeconds - 1);
  } else if (post) {
    api->curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(attempt.body.size()));
    api->curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, attempt.body.c_str());
  } else {
    api->curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  if (headers) api->curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseBeforeTransferMs));
  const CURLcode code = api->curl_easy_perform(h);

  curl_off_t pretransfer = 0;
  api->curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (code == CURLE_OK) {
    long status = 0;
    api->curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.answered = true;
    result.status = static_cast<int>(status);
    result.reason = ReasonOf(transfer.statusLine);
    result.body = std::move(transfer.body);
    return result;
  }
  // The transfer never began: the connection, the proxy or the TLS
  // handshake failed, so the request was not written.
  result.notSent = pretransfer == 0;
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.error = "Request aborted.";
    return result;
  }
  if (!systemSettings) {
    result.error = WithFullStop(api->curl_easy_strerror(code)) + std::string(kProxyTail);
    if (code == CURLE_COULDNT_CONNECT) result.error += kMaintenanceTail;
    return result;
  }
  // The system transport's texts, by the step that failed.
  const std::string object = PercentEncodePath(parts.path);
  if (result.notSent) {
    result.error = "Unable to connect to '" + parts.host +
                   "', please check that the website is not blocked by your firewall or proxy system.";
  } else if (code == CURLE_SEND_ERROR) {
    result.error = "Unable to send request for '" + (post ? attempt.url : attempt.command) + "'.";
  } else {
    result.error = "Unable to request data from '" + parts.host + "/" + object + "', please check that you allow " +
                   attempt.method + " connection requests to this website.";
  }
  result.fixedModeEnds = true;
  return result;
}

bool TrustedCertificateAuthorities(const std::string& caFile, std::string& pem) {
  const std::shared_ptr<const std::string> authorities = TrustedAuthorities(caFile);
  if (!authorities) return false;
  pem = *authorities;
  return true;
}

}  // namespace server::detail
