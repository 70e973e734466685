#include "writing/ai_chat.h"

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
constexpr int kMaxTokens = 500;
// The single-precision 0.7 the service has always been sent.
constexpr double kTemperature = 0.6999999881;

std::string LineEndsAsLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The position of a parse failure, for "JSON Error at line,position: message".
struct ErrorFinder : nlohmann::json_sax<nlohmann::json> {
  std::size_t byte = 0;
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    byte = position;
    message = e.what();
    // The reader's own words, after its "[json.exception...] parse error at ...: " prefix.
    if (const auto at = message.find(": "); at != std::string::npos) message = message.substr(at + 2);
    return false;
  }
};

std::string ParseFailureText(std::string_view reply) {
  ErrorFinder finder;
  const bool parsed = nlohmann::json::sax_parse(reply.begin(), reply.end(), &finder,
                                                nlohmann::json::input_format_t::json, false);
  if (parsed) return "JSON Error at 1,0: the reply nests too deeply or is too long.";
  std::size_t line = 1;
  std::size_t column = 0;
  const std::size_t end = std::min(finder.byte == 0 ? 0 : finder.byte - 1, reply.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (reply[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "JSON Error at " + std::to_string(line) + "," + std::to_string(column) + ": " + finder.message;
}

bool IsWholeCount(const nlohmann::json& value) { return value.is_number(); }

std::int32_t CountOf(const nlohmann::json& value) {
  if (value.is_number_integer()) return static_cast<std::int32_t>(value.get<std::int64_t>());
  if (value.is_number_unsigned()) return static_cast<std::int32_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT32_MAX));
  return static_cast<std::int32_t>(value.get<double>());
}

}  // namespace

std::string BuildAiChatBody(std::string_view prompt) {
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
  return "Action completed ok.  Cost in AI tokens: original text (" + std::to_string(cost.prompt) +
         ") + completion (" + std::to_string(cost.completion) + ") = " + std::to_string(cost.total);
}

AiReplyReading ReadAiReply(std::string_view reply, AiTokenCounts& counts) {
  AiReplyReading r;
  const nlohmann::json root = core::ParseJsonText(reply);
  if (root.is_discarded()) {
    r.failure = ParseFailureText(reply);
    return r;
  }
  if (!root.is_object()) return r;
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
  const auto p = usage->find("prompt_tokens");
  const auto c = usage->find("completion_tokens");
  const auto t = usage->find("total_tokens");
  if (p == usage->end() || c == usage->end() || t == usage->end() || !IsWholeCount(*p) || !IsWholeCount(*c) ||
      !IsWholeCount(*t)) {
    r.failure = "Action completed ok.  Cost unknown due to JSON usage not normal.";
    return r;
  }
  r.costRead = true;
  r.cost = {CountOf(*p), CountOf(*c), CountOf(*t)};
  counts.prompt += r.cost.prompt;
  counts.completion += r.cost.completion;
  counts.total += r.cost.total;
  return r;
}

std::int32_t ReportAiTokenUsage(std::string_view username, std::string_view password, std::int32_t tokens,
                                std::int32_t statusBar) {
  server::RequestMembers members = server::RequestMembers::object();
  members["increment"] = tokens;
  return server::SendServerRequest(username, password, "updatetokens", members, statusBar);
}

}  // namespace writing
