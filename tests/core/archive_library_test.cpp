// libarchive is loaded when the support backup is written; a library or
// function that cannot be found gives a sentence, not a crash.

#include "core/archive_library.h"

#include <gtest/gtest.h>

#include <string>

#include "support/library_loader_cases.h"

namespace {

TEST(ArchiveLibrary, LoadsOrSaysWhatIsMissing) {
  reportserver::ExpectLoadsOrSaysWhatIsMissing<core::ArchiveApi>(
      core::LoadArchiveLibrary, "libarchive.so.13", "archive_write_new",
      [](const core::ArchiveApi& api) { return api.archive_entry_free != nullptr; });
  std::string why;
  EXPECT_NE(core::Archive(&why), nullptr) << why;
}

}  // namespace
