/*
 * Sends commands to the server on worker threads while the calling thread keeps handling window
 * events, then sorts the answer into a reply state with its JSON or a failure text. A caller fills
 * a ServerRequestBlock; the settings are copied into it, a worker writes its Error and Reply, and
 * Done is set last, after which the block belongs to the caller again. The worker holds only a
 * pointer to the block, so the block must stay alive and unchanged until Done has been seen.
 * Working offline, a request ends at once as a failed one, so callers read it like any other
 * transport error. SendServerRequest runs the whole path for commands that need only a yes or no.
 */
#include "server/request.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/builtin_secrets.h"
#include "core/checksum.h"
#include "core/json_values.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "files/connection_settings.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

// During this first wait no window events are handled; an answer within it also keeps a deferred
// wait step from appearing.
constexpr int kFirstWaitMs = 250;
constexpr int kWaitStepMs = 31;

struct HttpStatusRow {
  int code;
  std::string_view sentence;
};

// Searched row by row, so the order is free. The array size must grow with each added row, or the
// table does not compile.
constexpr std::array<HttpStatusRow, 40> kHttpStatusTextTable{{
    {400, "We cannot or will not process the request due to something that is perceived to be a client error."},
    {401, "You must authenticate yourself to get the requested response. eg: Incorrect password or secret key."},
    {402, "There is an error due to a payment request."},
    {403, "You do not have access rights to the content; that is, it is unauthorized, the server is refusing to "
          "give the requested resource."},
    {404, "The server cannot find the requested resource.  You may be out of date?"},
    {405, "The request method is known by the server but is not supported by the target resource."},
    {406, "The content given does not conform to the criteria given by the user agent."},
    {407, "Authentication is needed to be done by a proxy."},
    {408, "Connection too too long, server timed out!"},
    {409, "You request conflicts with the current state of the server."},
    {410, "The requested content has been permanently deleted from server."},
    {411, "Server rejected the request because the Content-Length header field is not defined and the server "
          "requires it."},
    {412, "The client has indicated preconditions in its headers which the server does not meet."},
    {413, "Request entity is larger than limits defined by server. The server might close the connection or "
          "return an Retry-After header field."},
    {414, "The URI requested by the client is longer than the server is willing to interpret."},
    {415, "The media format of the requested data is not supported by the server, so the server is rejecting "
          "the request."},
    {416, "The range specified by the Range header field in the request cannot be fulfilled. It's possible that "
          "the range is outside the size of the target URI's data."},
    {417, "The expectation indicated by the Expect request header field cannot be met by the server."},
    {418, "The server refuses the attempt to brew coffee with a teapot!"},
    {421, "The request was directed at a server that is not able to produce a response."},
    {422, "The request was well-formed but was unable to be followed due to semantic errors."},
    {423, "The resource that is being accessed is locked."},
    {424, "The request failed due to failure of a previous request."},
    {425, "Indicates that the server is unwilling to risk processing a request that might be replayed."},
    {426, "The server refuses to perform the request using the current protocol but might be willing to do so "
          "after the client upgrades to a different protocol."},
    {428, "The origin server requires the request to be conditional."},
    {429, "The user has sent too many requests in a given amount of time."},
    {431, "The server is unwilling to process the request because its header fields are too large."},
    {451, "You requested a resource that cannot legally be provided, such as data censored by a government."},
    {500, "The server has encountered a situation it does not know how to handle."},
    {501, "The request method is not supported by the server and cannot be handled."},
    {502, "While working as a gateway to get a response needed to handle the request, got an invalid response."},
    {503, "The server is not ready to handle the request. Common causes are the server  is down for maintenance "
          "or is overloaded."},
    {504, "The server is acting as a gateway and cannot get a response in time."},
    {505, "The HTTP version used in the request is not supported by the server."},
    {506, "The server has an internal configuration error."},
    {507, "The method could not be performed on the resource because the server is unable to store the "
          "representation needed to successfully complete the request."},
    {508, "The server detected an infinite loop while processing the request."},
    {510, "Further extensions to the request are required for the server to fulfill it."},
    {511, "The client needs to authenticate to gain network access."},
}};

// The three parts are joined without any separator, so "ab", "c" and "d" are hashed as "abcd".
// Their order is part of the result.
std::string Sha1OfSecrets(std::string_view before, std::string_view text, std::string_view after) {
  std::string joined;
  joined.reserve(before.size() + text.size() + after.size());
  joined.append(before).append(text).append(after);
  return core::Sha1HexOfText(joined);
}

// Done is set to 1 under this lock and the signal wakes whoever waits for
// an answer, so that a request answered at once is taken at once, not at
// the end of a polling step.
std::mutex RequestDoneLock;
// One signal serves all requests, so each waiter has to test the Done of its own block after
// waking.
std::condition_variable RequestDoneSignal;

// Storing under the lock closes the gap between a waiter's test of Done and its going to sleep, in
// which the wake-up would be lost. After the store only the shared signal is used, not the block,
// which its owner may soon give up.
void MarkRequestDone(ServerRequestBlock& block) {
  const std::lock_guard<std::mutex> lock(RequestDoneLock);
  block.Done.store(1);
  RequestDoneSignal.notify_all();
}

// True when the block's request is answered within `milliseconds`.
bool AwaitRequestDone(ServerRequestBlock& block, int milliseconds) {
  std::unique_lock<std::mutex> lock(RequestDoneLock);
  // Done is tested before sleeping, so a request already answered returns at once, and signals
  // meant for other requests do not end the wait.
  return RequestDoneSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [&block] { return block.Done.load() != 0; });
}

// A request that comes while working offline ends before it starts.
bool RefuseWhileOffline(ServerRequestBlock& block) {
  if (!WorkingOffline()) return false;
  // The block is left looking like a finished request with a transport error, so ReadReply reports
  // this text without a case of its own.
  block.Error = std::string(kWorkingOfflineText);
  block.Reply.clear();
  block.LastHttpStatus = 0;
  block.NeverReachedServer = true;
  MarkRequestDone(block);
  return true;
}

// The step of a WaitStepWhenSlow, until a slow request shows it.
std::string DeferredWaitStep;
bool DeferredWaitStepTall = false;
// Stays set until the owning WaitStepWhenSlow ends, so several slow requests under it show the
// step once, and its destructor knows whether there is a step to take down.
bool DeferredWaitStepShown = false;

void ShowDeferredWaitStep() {
  if (DeferredWaitStep.empty() || DeferredWaitStepShown) return;
  DeferredWaitStepShown = true;
  ShowProgressStep(DeferredWaitStep, 1, DeferredWaitStepTall);
}

// A request's work, and then its end (Done set), which wakes its caller.
void PerformRequest(ServerRequestBlock& block, int channel) {
  // A block may be used again; an Error left from its last request would make ReadReply report a
  // failure for this one.
  block.Error.clear();
  block.Reply = PerformHttpRequest(block.Command, block.Body, block, channel);
}

// Does the work on the thread that calls it, past the worker queue. It neither tests for offline
// mode nor takes the settings nor resets Done, so the caller must have prepared the block.
void RunRequestThread(ServerRequestBlock& block, int channel) {
  PerformRequest(block, channel);
  MarkRequestDone(block);
}

// The request workers of this process: threads that wait for requests and
// run them one after another, made when a request finds none free, up to
// kMostRequestWorkers (a request that finds none free then waits for one).
// A worker counts as free again before its request's caller is told, so
// that requests one after another go to the same worker. The workers live
// as long as the process; a child made by fork has none of its parent's
// threads and makes workers of its own.
class RequestWorkers {
 public:
  // Work runs while the worker counts as busy, end after it counts as free. Neither may throw,
  // since an exception leaving a worker thread ends the process.
  struct Task {
    std::function<void()> work;
    std::function<void()> end;  // after the worker is free again
  };

  // Queues the task and returns at once. False comes back only when no worker exists and none
  // could be made; the task is then dropped and its end never runs.
  bool Submit(Task task) {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    // Compares free workers with all waiting tasks, this one included. With one free worker, a
    // first task gives 1 < 1 and makes no thread; a second one queued before the worker woke gives
    // 1 < 2 and makes another.
    if (idle_ < tasks_.size() && made_ < kMostRequestWorkers) {
      try {
        // The new thread stops at mutex_ until Submit lets go of it, so the counters below are
        // right before it first reads them.
        std::thread([this] { Serve(); }).detach();
        ++made_;
        ++idle_;  // (it takes a task as soon as it runs)
        WorkersMade.fetch_add(1);
      } catch (const std::system_error&) {
        // With at least one worker alive the task can stay queued until that worker is free. With
        // none it would wait forever, so it is taken back; it is still the last one, as the lock
        // was held throughout.
        if (made_ == 0) {
          tasks_.pop_back();
          return false;
        }
      }
    }
    wake_.notify_one();
    return true;
  }

  // Shared by all RequestWorkers objects, so a forked child that makes its own workers counts on
  // from its parent's number.
  static inline std::atomic<std::size_t> WorkersMade{0};

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !tasks_.empty(); });
      // Lowered under the same lock as the task is taken, so that Submit sees both numbers change
      // together.
      --idle_;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is released for the work itself, so other threads can queue tasks and other
      // workers can take them.
      lock.unlock();
      task.work();
      lock.lock();
      // Must come before end. A caller woken by end that submits at once then finds one free
      // worker for one task; raised afterwards, it could find 0 < 1 and make a needless thread.
      ++idle_;
      lock.unlock();
      // Runs unlocked, as it takes another lock and wakes a caller who may call Submit straight
      // away.
      task.end();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::size_t idle_ = 0;  // workers made and not running a task
  // Never lowered, since workers do not end.
  std::size_t made_ = 0;
};

RequestWorkers& Workers() {
  static std::mutex guard;
  static pid_t owner = 0;
  static RequestWorkers* workers = nullptr;
  const std::lock_guard<std::mutex> lock(guard);
  // The process id tells a forked child from the process that made the workers. The object is
  // never deleted, because its detached threads go on using it until the process ends.
  if (workers == nullptr || owner != ::getpid()) {
    // (A forked child's copy of its parent's workers has no threads; it is left as it is.)
    workers = new RequestWorkers;
    owner = ::getpid();
  }
  return *workers;
}

}  // namespace

// --- Check values ----------------------------------------------------------------

std::string ComputeRequestCheck(std::string_view text) {
  const auto secrets = core::BuiltinSecretsInForce();
  return Sha1OfSecrets(secrets->requestCheckPrefix, text, secrets->digestSuffix);
}

// Built like ComputeRequestCheck, with the same suffix but the password salt in front.
std::string DigestPassword(std::string_view password) {
  const auto secrets = core::BuiltinSecretsInForce();
  return Sha1OfSecrets(secrets->passwordSalt, password, secrets->digestSuffix);
}

std::string ComputeLastLoginCheck(std::string_view text) {
  const auto secrets = core::BuiltinSecretsInForce();
  return Sha1OfSecrets(secrets->lastLoginPrefix, text, secrets->digestSuffix);
}

// --- Bodies ----------------------------------------------------------------------

std::string NumberText(std::int64_t value) { return std::to_string(value); }

// Later steps overwrite earlier ones: a "username", "password" or "check" in leading is replaced
// by the values set here, while a key in members wins over everything before it.
RequestMembers CredentialBody(std::string_view username, std::string_view password, const RequestMembers& members,
                              const RequestMembers& leading, bool digest) {
  RequestMembers body = RequestMembers::object();
  for (const auto& [key, value] : leading.items()) body[key] = value;
  // The check is computed from the lower-case name that is sent, so "Anna" and "anna" give the
  // same body.
  const std::string user = core::ToLowerText(username);
  body["username"] = user;
  body["password"] = digest ? DigestPassword(password) : std::string(password);
  body["check"] = ComputeRequestCheck(user);
  for (const auto& [key, value] : members.items()) body[key] = value;
  return body;
}

std::string RequestBodyText(const RequestMembers& body) {
  // Written on one line without indentation. Bytes that are not valid UTF-8 become the replacement
  // character; the library's default handling would throw instead.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- Threads and waiting ----------------------------------------------------------

void RunServerRequestThread(ServerRequestBlock& block) { RunRequestThread(block, kGeneralChannel); }

void RunSaveParagraphThread(ServerRequestBlock& block) { RunRequestThread(block, kParagraphChannel); }

namespace {

// Returns false only when no worker could take the request. A refusal for being offline returns
// true, with the reason in the block's Error, and meanwhile is then not called.
bool StartAndWait(ServerRequestBlock& block, int channel, const std::function<void(int)>& progress,
                  const std::function<void()>& meanwhile) {
  if (RefuseWhileOffline(block)) return true;
  // Taken on the calling thread before the start, because from then on the worker is using the
  // block.
  TakeSettingsForRequest(block);
  // A run its user ended aborts each request it still makes.
  RequestAbortFlag.store(core::RunExitClicked.load());
  EnableWaitCancel();
  if (!StartRequest(block, channel)) return false;
  // Runs on the calling thread while the request is under way. The wait begins only when it
  // returns, so progress shows nothing until then.
  if (meanwhile) meanwhile();
  WaitForRequest(block, progress);
  return true;
}

}  // namespace

bool RunRequestAndWait(ServerRequestBlock& block, int channel, int statusBar, const std::function<void()>& meanwhile) {
  return StartAndWait(
      block, channel,
      [statusBar](int value) {
        // A status bar of 0 means there is none; the wait itself goes on the same.
        if (statusBar != 0) SetStatusBarProgress(statusBar, value);
      },
      meanwhile);
}

bool StartRequest(ServerRequestBlock& block, int channel) {
  // Reset before the task is queued: a quick worker could set Done first, and clearing it
  // afterwards would leave the caller waiting forever. When this function returns false Done stays
  // 0, so the block must not be waited for.
  block.Done.store(0);
  ServerRequestBlock* const target = &block;
  // Any channel other than the paragraph one is treated as the general one.
  const int used = channel == kParagraphChannel ? kParagraphChannel : kGeneralChannel;
  return Workers().Submit({[target, used] { PerformRequest(*target, used); }, [target] { MarkRequestDone(*target); }});
}

// Blocks without a time limit and without handling window events; WaitForRequest is the one that
// keeps the window alive.
void AwaitRequest(const ServerRequestBlock& block) {
  std::unique_lock<std::mutex> lock(RequestDoneLock);
  RequestDoneSignal.wait(lock, [&block] { return block.Done.load() != 0; });
}

std::size_t RequestWorkersMade() { return RequestWorkers::WorkersMade.load(); }

void TakeSettingsForRequest(ServerRequestBlock& block) {
  block.Settings = TransportSettingsInForce();
  // The exchange succeeds only while ServerChoice still holds this value, so the connection
  // settings supply the first choice and a choice already there is kept. It has to be a variable
  // because a failed exchange writes the current value into it.
  std::int32_t notRead = kServerChoiceNotRead;
  ServerChoice.compare_exchange_strong(notRead, core::Connection.ServerChoice);
}

bool RunRequestAndWait(ServerRequestBlock& block, int channel, const std::function<void(int)>& progress) {
  return StartAndWait(block, channel, progress, {});
}

void WaitForRequest(ServerRequestBlock& block, const std::function<void(int)>& progress) {
  // The deferred step is shown only after the first 250 ms have passed without an answer.
  if (!AwaitRequestDone(block, kFirstWaitMs)) ShowDeferredWaitStep();
  int counter = 0;
  // Runs at least once, so even a request answered in the first wait reports progress 0 and lets
  // waiting events through.
  do {
    // Goes from 0 to 99 and starts over, a sign of life and not a measure of work done; at 31 ms a
    // step, one sweep takes about three seconds.
    if (progress) progress(counter % 100);
    ++counter;
    // A step after the answer came only takes what is waiting: a request
    // answered in the first wait costs no further 31 ms (or more, as only
    // waits without an event count).
    if (block.Done.load() != 0) {
      TakeRequestEvents();
    } else {
      PumpRequestEvents(kWaitStepMs);
    }
  } while (block.Done.load() == 0);
  // The worker's last step (the signal) is over once the lock is had.
  AwaitRequest(block);
}

// Starts a request without waiting for it; the caller must later wait for the block before reading
// or dropping it. Unlike StartAndWait, it returns false when offline and leaves the block
// untouched, and it does not set the abort flag.
bool StartRequestAhead(ServerRequestBlock& block) {
  if (WorkingOffline()) return false;
  TakeSettingsForRequest(block);
  return StartRequest(block, kGeneralChannel);
}

void PumpRequestEvents(int milliseconds) { WaitWhileProcessingEvents(milliseconds); }

void TakeRequestEvents() { TakeWaitingEvents(); }

WaitStepWhenSlow::WaitStepWhenSlow(std::string text, bool tall) {
  // Only the outermost object with a text owns the step. One made inside it changes nothing, and
  // its end leaves the outer step in place.
  if (!DeferredWaitStep.empty() || text.empty()) return;
  own_ = true;
  DeferredWaitStep = std::move(text);
  DeferredWaitStepTall = tall;
  DeferredWaitStepShown = false;
}

WaitStepWhenSlow::~WaitStepWhenSlow() {
  if (!own_) return;
  DeferredWaitStep.clear();
  // Called only when a slow request really put the step up; quick requests leave the progress
  // display untouched.
  if (DeferredWaitStepShown) ShowProgressStep("", 0);
  DeferredWaitStepShown = false;
}

// --- Replies -----------------------------------------------------------------------

namespace {

template <class Reply, class Parse>
Reply ReadReply(const ServerRequestBlock& block, Parse parse) {
  Reply result;
  // The error is tested first, so whatever Reply holds after a failed transfer is not parsed.
  if (!block.Error.empty()) {
    result.state = ReplyState::kTransportError;
    result.failure = block.Error;
    return result;
  }
  // A lone "*" counts as no answer, the same as an empty text.
  if (block.Reply.empty() || block.Reply == "*") {
    result.state = ReplyState::kNoReply;
    result.failure = std::string(kNoReplyText);
    return result;
  }
  result.document = parse(block.Reply);
  if (result.document.is_discarded()) {
    result.state = ReplyState::kNotJson;
    result.failure = std::string(kCannotOpenJsonText) + core::JsonErrorText(block.Reply);
    // Replaces the parser's discarded value with a plain null, so callers get a usable JSON value
    // whatever the state.
    result.document = nullptr;
    return result;
  }
  if (!result.document.is_object()) {
    result.state = ReplyState::kNotObject;
    result.failure = std::string(kNotAnObjectText);
    return result;
  }
  result.state = ReplyState::kObject;
  return result;
}

template <class Json>
bool StatusOk(const Json& object, std::string* refusal) {
  bool ok = false;
  if (refusal != nullptr) refusal->clear();
  // Goes through all members without stopping, as "status" and "Status" may both occur. One "ok"
  // in any case is enough, and the last other value is the refusal. The refusal can thus be filled
  // although the result is true, so test the result first.
  for (auto member = object.begin(); member != object.end(); ++member) {
    if (core::ToLowerText(member.key()) != "status") continue;
    const std::string text = core::JsonMemberValueText(member);
    if (core::ToLowerText(text) == "ok") {
      ok = true;
    } else if (refusal != nullptr) {
      *refusal = text;
    }
  }
  return ok;
}

}  // namespace

ServerReply ReadServerReply(const ServerRequestBlock& block) {
  return ReadReply<ServerReply>(block, [](std::string_view text) { return core::ParseJsonText(text); });
}

// Keeps the members in the order of the reply's text, which the plain reader does not.
OrderedServerReply ReadOrderedServerReply(const ServerRequestBlock& block) {
  return ReadReply<OrderedServerReply>(block, [](std::string_view text) { return core::ParseOrderedJsonText(text); });
}

// The key must be given in lower case, as only the member names are converted. Of names that
// differ only in case the last one met wins. The pointer leads into the given object and is valid
// only as long as that object is unchanged.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view lowerKey) {
  if (!object.is_object()) return nullptr;
  const nlohmann::json* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (core::ToLowerText(key) == lowerKey) found = &value;
  }
  return found;
}

std::int32_t ReplyNumber(const nlohmann::json& value) { return core::ReadWholeNumber(core::JsonValueText(value)); }

bool ReplyStatusOk(const nlohmann::json& object, std::string* refusal) { return StatusOk(object, refusal); }

bool ReplyStatusOk(const nlohmann::ordered_json& object, std::string* refusal) { return StatusOk(object, refusal); }

// Returns 1 for an "ok" status, else 0 with the reason in LastServerError. An object without a
// status also gives 0, and the reason is then empty.
std::int32_t SendServerRequest(std::string_view username, std::string_view password, std::string_view command,
                               const RequestMembers& members, int statusBar, std::int32_t digest) {
  LastServerError.clear();
  ServerRequestBlock block;
  block.Command = core::ToLowerText(command);
  block.Body = RequestBodyText(CredentialBody(username, password, members, RequestMembers::object(), digest != 0));
  // False here means that no thread could be had. Being offline comes through as a transport error
  // in the reply below.
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    LastServerError = std::string(kThreadFailedText);
    return 0;
  }
  const ServerReply reply = ReadServerReply(block);
  if (reply.state != ReplyState::kObject) {
    LastServerError = reply.failure;
    return 0;
  }
  std::string refusal;
  if (ReplyStatusOk(reply.document, &refusal)) return 1;
  LastServerError = refusal;
  return 0;
}

// --- HTTP status sentences --------------------------------------------------------

std::string_view HttpStatusSentence(int code) {
  for (const HttpStatusRow& row : kHttpStatusTextTable) {
    if (row.code == code) return row.sentence;
  }
  return {};
}

std::string HttpStatusMessageBody(std::string_view failure) {
  // Blanks are dropped before the digits are read, so " 404 Not Found" becomes "404NotFound" and
  // gives the code 404.
  std::string compact;
  for (char c : failure) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  }
  int code = 0;
  // Stops after nine digits, as 999999999 still fits an int and a tenth digit might not.
  for (size_t i = 0; i < compact.size() && i < 9 && compact[i] >= '0' && compact[i] <= '9'; ++i) {
    code = code * 10 + (compact[i] - '0');
  }
  const std::string_view sentence = HttpStatusSentence(code);
  // A text without leading digits leaves the code 0, which has no row, so the failure is returned
  // as it came, blanks included.
  return sentence.empty() ? std::string(failure) : std::string(sentence);
}

void ShowHttpStatusMessage(std::string_view failure) {
  ShowWarningMessage("Network system message:" + std::string(1, kMessageTitleSeparator) +
                     HttpStatusMessageBody(failure));
}

}  // namespace server
