// libFuzzer target for the school details reader: any bytes as a
// 'getdetails' reply through the JSON parse every reader uses, then the
// reader in both of its modes (the server's reply, the details of a GDPR
// data file) and the colours of the school's fonts.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/json_values.h"
#include "core/school_details.h"
#include "core/server_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = [] {
    core::SetAccountKey("FUZZSCHOOL");
    return true;
  }();
  (void)initialised;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json document = core::ParseJsonText(text);
  if (document.is_discarded()) return 0;

  // The copy is written only with a path: a path nobody can create keeps the
  // run free of files, and the write's failure is part of the road.
  (void)core::ReadSchoolDetails(document, "/nonexistent/veltrano-fuzz/getdetails.json");
  (void)core::ReadSchoolDetails(document, std::filesystem::path());
  core::ConvertColourSettings();
  return 0;
}
