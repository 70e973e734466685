#pragma once
// Internal to the platform layer: the HTTP client's module (libcurl, with
// the TLS, proxy and Kerberos libraries it brings), opened on the first
// request.
// Both the module (modules/http_module.cpp) and the program side
// (http_client.cpp) include this header.

#include "platform/http_client.h"
#include "platform/module.h"

namespace plat::detail {

// The module's file name; the file is installed with the program and packed
// into it.
inline constexpr const char* kHttpModuleFile = "libveltrano-http.so";
inline constexpr const char* kHttpModuleEntry = "veltrano_http_module";

struct HttpModuleApi {
  HttpResponse (*perform)(const HttpRequest& request);
  // Ends the module's network threads and closes the connections they keep.
  void (*end)();
};

// The module's file as the build packed it into the program.
ModuleBytes EmbeddedHttpModule();

// Tests only: the module is loaded from `origin` (nullptr: the real one again).
void UseHttpModuleOriginForTesting(const ModuleOrigin* origin);

}  // namespace plat::detail

// The module's entry point: its table, when it was built with the program's
// `interface` (module.h).
extern "C" const plat::detail::HttpModuleApi* veltrano_http_module(const char* interface);
