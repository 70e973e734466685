// libFuzzer target for the reader of the AI service's replies: any bytes as
// a chat-completions reply must be read without a crash or a hang, a text
// taken from it always ends with exactly one line break, and its token
// counts, added up over many replies, stay counts (never below 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "writing/ai_chat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  writing::AiTokenCounts counts;
  const writing::AiReplyReading reading = writing::ReadAiReply(reply, counts);
  if (reading.hasText) {
    const std::string& text = reading.text;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0) std::abort();
  }
  if (!reading.costRead && (counts.prompt | counts.completion | counts.total) != 0) std::abort();
  if (reading.costRead && (reading.cost.prompt < 0 || reading.cost.completion < 0 || reading.cost.total < 0)) std::abort();
  // A run adds the counts of many replies (group writing: one per student).
  for (int i = 0; i < 3 && reading.costRead; ++i) (void)writing::ReadAiReply(reply, counts);
  if (counts.prompt < 0 || counts.completion < 0 || counts.total < 0) std::abort();
  return 0;
}
