// libFuzzer target for the readers of the saving step: any bytes as an undo
// or redo journal, and as a reply of 'saveparagraph'. Neither reader may
// crash; a journal gives at most its limit of snapshots, and one written
// from what was read must read back the same, with nothing damaged.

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
  if (list.entries.size() > writing::JournalSnapshotLimit) __builtin_trap();
  std::size_t damaged = 0;
  const std::deque<writing::TextSnapshot> again = writing::ReadJournalText(writing::JournalText(list), &damaged);
  if (again.size() != list.entries.size() || damaged != 0) __builtin_trap();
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
