#pragma once
// Internal to the platform layer: a part of the platform built as a module of
// its own (a shared library) because it brings a large Qt library the
// program's start should not pay for. The module is opened the first time it
// is needed, from whichever thread comes first, and stays loaded.
//
// It is opened from its file installed with the program: in the folder
// `cmake --install` puts it in, lib/veltrano beside the program's bin folder
// (the build tree has the same layout), or else beside the program itself;
// the folders are found from the program's own file, never from the current
// folder or the environment. The build also packs the module's file into the
// program (src/platform/CMakeLists.txt), so that the program copied or
// replaced alone (the copy offer, the self-update) still has its modules:
// those bytes are opened when no installed file is found or it does not
// serve this program (broken, or left by another version).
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
#include <vector>

namespace plat::detail {

// A module's file as bytes in memory.
struct ModuleBytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Where a module is opened from: its file in the first of `folders` that
// holds one, else the packed `bytes`.
struct ModuleOrigin {
  std::vector<std::string> folders;
  ModuleBytes bytes;
};

// The folders a module is installed in for the program file `program`, in
// the order they are searched: lib/veltrano beside the program's folder
// (`cmake --install`'s layout, and the build tree's), then the program's own
// folder.
std::vector<std::string> ModuleFoldersOf(const std::string& program);
// The same for the running program (its file as the system names it);
// none when that cannot be told.
std::vector<std::string> ProgramModuleFolders();

// Opens the module `name` from `origin` and gives its table: the entry
// point `entry` handed to `table`, which calls it with the program's
// interface. An installed file that cannot be opened, has no entry or gives
// no table is passed over for the packed bytes. Null, with a sentence naming
// the module in `error`, when neither serves.
const void* OpenModuleTable(const char* name, const ModuleOrigin& origin, const char* entry,
                            const void* (*table)(void* entry), std::string& error);
// Opens the module `name` from its file `path` and returns its function
// `entry`, or nullptr with a sentence naming the module in `error`.
void* OpenModuleFileEntry(const std::string& path, const char* name, const char* entry, std::string& error);
// Opens the module `name` from `bytes` and returns its function `entry`, or
// nullptr with a sentence naming the module in `error`. The bytes go into an
// anonymous memory file; where the system has none or it cannot be loaded
// from (vm.memfd_noexec), into an owner-only temporary file that is removed
// as soon as it is open.
void* OpenModuleEntry(const char* name, ModuleBytes bytes, const char* entry, std::string& error);
// The same through an owner-only temporary file below `folder` only: what
// OpenModuleEntry falls back to. Nothing is left in `folder` afterwards.
void* OpenModuleEntryFromTemporaryFile(const std::string& folder, const char* name, ModuleBytes bytes,
                                       const char* entry, std::string& error);
// Tests only: the memory file is made by `make` (memfd_create's arguments,
// a descriptor or -1 with errno set) instead of memfd_create; nullptr: by
// memfd_create again.
void SetMemoryFileMakerForTesting(int (*make)(const char* name, unsigned flags));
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
    if (const ModuleOrigin* origin = origin_for_testing_.load()) {
      std::string failure;
      const Api* api = Open(*origin, failure);
      if (api == nullptr && error != nullptr) *error = failure;
      return api;
    }
    std::call_once(once_, [this] {
      api_ = Open(ModuleOrigin{ProgramModuleFolders(), bytes_}, failure_);
      loaded_.store(api_ != nullptr, std::memory_order_release);
    });
    if (api_ == nullptr && error != nullptr) *error = failure_;
    return api_;
  }

  // The table when the module was loaded already; never loads it.
  const Api* IfLoaded() const {
    if (origin_for_testing_.load() != nullptr) return nullptr;
    return loaded_.load(std::memory_order_acquire) ? api_ : nullptr;
  }

  // Tests only: loads the module from `origin` instead (nullptr: the real
  // one again), each time it is asked for, leaving the real one untouched.
  // The origin and its bytes must outlive their use.
  void UseOriginForTesting(const ModuleOrigin* origin) { origin_for_testing_.store(origin); }

 private:
  static const void* Table(void* entry) { return reinterpret_cast<EntryPoint>(entry)(ModuleInterface()); }

  const Api* Open(const ModuleOrigin& origin, std::string& error) const {
    return static_cast<const Api*>(OpenModuleTable(name_, origin, entry_, &Table, error));
  }

  const char* name_;
  ModuleBytes bytes_;
  const char* entry_;
  std::once_flag once_;
  const Api* api_ = nullptr;
  std::atomic<bool> loaded_{false};
  std::string failure_;
  std::atomic<const ModuleOrigin*> origin_for_testing_{nullptr};
};

}  // namespace plat::detail
