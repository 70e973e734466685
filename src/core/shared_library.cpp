/*
 * Wraps the system's dynamic loader: opens a library, looks up its functions and closes it,
 * turning a failed step into a sentence in the caller's error text.
 */
#include "core/shared_library.h"

#include <dlfcn.h>

namespace core {

void* SharedLibraryResolver::Find(const char* name) const {
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr) error_ = "The library " + std::string(soname_) + " has no function " + name + ".";
  return symbol;
}

namespace detail {

void* OpenSharedLibrary(const char* soname, std::string& error) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears the message it returns, so it is read once and kept.
    const char* why = ::dlerror();
    error = "The library " + std::string(soname) + " cannot be loaded";
    error += why != nullptr ? ": " + std::string(why) + "." : ".";
  }
  return handle;
}

void CloseSharedLibrary(void* handle) { ::dlclose(handle); }

}  // namespace detail
}  // namespace core
