#pragma once
// Internal to the platform layer: a part of the platform built as a module of
// its own (a shared library beside the program) because it brings a large Qt
// library the program's start should not pay for. The module is opened the
// first time it is needed, from whichever thread comes first, and stays
// loaded. It exports one plain `extern "C"` entry point that is given the
// program's module interface and returns a table of function pointers
// (nullptr when the module was built with another interface); the table's
// type and the entry point's declaration are in a header both sides include,
// so the two stay checked against each other. The interface is a digest of
// those headers, made by the build: a program and a module from different
// builds work together as long as the headers between them are the same.
//
//
//   struct FooModuleApi { int (*foo)(int); };
//   extern "C" const FooModuleApi* veltrano_foo_module(const char* interface);
//   static ModuleOnFirstUse<FooModuleApi> foo(kFooModuleFile, "veltrano_foo_module");
//   const FooModuleApi* api = foo.Get(&error);
//
// The module is named by a fixed file name of the program and found through
// the program's own library search path (its RUNPATH: beside the program,
// then where it is installed), never through a path from outside.

#include <atomic>
#include <mutex>
#include <string>

namespace plat::detail {

// Opens the module `file` and returns its function `entry`, or nullptr with a
// sentence naming the module in `error`.
void* OpenModuleEntry(const char* file, const char* entry, std::string& error);
// The program's module interface, handed to a module's entry point.
const char* ModuleInterface();
// The sentence for a module whose entry point returned no table.
std::string ModuleWithoutTable(const char* file);

template <typename Api>
class ModuleOnFirstUse {
 public:
  using EntryPoint = const Api* (*)(const char* interface);

  ModuleOnFirstUse(const char* file, const char* entry) : file_(file), entry_(entry) {}

  // The module's table; null when it cannot be loaded, `error` (when given)
  // then saying why.
  const Api* Get(std::string* error) {
    if (const char* file = file_for_testing_.load()) {
      std::string failure;
      const Api* api = Open(file, failure);
      if (api == nullptr && error != nullptr) *error = failure;
      return api;
    }
    std::call_once(once_, [this] {
      api_ = Open(file_, failure_);
      loaded_.store(api_ != nullptr, std::memory_order_release);
    });
    if (api_ == nullptr && error != nullptr) *error = failure_;
    return api_;
  }

  // The table when the module was loaded already; never loads it.
  const Api* IfLoaded() const {
    if (file_for_testing_.load() != nullptr) return nullptr;
    return loaded_.load(std::memory_order_acquire) ? api_ : nullptr;
  }

  // Tests only: loads the module from `file` instead (nullptr: the real one
  // again), each time it is asked for, leaving the real one untouched.
  void UseFileForTesting(const char* file) { file_for_testing_.store(file); }

 private:
  const Api* Open(const char* file, std::string& error) const {
    void* entry = OpenModuleEntry(file, entry_, error);
    if (entry == nullptr) return nullptr;
    const Api* api = reinterpret_cast<EntryPoint>(entry)(ModuleInterface());
    if (api == nullptr) error = ModuleWithoutTable(file);
    return api;
  }

  const char* file_;
  const char* entry_;
  std::once_flag once_;
  const Api* api_ = nullptr;
  std::atomic<bool> loaded_{false};
  std::string failure_;
  std::atomic<const char*> file_for_testing_{nullptr};
};

}  // namespace plat::detail
