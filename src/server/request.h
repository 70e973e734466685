#pragma once
// The request protocol of the report server and the request threads.
//
// Every exchange is one request: a lower-case command word and a JSON object
// as body, performed by PerformHttpRequest on a request thread while the
// window thread waits, taking window events and moving a progress bar, until
// the thread sets the block's Done flag. Bodies are written with a JSON
// writer, so no value can change their structure. The reply is one JSON
// object whose 'status' is "ok" on success; any other status text is the
// server's refusal.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/server_globals.h"
#include "server/transport.h"

namespace server {

// The request channels: 0 serves every request but the saving of paragraphs,
// which has channel 1; one request may run on each at a time.
inline constexpr int kGeneralChannel = 0;
inline constexpr int kParagraphChannel = 1;

// Fixed failure texts.
inline constexpr std::string_view kThreadFailedText = "Cannot create Quennet request thread.";
inline constexpr std::string_view kNoReplyText =
    "No reply from Quennet, please try again later or check your Internet connection.";
inline constexpr std::string_view kCannotOpenJsonText = "Cannot open JSON data.\r\r";
inline constexpr std::string_view kNotAnObjectText = "Problem with the JSON file returned by Quennet.";
// The transport failure of a request refused while working offline.
inline constexpr std::string_view kWorkingOfflineText =
    "Nothing is sent to the server while you work in offline mode.";

// --- Check values -------------------------------------------------------------
// Lower-case hexadecimal SHA-1 of the check strings of the secrets table
// around the text: the 'check' value of a request (of the lower-case user
// name, or of the account code for 'getusernames'); the 'password' value
// (of the password as typed); the check values of the last log-in kept on
// this computer.
std::string ComputeRequestCheck(std::string_view text);
std::string DigestPassword(std::string_view password);
std::string ComputeLastLoginCheck(std::string_view text);

// --- Bodies -------------------------------------------------------------------
// A request body, or a command's own members, as a JSON object whose members
// keep the order they were added in. Text values are sent as they are;
// numbers are sent as their decimal text (NumberText), as the server expects.
using RequestMembers = nlohmann::ordered_json;
std::string NumberText(std::int64_t value);

// The credential part ('username' lower-cased, 'password' the digest of the
// password, or the password itself with digest false, 'check' of the
// lower-case user name), with `leading` members before it and `members`
// after it.
RequestMembers CredentialBody(std::string_view username, std::string_view password,
                              const RequestMembers& members = RequestMembers::object(),
                              const RequestMembers& leading = RequestMembers::object(), bool digest = true);

// The JSON text of a body; text that is not UTF-8 is sent with U+FFFD in its place.
std::string RequestBodyText(const RequestMembers& body);

// --- Request workers and waiting --------------------------------------------------
// Requests run on a small pool of request workers kept for the whole
// session (at most kMostRequestWorkers threads, made as the requests side
// by side need them), not on a thread made for each request: the
// transports keep their connections per worker, so that a request to a
// server reached a moment ago costs no new connection.
inline constexpr std::size_t kMostRequestWorkers = 8;

// The thread procedures of the two channels: empty Error, perform the
// request, store the reply, set Done.
void RunServerRequestThread(ServerRequestBlock& block);
void RunSaveParagraphThread(ServerRequestBlock& block);

// Hands the block (Done cleared) to a request worker, which runs the
// channel's thread procedure on it; returns at once. False when no worker
// can be had (no thread could be made and none exists): the block is then
// untouched. The block must stay until its Done is 1.
bool StartRequest(ServerRequestBlock& block, int channel);

// Waits, without taking window events, until the block's request is done.
void AwaitRequest(const ServerRequestBlock& block);

// The request workers made since the program started.
std::size_t RequestWorkersMade();

// Takes the connection settings into a block, the working server choice
// read first from the stored settings, as every request does before it
// starts.
void TakeSettingsForRequest(ServerRequestBlock& block);

// Starts the channel's request on a block whose Command and Body (and
// BinaryReply) are filled, and waits: up to 250 ms for the answer, then in
// steps of 31 ms of PumpRequestEvents, moving the progress bar of the given
// status bar (0: none), until Done; a request done within the first wait
// has one step that only takes the events already waiting
// (TakeRequestEvents), without waiting for more. Before the request starts,
// the abort flag is cleared, the wait window's Cancel button enabled and the
// connection settings taken into the block. False when no request worker
// could be had (the block is then untouched but for its settings). While
// working offline (WorkingOffline) nothing starts and no connection is
// tried: the block is finished at once with kWorkingOfflineText as its
// transport failure. `meanwhile`, when given, runs on the calling thread
// once the request has started, before the wait (not when nothing started).
bool RunRequestAndWait(ServerRequestBlock& block, int channel, int statusBar,
                       const std::function<void()>& meanwhile = {});
// The same with a progress of its own: called with the loop counter modulo
// 100 at each step of the wait.
bool RunRequestAndWait(ServerRequestBlock& block, int channel, const std::function<void(int)>& progress);

// The wait of RunRequestAndWait on a block whose request runs (each step
// calls progress with the loop counter modulo 100), until it is done.
void WaitForRequest(ServerRequestBlock& block, const std::function<void(int)>& progress);

// Starts a general-channel request on a filled block and returns at once,
// for a reply asked for before the window needs it: the connection
// settings are taken into the block, but neither the abort flag nor the
// wait window's Cancel is touched. False (nothing started) while working
// offline or when no request worker can be had.
bool StartRequestAhead(ServerRequestBlock& block);

// One step of every wait loop: window events for that long
// (WaitWhileProcessingEvents: only the wait windows' Cancel buttons act; the
// wait window's Cancel is core::CancelServerWait).
void PumpRequestEvents(int milliseconds);
// The same for the events already waiting, without waiting for more.
void TakeRequestEvents();

// The wait window's step `text` (ShowProgressStep(text, 1, tall)) for the
// requests run while this object lives, shown only when one of them is
// still unanswered after its first wait: a request answered sooner shows no
// wait window. The step shown is ended (ShowProgressStep("", 0)) when the
// object goes. Window thread only; one made while another lives changes
// nothing (the first one's step stays the one shown).
class WaitStepWhenSlow {
 public:
  explicit WaitStepWhenSlow(std::string text, bool tall = false);
  ~WaitStepWhenSlow();
  WaitStepWhenSlow(const WaitStepWhenSlow&) = delete;
  WaitStepWhenSlow& operator=(const WaitStepWhenSlow&) = delete;

 private:
  bool own_ = false;  // this object's step is the one waiting
};

// --- Replies ---------------------------------------------------------------------
// What became of a request, judged in this order: a transport failure (the
// block's Error), no reply (empty or "*"), a reply that is not JSON, a JSON
// value that is not an object, an object.
enum class ReplyState { kTransportError, kNoReply, kNotJson, kNotObject, kObject };
struct ServerReply {
  ReplyState state = ReplyState::kNoReply;
  nlohmann::json document;  // the object (kObject)
  std::string failure;      // the text for LastServerError (all but kObject)
};
ServerReply ReadServerReply(const ServerRequestBlock& block);
// The same with the members of each object in the reply's order, for
// readers that take them in that order.
struct OrderedServerReply {
  ReplyState state = ReplyState::kNoReply;
  nlohmann::ordered_json document;
  std::string failure;
};
OrderedServerReply ReadOrderedServerReply(const ServerRequestBlock& block);

// The value of a member found by its key in lower case; null when missing.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view lowerKey);
// A whole number from a member's value text: its leading signed digits, 0
// when there are none (core::ReadWholeNumber), so numbers sent as JSON
// numbers or as texts of digits read alike.
std::int32_t ReplyNumber(const nlohmann::json& value);

// Success as the 'status' member tells it (key and value in any letter
// case); refusal: false with the status text in `refusal` (empty when the
// object has no 'status').
bool ReplyStatusOk(const nlohmann::json& object, std::string* refusal = nullptr);
bool ReplyStatusOk(const nlohmann::ordered_json& object, std::string* refusal = nullptr);

// Sends one command with the credential part and the command's own members
// on channel 0 and waits; 1 when the reply's 'status' is "ok", else 0 with
// the reason in LastServerError. digest 0 sends the password unchanged.
std::int32_t SendServerRequest(std::string_view username, std::string_view password, std::string_view command,
                               const RequestMembers& members, int statusBar, std::int32_t digest = 1);

// --- HTTP status sentences ----------------------------------------------------
// The sentence of an HTTP status code; empty for a code not in the table.
std::string_view HttpStatusSentence(int code);
// The body ShowHttpStatusMessage shows for a failure text: the sentence of
// the leading status code (blanks and line breaks removed first), else the
// text itself.
std::string HttpStatusMessageBody(std::string_view failure);
// Shows it as the warning "Network system message:".
void ShowHttpStatusMessage(std::string_view failure);

}  // namespace server
