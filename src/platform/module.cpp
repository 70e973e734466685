#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace plat::detail {

namespace {

// The folders the dynamic loader searches for the program's own libraries:
// the program's RUNPATH ($ORIGIN expanded), LD_LIBRARY_PATH, the system's.
// They are looked up here rather than left to dlopen, which searches the
// RUNPATH of whichever library calls it (a sanitizer's runtime, when it
// wraps dlopen).
std::vector<std::string> ProgramLibraryFolders() {
  std::vector<std::string> folders;
  void* program = ::dlopen(nullptr, RTLD_NOW);
  if (program == nullptr) return folders;
  Dl_serinfo size{};
  if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::unique_ptr<char[]> buffer(new char[size.dls_size]);
    auto* info = new (buffer.get()) Dl_serinfo{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  ::dlclose(program);
  return folders;
}

void* OpenModule(const char* file, std::string& error) {
  std::string path = file;
  for (const std::string& folder : ProgramLibraryFolders()) {
    const std::string candidate = folder + "/" + file;
    if (::access(candidate.c_str(), F_OK) == 0) {
      path = candidate;
      break;
    }
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = "The program's module " + std::string(file) + " cannot be loaded";
    error += why != nullptr ? ": " + std::string(why) + "." : ".";
  }
  return handle;
}

}  // namespace

void* OpenModuleEntry(const char* file, const char* entry, std::string& error) {
  void* handle = OpenModule(file, error);
  if (handle == nullptr) return nullptr;
  void* function = ::dlsym(handle, entry);
  if (function == nullptr) {
    error = "The program's module " + std::string(file) + " has no entry point " + entry + ".";
    ::dlclose(handle);
  }
  return function;
}

const char* ModuleInterface() { return VELTRANO_MODULE_INTERFACE; }

std::string ModuleWithoutTable(const char* file) {
  return "The program's module " + std::string(file) + " was built for another version of the program.";
}

}  // namespace plat::detail
