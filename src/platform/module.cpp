#include "platform/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"

namespace plat::detail {

namespace {

// How often a file is given another name before its module counts as not
// loadable; one more is needed only in the cases NameTaken describes. A
// memory file's name is its descriptor's number, which moves up by one
// each time: every memory file opened before may have left its name taken.
constexpr int kNameTries = 16;
constexpr int kMemoryFileNameTries = 1024;

bool WriteAll(int fd, ModuleBytes bytes) {
  std::size_t done = 0;
  while (done < bytes.size) {
    const ssize_t written = ::write(fd, bytes.data + done, bytes.size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// True when the bytes hold every part of the file the loader maps: it maps
// a cut-off file's parts from beyond its end and ends the process when they
// are touched, rather than reporting it. Anything else wrong the loader
// reports itself.
bool Whole(ModuleBytes bytes, std::string& why) {
  ElfW(Ehdr) header{};
  if (bytes.size < sizeof header) {
    why = "the file is too short";
    return false;
  }
  std::memcpy(&header, bytes.data, sizeof header);
  constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    why = "the file is not a shared library of this system";
    return false;
  }
  if (header.e_phoff > bytes.size || header.e_phnum > (bytes.size - header.e_phoff) / sizeof(ElfW(Phdr))) {
    why = "the file is cut off";
    return false;
  }
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) part{};
    std::memcpy(&part, bytes.data + header.e_phoff + i * sizeof part, sizeof part);
    if (part.p_type == PT_LOAD && (part.p_offset > bytes.size || part.p_filesz > bytes.size - part.p_offset)) {
      why = "the file is cut off";
      return false;
    }
  }
  return true;
}

std::string LoaderError() {
  const char* why = ::dlerror();
  return why != nullptr ? why : "unknown reason";
}

// The dynamic loader knows a library it loaded by the name it was opened
// with and answers a later open of the same name with that library, without
// looking at the file. A memory file is opened by its descriptor's name,
// which a later descriptor reuses once the earlier one is closed (and a
// removed temporary file's name can come round again): true when `path`
// names a library that is loaded already.
bool NameTaken(const std::string& path) {
  void* loaded = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (loaded == nullptr) {
    ::dlerror();
    return false;
  }
  ::dlclose(loaded);
  return true;
}

std::atomic<int (*)(const char*, unsigned)> gMemoryFileMaker{nullptr};

int MakeMemoryFile(const char* name, unsigned flags) {
  if (int (*make)(const char*, unsigned) = gMemoryFileMaker.load()) return make(name, flags);
  return ::memfd_create(name, flags);
}

// Loads the module from an anonymous memory file. Null when the system
// offers no memory file, no /proc to open it by, or a memory file the loader
// may not map for running (vm.memfd_noexec), and when the bytes are not a
// module that loads.
void* OpenFromMemoryFile(const char* name, ModuleBytes bytes) {
  int fd = MakeMemoryFile(name, MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!WriteAll(fd, bytes)) {
    ::close(fd);
    return nullptr;
  }
  std::string path;
  for (int tries = 0;; ++tries) {
    path = "/proc/self/fd/" + std::to_string(fd);
    if (::access(path.c_str(), R_OK) != 0 || tries == kMemoryFileNameTries) {
      ::close(fd);
      return nullptr;
    }
    if (!NameTaken(path)) break;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, fd + 1);
    ::close(fd);
    if (moved < 0) return nullptr;
    fd = moved;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) ::dlerror();
  ::close(fd);
  return handle;
}

// Loads the module from a file in a folder of its own below `folder`, both
// the program user's only; the file and the folder are removed as soon as
// the module is open (or failed to open).
void* OpenFromTemporaryFile(const std::string& folder, ModuleBytes bytes, std::string& why) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string own = folder + "/veltrano-module-XXXXXX";
    if (::mkdtemp(own.data()) == nullptr) {
      why = "no temporary file in " + folder + " (" + std::strerror(errno) + ")";
      return nullptr;
    }
    std::string path = own + "/module-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      why = "no temporary file in " + folder + " (" + std::strerror(errno) + ")";
      ::rmdir(own.c_str());
      return nullptr;
    }
    void* handle = nullptr;
    bool taken = false;
    if (!WriteAll(fd, bytes)) {
      why = "the temporary file cannot be written (" + std::string(std::strerror(errno)) + ")";
    } else if (!(taken = NameTaken(path))) {
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) why = LoaderError();
    }
    ::close(fd);
    ::unlink(path.c_str());
    ::rmdir(own.c_str());
    if (!taken) return handle;
  }
  why = "no unused temporary file name";
  return nullptr;
}

std::string CannotBeLoaded(const char* name, const std::string& why) {
  return "The program's module " + std::string(name) + " cannot be loaded: " + why + ".";
}

// Opens the module's file at `path` with the loader once it holds every part
// the loader maps (Whole); null with `why` set otherwise.
void* OpenFile(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = path + " cannot be read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat status {};
  bool whole = false;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = path + " is not a file";
  } else if (status.st_size < static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
    why = "the file is too short";
  } else {
    const auto size = static_cast<std::size_t>(status.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      why = path + " cannot be read (" + std::strerror(errno) + ")";
    } else {
      whole = Whole(ModuleBytes{static_cast<const unsigned char*>(map), size}, why);
      ::munmap(map, size);
    }
  }
  ::close(fd);
  if (!whole) return nullptr;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) why = LoaderError();
  return handle;
}

std::string Missing(const char* name) {
  return "The program's module " + std::string(name) +
         " is missing: it is neither installed with the program nor packed into it.";
}

void* EntryOf(void* handle, const char* name, const char* entry, std::string& error) {
  void* function = ::dlsym(handle, entry);
  if (function == nullptr) {
    error = "The program's module " + std::string(name) + " has no entry point " + entry + ".";
    ::dlclose(handle);
  }
  return function;
}

// True when the bytes can be handed to the loader; else `error` says why not.
bool Loadable(const char* name, ModuleBytes bytes, std::string& error) {
  if (bytes.data == nullptr || bytes.size == 0) {
    error = Missing(name);
    return false;
  }
  std::string why;
  if (Whole(bytes, why)) return true;
  error = CannotBeLoaded(name, why);
  return false;
}

}  // namespace

std::vector<std::string> ModuleFoldersOf(const std::string& program) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(program).parent_path();
  if (folder.empty()) return {};
  fs::path installed = (folder / VELTRANO_MODULE_FOLDER).lexically_normal();
  if (!installed.has_filename()) installed = installed.parent_path();
  if (installed == folder) return {folder.native()};
  return {installed.native(), folder.native()};
}

std::vector<std::string> ProgramModuleFolders() {
  std::string program(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= program.size() || program[0] != '/') return {};
  program.resize(static_cast<std::size_t>(length));
  return ModuleFoldersOf(program);
}

const void* OpenModuleTable(const char* name, const ModuleOrigin& origin, const char* entry,
                            const void* (*table)(void* entry), std::string& error) {
  // Why the installed file did not serve; empty when none was found.
  std::string installed;
  for (const std::string& folder : origin.folders) {
    const std::string path = folder + "/" + name;
    if (::access(path.c_str(), F_OK) != 0) continue;
    if (void* function = OpenModuleFileEntry(path, name, entry, installed)) {
      if (const void* api = table(function)) return api;
      // A module of another version stays open: its entry point has run.
      installed = ModuleWithoutTable(name);
    }
    break;
  }
  if (!installed.empty() && (origin.bytes.data == nullptr || origin.bytes.size == 0)) {
    error = installed;
    return nullptr;
  }
  void* function = OpenModuleEntry(name, origin.bytes, entry, error);
  const void* api = function != nullptr ? table(function) : nullptr;
  if (function != nullptr && api == nullptr) error = ModuleWithoutTable(name);
  // The installed file's fault is the one to mend.
  if (api == nullptr && !installed.empty()) error = installed;
  return api;
}

void* OpenModuleFileEntry(const std::string& path, const char* name, const char* entry, std::string& error) {
  std::string why;
  void* handle = OpenFile(path, why);
  if (handle == nullptr) {
    error = CannotBeLoaded(name, why);
    return nullptr;
  }
  return EntryOf(handle, name, entry, error);
}

void* OpenModuleEntry(const char* name, ModuleBytes bytes, const char* entry, std::string& error) {
  if (!Loadable(name, bytes, error)) return nullptr;
  void* handle = OpenFromMemoryFile(name, bytes);
  // Whatever kept the memory file from loading, a file may still load.
  if (handle == nullptr) {
    return OpenModuleEntryFromTemporaryFile(UserFolder(UserFolderKind::kTemp), name, bytes, entry, error);
  }
  return EntryOf(handle, name, entry, error);
}

void SetMemoryFileMakerForTesting(int (*make)(const char* name, unsigned flags)) { gMemoryFileMaker.store(make); }

void* OpenModuleEntryFromTemporaryFile(const std::string& folder, const char* name, ModuleBytes bytes,
                                       const char* entry, std::string& error) {
  if (!Loadable(name, bytes, error)) return nullptr;
  std::string why;
  void* handle = OpenFromTemporaryFile(folder, bytes, why);
  if (handle == nullptr) {
    error = CannotBeLoaded(name, why);
    return nullptr;
  }
  return EntryOf(handle, name, entry, error);
}

const char* ModuleInterface() { return VELTRANO_MODULE_INTERFACE; }

std::string ModuleWithoutTable(const char* name) {
  return "The program's module " + std::string(name) + " was built for another version of the program.";
}

}  // namespace plat::detail
