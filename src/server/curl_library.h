#pragma once
// libcurl, loaded when the first request is sent rather than when the program
// starts: it brings some twenty libraries of its own (TLS, SSH, LDAP,
// Kerberos...) that the log-in window does not need.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "core/shared_library.h"

namespace server::detail {

#define VELTRANO_CURL_FUNCTIONS(X)                                                                  \
  X(curl_global_init) X(curl_version_info) X(curl_free) X(curl_easy_init) X(curl_easy_setopt)      \
  X(curl_easy_perform) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_easy_cleanup) X(curl_easy_reset)             \
  X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_set) X(curl_url_get)          \
  X(curl_url_cleanup) X(curl_multi_init) X(curl_multi_add_handle) X(curl_multi_remove_handle)             \
  X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_wakeup) X(curl_multi_info_read) X(curl_multi_cleanup)

// The functions of libcurl that the program calls.
struct CurlApi {
  VELTRANO_CURL_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION)
};

// libcurl's functions, the library loaded and curl_global_init called on the
// first call (from any thread). Null when it cannot be loaded; `error`, when
// given, then says why.
const CurlApi* Curl(std::string* error = nullptr);

// Loads the library `soname` into `api`: the loader behind Curl(), open to
// the tests with a name of their own.
bool LoadCurlLibrary(const char* soname, CurlApi& api, std::string& error);

// Owners of a handle and of a header list.
struct CurlHandleDeleter {
  const CurlApi* api;
  void operator()(CURL* handle) const { api->curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;
struct CurlListDeleter {
  const CurlApi* api;
  void operator()(curl_slist* list) const { api->curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

}  // namespace server::detail
