// The HTTP client on Qt Network, built as a module of its own (see
// platform/http_module.h).
#include "platform/http_module.h"

#include <QCoreApplication>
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

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr int kPollIntervalMs = 100;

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

  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  if (!request.caFile.empty()) {
    const QList<QSslCertificate> authorities =
        QSslCertificate::fromPath(QString::fromStdString(request.caFile), QSsl::Pem,
                                  QSslCertificate::PatternSyntax::FixedString);
    if (authorities.isEmpty()) {
      return NotSent(HttpOutcome::kCannotStart, "The certificate authority file cannot be read.");
    }
    ssl.addCaCertificates(authorities);
  }
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);

  QNetworkAccessManager manager;
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  manager.setProxy(MakeProxy(proxy));

  QNetworkRequest message(url);
  message.setSslConfiguration(ssl);
  message.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  message.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  message.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // Qt asks for and unpacks gzip by itself unless told otherwise.
  if (!request.allowCompression) message.setRawHeader("Accept-Encoding", "identity");
  for (const auto& [name, value] : request.headers) {
    message.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }

  const QByteArray method = QByteArray::fromStdString(request.method.empty() ? "GET" : request.method);
  OnceOnlyBody onceOnly(QByteArray::fromStdString(request.body));
  QNetworkReply* reply = nullptr;
  if (method == "GET" && request.body.empty()) {
    reply = manager.get(message);
  } else if (request.allowResend) {
    reply = manager.sendCustomRequest(message, method, QByteArray::fromStdString(request.body));
  } else {
    message.setHeader(QNetworkRequest::ContentLengthHeader, static_cast<qint64>(request.body.size()));
    message.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    reply = manager.sendCustomRequest(message, method, &onceOnly);
  }
  if (reply == nullptr) return NotSent(HttpOutcome::kCannotStart, "The request cannot be created.");

  bool sent = false;
  bool aborted = false;
  bool idleTimeout = false;
  qint64 received = 0;
  qint64 total = -1;
  qint64 receivedAtLastPoll = 0;
  int idlePolls = 0;

  QObject::connect(reply, &QNetworkReply::requestSent, [&sent] { sent = true; });
  QObject::connect(reply, &QNetworkReply::downloadProgress, [&](qint64 bytes, qint64 expected) {
    received = bytes;
    total = expected;
  });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  poll.setInterval(kPollIntervalMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (request.progress) request.progress(received, total);
    if (reply->isFinished()) return;
    if (request.abortFlag != nullptr && request.abortFlag->load() != 0) {
      aborted = true;
      reply->abort();
      return;
    }
    if (received != receivedAtLastPoll) {
      receivedAtLastPoll = received;
      idlePolls = 0;
    } else if (request.idlePollLimit > 0 && ++idlePolls > request.idlePollLimit) {
      idleTimeout = true;
      reply->abort();
    }
  });
  poll.start();
  if (!reply->isFinished()) loop.exec();
  poll.stop();

  HttpResponse response;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (aborted || idleTimeout) {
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
  if (request.progress) request.progress(received, total);
  delete reply;
  return response;
}

constexpr detail::HttpModuleApi kApi{&Perform};

}  // namespace
}  // namespace plat

extern "C" __attribute__((visibility("default"))) const plat::detail::HttpModuleApi* veltrano_http_module(
    const char* interface) {
  return std::strcmp(interface, VELTRANO_MODULE_INTERFACE) == 0 ? &plat::kApi : nullptr;
}
