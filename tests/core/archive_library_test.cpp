// libarchive is loaded when the support backup is written; a library or
// function that cannot be found gives a sentence, not a crash.

#include "core/archive_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ArchiveLibrary, LoadsOrSaysWhatIsMissing) {
  struct Case {
    const char* soname;
    bool loads;
    const char* error;
  };
  const Case cases[] = {
      {"libarchive.so.13", true, ""},
      {"libveltrano-absent.so.7", false, "The library libveltrano-absent.so.7 cannot be loaded: "},
      {"libz.so.1", false, "The library libz.so.1 has no function archive_write_new."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    core::ArchiveApi api;
    std::string error;
    EXPECT_EQ(core::LoadArchiveLibrary(c.soname, api, error), c.loads);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    if (c.loads) {
      EXPECT_NE(api.archive_entry_free, nullptr);
    }
  }
  std::string why;
  EXPECT_NE(core::Archive(&why), nullptr) << why;
}

}  // namespace
