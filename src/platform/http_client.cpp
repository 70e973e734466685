// The HTTP client's program side: the request is performed by the HTTP
// module, loaded on the first request (module.h).
#include "platform/http_client.h"

#include <cstddef>
#include <string>

#include "platform/http_module.h"
#include "platform/module.h"

// The module's file, packed into the program by the build.
extern "C" const unsigned char veltrano_module_http_begin[];
extern "C" const unsigned char veltrano_module_http_end[];

namespace plat {

namespace {

detail::ModuleOnFirstUse<detail::HttpModuleApi>& HttpModule() {
  static detail::ModuleOnFirstUse<detail::HttpModuleApi> module(detail::kHttpModuleFile, detail::EmbeddedHttpModule(),
                                                                 detail::kHttpModuleEntry);
  return module;
}

}  // namespace

namespace detail {

ModuleBytes EmbeddedHttpModule() {
  return {veltrano_module_http_begin,
          static_cast<std::size_t>(veltrano_module_http_end - veltrano_module_http_begin)};
}

void UseHttpModuleOriginForTesting(const ModuleOrigin* origin) { HttpModule().UseOriginForTesting(origin); }

}  // namespace detail

HttpResponse PerformHttp(const HttpRequest& request) {
  std::string error;
  const detail::HttpModuleApi* api = HttpModule().Get(&error);
  if (api != nullptr) return api->perform(request);
  HttpResponse response;
  response.outcome = HttpOutcome::kCannotStart;
  response.errorText = "The HTTP client cannot be started. " + error;
  response.notSent = true;
  return response;
}

void EndHttpClient() {
  if (const detail::HttpModuleApi* api = HttpModule().IfLoaded()) api->end();
}

}  // namespace plat
