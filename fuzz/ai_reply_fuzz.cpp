// libFuzzer target for the reader of the AI service's replies: any bytes as
// a chat-completions reply must be read without a crash or a hang, and a
// text taken from it always ends with exactly one line break.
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
  return 0;
}
