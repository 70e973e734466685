// The HTTP client on libcurl, built as a module of its own (see
// platform/http_module.h).
//
// The requests are performed by network loops of the module's own, which
// keep their connections between requests: a request to a server reached a
// moment ago costs no new TCP connection and TLS handshake. Each loop is a
// thread with one libcurl multi handle, and so one pool of connections, for
// each proxy and each set of certificate authorities: a pool hands a
// request any open connection to the same host, and no connection may serve
// a request of another trust or proxy. The caller hands its request over
// and waits, polling the abort flag and the idle limit and calling its
// progress function. The certificates of a CA file are read once, and again
// only when the file changes.
#include "platform/http_module.h"
#include "platform/file_facts.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr int kPollIntervalMs = 100;
// A request that may not be sent twice goes over a kept connection only
// when the connection was used this recently: servers close connections
// left idle for some seconds (5 for many), and a request written as the
// server closes its connection fails without an answer.
constexpr long kKeptConnectionTrustedSeconds = 3;
// The most sets of kept connections (proxies and trusts) at once.
constexpr std::size_t kMostLoops = 8;
// The system's certificate authorities when libcurl names no bundle.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* kSystemFolder = "/etc/ssl/certs";

// libcurl's global state, set up once before any handle is made.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// localhost, 127.0.0.0/8 and ::1 (with or without brackets, and as an
// IPv4-mapped address).
bool IsLoopbackHost(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host == "localhost") return true;
  if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

// The parts of an address a request needs before it is made, and the
// address as libcurl's parser writes it.
struct Address {
  std::string url;
  std::string host;
};

std::optional<Address> ReadAddress(const std::string& url) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return std::nullopt;
  std::optional<Address> address;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) == CURLUE_OK) {
    char* whole = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle, CURLUPART_URL, &whole, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && whole != nullptr && host != nullptr &&
        *host != '\0') {
      address = Address{whole, host};
    }
    curl_free(whole);
    curl_free(host);
  }
  curl_url_cleanup(handle);
  return address;
}

HttpResponse NotSent(HttpOutcome outcome, std::string text) {
  HttpResponse response;
  response.outcome = outcome;
  response.errorText = std::move(text);
  response.notSent = true;
  return response;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The certificate authorities a request trusts: the system's alone (no
// `file`), or the system's and a CA file's, with what tells their
// connections from those of another trust. The file is named to libcurl
// with the system's folder of authorities, which it reads only for the
// authority a server names; where the system has no such folder, the
// system's bundle and the file are handed over as one text (`pem`).
struct Trust {
  std::string file;
  std::string folder;
  std::string pem;
  std::string digest;
};

bool IsFolder(const char* path) {
  struct stat info {};
  return path != nullptr && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The trust of a CA file's certificates as last read, read again when the
// file changed (the system's alone without a file); null when the file
// cannot be read or holds none.
std::shared_ptr<const Trust> TrustOf(const std::string& caFile) {
  struct Read {
    plat::FileFacts facts;
    std::shared_ptr<const Trust> trust;
  };
  // Kept to the process's end: a request may still be under way then.
  static std::mutex& mutex = *new std::mutex;
  static auto& read = *new std::map<std::string, Read>;
  static const auto& systemOnly = *new std::shared_ptr<const Trust>(std::make_shared<const Trust>());
  if (caFile.empty()) return systemOnly;
  const std::optional<plat::FileFacts> facts = plat::FactsOfFile(caFile);
  if (!facts) return nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = read.find(caFile);
    if (found != read.end() && found->second.facts == *facts) return found->second.trust;
  }
  std::string file;
  if (!ReadWholeFile(caFile, file) || file.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return nullptr;
  auto trust = std::make_shared<Trust>();
  trust->digest = std::to_string(file.size()) + ':' + std::to_string(std::hash<std::string>{}(file));
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  const char* folder = info != nullptr && IsFolder(info->capath) ? info->capath
                       : IsFolder(kSystemFolder)                 ? kSystemFolder
                                                                 : nullptr;
  if (folder != nullptr) {
    trust->file = caFile;
    trust->folder = folder;
  } else {
    std::string system;
    if (ReadWholeFile(info != nullptr && info->cainfo != nullptr ? info->cainfo : kSystemBundle, system)) {
      trust->pem = system + "\n";
    }
    trust->pem += file;
  }
  const std::lock_guard<std::mutex> lock(mutex);
  read[caFile] = Read{*facts, trust};
  return trust;
}

// What keeps two requests' connections apart: the proxy and the
// certificate authorities trusted.
std::string ConnectionKey(const HttpProxy& proxy, const Trust& trust) {
  return std::to_string(static_cast<int>(proxy.type)) + '\n' + proxy.host + '\n' + std::to_string(proxy.port) +
         '\n' + proxy.user + '\n' + proxy.password + '\n' + trust.digest;
}

enum class StopReason { kNone, kAborted, kIdleTimeout };

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One request handed to a network loop. The caller reads the progress
// counters and waits for `done`; the rest is the loop's until then.
struct Job {
  std::string url;
  std::string method;
  std::string body;
  bool allowResend = true;
  bool allowCompression = false;
  HttpProxy proxy;  // none for a loopback host
  std::shared_ptr<const Trust> trust;
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;

  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> total{-1};

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  HttpResponse response;

  // The loop's.
  CURL* easy = nullptr;
  std::size_t bodySent = 0;
  std::string statusLine;
  std::string reply;
  StopReason stop = StopReason::kNone;
  char error[CURL_ERROR_SIZE] = {};

  // True once done; waits at most `milliseconds`.
  bool WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return finished.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done; });
  }
  void Complete(HttpResponse answer) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      response = std::move(answer);
      done = true;
    }
    finished.notify_all();
  }
};

size_t TakeReply(char* bytes, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  job->reply.append(bytes, n);
  job->received.store(static_cast<std::int64_t>(job->reply.size()));
  if (job->total.load() < 0) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(job->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
      job->total.store(length);
    }
  }
  return n;
}

// Keeps the last status line: the final answer's, after any interim one.
size_t TakeHeaderLine(char* bytes, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const std::string_view line(bytes, size * count);
  if (line.starts_with("HTTP/")) job->statusLine.assign(line);
  return size * count;
}

// A body that can be read once only: libcurl sends a request again on a
// kept connection that turns out closed only when it can rewind the body,
// so a body that refuses to rewind is never sent twice.
size_t ReadBodyOnce(char* out, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const std::size_t n = std::min(size * count, job->body.size() - job->bodySent);
  std::memcpy(out, job->body.data() + job->bodySent, n);
  job->bodySent += n;
  return n;
}

int RefuseToRewind(void*, curl_off_t, int) { return CURL_SEEKFUNC_CANTSEEK; }

// "OK" of "HTTP/1.1 200 OK\r\n".
std::string ReasonOf(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  for (int field = 0; field < 2; ++field) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    line.remove_prefix(blank + 1);
  }
  return std::string(line);
}

// The easy handle of a job, ready to be added to its loop's pool.
CURL* MakeHandle(Job& job) {
  CURL* h = curl_easy_init();
  if (h == nullptr) return nullptr;
  job.easy = h;
  curl_easy_setopt(h, CURLOPT_PRIVATE, &job);
  curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, job.error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeReply);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, TakeHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &job);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Certificates are always checked, the host name too.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!job.trust->file.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, job.trust->file.c_str());
    curl_easy_setopt(h, CURLOPT_CAPATH, job.trust->folder.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY_CAINFO, job.trust->file.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY_CAPATH, job.trust->folder.c_str());
  } else if (!job.trust->pem.empty()) {
    curl_blob blob{const_cast<char*>(job.trust->pem.data()), job.trust->pem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
  if (job.allowCompression) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

  // No proxy at all, not even the environment's, unless one is given.
  const HttpProxy& proxy = job.proxy;
  if (proxy.type == HttpProxyType::kNone || proxy.host.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  } else {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.host.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
    curl_easy_setopt(h, CURLOPT_PROXYTYPE,
                     static_cast<long>(proxy.type == HttpProxyType::kSocks5 ? CURLPROXY_SOCKS5_HOSTNAME
                                                                            : CURLPROXY_HTTP));
    if (!proxy.user.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
      // Whichever scheme the proxy asks for, not only Basic.
      curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
    }
  }

  const bool get = job.method == "GET" && job.body.empty();
  if (get) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    if (job.allowResend) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, job.body.c_str());
    } else {
      curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadBodyOnce);
      curl_easy_setopt(h, CURLOPT_READDATA, &job);
      curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, RefuseToRewind);
      // libcurl counts an idle time in whole seconds and gives up a
      // connection only above the limit: 2 gives up one idle for 3 s.
      curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, kKeptConnectionTrustedSeconds - 1);
    }
    if (job.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, job.method.c_str());
  }
  if (job.headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, job.headers.get());
  return h;
}

// The answer to a job whose transfer ended with `code`.
HttpResponse AnswerOf(Job& job, CURLcode code) {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(job.easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  // The request was never written: the connection, the proxy or the TLS
  // handshake failed first.
  const bool notSent = pretransfer == 0;
  HttpResponse response;
  if (job.stop != StopReason::kNone) {
    const bool aborted = job.stop == StopReason::kAborted;
    response.outcome = aborted ? HttpOutcome::kAborted : HttpOutcome::kIdleTimeout;
    response.errorText = aborted ? "The request was aborted." : "The server stopped answering.";
    response.notSent = notSent && job.received.load() == 0;
  } else if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    response.outcome = HttpOutcome::kFinished;
    response.status = static_cast<int>(status);
    response.reasonPhrase = ReasonOf(job.statusLine);
    response.body = std::move(job.reply);
  } else {
    response.outcome = HttpOutcome::kFailed;
    response.errorText = job.error[0] != '\0' ? job.error : curl_easy_strerror(code);
    response.notSent = notSent;
  }
  return response;
}

// A network loop: a thread, a pool of connections, and the requests under
// way on them. Started by the first request, ended by End, started again
// by a later request.
class NetworkLoop {
 public:
  NetworkLoop() = default;
  ~NetworkLoop() { End(); }
  NetworkLoop(const NetworkLoop&) = delete;
  NetworkLoop& operator=(const NetworkLoop&) = delete;

  // Hands `job` to the loop; false when no thread can be made.
  bool Submit(const std::shared_ptr<Job>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ending_; });
    if (multi_ == nullptr) {
      // A loop that could not start: its thread takes the lock no more.
      if (thread_.joinable()) thread_.join();
      loopOver_ = false;
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return false;
      }
      changed_.wait(lock, [this] { return multi_ != nullptr || loopOver_; });
      if (multi_ == nullptr) return false;
    }
    waiting_.push_back(job);
    ++underWay_;
    lastUsed_ = std::chrono::steady_clock::now();
    curl_multi_wakeup(multi_);
    return true;
  }

  // Asks the loop to stop `job` when it is still under way.
  void Stop(const std::shared_ptr<Job>& job, StopReason why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (multi_ == nullptr) return;
    stops_.emplace_back(job, why);
    curl_multi_wakeup(multi_);
  }

  // True when no request is under way; `since` tells since when.
  bool Idle(std::chrono::steady_clock::time_point* since) {
    const std::lock_guard<std::mutex> lock(mutex_);
    *since = lastUsed_;
    return underWay_ == 0;
  }

  // Ends the loop: requests under way fail, the kept connections close.
  void End() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ending_; });
    if (!thread_.joinable()) return;
    ending_ = true;
    quit_ = true;
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
    lock.unlock();
    thread_.join();
    lock.lock();
    ending_ = false;
    quit_ = false;
    loopOver_ = false;
    changed_.notify_all();
  }

 private:
  void Run() {
    CURLM* const multi = CurlReady() ? curl_multi_init() : nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      multi_ = multi;
      loopOver_ = multi == nullptr;
    }
    changed_.notify_all();
    if (multi == nullptr) return;

    std::vector<std::shared_ptr<Job>> inFlight;
    auto finish = [&](const std::shared_ptr<Job>& job, HttpResponse response) {
      std::erase(inFlight, job);
      curl_multi_remove_handle(multi, job->easy);
      curl_easy_cleanup(job->easy);
      job->easy = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        --underWay_;
        lastUsed_ = std::chrono::steady_clock::now();
      }
      job->Complete(std::move(response));
    };

    for (;;) {
      std::deque<std::shared_ptr<Job>> arrived;
      std::vector<std::pair<std::shared_ptr<Job>, StopReason>> stops;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) break;
        arrived.swap(waiting_);
        stops.swap(stops_);
      }
      for (const std::shared_ptr<Job>& job : arrived) {
        CURL* const easy = MakeHandle(*job);
        if (easy == nullptr || curl_multi_add_handle(multi, easy) != CURLM_OK) {
          if (easy != nullptr) curl_easy_cleanup(easy);
          job->easy = nullptr;
          {
            const std::lock_guard<std::mutex> lock(mutex_);
            --underWay_;
          }
          job->Complete(NotSent(HttpOutcome::kCannotStart, "The request cannot be created."));
          continue;
        }
        inFlight.push_back(job);
      }
      for (const auto& [job, why] : stops) {
        if (std::find(inFlight.begin(), inFlight.end(), job) == inFlight.end()) continue;
        job->stop = why;
        finish(job, AnswerOf(*job, CURLE_ABORTED_BY_CALLBACK));
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = std::find_if(inFlight.begin(), inFlight.end(), [easy = message->easy_handle](const auto& j) {
          return j->easy == easy;
        });
        if (found == inFlight.end()) continue;
        const std::shared_ptr<Job> job = *found;
        const CURLcode code = message->data.result;
        finish(job, AnswerOf(*job, code));
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Requests under way end as failed, those not begun as never made;
    // then the pool closes its connections.
    std::deque<std::shared_ptr<Job>> notBegun;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      multi_ = nullptr;
      loopOver_ = true;
      notBegun.swap(waiting_);
      stops_.clear();
    }
    changed_.notify_all();
    const std::vector<std::shared_ptr<Job>> underWay = inFlight;
    for (const std::shared_ptr<Job>& job : underWay) {
      HttpResponse response = AnswerOf(*job, CURLE_ABORTED_BY_CALLBACK);
      response.outcome = HttpOutcome::kFailed;
      response.errorText = "The HTTP client has stopped.";
      finish(job, std::move(response));
    }
    curl_multi_cleanup(multi);
    for (const std::shared_ptr<Job>& job : notBegun) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        --underWay_;
      }
      job->Complete(NotSent(HttpOutcome::kCannotStart, "The HTTP client has stopped."));
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  CURLM* multi_ = nullptr;  // set while the loop takes requests
  bool loopOver_ = false;   // the loop has ended (or could not start)
  bool ending_ = false;     // End waits for the thread
  bool quit_ = false;
  std::deque<std::shared_ptr<Job>> waiting_;
  std::vector<std::pair<std::shared_ptr<Job>, StopReason>> stops_;
  int underWay_ = 0;
  std::chrono::steady_clock::time_point lastUsed_ = std::chrono::steady_clock::now();
};

// The network loops of this process, one per set of kept connections: a
// child made by fork has none of its parent's threads, and leaves the
// parent's loops alone. They are ended by EndHttpClient (the Application's
// end); one still running when the process exits is left idle rather than
// joined while the process's statics are being destroyed. A request holds
// its loop: a loop put aside to make room ends when its last request is
// over.
struct LoopsOfProcess {
  pid_t process = 0;
  std::map<std::string, std::shared_ptr<NetworkLoop>> loops;
};
std::mutex LoopsMutex;
LoopsOfProcess& TheLoops() {
  static auto& loops = *new LoopsOfProcess;
  return loops;
}

std::shared_ptr<NetworkLoop> LoopFor(const std::string& key) {
  const std::lock_guard<std::mutex> lock(LoopsMutex);
  LoopsOfProcess& all = TheLoops();
  if (all.process != ::getpid()) {
    // The parent's loops are never ended here: their threads are not ours.
    (void)new std::map<std::string, std::shared_ptr<NetworkLoop>>(std::move(all.loops));
    all.loops.clear();
    all.process = ::getpid();
  }
  if (const auto found = all.loops.find(key); found != all.loops.end()) return found->second;
  // Room for one more: the longest unused idle loop goes.
  while (all.loops.size() >= kMostLoops) {
    auto oldest = all.loops.end();
    std::chrono::steady_clock::time_point oldestUse;
    for (auto it = all.loops.begin(); it != all.loops.end(); ++it) {
      std::chrono::steady_clock::time_point since;
      if (it->second->Idle(&since) && (oldest == all.loops.end() || since < oldestUse)) {
        oldest = it;
        oldestUse = since;
      }
    }
    if (oldest == all.loops.end()) break;
    all.loops.erase(oldest);
  }
  return all.loops.emplace(key, std::make_shared<NetworkLoop>()).first->second;
}

HttpResponse Perform(const HttpRequest& request) {
  if (!CurlReady()) return NotSent(HttpOutcome::kCannotStart, "The HTTP library cannot be started.");
  const std::optional<Address> address = ReadAddress(request.url);
  if (!address) return NotSent(HttpOutcome::kCannotStart, "The address is not valid.");
  // No proxy sees what goes to this computer's own server.
  const HttpProxy proxy = IsLoopbackHost(address->host) ? HttpProxy{} : request.proxy;
  if (proxy.type == HttpProxyType::kSocks4 && !proxy.host.empty()) {
    // This client speaks to SOCKS5 and HTTP proxies only; libcurl, the
    // other transport, speaks SOCKS4 as well.
    return NotSent(HttpOutcome::kCannotStart, "This connection cannot use a SOCKS4 proxy.");
  }
  const std::shared_ptr<const Trust> trust = TrustOf(request.caFile);
  if (!trust) return NotSent(HttpOutcome::kCannotStart, "The certificate authority file cannot be read.");

  auto job = std::make_shared<Job>();
  job->url = address->url;
  job->method = request.method.empty() ? "GET" : request.method;
  job->body = request.body;
  job->allowResend = request.allowResend;
  job->allowCompression = request.allowCompression;
  job->proxy = proxy;
  job->trust = trust;
  std::vector<std::string> lines;
  // A body goes out with its headers, without waiting for the server's
  // "100 Continue".
  lines.emplace_back("Expect:");
  if (!request.allowCompression) lines.emplace_back("Accept-Encoding: identity");
  for (const auto& [name, value] : request.headers) lines.push_back(name + ": " + value);
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(job->headers.get(), line.c_str());
    if (grown == nullptr) return NotSent(HttpOutcome::kCannotStart, "The request cannot be created.");
    (void)job->headers.release();
    job->headers.reset(grown);
  }

  const std::shared_ptr<NetworkLoop> loop = LoopFor(ConnectionKey(proxy, *trust));
  if (!loop->Submit(job)) {
    return NotSent(HttpOutcome::kCannotStart, "The HTTP client cannot start its network thread.");
  }
  std::int64_t receivedAtLastPoll = 0;
  int idlePolls = 0;
  bool stopAsked = false;
  while (!job->WaitFor(kPollIntervalMs)) {
    const std::int64_t received = job->received.load();
    if (request.progress) request.progress(received, job->total.load());
    if (stopAsked) continue;
    if (request.abortFlag != nullptr && request.abortFlag->load() != 0) {
      loop->Stop(job, StopReason::kAborted);
      stopAsked = true;
    } else if (received != receivedAtLastPoll) {
      receivedAtLastPoll = received;
      idlePolls = 0;
    } else if (request.idlePollLimit > 0 && ++idlePolls > request.idlePollLimit) {
      loop->Stop(job, StopReason::kIdleTimeout);
      stopAsked = true;
    }
  }
  if (request.progress) request.progress(job->received.load(), job->total.load());
  const std::lock_guard<std::mutex> lock(job->mutex);
  return std::move(job->response);
}

void End() {
  const std::lock_guard<std::mutex> lock(LoopsMutex);
  LoopsOfProcess& all = TheLoops();
  if (all.process != ::getpid()) return;
  for (auto& [key, loop] : all.loops) loop->End();
}

constexpr detail::HttpModuleApi kApi{&Perform, &End};

}  // namespace
}  // namespace plat

extern "C" __attribute__((visibility("default"))) const plat::detail::HttpModuleApi* veltrano_http_module(
    const char* interface) {
  return std::strcmp(interface, VELTRANO_MODULE_INTERFACE) == 0 ? &plat::kApi : nullptr;
}
