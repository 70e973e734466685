// The HTTP client's program side: the request is performed by the HTTP
// module, loaded on the first request.
#include "platform/http_client.h"

#include <string>

#include "platform/http_module.h"
#include "platform/module.h"

namespace plat {

namespace {

detail::ModuleOnFirstUse<detail::HttpModuleApi>& HttpModule() {
  static detail::ModuleOnFirstUse<detail::HttpModuleApi> module(detail::kHttpModuleFile, detail::kHttpModuleEntry);
  return module;
}

}  // namespace

namespace detail {

void UseHttpModuleFileForTesting(const char* file) { HttpModule().UseFileForTesting(file); }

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

}  // namespace plat
