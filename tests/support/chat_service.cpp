#include "support/chat_service.h"

#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "support/certificates.h"

namespace reportserver {

namespace {
constexpr const char* kChatLoopback = "127.0.0.1";
constexpr const char* kJson = "application/json";

std::string ErrorObject(const std::string& message) {
  return nlohmann::json{{"error", {{"message", message}, {"type", "invalid_request_error"}}}}.dump();
}

// Line ends at the end of the text are dropped first, so "a\nb\r\n" gives "b" and not an empty
// line.
std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
  const auto at = trimmed.find_last_of("\r\n");
  return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}
}  // namespace

ChatAnswer ChatAnswer::Completion(std::string content, int prompt, int completion) {
  ChatAnswer a;
  a.text = std::move(content);
  a.prompt_tokens = prompt;
  a.completion_tokens = completion;
  return a;
}
ChatAnswer ChatAnswer::Raw(std::string bytes) {
  ChatAnswer a;
  a.kind = Kind::Body;
  a.text = std::move(bytes);
  return a;
}
ChatAnswer ChatAnswer::Error(int status, std::string message) {
  ChatAnswer a;
  a.kind = Kind::Status;
  a.status = status;
  a.text = std::move(message);
  return a;
}

ChatAnswer ChatAnswer::Lost() {
  ChatAnswer a;
  a.kind = Kind::Lost;
  return a;
}
// Returns a changed copy, so it can be chained: ChatAnswer::Error(500, "busy").Held(200) sends
// that error after 200 ms.
ChatAnswer ChatAnswer::Held(int ms) const {
  ChatAnswer a = *this;
  a.held_ms = ms;
  return a;
}

// Takes the first message whatever its role says. Gives an empty string when the body is not JSON,
// has no messages, or the content is not a plain string.
std::string ChatRequest::SystemMessage() const {
  if (!valid_json || !body.is_object()) return {};
  const auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array() || messages->empty()) return {};
  const auto& first = (*messages)[0];
  if (!first.is_object() || !first.contains("content") || !first["content"].is_string()) return {};
  return first["content"].get<std::string>();
}

struct ChatService::State {
  // Guards stopping, key, default_content, answers and log, which handlers share with the test's
  // calls. The server, thread, port and certificate members are changed by Start and Stop without
  // it, so one thread should make those calls.
  mutable std::mutex mutex;
  std::condition_variable stopping_signal;
  bool stopping = false;
  std::string key;
  std::string default_content;
  std::deque<ChatAnswer> answers;
  std::vector<ChatRequest> log;
  std::unique_ptr<httplib::SSLServer> http;
  std::thread thread;
  int port = 0;
  CertificateFiles certificates;
  // Set only when Start made the folder itself; Stop deletes this one and leaves a caller's folder
  // alone.
  std::filesystem::path temporary_cert_dir;

  static ChatRequest Logged(const httplib::Request& request) {
    ChatRequest logged;
    logged.method = request.method;
    logged.path = request.path;
    logged.raw_body = request.body;
    for (const auto& [name, value] : request.headers) {
      // Names are lowercased so that Handle finds "authorization" however the client spelled it.
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      logged.headers.emplace(lower, value);
    }
    try {
      logged.body = nlohmann::ordered_json::parse(request.body);
      logged.valid_json = true;
    } catch (const nlohmann::json::exception&) {
    }
    return logged;
  }

  // A request to another path: logged, not answered.
  void HandleOther(const httplib::Request& request, httplib::Response& response) {
    ChatRequest logged = Logged(request);
    {
      std::lock_guard lock(mutex);
      log.push_back(std::move(logged));
    }
    response.status = 404;
    response.set_content(ErrorObject("Unknown request."), kJson);
  }

  void Handle(const httplib::Request& request, httplib::Response& response) {
    ChatRequest logged = Logged(request);
    std::optional<ChatAnswer> answer;
    std::string fallback;
    {
      std::lock_guard lock(mutex);
      const auto auth = logged.headers.find("authorization");
      // With key "k1" only the exact value "Bearer k1" passes; while no key is set, every request
      // is refused.
      logged.key_accepted = !key.empty() && auth != logged.headers.end() && auth->second == "Bearer " + key;
      // Refused requests are logged too, and before any hold, so a test can see a request that is
      // still waiting. It is copied because the code below still reads it.
      log.push_back(logged);
      // A refused request leaves the queue untouched, so the scripted answer waits for the next
      // accepted one.
      if (logged.key_accepted && !answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      fallback = default_content;
    }
    if (!logged.key_accepted) {
      response.status = 401;
      response.set_content(ErrorObject("Incorrect API key provided."), kJson);
      return;
    }
    // Without a default content, a system message "Be brief.\nDay 3" is answered with "AI: Day 3".
    if (!answer)
      answer = ChatAnswer::Completion(fallback.empty() ? "AI: " + LastLine(logged.SystemMessage()) : fallback);
    // Waiting releases the mutex, so other requests go on meanwhile. Stop ends the hold early, and
    // the answer is then sent at once.
    if (answer->held_ms > 0) {
      std::unique_lock lock(mutex);
      stopping_signal.wait_for(lock, std::chrono::milliseconds(answer->held_ms), [this] { return stopping; });
    }
    switch (answer->kind) {
      case ChatAnswer::Kind::Completion: {
        const nlohmann::ordered_json reply = {
            {"id", "chatcmpl-1"},
            {"object", "chat.completion"},
            {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", answer->text}}}}}},
            {"usage",
             {{"prompt_tokens", answer->prompt_tokens},
              {"completion_tokens", answer->completion_tokens},
              {"total_tokens", answer->prompt_tokens + answer->completion_tokens}}}};
        response.set_content(reply.dump(), kJson);
        break;
      }
      case ChatAnswer::Kind::Body: response.set_content(answer->text, kJson); break;
      case ChatAnswer::Kind::Status:
        response.status = answer->status;
        response.set_content(ErrorObject(answer->text), kJson);
        break;
      case ChatAnswer::Kind::Lost:
        // The provider gives up before the first byte of the promised body:
        // the server closes the connection.
        response.set_content_provider(64, kJson, [](size_t, size_t, httplib::DataSink&) { return false; });
        break;
    }
  }
};

ChatService::ChatService() : state_(std::make_unique<State>()) {}
// Needed because destroying a thread that was not joined ends the program.
ChatService::~ChatService() { Stop(); }

// A running service must be stopped before it is started again, as the thread member cannot be
// assigned over while joinable. Any failure goes through Stop, which clears up whatever was
// already set up.
bool ChatService::Start(const std::filesystem::path& cert_dir_in, std::string* error) {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // Left true by an earlier Stop, this would cut every hold to nothing.
    s.stopping = false;
  }
  auto fail = [&](const std::string& why) {
    Stop();
    if (error != nullptr) *error = why;
    return false;
  };
  std::filesystem::path cert_dir = cert_dir_in;
  if (cert_dir.empty()) {
    // mkdtemp replaces the X's in place, so the pattern holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "chat-service-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail("cannot make a temporary folder");
    cert_dir = pattern;
    s.temporary_cert_dir = cert_dir;
  }
  std::string why;
  auto certificates = PrepareCertificates(cert_dir, &why);
  if (!certificates) return fail(why);
  s.certificates = *certificates;
  s.http = std::make_unique<httplib::SSLServer>(certificates->cert_file.c_str(), certificates->key_file.c_str());
  if (!s.http->is_valid()) return fail("cannot set up TLS");
  // httplib tries routes in the order they were added, so this path must come before the catch-all
  // ".*" below.
  s.http->Post("/v1/chat/completions",
               [&s](const httplib::Request& request, httplib::Response& response) { s.Handle(request, response); });
  const auto other = [&s](const httplib::Request& request, httplib::Response& response) {
    s.HandleOther(request, response);
  };
  s.http->Get(".*", other);
  s.http->Post(".*", other);
  s.http->Put(".*", other);
  s.http->Delete(".*", other);
  // The system picks a free port, so services running side by side do not collide.
  s.port = s.http->bind_to_any_port(kChatLoopback);
  if (s.port <= 0) return fail("cannot listen on the loopback address");
  httplib::SSLServer* http = s.http.get();
  s.thread = std::thread([http] { http->listen_after_bind(); });
  // The socket listens already; the thread may be slow to start on a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!http->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!http->is_running()) return fail("the service did not start");
  return true;
}

// May be called repeatedly or before Start. Held handlers are woken first, since joining waits for
// them, and the server is destroyed only after the join because its thread uses it through a plain
// pointer.
void ChatService::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.stopping_signal.notify_all();
  if (s.http) s.http->stop();
  if (s.thread.joinable()) s.thread.join();
  s.http.reset();
  s.port = 0;
  if (!s.temporary_cert_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(s.temporary_cert_dir, ignored);
    s.temporary_cert_dir.clear();
  }
}

std::string ChatService::Address() const { return std::string(kChatLoopback) + ":" + std::to_string(state_->port); }
// With a temporary folder, the file exists only until Stop, though the path is still returned.
std::filesystem::path ChatService::CaFile() const { return state_->certificates.ca_file; }

void ChatService::SetKey(std::string key) {
  std::lock_guard lock(state_->mutex);
  state_->key = std::move(key);
}
void ChatService::Answer(ChatAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->answers.push_back(std::move(answer));
}
void ChatService::SetDefaultContent(std::string content) {
  std::lock_guard lock(state_->mutex);
  state_->default_content = std::move(content);
}
std::vector<ChatRequest> ChatService::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}
void ChatService::ClearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->log.clear();
}

}  // namespace reportserver
