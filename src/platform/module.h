#pragma once
// Internal to the platform layer: a part of the platform built as a module of
// its own (a shared library) because it brings a large Qt library the
// program's start should not pay for. The build packs the module's file into
// the program (src/platform/CMakeLists.txt), so the program stays one file
// that can be copied or replaced alone: the module is opened from those bytes
// the first time it is needed, from whichever thread comes first, and stays
// loaded. It is never looked for in a folder.
//
// The module exports one plain `extern "C"` entry point that is given the
// program's module interface and returns a table of function pointers
// (nullptr when the module was built with another interface); the table's
// type and the entry point's declaration are in a header both sides include,
// so the two stay checked against each other. The interface is a digest of
// those headers, made by the build.
//
//   struct FooModuleApi { int (*foo)(int); };
//   extern "C" const FooModuleApi* veltrano_foo_module(const char* interface);
//   static ModuleOnFirstUse<FooModuleApi> foo(kFooModuleFile, EmbeddedFooModule(), "veltrano_foo_module");
//   const FooModuleApi* api = foo.Get(&error);

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace plat::detail {

// A module's file as bytes in memory.
struct ModuleBytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Opens the module `name` from `bytes` and returns its function `entry`, or
// nullptr with a sentence naming the module in `error`. The bytes go into an
// anonymous memory file; where the system has none, into an owner-only
// temporary file that is removed as soon as it is open.
void* OpenModuleEntry(const char* name, ModuleBytes bytes, const char* entry, std::string& error);
// The same through an owner-only temporary file below `folder` only: what
// OpenModuleEntry falls back to. Nothing is left in `folder` afterwards.
void* OpenModuleEntryFromTemporaryFile(const std::string& folder, const char* name, ModuleBytes bytes,
                                       const char* entry, std::string& error);
// The program's module interface, handed to a module's entry point.
const char* ModuleInterface();
// The sentence for a module whose entry point returned no table.
std::string ModuleWithoutTable(const char* name);

template <typename Api>
class ModuleOnFirstUse {
 public:
  using EntryPoint = const Api* (*)(const char* interface);

  ModuleOnFirstUse(const char* name, ModuleBytes bytes, const char* entry)
      : name_(name), bytes_(bytes), entry_(entry) {}

  // The module's table; null when it cannot be loaded, `error` (when given)
  // then saying why.
  const Api* Get(std::string* error) {
    if (const ModuleBytes* bytes = bytes_for_testing_.load()) {
      std::string failure;
      const Api* api = Open(*bytes, failure);
      if (api == nullptr && error != nullptr) *error = failure;
      return api;
    }
    std::call_once(once_, [this] {
      api_ = Open(bytes_, failure_);
      loaded_.store(api_ != nullptr, std::memory_order_release);
    });
    if (api_ == nullptr && error != nullptr) *error = failure_;
    return api_;
  }

  // The table when the module was loaded already; never loads it.
  const Api* IfLoaded() const {
    if (bytes_for_testing_.load() != nullptr) return nullptr;
    return loaded_.load(std::memory_order_acquire) ? api_ : nullptr;
  }

  // Tests only: loads the module from `bytes` instead (nullptr: the real one
  // again), each time it is asked for, leaving the real one untouched. The
  // bytes must outlive their use.
  void UseBytesForTesting(const ModuleBytes* bytes) { bytes_for_testing_.store(bytes); }

 private:
  const Api* Open(ModuleBytes bytes, std::string& error) const {
    void* entry = OpenModuleEntry(name_, bytes, entry_, error);
    if (entry == nullptr) return nullptr;
    const Api* api = reinterpret_cast<EntryPoint>(entry)(ModuleInterface());
    if (api == nullptr) error = ModuleWithoutTable(name_);
    return api;
  }

  const char* name_;
  ModuleBytes bytes_;
  const char* entry_;
  std::once_flag once_;
  const Api* api_ = nullptr;
  std::atomic<bool> loaded_{false};
  std::string failure_;
  std::atomic<const ModuleBytes*> bytes_for_testing_{nullptr};
};

}  // namespace plat::detail
