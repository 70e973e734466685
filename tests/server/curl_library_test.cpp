// libcurl is loaded on the first request, not with the program, and a
// library or function that cannot be found gives a sentence, not a crash.

#include "server/curl_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/library_loader_cases.h"

namespace {

bool LibraryMapped(const std::string& soname) {
  struct Search {
    const std::string* soname;
    bool found = false;
  } search{&soname};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.ends_with("/" + *s->soname) || path == *s->soname) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

std::string LddOf(const std::string& program) {
  std::string output;
  FILE* pipe = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// This program links the client as the real one does: nothing of its
// start-up brings libcurl or libarchive; the first use loads libcurl.
TEST(CurlLibrary, IsNotLinkedAndLoadsOnFirstUse) {
  const std::string libraries = LddOf(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libcurl"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libarchive"), std::string::npos) << libraries;

  std::string why;
  const server::detail::CurlApi* api = server::detail::Curl(&why);
  ASSERT_NE(api, nullptr) << why;
  EXPECT_TRUE(LibraryMapped("libcurl.so.4"));
  EXPECT_EQ(server::detail::Curl(), api);
  const curl_version_info_data* info = api->curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->version, nullptr);
}

TEST(CurlLibrary, AMissingLibraryOrFunctionIsASentence) {
  reportserver::ExpectLoadsOrSaysWhatIsMissing<server::detail::CurlApi>(
      server::detail::LoadCurlLibrary, "libcurl.so.4", "curl_global_init",
      [](const server::detail::CurlApi& api) {
        return api.curl_url_cleanup != nullptr && api.curl_easy_setopt != nullptr;
      });
}

}  // namespace
