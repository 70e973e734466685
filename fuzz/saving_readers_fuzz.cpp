// libFuzzer target for the readers of the saving step: any bytes as an undo
// or redo journal, and as a reply of 'saveparagraph'. Neither reader may
// crash; a journal written from what was read must read back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/paragraph_saving.h"
#include "writing/text_journals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  writing::SnapshotList list;
  list.entries = writing::ReadJournalText(bytes);
  const std::deque<writing::TextSnapshot> again = writing::ReadJournalText(writing::JournalText(list));
  if (again.size() != list.entries.size()) __builtin_trap();
  for (std::size_t i = 0; i < again.size(); ++i) {
    const writing::TextSnapshot& a = again[i];
    const writing::TextSnapshot& b = list.entries[i];
    if (a.text != b.text || a.sortKey != b.sortKey || a.student != b.student || a.cursor != b.cursor) __builtin_trap();
  }

  const nlohmann::json reply = nlohmann::json::parse(bytes, nullptr, false);
  if (!reply.is_discarded()) {
    const server::SaveParagraphReply read = server::ReadSaveParagraphReply(reply);
    if (!read.hasServerText && !read.serverText.empty()) __builtin_trap();
  }
  return 0;
}
