// The HTTP client on Qt Network, built as a module of its own (see
// platform/http_module.h).
//
// The requests are performed on one network thread of the module's own,
// which keeps its connections between requests: a request to a server
// reached a moment ago costs no new TCP connection and TLS handshake. The
// caller hands its request over and waits, polling the abort flag and the
// idle limit and calling its progress function. The connections are kept
// apart by what they were made under: one network access manager (one pool
// of connections) for each proxy and each set of certificate authorities,
// since a manager hands a request any open connection to the same host,
// whatever trust the request asks for. The certificates of a CA file are
// read once, and again only when the file changes; the TLS settings made of
// them are made once with them.
#include "platform/http_module.h"
#include "platform/file_facts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
constexpr auto kKeptConnectionTrusted = std::chrono::seconds(3);
// The most sets of kept connections (proxies and trusts) at once.
constexpr std::size_t kMostManagers = 8;

// Failures that happen before the request is written to the connection.
bool FailsBeforeSending(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
      return true;
    default:
      return false;
  }
}

// localhost, 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  QString address = host;
  if (address.startsWith('[') && address.endsWith(']')) address = address.mid(1, address.size() - 2);
  const QHostAddress parsed(address);
  return !parsed.isNull() && parsed.isLoopback();
}

// The proxy a request goes through: none for a loopback host, so that no
// proxy sees what goes to this computer's own server.
HttpProxy ProxyFor(const QUrl& url, const HttpProxy& proxy) {
  return IsLoopbackHost(url.host()) ? HttpProxy{} : proxy;
}

QNetworkProxy MakeProxy(const HttpProxy& proxy) {
  QNetworkProxy result(QNetworkProxy::NoProxy);
  if (proxy.type == HttpProxyType::kNone || proxy.host.empty()) return result;
  result.setType(proxy.type == HttpProxyType::kSocks5 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy);
  result.setHostName(QString::fromStdString(proxy.host));
  result.setPort(static_cast<quint16>(proxy.port));
  if (!proxy.user.empty()) {
    result.setUser(QString::fromStdString(proxy.user));
    result.setPassword(QString::fromStdString(proxy.password));
  }
  return result;
}

// Qt leaves Nagle's algorithm on for its connections: the last small
// segment of a request whose body fills more than one would wait for the
// server's delayed acknowledgement of the one before (tens of
// milliseconds). Qt gives no hold of its sockets, so once a request made a
// new connection, the process's TCP connections to that port that still
// have the algorithm on have it turned off; the later requests on the
// connection go out at once.
void SendWithoutDelay(int peerPort) {
  if (peerPort <= 0) return;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == ::dirfd(folder)) continue;
    int protocol = 0;
    socklen_t size = sizeof protocol;
    if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 || protocol != IPPROTO_TCP) continue;
    sockaddr_storage peer{};
    size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
    int port = -1;
    if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
    if (port != peerPort) continue;
    int noDelay = 0;
    size = sizeof noDelay;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0 && noDelay == 0) {
      noDelay = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    }
  }
  ::closedir(folder);
}

// A request body that can be read once only: Qt sends a request again on a
// closed connection only when it can rewind the body, so a body that
// refuses to rewind is never sent twice.
class OnceOnlyBody : public QIODevice {
 public:
  explicit OnceOnlyBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return true; }
  qint64 size() const override { return data_.size(); }
  qint64 bytesAvailable() const override { return data_.size() - position_ + QIODevice::bytesAvailable(); }
  bool atEnd() const override { return position_ >= data_.size(); }
  bool reset() override { return position_ == 0; }

 protected:
  qint64 readData(char* out, qint64 maximum) override {
    const qint64 count = std::min(maximum, static_cast<qint64>(data_.size()) - position_);
    if (count <= 0) return 0;
    std::memcpy(out, data_.constData() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray data_;
  qint64 position_ = 0;
};

HttpResponse NotSent(HttpOutcome outcome, std::string text) {
  HttpResponse response;
  response.outcome = outcome;
  response.errorText = std::move(text);
  response.notSent = true;
  return response;
}

enum class StopReason { kNone, kAborted, kIdleTimeout };

// One request handed to the network thread. The caller reads the progress
// counters and waits for `done`; the rest is the network thread's until
// then.
struct Job {
  QNetworkRequest message;
  QByteArray method;
  QByteArray body;
  bool allowResend = true;
  std::string key;  // the set of kept connections it may use
  QNetworkProxy proxy;
  int peerPort = 0;  // the port its connections go to: the server's, or the proxy's

  std::atomic<qint64> received{0};
  std::atomic<qint64> total{-1};

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  HttpResponse response;

  // The network thread's.
  QNetworkReply* reply = nullptr;
  bool sent = false;
  bool resent = false;
  bool connected = false;  // a new connection was made for it
  StopReason stop = StopReason::kNone;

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

// A network access manager and the connections it keeps.
struct Manager {
  std::unique_ptr<QNetworkAccessManager> access;
  int inFlight = 0;
  std::chrono::steady_clock::time_point lastUsed;
};

// The network thread: an event loop that owns the managers and their
// replies. Started by the first request, ended by End (or the module's
// end), started again by a later request.
class NetworkThread {
 public:
  NetworkThread() = default;
  ~NetworkThread() { End(); }
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Hands `job` to the thread; false when no thread can be made.
  bool Submit(const std::shared_ptr<Job>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ending_; });
    if (!running_) {
      if (thread_.joinable()) {
        changed_.wait(lock, [this] { return running_ || loopOver_; });
        // (The thread takes the lock no more once its loop is over.)
        if (!running_) thread_.join();
      }
      if (!thread_.joinable()) {
        loopOver_ = false;
        try {
          thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
          return false;
        }
      }
      changed_.wait(lock, [this] { return running_ || loopOver_; });
      if (!running_) return false;
    }
    waiting_.push_back(job);
    QMetaObject::invokeMethod(context_, [this] { StartWaiting(); }, Qt::QueuedConnection);
    return true;
  }

  // Asks the thread to abort `job` when it is still under way.
  void Stop(const std::shared_ptr<Job>& job, StopReason why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    QMetaObject::invokeMethod(
        context_,
        [job, why] {
          if (job->reply == nullptr || job->reply->isFinished()) return;
          job->stop = why;
          job->reply->abort();
        },
        Qt::QueuedConnection);
  }

  // Ends the thread: requests under way fail, the kept connections close.
  void End() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ending_; });
    if (!thread_.joinable()) return;
    changed_.wait(lock, [this] { return running_ || loopOver_; });
    if (running_) QMetaObject::invokeMethod(context_, [loop = loop_] { loop->quit(); }, Qt::QueuedConnection);
    ending_ = true;
    lock.unlock();
    thread_.join();
    lock.lock();
    ending_ = false;
    loopOver_ = false;
    changed_.notify_all();
  }

 private:
  void Run() {
    std::deque<std::shared_ptr<Job>> left;
    {
      QObject context;
      QEventLoop loop;
      contextHere_ = &context;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        context_ = &context;
        loop_ = &loop;
        running_ = true;
      }
      changed_.notify_all();
      loop.exec();
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        loopOver_ = true;
        context_ = nullptr;
        loop_ = nullptr;
        left.swap(waiting_);
      }
      changed_.notify_all();
      // Requests under way end as failed (their finished signal completes
      // them), then the managers close their connections.
      const std::vector<std::shared_ptr<Job>> underWay = inFlight_;
      for (const std::shared_ptr<Job>& job : underWay) {
        if (job->reply != nullptr && !job->reply->isFinished()) job->reply->abort();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      inFlight_.clear();
      managers_.clear();
      contextHere_ = nullptr;
    }
    for (const std::shared_ptr<Job>& job : left) {
      job->Complete(NotSent(HttpOutcome::kCannotStart, "The HTTP client has stopped."));
    }
  }

  void StartWaiting() {
    std::deque<std::shared_ptr<Job>> jobs;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs.swap(waiting_);
    }
    for (const std::shared_ptr<Job>& job : jobs) Start(job);
  }

  Manager& ManagerFor(const Job& job) {
    auto found = managers_.find(job.key);
    if (found == managers_.end()) {
      // Room for one more: the longest unused idle manager goes.
      while (managers_.size() >= kMostManagers) {
        auto oldest = managers_.end();
        for (auto it = managers_.begin(); it != managers_.end(); ++it) {
          const bool idle = it->second.inFlight == 0;
          if (idle && (oldest == managers_.end() || it->second.lastUsed < oldest->second.lastUsed)) oldest = it;
        }
        if (oldest == managers_.end()) break;
        managers_.erase(oldest);
      }
      Manager made;
      made.access = std::make_unique<QNetworkAccessManager>();
      made.access->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
      made.access->setProxy(job.proxy);
      made.lastUsed = std::chrono::steady_clock::now();
      found = managers_.emplace(job.key, std::move(made)).first;
    }
    return found->second;
  }

  void Start(const std::shared_ptr<Job>& job) {
    Manager& manager = ManagerFor(*job);
    const auto now = std::chrono::steady_clock::now();
    if (!job->allowResend && manager.inFlight == 0 && now - manager.lastUsed > kKeptConnectionTrusted) {
      // Connections idle this long may be closing at the server's end.
      manager.access->clearConnectionCache();
    }
    ++manager.inFlight;
    manager.lastUsed = now;
    inFlight_.push_back(job);
    if (!Send(*job, manager)) {
      Done(job, NotSent(HttpOutcome::kCannotStart, "The request cannot be created."));
    }
  }

  bool Send(Job& job, Manager& manager) {
    QNetworkReply* reply = nullptr;
    if (job.method == "GET" && job.body.isEmpty()) {
      reply = manager.access->get(job.message);
    } else if (job.allowResend) {
      reply = manager.access->sendCustomRequest(job.message, job.method, job.body);
    } else {
      auto* onceOnly = new OnceOnlyBody(job.body);
      reply = manager.access->sendCustomRequest(job.message, job.method, onceOnly);
      // The body goes with its reply.
      if (reply != nullptr) {
        onceOnly->setParent(reply);
      } else {
        delete onceOnly;
      }
    }
    if (reply == nullptr) return false;
    job.reply = reply;
    job.sent = false;
    Job* const raw = &job;
    QObject::connect(reply, &QNetworkReply::requestSent, contextHere_, [raw] { raw->sent = true; });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, contextHere_, [raw] { raw->connected = true; });
    QObject::connect(reply, &QNetworkReply::downloadProgress, contextHere_, [raw](qint64 bytes, qint64 expected) {
      raw->received.store(bytes);
      raw->total.store(expected);
    });
    QObject::connect(reply, &QNetworkReply::finished, contextHere_, [this, raw, reply] { Finished(raw, reply); });
    if (reply->isFinished()) Finished(raw, reply);
    return true;
  }

  void Finished(Job* raw, QNetworkReply* reply) {
    if (raw->reply != reply) return;  // told already
    if (std::exchange(raw->connected, false)) SendWithoutDelay(raw->peerPort);
    const auto found = std::find_if(inFlight_.begin(), inFlight_.end(),
                                    [raw](const std::shared_ptr<Job>& j) { return j.get() == raw; });
    if (found == inFlight_.end()) return;
    const std::shared_ptr<Job> job = *found;
    Manager& manager = managers_.at(job->key);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const qint64 received = job->received.load();
    QObject::disconnect(reply, nullptr, contextHere_, nullptr);
    job->reply = nullptr;
    reply->deleteLater();

    // The server closed the connection before any answer (a kept one it
    // closed as the request went out): a request that may be sent again is,
    // once, on a connection of its own.
    if (job->stop == StopReason::kNone && !status.isValid() && received == 0 &&
        reply->error() == QNetworkReply::RemoteHostClosedError && job->allowResend && !job->resent) {
      job->resent = true;
      if (manager.inFlight == 1) manager.access->clearConnectionCache();
      if (Send(*job, manager)) return;
    }

    HttpResponse response;
    const bool sent = job->sent;
    if (job->stop != StopReason::kNone) {
      const bool aborted = job->stop == StopReason::kAborted;
      response.outcome = aborted ? HttpOutcome::kAborted : HttpOutcome::kIdleTimeout;
      response.errorText = aborted ? "The request was aborted." : "The server stopped answering.";
      response.notSent = !sent && !status.isValid() && received == 0 && FailsBeforeSending(reply->error());
    } else if (status.isValid()) {
      response.outcome = HttpOutcome::kFinished;
      response.status = status.toInt();
      response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
      response.body = reply->readAll().toStdString();
    } else {
      response.outcome = HttpOutcome::kFailed;
      response.errorText = reply->errorString().toStdString();
      response.notSent = !sent && FailsBeforeSending(reply->error());
    }
    Done(job, std::move(response));
  }

  void Done(const std::shared_ptr<Job>& job, HttpResponse response) {
    std::erase(inFlight_, job);
    if (auto manager = managers_.find(job->key); manager != managers_.end()) {
      --manager->second.inFlight;
      manager->second.lastUsed = std::chrono::steady_clock::now();
    }
    job->Complete(std::move(response));
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool running_ = false;   // the thread's loop takes requests
  bool loopOver_ = false;  // the thread's loop has ended
  bool ending_ = false;    // End waits for the thread
  QObject* context_ = nullptr;
  QEventLoop* loop_ = nullptr;
  std::deque<std::shared_ptr<Job>> waiting_;
  // The network thread's.
  QObject* contextHere_ = nullptr;
  std::map<std::string, Manager> managers_;
  std::vector<std::shared_ptr<Job>> inFlight_;
};

// The network thread of this process: a child made by fork has none of
// its parent's threads, and leaves the parent's record alone. The thread is
// ended by EndHttpClient (the Application's end); one still running when
// the process exits is left idle in its loop rather than joined while the
// toolkit's own statics are being destroyed.
struct NetworkOfProcess {
  pid_t process = 0;
  NetworkThread* network = nullptr;
};
std::mutex NetworkMutex;
NetworkOfProcess TheNetwork;

NetworkThread* Network(bool make) {
  const std::lock_guard<std::mutex> lock(NetworkMutex);
  if (TheNetwork.process != ::getpid()) {
    TheNetwork.network = nullptr;
    TheNetwork.process = ::getpid();
  }
  if (TheNetwork.network == nullptr && make) TheNetwork.network = new NetworkThread;
  return TheNetwork.network;
}

// The certificate authorities a request trusts beyond the system's: the
// TLS settings that trust them, and the digests that tell their
// connections from those of another trust.
struct Trust {
  QSslConfiguration ssl;
  std::string digests;
};

Trust MakeTrust(const QList<QSslCertificate>& authorities) {
  Trust trust{QSslConfiguration::defaultConfiguration(), {}};
  if (!authorities.isEmpty()) trust.ssl.addCaCertificates(authorities);
  trust.ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  for (const QSslCertificate& authority : authorities) {
    trust.digests += authority.digest(QCryptographicHash::Sha256).toHex().toStdString();
    trust.digests += ',';
  }
  return trust;
}

// What keeps two requests' connections apart: the proxy and the
// certificate authorities trusted.
std::string ConnectionKey(const HttpProxy& proxy, const Trust& trust) {
  return std::to_string(static_cast<int>(proxy.type)) + '\n' + proxy.host + '\n' + std::to_string(proxy.port) +
         '\n' + proxy.user + '\n' + proxy.password + '\n' + trust.digests;
}

// The trust of a CA file's certificates as last read, read again when the
// file changed (the system's alone without a file); null when the file
// cannot be read or holds none.
std::shared_ptr<const Trust> TrustOf(const std::string& caFile) {
  struct Read {
    plat::FileFacts facts;
    std::shared_ptr<const Trust> trust;
  };
  // Kept to the process's end, past the toolkit's own statics.
  static std::mutex mutex;
  static auto& read = *new std::map<std::string, Read>;
  if (caFile.empty()) {
    static const auto& systemOnly = *new std::shared_ptr<const Trust>(std::make_shared<const Trust>(MakeTrust({})));
    return systemOnly;
  }
  const std::optional<plat::FileFacts> facts = plat::FactsOfFile(caFile);
  if (!facts) return nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = read.find(caFile);
    if (found != read.end() && found->second.facts == *facts) return found->second.trust;
  }
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(
      QString::fromStdString(caFile), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  if (certificates.isEmpty()) return nullptr;
  auto trust = std::make_shared<const Trust>(MakeTrust(certificates));
  const std::lock_guard<std::mutex> lock(mutex);
  read[caFile] = Read{*facts, trust};
  return trust;
}

HttpResponse Perform(const HttpRequest& request) {
  if (QCoreApplication::instance() == nullptr) {
    return NotSent(HttpOutcome::kCannotStart, "The HTTP client needs a running application.");
  }
  const QUrl url(QString::fromStdString(request.url), QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
    return NotSent(HttpOutcome::kCannotStart, "The address is not valid.");
  }
  const HttpProxy proxy = ProxyFor(url, request.proxy);
  if (proxy.type == HttpProxyType::kSocks4 && !proxy.host.empty()) {
    // Qt speaks SOCKS5 and HTTP proxies only.
    return NotSent(HttpOutcome::kCannotStart, "This connection cannot use a SOCKS4 proxy.");
  }

  const std::shared_ptr<const Trust> trust = TrustOf(request.caFile);
  if (!trust) return NotSent(HttpOutcome::kCannotStart, "The certificate authority file cannot be read.");

  auto job = std::make_shared<Job>();
  job->key = ConnectionKey(proxy, *trust);
  job->proxy = MakeProxy(proxy);
  job->peerPort = proxy.type != HttpProxyType::kNone && !proxy.host.empty()
                      ? proxy.port
                      : url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
  job->method = QByteArray::fromStdString(request.method.empty() ? "GET" : request.method);
  job->body = QByteArray::fromStdString(request.body);
  job->allowResend = request.allowResend;

  QNetworkRequest& message = job->message;
  message.setUrl(url);
  message.setSslConfiguration(trust->ssl);
  message.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  message.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  message.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // Qt asks for and unpacks gzip by itself unless told otherwise.
  if (!request.allowCompression) message.setRawHeader("Accept-Encoding", "identity");
  for (const auto& [name, value] : request.headers) {
    message.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  if (!(job->method == "GET" && request.body.empty()) && !request.allowResend) {
    message.setHeader(QNetworkRequest::ContentLengthHeader, static_cast<qint64>(request.body.size()));
    message.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  }

  NetworkThread* network = Network(true);
  if (!network->Submit(job)) {
    return NotSent(HttpOutcome::kCannotStart, "The HTTP client cannot start its network thread.");
  }
  qint64 receivedAtLastPoll = 0;
  int idlePolls = 0;
  bool stopAsked = false;
  while (!job->WaitFor(kPollIntervalMs)) {
    const qint64 received = job->received.load();
    if (request.progress) request.progress(received, job->total.load());
    if (stopAsked) continue;
    if (request.abortFlag != nullptr && request.abortFlag->load() != 0) {
      network->Stop(job, StopReason::kAborted);
      stopAsked = true;
    } else if (received != receivedAtLastPoll) {
      receivedAtLastPoll = received;
      idlePolls = 0;
    } else if (request.idlePollLimit > 0 && ++idlePolls > request.idlePollLimit) {
      network->Stop(job, StopReason::kIdleTimeout);
      stopAsked = true;
    }
  }
  if (request.progress) request.progress(job->received.load(), job->total.load());
  const std::lock_guard<std::mutex> lock(job->mutex);
  return std::move(job->response);
}

void End() {
  if (NetworkThread* network = Network(false)) network->End();
}

constexpr detail::HttpModuleApi kApi{&Perform, &End};

}  // namespace
}  // namespace plat

extern "C" __attribute__((visibility("default"))) const plat::detail::HttpModuleApi* veltrano_http_module(
    const char* interface) {
  return std::strcmp(interface, VELTRANO_MODULE_INTERFACE) == 0 ? &plat::kApi : nullptr;
}
