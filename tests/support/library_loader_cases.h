#pragma once
// The cases every loader of a library opened on first use meets: the real
// library loads and fills its table; a name that is not there, and a library
// that is there but lacks the functions, each give a sentence naming what is
// missing.
#include <gtest/gtest.h>

#include <string>

namespace reportserver {

// `load(soname, api, error)` is the loader under test, `firstFunction` the
// first name in its table, `filled(api)` checks a loaded table.
template <typename Api, typename Load, typename Filled>
void ExpectLoadsOrSaysWhatIsMissing(Load load, const char* soname, const char* firstFunction, Filled filled) {
  struct Case {
    std::string soname;
    bool loads;
    std::string error;
  };
  const Case cases[] = {
      {soname, true, ""},
      {"libveltrano-absent.so.7", false, "The library libveltrano-absent.so.7 cannot be loaded: "},
      // A library that is there but is not the one asked for.
      {"libz.so.1", false, std::string("The library libz.so.1 has no function ") + firstFunction + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    Api api;
    std::string error;
    EXPECT_EQ(load(c.soname.c_str(), api, error), c.loads);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    if (c.loads) {
      EXPECT_TRUE(filled(api));
    }
  }
}

}  // namespace reportserver
