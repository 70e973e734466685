#include "support/report_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "support/certificates.h"

namespace reportserver {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr time_t kIdleSecondsPerConnection = 60;
constexpr std::size_t kServerWorkers = 64;
constexpr const char* kJsonType = "application/json; charset=UTF-8";

// Sets a reply body with a fixed length. The replies go out uncompressed
// even when the request offers gzip: the program does not unpack them.
void SetBody(httplib::Response& response, std::string body, const char* type) {
  if (body.empty()) {
    response.set_content("", type);
    return;
  }
  auto shared = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(shared->size(), type,
                                [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                  sink.write(shared->data() + offset, length);
                                  return true;
                                });
}

int SocketPort(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// Cuts connections without an answer: shuts down the accepted sockets on
// `local_port` whose peer's port is `remote_port` (any peer for -1). The
// server closes them afterwards as after any failed read or write.
void DropConnection(int local_port, int remote_port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) continue;
    size = sizeof remote;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &size) != 0) continue;
    if (SocketPort(local) == local_port && (remote_port < 0 || SocketPort(remote) == remote_port)) {
      ::shutdown(fd, SHUT_RDWR);
      if (remote_port >= 0) return;
    }
  }
}

// Takes the lock of a save file for this server's run: -1 with the reason
// when another server holds it.
int LockSaveFile(const std::filesystem::path& save_file, std::string* why) {
  const std::filesystem::path lock = SaveFileLock(save_file);
  std::error_code ignored;  // a folder that cannot be made fails at the open
  if (lock.has_parent_path()) std::filesystem::create_directories(lock.parent_path(), ignored);
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = "cannot open " + lock.string();
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    *why = held ? "a report server is already running on " + save_file.string() + " (see " + lock.string() + ")"
                : "cannot lock " + lock.string();
    return -1;
  }
  return fd;
}

// True when the save file already holds something (a school saved by an
// earlier run) that is not the data the server starts from: writing the
// server's school there would lose it. An empty file holds nothing.
bool SaveFileHoldsOtherData(const ServerOptions& options) {
  std::error_code ec;
  const auto status = std::filesystem::status(options.save_file, ec);
  if (ec || !std::filesystem::exists(status)) return false;
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(options.save_file, ec) == 0 && !ec)
    return false;
  return !std::filesystem::equivalent(options.save_file, options.data, ec);
}

std::string FaultName(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::HttpStatus: return "status " + std::to_string(fault.value);
    case Fault::Kind::HtmlPage: return "html";
    case Fault::Kind::NotJson: return "not json";
    case Fault::Kind::Delay: return "delay";
    case Fault::Kind::Drop: return "drop";
    case Fault::Kind::LostAnswer: return "lost answer";
    case Fault::Kind::Padded: return "padded";
    case Fault::Kind::Body: return "body";
    case Fault::Kind::Unkept: return "unkept";
  }
  return "fault";
}

}  // namespace

std::filesystem::path SaveFileLock(const std::filesystem::path& save_file) {
  std::filesystem::path lock = save_file;
  lock += ".lock";
  return lock;
}

std::filesystem::path SeedSchoolFolder() { return VELTRANO_SEED_SCHOOL_DIR; }

ServerOptions SeedSchoolOptions() {
  ServerOptions options;
  options.data = SeedSchoolFolder();
  return options;
}

struct ReportServer::State {
  mutable std::mutex mutex;  // school, faults, log, last error
  School school;
  ServerOptions options;
  std::map<std::string, std::deque<Fault>, std::less<>> faults;
  // A fault played with EveryTry and the request it played on: it answers
  // that request's next tries.
  struct Tried {
    Fault fault;
    std::string command;
    std::string body;
  };
  std::vector<Tried> tried;
  std::vector<LoggedRequest> log;
  std::string last_error;

  std::unique_ptr<httplib::SSLServer> http;
  std::thread thread;
  int port = 0;
  CertificateFiles certificates;
  std::filesystem::path temporary_cert_dir;
  int save_lock = -1;  // the save file's lock, held while the server runs

  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stopping = false;
  std::uint64_t holds_ended = 0;  // counts EndHolds

  std::atomic<bool> refusing{false};
  std::atomic<std::size_t> refused{0};

  // The TLS handshake's first step: fails while connections are refused.
  static int RefuseWhileAsked(SSL*, int* alert, void* state) {
    State& s = *static_cast<State*>(state);
    if (!s.refusing.load()) return SSL_CLIENT_HELLO_SUCCESS;
    s.refused.fetch_add(1);
    *alert = SSL_AD_HANDSHAKE_FAILURE;
    return SSL_CLIENT_HELLO_ERROR;
  }

  // Writes the data file when one is set; called with the mutex held.
  void Save() {
    if (options.save_file.empty()) return;
    std::string error;
    if (!SaveSchool(school, options.save_file, &error)) last_error = error;
  }

  std::optional<Fault> TakeFault(const std::string& command, const Json& body, const std::string& raw_body) {
    std::lock_guard lock(mutex);
    // The same request tried again takes its fault again; any other ends it.
    std::optional<Fault> again;
    for (const Tried& t : tried)
      if (!again && t.command == command && t.body == raw_body) again = t.fault;
    std::erase_if(tried, [&](const Tried& t) { return t.command != command || t.body != raw_body; });
    if (again) return again;
    for (const std::string& key : {command, std::string("*")}) {
      const auto it = faults.find(key);
      if (it == faults.end()) continue;
      std::deque<Fault>& queued = it->second;
      auto match = queued.end();
      for (auto f = queued.begin(); f != queued.end() && match == queued.end(); ++f) {
        if (!f->Matches(body)) continue;
        if (f->skip > 0) {
          --f->skip;
          continue;
        }
        match = f;
      }
      if (match == queued.end()) continue;
      Fault fault = *match;
      if (fault.every_try) {
        queued.erase(match);
        tried.push_back({fault, command, raw_body});
      } else if (fault.times > 0 && --match->times == 0) {
        queued.erase(match);
      }
      return fault;
    }
    return std::nullopt;
  }

  // Waits for the delay of a fault; Stop cuts it short.
  void Sleep(int milliseconds) {
    std::unique_lock lock(stop_mutex);
    const std::uint64_t ended = holds_ended;
    stop_signal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [&] { return stopping || holds_ended != ended; });
  }

  void Handle(const httplib::Request& request, httplib::Response& response) {
    HandleWith(request, response, request.matches[1], [&](const Json& body, bool keep) {
      std::lock_guard lock(mutex);
      if (!keep) {
        School untouched = school;
        return RunCommand(request.matches[1].str(), body, untouched, options.commands);
      }
      CommandResult result = RunCommand(request.matches[1].str(), body, school, options.commands);
      if (result.changed) Save();
      return result;
    });
  }

  // A file of the update site.
  void HandleDownload(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    HandleWith(request, response, "download", [&](const Json&, bool) {
      std::lock_guard lock(mutex);
      const auto it = options.downloads.find(name);
      if (it == options.downloads.end()) return CommandResult{404, Json{{"status", "File not found."}}, false};
      return CommandResult{200, Json(it->second), false};
    });
  }

  // Logs the request, plays its fault, else answers with `run`'s result (a
  // string value is sent as raw bytes, anything else as JSON); `run` keeps
  // the command's changes unless told not to.
  template <class Run>
  void HandleWith(const httplib::Request& request, httplib::Response& response, const std::string& command,
                  Run run) {
    LoggedRequest entry;
    entry.command = command;
    entry.body = Json::parse(request.body, nullptr, false);
    entry.raw_body = request.body;
    entry.headers.insert(request.headers.begin(), request.headers.end());
    entry.time = std::chrono::system_clock::now();
    entry.client_port = request.remote_port;
    const std::optional<Fault> fault = TakeFault(command, entry.body, entry.raw_body);
    if (fault) entry.fault = FaultName(*fault);
    const Json body = entry.body;
    {
      std::lock_guard lock(mutex);
      log.push_back(std::move(entry));
    }

    if (fault) {
      if (fault->after > 0) Sleep(fault->after);
      switch (fault->kind) {
        case Fault::Kind::HttpStatus:
          response.status = fault->value;
          SetBody(response,
                  "<html><head><title>Error " + std::to_string(fault->value) + "</title></head><body><h1>Error " +
                      std::to_string(fault->value) + "</h1></body></html>\n",
                  "text/html");
          return;
        case Fault::Kind::HtmlPage:
          SetBody(response,
                  "<!DOCTYPE html>\n<html><head><title>Network login</title></head>"
                  "<body><p>Please sign in to use this network.</p></body></html>\n",
                  "text/html");
          return;
        case Fault::Kind::NotJson:
          SetBody(response, "Internal error: the database is not available.\n", "text/plain");
          return;
        case Fault::Kind::Drop:
          DropConnection(request.local_port, request.remote_port);
          return;
        case Fault::Kind::LostAnswer:
          run(body, true);
          DropConnection(request.local_port, request.remote_port);
          return;
        case Fault::Kind::Body:
          SetBody(response, fault->body, kJsonType);
          return;
        case Fault::Kind::Delay:
          Sleep(fault->value);
          break;
        case Fault::Kind::Padded:
        case Fault::Kind::Unkept:
          break;
      }
    }

    const CommandResult result = run(body, !fault || fault->kind != Fault::Kind::Unkept);
    response.status = result.http_status;
    if (fault && fault->kind == Fault::Kind::Padded && !result.reply.is_string()) {
      SetBody(response, "\xEF\xBB\xBF\r\n \n" + result.reply.dump(1), kJsonType);
    } else if (result.reply.is_string()) {
      SetBody(response, result.reply.get<std::string>(), "application/octet-stream");
    } else {
      SetBody(response, result.reply.dump(), kJsonType);
    }
  }
};

ReportServer::ReportServer() : state_(std::make_unique<State>()) {}

ReportServer::~ReportServer() { Stop(); }

bool ReportServer::Start(const ServerOptions& options, std::string* error) {
  State& s = *state_;
  auto fail = [&](const std::string& why) {
    Stop();
    std::lock_guard lock(s.mutex);
    s.last_error = why;
    if (error != nullptr) *error = why;
    return false;
  };
  if (Running()) {
    if (error != nullptr) *error = "the server is already running";
    return false;
  }

  std::string why;
  // One server per save file: each rewrites the whole file after every
  // change, so a second one would undo the first one's changes. The lock is
  // taken before the school is read, which may be that file.
  if (!options.save_file.empty()) {
    s.save_lock = LockSaveFile(options.save_file, &why);
    if (s.save_lock < 0) return fail(why);
    if (!options.overwrite_save_file && SaveFileHoldsOtherData(options))
      return fail(options.save_file.string() + " already holds a school saved earlier, which this start would replace"
                  " with " + options.data.string() + ": give it as --data to go on with it, or add --overwrite to"
                  " replace it");
  }
  auto school = LoadSchool(options.data, options.commands.constants, &why);
  if (!school) return fail(why);
  if (options.new_school) MakeNewSchool(*school);
  if (!options.empty_account.empty()) MakeEmptyAccount(*school, options.empty_account);
  if (options.made_pupils > 0) MakeYearGroup(*school, options.made_pupils);

  std::filesystem::path cert_dir = options.cert_dir;
  if (cert_dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "report-server-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail("cannot make a temporary folder");
    cert_dir = pattern;
    s.temporary_cert_dir = cert_dir;
  }
  auto certificates = PrepareCertificates(cert_dir, &why);
  if (!certificates) return fail(why);

  {
    std::lock_guard lock(s.mutex);
    s.school = std::move(*school);
    s.options = options;
    s.certificates = *certificates;
    s.log.clear();
    s.faults.clear();
    s.tried.clear();
    s.refusing.store(false);
    s.last_error.clear();
    s.Save();
    if (!s.last_error.empty()) {
      why = s.last_error;
    }
  }
  if (!why.empty()) return fail(why);
  {
    std::lock_guard lock(s.stop_mutex);
    s.stopping = false;
  }

  s.http = std::make_unique<httplib::SSLServer>(certificates->cert_file.c_str(), certificates->key_file.c_str());
  if (!s.http->is_valid()) return fail("cannot set up TLS with " + certificates->cert_file.string());
  SSL_CTX_set_client_hello_cb(s.http->ssl_context(), &State::RefuseWhileAsked, &s);
  // Each reply goes out at once: without this the kernel holds the last
  // small segment of a reply until the client acknowledges the previous one
  // (Nagle's algorithm against delayed acknowledgements), some 40 ms a
  // request. The accepted connections take the option from the listening
  // socket.
  s.http->set_tcp_nodelay(true);
  // Connections are kept open as a production server keeps them (the
  // library's defaults close one after 5 requests or 5 s idle): up to 1000
  // requests each, 60 s idle. Each open connection holds a worker, so
  // there are workers enough for every client of a test side by side.
  s.http->set_keep_alive_max_count(kRequestsPerConnection);
  s.http->set_keep_alive_timeout(kIdleSecondsPerConnection);
  s.http->new_task_queue = [] { return new httplib::ThreadPool(kServerWorkers); };
  s.http->Post(R"(/live/([a-z0-9]+))",
               [&s](const httplib::Request& request, httplib::Response& response) { s.Handle(request, response); });
  s.http->Get(R"(/downloads/([A-Za-z0-9_./-]+))", [&s](const httplib::Request& request, httplib::Response& response) {
    s.HandleDownload(request, response);
  });

  // Loopback only: the server is never reachable from another computer.
  if (options.port == 0) {
    s.port = s.http->bind_to_any_port(kLoopback);
  } else {
    s.port = s.http->bind_to_port(kLoopback, options.port) ? options.port : -1;
  }
  if (s.port <= 0) return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(options.port));

  httplib::SSLServer* http = s.http.get();
  s.thread = std::thread([http] { http->listen_after_bind(); });
  // The socket listens already; the thread may be slow to start on a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!http->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!http->is_running()) return fail("the server did not start");
  if (s.save_lock >= 0) {
    // The lock file names the running server, for a program started beside
    // the first (the demo's second run).
    const std::string address = "Base address: " + BaseUrl() + "\nCertificate authority: " +
                                std::filesystem::absolute(CaFile()).string() + "\n";
    if (::ftruncate(s.save_lock, 0) != 0 ||
        ::pwrite(s.save_lock, address.data(), address.size(), 0) != static_cast<ssize_t>(address.size()))
      return fail("cannot write " + SaveFileLock(options.save_file).string());
  }
  return true;
}

void ReportServer::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.stop_mutex);
    s.stopping = true;
  }
  s.stop_signal.notify_all();
  if (s.http) {
    s.http->stop();
    // A connection a client keeps open would hold its worker for the rest
    // of the keep-alive time.
    if (s.port > 0) DropConnection(s.port, -1);
  }
  if (s.thread.joinable()) s.thread.join();
  s.http.reset();
  s.port = 0;
  if (s.save_lock >= 0) {
    // The address goes with the server; the file stays, for the next one to lock.
    [[maybe_unused]] const int emptied = ::ftruncate(s.save_lock, 0);
    ::close(s.save_lock);
    s.save_lock = -1;
  }
  if (!s.temporary_cert_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(s.temporary_cert_dir, ignored);
    s.temporary_cert_dir.clear();
  }
}

bool ReportServer::Running() const { return state_->http && state_->http->is_running(); }

int ReportServer::Port() const { return state_->port; }

std::string ReportServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(state_->port); }

std::filesystem::path ReportServer::CaFile() const { return state_->certificates.ca_file; }

std::string ReportServer::AccountCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->school.account;
}

std::string ReportServer::LastError() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_error;
}

void ReportServer::AddFault(std::string_view command, Fault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults[std::string(command)].push_back(fault);
}

void ReportServer::ClearFaults() {
  std::lock_guard lock(state_->mutex);
  state_->faults.clear();
  state_->tried.clear();
}

std::vector<LoggedRequest> ReportServer::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::vector<LoggedRequest> ReportServer::RequestsFor(std::string_view command) const {
  std::lock_guard lock(state_->mutex);
  std::vector<LoggedRequest> found;
  for (const LoggedRequest& entry : state_->log) {
    if (entry.command == command) found.push_back(entry);
  }
  return found;
}

std::size_t ReportServer::ConnectionsUsed() const {
  std::lock_guard lock(state_->mutex);
  std::set<int> ports;
  for (const LoggedRequest& entry : state_->log) ports.insert(entry.client_port);
  return ports.size();
}

void ReportServer::CloseConnections() {
  if (Running()) DropConnection(state_->port, -1);
}

void ReportServer::RefuseConnections(bool refuse) {
  state_->refusing.store(refuse);
  if (refuse) CloseConnections();
}

std::size_t ReportServer::ConnectionsRefused() const { return state_->refused.load(); }

void ReportServer::EndHolds() {
  {
    std::lock_guard lock(state_->stop_mutex);
    ++state_->holds_ended;
  }
  state_->stop_signal.notify_all();
}

void ReportServer::ClearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->log.clear();
}

Json ReportServer::Record(std::string_view list, long long id) const {
  std::lock_guard lock(state_->mutex);
  const Json* record = state_->school.FindRecord(list, id);
  return record != nullptr ? *record : Json();
}

std::vector<Json> ReportServer::Records(std::string_view list) const {
  std::lock_guard lock(state_->mutex);
  const auto* records = state_->school.FindList(list);
  return records != nullptr ? *records : std::vector<Json>{};
}

std::string ReportServer::Stamp(std::string_view list) const {
  std::lock_guard lock(state_->mutex);
  if (list == "details") return state_->school.details_stamp;
  const auto it = state_->school.stamps.find(list);
  return it == state_->school.stamps.end() ? std::string() : it->second;
}

void ReportServer::BumpStamp(std::string_view list) {
  Mutate([&](School& school) { school.BumpStamp(list); });
}

namespace {

// Values the server derives from others: the checksum of a paragraph's text
// and of an image's graphic.
void DeriveChecksums(std::string_view list, const Json& plain, Json& record) {
  if (list == "images" && plain.contains("graphic")) {
    record["crc"] = TextChecksum(record["graphic"].get<std::string>());
  }
  if (list == "paragraphs" && plain.contains("body") && plain["body"].is_string()) {
    record["checksum"] = TextChecksum(plain["body"].get<std::string>());
  }
}

}  // namespace

bool ReportServer::EditRecord(std::string_view list, long long id, const Json& plain_values) {
  bool done = false;
  Mutate([&](School& school) {
    Json* record = school.FindRecord(list, id);
    if (record == nullptr) return;
    Json values = plain_values;
    const std::string password = values.value("password", "");
    values.erase("password");
    Json changed = *record;
    if (!ApplyPlainValues(ListFields(list), values, changed, &state_->last_error)) return;
    DeriveChecksums(list, values, changed);
    *record = std::move(changed);
    if (list == "users" && !password.empty()) {
      school.SetPassword(record->value("id", 0), password, state_->options.commands.constants);
    }
    school.Touch(list, *record);
    done = true;
  });
  return done;
}

long long ReportServer::AddRecord(std::string_view list, const Json& plain_values) {
  long long id = 0;
  Mutate([&](School& school) {
    Json values = plain_values;
    const std::string password = values.value("password", "");
    values.erase("password");
    if (!values.contains("id")) values["id"] = school.NextId(list);
    auto record = WireRecord(list, values, &state_->last_error);
    if (!record || school.FindRecord(list, (*record)["id"].get<long long>()) != nullptr) return;
    DeriveChecksums(list, values, *record);
    if (record->contains("customer_id")) (*record)["customer_id"] = school.customer_id;
    if (record->contains("created_on")) (*record)["created_on"] = FormatServerDate(std::time(nullptr));
    id = (*record)["id"].get<long long>();
    if (list == "users") school.SetPassword(static_cast<int>(id), password, state_->options.commands.constants);
    school.List(list).push_back(std::move(*record));
    school.Touch(list, school.List(list).back());
  });
  return id;
}

bool ReportServer::EditDetails(const Json& plain_values) {
  bool done = false;
  Mutate([&](School& school) {
    Json details = school.details;
    if (!ApplyPlainDetails(plain_values, details, &state_->last_error)) return;
    school.details = std::move(details);
    school.BumpStamp("details");
    done = true;
  });
  return done;
}

bool ReportServer::SetPassword(std::string_view login, std::string_view password) {
  bool done = false;
  Mutate([&](School& school) {
    const Json* user = school.FindUser(login);
    if (user == nullptr) return;
    school.SetPassword(user->value("id", 0), password, state_->options.commands.constants);
    done = true;
  });
  return done;
}

std::vector<Json> ReportServer::Subscriptions() const {
  std::lock_guard lock(state_->mutex);
  return state_->school.subscriptions;
}

void ReportServer::Mutate(const std::function<void(School&)>& change) {
  std::lock_guard lock(state_->mutex);
  change(state_->school);
  state_->Save();
}

}  // namespace reportserver
