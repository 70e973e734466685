#include "platform/module.h"

#include <dlfcn.h>

namespace plat::detail {

void* OpenModuleEntry(const char* file, const char* entry, std::string& error) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = "The program's module " + std::string(file) + " cannot be loaded";
    error += why != nullptr ? ": " + std::string(why) + "." : ".";
    return nullptr;
  }
  void* function = ::dlsym(handle, entry);
  if (function == nullptr) {
    error = "The program's module " + std::string(file) + " has no entry point " + entry + ".";
    ::dlclose(handle);
  }
  return function;
}

const char* ProgramVersionForModules() { return VELTRANO_MODULE_VERSION; }

std::string ModuleWithoutTable(const char* file) {
  return "The program's module " + std::string(file) + " belongs to another version of the program.";
}

}  // namespace plat::detail
