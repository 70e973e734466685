// The committed corpus of the report-text fuzz target, replayed: every input
// must pass the target's checks (a failed check ends the program).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/personal_settings.h"
#include "core/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace writing {
namespace {

TEST(ReportTextFuzz, CorpusReplays) {
  const std::filesystem::path corpus = std::filesystem::path(VELTRANO_SOURCE_DIR) / "fuzz" / "report_text_seeds";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every prefix too: the option bytes alone, and texts cut anywhere.
    for (std::size_t n = 0; n <= bytes.size(); n += 1 + n / 8) {
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), n);
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++inputs;
  }
  EXPECT_GE(inputs, 5);
  core::SchoolDetails = core::SchoolDetailsRecord{};
  core::Settings.ShowCommands = 0;
}

}  // namespace
}  // namespace writing
