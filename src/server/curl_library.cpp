/*
 * Binds libcurl at run time: LoadCurlLibrary fills the CurlApi table from a shared library, and
 * Curl hands out one table kept for the whole process.
 */
#include "server/curl_library.h"

namespace server::detail {

bool LoadCurlLibrary(const char* soname, CurlApi& api, std::string& error) {
  return core::LoadSharedLibrary(soname, error, [&api](const core::SharedLibraryResolver& resolve) {
    return VELTRANO_CURL_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION) true;
  });
}

const CurlApi* Curl(std::string* error) {
  // Static, so every caller shares the same table.
  static core::LibraryOnFirstUse<CurlApi> library("libcurl.so.4", LoadCurlLibrary,
                                                  [](const CurlApi& api) { api.curl_global_init(CURL_GLOBAL_DEFAULT); });
  return library.Get(error);
}

}  // namespace server::detail
