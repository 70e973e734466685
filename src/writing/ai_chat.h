#pragma once
// Requests to the outside chat-completions service and the reading of its
// replies. Each request is one POST of a JSON body (built with a JSON
// writer, so no report text can change its structure) to the service's
// chat-completions address; the transport adds the school's key only for
// that host over verified HTTPS. Every request is charged by the service, so
// none is sent twice.

#include <cstdint>
#include <string>
#include <string_view>

namespace writing {

// The request body: model, the prompt as the system message, an empty user
// message, and the fixed sampling settings. Line ends of the prompt are sent
// as LF.
std::string BuildAiChatBody(std::string_view prompt);

// What a request gave: the reply text (empty when nothing usable came back)
// and, when it is empty, why (the transport's failure or "no reply"). The
// failure text never holds the key or the organisation.
struct AiChatResult {
  std::string reply;
  std::string failure;
};
inline constexpr std::string_view kAiNoReplyText = "The AI service sent no reply.";
inline constexpr std::string_view kAiNoKeyText = "You need to enter an AI Secret API Key in order to use AI.";

// Sends the prompt with the school's key and waits. progress: 0 none, 1 the
// main window's status bar, any other value a progress bar gadget. Without
// a key, or with an empty prompt, nothing is sent.
AiChatResult SendAiChatRequest(std::string_view prompt, std::int32_t progress);

// The token counts of one run, added up over its replies.
struct AiTokenCounts {
  std::int32_t prompt = 0;
  std::int32_t completion = 0;
  std::int32_t total = 0;
};

// A reply as read: the new text (hasText; CR LF line ends, exactly one at
// the end, none at the start), a failure text (empty when none) and whether
// the token counts were read (then added to the counts given, each sum
// stopping at the largest int32). A count is a number from 0 to the largest
// int32 (a fraction dropped); any other value leaves the cost unknown, as a
// missing one does.
struct AiReplyReading {
  bool hasText = false;
  std::string text;
  std::string failure;
  bool costRead = false;
  AiTokenCounts cost;  // this reply's counts when costRead
};
AiReplyReading ReadAiReply(std::string_view reply, AiTokenCounts& counts);

// "Action completed ok.  Cost in AI tokens: original text (p) + completion (c) = t"
std::string AiCostText(const AiTokenCounts& cost);

// The content's line ends made CR, CRs at both ends removed, one CR added,
// and every CR written CR LF.
std::string NormaliseAiContent(std::string_view content);

// Adds the tokens to the teacher's AI usage on the report server
// ("updatetokens" with the bare number 'increment'); 1 or 0.
std::int32_t ReportAiTokenUsage(std::string_view username, std::string_view password, std::int32_t tokens,
                                std::int32_t statusBar);

}  // namespace writing
