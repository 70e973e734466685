/*
 * Builds and sends one chat request, waits for the answer, and turns a reply into text, a failure
 * message and token counts. SendAiChatRequest hands back the raw reply body and ReadAiReply parses
 * such a body, so transport failures and malformed replies surface at separate stages. Failures
 * travel as text in the result structs. Token counts gather in an AiTokenCounts that the caller
 * owns and passes to each reading. AiCostText puts such counts into words, and ReportAiTokenUsage
 * sends a number of tokens to the report server.
 */
#include "writing/ai_chat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/json_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "server/request.h"

namespace writing {

namespace {

// The main window's status bar and its progress field.
constexpr int kMainStatusBar = 0;
constexpr int kMainStatusProgressField = 2;

constexpr std::string_view kModel = "gpt-4";
// Upper bound on the tokens of one completion; the prompt's own tokens do not count towards it.
constexpr int kMaxTokens = 500;
// The single-precision 0.7 the service has always been sent.
constexpr double kTemperature = 0.6999999881;

std::string LineEndsAsLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // The LF of a CR LF pair is skipped, so the pair gives one line end: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "JSON Error at line,position: message" for a reply the JSON reader refuses.
std::string ParseFailureText(std::string_view reply) {
  const std::optional<core::JsonFailure> failure = core::FindJsonFailure(reply);
  if (!failure) return "JSON Error at 1,0: the reply could not be read.";
  std::size_t line = 1;
  std::size_t column = 0;
  // The offset is capped at the reply's length so that the scan stays inside the text. Lines count
  // from 1 and columns count the bytes since the last LF: offset 4 in "{\n  x" gives 2,2.
  const std::size_t end = std::min(failure->offset, reply.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (reply[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "JSON Error at " + std::to_string(line) + "," + std::to_string(column) + ": " + failure->message;
}

// A token count as the service reports it: a number from 0 to the largest
// int32, a fraction dropped. Anything else (negative, larger, not finite)
// is no count the service could have meant.
std::optional<std::int32_t> TokenCount(const nlohmann::json& value) {
  constexpr double kMost = std::numeric_limits<std::int32_t>::max();
  // Unsigned has to be tested first: is_number_integer is also true for unsigned values, and one
  // above the int64 range would not survive being read as int64.
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(kMost)) return std::nullopt;
    return static_cast<std::int32_t>(n);
  }
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    if (n < 0 || n > static_cast<std::int64_t>(kMost)) return std::nullopt;
    return static_cast<std::int32_t>(n);
  }
  if (value.is_number_float()) {
    const double n = value.get<double>();
    // The range is tested before the cast, because casting a double that int32 cannot hold is
    // undefined. 12.9 gives 12, while -0.5 is refused, not rounded to 0.
    if (!std::isfinite(n) || n < 0 || n > kMost) return std::nullopt;
    return static_cast<std::int32_t>(n);
  }
  return std::nullopt;
}

// Adds to a running count, which stops at the largest int32.
void AddCount(std::int32_t& sum, std::int32_t add) {
  // Added in 64 bits, since the int32 sum could overflow before it is capped: 2147483600 + 100
  // gives 2147483647.
  const std::int64_t total = static_cast<std::int64_t>(sum) + add;
  sum = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string BuildAiChatBody(std::string_view prompt) {
  // The ordered variant keeps the members in the order they are added here; the plain json type
  // would sort them by key.
  nlohmann::ordered_json body;
  body["model"] = kModel;
  body["messages"] = nlohmann::ordered_json::array(
      {nlohmann::ordered_json{{"role", "system"}, {"content", LineEndsAsLf(prompt)}},
       nlohmann::ordered_json{{"role", "user"}, {"content", ""}}});
  body["max_tokens"] = kMaxTokens;
  body["temperature"] = kTemperature;
  body["top_p"] = 1;
  body["frequency_penalty"] = 0;
  body["presence_penalty"] = 0;
  return server::RequestBodyText(body);
}

AiChatResult SendAiChatRequest(std::string_view prompt, std::int32_t progress) {
  AiChatResult result;
  // The key only decides here whether to send at all; it is not put into the request block. A key
  // of nothing but blanks counts as none.
  const std::string key(core::TrimBlanks(core::DecodeServerValue(core::SchoolDetails.openaikey)));
  if (key.empty()) {
    result.failure = kAiNoKeyText;
    return result;
  }
  if (prompt.empty()) {
    result.failure = kAiNoReplyText;
    return result;
  }
  server::ServerRequestBlock block;
  block.Body = BuildAiChatBody(prompt);
  block.Command = server::AiChatUrl(server::TransportSettingsInForce());
  // Called with new progress values during the wait. The target is looked up on each call, so a
  // status bar or gadget that has gone is skipped.
  const auto move = [progress](int value) {
    if (progress == 1) {
      if (plat::IsStatusBar(kMainStatusBar)) plat::SetStatusBarProgress(kMainStatusBar, kMainStatusProgressField, value);
    } else if (progress != 0 && plat::IsGadget(progress)) {
      plat::SetGadgetState(progress, value);
    }
  };
  if (!server::RunRequestAndWait(block, server::kGeneralChannel, move)) {
    result.failure = server::kThreadFailedText;
    return result;
  }
  move(0);
  // An error outranks whatever reply the block may also hold. A reply of just "*" counts as no
  // reply.
  if (!block.Error.empty()) {
    // The transport's texts name the address at most, never the key.
    result.failure = "The AI service could not be reached: " + block.Error;
  } else if (block.Reply.empty() || block.Reply == "*") {
    result.failure = kAiNoReplyText;
  } else {
    result.reply = block.Reply;
  }
  return result;
}

std::string NormaliseAiContent(std::string_view content) {
  std::string text = LineEndsAsLf(content);
  // Content that is empty or has nothing but line ends comes out as a single CR LF. Otherwise
  // "\n\nWell done.\n\n" becomes "Well done.\r\n"; line ends inside the text stay.
  const auto first = text.find_first_not_of('\n');
  if (first == std::string::npos) {
    text.clear();
  } else {
    text = text.substr(first, text.find_last_not_of('\n') - first + 1);
  }
  text += '\n';
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

std::string AiCostText(const AiTokenCounts& cost) {
  // The total is printed as given, not worked out from the other two counts.
  return "Action completed ok.  Cost in AI tokens: original text (" + std::to_string(cost.prompt) +
         ") + completion (" + std::to_string(cost.completion) + ") = " + std::to_string(cost.total);
}

// Goes down the reply one level at a time and returns at the first part that is missing or of the
// wrong type. The text is stored before the usage is looked at, so a reading can have both hasText
// and a failure that concerns only the cost.
AiReplyReading ReadAiReply(std::string_view reply, AiTokenCounts& counts) {
  AiReplyReading r;
  const nlohmann::json root = core::ParseJsonText(reply);
  if (root.is_discarded()) {
    r.failure = ParseFailureText(reply);
    return r;
  }
  // Valid JSON that is not an object gives neither text nor failure, so callers must look at
  // hasText too.
  if (!root.is_object()) return r;
  // The presence of the key alone makes the reply a failure, whatever its value.
  if (const auto error = root.find("error"); error != root.end()) {
    if (!error->is_object()) {
      r.failure = "JSON error structure not normal.";
    } else if (const auto message = error->find("message"); message != error->end() && message->is_string()) {
      r.failure = message->get<std::string>();
    } else {
      r.failure = "JSON error message not present or is not a string!";
    }
    return r;
  }
  const auto choices = root.find("choices");
  if (choices == root.end() || !choices->is_array()) {
    r.failure = "JSON choices not present or not normal.";
    return r;
  }
  if (choices->empty()) {
    r.failure = "JSON no choices present.";
    return r;
  }
  // Only the first choice is read; further ones are ignored.
  const nlohmann::json& choice = (*choices)[0];
  if (!choice.is_object()) {
    r.failure = "JSON choice not present or not normal.";
    return r;
  }
  const auto message = choice.find("message");
  if (message == choice.end() || !message->is_object()) {
    r.failure = "JSON message not present or not normal.";
    return r;
  }
  const auto content = message->find("content");
  if (content == message->end() || !content->is_string()) {
    r.failure = "JSON content not present or not normal.";
    return r;
  }
  r.hasText = true;
  r.text = NormaliseAiContent(content->get<std::string>());

  const auto usage = root.find("usage");
  if (usage == root.end() || !usage->is_object()) {
    r.failure = "JSON usage not present or not normal.";
    return r;
  }
  const auto count = [&usage](std::string_view name) -> std::optional<std::int32_t> {
    const auto found = usage->find(name);
    if (found == usage->end()) return std::nullopt;
    return TokenCount(*found);
  };
  const std::optional<std::int32_t> p = count("prompt_tokens");
  const std::optional<std::int32_t> c = count("completion_tokens");
  const std::optional<std::int32_t> t = count("total_tokens");
  // All three counts must be readable before any is added, so the running sums never take in part
  // of a reply.
  if (!p || !c || !t) {
    r.failure = "Action completed ok.  Cost unknown due to JSON usage not normal.";
    return r;
  }
  r.costRead = true;
  r.cost = {*p, *c, *t};
  AddCount(counts.prompt, r.cost.prompt);
  AddCount(counts.completion, r.cost.completion);
  AddCount(counts.total, r.cost.total);
  return r;
}

std::int32_t ReportAiTokenUsage(std::string_view username, std::string_view password, std::int32_t tokens,
                                std::int32_t statusBar) {
  // The count goes in as a JSON integer, not through RequestFields, whose numbers are sent as
  // decimal text.
  server::RequestMembers members = server::RequestMembers::object();
  members["increment"] = tokens;
  return server::SendServerRequest(username, password, "updatetokens", members, statusBar);
}

}  // namespace writing
