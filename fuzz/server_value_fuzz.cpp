// libFuzzer target for the value decoder: any bytes as an encoded server
// value (URL-safe Base64, or "~" and AES-256-CBC under the account key or
// the import key), decoded every way the readers decode; what decodes must
// encode and decode back to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/server_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = [] {
    core::SetAccountKey("FUZZSCHOOL");
    core::SetServerEncryption(true);
    return true;
  }();
  (void)initialised;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto decoded = core::TryDecodeServerValue(text)) {
    if (core::TryDecodeServerValue(core::EncodeServerValue(*decoded)) != decoded) __builtin_trap();
    if (core::TryDecodeServerValue(core::EncodeServerValue(*decoded, true)) != decoded) __builtin_trap();
  }
  (void)core::DecodeServerValue(text);
  (void)core::TryDecodeImportedValue(text);
  (void)core::DecodeServerTextWithLineMarkers(text);
  return 0;
}
