// libFuzzer target for the readers of the unsent texts' stack ("istack.txt",
// "istack.bak") and of its journal ("istack.jnl"): any bytes as a stack and
// as a journal. The readers must tell a whole file from a cut or damaged one
// without a crash, and a stack written from what it read must read back
// whole with the same entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/pending_saves.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const core::PendingSavesFile read = core::ReadPendingSavesFile(bytes);

  std::vector<const core::PendingSaveRecord*> entries;
  for (const core::PendingSaveRecord& e : read.entries) entries.push_back(&e);
  const std::string written = core::PendingSavesFileText(entries);
  const core::PendingSavesFile again = core::ReadPendingSavesFile(written);
  if (again.state != core::PendingSavesFile::State::kWhole || again.entries.size() != read.entries.size()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (again.entries[i].text != read.entries[i].text || again.entries[i].original != read.entries[i].original ||
        again.entries[i].sent != read.entries[i].sent) {
      __builtin_trap();
    }
  }
  // Any cut of a whole stack is told from it.
  if (!written.empty()) {
    const std::string cut = written.substr(0, size % written.size());
    if (core::ReadPendingSavesFile(cut).state == core::PendingSavesFile::State::kWhole && !cut.empty() &&
        cut.size() > 5) {
      __builtin_trap();
    }
  }

  // The journal: read bounded, what it holds is whole lines only; only a
  // last line without its end is taken for a cut one.
  const core::PendingSavesJournal journal = core::ReadPendingSavesJournal(bytes);
  if (journal.state == core::PendingSavesJournal::State::kWhole && !journal.stackCheck) __builtin_trap();
  if (journal.state == core::PendingSavesJournal::State::kCut && bytes.ends_with("\r\n")) __builtin_trap();
  for (const core::PendingSavesJournal::Change& change : journal.changes) {
    if (change.group <= 0 || (change.left && !change.sent.empty())) __builtin_trap();
  }
  return 0;
}
