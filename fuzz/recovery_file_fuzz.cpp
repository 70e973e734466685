// libFuzzer target for the recovery file that support sends: any bytes are
// read without a crash, and every record taken has two ids above 0 and a
// text without a comma or a line end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/recovery_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const core::RecoveryTextRecord& record : core::ReadRecoveryText(bytes)) {
    if (record.student_id <= 0 || record.subject_id <= 0 || record.text.empty()) __builtin_trap();
    if (record.text.find_first_of(",\r\n") != std::string::npos) __builtin_trap();
  }
  return 0;
}
