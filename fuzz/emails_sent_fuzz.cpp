// libFuzzer target for the reader of the record of e-mailed reports
// ("emailed.txt", "emailed.bak"): any bytes. The reader must take them
// without a crash, and a record written from what it read must read back
// whole with the same reports; no cut of it reads as whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/emails_sent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const core::EmailsSentFile read = core::ReadEmailsSentFile(bytes);
  for (const auto& [key, state] : read.sends) {
    if (key.first < 0 || key.second < 1) __builtin_trap();
  }
  const std::string written = core::EmailsSentFileText(read.sends);
  const core::EmailsSentFile again = core::ReadEmailsSentFile(written);
  if (!again.whole || again.passedOver != 0 || again.sends != read.sends) __builtin_trap();
  if (core::ReadEmailsSentFile(written.substr(0, size % written.size())).whole) __builtin_trap();
  return 0;
}
